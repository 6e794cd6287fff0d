// Live layers: creation, naming, rendering again, and the specs following canvas changes; and the
// layer operations that end a layer's live state.
#include <gtest/gtest.h>

#include "corvel_app/ops/layer_tree.h"
#include "corvel_app/ops_live/live_layers.h"
#include "corvel_app/ops_live/render.h"
#include "fixtures.h"
#include "l10n/live_texts.h"
#include "records/doc_extra.h"

namespace {

using namespace corvel_app::ops;
using live_test::make_doc;
using raster::Rect;

// Starts from the default spec, so each field not set here, the box width among them, keeps its
// default value. Size 30 halves exactly to 15 in the scaling test.
records::TextSpec text_spec(std::string s, double x = 150, double y = 40) {
    records::TextSpec t = records::default_text_spec();
    t.text = std::move(s);
    t.font = "DejaVu Sans";
    t.size = 30;
    t.x = x, t.y = y;
    return t;
}

// The edges lie on whole pixels and no stroke is set, so the rendered bounds must equal the
// corners exactly.
records::ShapeSpec shape_spec() {
    records::ShapeSpec s;
    s.kind = records::ShapeKind::rect;
    s.x0 = 10, s.y0 = 10, s.x1 = 50, s.y1 = 30;
    s.fill = records::Rgb{1, 0, 0};
    return s;
}

// The name comes from the first line alone: "Hello\r\nworld" loses both line end characters, and
// an empty or blank first line gives "Text" instead of moving on to the second line. The last case
// holds multi-byte UTF-8 characters, which must come through byte for byte.
TEST(LiveLayers, TextLayerNames) {
    struct Case {
        std::string text, name;
    };
    const std::string fifty(50, 'a');
    for (const Case& c :
         {Case{"Hello\r\nworld", "Hello"}, Case{"\nsecond", "Text"}, Case{"   \nx", "Text"},
          Case{fifty, std::string(40, 'a')}, Case{"", "Text"},
          Case{"\xC3\xA9t\xC3\xA9 \xE2\x82\xAC", "\xC3\xA9t\xC3\xA9 \xE2\x82\xAC"}})
        EXPECT_EQ(text_layer_name(c.text), c.name) << c.text;
}

TEST(LiveLayers, AddAndRenderAgain) {
    auto doc = make_doc(300, 200);
    const auto tid = add_text_layer(doc, std::nullopt, text_spec("Hi there"));
    ASSERT_TRUE(tid.ok());
    // Unlike add_text_layer, this returns the bare id, with no result to check first. Passing the
    // text layer's id puts the shape directly above it, and later entries in doc.layers lie
    // higher.
    const std::uint32_t sid = add_shape_layer(doc, *tid, shape_spec());
    ASSERT_EQ(doc.layers.size(), 2u);
    EXPECT_EQ(doc.layers[0].id, *tid);  // the shape went above the text
    EXPECT_EQ(doc.layers[1].id, sid);
    EXPECT_EQ(doc.layers[0].name, "Hi there");
    EXPECT_EQ(doc.layers[1].name, "Shape");
    ASSERT_TRUE(std::holds_alternative<raster::TextContent>(doc.layers[0].kind));
    EXPECT_EQ(std::get<raster::TextContent>(doc.layers[0].kind).text, "Hi there");
    const auto sx = records::read_layer_extra(doc.layers[1].kept_blocks);
    ASSERT_TRUE(sx && sx->shape && !sx->text);
    // Bounds are half-open: column 50 and row 30 are the first ones without pixels.
    EXPECT_EQ(doc.layers[1].content_image()->content_bounds(), (Rect{10, 10, 50, 30}));

    // A new shape spec: new pixels, the spec replaced, unknown keys of the record kept.
    {
        raster::Layer& l = doc.layers[1];
        // This is a local copy of the record, so the added key reaches the layer only through
        // write_layer_extra below.
        records::LayerExtra extra = *records::read_layer_extra(l.kept_blocks);
        extra.other["keep"] = 5;
        records::write_layer_extra(l, extra);
    }
    records::ShapeSpec moved = shape_spec();
    // Both corners move by the same amount: 10 + 100 and 10 + 50 give 110, 60, and 50 + 100 and 30
    // + 50 give 150, 80.
    offset_shape_spec(moved, 100, 50);
    ASSERT_TRUE(rerender_shape_layer(doc, sid, moved).ok());
    EXPECT_EQ(doc.layers[1].content_image()->content_bounds(), (Rect{110, 60, 150, 80}));
    const auto after = records::read_layer_extra(doc.layers[1].kept_blocks);
    ASSERT_TRUE(after && after->shape);
    EXPECT_EQ(after->shape->x0, 110);
    // The default of 0 makes a lost key fail here, since the stored value is 5.
    EXPECT_EQ(after->other.value("keep", 0), 5);
    EXPECT_EQ(doc.layers[1].name, "Shape");

    // Refusals: gone and locked; the locked layer keeps its pixels.
    EXPECT_EQ(rerender_shape_layer(doc, 999, moved).error(), EditRefusal::choose_layer_first);
    doc.layers[1].locks.all = true;
    // The layer holds a shape, yet the text call answers with the lock and not with a complaint
    // about the kind.
    EXPECT_EQ(rerender_text_layer(doc, sid, text_spec("x")).error(), EditRefusal::layer_locked);
    EXPECT_EQ(edit_refusal_text(EditRefusal::layer_locked),
              "The layer is locked. Unlock it in the Layers tab first.");
    EXPECT_EQ(doc.layers[1].content_image()->content_bounds(), (Rect{110, 60, 150, 80}));
}

// Only the mode field is set here, so CMYK pixels can come from nowhere but rerender_live_layers,
// which draws each layer anew from its record.
TEST(LiveLayers, RenderAllAgainAfterAModeChange) {
    auto doc = make_doc(200, 100);
    const auto tid = add_text_layer(doc, std::nullopt, text_spec("Mode"));
    const std::uint32_t sid = add_shape_layer(doc, std::nullopt, shape_spec());
    // A record with both parts renders as text.
    {
        raster::Layer* l = doc.layer_by_id_mut(sid);
        records::LayerExtra both = *records::read_layer_extra(l->kept_blocks);
        // The layer was added as a shape. With a text part in its record too, the text wins and
        // the layer's kind becomes TextContent.
        both.text = text_spec("Both", 20, 50);
        records::write_layer_extra(*l, both);
    }
    doc.mode = raster::ColourMode::cmyk;
    rerender_live_layers(doc);
    for (const raster::Layer& l : doc.layers)
        EXPECT_EQ(l.content_image()->mode(), raster::ColourMode::cmyk);
    const raster::Layer* both = raster::find_layer_by_id(doc, sid);
    ASSERT_TRUE(std::holds_alternative<raster::TextContent>(both->kind));
    EXPECT_EQ(std::get<raster::TextContent>(both->kind).text, "Both");
    // The text's black, converted into CMYK.
    const raster::TiledImage& img = *raster::find_layer_by_id(doc, *tid)->content_image();
    const Rect tb = img.content_bounds();
    // The search below starts at pixel 0, so it needs at least one pixel to read.
    ASSERT_FALSE(tb.empty());
    const auto want = live_mode_colour(doc, {0, 0, 0});
    const auto px = img.read_rect(tb);
    // Finds the pixel with the highest alpha, because thin or edge pixels are only partly covered.
    // A CMYK pixel takes five floats, with alpha at offset 4, and a tie keeps the earlier pixel.
    std::size_t best = 0;
    for (std::size_t i = 0; i < px.width * px.height; ++i)
        if (px.data[i * 5 + 4] > px.data[best * 5 + 4]) best = i;
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(px.data[best * 5 + c], want[c], 0.003f) << c;
}

// The three transforms add up on one document, so each group of expected values starts from the
// result of the group before it.
TEST(LiveLayers, SpecsFollowCropAndScale) {
    auto doc = make_doc(400, 300);
    records::TextSpec t = text_spec("Crop", 150, 60);
    t.width = 200;
    const auto tid = add_text_layer(doc, std::nullopt, t);
    records::ShapeSpec s = shape_spec();
    s.radius = 4;
    s.stroke_width = 6;
    s.path = "M10,10 L50,10 L50,30 Z";
    const std::uint32_t sid = add_shape_layer(doc, std::nullopt, s);
    records::DocExtra guides;
    // The flag picks the axis a guide follows: the true one moves with x, 120 - 100 = 20, and the
    // false one with y, 90 - 20 = 70.
    guides.guides = {{true, 120}, {false, 90}};
    records::store_doc_extra(doc, guides);

    // Crop 100 pixels off the left and 20 off the top.
    transform_vector_layers(doc, -100, -20, 1, 1);
    // Reads the record afresh on each call and returns a copy, so every check sees the state after
    // the latest transform.
    auto text_of = [&] {
        return *records::read_layer_extra(raster::find_layer_by_id(doc, *tid)->kept_blocks)->text;
    };
    auto shape_of = [&] {
        return *records::read_layer_extra(raster::find_layer_by_id(doc, sid)->kept_blocks)->shape;
    };
    EXPECT_EQ(text_of().x, 50);
    EXPECT_EQ(text_of().y, 40);
    // 10 - 100 = -90: corners left of the canvas are kept as they are and not cut to 0.
    EXPECT_EQ(shape_of().x0, -90);
    // Each coordinate pair in the path moves like the corners: 50,30 becomes -50,10.
    EXPECT_EQ(*shape_of().path, "M-90,-10 L-50,-10 L-50,10 Z");
    auto g = records::doc_extra(doc).guides;
    ASSERT_EQ(g.size(), 2u);
    EXPECT_EQ(g[0].at, 20);
    EXPECT_EQ(g[1].at, 70);

    // Half the size: anchor, size and box width halve.
    transform_vector_layers(doc, 0, 0, 0.5, 0.5);
    EXPECT_EQ(text_of().x, 25);
    EXPECT_EQ(text_of().size, 15);
    EXPECT_EQ(*text_of().width, 100);
    EXPECT_EQ(shape_of().radius, 2);
    EXPECT_EQ(shape_of().stroke_width, 3);
    EXPECT_EQ(*shape_of().path, "M-45,-5 L-25,-5 L-25,5 Z");

    // (2, 1) keeps the size (the smaller factor).
    transform_vector_layers(doc, 0, 0, 2, 1);
    // The factor for the size is min(2, 1) = 1, so 15 stays, while the anchor follows the
    // horizontal factor: 25 * 2 = 50.
    EXPECT_EQ(text_of().size, 15);
    EXPECT_EQ(text_of().x, 50);

    // An unreadable path stays as it is.
    records::ShapeSpec bad = shape_spec();
    bad.path = "nonsense";
    offset_shape_spec(bad, 5, 5);
    EXPECT_EQ(*bad.path, "nonsense");
    // The corners still move, 10 + 5 = 15, even though the path could not follow.
    EXPECT_EQ(bad.x0, 15);
}

TEST(LiveLayers, TooLargeTextIsRefused) {
    // As wide as a picture may be: a line of 200 wide letters at size 2000 passes it.
    auto doc = make_doc(300000, 100);
    records::TextSpec t = text_spec(std::string(200, 'W'), 0, 0);
    // The line passes 300000 pixels once its letters average more than 300000 / 200 = 1500 pixels,
    // which is 0.75 of the size.
    t.size = 2000;
    const auto r = add_text_layer(doc, std::nullopt, t);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error(), EditRefusal::too_large);
    EXPECT_EQ(edit_refusal_text(EditRefusal::too_large), "That is too large.");
    // The refusal must come before anything is added, so no empty layer is left behind.
    EXPECT_TRUE(doc.layers.empty());
    // The same check with a small limit on a small picture.
    auto small = make_doc(200, 100);
    // Text and picture are the same in both calls, so only the limit in the last argument decides.
    EXPECT_FALSE(render_text_layer_checked(small, text_spec("Wide text here"), 50).ok());
    EXPECT_TRUE(render_text_layer_checked(small, text_spec("Wide text here"), 1000).ok());
}

TEST(LiveLayers, RasteriseAndRotateDropTheSpecs) {
    auto doc = make_doc(200, 100);
    const auto tid = add_text_layer(doc, std::nullopt, text_spec("Gone"));
    const std::uint32_t sid = add_shape_layer(doc, std::nullopt, shape_spec());
    ASSERT_TRUE(rasterize_layer(doc, sid).ok());
    EXPECT_FALSE(records::read_layer_extra(raster::find_layer_by_id(doc, sid)->kept_blocks));
    // Rasterising acts on the one layer named, so the text layer must still have its record before
    // the rotation.
    EXPECT_TRUE(records::read_layer_extra(raster::find_layer_by_id(doc, *tid)->kept_blocks));
    ASSERT_TRUE(rotate_by_degrees(doc, 30).ok());
    const raster::Layer* t = raster::find_layer_by_id(doc, *tid);
    EXPECT_FALSE(records::read_layer_extra(t->kept_blocks));
    // The kind outlives the record, so TextContent alone does not show that a layer is still live.
    EXPECT_TRUE(std::holds_alternative<raster::TextContent>(t->kind));
}

}  // namespace
