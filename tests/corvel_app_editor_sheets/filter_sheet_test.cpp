// The filter sheet: defaults at opening, the note while working, Apply making the filter the one
// Repeat Last Filter runs, Cancel leaving it and the picture alone.
#include "corvel_app/editor/sheets/filter_sheet.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "canvas/view/tile_canvas.h"
#include "corvel_app/editor/commands/commands_state.h"
#include "corvel_app/editor/handlers/sheet_steps.h"
#include "corvel_app/editor/refresh.h"
#include "corvel_app/editor/sheets/open_sheet.h"
#include "corvel_app/editor/sheets/openers.h"
#include "corvel_app/ops/filters/preview_level.h"
#include "corvel_app_editor_sheets/sheet_rig.h"

namespace corvel_app::editor::sheets {
namespace filter_sheet_test {
namespace {

constexpr ops::filters::FilterKind blur = 0, find_edges = 12;

// A picture whose left half is black and right half white, so a blur changes column 3 and 4.
Editor::Tab& edge_picture(SheetRig& r, std::int32_t side = 8) {
    Editor::Tab& tab = r.picture(side);
    raster::Document d = tab.document().shallow_clone();
    auto img =
        ops_test::image_with(raster::ColourMode::rgb, {0, 0, side, side}, {0.0f, 0.0f, 0.0f, 1});
    img.write_buffer(
        side / 2, 0,
        raster::FloatBuffer::filled(std::size_t(side / 2), std::size_t(side), 4, 1.0f));
    d.layers[0].kind = raster::PixelContent{std::move(img)};
    r.editor->commit_document("Paint", std::move(d), {r.layer, std::nullopt}, std::nullopt);
    return tab;
}

TEST(FilterSheet, OpensWithTheDefaultsAndTellsWhileItWorks) {
    SheetRig r;
    edge_picture(r);
    r.editor->commands_keeping().set_last_filter(actions::AnyFilter{blur, {9}});
    r.editor->sheets_host().open_filter_sheet(blur);
    auto* s = r.open_sheet<FilterSheet>();
    ASSERT_TRUE(s);
    EXPECT_EQ(s->title(), "Blur");
    const auto specs = ops::filters::filter_setting_specs(blur);
    ASSERT_EQ(s->values().size(), specs.size());
    EXPECT_EQ(s->values()[0], specs[0].default_value) << "never the last filter's values";
    EXPECT_EQ(s->note(), "Working out the preview…");
    r.settle();
    EXPECT_EQ(s->note(), "The preview shows in the picture.");
    ASSERT_TRUE(r.editor->preview_part().document());
    EXPECT_GT(r.shown_red(3, 4), 0.0f) << "the blur shows";
    s->set_value(0, 4);
    EXPECT_EQ(s->note(), "Working out the preview…");
    s->set_value(0, std::numeric_limits<double>::infinity());
    EXPECT_EQ(s->values()[0], 4.0f);
    r.editor->sheets_host().open_filter_sheet(find_edges);
    EXPECT_TRUE(r.open_sheet<FilterSheet>()->settings().empty());
    r.editor->sheets_host().open_filter_sheet(
        200);  // past the catalogue: the sheet stays as it was
    EXPECT_EQ(r.open_sheet<FilterSheet>()->filter_kind(), find_edges);
}

TEST(FilterSheet, ApplyBecomesTheLastFilterAndCancelLeavesItAlone) {
    SheetRig r;
    Editor::Tab& tab = edge_picture(r);
    r.editor->commands_keeping().set_last_filter(actions::AnyFilter{find_edges, {}});
    r.editor->sheets_host().open_filter_sheet(blur);
    r.open_sheet<FilterSheet>()->set_value(0, 3);
    r.settle();
    r.editor->sheets_host().cancel_sheet();
    r.settle();
    EXPECT_EQ(r.editor->commands_keeping().last_filter()->kind, find_edges);
    EXPECT_EQ(tab.steps.size(), 2u);
    EXPECT_FALSE(r.editor->preview_part().document());

    r.editor->sheets_host().open_filter_sheet(blur);
    r.open_sheet<FilterSheet>()->set_value(0, 3);
    r.settle();
    const float previewed = r.shown_red(3, 4);
    r.editor->sheets_host().confirm_sheet();
    ASSERT_EQ(tab.steps.size(), 3u);
    EXPECT_EQ(tab.steps.back().label, "Blur");
    EXPECT_FLOAT_EQ(r.tab_red(3, 4), previewed) << "the preview is what was committed";
    ASSERT_TRUE(r.editor->commands_keeping().last_filter());
    EXPECT_EQ(*r.editor->commands_keeping().last_filter(), (actions::AnyFilter{blur, {3}}));
}

TEST(FilterSheet, ARefusalShowsTheUnchangedPictureAndIsToldOnceOnApply) {
    SheetRig r;
    Editor::Tab& tab = r.picture();
    tab.active_layer.reset();
    r.editor->sheets_host().open_filter_sheet(blur);
    r.settle();
    EXPECT_FALSE(r.editor->preview_part().document());
    r.editor->sheets_host().confirm_sheet();
    r.settle();
    EXPECT_EQ(r.notices, std::vector<std::string>{"Choose a layer first."});
    EXPECT_EQ(tab.steps.size(), 1u);
}

// A picture just larger than the ones whose full preview is as quick as a first look.
constexpr std::int32_t big = 2112;
static_assert(std::uint64_t(big) * big > ops::filters::first_look_most_pixels);

// Every tile of the canvas's view drawn from its latest picture, as a canvas that painted it has.
void show_all_current(canvas::view::TileCanvas& canvas) {
    const std::int32_t level = canvas.frame_level();
    const auto range = canvas.visible_tile_range(level);
    ASSERT_TRUE(range);
    for (std::int32_t row = range->row0; row <= range->row1; ++row)
        for (std::int32_t col = range->col0; col <= range->col1; ++col)
            canvas.cache[{0.0, level, col, row}].generation = canvas.content_generation;
}

// A canvas showing the picture at 25 % (or `zoom`): the view samples mip level 2, or the
// picture's top level when that is lower (1 for 512 x 512, whose level 1 is one tile). The
// view is large enough to show the whole picture at any of these zooms.
struct QuarterView {
    SheetRig& rig;
    canvas::view::TileCanvas canvas;
    explicit QuarterView(SheetRig& r, double zoom = 0.25) : rig(r) {
        canvas.view.transform.zoom = zoom;
        canvas.view.view_width = canvas.view.view_height = 4096;
        rig.editor->canvas_refresh().attach_canvas(canvas);
    }
    ~QuarterView() { rig.editor->canvas_refresh().detach_canvas(canvas); }
    // Every tile of the view drawn from the latest picture, as a canvas that painted it has.
    void show_all_current() { filter_sheet_test::show_all_current(canvas); }
};

const raster::TiledImage& plane_of(const raster::Document& d, std::uint32_t id) {
    return std::get<raster::PixelContent>(raster::find_layer_by_id(d, id)->kind).image;
}

// The picture as the full filter leaves it, and as the filter at `level` does.
raster::FloatBuffer filtered(const raster::Document& doc, std::uint32_t id, float radius,
                             unsigned level = 0) {
    raster::Document d = doc.shallow_clone();
    if (level == 0) {
        EXPECT_TRUE(
            ops::filters::apply_filter_to_layer(d, id, false, nullptr, {blur, {radius}}, {}).ok());
    } else {
        const auto at = ops::filters::filter_at_level({blur, {radius}}, level);
        EXPECT_TRUE(at && at->level == level);
        if (at) {
            EXPECT_TRUE(ops::filters::apply_filter_at_level(d, id, false, nullptr, *at, {}).ok());
        }
    }
    return plane_of(d, id).read_rect({0, 0, std::int32_t(doc.width), std::int32_t(doc.height)});
}

raster::FloatBuffer shown(const SheetRig& r) {
    const raster::Document& d = *r.editor->canvas_refresh().shown_document();
    return plane_of(d, r.layer).read_rect({0, 0, std::int32_t(d.width), std::int32_t(d.height)});
}

TEST(FilterSheet, ShownReducedAFirstLookComesAtOnceAndTheFullResultReplacesIt) {
    SheetRig r;
    Editor::Tab& tab = edge_picture(r, big);
    const raster::Document original = tab.document().shallow_clone();
    const raster::FloatBuffer picture = plane_of(original, r.layer).read_rect({0, 0, big, big});
    QuarterView view(r);
    r.editor->sheets_host().open_filter_sheet(blur);
    auto* s = r.open_sheet<FilterSheet>();
    ASSERT_TRUE(s);
    r.settle();
    const float radius = s->values()[0];
    ASSERT_EQ(shown(r), filtered(original, r.layer, radius)) << "the opening preview";

    // A new value: the first look starts at once, with no pause, while the full one waits.
    s->set_value(0, 12);
    ASSERT_EQ(r.exec.back.size(), 1u);
    r.exec.run_background();
    r.exec.run_foreground();
    EXPECT_EQ(s->note(), "Working out the preview…") << "the full preview still works";
    const raster::FloatBuffer first = shown(r);
    EXPECT_EQ(first, filtered(original, r.layer, 12, 2)) << "the blur of 3 px at 1/4";
    EXPECT_NE(first, filtered(original, r.layer, 12));
    r.settle();
    EXPECT_EQ(s->note(), "The preview shows in the picture.");
    EXPECT_EQ(shown(r), filtered(original, r.layer, 12));

    // Two values in a row: the older first look never runs, the newer one shows.
    s->set_value(0, 20);
    s->set_value(0, 30);
    ASSERT_EQ(r.exec.back.size(), 2u);
    r.exec.drain();
    EXPECT_EQ(shown(r), filtered(original, r.layer, 30, 2));
    // Past the pause, and once the first look is on screen, the full result replaces it; this
    // canvas never draws, so the full run waits the longest.
    r.exec.advance(tasks::SheetPreview::pause);
    EXPECT_TRUE(r.exec.back.empty()) << "the first look is not on screen yet";
    r.exec.advance(longest_first_look_wait);
    r.exec.run_background();
    r.exec.run_foreground();
    EXPECT_EQ(shown(r), filtered(original, r.layer, 30));

    // The full run waits for the first look, past the pause too, so the two never share the
    // cores. (Drained first: a preview taken off the canvas frees its tiles on a background
    // task.)
    r.exec.drain();
    s->set_value(0, 7);
    r.exec.advance(tasks::SheetPreview::pause);
    ASSERT_EQ(r.exec.back.size(), 1u) << "the first look alone";
    r.exec.run_background();
    r.exec.run_foreground();
    EXPECT_EQ(shown(r), filtered(original, r.layer, 7, 2));
    EXPECT_EQ(s->note(), "Working out the preview…") << "then the full run";
    r.exec.drain();
    r.exec.advance(std::chrono::milliseconds(5));
    EXPECT_TRUE(r.exec.back.empty()) << "not while the view shows older tiles";
    view.show_all_current();
    r.exec.advance(std::chrono::milliseconds(5));
    EXPECT_EQ(r.exec.back.size(), 1u) << "the full run starts once the first look is on screen";
    r.exec.drain();
    EXPECT_EQ(shown(r), filtered(original, r.layer, 7));

    // Apply commits the full result, pixel for pixel the bare filter's.
    r.editor->sheets_host().confirm_sheet();
    r.settle();
    EXPECT_EQ(plane_of(tab.document(), r.layer).read_rect({0, 0, big, big}),
              filtered(original, r.layer, 7));
    EXPECT_EQ(tab.steps.back().label, "Blur");
    EXPECT_FALSE(r.editor->preview_part().document());

    // Apply while only the first look is on screen: the full filter runs as a step job, and the
    // committed pixels are again the bare filter's, not the first look's.
    r.editor->sheets_host().open_filter_sheet(blur);
    s = r.open_sheet<FilterSheet>();
    r.settle();
    const raster::Document before = tab.document().shallow_clone();
    s->set_value(0, 16);
    r.exec.run_background();
    r.exec.run_foreground();
    ASSERT_EQ(shown(r), filtered(before, r.layer, 16, 2));
    r.editor->sheets_host().confirm_sheet();
    r.settle();
    EXPECT_EQ(plane_of(tab.document(), r.layer).read_rect({0, 0, big, big}),
              filtered(before, r.layer, 16));

    // Escape after a first look: the picture as it was.
    r.editor->sheets_host().open_filter_sheet(blur);
    const raster::Document committed = tab.document().shallow_clone();
    s = r.open_sheet<FilterSheet>();
    s->set_value(0, 40);
    r.exec.drain();  // the opening's first look never runs, this one does
    ASSERT_TRUE(r.editor->preview_part().document());
    ASSERT_EQ(shown(r), filtered(committed, r.layer, 40, 2));
    r.editor->sheets_host().cancel_sheet();
    r.settle();
    EXPECT_FALSE(r.editor->preview_part().document());
    EXPECT_EQ(shown(r), plane_of(committed, r.layer).read_rect({0, 0, big, big}));
    EXPECT_NE(shown(r), picture);
}

TEST(FilterSheet, ZoomedInThePartOnScreenComesFirstAtFullResolutionAndTheWholeFollows) {
    SheetRig r;
    Editor::Tab& tab = edge_picture(r, big);
    const raster::Document original = tab.document().shallow_clone();
    // 100 %, picture pixels 1000 to 1600 across and 900 to 1300 down on screen: the edge down
    // the middle (x 1056) runs through them, and on above and below them.
    QuarterView view(r, 1.0);
    view.canvas.view.view_width = 600;
    view.canvas.view.view_height = 400;
    view.canvas.view.transform.pan_x = -1000;
    view.canvas.view.transform.pan_y = -900;
    r.editor->sheets_host().open_filter_sheet(blur);
    auto* s = r.open_sheet<FilterSheet>();
    ASSERT_TRUE(s);
    r.settle();
    const raster::Document opened = tab.document().shallow_clone();
    s->set_value(0, 12);
    ASSERT_EQ(r.exec.back.size(), 1u) << "the part on screen at once, the whole after the pause";
    r.exec.run_background();
    r.exec.run_foreground();
    EXPECT_EQ(s->note(), "Working out the preview…");
    const raster::FloatBuffer full = filtered(original, r.layer, 12);
    const auto shown_in = [&](const raster::Rect& rect) {
        return plane_of(*r.editor->canvas_refresh().shown_document(), r.layer).read_rect(rect);
    };
    const auto full_in = [&](const raster::Rect& rect) {
        raster::FloatBuffer b = raster::FloatBuffer::filled(rect.width(), rect.height(), 4, 0);
        for (std::uint32_t y = 0; y < rect.height(); ++y)
            std::copy_n(full.pixel(std::size_t(rect.x0), std::size_t(rect.y0) + y),
                        std::size_t(rect.width()) * 4, b.pixel(0, y));
        return b;
    };
    // The tiles under the view: columns 3 to 6, rows 3 to 5.
    const raster::Rect on{768, 768, 1792, 1536}, above{768, 0, 1792, 768};
    EXPECT_EQ(shown_in(on), full_in(on)) << "the full blur's very pixels";
    EXPECT_EQ(shown_in(above), plane_of(opened, r.layer).read_rect(above)) << "not yet";
    EXPECT_NE(shown_in(above), full_in(above));
    r.settle();
    EXPECT_EQ(shown(r), full);
    r.editor->sheets_host().confirm_sheet();
    r.settle();
    EXPECT_EQ(plane_of(tab.document(), r.layer).read_rect({0, 0, big, big}), full);
}

TEST(FilterSheet, FiltersThatDoNotKeepTheirLookReducedFullViewsAndSmallPicturesWaitForTheFull) {
    constexpr ops::filters::FilterKind add_noise = 9;
    struct Case {
        const char* what;
        ops::filters::FilterKind kind;
        bool quarter;
    } const cases[] = {{"noise at 25 %", add_noise, true},
                       {"edges at 25 %", find_edges, true},
                       {"a blur at 100 %", blur, false},
                       {"a blur of a small picture at 25 %", blur, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SheetRig r;
        edge_picture(r, 64);
        std::optional<QuarterView> view;
        if (c.quarter) view.emplace(r);
        r.editor->sheets_host().open_filter_sheet(c.kind);
        EXPECT_TRUE(r.exec.back.empty()) << "nothing before the pause";
        r.exec.advance(tasks::SheetPreview::pause);
        EXPECT_EQ(r.exec.back.size(), 1u);
        r.settle();
        EXPECT_TRUE(r.editor->preview_part().document());
    }
}

TEST(FilterSheet, AFirstLookStartsOnlyOnABigPictureShownReduced) {
    struct Case {
        const char* what;
        std::int32_t side;
        double zoom;
        bool first_look;
    } const cases[] = {
        {"big at 25 %", big, 0.25, true},
        {"big at 50 %", big, 0.5, true},
        {"big at 12.5 %", big, 0.125, true},
        {"big at 75 %: the view samples the picture itself", big, 0.75, false},
        {"big at 100 %", big, 1.0, false},
        {"2048 x 2048 at 25 %", 2048, 0.25, false},
        {"512 x 512 at 12.5 %", 512, 0.125, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SheetRig r;
        const raster::Document original = edge_picture(r, c.side).document().shallow_clone();
        QuarterView view(r, c.zoom);
        r.editor->sheets_host().open_filter_sheet(blur);
        auto* s = r.open_sheet<FilterSheet>();
        ASSERT_TRUE(s);
        EXPECT_EQ(r.exec.back.size(), c.first_look ? 1u : 0u) << "a first look at once or none";
        if (c.first_look) continue;
        // Without one the full preview comes after the pause as it always did: one run, the
        // full filter's pixels.
        r.exec.advance(tasks::SheetPreview::pause);
        EXPECT_EQ(r.exec.back.size(), 1u);
        if (c.side != big || c.zoom != 1.0) continue;  // one full blur of the big picture checked
        r.settle();
        EXPECT_EQ(shown(r), filtered(original, r.layer, s->values()[0]));
        EXPECT_EQ(s->reduced_planes().reductions(), 0u);
    }
}

// A reducer that counts its calls and holds the first one until the test lets it go.
struct HeldReducer {
    std::mutex lock;
    std::condition_variable wake;
    bool entered = false, released = false;
    std::atomic<int> calls{0};
    ops::filters::ReducedPlanes::Reducer reducer() {
        return [this](const raster::TiledImage& p, unsigned level) {
            if (calls.fetch_add(1) == 0) {
                std::unique_lock g(lock);
                entered = true;
                wake.notify_all();
                wake.wait(g, [&] { return released; });
            }
            return ops::filters::reduce_plane(p, level);
        };
    }
    void wait_entered() {
        std::unique_lock g(lock);
        wake.wait(g, [&] { return entered; });
    }
    void release() {
        std::lock_guard g(lock);
        released = true;
        wake.notify_all();
    }
};

std::function<void()> take_background(tasks::ManualExecutor& exec) {
    auto task = std::move(exec.back.front());
    exec.back.pop_front();
    return task;
}

TEST(FilterSheet, AValueChangedWhileTheOpeningReductionRunsReducesThePictureOnce) {
    SheetRig r;
    const raster::Document original = edge_picture(r, big).document().shallow_clone();
    QuarterView view(r);
    r.editor->sheets_host().open_filter_sheet(blur);
    auto* s = r.open_sheet<FilterSheet>();
    ASSERT_TRUE(s);
    HeldReducer held;
    s->reduced_planes().reduce_with(held.reducer());
    ASSERT_EQ(r.exec.back.size(), 1u) << "the opening's first look";
    // The opening's first look starts on a worker and is held inside its reduction; the user
    // moves the slider meanwhile, and the new first look starts on another worker.
    std::thread opening(take_background(r.exec));
    held.wait_entered();
    s->set_value(0, 12);
    ASSERT_EQ(r.exec.back.size(), 1u) << "the new value's first look";
    std::atomic<bool> changed_done{false};
    std::thread changed([task = take_background(r.exec), &changed_done] {
        task();
        changed_done = true;
    });
    // A grace for the new first look to ask for its reduction while the opening's is held: one
    // made again is made within it; one that waits goes on with the opening's.
    for (int i = 0; i < 50 && !changed_done; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    held.release();
    opening.join();
    changed.join();
    EXPECT_EQ(held.calls.load(), 1) << "the picture reduced once";
    r.exec.run_foreground();
    EXPECT_EQ(shown(r), filtered(original, r.layer, 12, 2)) << "the new value's first look shows";
    // Later values reuse the reduction too.
    s->set_value(0, 20);
    r.exec.run_background();
    r.exec.run_foreground();
    EXPECT_EQ(shown(r), filtered(original, r.layer, 20, 2));
    EXPECT_EQ(held.calls.load(), 1);
    EXPECT_EQ(s->reduced_planes().reductions(), 1u);
    r.settle();
    EXPECT_EQ(shown(r), filtered(original, r.layer, 20)) << "then the full preview";
}

// A picture larger than first_look_most_pixels, with edges and a ramp, shown at a quarter on a
// canvas that renders on a pool: the view keeps an 8-bit picture reduced to its level 2.
struct ShownAtLevel {
    SheetRig r;
    canvas::view::TileCanvas canvas;
    std::vector<std::function<void()>> posted;
    explicit ShownAtLevel(raster::SampleDepth depth = raster::SampleDepth::u8) {
        raster::Document d = ops_test::document(std::uint32_t(big), std::uint32_t(big),
                                                raster::ColourMode::rgb, depth);
        raster::FloatBuffer b =
            raster::FloatBuffer::filled(std::size_t(big), std::size_t(big), 4, 1.0f);
        for (std::size_t i = 0; i < b.data.size(); ++i)
            if (i % 4 != 3) {
                const std::size_t x = (i / 4) % std::size_t(big), y = (i / 4) / std::size_t(big);
                b.data[i] = ((x / 40 + y / 56) % 2 ? 0.8f : 0.1f) + float(x) / 40000.0f;
            }
        raster::TiledImage img = raster::TiledImage::new_layer_image(d.pool, d.mode, depth);
        img.write_buffer(0, 0, b);
        r.layer = ops_test::add_pixel_layer(d, std::move(img));
        r.editor->add_document_tab(std::move(d), std::string("big"), std::nullopt);
        r.editor->current_tab()->active_layer = r.layer;
        canvas.use_pool([this](std::function<void()> j) { posted.push_back(std::move(j)); }, 4);
        canvas.view.view_width = 800;
        canvas.view.view_height = 800;
        canvas.view.transform = {0, 0, 0.25, 0};
        r.editor->canvas_refresh().attach_canvas(canvas);
    }
    ~ShownAtLevel() { r.editor->canvas_refresh().detach_canvas(canvas); }
    bool looking() const { return canvas.source && canvas.source->provisional(); }
    // The sheet of `kind` opened and its opening preview done.
    FilterSheet* open(ops::filters::FilterKind kind) {
        r.editor->sheets_host().open_filter_sheet(kind);
        auto* s = r.open_sheet<FilterSheet>();
        r.exec.drain();
        r.exec.advance(tasks::SheetPreview::pause + longest_first_look_wait);
        r.exec.drain();
        return s;
    }
    // Every tile of the view drawn from the latest picture, as a canvas that painted it has.
    void show_all_current() { filter_sheet_test::show_all_current(canvas); }
    // Setting 0 to `value`, and the first look that starts at once worked; false when none did.
    bool step(FilterSheet& s, float value) {
        s.set_value(0, value);
        if (r.exec.back.size() != 1) return false;
        r.exec.run_background();
        r.exec.run_foreground();
        return true;
    }
};

// Where the view keeps the picture reduced to the level it shows, a filter that keeps its look
// at that level (by the catalogue's traits) shows first as the filter worked on the view's own
// reduced pixels: no full-size picture is made for it. The others wait for the full preview.
TEST(FilterSheet, ShownReducedAFilterKeepingItsLookIsFirstWorkedOnTheShownLevel) {
    ShownAtLevel v;
    SheetRig& r = v.r;
    ASSERT_EQ(r.editor->canvas_refresh().first_look_level(), 2u);
    unsigned looked = 0;
    for (ops::filters::FilterKind kind = 0; kind < ops::filters::filter_count; ++kind) {
        const auto specs = ops::filters::filter_setting_specs(kind);
        if (specs.empty()) continue;
        FilterSheet* s = v.open(kind);
        ASSERT_TRUE(s);
        const float value = specs[0].default_value == specs[0].maximum
                                ? specs[0].minimum
                                : (specs[0].default_value + specs[0].maximum) / 2;
        std::vector<float> values = s->values();
        values[0] = std::clamp(value, specs[0].minimum, specs[0].maximum);
        const auto at = ops::filters::first_look_filter({kind, values}, std::uint32_t(big),
                                                        std::uint32_t(big), 2);
        const bool at_level = at && at->level == 2;
        s->set_value(0, value);
        EXPECT_EQ(r.exec.back.size(), at_level ? 1u : 0u) << int(kind) << ": at once or none";
        if (!r.exec.back.empty()) r.exec.run_background();
        r.exec.run_foreground();
        const std::string name(ops::filters::filter_id(kind));
        EXPECT_EQ(v.looking(), at_level) << name << ": a first look at the shown level or none";
        if (at_level) {
            ++looked;
            EXPECT_TRUE(r.editor->canvas_show().sheet_look) << name;
            EXPECT_EQ(s->note(), "Working out the preview…") << name << ": the full one follows";
        }
        r.editor->sheets_host().cancel_sheet();
        r.exec.drain();
    }
    EXPECT_GE(looked, 10u) << "the blurs, sharpens and distortions keep their look";
}

// A 16-bit picture, which the view does not keep reduced, still gets its first look at once:
// the filter worked at the level and spread over the full-size picture, as before.
TEST(FilterSheet, APictureTheViewCannotReduceGetsItsFirstLookAtFullSize) {
    ShownAtLevel v(raster::SampleDepth::u16);
    SheetRig& r = v.r;
    const raster::Document original = r.editor->current_tab()->document().shallow_clone();
    FilterSheet* s = v.open(blur);
    ASSERT_TRUE(s);
    ASSERT_TRUE(v.step(*s, 12)) << "the first look at once";
    EXPECT_FALSE(v.looking());
    ASSERT_TRUE(r.editor->preview_part().document());
    EXPECT_EQ(shown(r), filtered(original, r.layer, 12, 2));
    EXPECT_EQ(s->note(), "Working out the preview…");
}

// The full run waits for the first look at the shown level to be on screen; it replaces the
// look, and Apply commits the very pixels of the full-resolution filter, whether the full
// preview had finished or not.
TEST(FilterSheet, AfterAFirstLookAtTheShownLevelApplyCommitsTheFullResult) {
    for (const bool finished : {true, false}) {
        ShownAtLevel v;
        SheetRig& r = v.r;
        const raster::Document original = r.editor->current_tab()->document().shallow_clone();
        FilterSheet* s = v.open(blur);
        ASSERT_TRUE(s);
        ASSERT_TRUE(v.step(*s, 24)) << "the first look alone, before the pause";
        ASSERT_TRUE(v.looking());
        r.exec.advance(tasks::SheetPreview::pause + std::chrono::milliseconds(5));
        EXPECT_TRUE(r.exec.back.empty()) << "no full run while the view shows older tiles";
        if (finished) {
            v.show_all_current();
            r.exec.advance(std::chrono::milliseconds(5));
            EXPECT_EQ(r.exec.back.size(), 1u) << "the full run once the first look is on screen";
            r.exec.drain();
            EXPECT_FALSE(v.looking()) << "the full preview took its place";
            ASSERT_TRUE(r.editor->preview_part().document());
        }
        r.editor->sheets_host().confirm_sheet();
        r.settle();
        raster::Document d = original.shallow_clone();
        ASSERT_TRUE(
            ops::filters::apply_filter_to_layer(d, r.layer, false, nullptr, {blur, {24}}, {}).ok());
        ASSERT_EQ(r.editor->current_tab()->steps.size(), 2u);
        EXPECT_EQ(
            plane_of(r.editor->current_tab()->document(), r.layer).read_rect({0, 0, big, big}).data,
            plane_of(d, r.layer).read_rect({0, 0, big, big}).data)
            << finished;
    }
}

TEST(FilterSteps, WithoutAnActiveLayerTheDocumentIsUntouched) {
    SheetRig r;
    r.picture();
    auto op = handlers::filter_step_operation({blur, {5}}, {}, false);
    raster::Document d = r.editor->current_tab()->document().shallow_clone();
    auto out = tasks::run_step_operation(*op, std::move(d), {std::nullopt, std::nullopt});
    ASSERT_TRUE(out.refusal);
    EXPECT_EQ(*out.refusal, ops::EditRefusal::choose_layer_first);
    EXPECT_FALSE(out.document);
}

}  // namespace
}  // namespace filter_sheet_test
}  // namespace corvel_app::editor::sheets
