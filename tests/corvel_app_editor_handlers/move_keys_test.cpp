// Moves, arrow nudges, digit and bracket keys and tool letters on the canvas, and snapping.
#include <random>

#include "canvas/view/tile_canvas.h"
#include "canvas_rig.h"
#include "corvel_app/editor/guides_snapping.h"
#include "corvel_app/editor/refresh.h"
#include "raster/composite.h"
#include "records/doc_extra.h"
#include "support/canvas_tools_testing.h"

namespace corvel_app::editor::test {
namespace move_keys_test {
namespace {

// A 100 x 100 transparent picture with an opaque red square at (10, 10)-(20, 20).
Editor::Tab& red_square(CanvasRig& r) {
    // The id of the new layer goes into r.layer because the tests later look the layer up by id,
    // and add makes the tab whose first step is this document.
    raster::Document d = ops_test::document(100, 100);
    r.layer = ops_test::add_pixel_layer(
        d, ops_test::image_with(raster::ColourMode::rgb, {10, 10, 20, 20}, {1, 0, 0, 1}));
    return r.add(std::move(d), r.layer);
}

// Step counts start at 1, the document as it was added, so a gesture that changes something brings
// the count to 2.
TEST(MoveGestures, ADragMovesTheLayerAndAZeroMoveMakesNoStep) {
    CanvasRig r;
    red_square(r);
    CanvasToolsTesting::tool_state(*r.editor).set_tool(Tool::move);
    // The offset is (0.4, -0.4), which comes to no whole pixel on either axis, so the release must
    // leave the history alone.
    r.drag({{50, 50}, {50.4, 49.6}});
    EXPECT_EQ(r.tab().steps.size(), 1u);
    // The offset of the whole drag is (7.5, 3.2), taken from the press to the last point and not
    // summed over the events. Pixel (18, 14) lies inside the moved square whether 7.5 goes to 7 or
    // to 8, and (12, 12) lies in the part it has left.
    r.drag({{50, 50}, {55, 52}, {57.5, 53.2}});
    ASSERT_EQ(r.tab().steps.size(), 2u);
    EXPECT_EQ(r.last_label(), "Move");
    EXPECT_EQ(r.pixel(18, 14), (std::vector<float>{1, 0, 0, 1}));
    EXPECT_EQ(r.pixel(12, 12)[3], 0.0f);
}

// The release commits the document the last preview showed (its tiles, not copies made again);
// a preview of another offset is not taken.
TEST(MoveGestures, TheReleaseCommitsWhatThePreviewShowed) {
    // Moving a whole layer and moving selected pixels both have to hand over their preview, so the
    // same checks run for each.
    for (const bool moves_selection : {false, true}) {
        CanvasRig r;
        red_square(r);
        // Only the left half of the square is selected, columns 10 to 14.
        if (moves_selection) r.tab().selection = ops_test::selection_with({10, 10, 15, 20}, 1);
        CanvasToolsTesting::tool_state(*r.editor).set_tool(Tool::move);
        r.press(50, 50);
        r.move(57, 53);
        // This must stop the test on failure, since the next lines read through the preview.
        ASSERT_TRUE(r.editor->canvas_tools_part().move_preview) << moves_selection;
        const raster::Layer* shown = raster::find_layer_by_id(
            *r.editor->canvas_tools_part().move_preview->document, r.layer);
        // The reference is kept past the release, which clears the preview, so that it can be
        // compared with the committed tile. Tile (0, 0) holds the square both before and after the
        // move.
        const raster::TileRef previewed = shown->content_image()->tile({0, 0});
        ASSERT_TRUE(previewed);
        r.release();
        EXPECT_FALSE(r.editor->canvas_tools_part().move_preview);
        ASSERT_EQ(r.tab().steps.size(), 2u);
        const raster::Layer* moved = raster::find_layer_by_id(r.tab().document(), r.layer);
        // This compares the tile references, not the pixels: a commit that worked the move out a
        // second time would show the same picture and still fail here.
        EXPECT_EQ(moved->content_image()->tile({0, 0}), previewed) << moves_selection;
        EXPECT_EQ(r.pixel(18, 14), (std::vector<float>{1, 0, 0, 1})) << moves_selection;
        if (moves_selection) {
            // The selection moves by the same (7, 3) as the pixels: 10 to 17 and 15 to 22 across,
            // 10 to 13 and 20 to 23 down.
            EXPECT_EQ(r.tab().selection->content_bounds(), (IntRect{17, 13, 22, 23}));
        }
    }
    // A preview left from another offset is ignored: the commit moves by its own.
    CanvasRig r;
    red_square(r);
    CanvasToolsTesting::tool_state(*r.editor).set_tool(Tool::move);
    r.press(50, 50);
    r.move(57, 53);
    // The drag is (7, 3), so a preview marked with dx 1 no longer matches it. The change goes in
    // after the last move event, as another event could make a new preview.
    CanvasToolsTesting::held(r.editor->canvas_tools()).move_preview->dx = 1;
    r.release();
    EXPECT_EQ(r.pixel(18, 14), (std::vector<float>{1, 0, 0, 1}));
    // This is the pixel that tells the two offsets apart: moved by 1 the square would start at
    // column 11 and cover it, moved by 7 it starts at column 17.
    EXPECT_EQ(r.pixel(11, 14)[3], 0.0f);
}

// A layer with a random block over several tiles and a linked mask: each move by part of a tile,
// by whole tiles and a second move after the first shows the pixels moved exactly, undo gives
// back the very tiles before and redo the moved pixels again.
TEST(MoveGestures, UndoAndRedoOfAMoveGiveBackTheSamePixels) {
    struct Case {
        const char* label;
        std::vector<std::pair<std::int32_t, std::int32_t>> moves;
    };
    // Tiles are 256 pixels wide, so 37 cuts across them while (256, -256) moves the content by
    // exactly one tile each way. The last case adds up to (-63, 208).
    const Case cases[] = {{"part of a tile", {{37, 0}}},
                          {"left and down", {{-300, 5}}},
                          {"whole tiles", {{256, -256}}},
                          {"twice", {{37, -11}, {-100, 219}}}};
    for (const Case& c : cases) {
        CanvasRig r;
        raster::Document d = ops_test::document(1200, 900);
        raster::TiledImage img = raster::TiledImage::new_layer_image(
            d.pool, raster::ColourMode::rgb, raster::SampleDepth::u8);
        // A fixed seed gives the same block on every run, so a failure can be repeated.
        std::mt19937 rng(5);
        raster::FloatBuffer block = raster::FloatBuffer::filled(700, 500, 4, 0);
        // The samples are multiples of 1/255, the levels an 8-bit layer can hold, and the alpha is
        // random too, so a pixel that is off by one place is very likely to show.
        for (auto& s : block.data) s = float(rng() % 256) / 255.0f;
        img.write_buffer(130, 70, block);
        r.layer = ops_test::add_pixel_layer(d, std::move(img));
        raster::Layer* l = d.layer_by_id_mut(r.layer);
        l->mask = raster::Mask::create(d.pool, true);
        // The mask's block lies elsewhere than the pixels' and has another size, so the mask is
        // checked on content of its own.
        l->mask->image.write_buffer(200, 100, raster::FloatBuffer::filled(300, 300, 1, 0.5f));
        r.add(std::move(d), r.layer);
        CanvasToolsTesting::tool_state(*r.editor).set_tool(Tool::move);

        // The window is wide enough to hold the whole block after each case. The furthest left it
        // gets is 130 - 300 = -170 and the furthest right 830 + 256 = 1086, so pixels pushed off
        // the 1200 x 900 picture are compared as well.
        const raster::Rect window{-400, -400, 1600, 1300};
        // The layer is looked up anew on each call, because a drag, an undo or a redo changes
        // which document is the current one.
        auto layer_now = [&] { return raster::find_layer_by_id(r.tab().document(), r.layer); };
        // This is a copy of the layer, not a pointer to it, so it still stands for the state
        // before once the tab has moved on to other steps.
        const raster::Layer before = *layer_now();
        std::int32_t dx = 0, dy = 0;
        for (auto [x, y] : c.moves) {
            r.drag({{600, 400}, {600.0 + x, 400.0 + y}});
            dx += x, dy += y;
        }
        ASSERT_EQ(r.tab().steps.size(), 1 + c.moves.size()) << c.label;
        // Reading the old layer in a window shifted back by the offset gives what the new layer
        // must show in the unshifted one. For a move of (37, 0) the old pixels are read from x =
        // -437 and must turn up at x = -400.
        const raster::Rect from{window.x0 - dx, window.y0 - dy, window.x1 - dx, window.y1 - dy};
        const auto want_pixels = before.content_image()->read_rect(from).data;
        const auto want_mask = before.mask->image.read_rect(from).data;
        EXPECT_EQ(layer_now()->content_image()->read_rect(window).data, want_pixels) << c.label;
        EXPECT_EQ(layer_now()->mask->image.read_rect(window).data, want_mask) << c.label;

        // Each drag made its own step, so it takes as many undos as there were moves to get back
        // to the layer before.
        for (std::size_t i = 0; i < c.moves.size(); ++i) r.editor->undo_redo(true, r.clock.at);
        // Sharing tiles is a stronger demand than equal pixels: moving the content back by the
        // opposite offset would give equal pixels in new tiles.
        EXPECT_TRUE(layer_now()->content_image()->shares_tiles_with(*before.content_image()));
        EXPECT_TRUE(layer_now()->mask->image.shares_tiles_with(before.mask->image));
        for (std::size_t i = 0; i < c.moves.size(); ++i) r.editor->undo_redo(false, r.clock.at);
        EXPECT_EQ(layer_now()->content_image()->read_rect(window).data, want_pixels) << c.label;
        EXPECT_EQ(layer_now()->mask->image.read_rect(window).data, want_mask) << c.label;
        // The block was written at (130, 70) with a size of 700 x 500, which gives these edges
        // once the offset is added.
        EXPECT_EQ(layer_now()->content_image()->content_bounds(),
                  (raster::Rect{130 + dx, 70 + dy, 830 + dx, 570 + dy}))
            << c.label;
    }
}

// A canvas that asks the editor for a fresh picture on every refresh, as the window's does.
struct RefreshingCanvas : NullCanvas {
    // Set before the canvas is handed to the editor, since refresh reads through it without a
    // check.
    Editor* editor = nullptr;
    void refresh(std::optional<IntRect> changed) override { editor->refresh_canvas(changed); }
};

// An opaque grey background under a random block over several tiles, in a rig whose canvas
// refreshes through the editor.
struct MovePicture {
    CanvasRig r;
    RefreshingCanvas canvas;
    explicit MovePicture(std::uint32_t seed = 3) {
        // The order matters: once the port is set the editor can call refresh, which needs this
        // pointer.
        canvas.editor = r.editor.get();
        r.editor->set_canvas_port(&canvas);
        raster::Document d = ops_test::document(1000, 800);
        // The opaque background gives the block's random alpha something to blend with, so the
        // composites depend on both layers.
        ops_test::add_pixel_layer(d, ops_test::image_with(raster::ColourMode::rgb,
                                                          {0, 0, 1000, 800}, {0.5, 0.5, 0.5, 1}));
        raster::TiledImage img = raster::TiledImage::new_layer_image(
            d.pool, raster::ColourMode::rgb, raster::SampleDepth::u8);
        std::mt19937 rng(seed);
        raster::FloatBuffer block = raster::FloatBuffer::filled(500, 400, 4, 0);
        for (auto& s : block.data) s = float(rng() % 256) / 255.0f;
        // The block covers (100, 60)-(600, 460), so the tests' press at (500, 400) falls on it.
        img.write_buffer(100, 60, block);
        r.layer = ops_test::add_pixel_layer(d, std::move(img));
        r.add(std::move(d), r.layer);
        CanvasToolsTesting::tool_state(*r.editor).set_tool(Tool::move);
        // The first refresh gives the editor a source to remember, which shown() reads before any
        // gesture has taken place.
        r.editor->refresh_canvas(std::nullopt);
    }
    const CanvasSource* shown() const { return r.editor->canvas_show().last_source.get(); }
};

// This reaches 300 pixels past the 1000 x 800 picture on every side, so the comparisons also take
// in what lies outside its edges.
const raster::Rect move_window{-300, -300, 1300, 1100};

std::vector<float> composite(const raster::Document& d) {
    return raster::composite_rect(d, move_window).data;
}

// The canvas shows the preview's own document; the release commits that picture and the canvas
// keeps it (no second copy, no tile drawn again), and undo and redo give back the very pixels
// before and after. A refresh between the last preview and the release (a display change) shows
// the step, so the release draws the committed picture afresh.
TEST(MoveGestures, TheCanvasShowsThePreviewAndKeepsItThroughTheCommit) {
    struct Case {
        const char* label;
        std::vector<std::pair<double, double>> moves;
        bool moves_selection;
        bool refresh_before_release;
    };
    const Case cases[] = {
        {"part of a tile", {{37, 5}}, false, false},
        {"whole tiles after part of one", {{100, 0}, {256, -256}}, false, false},
        {"the selected pixels", {{37, 5}}, true, false},
        {"a refresh before the release", {{37, 5}}, false, true},
    };
    for (const Case& c : cases) {
        MovePicture p;
        CanvasRig& r = p.r;
        // The selection lies wholly inside the block, so the move lifts some of its pixels and
        // leaves the rest.
        if (c.moves_selection)
            r.tab().selection = ops_test::selection_with({150, 100, 400, 300}, 1);
        const std::vector<float> before = composite(r.tab().document());
        // The canvas must start out in step with the document, or the later comparisons would
        // prove nothing about the move.
        ASSERT_EQ(composite(p.shown()->document()), before) << c.label;
        r.press(500, 400);
        // Each pair is an offset from the press, not from the event before. The second case ends
        // at (756, 144), a move of (256, -256) in all.
        for (auto [x, y] : c.moves) r.move(500 + x, 400 + y);
        ASSERT_TRUE(r.editor->canvas_tools_part().move_preview) << c.label;
        // Comparing addresses shows that the canvas draws the preview's document itself and not an
        // equal copy.
        EXPECT_EQ(&p.shown()->document(),
                  r.editor->canvas_tools_part().move_preview->document.get())
            << c.label;
        if (c.refresh_before_release) r.editor->refresh_canvas(std::nullopt);
        // Holding the source keeps it alive through the release, so its address cannot be given to
        // a new one and make the comparison below pass by chance.
        const auto source = r.editor->canvas_show().last_source;
        const std::vector<float> previewed = composite(source->document());
        r.release();
        ASSERT_EQ(r.tab().steps.size(), 2u) << c.label;
        const std::vector<float> moved = composite(r.tab().document());
        // Guards the checks after it: if the move did nothing, all the composites would be equal
        // and they would pass.
        EXPECT_NE(moved, before) << c.label;
        EXPECT_EQ(composite(p.shown()->document()), moved) << c.label;
        if (c.refresh_before_release) {
            // The extra refresh put the step's document on the canvas in place of the preview's,
            // so the picture held here is the unmoved one and the release has to replace it.
            EXPECT_NE(p.shown(), source.get()) << c.label;
        } else {
            EXPECT_EQ(p.shown(), source.get()) << c.label;
            EXPECT_EQ(previewed, moved) << c.label;
        }
        r.editor->undo_redo(true, r.clock.at);
        EXPECT_EQ(composite(r.tab().document()), before) << c.label;
        EXPECT_EQ(composite(p.shown()->document()), before) << c.label;
        r.editor->undo_redo(false, r.clock.at);
        EXPECT_EQ(composite(r.tab().document()), moved) << c.label;
        EXPECT_EQ(composite(p.shown()->document()), moved) << c.label;
    }
}

// After a move (its tiles made only when read), a brush dab lands where it is drawn and the
// moved pixels stay where the move put them, on the canvas and in the step.
TEST(MoveGestures, ABrushDabAfterAMovePaintsWhereItIsDrawn) {
    // The 37 cuts across tiles and the 256 is one whole tile. In the second the block starts at
    // column 356, so the dab at 300 to 320 falls outside it and paints on an empty part of the
    // layer.
    for (const double dx : {37.0, 256.0}) {
        MovePicture p;
        CanvasRig& r = p.r;
        const raster::Layer before = *raster::find_layer_by_id(r.tab().document(), r.layer);
        r.drag({{500, 400}, {500 + dx, 400}});
        CanvasToolsTesting::tool_state(*r.editor).set_tool(Tool::brush);
        // With full hardness and a size of 10, the stroke along row 200 covers (310, 200)
        // completely, so that pixel has the plain paint colour with no soft edge.
        CanvasToolsTesting::tool_settings(*r.editor).brush_hardness = 1;
        CanvasToolsTesting::tool_settings(*r.editor).brush_size = 10;
        r.drag({{300, 200}, {320, 200}});
        // Three steps: the added document, the move and the stroke.
        ASSERT_EQ(r.tab().steps.size(), 3u) << dx;
        EXPECT_EQ(r.last_label(), "Paint");
        EXPECT_EQ(r.pixel(310, 200), (std::vector<float>{0, 0, 0, 1})) << dx;
        // Both pixels checked here lie clear of the stroke. The second is the block's top left
        // corner, and the pixel just left of it must be empty, which pins the offset exactly: for
        // 37 the corner is at column 137 and column 136 is clear.
        const std::int32_t x = 500 + std::int32_t(dx);
        EXPECT_EQ(r.pixel(x, 300), ops_test::pixel(*before.content_image(), 500, 300)) << dx;
        EXPECT_EQ(r.pixel(100 + std::int32_t(dx), 60),
                  ops_test::pixel(*before.content_image(), 100, 60))
            << dx;
        EXPECT_EQ(r.pixel(100 + std::int32_t(dx) - 1, 60)[3], 0.0f) << dx;
        EXPECT_EQ(composite(p.shown()->document()), composite(r.tab().document())) << dx;
    }
}

// Each move event has the canvas draw again only where the moved layer lies before and after it
// and keeps its other tiles; a layer that draws past its stores (a fill) or covers much of the
// view (the 3000 x 2000 background) has all of them drawn.
TEST(MoveGestures, APreviewRedrawsOnlyWhereTheMovedLayerLies) {
    enum Moved { small, fill, background };
    for (const Moved moved : {small, fill, background}) {
        // Only the small layer can leave tiles alone; for the other two each tile looked at must
        // be drawn again.
        const bool all = moved != small;
        CanvasRig r;
        canvas::view::TileCanvas canvas;
        // A real tile canvas is attached here, since the test looks at the generations in its tile
        // cache.
        r.editor->canvas_refresh().attach_canvas(canvas);
        raster::Document d = ops_test::document(3000, 2000);
        const std::uint32_t back = ops_test::add_pixel_layer(
            d, ops_test::image_with(raster::ColourMode::rgb, {0, 0, 3000, 2000}, {.2, .4, .6, 1}));
        r.layer = ops_test::add_pixel_layer(
            d, ops_test::image_with(raster::ColourMode::rgb, {300, 300, 340, 330}, {1, 0, 0, 1}));
        // The fill layer has no pixels of its own to say where it lies, so no part of the view can
        // be ruled out.
        if (moved == fill) {
            r.layer = d.next_layer_id++;
            d.layers.push_back(raster::Layer::make(r.layer, "fill", raster::FillContent{}));
        }
        if (moved == background) r.layer = back;
        r.add(std::move(d), r.layer);
        CanvasToolsTesting::tool_state(*r.editor).set_tool(Tool::move);
        r.editor->refresh_canvas(std::nullopt);
        // Tiles drawn at the canvas's generation; the event moves it on, keeping those it leaves.
        const auto drawn = [&] {
            // Twelve columns and eight rows of 256-pixel tiles cover the 3000 x 2000 picture, as
            // 12 x 256 = 3072 and 8 x 256 = 2048.
            for (int col = 0; col < 12; ++col)
                for (int row = 0; row < 8; ++row)
                    canvas.cache[canvas::view::TileKey{0, 0, col, row}] = {
                        nullptr, canvas.content_generation, 1, 0};
        };
        // A tile that a refresh keeps is carried on to the new generation; one still at an older
        // generation is out of date and has to be drawn again.
        const auto redrawn = [&](int col, int row) {
            return canvas.cache.at(canvas::view::TileKey{0, 0, col, row}).generation !=
                   canvas.content_generation;
        };
        r.press(310, 310);
        // The cache is marked after the press, so that only what the move event does is measured.
        drawn();
        // Its stored tile (1, 1), at (256, 256)-(512, 512), moved by 37 reaches into (2, 1).
        r.move(347, 315);
        EXPECT_TRUE(redrawn(1, 1)) << moved;
        EXPECT_EQ(redrawn(4, 1), all) << moved;
        EXPECT_EQ(redrawn(5, 5), all) << moved;
        drawn();
        r.move(600, 315);  // moved by 290 in all: (546, 261)-(802, 517)
        // Tile (1, 1) is where the last preview lay, from x = 293 to 549, and must be cleared of
        // it. Tile (3, 2) starts at (768, 512) and is only just touched by the new place, which
        // ends at (802, 517). Tile (4, 1) starts at x = 1024, beyond both.
        EXPECT_TRUE(redrawn(1, 1)) << moved;
        EXPECT_TRUE(redrawn(3, 2)) << moved;
        EXPECT_EQ(redrawn(4, 1), all) << moved;
        EXPECT_EQ(redrawn(5, 5), all) << moved;
        r.release();
        ASSERT_EQ(r.tab().steps.size(), 2u) << moved;
        EXPECT_EQ(raster::composite_rect(r.editor->canvas_show().last_source->document(),
                                         {0, 0, 1000, 800})
                      .data,
                  raster::composite_rect(r.tab().document(), {0, 0, 1000, 800}).data);
    }
}

// Two constraints on the offset of a drag: Shift drops the smaller axis, and snapping adjusts the
// offset so that an edge of the moved box meets a line.
TEST(MoveGestures, ShiftKeepsTheLargerAxisAndSnappingPullsTheBox) {
    Modifiers shift;
    shift.shift = true;
    CanvasRig r;
    red_square(r);
    CanvasToolsTesting::tool_state(*r.editor).set_tool(Tool::move);
    r.drag({{50, 50}, {56, 53}}, shift);
    // The drag of (6, 3) becomes (6, 0), so the square covers rows 10 to 19. Had the 3 been kept,
    // row 10 would be empty here and row 21 red.
    EXPECT_EQ(r.pixel(16, 10), (std::vector<float>{1, 0, 0, 1}));
    EXPECT_EQ(r.pixel(16, 21)[3], 0.0f);

    CanvasRig s;
    red_square(s);
    s.editor->preferences.snap = true;
    CanvasToolsTesting::tool_state(*s.editor).set_tool(Tool::move);
    // The box's left edge at 10 - 6 = 4 lies within 8 of the picture's edge: it lands on 0.
    s.drag({{50, 50}, {44, 50}});
    EXPECT_EQ(s.pixel(0, 12), (std::vector<float>{1, 0, 0, 1}));
}

// A layer or a selection dragged near a guide lands on it, by the edge or the centre line
// nearest to one, on each axis by itself.
TEST(MoveGestures, AMovedLayerLandsOnTheGuideItNears) {
    struct Case {
        const char* name;
        std::pair<double, double> to;
        bool selected;
        IntRect lands;
        // The default lets the cases without a group leave this out.
        bool grouped = false;
    } cases[] = {
        {"left edge to the vertical guide", {163, 50}, false, {120, 10, 130, 20}},
        {"right edge to the vertical guide", {147, 50}, false, {110, 10, 120, 20}},
        {"top edge to the horizontal guide", {50, 108}, false, {10, 70, 20, 80}},
        {"centre line across, bottom edge down", {153, 102}, false, {115, 60, 125, 70}},
        {"selected pixels with their selection", {163, 108}, true, {120, 70, 130, 80}},
        {"a group by what it holds", {163, 108}, false, {120, 70, 130, 80}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CanvasRig r;
        raster::Document d = ops_test::document(300, 200);
        r.layer = ops_test::add_pixel_layer(
            d, ops_test::image_with(raster::ColourMode::rgb, {10, 10, 20, 20}, {1, 0, 0, 1}));
        std::uint32_t moved = r.layer;
        // The group takes the layer's place and becomes the one that is moved, while r.layer still
        // names the pixel layer inside it, whose bounds are checked below.
        if (c.grouped) {
            raster::LayerList inner;
            inner.push_back(std::move(d.layers.back()));
            d.layers.pop_back();
            moved = d.next_layer_id++;
            d.layers.push_back(
                raster::Layer::make(moved, "G", raster::GroupContent{std::move(inner), true}));
        }
        r.add(std::move(d), moved);
        r.editor->preferences.snap = true;
        // The flag is true for a vertical guide, at x = 120, and false for a horizontal one, at y
        // = 70.
        add_guide(*r.editor, true, 120);
        add_guide(*r.editor, false, 70);
        if (c.selected) r.tab().selection = ops_test::selection_with({10, 10, 20, 20}, 1);
        CanvasToolsTesting::tool_state(*r.editor).set_tool(Tool::move);
        r.press(50, 50);
        r.move(c.to.first, c.to.second);
        r.release();
        ASSERT_EQ(r.last_label(), "Move");
        const raster::Layer* l = raster::find_layer_by_id(r.tab().document(), r.layer);
        EXPECT_EQ(l->content_image()->content_bounds(), c.lands);
        if (c.selected) {
            EXPECT_EQ(r.tab().selection->content_bounds(), c.lands);
        }
    }
}

TEST(MoveGestures, WithASelectionOnlyTheSelectedPixelsMoveAndTheSelectionFollows) {
    CanvasRig r;
    red_square(r);
    r.tab().selection = ops_test::selection_with({10, 10, 15, 20}, 1);
    CanvasToolsTesting::tool_state(*r.editor).set_tool(Tool::move);
    r.drag({{50, 50}, {80, 50}});
    ASSERT_EQ(r.tab().steps.size(), 2u);
    EXPECT_EQ(r.pixel(41, 12), (std::vector<float>{1, 0, 0, 1}));  // lifted half, moved
    EXPECT_EQ(r.pixel(12, 12)[3], 0.0f);                           // taken out
    EXPECT_EQ(r.pixel(17, 12), (std::vector<float>{1, 0, 0, 1}));  // not selected, stays
    EXPECT_EQ(r.tab().selection->content_bounds(), (IntRect{40, 10, 45, 20}));
    r.editor->undo_redo(true, r.clock.at);
    // The selection is part of the step, so a single undo brings it back along with the pixels.
    EXPECT_EQ(r.tab().selection->content_bounds(), (IntRect{10, 10, 15, 20}));
}

// Nudges join the last step while the presses follow closely enough. The time counts from the
// press before and not from the first: at 500 ms apart the fifth press comes 2000 ms after the
// first and still joins.
TEST(CanvasKeys, ArrowsWithinTheCoalescingTimeMakeOneStep) {
    struct Case {
        int gap_ms;
        std::size_t steps;
    };
    // The counts include the added document: 1 + 1 when all five presses join, 1 + 5 when none do.
    for (const Case& c : {Case{500, 2}, Case{700, 6}}) {
        CanvasRig r;
        red_square(r);
        for (int i = 0; i < 5; ++i) {
            EXPECT_TRUE(canvas_key_down(*r.editor, "right", {}));
            r.clock.at += std::chrono::milliseconds(c.gap_ms);
        }
        EXPECT_EQ(r.tab().steps.size(), c.steps) << c.gap_ms;
        EXPECT_EQ(r.last_label(), "Move");
        // However the presses are grouped into steps, five of them move the square by five pixels,
        // to columns 15 to 24.
        EXPECT_EQ(r.pixel(15, 15), (std::vector<float>{1, 0, 0, 1}));
        EXPECT_EQ(r.pixel(14, 15)[3], 0.0f);
    }
    CanvasRig r;
    red_square(r);
    Modifiers shift;
    shift.shift = true;
    canvas_key_down(*r.editor, "down", shift);
    // Shift makes the nudge ten pixels, so the square covers rows 20 to 29 and this is its last
    // row.
    EXPECT_EQ(r.pixel(10, 29), (std::vector<float>{1, 0, 0, 1}));
}

// A digit stands for tenths, with 0 for the full 100 %. With the brush it changes a tool setting
// and makes no step; with the move tool it changes the layer and does.
TEST(CanvasKeys, DigitsSetTheBrushOpacityOrTheLayers) {
    CanvasRig r;
    red_square(r);
    CanvasToolsTesting::tool_state(*r.editor).set_tool(Tool::brush);
    EXPECT_TRUE(canvas_key_down(*r.editor, "5", {}));
    EXPECT_FLOAT_EQ(r.editor->tool_settings().brush_opacity, 0.5f);
    EXPECT_EQ(r.toasts.last(), "Opacity 50 %");
    EXPECT_EQ(r.tab().steps.size(), 1u);
    canvas_key_down(*r.editor, "0", {});
    EXPECT_FLOAT_EQ(r.editor->tool_settings().brush_opacity, 1.0f);

    CanvasToolsTesting::tool_state(*r.editor).set_tool(Tool::move);
    canvas_key_down(*r.editor, "3", {});
    EXPECT_EQ(r.last_label(), "Opacity");
    EXPECT_FLOAT_EQ(r.tab().document().layers[0].opacity, 0.3f);
}

TEST(CanvasKeys, BracketsStepTheBrushSizeWithinLimits) {
    struct Case {
        float from;
        const char* key;
        float to;
    };
    // The step grows with the size, as 4 goes to 5 but 30 to 35. The key counts as handled even
    // where the size stays as it is.
    const Case cases[] = {{30, "]", 35},     {35, "[", 30}, {1, "[", 1},
                          {5000, "]", 5000}, {4, "]", 5},   {2, "[", 2}};
    for (const Case& c : cases) {
        CanvasRig r;
        CanvasToolsTesting::tool_settings(*r.editor).brush_size = c.from;
        EXPECT_TRUE(canvas_key_down(*r.editor, c.key, {}));
        EXPECT_EQ(r.editor->tool_settings().brush_size, c.to) << c.from << c.key;
    }
}

// Each tool's own size range holds: the ones the options bar shows for that tool.
TEST(CanvasKeys, BracketsKeepTheActiveToolsOwnSizeRange) {
    struct Case {
        Tool tool;
        float from;
        const char* key;
        float to;
    };
    // The same key ends differently by tool: 500 is the top for red eye and 1000 for paint select,
    // while the eraser goes on from 4500 to 5000.
    const Case cases[] = {
        {Tool::red_eye, 500, "]", 500},  {Tool::red_eye, 4, "[", 4},
        {Tool::red_eye, 30, "]", 35},    {Tool::paint_select, 1000, "]", 1000},
        {Tool::paint_select, 1, "[", 1}, {Tool::eraser, 4500, "]", 5000},
        {Tool::move, 5000, "]", 5000},   {Tool::text, 2, "[", 2},
    };
    for (const Case& c : cases) {
        CanvasRig r;
        CanvasToolsTesting::tool_state(*r.editor).set_tool(c.tool);
        CanvasToolsTesting::tool_settings(*r.editor).brush_size = c.from;
        EXPECT_TRUE(canvas_key_down(*r.editor, c.key, {}));
        EXPECT_EQ(r.editor->tool_settings().brush_size, c.to)
            << int(c.tool) << " " << c.from << c.key;
    }
}

// A letter goes to the next tool that shares it and wraps round at the end; from a tool outside
// the group it picks the first. No value means there is nothing to switch to, and capitals work
// like small letters.
TEST(CanvasKeys, LettersCycleTheToolsThatShareThemInTheirMode) {
    struct Case {
        char letter;
        Tool active;
        bool advanced;
        std::optional<Tool> chosen;
    };
    const Case cases[] = {
        {'b', Tool::brush, true, Tool::pencil},
        {'B', Tool::pencil, true, Tool::replace_colour},
        {'b', Tool::replace_colour, true, Tool::brush},
        {'b', Tool::move, true, Tool::brush},
        {'b', Tool::brush, false, std::nullopt},  // Pencil is hidden in the simple mode
        {'b', Tool::move, false, Tool::brush},
        {'m', Tool::box_select, false, std::nullopt},
        {'q', Tool::move, true, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tool_for_letter(c.letter, c.active, c.advanced), c.chosen)
            << c.letter << int(c.active) << c.advanced;

    CanvasRig r;
    CanvasToolsTesting::tool_state(*r.editor).set_tool(Tool::brush);
    r.editor->preferences.shell_fields.advanced = false;
    // With no tool to switch to, the key is reported as not handled and the active tool stays.
    EXPECT_FALSE(canvas_key_down(*r.editor, "b", {}));
    EXPECT_EQ(r.editor->tool_state().tool(), Tool::brush);
    r.editor->preferences.shell_fields.advanced = true;
    EXPECT_TRUE(canvas_key_down(*r.editor, "b", {}));
    EXPECT_EQ(r.editor->tool_state().tool(), Tool::pencil);
    Modifiers ctrl;
    ctrl.ctrl = true;
    // With Ctrl held the letter does not choose a tool, and the key is left unhandled.
    EXPECT_FALSE(canvas_key_down(*r.editor, "b", ctrl));
    EXPECT_EQ(r.editor->tool_state().tool(), Tool::pencil);
}

TEST(CanvasKeys, SpaceHoldsTheHandAndAPressThenPans) {
    CanvasRig r;
    red_square(r);
    EXPECT_FALSE(canvas_key_down(*r.editor, "space", {}));  // goes on to other listeners
    EXPECT_TRUE(r.editor->canvas_tools_part().space_held);
    r.drag({{50, 50}, {60, 60}});
    // The drag moved the view and not the layer, so no step was added, and the release has ended
    // the pan.
    EXPECT_EQ(r.tab().steps.size(), 1u);
    EXPECT_FALSE(r.editor->canvas_tools_part().middle_pan);
    canvas_key_up(r.editor->canvas_tools(), "space");
    EXPECT_FALSE(r.editor->canvas_tools_part().space_held);
}

TEST(Snapping, PointsSnapToEdgesCentresGuidesAndGrid) {
    CanvasRig r;
    r.white(400, 300);
    r.editor->preferences.snap = true;
    struct Case {
        double x;
        double snapped;
    };
    // A point snaps within 8 pixels: 205 is 5 from the centre line at 200 and is pulled, 209 is 9
    // away and stays. The edges at 0 and 400 also pull points from outside and inside.
    for (const Case& c : {Case{205, 200}, Case{209, 209}, Case{-7, 0}, Case{393, 400}})
        EXPECT_EQ(r.editor->guide_snapping().snap_point({c.x, 150.5}).x, c.snapped) << c.x;
    add_guide(*r.editor, true, 100.4);
    EXPECT_EQ(r.last_label(), "Guide");
    // The guide put at 100.4 lies on the whole pixel 100, so the box's left edge at 97 needs a
    // shift of exactly 3.
    EXPECT_EQ(r.editor->guide_snapping().snap_box({97, 0, 143, 10}).first, 3);
    r.editor->preferences.guides = false;
    // A hidden guide no longer pulls, and the box is not near enough to any other line.
    EXPECT_EQ(r.editor->guide_snapping().snap_box({97, 0, 143, 10}).first, 0);
    r.editor->preferences.grid = true;
    r.editor->preferences.grid_size = 0;  // a step of 2
    // With lines every 2 pixels, 51.2 lies between 50 and 52 and is nearer to 52.
    EXPECT_EQ(r.editor->guide_snapping().snap_point({51.2, 0}).x, 52);
    r.editor->preferences.snap = false;
    // The centre line at 200 would pull this point, as it did above, but the main switch is off.
    EXPECT_EQ(r.editor->guide_snapping().snap_point({205, 0}).x, 205);
}

TEST(Guides, ARulerDragAddsAGuideInsideThePicture) {
    CanvasRig r;
    r.white(400, 300);
    r.editor->preferences.rulers = true;
    r.drag({{200, 5}, {200, 120.6}});  // from the top ruler: horizontal
    ASSERT_EQ(r.tab().steps.size(), 2u);
    // The test for being inside uses the position before rounding, as -0.4 would otherwise round
    // to 0 and count as the edge.
    r.drag({{5, 200}, {-0.4, 200}});  // outside the picture: ignored
    EXPECT_EQ(r.tab().steps.size(), 2u);
    r.drag({{5, 200}, {400, 200}});  // the far edge counts
    EXPECT_EQ(r.tab().steps.size(), 3u);
    const records::DocExtra extra = records::doc_extra(r.tab().document());
    // Guides are kept in the order they were added and at whole pixels, so 120.6 is stored as 121.
    EXPECT_EQ(extra.guides, (std::vector<records::Guide>{{false, 121}, {true, 400}}));
    r.editor->preferences.lock_guides = true;
    CanvasToolsTesting::tool_state(*r.editor).set_tool(Tool::move);
    // With the guides locked, the same kind of drag from the ruler adds none.
    r.drag({{5, 200}, {100, 200}});
    EXPECT_EQ(records::doc_extra(r.tab().document()).guides.size(), 2u);
}

TEST(Guides, AnUnreadableGuideRecordIsNeverRewritten) {
    CanvasRig r;
    Editor::Tab& tab = r.white(100, 100);
    raster::Document d = tab.document().shallow_clone();
    auto foreign = std::make_shared<const std::vector<std::uint8_t>>(
        std::vector<std::uint8_t>{'8', 'B', 'I', 'M', 0, 1, 2, 3});
    d.kept_resources.push_back({records::kDocExtraResource, foreign});
    // The document is put straight into the first step, so the tab starts with the foreign record
    // and still has a single step.
    tab.steps[0].document = std::move(d);
    add_guide(*r.editor, true, 50);
    // The guide is refused as a whole: no step is added, the user is told, and the record's bytes
    // stay as they were.
    EXPECT_EQ(tab.steps.size(), 1u);
    EXPECT_EQ(r.toasts.last(), "There is nothing to change here.");
    ASSERT_EQ(tab.document().kept_resources.size(), 1u);
    EXPECT_EQ(*tab.document().kept_resources[0].bytes, *foreign);
}

}  // namespace
}  // namespace move_keys_test
}  // namespace corvel_app::editor::test
