// Layer edits made in one go: merging down and flattening groups, moving selected pixels, the
// clipboard's picture, fills, the automatic corrections and the listing of the layer tree.
#include <gtest/gtest.h>

#include <functional>

#include "corvel_app/editor/editor.h"
#include "corvel_app/editor/layer_edit_ops.h"
#include "corvel_app/ops/layer_tree.h"
#include "corvel_app/ops_live/live_layers.h"
#include "corvel_app_ops/fixtures.h"
#include "raster/colour_mode.h"
#include "raster/composite.h"
#include "records/layer_extra.h"
#include "support/canvas_tools_testing.h"
#include "support/editor_rig.h"
#include "support/lost_tile.h"
#include "support/tab_records_testing.h"
#include "support/temp_folder.h"

namespace corvel_app::editor {
namespace layer_edit_test {
namespace {

using raster::ColourMode;
using raster::Document;
using raster::Layer;
using raster::TiledImage;

using test_support::NullCanvas;
using Toasts = test_support::FakeToasts;
// Keeps the bytes of each put, so a test can count how often something reached the clipboard.
// Reading gives empty content.
struct Clipboard : ClipboardPort {
    std::vector<std::vector<std::uint8_t>> puts;
    void put_png(std::vector<std::uint8_t> bytes) override { puts.push_back(std::move(bytes)); }
    ClipboardContent read() const override { return {}; }
};

// The clipboard stands before the rig, which hands it to the editor it makes.
struct WithClipboard {
    Clipboard clipboard;
};

// Base classes are made in the order they are listed, so the clipboard exists when the editor
// receives a pointer to it, and it is destroyed after the editor. Swapping the two bases would
// break both.
struct Rig : WithClipboard, test_support::EditorRig {
    std::vector<Document> encoded;  // what the clipboard's PNG was made from
    // with_clipboard runs before this struct's own members exist, so it may use the clipboard from
    // the first base but not `encoded`. The encoder, which does use it, is therefore set in the
    // body.
    Rig() : test_support::EditorRig(false, with_clipboard()) {
        editor->set_clipboard_encoder([this](const Document& d) {
            // Keeps a clone of the document to be encoded, which the tests then look at. The
            // single byte returned merely stands for a successful encoding.
            encoded.push_back(d.shallow_clone());
            return std::optional<std::vector<std::uint8_t>>(std::vector<std::uint8_t>{1});
        });
    }
    EditorServices with_clipboard() {
        EditorServices s;
        s.clipboard = &clipboard;
        return s;
    }
};

// The id is given by hand, so a test that lets the document make further layers must raise
// next_layer_id above the ids it used.
Layer pixel_layer(std::uint32_t id, const char* name, const raster::Rect& r,
                  std::vector<float> px) {
    return Layer::make(id, name,
                       raster::PixelContent{ops_test::image_with(ColourMode::rgb, r, px)});
}
Layer group_layer(std::uint32_t id, raster::LayerList children, bool open = true) {
    raster::GroupContent g;
    g.children = std::move(children);
    g.open = open;
    return Layer::make(id, "G", raster::LayerKind(std::move(g)));
}

// The merged picture's samples over the canvas.
std::vector<float> composite_samples(const Document& d) {
    return raster::composite_all(d)
        .read_rect({0, 0, std::int32_t(d.width), std::int32_t(d.height)})
        .data;
}

// The sizes are compared first because the loop indexes both lists by the length of `a`. An ASSERT
// in a helper leaves the helper only, so the calling test goes on after a failure.
void expect_near(const std::vector<float>& a, const std::vector<float>& b, float eps = 1e-4f) {
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) ASSERT_NEAR(a[i], b[i], eps) << "sample " << i;
}

TEST(LayerRows, ListTopDownAndEnterOnlyOpenGroups) {
    // Bottom to top: A, G (C, D), E.
    for (bool open : {true, false}) {
        raster::LayerList tree;
        tree.push_back(pixel_layer(1, "A", {0, 0, 1, 1}, {1, 0, 0, 1}));
        tree.push_back(group_layer(2,
                                   {pixel_layer(3, "C", {0, 0, 1, 1}, {1, 0, 0, 1}),
                                    pixel_layer(4, "D", {0, 0, 1, 1}, {1, 0, 0, 1})},
                                   open));
        tree.push_back(pixel_layer(5, "E", {0, 0, 1, 1}, {1, 0, 0, 1}));
        using Rows = std::vector<std::pair<std::uint32_t, std::uint32_t>>;
        Rows rows;
        layer_rows_with_depth(tree, 0, rows);
        // Rows run from the top layer down, with a group before its children and each child one
        // level deeper. A closed group still gets its own row, but its children get none.
        const Rows want =
            open ? Rows{{5, 0}, {2, 0}, {4, 1}, {3, 1}, {1, 0}} : Rows{{5, 0}, {2, 0}, {1, 0}};
        EXPECT_EQ(rows, want);
        // This listing goes the other way, bottom to top with a group before its children, and
        // does not depend on whether the group is open.
        EXPECT_EQ(ops::collect_layer_ids(tree), (std::vector<std::uint32_t>{1, 2, 3, 4, 5}));
    }
}

TEST(MergeDown, RefusesWhatCannotMergeAndLeavesTheDocument) {
    // Bottom to top: P (pixels), G (L1, L2), T (pixels).
    auto tree = [] {
        // Built anew for each case, so a refused merge that still changed the document could not
        // influence the next case.
        Document d = ops_test::document(8, 8);
        d.layers.push_back(pixel_layer(1, "P", {0, 0, 4, 4}, {1, 0, 0, 1}));
        d.layers.push_back(group_layer(2, {pixel_layer(3, "L1", {0, 0, 2, 2}, {0, 1, 0, 1}),
                                           pixel_layer(4, "L2", {1, 1, 3, 3}, {0, 0, 1, 1})}));
        d.layers.push_back(pixel_layer(5, "T", {2, 2, 6, 6}, {1, 1, 0, 0.5f}));
        d.next_layer_id = 6;
        return d;
    };
    struct Case {
        std::uint32_t id;
        EditRefusal refusal;
    };
    const Case cases[] = {
        {3, EditRefusal::no_layer_below},       // lowest inside its group, layers below the group
        {5, EditRefusal::group_has_no_pixels},  // onto a group
        {1, EditRefusal::no_layer_below},       // lowest of all
        {99, EditRefusal::choose_layer_first},
    };
    for (const Case& c : cases) {
        Document d = tree();
        auto r = merge_layer_down(d, c.id);
        ASSERT_FALSE(r) << c.id;
        EXPECT_EQ(r.error(), c.refusal) << c.id;
        // A refusal must leave the tree as it was, so the three top-level layers are still there.
        EXPECT_EQ(d.layers.size(), 3u) << c.id;
    }
}

TEST(MergeDown, MergesIntoOneLayerThatLooksTheSame) {
    struct Case {
        const char* what;
        std::uint32_t id;
        std::size_t layers_after;
    };
    // The counts take in layers at all depths, four before the merge. Merging the group onto P
    // leaves one; merging L2 onto L1 leaves P, G and the merged layer.
    const Case cases[] = {{"a group onto pixels", 2, 1}, {"pixels inside a group", 4, 3}};
    for (const Case& c : cases) {
        Document d = ops_test::document(8, 8);
        d.layers.push_back(pixel_layer(1, "P", {0, 0, 4, 4}, {1, 0, 0, 1}));
        d.layers.push_back(group_layer(2, {pixel_layer(3, "L1", {0, 0, 2, 2}, {0, 1, 0, 1}),
                                           pixel_layer(4, "L2", {1, 1, 3, 3}, {0, 0, 1, 0.5f})}));
        // Groups start out as pass-through here, letting their children blend with what lies below
        // the group. With a normal blend, the group is composited by itself first.
        d.layers[1].blend = raster::BlendMode::normal;
        d.next_layer_id = 5;
        records::LayerExtra shape;
        shape.shape = records::ShapeSpec{};
        // Marks P as drawn from a shape. Once other pixels are merged into it, the shape no longer
        // describes the layer, so the merged layer must come out without this extra data.
        records::write_layer_extra(d.layers[0], shape);
        // Taken before the merge, which changes the document in place. The same picture afterwards
        // is the actual measure of a correct merge.
        const std::vector<float> before = composite_samples(d);
        auto r = merge_layer_down(d, c.id);
        ASSERT_TRUE(r) << c.what;
        EXPECT_EQ(ops::collect_layer_ids(d.layers).size(), c.layers_after) << c.what;
        const Layer* merged = raster::find_layer_by_id(d, r.value());
        ASSERT_TRUE(merged);
        EXPECT_TRUE(std::holds_alternative<raster::PixelContent>(merged->kind)) << c.what;
        EXPECT_FALSE(records::read_layer_extra(merged->kept_blocks)) << c.what;
        expect_near(composite_samples(d), before);
    }
}

TEST(FlattenGroup, BecomesANormalPixelLayerKeepingItsIdentity) {
    Document d = ops_test::document(4, 4);
    d.layers.push_back(group_layer(7, {pixel_layer(8, "C", {0, 0, 2, 2}, {0, 1, 0, 1})}));
    // The opacity must stay a setting of the flattened layer. The green pixel read below still has
    // alpha 1; multiplied into the pixels as well, the 0.4 would take effect twice.
    d.layers[0].opacity = 0.4f;
    // Confirms the starting point: without it, the later check for a normal blend could pass
    // without the flattening having changed anything.
    ASSERT_EQ(d.layers[0].blend, raster::BlendMode::pass_through);
    auto r = flatten_group_layer(d, 7);
    ASSERT_TRUE(r);
    const Layer& l = d.layers[0];
    EXPECT_EQ(l.id, 7u);
    EXPECT_EQ(l.name, "G");
    EXPECT_FLOAT_EQ(l.opacity, 0.4f);
    EXPECT_EQ(l.blend, raster::BlendMode::normal);
    EXPECT_EQ(ops_test::pixel(*l.content_image(), 1, 1), (std::vector<float>{0, 1, 0, 1}));
    // The layer now holds pixels and is no longer a group, so a second flattening finds nothing to
    // do.
    EXPECT_EQ(flatten_group_layer(d, 7).error(), EditRefusal::nothing_to_change);
    EXPECT_EQ(flatten_group_layer(d, 70).error(), EditRefusal::choose_layer_first);
}

// The reference: every pixel of `image` lifted by the selection and laid down at the offset.
TEST(MoveSelectedPixels, MatchesAPixelByPixelReference) {
    struct Case {
        std::int32_t dx, dy;
        float edge;  // the selection's value on its outer ring
    };
    const Case cases[] = {{0, 0, 1.0f}, {3, 1, 1.0f}, {-2, 2, 0.5f}, {300, 0, 1.0f}};
    for (const Case& c : cases) {
        Document d = ops_test::document(8, 8);
        TiledImage img =
            ops_test::image_with(ColourMode::rgb, {0, 0, 8, 8}, {0.2f, 0.4f, 0.6f, 0.5f});
        // A block with other colours and an alpha of 0.9, against 0.5 around it, so that taking a
        // pixel from the wrong place gives a different result.
        img.write_buffer(2, 2, raster::FloatBuffer::filled(3, 3, 4, 0.9f));
        const std::uint32_t id = ops_test::add_pixel_layer(d, img);
        Selection sel = ops_test::selection_with({1, 1, 6, 6}, c.edge);
        // Raises the middle of the selection to 1 and leaves `edge` on the outer ring, at 1 and 5
        // in x and y.
        sel.write_buffer(2, 2, raster::FloatBuffer::filled(3, 3, 1, 1.0f));
        // The function returns one byte: 255 means that the move was done, and other values are an
        // EditRefusal.
        ASSERT_EQ(move_selected_pixels(d, id, sel, c.dx, c.dy), 255);
        const TiledImage& out = *d.layers[0].content_image();
        for (std::int32_t y = -1; y < 9; ++y)
            for (std::int32_t x = -1; x < 309; x += (x > 10 && x < 298 ? 50 : 1)) {
                std::vector<float> under = ops_test::pixel(img, x, y);
                const float s_here = ops_test::pixel(sel, x, y)[0];
                under[3] *= 1 - s_here;  // what stays after lifting
                const std::int32_t sx = x - c.dx, sy = y - c.dy;
                std::vector<float> lifted = ops_test::pixel(img, sx, sy);
                // Lifted alpha is the layer's alpha times the selection. Example with offset (-2,
                // 2) and edge 0.5, at pixel (1, 4): half of the alpha 0.5 stays, which is 0.25.
                // The pixel lifted from (3, 2) brings 0.9, so the result is 0.25 × 0.1 + 0.9 =
                // 0.925.
                const float sa = lifted[3] * ops_test::pixel(sel, sx, sy)[0];
                const float a = under[3] * (1 - sa) + sa;
                std::vector<float> want(4, 0.0f);
                // Colours are weighted by alpha and divided by the resulting alpha. Where that is
                // 0 the loop does not run, which avoids a division by zero and leaves the colour
                // at 0.
                for (int k = 0; k < 3 && a > 0; ++k)
                    want[k] = (under[k] * under[3] * (1 - sa) + lifted[k] * sa) / a;
                want[3] = a;
                const std::vector<float> got = ops_test::pixel(out, x, y);
                // A fully see-through pixel has no colour worth comparing.
                for (int k = want[3] > 0 ? 0 : 3; k < 4; ++k)
                    ASSERT_NEAR(got[k], want[k], 1e-5f)
                        << c.dx << "," << c.dy << " at " << x << "," << y << " channel " << k;
            }
    }
}

TEST(MoveSelectedPixels, ALayerWithoutAlphaMovesItsColoursUnscaled) {
    Document d = ops_test::document(4, 1, ColourMode::gray);
    TiledImage img(ops_test::pool(), ColourMode::gray, raster::SampleDepth::f32, 0, 0.0f);
    raster::FloatBuffer row = raster::FloatBuffer::filled(4, 1, 1, 0.8f);
    // Makes the pixel that is moved differ from the 0.8 around it, so its arrival at x = 2 can be
    // seen.
    row.data[0] = 0.6f;
    img.write_buffer(0, 0, row);
    const std::uint32_t id = ops_test::add_pixel_layer(d, img);
    ASSERT_EQ(move_selected_pixels(d, id, ops_test::selection_with({0, 0, 1, 1}, 1.0f), 2, 0), 255);
    // The lifted grey lands as it was, not multiplied by the selection as if it were alpha.
    EXPECT_NEAR(ops_test::pixel(*d.layers[0].content_image(), 2, 0)[0], 0.6f, 1e-6f);
}

TEST(MoveSelectedPixels, Refusals) {
    Document d = ops_test::document(4, 4);
    const std::uint32_t id = ops_test::add_pixel_layer(
        d, ops_test::image_with(ColourMode::rgb, {0, 0, 4, 4}, {1, 0, 0, 1}));
    // Stores nothing and reads 0 throughout, so there is no area to move.
    const Selection none = TiledImage::new_selection(ops_test::pool());
    EXPECT_EQ(move_selected_pixels(d, id, none, 1, 1),
              std::uint8_t(EditRefusal::select_area_first));
    d.layers[0].locks.pixels = true;
    EXPECT_EQ(move_selected_pixels(d, id, ops_test::selection_with({0, 0, 1, 1}, 1), 1, 1),
              std::uint8_t(EditRefusal::layer_locked));
    // Both the layer and the selection are wrong here, and the missing layer is the one reported:
    // the layer is checked before the selection.
    EXPECT_EQ(move_selected_pixels(d, 42, none, 1, 1),
              std::uint8_t(EditRefusal::choose_layer_first));
}

TEST(CopySelection, TheClipboardPictureFollowsTheSourceAndTheSelection) {
    Rig r;
    Document d = ops_test::document(10, 10);
    const std::uint32_t low = ops_test::add_pixel_layer(
        d, ops_test::image_with(ColourMode::rgb, {0, 0, 10, 10}, {0, 0, 1, 1}));
    const std::uint32_t high = ops_test::add_pixel_layer(
        d, ops_test::image_with(ColourMode::rgb, {0, 0, 5, 5}, {1, 0, 0, 1}));
    (void)low;
    Editor::Tab& tab = r.open(std::move(d), high);
    // The selection spans 2 to 8, so the clipboard picture is 6 × 6 and its pixel (0, 0) is the
    // document's (2, 2). The inner 4 × 4 pixels are fully selected and the ring around them half.
    Selection soft = ops_test::selection_with({2, 2, 8, 8}, 0.5f);
    soft.write_buffer(3, 3, raster::FloatBuffer::filled(4, 4, 1, 1.0f));
    tab.selection = soft;

    r.editor->command_roads().copy_to_clipboard(false, false);  // the active layer only
    ASSERT_EQ(r.encoded.size(), 1u);
    const Document& clip = r.encoded.back();
    EXPECT_EQ(clip.width, 6u);
    EXPECT_EQ(clip.height, 6u);
    ASSERT_EQ(clip.layers.size(), 1u);
    const TiledImage& px = *clip.layers[0].content_image();
    EXPECT_EQ(ops_test::pixel(px, 1, 1), (std::vector<float>{1, 0, 0, 1}));  // (3, 3)
    EXPECT_NEAR(ops_test::pixel(px, 0, 0)[3], 0.5f, 3e-3f);                  // soft edge
    // Clipboard pixel (4, 4) is (6, 6) in the document, beyond the red layer, which ends at 5. The
    // merged copy below finds the blue layer at the same place.
    EXPECT_EQ(ops_test::pixel(px, 4, 4)[3], 0.0f);                           // nothing there

    r.editor->command_roads().copy_to_clipboard(false, true);  // everything visible
    EXPECT_EQ(ops_test::pixel(*r.encoded.back().layers[0].content_image(), 4, 4),
              (std::vector<float>{0, 0, 1, 1}));
    EXPECT_EQ(r.clipboard.puts.size(), 2u);
    EXPECT_EQ(tab.steps.size(), 1u);  // copying changes nothing

    tab.selection = ops_test::selection_with({20, 20, 30, 30}, 1.0f);  // wholly outside
    // The selection does not meet the canvas, so there is no picture to copy. The cut must not
    // clear anything either, hence neither a new encoding nor a new step.
    r.editor->command_roads().copy_to_clipboard(true, false);
    EXPECT_EQ(r.encoded.size(), 2u);
    EXPECT_EQ(tab.steps.size(), 1u);
}

TEST(CopySelection, ALayerWithoutAlphaCopiesOpaqueWithTheSelectionAsAlpha) {
    Rig r;
    Document d = ops_test::document(4, 4, ColourMode::gray);
    TiledImage img(ops_test::pool(), ColourMode::gray, raster::SampleDepth::f32, 0, 0.0f);
    img.write_buffer(0, 0, raster::FloatBuffer::filled(4, 4, 1, 0.7f));
    const std::uint32_t id = ops_test::add_pixel_layer(d, img);
    Editor::Tab& tab = r.open(std::move(d), id);
    // The copy gains an alpha channel that holds the selection's 0.25, while the grey keeps its
    // full 0.7 and is not scaled by it.
    tab.selection = ops_test::selection_with({0, 0, 2, 2}, 0.25f);
    r.editor->command_roads().copy_to_clipboard(false, false);
    ASSERT_EQ(r.encoded.size(), 1u);
    expect_near(ops_test::pixel(*r.encoded[0].layers[0].content_image(), 1, 1), {0.7f, 0.25f},
                3e-3f);
}

TEST(CopySelection, KeepsTheProfileOfAColourManagedPicture) {
    Rig r;
    Document d = ops_test::document(4, 4, ColourMode::cmyk);
    // CMYK values have a definite colour only together with their profile, so the copy must carry
    // both the mode and the profile instead of turning into plain RGB.
    d.profile = raster::default_profile_for_mode(ColourMode::cmyk);
    const std::uint32_t id = ops_test::add_pixel_layer(
        d, ops_test::image_with(ColourMode::cmyk, {0, 0, 4, 4}, {0.1f, 0.2f, 0.3f, 0.4f, 1}));
    Editor::Tab& tab = r.open(std::move(d), id);
    r.editor->command_roads().copy_to_clipboard(false, false);
    ASSERT_EQ(r.encoded.size(), 1u);
    EXPECT_EQ(r.encoded[0].profile, tab.document().profile);
    EXPECT_EQ(r.encoded[0].mode, ColourMode::cmyk);
}

TEST(CopySelection, CutClearsTheLayerOrRefusesAfterCopying) {
    Rig r;
    Document d = ops_test::document(6, 6);
    const std::uint32_t id = ops_test::add_pixel_layer(
        d, ops_test::image_with(ColourMode::rgb, {0, 0, 6, 6}, {1, 1, 1, 1}));
    records::TextSpec spec;
    spec.text = "Hi";
    // Stands above the pixel layer. Its pixels are made from the text settings, so clearing them
    // is refused, while copying them is allowed.
    auto text = ops::add_text_layer(d, id, spec);
    ASSERT_TRUE(text);
    Editor::Tab& tab = r.open(std::move(d), text.value());
    tab.selection = ops_test::selection_with({0, 0, 3, 3}, 1.0f);

    r.editor->command_roads().copy_to_clipboard(true, false);  // a text layer: copied, not cleared
    EXPECT_EQ(r.encoded.size(), 1u);
    EXPECT_EQ(tab.steps.size(), 1u);
    // The copy has already succeeded when the cut is refused, so the message is all that tells the
    // user that the layer was not cleared.
    ASSERT_EQ(r.toasts.shown.size(), 1u);
    EXPECT_TRUE(r.toasts.shown[0].sticky);
    EXPECT_EQ(r.toasts.shown[0].text, ops::edit_refusal_text(EditRefusal::drawn_from_settings));

    tab.active_layer = id;
    TabRecordsTesting::layer_rows(r.editor->layer_queue()).of(tab.id).mask_editing =
        true;  // Cut clears pixels, never the mask
    r.editor->command_roads().copy_to_clipboard(true, false);
    ASSERT_EQ(tab.steps.size(), 2u);
    EXPECT_EQ(tab.steps.back().label, "Cut");
    const Layer* l = raster::find_layer_by_id(tab.document(), id);
    // (1, 1) lies inside the selected 3 × 3 corner and loses its alpha; (4, 4) lies outside and
    // must stay opaque.
    EXPECT_EQ(ops_test::pixel(*l->content_image(), 1, 1)[3], 0.0f);
    EXPECT_EQ(ops_test::pixel(*l->content_image(), 4, 4)[3], 1.0f);
    r.editor->undo_redo(true, Instant{});
    EXPECT_EQ(composite_samples(tab.document()), composite_samples(tab.steps[0].document));
}

// A side x side 8-bit RGB picture of `pool` whose Background is opaque noise.
Document photo_in(const std::shared_ptr<raster::TilePool>& pool, std::int32_t side) {
    Document d;
    // The document uses the caller's pool and not the shared one of the fixtures, because the
    // tests below damage tiles in that pool's scratch folder.
    d.pool = pool;
    d.width = d.height = std::uint32_t(side);
    d.mode = ColourMode::rgb;
    d.depth = raster::SampleDepth::u8;
    ops_test::add_pixel_layer(d, ops_test::noise_image(pool, {0, 0, side, side}, 1), "Background");
    return d;
}

// A tile lost to the scratch file reads as zeros another program would take for pixels: a copy
// that reaches one puts nothing on the clipboard, cuts nothing and says why; a copy that does
// not reach one copies as before.
TEST(CopySelection, PixelsLostToTheScratchFileAreNeverCopied) {
    // "Paint" covers 400 × 400 pixels, that is tiles (0, 0) to (1, 1), of which (0, 0) is lost.
    // The selection from 300 to 350 lies in tile (1, 1) alone. What matters is whether the pixels
    // being copied draw on the lost tile: another layer at the same place, or a hidden one in a
    // merged copy, does no harm.
    struct Case {
        const char* name;
        bool cut, merged;
        raster::Rect selected;  // empty: no selection, the whole picture
        const char* active;     // "Paint" holds the lost tile (0, 0), "Background" none
        std::function<void(Document&)> change;  // what happened to the picture after the loss
        bool copied;
    };
    const auto none = [](Document&) {};
    const raster::Rect over_loss{100, 100, 150, 150}, far_off{300, 300, 350, 350};
    const raster::Rect reaching{200, 200, 300, 300};  // the lost tile's corner and the next
    const Case cases[] = {
        {"a copy inside the lost tile", false, false, over_loss, "Paint", none, false},
        {"a copy that reaches into it", false, false, reaching, "Paint", none, false},
        {"the whole layer", false, false, {}, "Paint", none, false},
        {"a copy of the layer's other tiles", false, false, far_off, "Paint", none, true},
        {"a cut over the loss", true, false, over_loss, "Paint", none, false},
        {"a cut elsewhere", true, false, far_off, "Paint", none, true},
        {"another layer over the loss", false, false, over_loss, "Background", none, true},
        {"a merged copy over the loss", false, true, over_loss, "Background", none, false},
        {"a merged copy elsewhere", false, true, far_off, "Background", none, true},
        {"a merged copy with the layer hidden", false, true, over_loss, "Background",
         [](Document& d) { d.layers[1].visible = false; }, true},
        // Moved by part of a tile, the zeros may be anywhere the layer reaches now.
        {"the layer moved, a copy elsewhere", false, false, far_off, "Paint",
         [](Document& d) {
             // An offset of 37 and 11 mixes pixels of neighbouring tiles into new ones, so the
             // loss can no longer be tied to one tile and even a far-off copy is refused.
             raster::TiledImage& img = *d.layers[1].content_image();
             img = img.offset_copy(37, 11);
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new folder and pool for each case keeps one case's loss out of the next. Declared
        // first in the loop body, the folder is also the last to be destroyed, after the pool and
        // the rig that use it.
        test_support::TempFolder scratch;
        const auto pool = raster::TilePool::create(1ULL << 34, scratch.path);
        Document d = photo_in(pool, 512);
        const std::uint32_t background = d.layers[0].id;
        const std::uint32_t paint =
            ops_test::add_pixel_layer(d, ops_test::noise_image(pool, {0, 0, 400, 400}, 2), "Paint");
        // Must come before the change below, so that the layer is moved or hidden with its tile
        // already lost.
        test_support::lose_to_scratch(*pool, d.layers[1].content_image()->tile({0, 0}));
        c.change(d);
        Rig r;
        Editor::Tab& tab =
            r.open(std::move(d), std::string_view(c.active) == "Paint" ? paint : background);
        if (!c.selected.empty()) {
            Selection sel = TiledImage::new_selection(pool);
            sel.write_buffer(
                c.selected.x0, c.selected.y0,
                raster::FloatBuffer::filled(c.selected.width(), c.selected.height(), 1, 1.0f));
            tab.selection = sel;
        }

        r.editor->command_roads().copy_to_clipboard(c.cut, c.merged);
        EXPECT_EQ(r.clipboard.puts.size(), c.copied ? 1u : 0u);
        EXPECT_EQ(r.encoded.size(), c.copied ? 1u : 0u);
        // A step is added only by a cut that went through. A refused cut leaves the layer as it
        // was, since clearing pixels that never reached the clipboard would lose them.
        EXPECT_EQ(tab.steps.size(), c.cut && c.copied ? 2u : 1u);
        if (c.copied) {
            EXPECT_TRUE(r.toasts.shown.empty());
        } else {
            ASSERT_EQ(r.toasts.shown.size(), 1u);
            EXPECT_TRUE(r.toasts.shown[0].sticky);
            EXPECT_EQ(r.toasts.shown[0].text,
                      "Some of these pixels could not be read back from the scratch file, so "
                      "nothing was copied. Select another area, or undo to a step from before they "
                      "were lost.");
        }
    }
}

// A selection read back as zeros would copy as nothing selected, and its bounds miss what was:
// the copy refuses, even where the copied rect does not reach the lost tile.
TEST(CopySelection, ASelectionLostToTheScratchFileCopiesNothing) {
    test_support::TempFolder scratch;
    const auto pool = raster::TilePool::create(1ULL << 34, scratch.path);
    Document d = photo_in(pool, 300);
    const std::uint32_t id = d.layers[0].id;
    Selection sel = TiledImage::new_selection(pool);
    sel.write_buffer(10, 10, raster::FloatBuffer::filled(100, 100, 1, 1.0f));
    // This second patch lies in tile (1, 1) and stays readable. With tile (0, 0) lost, the
    // selection would seem to span just 280 to 290, and a cut would quietly take that small square
    // instead of both areas.
    sel.write_buffer(280, 280, raster::FloatBuffer::filled(10, 10, 1, 1.0f));
    test_support::lose_to_scratch(*pool, sel.tile({0, 0}));
    Rig r;
    Editor::Tab& tab = r.open(std::move(d), id);
    tab.selection = sel;
    r.editor->command_roads().copy_to_clipboard(true, false);
    EXPECT_TRUE(r.clipboard.puts.empty());
    EXPECT_EQ(tab.steps.size(), 1u);
    EXPECT_EQ(r.toasts.shown.size(), 1u);
}

TEST(FillSelection, ColoursAndRefusals) {
    struct Case {
        FillSource source;
        std::vector<float> want;
    };
    // Sources 0 and 1 are the main and the second colour, 2 is black, 3 white and 4 mid grey. The
    // unknown value 7 gives the same grey as 4.
    const Case cases[] = {{0, {0.1f, 0.2f, 0.3f, 1}}, {1, {0.9f, 0.8f, 0.7f, 1}},
                          {2, {0, 0, 0, 1}},          {3, {1, 1, 1, 1}},
                          {4, {0.5f, 0.5f, 0.5f, 1}}, {7, {0.5f, 0.5f, 0.5f, 1}}};
    for (const Case& c : cases) {
        Rig r;
        CanvasToolsTesting::tool_state(*r.editor).set_main_colour({0.1f, 0.2f, 0.3f});
        CanvasToolsTesting::tool_state(*r.editor).set_second_colour({0.9f, 0.8f, 0.7f});
        Document d = ops_test::document(4, 4);
        // An empty layer: a pixel with alpha 1 afterwards can only come from the fill, and (0, 0),
        // outside the selection, must still be transparent.
        const std::uint32_t id = ops_test::add_pixel_layer(
            d, TiledImage::new_layer_image(ops_test::pool(), ColourMode::rgb,
                                           raster::SampleDepth::f32));
        Editor::Tab& tab = r.open(std::move(d), id);
        tab.selection = ops_test::selection_with({1, 1, 3, 3}, 1.0f);
        r.editor->command_roads().fill_selected_area(c.source, 1.0f);
        ASSERT_EQ(tab.steps.size(), 2u) << int(c.source);
        EXPECT_EQ(tab.steps.back().label, "Fill");
        const TiledImage& img = *tab.document().layers[0].content_image();
        expect_near(ops_test::pixel(img, 2, 2), c.want, 2e-3f);
        EXPECT_EQ(ops_test::pixel(img, 0, 0)[3], 0.0f);
    }
    Rig r;
    Document d = ops_test::document(4, 4);
    const std::uint32_t id = ops_test::add_pixel_layer(
        d, ops_test::image_with(ColourMode::rgb, {0, 0, 4, 4}, {1, 0, 0, 1}));
    Editor::Tab& tab = r.open(std::move(d), id);
    // With no selection there is no area to fill from its surroundings, so the command is refused
    // with a message and adds no step.
    r.editor->command_roads().fill_selected_area(fill_from_surroundings_source, 1.0f);
    EXPECT_EQ(tab.steps.size(), 1u);
    ASSERT_EQ(r.toasts.shown.size(), 1u);
    EXPECT_EQ(r.toasts.shown[0].text, ops::edit_refusal_text(EditRefusal::select_area_first));
}

TEST(AutoAdjust, ImproveAddsTwoLayersInOneStepThatTheToastTakesBack) {
    Rig r;
    Document d = ops_test::document(16, 16);
    TiledImage img = ops_test::image_with(ColourMode::rgb, {0, 0, 16, 16}, {0.3f, 0.35f, 0.4f, 1});
    // Gives the left half another tone than the right, so the picture is not one flat colour.
    img.write_buffer(0, 0, raster::FloatBuffer::filled(8, 16, 4, 0.45f));
    const std::uint32_t id = ops_test::add_pixel_layer(d, img);
    Editor::Tab& tab = r.open(std::move(d), id);
    std::vector<std::string> guide;
    r.editor->set_guide_step_report([&](std::string_view s) { guide.emplace_back(s); });
    const std::vector<float> before = composite_samples(tab.document());

    r.editor->command_roads().auto_correct(3);
    // Both adjustment layers arrive in a single step, so one undo removes them together.
    ASSERT_EQ(tab.steps.size(), 2u);
    EXPECT_EQ(tab.steps.back().label, "Auto improve");
    const auto& layers = tab.document().layers;
    ASSERT_EQ(layers.size(), 3u);
    for (std::size_t i = 1; i < 3; ++i) {
        EXPECT_TRUE(std::holds_alternative<raster::AdjustmentContent>(layers[i].kind));
        EXPECT_EQ(layers[i].name, "Auto improve");
    }
    EXPECT_EQ(tab.active_layer, layers[2].id);
    // Reported once for the whole command, not once for each of the two layers.
    EXPECT_EQ(guide, std::vector<std::string>{"tone"});
    ASSERT_EQ(r.toasts.shown.size(), 1u);
    EXPECT_FALSE(r.toasts.shown[0].sticky);
    EXPECT_EQ(r.toasts.shown[0].action_label, "Undo");
    // Runs the toast's Undo as a click would. The pixel layer becomes active again, and the
    // samples are compared without tolerance because undo returns to the stored document instead
    // of calculating backwards.
    r.toasts.shown[0].action();
    EXPECT_EQ(tab.document().layers.size(), 1u);
    EXPECT_EQ(tab.active_layer, id);
    EXPECT_EQ(composite_samples(tab.document()), before);
}

}  // namespace
}  // namespace layer_edit_test
}  // namespace corvel_app::editor
