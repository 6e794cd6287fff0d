/*
 * Checks colour range weights, mask contrast, adding and applying layer masks, how lost tiles
 * carry through edits, and the wording of refusals. The colour range tests feed single colours to
 * the weight function, then run a selection over a composited document. The mask tests look at the
 * pixels, settings and shared tiles an edit leaves behind. The lost-tile test repeats the same
 * edits with a damaged and an intact selection and expects the loss to show in the first result
 * alone.
 */
#include "corvel_app/ops/masks.h"

#include <gtest/gtest.h>

#include <functional>

#include "corvel_app/ops/patch.h"
#include "corvel_app/ops/tile_ops.h"
#include "fixtures.h"
#include "l10n/edit_texts.h"
#include "raster/composite.h"
#include "raster/tile_pool.h"
#include "support/lost_tile.h"
#include "support/temp_folder.h"

using namespace corvel_app::ops;
using namespace ops_test;
using raster::ColourMode;

namespace {

// k is the width that colour_range_width makes from a tolerance, so a tolerance of 40 is passed as
// 0.4. The pixel is opaque unless a is given.
float weight(std::uint8_t kind, float k, float r, float g, float b, bool invert = false,
             float a = 1) {
    return colour_range_weight({kind, k, true, invert}, r, g, b, a);
}

// An RGB colour of hue h degrees with saturation s and value v.
std::array<float, 3> hsv(float h, float s, float v) {
    // c is the gap between the largest and smallest channel, x the middle channel before the
    // common offset m is added. For h = 27, s = 1 and v = 1, hp is 0.45, c is 1, x is 0.45 and m
    // is 0, giving (1, 0.45, 0).
    const float c = v * s, hp = h / 60.0f, x = c * (1 - std::fabs(std::fmod(hp, 2.0f) - 1));
    float r = 0, g = 0, b = 0;
    if (hp < 1)
        r = c, g = x;
    else if (hp < 2)
        r = x, g = c;
    else if (hp < 3)
        g = c, b = x;
    else if (hp < 4)
        g = x, b = c;
    else if (hp < 5)
        r = x, b = c;
    else
        r = c, b = x;
    const float m = v - c;
    return {r + m, g + m, b + m};
}

}  // namespace

TEST(ColourRange, HueRanges) {
    const float k = colour_range_width(40);
    EXPECT_FLOAT_EQ(k, 0.4f);
    struct Case {
        float hue, s, want;
    };
    // Reds at tolerance 40: full within 12 degrees, none from 42 on, S = 0.2 at most 0.6.
    const Case reds[] = {{0, 1, 1},  {12, 1, 1}, {348, 1, 1},    {27, 1, 0.5f},
                         {42, 1, 0}, {60, 1, 0}, {0, 0.2f, 0.6f}};
    // Hue 27 is halfway down the slope between 12 and 42 degrees: (42 - 27) / 30 = 0.5. Hue 348
    // lies 12 degrees from red the other way round the circle, so it still counts in full.
    for (const Case& c : reds) {
        const auto p = hsv(c.hue, c.s, 1);
        EXPECT_NEAR(weight(1, k, p[0], p[1], p[2]), c.want, 1e-4) << c.hue << " s " << c.s;
    }
    const auto blue = hsv(240, 1, 0.8f);
    EXPECT_NEAR(weight(5, 1, blue[0], blue[1], blue[2]), 1, 1e-6);
    EXPECT_NEAR(weight(3, 1, blue[0], blue[1], blue[2]), 0, 1e-6);
    // A grey pixel has no hue: every hue range gives 0.
    for (std::uint8_t kind = 1; kind <= 6; ++kind)
        EXPECT_EQ(weight(kind, 2, 0.5f, 0.5f, 0.5f), 0.0f);
    EXPECT_GT(weight(8, 1, 0.5f, 0.5f, 0.5f), 0.99f);
}

// Equal channels give a grey whose brightness Y is the channel value itself, so the table can
// state Y directly. 0.275 lies halfway between 0.2 and 0.35: 0.075 / 0.15 = 0.5.
TEST(ColourRange, ToneRangesSkinAndTolerance) {
    // Midtones at k = 1: full for 0.35 <= Y <= 0.65, none from 0.3 away.
    for (auto [y, want] : {std::pair{0.35f, 1.0f},
                           {0.65f, 1.0f},
                           {0.5f, 1.0f},
                           {0.2f, 0.0f},
                           {0.8f, 0.0f},
                           {0.275f, 0.5f}})
        EXPECT_NEAR(weight(11, 1, y, y, y), want, 1e-5) << y;
    EXPECT_NEAR(weight(10, 1, 0.9f, 0.9f, 0.9f), 1.0f, 1e-6);
    EXPECT_NEAR(weight(12, 1, 0.1f, 0.1f, 0.1f), 1.0f, 1e-6);
    EXPECT_NEAR(weight(9, 1, 0.0f, 0.0f, 0.0f), 1.0f, 1e-6);
    EXPECT_NEAR(weight(7, 1, 1.0f, 1.0f, 1.0f), 1.0f, 1e-6);
    // Skin tones.
    const auto a = hsv(22, 0.5f, 0.8f), b = hsv(22, 0.1f, 0.8f), c = hsv(22, 0.1f, 0.2f);
    EXPECT_NEAR(weight(13, 1, a[0], a[1], a[2]), 1.0f, 1e-4);
    EXPECT_NEAR(weight(13, 1, b[0], b[1], b[2]), 0.3f, 1e-4);
    // The weak saturation alone leaves 0.3, as in the line above; the low value of 0.2 brings a
    // further factor of 0.4, and 0.3 * 0.4 = 0.12.
    EXPECT_NEAR(weight(13, 1, c[0], c[1], c[2]), 0.12f, 1e-4);
    // The tolerance is held to 5 .. 200.
    EXPECT_EQ(colour_range_width(1), colour_range_width(5));
    EXPECT_EQ(colour_range_width(300), colour_range_width(200));
    EXPECT_EQ(colour_range_width(NAN), 0.05f);
    // Inverting never selects transparent pixels; other kinds give 0.
    EXPECT_EQ(weight(1, 1, 0, 0, 0, true, 0.0f), 0.0f);
    // Black has weight 0 for kind 1, so inverting gives 1, which alpha then scales: 1 * 0.5 = 0.5.
    EXPECT_EQ(weight(1, 1, 0, 0, 0, true, 0.5f), 0.5f);
    EXPECT_EQ(weight(0, 1, 1, 0, 0), 0.0f);
    EXPECT_EQ(weight(14, 1, 1, 0, 0), 0.0f);
    EXPECT_EQ(weight(10, 1, NAN, NAN, NAN), 0.0f);
}

TEST(ColourRange, SelectionOverTheDocument) {
    raster::Document d = document(300, 40);
    add_pixel_layer(d, image_with(ColourMode::rgb, {0, 0, 150, 40}, {1, 0, 0, 1}));
    const auto comp = raster::composite_all(d);
    const auto sel = colour_range_selection(d, comp, {1, 1, true, false});
    EXPECT_EQ(sel.content_bounds(), (raster::Rect{0, 0, 150, 40}));
    EXPECT_EQ(pixel(sel, 10, 10)[0], 1.0f);
    EXPECT_EQ(pixel(sel, 200, 10)[0], 0.0f);
    // Inverting clears the red left half, and the empty right half stays at 0 because its alpha is
    // 0.
    const auto inv = colour_range_selection(d, comp, {1, 1, true, true});
    EXPECT_EQ(pixel(inv, 10, 10)[0], 0.0f);
    EXPECT_EQ(pixel(inv, 200, 10)[0], 0.0f);  // transparent stays unselected
}

TEST(MaskEdgeContrast, ThresholdAndStretch) {
    auto plane = raster::TiledImage::new_mask(pool());
    raster::FloatBuffer b = raster::FloatBuffer::filled(3, 1, 1, 0);
    b.data = {0.6f, 0.45f, 0.5f};
    plane.write_buffer(0, 0, b);
    plane.put_tile(3, 3, std::vector<float>(raster::tile_pixels, 0.2f));
    const auto before = plane;
    // An amount this close to 1 acts as a hard threshold at one half. The stretch formula used
    // further down would have a gain of about 4 here and leave 0.6 at 0.9 instead of 1.
    const auto t = mask_edge_contrast(plane, 1.0000005f);
    EXPECT_EQ(pixel(t, 0, 0)[0], 1.0f);
    EXPECT_EQ(pixel(t, 1, 0)[0], 0.0f);
    EXPECT_EQ(pixel(t, 2, 0)[0], 1.0f);
    EXPECT_EQ(t.tile_count(), 1u);  // the tile of 0.2 became empty
    const auto s = mask_edge_contrast(plane, 1.1f);
    // 0.6 becomes 0.94 and 0.45 becomes 0.28, from the samples as 8 bits hold them.
    for (int x : {0, 1}) {
        // Read back from the plane because 8 bits cannot hold 0.45: it is stored as 115 / 255 =
        // 0.451, and the gain of 4.4 would enlarge that difference past the tolerance.
        const float in = pixel(plane, x, 0)[0];
        EXPECT_NEAR(pixel(s, x, 0)[0], (in - 0.5f) * 1.1f * 4 + 0.5f, 0.5f / 255) << x;
    }
    EXPECT_NEAR(pixel(s, 0, 0)[0], 0.94f, 2.0f / 255);
    EXPECT_TRUE(plane.shares_tiles_with(before));
}

TEST(LayerMask, AddReplaceAndRefuse) {
    raster::Document d = document(20, 20);
    const auto id = add_pixel_layer(d, image_with(ColourMode::rgb, {0, 0, 20, 20}, {1, 1, 1, 1}));
    EXPECT_EQ(add_layer_mask(d, 77, RevealAll{}).error(), EditRefusal::choose_layer_first);
    ASSERT_TRUE(add_layer_mask(d, id, HideAll{}).ok());
    EXPECT_EQ(pixel(d.layer_by_id_mut(id)->mask->image, 5, 5)[0], 0.0f);
    // Moves both settings off their defaults, so the next call shows that replacing a mask resets
    // them along with the image.
    d.layer_by_id_mut(id)->mask->density = 0.3f;
    d.layer_by_id_mut(id)->mask->linked = false;
    const auto sel = selection_with({0, 0, 10, 10}, 1.0f);
    ASSERT_TRUE(add_layer_mask(d, id, sel).ok());
    const auto& m = *d.layer_by_id_mut(id)->mask;
    EXPECT_TRUE(m.image.shares_tiles_with(sel));
    EXPECT_EQ(m.density, 1.0f);
    EXPECT_TRUE(m.enabled && m.linked);
    d.layer_by_id_mut(id)->locks.all = true;
    EXPECT_EQ(add_layer_mask(d, id, RevealAll{}).error(), EditRefusal::layer_locked);
    EXPECT_TRUE(d.layer_by_id_mut(id)->mask->image.shares_tiles_with(sel));
}

TEST(LayerMask, ApplyBurnsTheMaskIntoAlpha) {
    raster::Document d = document(600, 20);
    const auto id =
        add_pixel_layer(d, image_with(ColourMode::rgb, {0, 0, 20, 20}, {0.2f, 0.4f, 0.6f, 1}));
    EXPECT_EQ(apply_layer_mask(d, id).error(), EditRefusal::nothing_to_change);
    auto mask = selection_with({0, 0, 10, 20}, 1.0f);
    mask.put_tile(2, 0,
                  std::vector<float>(raster::tile_pixels, 1.0f));  // where the layer has nothing
    ASSERT_TRUE(add_layer_mask(d, id, mask).ok());
    ASSERT_TRUE(apply_layer_mask(d, id).ok());
    const auto* l = raster::find_layer_by_id(d, id);
    EXPECT_FALSE(l->mask);
    EXPECT_EQ(pixel(*l->content_image(), 5, 5), (std::vector<float>{0.2f, 0.4f, 0.6f, 1}));
    EXPECT_EQ(pixel(*l->content_image(), 15, 5)[3], 0.0f);
    // The mask's extra tile lies where the layer has no pixels, and applying it there must not
    // create an empty tile, so the count stays at one.
    EXPECT_EQ(l->content_image()->tile_count(), 1u);
}

// What a mask or a selection that lost a tile to the scratch file shapes keeps the loss: pixels
// the mask was burnt into, a selection by colour of the picture, a fill, a patch or a clear of
// the selected pixels. The same from a mask or selection that lost nothing carries nothing.
TEST(LostTiles, WhatALostMaskOrSelectionShapesCarriesTheLoss) {
    using Shape = std::function<bool(raster::Document&, const raster::TiledImage&)>;
    const auto pixels_of = [](raster::Document& d) -> const raster::TiledImage& {
        return *d.layers.front().content_image();
    };
    const struct {
        const char* name;
        Shape shape;  // whether what the mask or selection made carries a loss
    } cases[] = {
        {"a mask burnt into the pixels",
         [&](raster::Document& d, const raster::TiledImage& sel) {
             return apply_mask_kernel(pixels_of(d), sel).has_lost_tile();
         }},
        {"a selection by colour of a layer's pixels",
         [&](raster::Document& d, const raster::TiledImage& sel) {
             // The loss has to survive two steps here: the mask shapes the composite, and the
             // selection is then computed from that composite.
             d.layers.front().mask = raster::Mask{sel, 1.0f, true, true};
             return colour_range_selection(d, raster::composite_all(d), {1, 1, true, false})
                 .has_lost_tile();
         }},
        {"the selection filled",
         [&](raster::Document& d, const raster::TiledImage& sel) {
             EXPECT_TRUE(fill_layer_area(d, 1, false, &sel, {1, 0, 0}, 1).ok());
             return pixels_of(d).has_lost_tile();
         }},
        {"the selection patched from beside it",
         [&](raster::Document& d, const raster::TiledImage& sel) {
             EXPECT_TRUE(patch_area(d, 1, sel, 20, 10).ok());
             return pixels_of(d).has_lost_tile();
         }},
        {"shadows lifted inside the selection",
         [&](raster::Document& d, const raster::TiledImage& sel) {
             EXPECT_TRUE(
                 apply_adjustment_to_layer(d, 1, &sel, records::adjust::ShadowsHighlights{60, 0})
                     .ok());
             return pixels_of(d).has_lost_tile();
         }},
        {"the selected pixels cleared",
         [&](raster::Document& d, const raster::TiledImage& sel) {
             EXPECT_TRUE(clear_selected_pixels(d, 1, false, &sel).ok());
             return pixels_of(d).has_lost_tile();
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Declared ahead of the pool, so it is destroyed after the local pool handle and the
        // folder outlasts the images made in this round.
        test_support::TempFolder scratch;
        const auto pool = raster::TilePool::create(1ULL << 34, scratch.path);
        const auto picture = [&] {
            raster::Document d = document(300, 300, ColourMode::rgb, raster::SampleDepth::u8);
            d.pool = pool;
            d.layers.push_back(raster::Layer::make(
                1, "Paint", raster::PixelContent{noise_image(pool, {0, 0, 300, 300}, 5)}));
            d.next_layer_id = 2;
            return d;
        };
        const auto selection = [&] {
            raster::TiledImage sel = raster::TiledImage::new_mask(pool);
            sel.write_buffer(0, 0, raster::FloatBuffer::filled(300, 300, 1, 0.5f));
            return sel;
        };
        // Two separate calls, so the selections do not share the tile that is lost next. With
        // shared tiles the intact one would be damaged too.
        const raster::TiledImage lost = selection(), sound = selection();
        test_support::lose_to_scratch(*pool, lost.tile({0, 0}));
        // Two documents, because several shapes edit the picture in place and a loss left by the
        // first would spoil the second check.
        raster::Document a = picture(), b = picture();
        EXPECT_TRUE(c.shape(a, lost));
        EXPECT_FALSE(c.shape(b, sound));
    }
}

TEST(EditTexts, CompleteAndMapped) {
    l10n::set_ui_language(1);
    EXPECT_EQ(edit_refusal_text(EditRefusal::too_large), "Das ist zu groß.");
    // Goes back to language 0, which the texts below are written in and which later tests in the
    // same run then find set.
    l10n::set_ui_language(0);
    EXPECT_EQ(edit_refusal_text(EditRefusal::select_area_first), "Select an area first.");
    EXPECT_EQ(edit_refusal_text(EditRefusal::layer_locked),
              "The layer is locked. Unlock it in the Layers tab first.");
    EXPECT_EQ(edit_refusal_text(EditRefusal::colour_pictures_only),
              "This works on colour pictures only. Change the picture to colour first.");
}
