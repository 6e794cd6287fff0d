// The stroke mask against each dab's coverage worked out pixel by pixel, and the strokes an
// 8-bit RGBA layer takes on its bytes against the same strokes worked in floats.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "helpers.h"
#include "raster/brush.h"
#include "raster/stroke_render.h"
#include "raster/view_render.h"

namespace brush_bytes_test {

using namespace rops_test;

namespace {

struct Dab {
    double x, y;
};

// One dab at (x, y) over the mask values `m` of `r`, a pixel at a time from the public
// coverage: each pixel rises by its coverage times the flow F towards the opacity V.
void raise_by_rule(std::vector<float>& m, const Rect& r, const BrushStroke& shape, double x,
                   double y, float F, float V) {
    for (std::int32_t py = r.y0; py < r.y1; ++py)
        for (std::int32_t px = r.x0; px < r.x1; ++px) {
            const float k = brush_dab_coverage(shape, x, y, shape.size, px, py) * F;
            float& M = m[std::size_t(py - r.y0) * r.width() + std::size_t(px - r.x0)];
            if (k > 0 && V > M) M += k * (V - M);
        }
}

// The mask a row of dabs leaves, by the rule.
std::vector<float> brute_mask(const BrushStroke& shape, const std::vector<Dab>& dabs,
                              const Rect& r) {
    std::vector<float> m(std::size_t(r.width()) * r.height(), 0.0f);
    const float F = std::clamp(shape.flow, 0.0f, 1.0f), V = std::clamp(shape.opacity, 0.0f, 1.0f);
    for (const Dab& d : dabs) raise_by_rule(m, r, shape, d.x, d.y, F, V);
    return m;
}

// Dabs of one shape whose opacity follows the pen's pressure.
struct PenCase {
    const char* name;
    float hardness, flow;
    std::vector<float> pressures;
};

// The pixels of `r` where the stroke's mask is not `want`; the first few are reported.
std::size_t mask_mismatches(const BrushStroke& s, const std::vector<float>& want, const Rect& r) {
    std::size_t wrong = 0;
    for (std::int32_t y = r.y0; y < r.y1; ++y)
        for (std::int32_t x = r.x0; x < r.x1; ++x) {
            const float w = want[std::size_t(y - r.y0) * r.width() + std::size_t(x - r.x0)];
            if (s.mask_at(x, y) != w && wrong++ < 5)
                ADD_FAILURE() << "at " << x << "," << y << ": " << s.mask_at(x, y) << " != " << w;
        }
    return wrong;
}

}  // namespace

TEST(BrushMask, EveryShapeRaisesExactlyItsCoverage) {
    struct Case {
        const char* name;
        float size, hardness, roundness, angle, flow, opacity;
        std::vector<Dab> dabs;
    };
    const std::vector<Case> cases = {
        {"soft round, centres between pixels",
         301,
         0.2f,
         1,
         0,
         0.8f,
         0.9f,
         {{200.37, 180.81}, {260.5, 201.25}, {330.999, 150.001}}},
        {"hard round on pixel corners", 90, 1, 1, 0, 1, 1, {{100, 100}, {130, 100}}},
        {"turned ellipse", 240, 0.5f, 0.35f, 33, 0.6f, 0.7f, {{260.2, 240.7}, {300.9, 260.1}}},
        {"thin upright line", 400, 0.0f, 0.02f, 90, 1, 1, {{250.5, 260.5}}},
        {"tiny", 1.5f, 0.5f, 1, 0, 1, 1, {{50.3, 60.7}, {51.1, 60.2}}},
        {"across tile corners, negative side",
         200,
         0.4f,
         0.8f,
         170,
         0.5f,
         0.5f,
         {{0.25, 256.75}, {-30.5, 240.2}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BrushStroke s;
        s.mode = BrushPaint{{1, 1, 1}};
        s.size = c.size, s.hardness = c.hardness, s.roundness = c.roundness, s.angle = c.angle;
        s.flow = c.flow, s.opacity = c.opacity;
        Rect all{};
        for (const Dab& d : c.dabs) {
            paint_brush_dab(s, {d.x, d.y, 1});
            all = all.united(brush_dab_rect(s, d.x, d.y, c.size));
        }
        // A band around the dabs' rects too: nothing may land outside them.
        const Rect r{all.x0 - 3, all.y0 - 3, all.x1 + 3, all.y1 + 3};
        const std::vector<float> want = brute_mask(s, c.dabs, r);
        EXPECT_EQ(mask_mismatches(s, want, r), 0u);
        EXPECT_TRUE(std::any_of(want.begin(), want.end(), [](float w) { return w > 0; }));
    }
}

TEST(BrushMask, RowsAtTheOpacityRiseAgainOnlyUnderAHigherOne) {
    // Dabs whose opacity follows the pen: hard dabs wider than a tile bring whole tile rows to
    // the opacity, which later dabs of that opacity or less must leave alone and a stronger
    // one must raise again; a soft edge keeps rising. Against the rule applied pixel by pixel
    // with each dab's own opacity.
    const std::vector<PenCase> cases = {
        {"hard, same opacity, then stronger", 1, 1, {0.5f, 0.5f, 0.5f, 1.0f}},
        {"hard, weaker, then stronger", 1, 1, {0.6f, 0.3f, 0.6f, 0.9f, 0.2f}},
        {"soft at part flow", 0.3f, 0.7f, {0.8f, 0.8f, 0.8f, 0.8f, 0.4f, 1.0f, 1.0f}},
    };
    for (const PenCase& c : cases) {
        SCOPED_TRACE(c.name);
        BrushStroke s;
        s.mode = BrushPaint{{1, 1, 1}};
        s.size = 700, s.hardness = c.hardness, s.flow = c.flow, s.opacity = 1;
        s.opacity_curve = PressureCurve{{0, 0}, {1, 1}};
        std::vector<float> want;
        const Rect r{-20, -20, 900, 900};
        want.assign(std::size_t(r.width()) * r.height(), 0.0f);
        for (std::size_t i = 0; i < c.pressures.size(); ++i) {
            const double x = 420.25 + 9.5 * double(i), y = 430.75 - 7.0 * double(i);
            const float p = c.pressures[i];
            paint_brush_dab(s, {x, y, p});
            raise_by_rule(want, r, s, x, y, c.flow, eval_pressure_curve(*s.opacity_curve, p));
        }
        const float top = *std::max_element(c.pressures.begin(), c.pressures.end());
        const std::size_t full = std::size_t(std::count(want.begin(), want.end(), top));
        EXPECT_EQ(mask_mismatches(s, want, r), 0u);
        // At full flow, whole tile rows reach the strongest opacity.
        if (c.flow == 1) {
            EXPECT_GT(full, 65536u);
        }
    }
}

TEST(BrushMask, ADabAtNoPlaceLeavesNoMark) {
    for (const double v : {std::numeric_limits<double>::quiet_NaN(),
                           std::numeric_limits<double>::infinity(), -1e300}) {
        BrushStroke s;
        s.mode = BrushPaint{{1, 1, 1}};
        s.size = 300, s.hardness = 0.5f;
        paint_brush_dab(s, {v, 100, 1});
        paint_brush_dab(s, {100, v, 1});
        for (const auto& [key, tile] : s.mask_tiles)
            for (float m : tile) ASSERT_EQ(m, 0.0f) << v;
    }
}

namespace {

// An 8-bit RGBA picture of noise, with fully and nearly transparent pixels, that stops short
// of the stroke's reach so that the strokes also meet edge tiles and tiles never stored.
TiledImage noise_layer(const std::shared_ptr<TilePool>& p, int w, int h) {
    TiledImage img = TiledImage::new_layer_image(p, ColourMode::rgb, SampleDepth::u8);
    FloatBuffer buf = FloatBuffer::filled(std::size_t(w), std::size_t(h), 4, 0.0f);
    std::uint32_t v = 777;
    for (std::size_t i = 0; i < buf.data.size(); ++i) {
        v = v * 1664525u + 1013904223u;
        buf.data[i] = float((v >> 24) & 0xff) / 255.0f;
        if (i % 4 == 3 && (i / 4) % 5 == 0) buf.data[i] = 0;
        if (i % 4 == 3 && (i / 4) % 11 == 0) buf.data[i] = 1.0f / 255;
    }
    img.write_buffer(0, 0, buf);
    return img;
}

}  // namespace

TEST(BrushMask, ValuesAtOrJustBelowTheOpacityAreLeftOnlyWhenTheyCannotRise) {
    // A mask already at, above, just below and well below the opacity in alternating groups
    // of pixels; dabs of that opacity, a weaker and a stronger one go over it. Each pixel must
    // take the rule applied one at a time, and the layer drawn after every dab must be what
    // drawing the whole stroke at once from its final mask gives.
    const std::vector<PenCase> cases = {
        {"soft, at the opacity, then weaker, then stronger", 0.3f, 0.6f, {0.7f, 0.7f, 0.4f, 0.9f}},
        {"hard at full flow", 1, 1, {0.7f, 0.7f, 1.0f}},
        {"faint soft edge", 0.0f, 0.05f, {0.7f, 0.2f, 0.7f}},
    };
    for (const PenCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto p = pool();
        const TiledImage picture = noise_layer(p, 900, 900);
        BrushStroke s;
        s.snapshot = picture;
        s.mode = BrushPaint{{0.2f, 0.9f, 0.4f}};
        s.size = 600, s.hardness = c.hardness, s.flow = c.flow, s.opacity = 1;
        s.opacity_curve = PressureCurve{{0, 0}, {1, 1}};
        const float V = eval_pressure_curve(*s.opacity_curve, c.pressures[0]);
        // Tile (1, 1), under the first dab's soft edge: runs of eight at V, one step below it,
        // above it and well below, shifted a pixel each row so that runs also straddle the groups.
        std::vector<float>& tile = s.mask_tiles[{1, 1}];
        tile.assign(tile_pixels, 0.0f);
        for (std::size_t y = 0; y < tile_size; ++y)
            for (std::size_t x = 0; x < tile_size; ++x) {
                const float kinds[] = {V, std::nextafter(V, 0.0f), std::min(1.0f, V + 0.1f), V / 2};
                tile[y * tile_size + x] = kinds[((x + y) / 8) % 4];
            }
        const Rect r{0, 0, 900, 900};
        std::vector<float> want(std::size_t(r.width()) * r.height(), 0.0f);
        for (std::int32_t y = 256; y < 512; ++y)
            for (std::int32_t x = 256; x < 512; ++x)
                want[std::size_t(y) * r.width() + std::size_t(x)] = s.mask_at(x, y);
        TiledImage target = picture;
        for (std::size_t i = 0; i < c.pressures.size(); ++i) {
            const double x = 634.5 - 23.25 * double(i), y = 384.25 + 11.5 * double(i);
            const float pressure = c.pressures[i];
            paint_brush_dab(s, {x, y, pressure});
            const Rect pending = s.pending_rect;
            s.pending_rect = {};
            ASSERT_TRUE(render_brush_dabs(target, s, pending).ok());
            raise_by_rule(want, r, s, x, y, c.flow,
                          eval_pressure_curve(*s.opacity_curve, pressure));
        }
        EXPECT_EQ(mask_mismatches(s, want, r), 0u);
        BrushStroke whole = s;
        whole.rendered_tiles.clear();
        TiledImage at_once = picture;
        ASSERT_TRUE(render_brush_dabs(at_once, whole, whole.stroke_rect).ok());
        EXPECT_TRUE(same_over(target, at_once, r));
        EXPECT_EQ(target.tile_coords(), at_once.tile_coords());
    }
}

TEST(StrokeRender, BytesOfAnRgbaLayerEqualTheFloatRoad) {
    // The same stroke twice: once as the editor paints it (the byte road, drawn after every
    // pointer move), once within a selection that selects everything, which takes the float
    // road with the very same coverage (the mask times 1), drawn only at the release so that
    // no tile of it is kept from an earlier draw. Every tile must come out the same, and the
    // same tiles stored.
    // Over opaque pixels the byte road leaves out its division; an opaque picture (a photo)
    // with holes punched in some pixels mixes both kinds in one group of pixels.
    enum class Picture { noise, opaque, opaque_with_holes };
    struct Case {
        const char* name;
        bool erase;
        std::vector<float> colour;
        float size, hardness, flow, opacity, spacing;
        Picture picture = Picture::noise;
    };
    const std::vector<Case> cases = {
        {"soft paint", false, {0.9f, 0.2f, 0.1f}, 300, 0.5f, 0.8f, 1, 0.12f},
        {"hard paint at full flow", false, {0.0f, 1.0f, 0.5f}, 180, 1, 1, 1, 0.25f},
        {"faint paint", false, {0.3f, 0.3f, 0.9f}, 240, 0.1f, 0.05f, 0.3f, 0.2f},
        {"colour out of range", false, {1.7f, -0.4f, 0.5f}, 200, 0.6f, 0.7f, 0.9f, 0.2f},
        {"soft erase", true, {}, 260, 0.3f, 0.6f, 0.8f, 0.15f},
        {"erase to nothing", true, {}, 400, 1, 1, 1, 0.15f},
        {"soft erase on a photo with holes",
         true,
         {},
         260,
         0.3f,
         0.6f,
         0.8f,
         0.15f,
         Picture::opaque_with_holes},
        {"faint erase on a photo", true, {}, 240, 0.1f, 0.05f, 0.3f, 0.2f, Picture::opaque},
        {"soft paint on a photo",
         false,
         {0.9f, 0.2f, 0.1f},
         300,
         0.5f,
         0.8f,
         1,
         0.12f,
         Picture::opaque},
        {"faint paint on a photo",
         false,
         {0.3f, 0.3f, 0.9f},
         240,
         0.1f,
         0.05f,
         0.3f,
         0.2f,
         Picture::opaque},
        {"out of range on a photo with holes",
         false,
         {1.7f, -0.4f, 0.5f},
         200,
         0.6f,
         0.7f,
         0.9f,
         0.2f,
         Picture::opaque_with_holes},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto p = pool();
        TiledImage picture = noise_layer(p, 700, 520);
        if (c.picture != Picture::noise)
            picture.write_buffer(0, 0, [&] {
                FloatBuffer b = picture.read_rect({0, 0, 700, 520});
                for (std::size_t i = 3; i < b.data.size(); i += 4)
                    b.data[i] = c.picture == Picture::opaque_with_holes && (i / 4) % 7 == 0
                                    ? float((i / 4) % 255) / 255.0f
                                    : 1.0f;
                return b;
            }());
        TiledImage bytes = picture, floats = picture;
        BrushStroke a;
        a.snapshot = picture;
        a.mode = c.erase ? BrushMode{BrushErase{}} : BrushMode{BrushPaint{c.colour}};
        a.size = c.size, a.hardness = c.hardness, a.flow = c.flow, a.opacity = c.opacity;
        a.spacing = c.spacing;
        BrushStroke b = a;
        b.selection = TiledImage::new_mask_filled(p, 1.0f);
        const double path[][2] = {{60, 80}, {400, 200}, {690, 500}, {820, 610}, {300, 480}};
        for (const auto& pt : path) {
            brush_stroke_advance(a, {pt[0], pt[1], 1});
            const Rect pending = a.pending_rect;
            a.pending_rect = {};
            ASSERT_TRUE(render_brush_dabs(bytes, a, pending).ok());
            brush_stroke_advance(b, {pt[0], pt[1], 1});
        }
        ASSERT_TRUE(finish_brush_stroke(bytes, std::move(a)).ok());
        ASSERT_TRUE(finish_brush_stroke(floats, std::move(b)).ok());
        EXPECT_EQ(bytes.tile_coords(), floats.tile_coords());
        const Rect all{-300, -300, 1300, 1100};
        EXPECT_TRUE(same_over(bytes, floats, all));
        EXPECT_FALSE(same_over(bytes, picture, all));
    }
}

TEST(StrokeRender, ATileChangedOrSwappedUnderTheStrokeIsDrawnAgain) {
    // A render skips the tiles it made itself when their mask has not changed; a tile that
    // something else put in the target since, or another target, is drawn again.
    auto p = pool();
    const TiledImage picture = noise_layer(p, 600, 600);
    BrushStroke s;
    s.snapshot = picture;
    s.mode = BrushPaint{{0.1f, 0.8f, 0.3f}};
    s.size = 350, s.hardness = 0.4f, s.flow = 0.7f, s.spacing = 0.2f;
    TiledImage target = picture;
    for (const double x : {150.0, 300.0, 450.0}) {
        brush_stroke_advance(s, {x, 300, 1});
        const Rect pending = s.pending_rect;
        s.pending_rect = {};
        ASSERT_TRUE(render_brush_dabs(target, s, pending).ok());
    }
    const Rect all{0, 0, 600, 600};
    const FloatBuffer painted = target.read_rect(all);
    // The target the stroke drew into, drawn again: nothing changes, the tiles are its own.
    const TileRef kept = target.tile({1, 1});
    ASSERT_TRUE(render_brush_dabs(target, s, s.stroke_rect).ok());
    EXPECT_EQ(target.tile({1, 1}), kept);
    EXPECT_EQ(target.read_rect(all), painted);
    struct Case {
        const char* name;
        bool fresh_target;
    } cases[] = {{"a patch written over the stroke", false}, {"the untouched picture", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TiledImage other = c.fresh_target ? picture : target;
        if (!c.fresh_target) {
            FloatBuffer patch = FloatBuffer::filled(300, 300, 4, 0.5f);
            other.write_buffer(150, 150, patch);
        }
        ASSERT_TRUE(render_brush_dabs(other, s, s.stroke_rect).ok());
        EXPECT_EQ(other.read_rect(all), painted);
    }
}

TEST(StrokeRender, APaintedTileKnowsWhetherItIsOpaqueAndTheViewShowsIt) {
    // The tiles the byte road makes carry whether every alpha byte is 255, which the view's
    // first level trusts instead of scanning: that must be what the bytes say, and the view of
    // the painted layer must be what the composite gives (the same picture with an empty layer
    // over it never takes the layer's own bytes).
    struct Case {
        const char* name;
        bool erase, opaque_picture;
        float hardness, opacity;
    };
    const Case cases[] = {
        {"paint over an opaque picture", false, true, 0.5f, 1},
        {"faint paint over an opaque picture", false, true, 0.1f, 0.3f},
        {"erase in an opaque picture", true, true, 0.5f, 0.7f},
        {"paint over holes", false, false, 0.5f, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto p = pool();
        TiledImage picture = noise_layer(p, 768, 768);
        if (c.opaque_picture)
            picture.write_buffer(0, 0, [&] {
                FloatBuffer b = picture.read_rect({0, 0, 768, 768});
                for (std::size_t i = 3; i < b.data.size(); i += 4) b.data[i] = 1;
                return b;
            }());
        TiledImage target = picture;
        BrushStroke s;
        s.snapshot = picture;
        s.mode = c.erase ? BrushMode{BrushErase{}} : BrushMode{BrushPaint{{0.9f, 0.2f, 0.1f}}};
        s.size = 300, s.hardness = c.hardness, s.flow = 0.8f, s.opacity = c.opacity;
        s.spacing = 0.15f;
        for (const double x : {120.0, 400.0, 650.0}) {
            brush_stroke_advance(s, {x, 380, 1});
            const Rect pending = s.pending_rect;
            s.pending_rect = {};
            ASSERT_TRUE(render_brush_dabs(target, s, pending).ok());
        }
        std::size_t known_opaque = 0;
        for (const TileKey key : target.tile_coords()) {
            const TileRef t = target.tile(key);
            if (t->opaque8() == Tile::Opaque8::unknown) continue;
            const auto bytes = t->load();
            bool all = true;
            for (std::size_t i = 3; i < bytes->u8().size(); i += 4) all &= bytes->u8()[i] == 255;
            EXPECT_EQ(t->opaque8() == Tile::Opaque8::yes, all) << key.col << "," << key.row;
            known_opaque += all;
        }
        if (c.opaque_picture && !c.erase) {
            EXPECT_GT(known_opaque, 0u);
        }
        Document d;
        d.width = d.height = 768;
        d.mode = ColourMode::rgb;
        d.depth = SampleDepth::u8;
        d.pool = p;
        d.layers = {Layer::make(1, "painted", PixelContent{target})};
        Document composited = d;
        composited.layers.push_back(Layer::make(
            2, "empty",
            PixelContent{TiledImage::new_layer_image(p, ColourMode::rgb, SampleDepth::u8)}));
        // Every tile of the first three levels: the third one is shrunk from the painted
        // tiles' halves where it can be.
        for (std::uint32_t level = 0; level < 3; ++level)
            for (std::int32_t row = 0; row <= 767 >> (8 + level); ++row)
                for (std::int32_t col = 0; col <= 767 >> (8 + level); ++col) {
                    ViewCache a(ViewCache::tab_budget), b(ViewCache::tab_budget);
                    EXPECT_EQ(*render_view_tile(a, d, 1, level, col, row, {}),
                              *render_view_tile(b, composited, 1, level, col, row, {}))
                        << "level " << level << " tile " << col << "," << row;
                }
    }
}

TEST(StrokeRender, DabsPlacedOnEachMoveAndLaidLaterInGroupsMakeTheSameStroke) {
    // A stroke shown first at the canvas's level places its dabs as the pointer moves and lays
    // them into the full-size mask later, the dabs of several moves in one pass. However the
    // moves are grouped, the mask, the rects, the counts and every byte of the finished layer
    // must be what laying each move's dabs on the spot makes.
    struct Case {
        const char* name;
        std::vector<std::size_t> groups;  // moves per pass; what is left goes at the end
        float hardness, flow, smoothing;
    };
    const std::vector<Case> cases = {
        {"a pass a move", {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, 0.8f, 1, 0},
        {"passes of two and three moves", {2, 3, 2, 3, 2}, 0.8f, 1, 0},
        {"every move at the end", {}, 0.3f, 0.4f, 0},
        {"uneven passes, smoothed and soft", {1, 4, 1, 5}, 0.0f, 0.6f, 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto p = pool();
        const TiledImage picture = noise_layer(p, 1100, 900);
        BrushStroke s;
        s.snapshot = picture;
        s.mode = BrushPaint{{0.9f, 0.2f, 0.1f}};
        s.size = 420, s.hardness = c.hardness, s.flow = c.flow, s.opacity = 1;
        s.spacing = 0.12f, s.smoothing = c.smoothing;
        s.size_curve = PressureCurve{{0, 0}, {1, 1}};
        s.min_size = 0.05f;
        std::vector<BrushSample> moves;
        for (int i = 0; i < 12; ++i)
            moves.push_back(
                {120.0 + 83.5 * i, 300.0 + (i % 2 ? 140.25 : 0.0), 0.55f + 0.04f * float(i % 5)});
        // Today's road: every move's dabs laid and drawn on the spot.
        TiledImage spot_target = picture;
        BrushStroke spot = s;
        const auto draw = [](TiledImage& target, BrushStroke& st) {
            const Rect pending = st.pending_rect;
            st.pending_rect = {};
            ASSERT_TRUE(render_brush_dabs(target, st, pending).ok());
        };
        brush_stroke_advance(spot, {100, 280, 0.6f});
        draw(spot_target, spot);
        for (const BrushSample& m : moves) {
            brush_stroke_advance(spot, m);
            draw(spot_target, spot);
        }
        // Placed on each move, laid in the case's groups.
        TiledImage later_target = picture;
        BrushStroke later = s;
        brush_stroke_advance(later, {100, 280, 0.6f});
        draw(later_target, later);
        BrushStroke placer = brush_stroke_placer(later);
        EXPECT_TRUE(placer.mask_tiles.empty());
        std::vector<BrushSample> waiting;
        std::size_t move = 0;
        const auto lay = [&] {
            brush_stroke_raise(later, waiting);
            waiting.clear();
            draw(later_target, later);
        };
        for (const std::size_t g : c.groups) {
            for (std::size_t k = 0; k < g && move < moves.size(); ++k, ++move) {
                const std::vector<BrushSample> d = brush_stroke_place(placer, moves[move]);
                waiting.insert(waiting.end(), d.begin(), d.end());
            }
            lay();
        }
        for (; move < moves.size(); ++move) {
            const std::vector<BrushSample> d = brush_stroke_place(placer, moves[move]);
            waiting.insert(waiting.end(), d.begin(), d.end());
        }
        lay();
        EXPECT_EQ(later.dabs_placed, spot.dabs_placed);
        EXPECT_GT(spot.dabs_placed, 30u);
        EXPECT_EQ(later.stroke_rect, spot.stroke_rect);
        EXPECT_EQ(later.mask_tiles, spot.mask_tiles);
        EXPECT_EQ(placer.carried_distance, spot.carried_distance);
        const Rect whole = spot.stroke_rect;
        auto spot_done = finish_brush_stroke(spot_target, std::move(spot));
        auto later_done = finish_brush_stroke(later_target, std::move(later));
        ASSERT_TRUE(spot_done.ok() && later_done.ok());
        EXPECT_EQ(later_done.value(), spot_done.value());
        EXPECT_TRUE(same_over(later_target, spot_target, whole.united({0, 0, 1100, 900})));
        EXPECT_EQ(later_target.tile_coords(), spot_target.tile_coords());
    }
}

}  // namespace brush_bytes_test
