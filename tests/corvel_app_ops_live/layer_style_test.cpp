// Layer styles: margins and offsets, the layers made (names, order, clipping, marks, blend
// modes), the pixels of a shadow, and the refusals.
#include <gtest/gtest.h>

#include "corvel_app/ops_live/layer_style.h"
#include "fixtures.h"
#include "records/layer_extra.h"

namespace {

using namespace corvel_app::ops;
using live_test::make_doc;
using raster::Layer;
using raster::Rect;

// An opaque white rectangle. The four channels fit an RGB document only, and the id is the
// caller's choice: next_layer_id is not moved, so tests set it past their own ids before applying
// a style, or new layers could repeat one.
Layer square_layer(const raster::Document& doc, std::uint32_t id, const std::string& name, Rect r) {
    raster::TiledImage img = raster::TiledImage::new_layer_image(doc.pool, doc.mode, doc.depth);
    raster::FloatBuffer b = raster::FloatBuffer::filled(r.width(), r.height(), 4, 1.0f);
    img.write_buffer(r.x0, r.y0, b);
    return Layer::make(id, name, raster::PixelContent{img});
}

// The drop shadow comes with the sheet's defaults; the other effects start unset there and are
// switched on here.
StyleEffects all_effects() {
    StyleEffects e = StyleEffects::sheet_defaults();
    e.inner_shadow = StyleEffects::inner_shadow_defaults();
    e.outer_glow = GlowEffect{};
    e.raised_edge = RaisedEdgeEffect{};
    e.outline = OutlineEffect{};
    e.colour_over = ColourOverEffect{};
    e.gradient_over = GradientOverEffect{};
    return e;
}

TEST(LayerStyle, MarginsAndOffsets) {
    StyleEffects colour_only;
    colour_only.colour_over = ColourOverEffect{};
    // An effect that stays inside the layer still gets the least margin, 4 + 2.
    EXPECT_EQ(style_margin(colour_only), 6u);
    EXPECT_EQ(style_margin(StyleEffects::sheet_defaults()), 46u);
    // The angle points to the light and the shadow falls away from it, with y running down: x =
    // -12 cos 120° = 6, y = 12 sin 120° = 10.39, rounded to 10. At angle 0 the light is on the
    // right and the shadow goes left.
    EXPECT_EQ(shadow_offset(120, 12), (std::array<int, 2>{6, 10}));
    EXPECT_EQ(shadow_offset(0, 10), (std::array<int, 2>{-10, 0}));
    StyleEffects huge;
    huge.outer_glow = GlowEffect{{1, 1, 1}, 1, 5000};
    // The glow's reach is held to 2000, to which the usual 2 is added.
    EXPECT_EQ(style_margin(huge), 2002u);
}

// The source sits inside a group, so its effect layers must join it among the group's children
// while the top level keeps its two layers.
TEST(LayerStyle, AllEffectsMakeNamedOrderedClippedLayers) {
    auto doc = make_doc(200, 150);
    doc.layers.push_back(square_layer(doc, 1, "bottom", {0, 0, 10, 10}));
    Layer group = Layer::make(2, "group", raster::GroupContent{});
    group.children()->push_back(square_layer(doc, 3, "Star", {50, 40, 90, 80}));
    doc.layers.push_back(std::move(group));
    doc.next_layer_id = 4;

    ASSERT_TRUE(apply_layer_style_effects(all_effects(), doc, 3u).ok());
    ASSERT_EQ(doc.layers.size(), 2u);
    const auto& kids = *doc.layers[1].children();
    // Bottom to top: three effects lie beneath the source, which is at index 3, and four above it
    // are clipped to it. The blends below follow the same order.
    const std::vector<std::string> names = {
        "Drop shadow (Star)", "Outer glow (Star)",    "Outline (Star)",      "Star",
        "Colour over (Star)", "Gradient over (Star)", "Inner shadow (Star)", "Raised edge (Star)"};
    ASSERT_EQ(kids.size(), names.size());
    const raster::BlendMode blends[] = {raster::BlendMode::multiply, raster::BlendMode::screen,
                                        raster::BlendMode::normal,   raster::BlendMode::normal,
                                        raster::BlendMode::normal,   raster::BlendMode::normal,
                                        raster::BlendMode::multiply, raster::BlendMode::overlay};
    std::vector<std::uint32_t> ids;
    for (std::size_t i = 0; i < kids.size(); ++i) {
        SCOPED_TRACE(names[i]);
        EXPECT_EQ(kids[i].name, names[i]);
        EXPECT_EQ(kids[i].blend, blends[i]);
        EXPECT_EQ(kids[i].clipped, i > 3);
        ids.push_back(kids[i].id);
        // The source is no effect layer, so the mark is not looked for on it.
        if (i == 3) continue;
        const auto extra = records::read_layer_extra(kids[i].kept_blocks);
        ASSERT_TRUE(extra.has_value());
        EXPECT_EQ(extra->other, (common::Json{{"effect", true}}));
        EXPECT_TRUE(kids[i].visible);
    }
    // Sorted because only the set matters, not which effect got which id: 3 is the source, and the
    // seven new layers take 4 to 10 from next_layer_id.
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, (std::vector<std::uint32_t>{3, 4, 5, 6, 7, 8, 9, 10}));
    // The two overlays are fill layers without pixels of their own; clipping gives them the
    // source's shape.
    EXPECT_TRUE(std::holds_alternative<raster::FillContent>(kids[4].kind));
    EXPECT_TRUE(std::holds_alternative<raster::FillContent>(kids[5].kind));
    // The raised edge covers the working rect (content grown by the margin of 46) but its rim.
    EXPECT_EQ(kids[7].content_image()->content_bounds(), (Rect{4, -6, 136, 126}));

    // Applying again adds a second set; the first stays.
    ASSERT_TRUE(apply_layer_style_effects(all_effects(), doc, 3u).ok());
    // The 8 layers from before and 7 more effects; the earlier effects are neither replaced nor
    // used as a source.
    EXPECT_EQ(doc.layers[1].children()->size(), 15u);
    // A top-level layer gets its effect layers at the top level.
    StyleEffects shadow = StyleEffects::sheet_defaults();
    ASSERT_TRUE(apply_layer_style_effects(shadow, doc, 1u).ok());
    // The defaults hold a single effect, so one layer is added, and it goes directly beneath its
    // source.
    EXPECT_EQ(doc.layers.size(), 3u);
    EXPECT_EQ(doc.layers[0].name, "Drop shadow (bottom)");
}

TEST(LayerStyle, ShadowPixels) {
    auto doc = make_doc(100, 100);
    doc.layers.push_back(square_layer(doc, 1, "sq", {40, 40, 60, 60}));
    doc.next_layer_id = 2;
    StyleEffects e;
    e.drop_shadow = ShadowEffect{{0, 0, 0}, 0.5f, 0, 10, 0};  // no blur, 10 to the left
    ASSERT_TRUE(apply_layer_style_effects(e, doc, 1u).ok());
    const raster::TiledImage& s = *doc.layers[0].content_image();
    // Angle 0 and distance 10 shift the square's 40 .. 60 to 30 .. 50 across and leave the rows
    // alone.
    EXPECT_EQ(s.content_bounds(), (Rect{30, 40, 50, 60}));
    // The effect's opacity is in the pixels' alpha. In 8 bits 0.5 is 127.5 steps, so the stored
    // value is half a step off; 0.6 of a step allows for that.
    EXPECT_NEAR(live_test::sample(s, 35, 50, 3), 0.5f, 0.6f / 255);
    EXPECT_FLOAT_EQ(live_test::sample(s, 35, 50, 0), 0.0f);

    // Without an alpha channel the mask is 1 over the whole working rect.
    auto flat = make_doc(100, 100);
    raster::TiledImage img(flat.pool, raster::ColourMode::rgb, raster::SampleDepth::u8, 0, 0.0f);
    img.write_buffer(40, 40, raster::FloatBuffer::filled(20, 20, 3, 0.5f));
    flat.layers.push_back(Layer::make(1, "flat", raster::PixelContent{img}));
    flat.next_layer_id = 2;
    // The shifted mask would span 18 .. 62, but nothing is kept left of the working rect, so it
    // starts at 28.
    ASSERT_TRUE(apply_layer_style_effects(e, flat, 1u).ok());
    // Working rect 28 .. 72 (margin max(0 + 10, 4) + 2 = 12); moved left by 10 within it.
    EXPECT_EQ(flat.layers[0].content_image()->content_bounds(), (Rect{28, 28, 62, 72}));
}

TEST(LayerStyle, FillLayerSourceUsesTheWholePicture) {
    auto doc = make_doc(60, 40);
    doc.layers.push_back(Layer::make(
        1, "fill",
        raster::FillContent{std::make_shared<const raster::Fill>(raster::SolidFill{{1, 0, 0}})}));
    doc.next_layer_id = 2;
    StyleEffects e;
    e.outline = OutlineEffect{};
    ASSERT_TRUE(apply_layer_style_effects(e, doc, 1u).ok());
    // Margin 2 + 6 + 2 = 10 around the picture; the outline reaches part of it.
    const Rect b = doc.layers[0].content_image()->content_bounds();
    // The two checks bracket the result instead of fixing it: no further out than the working
    // rect, no smaller than the picture.
    EXPECT_TRUE((Rect{-10, -10, 70, 50}).contains(b));
    EXPECT_TRUE(b.contains({0, 0, 60, 40}));
}

TEST(LayerStyle, Refusals) {
    auto doc = make_doc(100, 100);
    doc.layers.push_back(square_layer(doc, 1, "sq", {10, 10, 20, 20}));
    doc.layers.push_back(Layer::make(2, "g", raster::GroupContent{}));
    doc.layers.push_back(Layer::make(3, "adj", raster::AdjustmentContent{}));
    doc.layers.push_back(Layer::make(
        4, "empty",
        raster::PixelContent{raster::TiledImage::new_layer_image(doc.pool, doc.mode, doc.depth)}));
    doc.next_layer_id = 5;
    const StyleEffects on = StyleEffects::sheet_defaults();
    struct Case {
        StyleEffects e;
        std::optional<std::uint32_t> id;
        EditRefusal why;
    };
    // Two cases end in nothing_to_change for different reasons: no effect is switched on, or the
    // layer has no painted pixels to take a shape from.
    for (const Case& c : {Case{on, std::nullopt, EditRefusal::choose_layer_first},
                          Case{StyleEffects{}, 1u, EditRefusal::nothing_to_change},
                          Case{on, 99u, EditRefusal::choose_layer_first},
                          Case{on, 2u, EditRefusal::group_has_no_pixels},
                          Case{on, 3u, EditRefusal::adjustment_layer},
                          Case{on, 4u, EditRefusal::nothing_to_change}}) {
        const auto r = apply_layer_style_effects(c.e, doc, c.id);
        ASSERT_FALSE(r.ok());
        EXPECT_EQ(r.error(), c.why);
        // A refusal must leave no half-made effect layers behind.
        EXPECT_EQ(doc.layers.size(), 4u);
    }
    // More than 80,000,000 pixels in the working rect.
    auto big = make_doc(100, 100);
    raster::TiledImage img = raster::TiledImage::new_layer_image(big.pool, big.mode, big.depth);
    // Two lone pixels in opposite corners stretch the content bounds to 10,000 by 10,000, which is
    // 100,000,000 pixels before any margin, while hardly anything is stored. The canvas is only
    // 100 by 100, so it is the layer's content that counts.
    img.write_buffer(0, 0, raster::FloatBuffer::filled(1, 1, 4, 1.0f));
    img.write_buffer(9999, 9999, raster::FloatBuffer::filled(1, 1, 4, 1.0f));
    big.layers.push_back(Layer::make(1, "wide", raster::PixelContent{img}));
    const auto r = apply_layer_style_effects(on, big, 1u);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error(), EditRefusal::too_large);
    EXPECT_EQ(big.layers.size(), 1u);
}

}  // namespace

namespace {

TEST(LayerStyle, EffectPixelsAroundASquare) {
    auto doc = make_doc(200, 200);
    doc.layers.push_back(square_layer(doc, 1, "sq", {60, 60, 140, 140}));
    doc.next_layer_id = 2;
    ASSERT_TRUE(apply_layer_style_effects(all_effects(), doc, 1u).ok());
    // Finds an effect layer by its made name. It is asked only for layers with pixels, not for the
    // two fill overlays, and the reference stays good as long as doc's layers are not changed.
    auto layer = [&](const std::string& name) -> const raster::TiledImage& {
        for (const Layer& l : doc.layers)
            if (l.name == name + " (sq)") return *l.content_image();
        // Marks the test as failed but lets it run on, so some image has to be returned.
        ADD_FAILURE() << name;
        return *doc.layers[0].content_image();
    };
    auto alpha = [&](const std::string& name, int x, int y) {
        return live_test::sample(layer(name), x, y, 3);
    };
    // The outline hugs the edge and fades out within its width.
    EXPECT_GT(alpha("Outline", 58, 100), 0.9f);
    // The square's left edge is at 60: x = 58 lies 2 pixels outside it and x = 48 lies 12 outside.
    EXPECT_LT(alpha("Outline", 48, 100), 0.05f);
    // The glow reaches further out than the outline.
    EXPECT_GT(alpha("Outer glow", 48, 100), 0.1f);
    EXPECT_GT(alpha("Outer glow", 48, 100), alpha("Outline", 48, 100));
    // The inner shadow darkens inside along the edges it falls from (offset right and down).
    EXPECT_GT(alpha("Inner shadow", 62, 100), alpha("Inner shadow", 137, 100));
    // The centre is 40 pixels from the nearest edge, beyond the shadow's reach.
    EXPECT_LT(alpha("Inner shadow", 100, 100), 0.05f);
    // The raised edge is neutral grey on flat areas and lit on one side of the edge.
    const raster::TiledImage& edge = layer("Raised edge");
    // The layer is blended with overlay, where 0.5 leaves what lies beneath unchanged. The grey
    // has to be that close because the layer is opaque here.
    EXPECT_NEAR(live_test::sample(edge, 100, 100, 0), 0.5f, 0.01f);
    EXPECT_FLOAT_EQ(live_test::sample(edge, 100, 100, 3), 1.0f);
    // Compares the left and right edges by absolute difference, so the test does not depend on
    // which of them is the lit one.
    EXPECT_GT(std::abs(live_test::sample(edge, 60, 100, 0) - live_test::sample(edge, 140, 100, 0)),
              0.2f);
}

}  // namespace
