// Filters worked at a mip level: which settings shrink with the picture and to which level,
// the reduction against a brute-force average of each block, the spreading back of changed
// tiles only, and a blur at a level against the full-resolution blur reduced to that level.
#include "corvel_app/ops/filters/preview_level.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <new>
#include <optional>
#include <stop_token>
#include <thread>

#include "raster/stroke_view_copies.h"
#include "support.h"

namespace preview_level_test {

namespace cf = corvel_app::ops::filters;
using namespace filters_test;

namespace {

// One request and its expected answer. The level in the answer can be shallower than the one asked
// for, when a setting would become too small to work at the deeper level.
struct LevelCase {
    const char* what;
    cf::AnyFilter filter;
    unsigned asked;
    std::optional<unsigned> level;  // none: no first look
    std::vector<float> values;      // at that level
};

// The brute-force reduction of one pixel from `b`, the plane read over `r`: the straight
// average of its block for a plane without alpha, colours weighted by alpha with one.
std::vector<double> block_average(const FloatBuffer& b, const Rect& r, bool alpha, std::int32_t x,
                                  std::int32_t y, unsigned level) {
    // A reduced pixel stands for f x f full ones, with f = 2^level: 2, 4 or 8 at levels 1 to 3.
    const std::int32_t f = 1 << level;
    const std::size_t n = b.channels;
    std::vector<double> sum(n, 0.0);
    for (std::int32_t j = 0; j < f; ++j)
        for (std::int32_t i = 0; i < f; ++i) {
            // `r` must cover the whole block. Multiplying works left of the origin too: at level
            // 2, x = -1 means full columns -4 to -1, and with r.x0 = -8 these are buffer columns 4
            // to 7.
            const float* s = b.pixel(std::size_t(x * f + i - r.x0), std::size_t(y * f + j - r.y0));
            const double a = alpha ? s[n - 1] : 1.0;
            // Colours are weighted by their pixel's alpha, but the alpha itself is summed as it
            // is, so that afterwards it serves both as the divisor of the colours and as a plain
            // average.
            for (std::size_t c = 0; c < n; ++c) sum[c] += alpha && c + 1 < n ? s[c] * a : s[c];
        }
    std::vector<double> out(n);
    for (std::size_t c = 0; c < n; ++c) {
        // Dividing by the summed alpha keeps transparent pixels from tinting the result. In a 2 x
        // 2 block with one opaque pixel of value 1 and three transparent ones, the colour is 1 / 1
        // = 1 and the alpha 1 / 4 = 0.25. A block with no alpha at all gets colour 0, which avoids
        // dividing by zero.
        if (alpha && c + 1 < n)
            out[c] = sum[n - 1] > 0 ? sum[c] / sum[n - 1] : 0.0;
        else
            out[c] = sum[c] / double(f * f);
    }
    return out;
}

// Mean and largest difference of the colour channels over the rect.
std::pair<double, double> difference(const TiledImage& a, const TiledImage& b, const Rect& r) {
    const FloatBuffer x = a.read_rect(r), y = b.read_rect(r);
    double sum = 0, most = 0;
    std::size_t count = 0;
    // The last channel is left out as the alpha, so both planes need one, and the rect must not be
    // empty: otherwise nothing is counted and the mean is 0 / 0. The two planes must have the same
    // channels, as one index serves both buffers.
    for (std::size_t p = 0; p < std::size_t(r.width()) * r.height(); ++p)
        for (std::size_t c = 0; c + 1 < x.channels; ++c) {
            const double d =
                std::abs(double(x.data[p * x.channels + c]) - double(y.data[p * y.channels + c]));
            sum += d;
            most = std::max(most, d);
            ++count;
        }
    return {sum / double(count), most};
}

}  // namespace

TEST(FilterAtLevel, DistancesShrinkWithThePictureAndKeepTheirMeaning) {
    // Distances are divided by 2^level, and those in whole pixels are then rounded: 20 / 8 = 2.5
    // gives 3, 60 / 8 = 7.5 gives 8. The least value is tested before rounding: a radius of 4 is
    // 0.5 at level 3, so level 2 is taken, where it is 1. Mosaic cells of 12 would be 1.5 at level
    // 3 and are 3 at level 2. If no level from the asked one up to 1 fits, there is no answer.
    const LevelCase cases[] = {
        {"a blur of 10 at 1/8 is one of 1.25", {0, {10}}, 3, 3, {1.25f}},
        {"no blur stays no blur", {0, {0}}, 3, 3, {0}},
        {"past the deepest level the deepest", {0, {100}}, 20, 6, {100.0f / 64}},
        {"a whole-pixel radius of 4 cannot be 0.5: 1 at 1/4", {1, {4}}, 3, 2, {1}},
        {"motion: the distance rounded, the angle kept", {2, {20, 45}}, 3, 3, {3, 45}},
        {"radial blur is in percent: as it is", {3, {20, 40, 60}}, 4, 4, {20, 40, 60}},
        {"lens blur under its least radius at 1/2: none", {4, {0.1f}}, 1, std::nullopt, {}},
        {"tilt-shift: only the blur amount", {5, {12, 50, 20}}, 2, 2, {3, 50, 20}},
        {"unsharp: the radius, not amount or threshold", {6, {100, 2, 10}}, 2, 2, {100, 0.5f, 10}},
        {"median of 2 is 1 at 1/2 and nothing deeper", {11, {2}}, 4, 1, {1}},
        {"glow keeps its strength", {14, {12, 50}}, 2, 2, {3, 50}},
        {"twirl is in degrees and percent", {19, {90, 60}}, 4, 4, {90, 60}},
        {"wave: height and length", {21, {10, 60}}, 3, 3, {1, 8}},
        {"an offset of 1 px means nothing reduced", {23, {1, 0, 1}}, 2, std::nullopt, {}},
        {"mosaic cells stay 3 px at least", {24, {12}}, 3, 2, {3}},
        {"lens flare is in percent", {29, {100, 30, 30}}, 5, 5, {100, 30, 30}},
        {"values repaired first: a radius past 100", {0, {500}}, 2, 2, {25}},
        {"noise is made of the picture's pixels", {9, {15, 0}}, 3, std::nullopt, {}},
        {"reduce grain too", {10, {5, 1}}, 3, std::nullopt, {}},
        {"edges", {12, {}}, 3, std::nullopt, {}},
        {"emboss", {13, {135, 3, 100}}, 3, std::nullopt, {}},
        {"crystallize cells", {25, {30}}, 2, std::nullopt, {}},
        {"halftone screens", {27, {8, 45}}, 2, std::nullopt, {}},
        {"level 0 is the full picture", {0, {10}}, 0, std::nullopt, {}},
        {"a kind past the catalogue", {200, {1}}, 3, std::nullopt, {}},
    };
    for (const LevelCase& c : cases) {
        SCOPED_TRACE(c.what);
        const auto got = cf::filter_at_level(c.filter, c.asked);
        // Both must agree on whether there is an answer before either is looked into. This is an
        // assertion that ends the test, because going on would read an empty optional.
        ASSERT_EQ(got.has_value(), c.level.has_value());
        if (!got) continue;
        EXPECT_EQ(got->level, *c.level);
        EXPECT_EQ(got->filter.kind, c.filter.kind);
        // Compared exactly: dividing by a power of two loses nothing in float at these sizes, so
        // 10 / 8 is 1.25 and 100 / 64 is 1.5625 to the last bit.
        EXPECT_EQ(got->filter.values, c.values);
    }
}

TEST(FirstLookFilter, OnlyABigPictureShownReducedGetsOne) {
    // The border is the number of pixels, 2048 * 2048 = 4194304, and a picture must have more than
    // that. A strip of 2^23 x 1 has 8388608 and qualifies, though one side is a single pixel. For
    // the largest sides the product needs 64 bits: in 32 bits it would wrap round to 1 and the
    // picture would pass for a tiny one.
    struct Case {
        const char* what;
        std::uint32_t width, height;
        unsigned shown;
        std::optional<unsigned> level;  // none: the full preview alone
    } const cases[] = {
        {"6000 x 4000 at fit (1/8)", 6000, 4000, 3, 3},
        {"6000 x 4000 at 50 %", 6000, 4000, 1, 1},
        {"6000 x 4000 at 100 %", 6000, 4000, 0, std::nullopt},
        {"20000 x 20000 far out: the deepest level worked", 20000, 20000, 9, 6},
        {"exactly 2048 x 2048 at 25 %: the full preview is as quick", 2048, 2048, 2, std::nullopt},
        {"one column more at 25 %", 2049, 2048, 2, 2},
        {"a long strip of many pixels", 1u << 23, 1, 2, 2},
        {"2600 x 2000 at 25 %", 2600, 2000, 2, 2},
        {"1600 x 1200 at 25 %", 1600, 1200, 2, std::nullopt},
        {"800 x 600 at 25 %", 800, 600, 2, std::nullopt},
        {"512 x 512 at 50 %", 512, 512, 1, std::nullopt},
        {"an empty picture", 0, 4000, 3, std::nullopt},
        {"the largest sides: no overflow", 0xFFFFFFFFu, 0xFFFFFFFFu, 2, 2},
    };
    // A blur of 10 keeps its meaning down to 1/8 (1.25 px), not below.
    const cf::AnyFilter blur{0, {10}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto got = cf::first_look_filter(blur, c.width, c.height, c.shown);
        ASSERT_EQ(got.has_value(), c.level.has_value());
        if (got) {
            EXPECT_EQ(got->level, *c.level);
            // The first look decides whether a reduced run is worth having; the scaled settings
            // must be those filter_at_level gives for the level shown.
            EXPECT_EQ(got->filter.values, cf::filter_at_level(blur, c.shown)->filter.values);
        }
    }
    // On a big picture the kinds without a look at a level still get none.
    EXPECT_FALSE(cf::first_look_filter({12, {}}, 6000, 4000, 3)) << "edges";
    EXPECT_FALSE(cf::first_look_filter({9, {15, 0}}, 6000, 4000, 3)) << "noise";
}

TEST(ReducePlane, EachPixelIsItsBlocksAverageOnTheViewGrid) {
    // Content off the tile grid and reaching left of and above the origin, with alpha that is
    // 0 in a disc and 0.5 in bands; a mask without alpha beside it.
    // Float planes exactly; 8-bit ones (summed in integers) within the half step their own
    // samples round to.
    const Rect area{-300, -40, 700, 530};
    const TiledImage layer = layer_plane(ColourMode::rgb, SampleDepth::f32, area);
    const TiledImage mask = mask_plane({10, 20, 600, 300}, SampleDepth::f32);
    const TiledImage layer8 = layer_plane(ColourMode::rgb, SampleDepth::u8, area);
    const TiledImage mask8 = mask_plane({10, 20, 600, 300}, SampleDepth::u8);
    for (const TiledImage* img : {&layer, &mask, &layer8, &mask8})
        for (unsigned level : {1u, 2u, 3u}) {
            SCOPED_TRACE(testing::Message() << level << " " << int(img->depth()));
            // An 8-bit result can be off by half a step from rounding, 0.5 / 255 or about 0.002,
            // plus a little for the float arithmetic. Float planes have no such step and must
            // match much more closely.
            const double within = img->depth() == SampleDepth::u8 ? 0.5 / 255 + 1e-6 : 2e-6;
            const TiledImage r = cf::reduce_plane(*img, level);
            EXPECT_EQ(r.mode(), img->mode());
            EXPECT_EQ(r.depth(), img->depth());
            EXPECT_EQ(r.extra_channels(), img->extra_channels());
            const std::int32_t f = 1 << level;
            // The content's bounds in reduced pixels, rounded outwards with a margin, so that
            // partly covered blocks and the empty ones beyond them are checked too. At level 2 the
            // left side is -(303 / 4) - 1 = -76, while the content begins at -75.
            const Rect small{-(300 + f - 1) / f - 1, -(40 + f - 1) / f - 1, 700 / f + 2,
                             530 / f + 2};
            const FloatBuffer got = r.read_rect(small);
            // Multiplying the reduced bounds back gives whole blocks, so block_average finds all
            // the pixels of any block inside its buffer.
            const Rect big{small.x0 * f, small.y0 * f, small.x1 * f, small.y1 * f};
            const FloatBuffer src = img->read_rect(big);
            double most = 0;
            for (std::int32_t y = small.y0; y < small.y1; y += 3)
                for (std::int32_t x = small.x0; x < small.x1; ++x) {
                    // Whether the plane has an extra channel decides how the reference averages:
                    // layers weight colours by alpha, masks take the plain average.
                    const auto want =
                        block_average(src, big, img->extra_channels() > 0, x, y, level);
                    const float* g =
                        got.pixel(std::size_t(x - small.x0), std::size_t(y - small.y0));
                    for (std::size_t c = 0; c < want.size(); ++c)
                        most = std::max(most, std::abs(double(g[c]) - want[c]));
                }
            EXPECT_LT(most, within);
        }
    // No block is averaged at level 0, so the result must share the plane's tiles and not be a
    // copy with equal values.
    const TiledImage same = cf::reduce_plane(layer, 0);
    EXPECT_TRUE(same.shares_tiles_with(layer)) << "level 0 is the plane itself";
}

TEST(ExpandChangedTiles, SpreadsOnlyWhatChangedAndReducesBackToIt) {
    // Float planes take the general way, 8-bit ones their bytes as they are.
    for (const SampleDepth depth : {SampleDepth::f32, SampleDepth::u8}) {
        SCOPED_TRACE(int(depth));
        // Eight full tiles across and two down. At level 2 this shrinks to 512 x 128, two reduced
        // tiles next to each other, so one can change while the other stays.
        const Rect area{0, 0, 2048, 512};
        const TiledImage full = layer_plane(ColourMode::rgb, depth, area);
        const unsigned level = 2;
        const TiledImage before = cf::reduce_plane(full, level);
        // The reduced plane with its first tile changed (256 reduced = 1024 full pixels wide).
        TiledImage after = before;
        // The value goes into all four channels, so the alpha changes along with the colours and
        // the spread has to carry it too.
        after.write_buffer(0, 0, FloatBuffer::filled(256, 128, 4, 0.25f));
        TiledImage out = full;
        cf::expand_changed_tiles(out, before, after, level);
        for (const raster::TileKey& k : full.tile_coords()) {
            SCOPED_TRACE(testing::Message() << k.col << "," << k.row);
            // The second reduced tile covers full columns 1024 to 2047, which are tiles 4 to 7.
            // Nothing changed there, so the full-resolution tiles must stay and keep their detail.
            if (k.col >= 4)
                EXPECT_EQ(out.tile(k), full.tile(k))
                    << "under an unchanged reduced tile: as it was";
            else
                EXPECT_NE(out.tile(k), full.tile(k));
        }
        // Every full pixel under the change is its reduced pixel.
        const FloatBuffer o = out.read_rect({0, 0, 1024, 512});
        // Shifting a full coordinate right by the level gives the reduced pixel it belongs to: at
        // level 2 columns 0 to 3 all show reduced column 0. The values are repeated without
        // smoothing between neighbours.
        const FloatBuffer s = after.read_rect({0, 0, 256, 128});
        for (std::size_t y = 0; y < 512; y += 7)
            for (std::size_t x = 0; x < 1024; ++x)
                for (std::size_t c = 0; c < 4; ++c)
                    ASSERT_EQ(o.pixel(x, y)[c], s.pixel(x >> level, y >> level)[c])
                        << x << "," << y;
        // Reduced again, the spread tiles give back exactly what was spread.
        const TiledImage again = cf::reduce_plane(out, level);
        // A block filled with one value averages to that value, so spreading and reducing again
        // loses nothing. A view that reduces the spread plane therefore shows the filtered pixels
        // as they were worked.
        EXPECT_EQ(again.read_rect({0, 0, 256, 128}), s);
        // A reduced tile that went away clears the full tiles under it.
        TiledImage gone = before;
        // Stands for a filter that leaves a tile empty. The change from a tile to none has to be
        // noticed as well; otherwise the old full-resolution content would remain under it.
        gone.set_tile({0, 0}, nullptr);
        TiledImage cleared = full;
        cf::expand_changed_tiles(cleared, before, gone, level);
        // Full tile (1, 1) lies under the removed reduced tile, which covers tile columns 0 to 3;
        // tile (5, 1) lies under its neighbour and must stay.
        EXPECT_FALSE(cleared.tile({1, 1}));
        EXPECT_EQ(cleared.tile({5, 1}), full.tile({5, 1}));
    }
}

TEST(ExpandChangedTiles, AnOpaqueSpreadTileComesWithTheHalfTheViewWouldShrinkItTo) {
    for (const unsigned level : {1u, 2u, 3u}) {
        // Both kinds of tile are needed: the opaque one must bring its half-size copy along, and
        // the translucent one must have none.
        for (const float alpha : {1.0f, 0.5f}) {
            SCOPED_TRACE(testing::Message() << "level " << level << " alpha " << alpha);
            const TiledImage full =
                layer_plane(ColourMode::rgb, SampleDepth::u8, {0, 0, 1024, 512});
            const TiledImage before = cf::reduce_plane(full, level);
            // At level 1 these 128 reduced pixels spread over exactly 256 full ones, one tile; at
            // levels 2 and 3 they reach 512 and 1024. The first tile is therefore changed in full
            // at all three levels, with the same alpha throughout. The colours vary from pixel to
            // pixel, so a half made from the wrong pixels would differ.
            FloatBuffer change = FloatBuffer::filled(128, 128, 4, alpha);
            // The whole block under the first full tile, at every level here.
            for (std::size_t y = 0; y < 128; ++y)
                for (std::size_t x = 0; x < 128; ++x)
                    for (std::size_t c = 0; c < 3; ++c)
                        change.pixel(x, y)[c] = float((x * 7 + y * 3 + c * 50) % 256) / 255.0f;
            TiledImage after = before;
            after.write_buffer(0, 0, change);
            TiledImage out = full;
            cf::expand_changed_tiles(out, before, after, level);
            const raster::TileRef t = out.tile({0, 0});
            ASSERT_TRUE(t);
            if (alpha < 1) {
                EXPECT_FALSE(t->half8()) << "a translucent tile has none";
                continue;
            }
            ASSERT_TRUE(t->half8());
            ASSERT_EQ(t->opaque8(), raster::Tile::Opaque8::yes);
            // The shrinking function fills a buffer for all the reduced copies, so it needs the
            // full size here. The half-size copy comes first in it, and cutting the buffer down
            // keeps just that part for the comparison.
            std::vector<std::uint8_t> shrunk(raster::stroke_copies_bytes);
            raster::shrink_for_stroke(t->load()->u8().data(), shrunk.data());
            shrunk.resize(raster::stroke_half_bytes);
            EXPECT_EQ(*t->half8(), shrunk);
        }
    }
}

TEST(ApplyFilterAtLevel, ABlurAtTheLevelLooksLikeTheFullBlurThere) {
    const std::uint32_t w = 1024, h = 512;
    const Rect area{0, 0, std::int32_t(w), std::int32_t(h)};
    for (unsigned level : {1u, 2u, 3u}) {
        SCOPED_TRACE(level);
        raster::Document full =
            document(ColourMode::rgb, w, h, layer_plane(ColourMode::rgb, SampleDepth::f32, area));
        // Both documents start from the same layer, so the difference measured later comes from
        // the two ways of blurring alone. The clone is taken before the full filter runs.
        raster::Document quick = full.shallow_clone();
        const std::uint32_t id = full.layers[0].id;
        const cf::AnyFilter blur{0, {12}};
        ASSERT_TRUE(cf::apply_filter_to_layer(full, id, false, nullptr, blur, {}).ok());
        const auto at = cf::filter_at_level(blur, level);
        ASSERT_TRUE(at);
        ASSERT_TRUE(cf::apply_filter_at_level(quick, id, false, nullptr, *at, {}).ok());
        const auto plane = [&](const raster::Document& d) {
            return std::get<raster::PixelContent>(d.layers[0].kind).image;
        };
        const Rect shown{0, 0, std::int32_t(w >> level), std::int32_t(h >> level)};
        const TiledImage want = cf::reduce_plane(plane(full), level);
        // The quick result lies on the layer at full resolution, so it is reduced to the level
        // again before comparing; that is how it is seen. The colours may differ by 0.01 on
        // average and by 0.08, about 20 steps of 8 bits, at the worst pixel.
        const auto [mean, most] = difference(cf::reduce_plane(plane(quick), level), want, shown);
        EXPECT_LT(mean, 0.01);
        EXPECT_LT(most, 0.08);
        // The same blur left unscaled on the reduced picture is far off: the scaling matters.
        TiledImage unscaled =
            cf::reduce_plane(std::get<raster::PixelContent>(
                                 document(ColourMode::rgb, w, h,
                                          layer_plane(ColourMode::rgb, SampleDepth::f32, area))
                                     .layers[0]
                                     .kind)
                                 .image,
                             level);
        // A radius of 12 on the reduced picture is as wide as 24, 48 or 96 full pixels at levels 1
        // to 3. The error must be more than three times that of the scaled blur, which shows that
        // the limits above are not met by just any blur.
        cf::run_filter(unscaled, blur, nullptr, w >> level, h >> level, {});
        EXPECT_GT(difference(unscaled, want, shown).first, 3 * mean);
    }
}

TEST(ApplyFilterAtLevel, KeepsTheSelectionLockedAlphaAndRefusals) {
    const std::uint32_t w = 2048, h = 256;
    const Rect area{0, 0, std::int32_t(w), std::int32_t(h)};
    raster::Document doc =
        document(ColourMode::rgb, w, h, layer_plane(ColourMode::rgb, SampleDepth::u8, area));
    const std::uint32_t id = doc.layers[0].id;
    const TiledImage original = std::get<raster::PixelContent>(doc.layers[0].kind).image;
    // The selection ends at column 300. At level 2 that is reduced column 75, inside the first
    // reduced tile, so the second one, from full column 1024 on, lies wholly outside it.
    const TiledImage sel = soft_selection({0, 0, 300, 256});
    // A blur of 8 becomes one of 2 at level 2. The result carries its level with it and is used
    // again for the refusal check at the end.
    const auto at = cf::filter_at_level({0, {8}}, 2);
    ASSERT_TRUE(at);
    raster::Document d = doc.shallow_clone();
    d.layers[0].locks.transparency = true;
    ASSERT_TRUE(cf::apply_filter_at_level(d, id, false, &sel, *at, {}).ok());
    const TiledImage& got = std::get<raster::PixelContent>(d.layers[0].kind).image;
    // Far right of the selection the reduced tiles did not change: the full tiles stay.
    for (std::int32_t col = 4; col < 8; ++col)
        EXPECT_EQ(got.tile({col, 0}), original.tile({col, 0}));
    // Shows that the filter did run inside the selection; without this, the unchanged tiles before
    // it would also pass for a call that did nothing.
    EXPECT_NE(got.tile({0, 0}), original.tile({0, 0}));
    // The alpha shown at the level is the layer's own.
    const FloatBuffer a = cf::reduce_plane(got, 2).read_rect({0, 0, 256, 64});
    const FloatBuffer b = cf::reduce_plane(original, 2).read_rect({0, 0, 256, 64});
    double most = 0;
    for (std::size_t p = 0; p < 256 * 64; ++p)
        most = std::max(most, double(std::abs(a.data[p * 4 + 3] - b.data[p * 4 + 3])));
    EXPECT_LT(most, 1.0 / 255 + 1e-6);

    // The refusals of the full filter: an unknown layer.
    raster::Document e = doc.shallow_clone();
    const auto full = cf::apply_filter_to_layer(e, 999, false, nullptr, {0, {8}}, {});
    const auto quick = cf::apply_filter_at_level(e, 999, false, nullptr, *at, {});
    ASSERT_FALSE(full.ok());
    ASSERT_FALSE(quick.ok());
    // The quick way must refuse for the same reason as the full one, so a caller can treat both
    // alike.
    EXPECT_EQ(quick.error(), full.error());
}

TEST(ApplyFilterAtLevel, AStoppedFirstLookLeavesTheLayerAsItIsAndKeepsItsReduction) {
    const std::uint32_t w = 600, h = 300;
    const raster::Document picture = document(
        ColourMode::rgb, w, h, layer_plane(ColourMode::rgb, SampleDepth::u8, {0, 0, 600, 300}));
    const std::uint32_t id = picture.layers[0].id;
    const auto at = cf::filter_at_level({0, {12}}, 2);
    ASSERT_TRUE(at);
    const auto plane = [&](const raster::Document& d) {
        return std::get<raster::PixelContent>(d.layers[0].kind).image;
    };
    // The result of an undisturbed run, made without the kept reductions, for comparison at the
    // end. The assertion after it makes sure that this blur changes tiles; otherwise finding the
    // layer unchanged after a stop would prove nothing.
    raster::Document blurred = picture.shallow_clone();
    ASSERT_TRUE(cf::apply_filter_at_level(blurred, id, false, nullptr, *at, {}).ok());
    ASSERT_FALSE(plane(blurred).shares_tiles_with(plane(picture)));
    // Stopped before it starts, and stopped while its reduction is made (a newer first look came
    // meanwhile): the layer is the picture's, and the reduction is kept for the newer one.
    std::stop_source before_start;
    before_start.request_stop();
    std::stop_source while_reducing;
    // The stop is asked for from inside the reducer, which then still finishes its work. The run
    // is thus stopped after the reduction has begun and before the filter can use it, with no
    // second thread or timing involved.
    cf::ReducedPlanes kept([&](const TiledImage& p, unsigned level) {
        while_reducing.request_stop();
        return cf::reduce_plane(p, level);
    });
    struct Case {
        const char* what;
        std::stop_token stop;
        // The count belongs to `kept`, which both cases share, so the order of the cases matters:
        // the first is stopped before it asks for a reduction and leaves 0, the second makes the
        // first one.
        std::size_t reductions;
    } const cases[] = {{"stopped before it starts", before_start.get_token(), 0},
                       {"stopped while reducing", while_reducing.get_token(), 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        raster::Document d = picture.shallow_clone();
        // A stopped run still returns ok: being stopped is not a refusal, and the caller sees it
        // from the layer being unchanged.
        ASSERT_TRUE(cf::apply_filter_at_level(d, id, false, nullptr, *at, {}, &kept,
                                              {raster::unheld_plane, c.stop})
                        .ok());
        EXPECT_TRUE(plane(d).shares_tiles_with(plane(picture))) << "the layer as it was";
        EXPECT_EQ(kept.reductions(), c.reductions);
    }
    // The next first look reuses the reduction and shows the blur.
    raster::Document next = picture.shallow_clone();
    ASSERT_TRUE(cf::apply_filter_at_level(next, id, false, nullptr, *at, {}, &kept).ok());
    // Still 1: the reduction made during the stopped run served this one, so the reducer was not
    // called again. The pixels must equal those of the undisturbed run, which shows that the kept
    // reduction was complete.
    EXPECT_EQ(kept.reductions(), 1u);
    EXPECT_EQ(plane(next).read_rect({0, 0, 600, 300}), plane(blurred).read_rect({0, 0, 600, 300}));
}

TEST(ReducedPlanes, AReductionIsReusedWhileThePlaneStaysAndMadeAgainWhenItChanges) {
    const Rect area{0, 0, 600, 300};
    const TiledImage plane = layer_plane(ColourMode::rgb, SampleDepth::u8, area);
    cf::ReducedPlanes kept;
    const TiledImage first = kept.reduced(plane, 2);
    EXPECT_EQ(first.read_rect({0, 0, 150, 75}),
              cf::reduce_plane(plane, 2).read_rect({0, 0, 150, 75}));
    const TiledImage copy = plane;  // a snapshot's copy shares the tiles
    // The kept reduction is recognised by the plane's tiles and not by the image object, so a copy
    // made for a snapshot finds it. The level is part of the match too.
    EXPECT_TRUE(kept.reduced(copy, 2).shares_tiles_with(first)) << "reused";
    EXPECT_FALSE(kept.reduced(plane, 1).shares_tiles_with(first)) << "another level";
    TiledImage changed = plane;
    // Writing to the copy gives it its own tile where the 8 x 8 pixels lie and leaves `plane` as
    // it was. One changed tile is enough to make the kept reduction unusable.
    changed.write_buffer(0, 0, FloatBuffer::filled(8, 8, 4, 1.0f));
    const TiledImage again = kept.reduced(changed, 2);
    EXPECT_FALSE(again.shares_tiles_with(first));
    EXPECT_EQ(again.read_rect({0, 0, 150, 75}),
              cf::reduce_plane(changed, 2).read_rect({0, 0, 150, 75}));
}

// A reducer that counts its calls and holds the first one until the test lets it go.
struct HeldReducer {
    std::mutex lock;
    std::condition_variable wake;
    bool entered = false, released = false;
    // Atomic because the test's two threads may both reach the reducer, and the count is raised
    // before the lock is taken.
    std::atomic<int> calls{0};
    // The returned function keeps a pointer to this object, which must therefore outlive the
    // ReducedPlanes it is given to.
    cf::ReducedPlanes::Reducer reducer() {
        return [this](const TiledImage& p, unsigned level) {
            // fetch_add returns the count before adding, so just the first call sees 0 and is
            // held. A second call would run straight through, and the test would find it in the
            // count instead of hanging.
            if (calls.fetch_add(1) == 0) {
                std::unique_lock g(lock);
                entered = true;
                wake.notify_all();
                // Waiting gives up the lock, so release() can take it. The condition is checked
                // before sleeping and after every wake-up, so a release that came early or a
                // wake-up without cause does no harm.
                wake.wait(g, [&] { return released; });
            }
            return cf::reduce_plane(p, level);
        };
    }
    // Returns once the first call is inside the reducer, at once if it already is. From then on
    // that reduction is under way and stays unfinished until release().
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

TEST(ReducedPlanes, ACallerComingWhileTheReductionIsMadeWaitsForItInsteadOfMakingItAgain) {
    const TiledImage plane = layer_plane(ColourMode::rgb, SampleDepth::u8, {0, 0, 600, 300});
    // Declared before `kept`, so it is destroyed after it; the reducer inside `kept` points here.
    HeldReducer held;
    cf::ReducedPlanes kept(held.reducer());
    TiledImage first, second;
    std::thread opening([&] { first = kept.reduced(plane, 2); });
    held.wait_entered();
    // The second asks while the first is held inside its reduction.
    std::atomic<bool> second_done{false};
    // The thread works on its own copy of the image, which shares the tiles of `plane`, so both
    // callers ask for the same reduction through different objects.
    std::thread changed([&, copy = plane] {
        second = kept.reduced(copy, 2);
        second_done = true;
    });
    // A grace for the second to ask before the first goes on: a second reduction would be made
    // within it; one that waits is let go with the first.
    for (int i = 0; i < 50 && !second_done; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    // The loop above waits up to 50 * 2 = 100 milliseconds. If the second thread has not asked by
    // then, it finds the finished reduction, and the checks below hold just the same.
    held.release();
    opening.join();
    // Both threads must have ended before `first` and `second` are read: they are written there
    // without a lock, and the joins make those writes visible here.
    changed.join();
    EXPECT_EQ(held.calls.load(), 1) << "reduced once";
    EXPECT_EQ(kept.reductions(), 1u);
    EXPECT_TRUE(second.shares_tiles_with(first)) << "the one reduction, shared";
    EXPECT_EQ(first.read_rect({0, 0, 150, 75}),
              cf::reduce_plane(plane, 2).read_rect({0, 0, 150, 75}));
}

TEST(ReducedPlanes, AFailedReductionIsToldAndNotKept) {
    const TiledImage plane = layer_plane(ColourMode::rgb, SampleDepth::u8, {0, 0, 300, 300});
    int calls = 0;
    cf::ReducedPlanes kept([&](const TiledImage& p, unsigned level) {
        // Fails on the first call only, as running out of memory would, and works from then on.
        if (++calls == 1) throw std::bad_alloc();
        return cf::reduce_plane(p, level);
    });
    // The reducer's exception must reach the caller unchanged, not turn into an empty image that
    // looks like a result.
    EXPECT_THROW(kept.reduced(plane, 1), std::bad_alloc);
    const TiledImage again = kept.reduced(plane, 1);
    EXPECT_EQ(calls, 2) << "made again, not the failure kept";
    EXPECT_EQ(again.read_rect({0, 0, 150, 150}),
              cf::reduce_plane(plane, 1).read_rect({0, 0, 150, 150}));
    // Once a reduction has succeeded it is kept as usual, even after the earlier failure: the same
    // tiles come back and the count stays at 2.
    EXPECT_TRUE(kept.reduced(plane, 1).shares_tiles_with(again));
    EXPECT_EQ(calls, 2);
}

}  // namespace preview_level_test
