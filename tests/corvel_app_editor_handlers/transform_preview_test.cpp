// The free transform's preview off the UI thread: typed values answer without a warp on the UI
// thread, a newer value supersedes an older one, Apply commits the very pixels the warp on the
// UI thread made before, and the look at the shown level stands for the full warp there.
#include "corvel_app/editor/transform_preview.h"

#include <cmath>

#include "canvas_rig.h"
#include "corvel_app/editor/commands/tool_commands.h"
#include "corvel_app/editor/crop_transform.h"
#include "corvel_app/editor/refresh.h"
#include "corvel_app/editor/tasks/canvas_tool_tasks.h"
#include "corvel_app/ops/filters/preview_level.h"
#include "corvel_app/ops/layer_tree.h"
#include "raster/ops/warp_reference.h"
#include "support/canvas_tools_testing.h"

namespace corvel_app::editor::test {
namespace transform_preview_test {
namespace {

// An 8-bit layer of w x h at (x, y) with a smooth colour ramp and some detail, half of it
// see-through.
raster::TiledImage ramp(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h) {
    raster::TiledImage img = raster::TiledImage::new_layer_image(
        ops_test::pool(), raster::ColourMode::rgb, raster::SampleDepth::u8);
    raster::FloatBuffer b = raster::FloatBuffer::filled(std::size_t(w), std::size_t(h), 4, 0);
    for (std::int32_t j = 0; j < h; ++j)
        for (std::int32_t i = 0; i < w; ++i) {
            float* p = b.pixel(std::size_t(i), std::size_t(j));
            p[0] = float(i) / float(w);
            p[1] = float(j) / float(h);
            p[2] = 0.5f + 0.4f * std::sin(float(i + j) * 0.05f);
            p[3] = i < w / 2 ? 1.0f : 0.6f;
        }
    img.write_buffer(x, y, b);
    return img;
}

// The transform's quad turned by `degrees` about its middle.
std::array<PicturePoint, 4> turned(const TransformState& t, double degrees) {
    const double a = degrees * M_PI / 180, c = std::cos(a), s = std::sin(a);
    const double mx = (t.source_min.x + t.source_max.x) / 2,
                 my = (t.source_min.y + t.source_max.y) / 2;
    const std::array<PicturePoint, 4> box{{{t.source_min.x, t.source_min.y},
                                           {t.source_max.x, t.source_min.y},
                                           {t.source_max.x, t.source_max.y},
                                           {t.source_min.x, t.source_max.y}}};
    std::array<PicturePoint, 4> q;
    for (std::size_t i = 0; i < 4; ++i) {
        const double x = box[i].x - mx, y = box[i].y - my;
        q[i] = {mx + c * x - s * y, my + s * x + c * y};
    }
    return q;
}

// The layer warped as a transform's Apply did on the UI thread: its pixels over its bounds.
raster::FloatBuffer warped_on_ui_thread(const raster::Document& before, const TransformState& t,
                                        std::array<PicturePoint, 4> quad, raster::Rect& bounds) {
    TransformState s = t;
    s.quad = quad;
    raster::Document d = before.shallow_clone();
    EXPECT_TRUE(ops::transform_layer(d, t.layer_id, *transform_matrix(s)));
    const raster::TiledImage& img = *raster::find_layer_by_id(d, t.layer_id)->content_image();
    bounds = img.content_bounds();
    return img.read_rect(bounds);
}

raster::FloatBuffer layer_pixels(const raster::Document& d, std::uint32_t id,
                                 const raster::Rect& bounds) {
    const raster::TiledImage& img = *raster::find_layer_by_id(d, id)->content_image();
    EXPECT_EQ(img.content_bounds(), bounds);
    return img.read_rect(bounds);
}

bool same_layer_pixels(const raster::Document& a, const raster::Document& b, std::uint32_t id) {
    const raster::TiledImage& x = *raster::find_layer_by_id(a, id)->content_image();
    const raster::TiledImage& y = *raster::find_layer_by_id(b, id)->content_image();
    return x.content_bounds() == y.content_bounds() &&
           x.read_rect(x.content_bounds()) == y.read_rect(y.content_bounds());
}

TEST(TransformPreview, TypedAnglesWorkBehindAndApplyCommitsTheWarpAsItWas) {
    ExecutorRig r;
    raster::Document d =
        ops_test::document(260, 200, raster::ColourMode::rgb, raster::SampleDepth::u8);
    r.layer = ops_test::add_pixel_layer(d, ramp(30, 40, 170, 110));
    r.add(std::move(d), r.layer);
    const raster::Document before = r.tab().document().shallow_clone();
    ASSERT_TRUE(r.editor->canvas_tools().begin_free_transform());
    const TransformState t = *r.editor->canvas_tools_part().transform;

    // Two angles typed in a row: the UI thread warps nothing, and the older one's work is
    // stopped before it shows anything.
    r.editor->canvas_tools().set_transform_quad(turned(t, 10), false);
    EXPECT_FALSE(r.editor->preview_part().document());
    r.editor->canvas_tools().set_transform_quad(turned(t, 25), false);
    EXPECT_FALSE(r.editor->preview_part().document());
    EXPECT_EQ(r.executor.back.size(), 2u);
    EXPECT_FALSE(r.editor->canvas_tools().transform_preview_settled());
    r.executor.drain();
    ASSERT_TRUE(r.editor->preview_part().document());
    EXPECT_TRUE(r.editor->canvas_tools().transform_preview_settled());
    raster::Rect bounds;
    const raster::FloatBuffer want = warped_on_ui_thread(before, t, turned(t, 25), bounds);
    EXPECT_EQ(layer_pixels(*r.editor->preview_part().document(), r.layer, bounds), want);

    finish_tool(*r.editor);
    ASSERT_EQ(r.tab().steps.size(), 2u);
    EXPECT_EQ(r.last_label(), "Transform");
    EXPECT_EQ(layer_pixels(r.tab().document(), r.layer, bounds), want);

    // Apply before the work is done warps nothing on the UI thread: the box goes, and the
    // same pixels are committed once the warp arrives.
    r.editor->undo_redo(true, r.clock.now());
    ASSERT_TRUE(r.editor->canvas_tools().begin_free_transform());
    r.editor->canvas_tools().set_transform_quad(turned(t, -40), false);
    finish_tool(*r.editor);
    EXPECT_EQ(r.tab().current_step, 0u);
    EXPECT_FALSE(r.editor->canvas_tools_part().transform);
    EXPECT_TRUE(r.editor->canvas_tools().transform_apply_pending());
    EXPECT_FALSE(r.toasts.on_screen().empty());
    r.executor.drain();
    ASSERT_EQ(r.tab().steps.size(), 2u);
    EXPECT_EQ(r.tab().current_step, 1u);
    EXPECT_EQ(r.last_label(), "Transform");
    raster::Rect b40;
    const raster::FloatBuffer want40 = warped_on_ui_thread(before, t, turned(t, -40), b40);
    EXPECT_EQ(layer_pixels(r.tab().document(), r.layer, b40), want40);
    EXPECT_FALSE(r.editor->preview_part().document());
    EXPECT_FALSE(r.editor->canvas_tools().transform_apply_pending());
    EXPECT_TRUE(r.toasts.on_screen().empty());

    // A change of the picture after the work was done makes it stale: Apply warps again.
    ASSERT_TRUE(r.editor->canvas_tools().begin_free_transform());
    r.editor->canvas_tools().set_transform_quad(turned(t, 5), false);
    r.executor.drain();
    ++r.tab().change_count;
    EXPECT_FALSE(r.editor->canvas_tools().take_full_transform());
}

// A box turned, made smaller and mirrored, applied while its warp is still to come: the layer
// and its linked mask (revealing where it stores nothing) land with the bits of the per-tap
// warp that the row-wise one replaced.
TEST(TransformPreview, ATurnedScaledAndFlippedBoxLandsWithTheBitsOfTheReplacedWarp) {
    ExecutorRig r;
    raster::Document d =
        ops_test::document(300, 260, raster::ColourMode::rgb, raster::SampleDepth::u8);
    r.layer = ops_test::add_pixel_layer(d, ramp(30, 40, 230, 190));
    raster::Layer* l = d.layer_by_id_mut(r.layer);
    l->mask = raster::Mask::create(d.pool, true);
    raster::FloatBuffer soft = raster::FloatBuffer::filled(120, 90, 1, 0.0f);
    for (std::size_t i = 0; i < soft.data.size(); ++i) soft.data[i] = float(i % 97) / 96;
    l->mask->image.write_buffer(60, 70, soft);
    r.add(std::move(d), r.layer);
    const raster::Layer before = *raster::find_layer_by_id(r.tab().document(), r.layer);
    ASSERT_TRUE(r.editor->canvas_tools().begin_free_transform());
    const TransformState t = *r.editor->canvas_tools_part().transform;
    // Turned by 35 degrees, at 70 % and mirrored left to right about the box's middle.
    std::array<PicturePoint, 4> quad = turned(t, 35);
    const double mx = (t.source_min.x + t.source_max.x) / 2,
                 my = (t.source_min.y + t.source_max.y) / 2;
    for (PicturePoint& q : quad) q = {mx - 0.7 * (q.x - mx), my + 0.7 * (q.y - my)};
    r.editor->canvas_tools().set_transform_quad(quad, false);
    TransformState s = t;
    s.quad = quad;
    const raster::Matrix3 m = *transform_matrix(s);
    EXPECT_LT(m[0] * m[4] - m[1] * m[3], 0) << "the box is mirrored";
    finish_tool(*r.editor);
    EXPECT_TRUE(r.editor->canvas_tools().transform_apply_pending());
    r.executor.drain();
    ASSERT_EQ(r.tab().current_step, 1u);
    const raster::Layer& after = *raster::find_layer_by_id(r.tab().document(), r.layer);
    const raster::TiledImage content =
        raster::reference::warp_image(*before.content_image(), m, raster::ResampleFilter::bicubic);
    const raster::TiledImage mask =
        raster::reference::warp_image(before.mask->image, m, raster::ResampleFilter::bilinear);
    const raster::Rect box{-300, -300, 600, 560};
    EXPECT_EQ(after.content_image()->tile_coords(), content.tile_coords());
    EXPECT_EQ(after.content_image()->read_rect(box), content.read_rect(box));
    EXPECT_EQ(after.mask->image.tile_coords(), mask.tile_coords());
    EXPECT_EQ(after.mask->image.read_rect(box), mask.read_rect(box));
}

// What the user does while an Apply waits for its warp, and what the tab holds once the
// work is done: the pixels are always those the warp on the UI thread made of the state the
// step lands on.
TEST(TransformPreview, AnApplyWaitingForItsWarpLandsOnceAndRightly) {
    enum class Then {
        nothing,
        undo,
        redo,
        escape,
        transform_again,
        edit,
        other_tab,
        apply_on_other_tab,
        close_tab
    };
    struct Case {
        const char* name;
        Then then;
        bool dragged;       // the quad came from a drag, whose look has no full warp behind it
        std::size_t steps;  // on the transformed tab once the work is done
        bool transformed;   // the newest step is the layer transformed
    };
    const Case cases[] = {
        {"nothing meanwhile", Then::nothing, false, 2, true},
        {"after a drag", Then::nothing, true, 2, true},
        {"an undo takes the Apply back", Then::undo, false, 1, false},
        {"a redo waits for the step", Then::redo, false, 2, true},
        {"Escape leaves the Apply be", Then::escape, false, 2, true},
        {"no new transform meanwhile", Then::transform_again, false, 2, true},
        {"an edit meanwhile is warped too", Then::edit, false, 3, true},
        {"another tab shown meanwhile", Then::other_tab, false, 2, true},
        {"another tab's Apply meanwhile lands at once", Then::apply_on_other_tab, false, 2, true},
        {"the tab closed meanwhile", Then::close_tab, false, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExecutorRig r;
        raster::Document d =
            ops_test::document(240, 180, raster::ColourMode::rgb, raster::SampleDepth::u8);
        r.layer = ops_test::add_pixel_layer(d, ramp(20, 30, 150, 100));
        r.add(std::move(d), r.layer);
        const std::uint32_t tab_id = r.tab().id;
        ASSERT_TRUE(r.editor->canvas_tools().begin_free_transform());
        const TransformState t = *r.editor->canvas_tools_part().transform;
        if (c.dragged) {
            CanvasToolsTesting::held(r.editor->canvas_tools()).transform->quad = turned(t, 33);
            r.editor->canvas_tools().request_transform_preview(false);
        } else {
            r.editor->canvas_tools().set_transform_quad(turned(t, 33), false);
        }
        finish_tool(*r.editor);
        ASSERT_TRUE(r.editor->canvas_tools().transform_apply_pending());
        switch (c.then) {
            case Then::nothing:
                break;
            case Then::undo:
            case Then::redo:
                r.editor->undo_redo(c.then == Then::undo, r.clock.now());
                break;
            case Then::escape:
                cancel_tool(*r.editor);
                break;
            case Then::transform_again:
                EXPECT_FALSE(r.editor->canvas_tools().begin_free_transform());
                break;
            case Then::edit: {
                raster::Document e = r.tab().document().shallow_clone();
                e.layer_by_id_mut(r.layer)->opacity = 0.5f;
                r.editor->commit_document("Opacity", std::move(e), {r.layer, std::nullopt},
                                          std::nullopt);
                break;
            }
            case Then::other_tab:
                r.add(ops_test::document(50, 40), std::nullopt);
                break;
            case Then::apply_on_other_tab: {
                raster::Document o =
                    ops_test::document(120, 90, raster::ColourMode::rgb, raster::SampleDepth::u8);
                const std::uint32_t other = ops_test::add_pixel_layer(o, ramp(10, 10, 80, 60));
                r.add(std::move(o), other);
                ASSERT_TRUE(r.editor->canvas_tools().begin_free_transform());
                r.editor->canvas_tools().set_transform_quad(
                    turned(*r.editor->canvas_tools_part().transform, 15), false);
                finish_tool(*r.editor);
                EXPECT_EQ(r.tab().steps.size(), 2u);
                break;
            }
            case Then::close_tab:
                r.editor->remove_document_tab(0);
                break;
        }
        const raster::Document state = r.editor->tab_by_id(tab_id)
                                           ? r.editor->tab_by_id(tab_id)->document().shallow_clone()
                                           : raster::Document{};
        r.executor.drain();
        EXPECT_FALSE(r.editor->canvas_tools().transform_apply_pending());
        EXPECT_TRUE(r.toasts.on_screen().empty());
        Editor::Tab* tab = r.editor->tab_by_id(tab_id);
        if (c.steps == 0) {
            EXPECT_FALSE(tab);
            continue;
        }
        ASSERT_TRUE(tab);
        ASSERT_EQ(tab->steps.size(), c.steps);
        if (!c.transformed) {
            EXPECT_TRUE(same_layer_pixels(tab->document(), state, r.layer));
            EXPECT_FALSE(r.editor->preview_part().document());
            continue;
        }
        EXPECT_EQ(tab->steps.back().label, "Transform");
        raster::Rect bounds;
        const raster::FloatBuffer want = warped_on_ui_thread(state, t, turned(t, 33), bounds);
        EXPECT_EQ(layer_pixels(tab->document(), r.layer, bounds), want);
    }
}

TEST(TransformPreview, TheLookAtTheShownLevelStandsForTheFullWarpThere) {
    raster::Document d =
        ops_test::document(600, 500, raster::ColourMode::rgb, raster::SampleDepth::u8);
    ops_test::add_pixel_layer(d, ramp(0, 0, 600, 500));
    const std::uint32_t id = ops_test::add_pixel_layer(d, ramp(50, 60, 420, 300));
    TransformState t;
    t.source_min = {50, 60};
    t.source_max = {470, 360};
    t.layer_id = id;
    for (const double degrees : {30.0, -70.0}) {
        t.quad = turned(t, degrees);
        const raster::Matrix3 m = *transform_matrix(t);
        raster::Document full = d.shallow_clone();
        ASSERT_TRUE(ops::transform_layer(full, id, m));
        for (const unsigned level : {1u, 2u}) {
            ReducedLayer kept;
            const auto look = transform_at_level(d, id, m, level, kept, {});
            ASSERT_TRUE(look) << degrees << " at " << level;
            // Seen at the level, where each reduced pixel is the average of its block.
            const raster::TiledImage a = ops::filters::reduce_plane(
                *raster::find_layer_by_id(*look, id)->content_image(), level);
            const raster::TiledImage b = ops::filters::reduce_plane(
                *raster::find_layer_by_id(full, id)->content_image(), level);
            const raster::Rect box = b.content_bounds();
            const raster::FloatBuffer pa = a.read_rect(box), pb = b.read_rect(box);
            double sum = 0;
            std::size_t n = 0;
            for (std::size_t i = 0; i + 4 <= pa.data.size(); i += 4) {
                // The inside of the picture: the edges' coverage differs by a fraction of a
                // reduced pixel.
                if (pa.data[i + 3] < 0.99f || pb.data[i + 3] < 0.99f) continue;
                for (std::size_t c = 0; c < 3; ++c)
                    sum += std::abs(pa.data[i + c] - pb.data[i + c]);
                n += 3;
            }
            ASSERT_GT(n, 1000u);
            EXPECT_LT(sum / double(n), 0.01) << degrees << " at " << level;
            // The look the canvas composites at the level holds those very reduced pixels,
            // beside the other layers reduced as the view reduces them.
            raster::LevelReductions reductions;
            const auto at_level = transform_look(d, id, m, level, kept, &reductions, {});
            ASSERT_TRUE(at_level) << degrees << " at " << level;
            EXPECT_EQ(at_level->width, (600u + (1u << level) - 1) >> level);
            const raster::TiledImage& c = *raster::find_layer_by_id(*at_level, id)->content_image();
            EXPECT_EQ(c.content_bounds(), a.content_bounds());
            EXPECT_EQ(c.read_rect(box), pa) << degrees << " at " << level;
            const auto plain = raster::reduced_document(d, level, nullptr);
            const raster::TiledImage& under = *at_level->layers.front().content_image();
            EXPECT_EQ(under.read_rect({0, 0, 40, 40}),
                      plain->layers.front().content_image()->read_rect({0, 0, 40, 40}));
            // The layer is reduced once for all the looks of one transform.
            const auto planes = kept.at(*raster::find_layer_by_id(d, id), level);
            EXPECT_EQ(kept.at(*raster::find_layer_by_id(d, id), level), planes);
        }
    }
    ReducedLayer kept;
    std::stop_source stop;
    stop.request_stop();
    const raster::Matrix3 m = *transform_matrix(t);
    EXPECT_FALSE(transform_at_level(d, id, m, 1, kept, stop.get_token()));
    EXPECT_FALSE(transform_look(d, id, m, 1, kept, nullptr, stop.get_token()));
    EXPECT_FALSE(transform_at_level(d, id, m, 0, kept, {}));
    d.layer_by_id_mut(id)->locks.position = true;
    EXPECT_FALSE(transform_at_level(d, id, m, 1, kept, {}));
    EXPECT_FALSE(transform_look(d, id, m, 1, kept, nullptr, {}));
}

// On a canvas shown at a reduced level the look is the picture at that level itself; the full
// warp takes its place once the look is drawn, and the look goes with the transform.
TEST(TransformPreview, TheLookAtTheLevelGoesWithTheTransform) {
    for (const bool escape : {false, true}) {
        SCOPED_TRACE(escape ? "Escape while the look shows" : "the full warp follows");
        ExecutorRig r;
        canvas::view::TileCanvas canvas;
        canvas.view.view_width = 400;
        canvas.view.view_height = 300;
        canvas.view.transform = {0, 0, 0.25, 0};
        canvas.use_pool([](std::function<void()> job) { job(); }, 1);
        r.editor->canvas_refresh().attach_canvas(canvas);
        raster::Document d =
            ops_test::document(600, 500, raster::ColourMode::rgb, raster::SampleDepth::u8);
        r.layer = ops_test::add_pixel_layer(d, ramp(50, 60, 420, 300));
        r.add(std::move(d), r.layer);
        r.editor->refresh_canvas(std::nullopt);
        ASSERT_TRUE(r.editor->canvas_tools().begin_free_transform());
        const TransformState t = *r.editor->canvas_tools_part().transform;
        r.editor->canvas_tools().set_transform_quad(turned(t, 20), false);
        r.executor.drain();
        const auto& look = r.editor->canvas_show().sheet_look;
        ASSERT_TRUE(look);
        EXPECT_TRUE(look->transform);
        EXPECT_FALSE(r.editor->preview_part().document());
        // Another refresh keeps the look while the transform stands.
        r.editor->refresh_canvas(std::nullopt);
        EXPECT_TRUE(r.editor->canvas_show().sheet_look);
        if (escape) cancel_tool(*r.editor);
        // No frame is drawn here: the full warp waits for the look a second at most.
        for (int i = 0; i < 140; ++i) r.executor.advance(std::chrono::milliseconds(8));
        r.executor.drain();
        EXPECT_FALSE(r.editor->canvas_show().sheet_look);
        EXPECT_EQ(r.editor->preview_part().document().has_value(), !escape);
        EXPECT_EQ(r.editor->canvas_tools().transform_preview_settled(), !escape);
        EXPECT_EQ(r.editor->canvas_show().last_source.get(), canvas.source.get());
        r.editor->canvas_refresh().detach_canvas(canvas);
    }
}

}  // namespace
}  // namespace transform_preview_test
}  // namespace corvel_app::editor::test
