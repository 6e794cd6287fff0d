// What the canvas shows before an operation is applied matches what applying it gives: a typed
// free-transform field previews the content as Enter commits it, a straightened crop frame's
// corners and thirds land on the corners and thirds of the cropped picture, and liquify shows
// its brush whatever the tool.
#include <cmath>

#include "canvas_rig.h"
#include "corvel_app/editor/canvas_tools.h"
#include "corvel_app/editor/commands/tool_commands.h"
#include "corvel_app/editor/crop_transform.h"
#include "corvel_app/editor/liquify.h"
#include "corvel_app/editor/overlay.h"
#include "corvel_app/editor/refresh.h"
#include "corvel_app/editor/tasks/tool_options.h"
#include "support/canvas_tools_testing.h"
#include "support/manual_executor.h"

namespace corvel_app::editor::test {
namespace overlay_previews_test {
namespace {

using canvas::view::Point;

// Every pixel of the layer over the picture's whole rectangle, straight from the tiles.
raster::FloatBuffer layer_pixels(const raster::Document& d, std::uint32_t id) {
    // The buffer starts as transparent black, so an id that isn't found, or a layer without an
    // image, gives all zeros at the picture's size instead of a failure. Two such results would
    // compare as equal, which is why the transform test also checks that its preview differs from
    // the start.
    const raster::Layer* l = raster::find_layer_by_id(d, id);
    raster::FloatBuffer px = raster::FloatBuffer::filled(d.width, d.height, 4, 0.0f);
    if (l && l->content_image())
        raster::read_tiles_into_buffer(px, *l->content_image(),
                                       {0, 0, std::int32_t(d.width), std::int32_t(d.height)});
    return px;
}

// The worst single channel counts, not an average, so one wrong pixel is enough to be noticed.
// Buffers of different sizes give 1e9, which fails any "less than" check but passes a "greater
// than" one.
float largest_difference(const raster::FloatBuffer& a, const raster::FloatBuffer& b) {
    if (a.data.size() != b.data.size()) return 1e9f;
    float worst = 0;
    for (std::size_t i = 0; i < a.data.size(); ++i)
        worst = std::max(worst, std::abs(a.data[i] - b.data[i]));
    return worst;
}

// For each field, a fresh rig opens a free transform, types one value, copies out the pixels of
// the preview document, commits, and compares the copy with the committed layer. A new rig per
// case keeps one field's change out of the next.
TEST(TypedTransform, EachBoxFieldPreviewsTheContentAsTheCommitLeavesIt) {
    // lo and hi are the limits handed on with the typed value. The value has to differ from what a
    // freshly opened box holds for that field, or the check that the preview moved fails.
    struct Case {
        const char* id;
        double lo, hi, value;
    } cases[] = {
        {"tangle", -360, 360, 30}, {"tangle", -360, 360, -45}, {"tx", -1e6, 1e6, 120},
        {"tw", 1, 1e6, 90},        {"th", 1, 1e6, 15},
    };
    for (const Case& c : cases) {
        CanvasRig r;
        raster::Document d = ops_test::document(240, 200);
        // Red over a green strip: a content whose turn, shift and stretch all show.
        r.layer = ops_test::add_pixel_layer(
            d, ops_test::image_with(raster::ColourMode::rgb, {80, 90, 140, 120}, {1, 0, 0, 1}));
        // Four floats make a pixel. Only the second and fourth are set, so the strip is opaque
        // green, 60 x 6, and its top left lands at (80, 90). With two colours a turned content
        // can't pass for one that was only shifted or resized.
        raster::FloatBuffer strip = raster::FloatBuffer::filled(60, 6, 4, 0.0f);
        for (std::size_t i = 0; i < strip.data.size(); i += 4)
            strip.data[i + 1] = strip.data[i + 3] = 1;
        d.layers[0].content_image()->write_buffer(80, 90, strip);
        r.add(std::move(d), r.layer);
        const raster::FloatBuffer before = layer_pixels(r.tab().document(), r.layer);
        ASSERT_TRUE(r.editor->canvas_tools().begin_free_transform());
        // Opening the transform shows no preview by itself, so the document found after the next
        // call can only come from the typed value.
        EXPECT_FALSE(r.editor->preview_part().document()) << c.id;

        tasks::write_number_option(r.editor->canvas_tools(), c.id, c.lo, c.hi, c.value);
        ASSERT_TRUE(r.editor->preview_part().document())
            << c.id << ": no preview after the typed value";
        // Reading the field back from the open box shows that the value went into the transform's
        // own state and not just into the rendered preview.
        const auto box = tasks::open_transform(r.editor->canvas_tools());
        ASSERT_TRUE(box);
        EXPECT_NEAR(*tasks::transform_field_value(*box, c.id), c.value, 1e-6) << c.id;
        const raster::FloatBuffer shown =
            layer_pixels(*r.editor->preview_part().document(), r.layer);
        // Channels run from 0 to 1, so more than 0.5 needs a place where colour or alpha really
        // changed; faint differences along a resampled edge don't reach it.
        EXPECT_GT(largest_difference(shown, before), 0.5f) << c.id << ": the preview did not move";

        // The commit clears the preview document, so the shown pixels had to be copied out before
        // this call.
        finish_tool(*r.editor);
        ASSERT_EQ(r.last_label(), "Transform") << c.id;
        EXPECT_FALSE(r.editor->preview_part().document()) << c.id;
        const raster::FloatBuffer committed = layer_pixels(r.tab().document(), r.layer);
        EXPECT_LT(largest_difference(shown, committed), 1e-5f) << c.id;
    }
}

TEST(TypedTransform, TheSameValueAgainOrAnEndedTransformRendersNothing) {
    CanvasRig r;
    raster::Document d = ops_test::document(200, 200);
    r.layer = ops_test::add_pixel_layer(
        d, ops_test::image_with(raster::ColourMode::rgb, {50, 50, 100, 80}, {1, 0, 0, 1}));
    r.add(std::move(d), r.layer);
    ASSERT_TRUE(r.editor->canvas_tools().begin_free_transform());
    tasks::write_number_option(r.editor->canvas_tools(), "tangle", -360, 360, 45);
    ASSERT_TRUE(r.editor->preview_part().document());
    // A preview made again would be a new document; the one shown stays. The one shown is
    // marked by its width.
    raster::Document marked = r.editor->preview_part().document()->shallow_clone();
    // The real picture is 200 wide, so a preview rendered again would bring 200 back in place of
    // 7. The address compared below isn't proof enough alone, as a new document could be stored in
    // the same place.
    marked.width = 7;
    r.editor->preview_part().show(std::move(marked));
    const raster::Document* shown = &*r.editor->preview_part().document();
    const int refreshes = r.canvas.refreshes;
    tasks::write_number_option(r.editor->canvas_tools(), "tangle", -360, 360, 45);
    EXPECT_EQ(&*r.editor->preview_part().document(), shown);
    EXPECT_EQ(r.editor->preview_part().document()->width, 7u) << "the same angle rendered again";
    EXPECT_EQ(r.canvas.refreshes, refreshes);

    cancel_tool(*r.editor);
    EXPECT_FALSE(r.editor->preview_part().document());
    // With the transform cancelled, a late write to its field must neither open a new one nor
    // leave a preview behind.
    tasks::write_number_option(r.editor->canvas_tools(), "tangle", -360, 360, 10);
    EXPECT_FALSE(r.editor->canvas_tools_part().transform);
    EXPECT_FALSE(r.editor->preview_part().document());
}

// Gathers the editor's state at the moment of the call. The result doesn't follow later changes,
// so the tests ask again after changing the tool, the angle or liquify.
CanvasOverlay overlay_of(Editor& e, std::optional<Point> pointer = std::nullopt,
                         OverlayPreferences prefs = {}) {
    OverlayState state;
    state.tool = e.tool_state().tool();
    state.pointer = pointer;
    state.brush_size = e.tool_settings().brush_size;
    state.brush_hardness = e.tool_settings().brush_hardness;
    return build_canvas_overlay(
        {e.tool_state(), e.canvas_tools_part(), e.selection_paths(), e.canvas_show(),
         e.canvas_view().tab_views(), e.shown_tab_reading().shown_tab(),
         e.canvas_refresh().shown_document()},
        state, prefs);
}

// Paints an opaque 11 x 11 square centred on the pixel that holds the point: x = 50.7 floors to 50
// and covers 45 to 55. The inner loop leaves alpha at the 1 it was filled with.
void paint_square(raster::Document& d, Point at, std::array<float, 3> rgb) {
    constexpr std::int32_t half = 5;
    raster::FloatBuffer b = raster::FloatBuffer::filled(2 * half + 1, 2 * half + 1, 4, 1.0f);
    for (std::size_t i = 0; i < b.data.size(); i += 4)
        for (std::size_t k = 0; k < 3; ++k) b.data[i + k] = rgb[k];
    d.layers[0].content_image()->write_buffer(std::int32_t(std::floor(at.x)) - half,
                                              std::int32_t(std::floor(at.y)) - half, b);
}

// The mark colours differ from each other by at least 0.5 in some channel, and each has a channel
// at 0 where the white picture has 1. A tolerance of 0.25 therefore allows for resampling without
// taking one mark, or bare white, for another. Alpha isn't looked at.
bool looks_like(const std::vector<float>& px, std::array<float, 3> rgb) {
    for (std::size_t k = 0; k < 3; ++k)
        if (std::abs(px[k] - rgb[k]) > 0.25f) return false;
    return true;
}

TEST(StraightenPreview, TheFrameAndItsThirdsLandWhereTheCropPutsTheEdgesAndThirds) {
    // Marks painted under the overlay's corners and the middles of its thirds must come out at
    // the cropped picture's corners and thirds: the frame shows the turn the crop makes.
    const std::array<float, 3> colours[8] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 0},
                                             {0, 1, 1}, {1, 0, 1}, {0, 0, 0}, {1, 0.5f, 0}};
    // Both directions are tried, so a frame turned the wrong way round is caught, and 45 is the
    // upper limit passed for the field.
    for (const double angle : {15.0, -15.0, 45.0}) {
        CanvasRig r;
        r.white(260, 200);
        r.editor->canvas_tools().select_tool(Tool::crop);
        r.editor->canvas_tools().set_crop_frame(CropBox{50, 50, 210, 150, 0});
        tasks::write_number_option(r.editor->canvas_tools(), "straighten", -45, 45, angle);
        const CanvasOverlay o = overlay_of(*r.editor);
        ASSERT_TRUE(o.crop) << angle;
        EXPECT_EQ(o.crop->angle, angle);

        // The thirds run between the points at one and two thirds of opposite frame sides.
        const auto& f = o.crop_frame;
        auto along = [](Point a, Point b, double t) {
            return Point{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
        };
        for (int k = 0; k < 2; ++k) {
            const double t = (k + 1) / 3.0;
            const std::array<Point, 2> want[2] = {{along(f[0], f[1], t), along(f[3], f[2], t)},
                                                  {along(f[0], f[3], t), along(f[1], f[2], t)}};
            for (int line = 0; line < 2; ++line)
                for (int end = 0; end < 2; ++end) {
                    const Point got = o.crop_thirds[std::size_t(2 * line + k)][std::size_t(end)];
                    EXPECT_NEAR(got.x, want[line][end].x, 1e-9) << angle;
                    EXPECT_NEAR(got.y, want[line][end].y, 1e-9) << angle;
                }
        }

        // The marks go in only after the overlay was built, since its points say where to paint.
        // The marked clone then replaces step 0 in place, so no extra step is made and the crop
        // frame set above cuts the marked picture.
        raster::Document d = r.tab().document().shallow_clone();
        for (std::size_t i = 0; i < 4; ++i) paint_square(d, f[i], colours[i]);
        for (std::size_t i = 0; i < 4; ++i) {
            const auto& line = o.crop_thirds[i];
            paint_square(d, along(line[0], line[1], 0.5), colours[4 + i]);
        }
        r.tab().steps[0].document = std::move(d);
        finish_tool(*r.editor);
        ASSERT_EQ(r.last_label(), "Crop") << angle;
        const raster::Document& out = r.tab().document();
        ASSERT_EQ(out.width, 160u);
        ASSERT_EQ(out.height, 100u);
        const std::int32_t w = 160, h = 100;
        // In the order of the colours: corners clockwise from the top left, one pixel inside the
        // edge, then the middles of the thirds. For 160 x 100 those are (53, 50), (106, 50), (80,
        // 33) and (80, 66).
        const std::array<std::int32_t, 2> at[8] = {
            {1, 1},         {w - 2, 1},         {w - 2, h - 2}, {1, h - 2},
            {w / 3, h / 2}, {2 * w / 3, h / 2}, {w / 2, h / 3}, {w / 2, 2 * h / 3}};
        for (std::size_t i = 0; i < 8; ++i)
            EXPECT_TRUE(looks_like(r.pixel(at[i][0], at[i][1]), colours[i]))
                << "angle " << angle << ", mark " << i << " missing at " << at[i][0] << ","
                << at[i][1];
    }
}

TEST(StraightenPreview, AnUnturnedFrameIsTheBoxAndOnlyTheCropToolShowsIt) {
    CanvasRig r;
    r.white(400, 300);
    r.editor->canvas_tools().select_tool(Tool::crop);
    r.editor->canvas_tools().set_crop_frame(CropBox{10, 20, 100, 80, 0});
    CanvasOverlay o = overlay_of(*r.editor);
    ASSERT_TRUE(o.crop);
    // The corners go clockwise from the top left; the thirds checked in the test above rely on
    // this order too.
    const Point want[4] = {{10, 20}, {100, 20}, {100, 80}, {10, 80}};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_DOUBLE_EQ(o.crop_frame[i].x, want[i].x);
        EXPECT_DOUBLE_EQ(o.crop_frame[i].y, want[i].y);
    }
    // The box is 90 wide and 60 high: the first upright line stands at 10 + 30 = 40, and the
    // second level line ends on the right side at 20 + 40 = 60.
    EXPECT_DOUBLE_EQ(o.crop_thirds[0][0].x, 40);
    EXPECT_DOUBLE_EQ(o.crop_thirds[3][1].y, 60);
    // An angle that is no number turns nothing (and the crop, above 0.01 only, cuts plainly).
    CanvasToolsTesting::held(r.editor->canvas_tools()).crop_box->angle = std::nan("");
    o = overlay_of(*r.editor);
    EXPECT_DOUBLE_EQ(o.crop_frame[2].x, 100);
    EXPECT_DOUBLE_EQ(o.crop_frame[2].y, 80);
    r.editor->canvas_tools().select_tool(Tool::brush);
    EXPECT_FALSE(overlay_of(*r.editor).crop);
}

// The circle needs the outline preference, and either a running liquify or the Brush. While
// liquify runs, its own size and a hardness of 1 are shown in place of the tool settings' 30 and
// 0.5.
TEST(LiquifyOverlay, TheBrushCircleShowsWhileLiquifyRunsWhateverTheTool) {
    struct Case {
        const char* what;
        Tool tool;
        bool liquify, preference, shown;
        double size;
        float hardness;
    } cases[] = {
        {"liquify over the Move tool", Tool::move, true, true, true, 120, 1},
        {"liquify over the Brush", Tool::brush, true, true, true, 120, 1},
        {"liquify with the outline preference off", Tool::move, true, false, false, 120, 1},
        {"the Move tool alone", Tool::move, false, true, false, 30, 0.5f},
        {"the Brush alone", Tool::brush, false, true, true, 30, 0.5f},
    };
    for (const Case& c : cases) {
        // Declared before the rig so that it outlives the editor, which is handed a pointer to it.
        tasks::ManualExecutor executor;
        CanvasRig r;
        EditorServices s;
        s.canvas = &r.canvas;
        s.executor = &executor;
        // This replaces the editor the rig was built with, so the picture must be added
        // afterwards.
        r.editor = Editor::create(s);
        r.white(200, 100);
        CanvasToolsTesting::tool_settings(*r.editor).brush_size = 30;
        CanvasToolsTesting::tool_settings(*r.editor).brush_hardness = 0.5f;
        if (c.liquify) {
            ASSERT_TRUE(r.editor->canvas_tools().begin_liquify()) << c.what;
            CanvasToolsTesting::held(r.editor->canvas_tools()).liquify->brush_size = 120;
        }
        CanvasToolsTesting::tool_state(*r.editor).set_tool(c.tool);
        OverlayPreferences prefs;
        prefs.brush_outline = c.preference;
        const CanvasOverlay o = overlay_of(*r.editor, Point{50, 40}, prefs);
        EXPECT_EQ(o.brush_outline, c.shown) << c.what;
        if (!c.shown) continue;
        EXPECT_EQ(o.brush_size, c.size) << c.what;
        EXPECT_EQ(o.brush_hardness, c.hardness) << c.what;
        ASSERT_TRUE(o.pointer);
        EXPECT_EQ(o.pointer->x, 50);
    }
    // The circle goes when liquify ends.
    tasks::ManualExecutor executor;
    CanvasRig r;
    EditorServices s;
    s.canvas = &r.canvas;
    s.executor = &executor;
    r.editor = Editor::create(s);
    r.white(200, 100);
    // The Move tool has no circle of its own, so one still shown after the cancel could only be
    // left over from liquify.
    CanvasToolsTesting::tool_state(*r.editor).set_tool(Tool::move);
    ASSERT_TRUE(r.editor->canvas_tools().begin_liquify());
    EXPECT_TRUE(overlay_of(*r.editor, Point{5, 5}).brush_outline);
    cancel_tool(*r.editor);
    EXPECT_FALSE(r.editor->canvas_tools_part().liquify);
    EXPECT_FALSE(overlay_of(*r.editor, Point{5, 5}).brush_outline);
}

}  // namespace
}  // namespace overlay_previews_test
}  // namespace corvel_app::editor::test
