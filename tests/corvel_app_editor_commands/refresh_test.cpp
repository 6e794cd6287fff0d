// What the canvas is handed on a refresh: the shown document, the grown changed rectangle, the
// quick mask, and a journal state the refresh leaves alone.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>

#include "canvas/view/tile_canvas.h"
#include "corvel_app/editor/editor.h"
#include "corvel_app/editor/paint_stroke.h"
#include "corvel_app/editor/quick_mask.h"
#include "corvel_app/editor/refresh.h"
#include "corvel_app/editor/tasks/autosave.h"
#include "corvel_app_ops/fixtures.h"
#include "records/adjust/adjustment.h"
#include "support/tab_records_testing.h"

namespace corvel_app::editor {
namespace refresh_test {
namespace {

raster::Layer shadows_highlights(std::uint32_t id) {
    raster::AdjustmentContent c;
    c.kind = raster::AdjustmentContent::shadows_highlights_kind;
    c.adjustment =
        std::make_shared<const records::Adjustment>(records::adjust::ShadowsHighlights{});
    return raster::Layer::make(id, "sh", c);
}

raster::Layer group(std::uint32_t id, raster::LayerList children) {
    raster::GroupContent g;
    g.children = std::move(children);
    return raster::Layer::make(id, "group", std::move(g));
}

// A white picture without transparency.
raster::Document white(std::uint32_t w, std::uint32_t h) {
    raster::Document d = ops_test::document(w, h, raster::ColourMode::rgb, raster::SampleDepth::u8);
    raster::TiledImage img = raster::TiledImage::new_layer_image(d.pool, d.mode, d.depth);
    img.write_buffer(0, 0, raster::FloatBuffer::filled(w, h, 4, 1.0f));
    d.layers.push_back(raster::Layer::make(d.next_layer_id++, "white", raster::PixelContent{img}));
    return d;
}

// B, G, R, A of one pixel of the shown picture at zoom 1.
std::array<int, 4> shown_pixel(const Editor& e, int x, int y) {
    const auto& src = *e.canvas_show().last_source;
    canvas::view::TileRequest r;
    r.transform = canvas::view::tile_matrix(r.key, 256);
    const auto tile = src.render_tile(r, [] { return false; });
    const std::size_t i = (std::size_t(y) * 256 + std::size_t(x)) * 4;
    return {tile->bytes[i], tile->bytes[i + 1], tile->bytes[i + 2], tile->bytes[i + 3]};
}

std::uint64_t gen_of(const canvas::view::TileCanvas& c, int col, int row) {
    return c.cache.at(canvas::view::TileKey{0, 0, col, row}).generation;
}

struct Fixture {
    std::shared_ptr<Editor> editor = Editor::create({});
    canvas::view::TileCanvas canvas;
    Fixture() { editor->canvas_refresh().attach_canvas(canvas); }
    Editor::Tab& open(raster::Document d) {
        editor->add_document_tab(std::move(d), std::string("a"), std::nullopt);
        return editor->tabs.back();
    }
};

// The refresh part on records of its own, with no hub behind it: the tab shown is the first of
// `tabs` when `shown` says so.
struct PartRig final : ShownTabReading {
    std::vector<Editor::Tab> tabs;
    bool shown = false;
    CanvasShowState show;
    ChangeSignal changes;
    PerTab<TabView> views;
    EditorServices ports;
    PreviewPart preview;
    CanvasToolsState tools;
    tools::ToolState tool_state;
    CanvasRefresh part{show,  changes, *this,
                       views, ports,   CanvasRefresh::Reads{tabs, preview, tools, tool_state}};
    const DocumentTab* shown_tab() const override { return shown ? &tabs.front() : nullptr; }
};

TEST(CanvasRefresh,
     ShowsThePreviewElseTheQuickMaskElseTheShownStepAndIsHeardUnlessAPreviewHasNoTab) {
    enum class Shows { nothing, step, preview, quick_mask };
    struct Case {
        const char* what;
        bool tab, preview, quick_mask;
        Shows shows;
        bool heard;
    };
    const Case cases[] = {
        {"no tab", false, false, false, Shows::nothing, true},
        {"a preview without a tab", false, true, false, Shows::preview, false},
        {"a tab", true, false, false, Shows::step, true},
        {"a tab in quick mask", true, false, true, Shows::quick_mask, true},
        {"a preview over the quick mask", true, true, true, Shows::preview, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PartRig r;
        r.tabs.emplace_back(white(8, 8), "Opened");
        r.tabs.front().id = 1;
        r.shown = c.tab;
        if (c.preview) r.preview.show(white(4, 4));
        if (c.quick_mask) r.show.quick_mask_overlay = build_quick_mask_overlay(white(6, 6), {});
        const raster::Document* expected = nullptr;
        switch (c.shows) {
            case Shows::nothing:
                break;
            case Shows::step:
                expected = &r.tabs.front().document();
                break;
            case Shows::preview:
                expected = &*r.preview.document();
                break;
            case Shows::quick_mask:
                expected = &r.show.quick_mask_overlay->document;
                break;
        }
        EXPECT_EQ(r.part.shown_document(), expected);
        std::vector<Change> heard;
        const ChangeSignal::Token token =
            r.changes.subscribe([&](const Change& ch) { heard.push_back(ch); });
        r.part.refresh_canvas(IntRect{0, 0, 2, 2}, ChangeKind::preview_start);
        std::vector<Change> expected_heard;
        if (c.heard)
            expected_heard.push_back(Change{
                ChangeKinds(ChangeKind::picture) | ChangeKind::preview_start, IntRect{0, 0, 2, 2}});
        EXPECT_EQ(heard, expected_heard);
    }
}

TEST(CanvasRefresh, ChangedRectangleGrowsByTheShadowsHighlightsMargin) {
    struct Case {
        const char* what;
        raster::LayerList layers;
        IntRect in, out;
    };
    std::vector<Case> cases;
    cases.push_back({"no adjustment", {}, {100, 100, 110, 110}, {100, 100, 110, 110}});
    cases.push_back({"one layer", {}, {100, 100, 110, 110}, {9, 9, 201, 201}});
    cases.back().layers.push_back(shadows_highlights(1));
    cases.push_back({"two in groups", {}, {100, 100, 110, 110}, {-82, -82, 292, 292}});
    cases.back().layers.push_back(group(2, {shadows_highlights(3)}));
    cases.back().layers.push_back(group(4, {group(5, {shadows_highlights(6)})}));
    cases.push_back({"empty passes ungrown", {}, {5, 5, 5, 9}, {5, 5, 5, 9}});
    cases.back().layers.push_back(shadows_highlights(1));
    cases.push_back(
        {"saturates", {}, {-2147483600, 0, 2147483600, 1}, {-2147483647 - 1, -91, 2147483647, 92}});
    cases.back().layers.push_back(shadows_highlights(1));
    for (const Case& k : cases) {
        const IntRect got = grow_changed_rect(k.in, raster::adjustment_render_margin(k.layers));
        EXPECT_EQ(got, k.out) << k.what;
    }
}

TEST(CanvasRefresh, KeepsTheTilesOutsideTheGrownRectangle) {
    Fixture f;
    raster::Document d = white(2000, 2000);
    d.layers.push_back(shadows_highlights(d.next_layer_id++));
    f.open(std::move(d));
    f.editor->refresh_canvas(std::nullopt);
    const std::uint64_t g = f.canvas.content_generation;
    for (int c = 0; c < 4; ++c)
        f.canvas.cache[canvas::view::TileKey{0, 0, c, c}] = {nullptr, g, 1, 0};
    // (250, 250)-(255, 255) grows to (159, 159)-(346, 346): tile (1, 1) is touched, (2, 2) not.
    f.editor->refresh_canvas(IntRect{250, 250, 255, 255});
    const std::uint64_t now = f.canvas.content_generation;
    EXPECT_EQ(now, g + 1);
    EXPECT_NE(gen_of(f.canvas, 0, 0), now);
    EXPECT_NE(gen_of(f.canvas, 1, 1), now);
    EXPECT_EQ(gen_of(f.canvas, 2, 2), now);
    EXPECT_EQ(gen_of(f.canvas, 3, 3), now);
    f.editor->refresh_canvas(std::nullopt);
    for (int c = 0; c < 4; ++c) EXPECT_NE(gen_of(f.canvas, c, c), now + 1);
}

TEST(CanvasRefresh, AViewOnlyRefreshLeavesTheJournalStateAlone) {
    Fixture f;
    Editor::Tab& tab = f.open(white(64, 64));
    f.editor->journal_part().of(tab.id).journaled_change_count = tab.change_count;
    ASSERT_TRUE(f.editor->journal_part().kept_safe(tab));
    TabRecordsTesting::views(f.editor->canvas_view()).of(tab.id).viewed_channel = 0;
    f.editor->refresh_canvas(std::nullopt);
    f.editor->refresh_canvas(IntRect{0, 0, 4, 4});
    EXPECT_TRUE(f.editor->journal_part().kept_safe(tab)) << "a refresh is not an edit";
    tab.note_change(std::nullopt, Instant{});
    EXPECT_FALSE(f.editor->journal_part().kept_safe(tab)) << "an edit is";
}

TEST(CanvasRefresh, QuickMaskTintsTheUnselectedAndAPreviewHidesIt) {
    Fixture f;
    Editor::Tab& tab = f.open(white(64, 64));
    TabRecordsTesting::views(f.editor->canvas_view()).of(tab.id).quick_mask = true;
    f.editor->refresh_canvas(std::nullopt);
    // Without a selection all of it is red at half strength over white.
    const auto tinted = shown_pixel(*f.editor, 10, 10);
    EXPECT_NEAR(tinted[2], (242 + 255) / 2, 2);
    EXPECT_NEAR(tinted[1], (38 + 255) / 2, 2);
    EXPECT_NEAR(tinted[0], (38 + 255) / 2, 2);
    const std::uint32_t layer = f.editor->canvas_show().quick_mask_overlay->layer_id;

    // Rebuilt only when the tab's change counter moves.
    f.editor->refresh_canvas(std::nullopt);
    EXPECT_EQ(f.editor->canvas_show().quick_mask_overlay->layer_id, layer);
    Selection sel = raster::TiledImage::new_selection(tab.document().pool);
    sel.write_buffer(0, 0, raster::FloatBuffer::filled(32, 64, 1, 1.0f));
    tab.selection = sel;
    ++tab.change_count;
    f.editor->refresh_canvas(std::nullopt);
    EXPECT_EQ(shown_pixel(*f.editor, 10, 10), (std::array<int, 4>{255, 255, 255, 255}))
        << "the selected part is clear";
    EXPECT_NEAR(shown_pixel(*f.editor, 40, 10)[0], (38 + 255) / 2, 2);

    f.editor->preview_part().show(white(64, 64));
    f.editor->refresh_canvas(std::nullopt);
    EXPECT_EQ(shown_pixel(*f.editor, 40, 10), (std::array<int, 4>{255, 255, 255, 255}))
        << "a preview wins over the quick mask";
    TabRecordsTesting::views(f.editor->canvas_view()).of(tab.id).quick_mask = false;
    f.editor->preview_part().drop();
    f.editor->refresh_canvas(std::nullopt);
    EXPECT_FALSE(f.editor->canvas_show().quick_mask_overlay);
}

TEST(CanvasRefresh, WithoutATabOnlyRedrawsAndWithAPreviewDoesNothing) {
    int redraws = 0;
    EditorServices s;
    s.redraw = [&] { ++redraws; };
    auto e = Editor::create(s);
    canvas::view::TileCanvas c;
    e->canvas_refresh().attach_canvas(c);
    e->refresh_canvas(std::nullopt);
    EXPECT_EQ(redraws, 1);
    e->preview_part().show(white(8, 8));
    e->refresh_canvas(std::nullopt);
    EXPECT_EQ(redraws, 1);
    EXPECT_EQ(c.content_generation, 1u) << "the canvas is not touched";
}

// The canvas area's roads into the show state: a canvas going that is not the one attached
// leaves the attached one, and display settings that moved hand the canvas a new picture drawn
// with them, unannounced (the frame that hands them in paints it), while the same settings
// again hand nothing over.
TEST(CanvasRefresh, TheCanvasAreaAttachesItsCanvasAndHandsInItsSettings) {
    Fixture f;
    f.open(white(64, 64));
    CanvasRefresh& part = f.editor->canvas_refresh();
    canvas::view::TileCanvas other;
    part.detach_canvas(other);
    ASSERT_EQ(part.show().canvas, &f.canvas) << "another canvas's going leaves this one";

    int announced = 0;
    const ChangeSignal::Token token =
        f.editor->changes().subscribe([&](const Change&) { ++announced; });
    const auto before = f.canvas.source;
    DisplaySettings same = part.show().settings;
    EXPECT_FALSE(part.set_display_settings(same));
    EXPECT_EQ(f.canvas.source, before) << "nothing moved, nothing handed over";
    DisplaySettings dark = same;
    dark.dark = true;
    EXPECT_TRUE(part.set_display_settings(dark));
    EXPECT_TRUE(part.show().settings.dark);
    EXPECT_NE(f.canvas.source, before) << "the picture is drawn again with the new settings";
    EXPECT_EQ(announced, 0);

    part.detach_canvas(f.canvas);
    EXPECT_EQ(part.show().canvas, nullptr);
}

// A tab's picture is fitted on the first frame that shows it, once; a tab whose view was saved
// goes back to that view instead.
TEST(CanvasView, ATabIsFittedOnceAndNotOverItsSavedView) {
    Fixture f;
    const std::uint32_t a = f.open(white(64, 64)).id;
    const std::uint32_t b = f.open(white(64, 64)).id;
    TabRecordsTesting::views(f.editor->canvas_view()).of(b).saved_view = std::any(1);
    CanvasViewPart& part = f.editor->canvas_view();
    EXPECT_TRUE(part.take_first_fit(a));
    EXPECT_FALSE(part.take_first_fit(a)) << "fitted already";
    EXPECT_FALSE(part.take_first_fit(b)) << "its saved view comes back";
    EXPECT_TRUE(part.tab_views().of(b).fitted);
}

TEST(CanvasRefresh, BackdropFromThePaletteEntries) {
    EXPECT_EQ(hsl_to_rgb8({240.0 / 360, 1.0 / 18, 18.0 / 255}),
              (std::array<std::uint8_t, 3>{17, 17, 19}));
    EXPECT_EQ(hsl_to_rgb8({240.0 / 360, 0.08, 230.0 / 255}),
              (std::array<std::uint8_t, 3>{228, 228, 232}));
    EXPECT_EQ(hsl_to_rgb8({NAN, 0, 0.5}), (std::array<std::uint8_t, 3>{127, 127, 127}));
}

}  // namespace
}  // namespace refresh_test
}  // namespace corvel_app::editor

namespace corvel_app::editor {
namespace refresh_test {
namespace {

TEST(FitOnScreen, FitsTheShownPictureWith48PixelsAnimatedOrAtOnce) {
    auto e = Editor::create({});
    canvas::view::TileCanvas c;
    c.view.view_width = 1000;
    c.view.view_height = 800;
    e->canvas_refresh().attach_canvas(c);
    e->canvas_refresh().fit_on_screen(std::nullopt);
    EXPECT_EQ(c.view.transform.zoom, 1) << "nothing shown: nothing moves";
    e->add_document_tab(ops_test::document(4000, 3000), std::string("a"), std::nullopt);
    e->canvas_refresh().fit_on_screen(std::nullopt);
    EXPECT_NEAR(c.view.transform.zoom, 0.226, 5e-4);
    EXPECT_NEAR(c.view.transform.pan_x, 48, 1e-9);
    EXPECT_NEAR(c.view.transform.pan_y, 61, 1e-9);
    c.view.transform = {0, 0, 1, 0};
    e->canvas_refresh().fit_on_screen(std::chrono::steady_clock::now());
    EXPECT_EQ(c.view.animation.kind, canvas::view::ViewAnimationKind::about_middle);
    EXPECT_NEAR(c.view.animation.to.zoom, 0.226, 5e-4);
    EXPECT_EQ(c.view.transform.zoom, 1) << "the animation moves it frame by frame";
}

}  // namespace
}  // namespace refresh_test
}  // namespace corvel_app::editor

namespace corvel_app::editor {
namespace refresh_test {
namespace {

// A whole-picture refresh keeps a tab's view tiles while the tab is as they were drawn from it,
// so a tab switched back to refills from them; any change of the tab and a channel shown alone
// draw the picture again. A preview draws into view tiles of its own, so the tab's outlast it.
TEST(CanvasRefresh, AWholeRefreshOfAnUnchangedTabKeepsItsViewTiles) {
    Fixture f;
    Editor::Tab& a = f.open(white(600, 400));
    const std::uint32_t a_id = a.id;
    auto rendered = [&] { return f.editor->canvas_show().view_caches.at(a_id)->tiles_rendered(); };
    auto show_a = [&] {
        f.editor->activate_document_tab(0);
        f.editor->refresh_canvas(std::nullopt);  // what the canvas area's refresh does
        return shown_pixel(*f.editor, 10, 10);
    };
    EXPECT_EQ(show_a(), (std::array<int, 4>{255, 255, 255, 255}));
    const std::uint64_t first = rendered();
    ASSERT_GT(first, 0u);
    f.open(white(300, 200));
    f.editor->activate_document_tab(1);
    f.editor->refresh_canvas(std::nullopt);
    EXPECT_EQ(show_a(), (std::array<int, 4>{255, 255, 255, 255}));
    EXPECT_EQ(rendered(), first) << "switched back: its tiles are drawn from the cache";
    f.editor->refresh_canvas(std::nullopt);
    (void)shown_pixel(*f.editor, 10, 10);
    EXPECT_EQ(rendered(), first) << "a view-only refresh";

    // The tab changed while another was shown: a step committed to it in the background.
    f.editor->activate_document_tab(1);
    f.editor->refresh_canvas(std::nullopt);
    {
        Editor::Tab& t = f.editor->tabs[0];
        raster::Document d = t.document().shallow_clone();
        raster::TiledImage black = raster::TiledImage::new_layer_image(d.pool, d.mode, d.depth);
        raster::FloatBuffer px = raster::FloatBuffer::filled(600, 400, 4, 0.0f);
        for (std::size_t i = 3; i < px.data.size(); i += 4) px.data[i] = 1;
        black.write_buffer(0, 0, px);
        d.layers.push_back(
            raster::Layer::make(d.next_layer_id++, "black", raster::PixelContent{black}));
        t.push_step("paint", std::move(d), {t.active_layer, t.selection},
                    {t.active_layer, t.selection});
        t.note_change(std::nullopt, {});
    }
    const std::array<int, 4> hidden = show_a();
    EXPECT_EQ(hidden, (std::array<int, 4>{0, 0, 0, 255})) << "the change shows";
    const std::uint64_t after_change = rendered();
    EXPECT_GT(after_change, first);

    // One channel alone is other view tiles.
    TabRecordsTesting::views(f.editor->canvas_view()).of(f.editor->tabs[0].id).viewed_channel = 0u;
    f.editor->refresh_canvas(std::nullopt);
    (void)shown_pixel(*f.editor, 10, 10);
    EXPECT_GT(rendered(), after_change);
    TabRecordsTesting::views(f.editor->canvas_view())
        .of(f.editor->tabs[0].id)
        .viewed_channel.reset();
    f.editor->refresh_canvas(std::nullopt);
    EXPECT_EQ(shown_pixel(*f.editor, 10, 10), hidden);

    // A preview draws its own picture into tiles of its own; leaving it (Escape) refills from
    // the tab's, which it left as they were.
    (void)shown_pixel(*f.editor, 10, 10);
    const std::uint64_t before_preview = rendered();
    f.editor->preview_part().show(white(600, 400));
    f.editor->refresh_canvas(std::nullopt);
    EXPECT_EQ(shown_pixel(*f.editor, 10, 10), (std::array<int, 4>{255, 255, 255, 255}));
    EXPECT_EQ(rendered(), before_preview) << "the preview drew into the tab's tiles";
    f.editor->preview_part().drop();
    f.editor->refresh_canvas(std::nullopt);
    canvas::view::TileRequest r;
    r.transform = canvas::view::tile_matrix(r.key, 256);
    EXPECT_TRUE(f.editor->canvas_show().last_source->ready(r)) << "the tab's tiles outlast it";
    EXPECT_EQ(shown_pixel(*f.editor, 10, 10), hidden) << "not the preview's tiles";
    EXPECT_EQ(rendered(), before_preview) << "the tab's own tiles were kept";
    EXPECT_FALSE(f.editor->canvas_show().preview_caches.count(f.editor->tabs[0].id))
        << "the preview's tiles are let go";

    // A preview applied: the step's changed rectangle is drawn again over the tab's tiles; a
    // change the tab heard of while the preview was shown draws everything again.
    for (const bool missed : {false, true}) {
        f.editor->preview_part().show(white(600, 400));
        f.editor->refresh_canvas(std::nullopt);
        (void)shown_pixel(*f.editor, 10, 10);
        Editor::Tab& t = f.editor->tabs[0];
        if (missed) {
            // Another change of the tab, shown as the preview's: the black layer hidden.
            raster::Document d = t.document().shallow_clone();
            d.layers[1].visible = false;
            t.push_step("hide", std::move(d), {t.active_layer, t.selection},
                        {t.active_layer, t.selection});
            t.note_change(IntRect{0, 0, 600, 400}, {});
            f.editor->refresh_canvas(IntRect{0, 0, 600, 400});
        }
        raster::Document d = t.document().shallow_clone();
        raster::TiledImage dot = raster::TiledImage::new_layer_image(d.pool, d.mode, d.depth);
        raster::FloatBuffer px = raster::FloatBuffer::filled(8, 8, 4, 0.0f);
        for (std::size_t i = 0; i < px.data.size(); i += 4) px.data[i] = px.data[i + 3] = 1;
        dot.write_buffer(300, 200, px);
        d.layers.push_back(
            raster::Layer::make(d.next_layer_id++, "dot", raster::PixelContent{dot}));
        t.push_step("dot", std::move(d), {t.active_layer, t.selection},
                    {t.active_layer, t.selection});
        t.note_change(IntRect{300, 200, 308, 208}, {});
        f.editor->preview_part().drop();
        f.editor->refresh_canvas(IntRect{300, 200, 308, 208});
        const std::array<int, 4> want =
            missed ? std::array<int, 4>{255, 255, 255, 255} : std::array<int, 4>{0, 0, 0, 255};
        EXPECT_EQ(shown_pixel(*f.editor, 10, 10), want) << "missed " << missed;
        // The dot, red: B, G, R, A.
        const auto& src = *f.editor->canvas_show().last_source;
        canvas::view::TileRequest r;
        r.key = {0, 0, 1, 0};
        r.transform = canvas::view::tile_matrix(r.key, 256);
        const auto tile = src.render_tile(r, [] { return false; });
        const std::size_t i = (std::size_t(200) * 256 + (300 - 256)) * 4;
        EXPECT_EQ(tile->bytes[i + 2], 255) << "missed " << missed;
        EXPECT_EQ(tile->bytes[i], 0) << "missed " << missed;
    }
}

}  // namespace
}  // namespace refresh_test
}  // namespace corvel_app::editor

namespace corvel_app::editor {
namespace refresh_test {
namespace {

// A canvas on a pool showing a 1024 x 768 picture at a quarter: a change of the whole picture
// over the pixels shown before (opacity, a hidden layer, an adjustment layer) gives first looks
// drawn at the second level from reductions kept for the tab, once each layer's tiles were
// reduced; new pixels, a picture's first showing, a changed rectangle and a canvas without a
// pool give none.
TEST(CanvasRefresh, FirstLooksComeForAWholeChangeOverThePixelsShownBefore) {
    // The brush, the default tool, would have the workers reduce the layers ahead at the same
    // time, and this counts the reductions the first looks make.
    struct NoReductionsAhead {
        NoReductionsAhead() { reduce_layers_ahead(false); }
        ~NoReductionsAhead() { reduce_layers_ahead(true); }
    } no_reductions_ahead;
    Fixture f;
    std::vector<std::function<void()>> posted;
    f.canvas.use_pool([&](std::function<void()> j) { posted.push_back(std::move(j)); }, 4);
    f.canvas.view.view_width = 400;
    f.canvas.view.view_height = 300;
    f.canvas.view.transform = {0, 0, 0.25, 0};
    Editor::Tab& tab = f.open(white(1024, 768));
    const std::uint32_t id = tab.id;
    f.editor->refresh_canvas(std::nullopt);
    auto looks = [&] { return f.canvas.source && f.canvas.source->prepare_first_look(); };
    EXPECT_FALSE(looks()) << "the first showing";
    auto commit = [&](const std::function<void(raster::Document&)>& change,
                      std::optional<IntRect> changed = std::nullopt) {
        raster::Document d = tab.document().shallow_clone();
        change(d);
        tab.push_step("edit", std::move(d), {tab.active_layer, tab.selection},
                      {tab.active_layer, tab.selection});
        tab.note_change(changed, {});
        f.editor->refresh_canvas(changed);
    };
    commit([](raster::Document& d) { d.layers[0].opacity = 0.5f; });
    EXPECT_TRUE(looks()) << "opacity";
    const std::uint64_t reduced = f.editor->canvas_show().reductions.at(id)->made();
    EXPECT_EQ(reduced, 12u);
    commit([](raster::Document& d) {
        records::adjust::Levels l;
        l.channels = {{0.2f, 1, 1, 0, 1}};
        raster::AdjustmentContent c;
        c.adjustment = std::make_shared<const records::Adjustment>(l);
        d.layers.push_back(raster::Layer::make(d.next_layer_id++, "levels", c));
    });
    EXPECT_TRUE(looks()) << "an adjustment layer";
    EXPECT_EQ(f.editor->canvas_show().reductions.at(id)->made(), reduced) << "kept";
    commit([](raster::Document& d) {
        d.layers[0].content_image()->write_buffer(0, 0, raster::FloatBuffer::filled(8, 8, 4, 0));
    });
    EXPECT_FALSE(looks()) << "new pixels";
    commit([](raster::Document& d) { d.layers[0].opacity = 0.7f; }, IntRect{0, 0, 10, 10});
    EXPECT_FALSE(looks()) << "a changed rectangle";

    canvas::view::TileCanvas bare;
    f.editor->canvas_refresh().attach_canvas(bare);
    commit([](raster::Document& d) { d.layers[0].opacity = 0.9f; });
    EXPECT_FALSE(bare.source && bare.source->prepare_first_look()) << "no pool";
    f.editor->canvas_refresh().attach_canvas(f.canvas);
}

// A 1024 x 768 photo of noise shown at a quarter on a canvas whose pool runs its jobs when the
// test says: a change over the pixels shown before (the layer's opacity, a hidden layer) makes
// a whole frame at once from the picture reduced to the level shown, without a tile composited
// at full size, and once that frame is shown the full-size tiles follow behind, the very bytes
// of the view drawn at full size from scratch. A tile finer than the level takes the full-size
// road, a tab switched back to refills from its kept tiles, new pixels and the baseline switch
// keep the first look provisional until the full-size tiles come.
TEST(CanvasRefresh, AChangeOverThePixelsShownBeforeSettlesAtTheShownLevelTheFullSizeBehind) {
    Fixture f;
    std::vector<std::function<void()>> posted;
    f.canvas.use_pool([&](std::function<void()> j) { posted.push_back(std::move(j)); }, 4);
    f.canvas.maker = std::make_shared<canvas::view::BufferImageMaker>();
    *f.canvas.bounds = canvas::view::CanvasBounds{0, 0, 400, 300};
    f.canvas.view.view_width = 400;
    f.canvas.view.view_height = 300;
    f.canvas.view.transform = {0, 0, 0.25, 0};
    std::uint64_t ms = 0;
    auto frame = [&] {
        ++ms;
        f.canvas.prepare_frame(
            1, canvas::view::MonoTime{ms / 1000, std::uint32_t(ms % 1000) * 1000000});
    };
    auto until_complete = [&] {
        for (int i = 0; i < 40; ++i) {
            frame();
            if (f.canvas.last_frame_complete()) return true;
            std::vector<std::function<void()>> jobs = std::move(posted);
            posted.clear();
            for (auto& j : jobs) j();
        }
        return false;
    };
    const std::uint32_t id = f.open(ops_test::noisy_photo(1024, 768)).id;
    // The tabs move when another opens.
    auto tab_a = [&]() -> Editor::Tab& { return f.editor->tabs[0]; };
    f.editor->refresh_canvas(std::nullopt);
    ASSERT_TRUE(until_complete());
    auto commit = [&](const std::function<void(raster::Document&)>& change) {
        Editor::Tab& tab = tab_a();
        raster::Document d = tab.document().shallow_clone();
        change(d);
        tab.push_step("edit", std::move(d), {tab.active_layer, tab.selection},
                      {tab.active_layer, tab.selection});
        tab.note_change(std::nullopt, {});
        f.editor->refresh_canvas(std::nullopt);
    };
    const CanvasShowState& show = f.editor->canvas_show();
    auto settles = [&] { return show.last_source && show.last_source->settles_at_shown_level(); };
    // Each visible tile of the frame's level, with the full-size view's own bytes of it.
    auto request = [&](canvas::view::TileKey key) {
        return canvas::view::TileRequest{canvas::view::tile_matrix(key, 256), key, 0, 256, 0};
    };
    auto expect_full_size_bytes = [&](const char* what) {
        raster::Document doc = tab_a().document().shallow_clone();
        const CanvasSource fresh(std::move(doc), canvas_render_options(show.settings, std::nullopt),
                                 std::make_shared<raster::ViewCache>(raster::ViewCache::tab_budget),
                                 1);
        const std::int32_t level = f.canvas.frame_level();
        const auto range = f.canvas.visible_tile_range(level);
        ASSERT_TRUE(range) << what;
        for (std::int32_t row = range->row0; row <= range->row1; ++row)
            for (std::int32_t col = range->col0; col <= range->col1; ++col) {
                const auto r = request({0, level, col, row});
                EXPECT_EQ(show.last_source->render_tile(r, {})->bytes,
                          fresh.render_tile(r, {})->bytes)
                    << what << " tile " << col << ", " << row;
            }
    };

    for (const float opacity : {0.5f, 0.3f}) {
        commit([&](raster::Document& d) { d.layers[0].opacity = opacity; });
        ASSERT_TRUE(settles()) << opacity;
        const std::shared_ptr<const CanvasSource> settled = show.last_source;
        const std::uint64_t composited = show.view_caches.at(id)->tiles_rendered();
        posted.clear();
        frame();
        EXPECT_TRUE(f.canvas.last_frame_complete()) << opacity << ": whole in its first frame";
        EXPECT_EQ(show.view_caches.at(id)->tiles_rendered(), composited)
            << opacity << ": nothing composited at full size";
        const auto shown_level = request({0, f.canvas.frame_level(), 1, 1});
        EXPECT_TRUE(settled->ready(shown_level));
        EXPECT_EQ(settled->render_tile(shown_level, {})->bytes,
                  settled->first_look(shown_level)->bytes)
            << opacity << ": the first look itself";
        const auto full_size = request({0, 0, 1, 1});
        EXPECT_FALSE(settled->ready(full_size)) << opacity << ": a finer tile is not reduced";

        // Shown whole, the full-size tiles replace it.
        EXPECT_TRUE(f.editor->canvas_refresh().finish_at_full_size()) << opacity;
        EXPECT_FALSE(settles()) << opacity;
        EXPECT_GT(show.last_source->generation(), settled->generation());
        EXPECT_FALSE(f.editor->canvas_refresh().finish_at_full_size()) << opacity << ": once";
        ASSERT_TRUE(until_complete()) << opacity;
        EXPECT_GT(show.view_caches.at(id)->tiles_rendered(), composited);
        expect_full_size_bytes(opacity == 0.5f ? "opacity 0.5" : "opacity 0.3");
    }

    // A picture settled at its level but not yet shown whole waits for it, unless told not to.
    commit([](raster::Document& d) { d.layers[0].opacity = 0.8f; });
    ASSERT_TRUE(settles());
    EXPECT_FALSE(f.editor->canvas_refresh().finish_at_full_size()) << "not shown yet";
    EXPECT_TRUE(f.editor->canvas_refresh().finish_at_full_size(true));
    ASSERT_TRUE(until_complete());
    expect_full_size_bytes("handed before it was shown");

    // Switched away and back: the tab's kept tiles refill it, nothing is reduced.
    f.open(ops_test::noisy_photo(300, 200, 7));
    f.editor->activate_document_tab(1);
    f.editor->refresh_canvas(std::nullopt);
    ASSERT_TRUE(until_complete());
    f.editor->activate_document_tab(0);
    f.editor->refresh_canvas(std::nullopt);
    EXPECT_FALSE(settles()) << "switched back";

    commit([](raster::Document& d) {
        d.layers[0].content_image()->write_buffer(0, 0, raster::FloatBuffer::filled(8, 8, 4, 0));
    });
    EXPECT_FALSE(settles()) << "new pixels";
    ASSERT_TRUE(until_complete());

    // A picture the level cannot show is drawn at full size at once, with nothing to follow.
    commit([](raster::Document& d) {
        d.depth = raster::SampleDepth::u16;
        raster::TiledImage deep =
            raster::TiledImage::new_layer_image(d.pool, d.mode, raster::SampleDepth::u16);
        deep.write_buffer(0, 0, raster::FloatBuffer::filled(1024, 768, 4, 0.5f));
        *d.layers[0].content_image() = std::move(deep);
    });
    ASSERT_TRUE(until_complete());
    commit([](raster::Document& d) { d.layers[0].opacity = 0.6f; });
    EXPECT_FALSE(settles()) << "16 bits";
    EXPECT_FALSE(f.editor->canvas_refresh().finish_at_full_size(true)) << "16 bits";

    ShowRoads baseline;
    baseline.settle_at_shown_level = false;
    f.editor->canvas_refresh().set_roads(baseline);
    commit([](raster::Document& d) { d.layers[0].visible = false; });
    EXPECT_FALSE(settles()) << "the baseline";
    EXPECT_TRUE(show.last_source->prepare_first_look()) << "its first looks stay";
}

// A closed tab's view tiles and reductions go at the next refresh; the open tab's stay.
// A canvas tile nobody wants any more stops between the level tiles its render makes: the check
// turning true part way gives no tile, and the same source renders the tile whole afterwards
// with the pixels of a source whose render never stopped.
TEST(CanvasSource, ATileCancelledWhileItRendersStopsAndTheFinishedTileIsUnchanged) {
    raster::Document d = white(2048, 1536);
    raster::TiledImage noise = raster::TiledImage::new_layer_image(d.pool, d.mode, d.depth);
    raster::FloatBuffer b = raster::FloatBuffer::filled(2048, 1536, 4, 0.0f);
    std::uint32_t r = 9;
    for (float& v : b.data) {
        r = r * 1664525u + 1013904223u;
        v = float(r >> 24) / 255.0f;
    }
    noise.write_buffer(0, 0, b);
    d.layers.push_back(
        raster::Layer::make(d.next_layer_id++, "noise", raster::PixelContent{noise}));
    const raster::ViewRenderOptions o = canvas_render_options({}, std::nullopt);
    canvas::view::TileRequest at_fit;
    at_fit.key = {0, -3, 0, 0};  // the whole picture in one tile
    at_fit.transform = canvas::view::tile_matrix(at_fit.key, 256);
    auto cache = std::make_shared<raster::ViewCache>(raster::ViewCache::tab_budget);
    const CanvasSource source(d, o, cache, 1);
    std::atomic<int> checks{0};
    EXPECT_FALSE(source.render_tile(at_fit, [&] { return ++checks > 4; }));
    EXPECT_LT(cache->tiles_rendered(), 16u) << "of 64 level tiles under it";
    const auto finished = source.render_tile(at_fit, [] { return false; });
    const CanvasSource fresh(d, o,
                             std::make_shared<raster::ViewCache>(raster::ViewCache::tab_budget), 1);
    const auto want = fresh.render_tile(at_fit, {});
    ASSERT_TRUE(finished && want);
    EXPECT_EQ(finished->bytes, want->bytes);
}

TEST(CanvasRefresh, AClosedTabsViewTilesAndReductionsGoWithIt) {
    Fixture f;
    const std::uint32_t a = f.open(white(600, 400)).id;
    f.editor->refresh_canvas(std::nullopt);
    f.editor->canvas_refresh().reductions_of(a);
    const std::uint32_t b = f.open(white(300, 200)).id;
    f.editor->activate_document_tab(1);
    f.editor->refresh_canvas(std::nullopt);
    const CanvasShowState& show = f.editor->canvas_show();
    ASSERT_TRUE(show.view_caches.count(a) && show.view_caches.count(b));
    f.editor->close_document_tab(0);
    f.editor->refresh_canvas(std::nullopt);
    ASSERT_EQ(f.editor->tabs.size(), 1u);
    EXPECT_FALSE(show.view_caches.count(a));
    EXPECT_FALSE(show.view_tiles_basis.count(a));
    EXPECT_FALSE(show.reductions.count(a));
    EXPECT_TRUE(show.view_caches.count(b));
}

// A baseline's roads are set as one record: a switch of how the full-size tiles behind a first
// look are made lets go of the view tiles made the other way, so the next refresh makes them
// anew; any other switch keeps them. Letting go of the kept reductions keeps the view tiles.
TEST(CanvasRefresh, TheRoadsSetDropTheViewTilesOnlyWhenTheTilesBehindAreMadeAnotherWay) {
    struct Case {
        const char* name;
        std::function<void(ShowRoads&)> change;
        bool tiles_kept;
    };
    const Case cases[] = {
        {"the same roads", [](ShowRoads&) {}, true},
        {"settled by the full-size tiles", [](ShowRoads& r) { r.settle_at_shown_level = false; },
         true},
        {"strokes at full size", [](ShowRoads& r) { r.strokes_first = false; }, true},
        {"behind not cut from the looks", [](ShowRoads& r) { r.behind_cut_from_looks = false; },
         false},
        {"behind apart from the look's reductions",
         [](ShowRoads& r) { r.behind_shares_tile_reductions = false; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        const std::uint32_t id = f.open(white(600, 400)).id;
        f.editor->refresh_canvas(std::nullopt);
        const CanvasShowState& show = f.editor->canvas_show();
        const raster::ViewCache* drawn = show.view_caches.at(id).get();
        f.editor->canvas_refresh().reductions_of(id);
        ShowRoads roads = show.roads;
        c.change(roads);
        f.editor->canvas_refresh().set_roads(roads);
        EXPECT_TRUE(show.roads == roads);
        EXPECT_EQ(show.view_caches.count(id) != 0, c.tiles_kept);
        f.editor->refresh_canvas(std::nullopt);
        EXPECT_EQ(show.view_caches.at(id).get() == drawn, c.tiles_kept);
        f.editor->canvas_refresh().forget_reductions();
        EXPECT_TRUE(show.reductions.empty());
        EXPECT_TRUE(show.view_caches.count(id));
    }
}

}  // namespace
}  // namespace refresh_test
}  // namespace corvel_app::editor
