// Dab placement, dab shape and the stroke mask; rendering strokes into their targets.
#include <gtest/gtest.h>

#include <cmath>

#include "common/pool.h"
#include "helpers.h"
#include "raster/brush.h"
#include "raster/stroke_render.h"

namespace brush_test {

using namespace rops_test;

namespace {

// Only the snapshot and the mode are set; size, flow, opacity and the rest keep the defaults of
// BrushStroke, so a test that depends on one of them sets it itself. The snapshot is the picture
// that renders start from, so it should be the target as it was before the stroke.
BrushStroke stroke_on(const TiledImage& snapshot, BrushMode mode = BrushPaint{{1, 0, 0}}) {
    BrushStroke s;
    s.snapshot = snapshot;
    s.mode = std::move(mode);
    return s;
}

TiledImage rgba(const std::shared_ptr<TilePool>& p, float r, float g, float b, float a, int w = 300,
                int h = 300) {
    // Float samples keep values such as 0.7 free of 8-bit rounding, so the tests can compare
    // results closely. The default 300 by 300 goes past the 256-pixel tile edge in both
    // directions.
    TiledImage img = TiledImage::new_layer_image(p, ColourMode::rgb, SampleDepth::f32);
    FloatBuffer buf = FloatBuffer::filled(std::size_t(w), std::size_t(h), 4, 0.0f);
    for (std::size_t i = 0; i < buf.data.size(); i += 4)
        buf.data[i] = r, buf.data[i + 1] = g, buf.data[i + 2] = b, buf.data[i + 3] = a;
    img.write_buffer(0, 0, buf);
    return img;
}

// Dabs lie size times spacing apart, here 10 * 0.25 = 2.5 pixels. The first sample places a dab at
// once, and a second sample at the same point covers no distance and adds none.
TEST(BrushAdvance, SpacingAndFirstDab) {
    auto p = pool();
    BrushStroke s = stroke_on(TiledImage::new_layer_image(p, ColourMode::rgb, SampleDepth::u8));
    s.size = 10, s.spacing = 0.25f;
    brush_stroke_advance(s, {50, 50, 1});
    EXPECT_EQ(s.dabs_placed, 1u);
    brush_stroke_advance(s, {50, 50, 1});
    EXPECT_EQ(s.dabs_placed, 1u);
    brush_stroke_advance(s, {150, 50, 1});
    // 100 pixels at 2.5 a step are 40 more dabs after the first. The length is an exact multiple
    // of the step, so the last dab falls on the end point and no distance is carried into the next
    // move.
    EXPECT_EQ(s.dabs_placed, 41u);
    EXPECT_DOUBLE_EQ(s.last_dab.x, 150);
    EXPECT_DOUBLE_EQ(s.carried_distance, 0);
    // Spacing 0.01 of size 1 still keeps dabs half a pixel apart.
    BrushStroke t = stroke_on(s.snapshot);
    t.size = 1, t.spacing = 0.01f;
    brush_stroke_advance(t, {0, 0, 1});
    brush_stroke_advance(t, {10, 0, 1});
    // The ten pixels hold 20 steps of half a pixel, plus the first dab. Without the lower limit
    // the step would be 0.01 pixel and the move would cost 1000 dabs.
    EXPECT_EQ(t.dabs_placed, 21u);
}

// The smoothed point is pulled along as if on a string, which is 20 pixels long at smoothing 0.5.
// A pointer 15 pixels away leaves it where it is; at 50 pixels it is drawn to 50 - 20 = 30.
TEST(BrushAdvance, SmoothingTrailsByItsLength) {
    auto p = pool();
    BrushStroke s = stroke_on(TiledImage::new_layer_image(p, ColourMode::rgb, SampleDepth::u8));
    s.smoothing = 0.5f;
    brush_stroke_advance(s, {0, 0, 1});
    brush_stroke_advance(s, {15, 0, 1});
    EXPECT_DOUBLE_EQ(s.smoothed_position.x, 0);
    brush_stroke_advance(s, {50, 0, 1});
    EXPECT_DOUBLE_EQ(s.smoothed_position.x, 30);
}

// A curve without points returns the pressure itself, limited to 0..1, so 2 gives 1. A single
// point gives its own value everywhere. With more points the value is interpolated linearly:
// halfway between (0, 0) and (1, 0.5) it is 0.25. Input below the first point takes that point's
// value.
TEST(BrushCurves, PressureCurveCases) {
    const PressureCurve none, one{{0.3f, 0.7f}}, two{{0, 0}, {1, 0.5f}},
        steps{{0, 0}, {0.5f, 1}, {1, 1}};
    struct Case {
        const PressureCurve* c;
        float x, want;
    } cases[] = {{&none, 0.4f, 0.4f}, {&none, 2, 1}, {&one, 0, 0.7f},       {&one, 1, 0.7f},
                 {&two, 0.5f, 0.25f}, {&two, -1, 0}, {&steps, 0.25f, 0.5f}, {&steps, 0.75f, 1}};
    for (const Case& c : cases) EXPECT_FLOAT_EQ(eval_pressure_curve(*c.c, c.x), c.want) << c.x;
    // min_size: a pen at pressure 0 still paints at 5 % of the size.
    auto p = pool();
    BrushStroke s = stroke_on(TiledImage::new_layer_image(p, ColourMode::rgb, SampleDepth::u8));
    // The empty size curve makes the size follow the pressure directly, so pressure 0 would give
    // size 0 if min_size did not hold it at 0.05 * 100 = 5 pixels.
    s.size = 100, s.size_curve = PressureCurve{}, s.min_size = 0.05f;
    paint_brush_dab(s, {100, 100, 0});
    EXPECT_GT(s.mask_at(100, 100), 0.9f);
    // This pixel's centre lies about 4.5 pixels from the dab's, beyond a dab 5 pixels wide but
    // well inside one of the full 100. It shows that the size really shrank.
    EXPECT_EQ(s.mask_at(100, 104), 0.0f);
}

// A dab moves the mask from M to M + k * (V - M), where k is coverage times flow and V the
// opacity. At full flow the first dab reaches V = 0.5 and the other four find nothing left to add.
// The dabs sit at 50.5 because that is the centre of pixel 50, where the coverage is 1.
TEST(BrushMask, OpacityCapsAndFlowAccumulates) {
    auto p = pool();
    BrushStroke s = stroke_on(TiledImage::new_layer_image(p, ColourMode::rgb, SampleDepth::u8));
    s.size = 20, s.opacity = 0.5f;
    for (int i = 0; i < 5; ++i) paint_brush_dab(s, {50.5, 50.5, 1});
    EXPECT_FLOAT_EQ(s.mask_at(50, 50), 0.5f);
    BrushStroke f = stroke_on(s.snapshot);
    f.size = 20, f.flow = 0.5f;
    paint_brush_dab(f, {50.5, 50.5, 1});
    paint_brush_dab(f, {50.5, 50.5, 1});
    // At flow 0.5 and opacity 1 a dab closes half of the remaining gap: 0.5, then 0.5 + 0.5 * 0.5
    // = 0.75, then 0.875.
    EXPECT_FLOAT_EQ(f.mask_at(50, 50), 0.75f);
    paint_brush_dab(f, {50.5, 50.5, 1});
    EXPECT_FLOAT_EQ(f.mask_at(50, 50), 0.875f);
}

TEST(BrushDab, HardEdgeAndSoftSymmetry) {
    BrushStroke s;
    s.size = 20, s.hardness = 1;
    // Pixel centres at distance d from (0, 0): pixel (d - 0.5, -0.5).
    auto at_dist = [&](const BrushStroke& b, double d) {
        // The pixel stays at (0, 0), whose centre is (0.5, 0.5), and the dab is moved d to its
        // left instead. That way d can be any fraction although pixel coordinates are whole
        // numbers.
        return brush_dab_coverage(b, -d + 0.5, 0.5, b.size, 0, 0);
    };
    // The radius is 10, and even a fully hard edge is a ramp one pixel wide centred on it: full
    // coverage at 9.5, half at 10, none at 10.5.
    EXPECT_FLOAT_EQ(at_dist(s, 10), 0.5f);
    EXPECT_FLOAT_EQ(at_dist(s, 9.5), 1.0f);
    EXPECT_FLOAT_EQ(at_dist(s, 10.5), 0.0f);
    // A soft round dab is radially symmetric and falls to 0 without a step.
    BrushStroke soft;
    soft.size = 60, soft.hardness = 0;
    for (double d = 0; d < 40; d += 0.7) {
        const float c = at_dist(soft, d);
        // Walks the dab around the pixel at the same distance in steps of half a radian. The small
        // tolerance allows for the rounding of the sine and cosine.
        for (double a = 0; a < 6.28; a += 0.5) {
            const float r =
                brush_dab_coverage(soft, -d * std::cos(a) + 0.5, -d * std::sin(a) + 0.5, 60, 0, 0);
            ASSERT_NEAR(r, c, 1e-5f) << d << " " << a;
        }
        // Two points a tenth of a pixel apart may differ by at most 0.01, so a sudden jump
        // anywhere along the falloff fails here.
        ASSERT_LE(std::abs(at_dist(soft, d + 0.1) - c), 0.01f) << d;
    }
    // At hardness 0 the falloff runs past the nominal radius of 30 and ends at one and a half
    // times that, 45. Anything that bounds a soft dab by size / 2 would cut its edge off.
    EXPECT_EQ(at_dist(soft, 45), 0.0f);
    EXPECT_GT(at_dist(soft, 44), 0.0f);
}

TEST(BrushDab, RectHoldsTheSoftEdgeAndFollowsTheEllipse) {
    struct Case {
        float size, hardness, roundness, angle;
    } cases[] = {{60, 0, 1, 0}, {40, 0.3f, 0.4f, 30}, {25, 0, 0.1f, 117}, {7, 1, 1, 0}};
    for (const Case& c : cases) {
        BrushStroke s;
        s.size = c.size, s.hardness = c.hardness, s.roundness = c.roundness, s.angle = c.angle;
        const double x = 100.3, y = 80.8;
        // The rect may be larger than the dab but must never miss a covered pixel, since painting
        // is confined to it. The scan of 200 by 200 pixels surrounds the dab, so coverage left out
        // on any side is found. The right and bottom edges are exclusive.
        const Rect r = brush_dab_rect(s, x, y, c.size);
        for (int py = 0; py < 200; ++py)
            for (int px = 0; px < 200; ++px)
                if (brush_dab_coverage(s, x, y, c.size, px, py) > 0) {
                    ASSERT_TRUE(px >= r.x0 && px < r.x1 && py >= r.y0 && py < r.y1)
                        << c.size << " at " << px << "," << py;
                }
    }
    // A flat brush of 5000 x 50 costs its ellipse, not the square around its long axis.
    BrushStroke flat;
    flat.size = 5000, flat.roundness = 0.01f, flat.hardness = 1;
    const Rect r = brush_dab_rect(flat, 0, 0, 5000);
    // This limits the waste that the check above permits: about 300,000 pixels, where a square
    // around the long axis would take 25 million.
    EXPECT_LT(std::uint64_t(r.width()) * r.height(), 5010ull * 60);
}

TEST(StrokeRender, RepeatableAndOnlyUnderTheStroke) {
    auto p = pool();
    TiledImage target = rgba(p, 0, 0, 1, 1, 600, 300);
    BrushStroke s = stroke_on(target, BrushPaint{{1, 0, 0}});
    s.size = 30, s.hardness = 0.5f;
    brush_stroke_advance(s, {40, 40, 1});
    brush_stroke_advance(s, {120, 60, 1});
    // The stroke ends near x 120 with a radius of 15 plus its soft edge, while tile (2, 0) starts
    // at x 512. Holding the reference lets the test check that the tile itself was left in place,
    // not merely that its pixels are equal.
    const TileRef untouched = target.tile({2, 0});
    ASSERT_TRUE(render_brush_dabs(target, s, s.pending_rect).ok());
    const FloatBuffer once = target.read_rect({0, 0, 600, 300});
    // pending_rect is deliberately not cleared, so the same area is drawn twice. A render works
    // from the snapshot and the mask; if it blended over its own result, the half-covered edge
    // would grow stronger the second time.
    ASSERT_TRUE(render_brush_dabs(target, s, s.pending_rect).ok());
    EXPECT_EQ(target.read_rect({0, 0, 600, 300}), once);
    EXPECT_EQ(target.tile({2, 0}), untouched);
    // (80, 50) is the midpoint of the path from (40, 40) to (120, 60), so the paint there is at
    // full strength.
    EXPECT_FLOAT_EQ(at(target, 80, 50, 0), 1.0f);
    EXPECT_FLOAT_EQ(at(target, 200, 200, 2), 1.0f);
}

TEST(StrokeRender, TargetsWithoutAlpha) {
    auto p = pool();
    TiledImage bg(p, ColourMode::rgb, SampleDepth::f32, 0, 1.0f);
    FloatBuffer g = FloatBuffer::filled(100, 100, 3, 0.2f);
    bg.write_buffer(0, 0, g);
    // Erase changes nothing; paint mixes toward the colour by the mask whatever the blend mode.
    BrushStroke e = stroke_on(bg, BrushErase{});
    e.size = 20, e.opacity = 0.5f;
    paint_brush_dab(e, {50.5, 50.5, 1});
    TiledImage t1 = bg;
    ASSERT_TRUE(render_brush_dabs(t1, e, e.stroke_rect).ok());
    // Erasing lowers alpha, and this target has none to lower.
    EXPECT_EQ(t1.read_rect({0, 0, 100, 100}), bg.read_rect({0, 0, 100, 100}));
    BrushStroke pnt = stroke_on(bg, BrushPaint{{1, 1, 1}});
    pnt.size = 20, pnt.opacity = 0.5f, pnt.blend_mode = BlendMode::multiply;
    paint_brush_dab(pnt, {50.5, 50.5, 1});
    TiledImage t2 = bg;
    ASSERT_TRUE(render_brush_dabs(t2, pnt, pnt.stroke_rect).ok());
    // 0.2 + 0.5 * (1 - 0.2) = 0.6. Multiplying by white would have left 0.2, so the value shows
    // that the blend mode was not applied.
    EXPECT_FLOAT_EQ(at(t2, 50, 50, 1), 0.6f);
    // Clone on such a target mixes the source colour straight.
    TiledImage src = rgba(p, 0.8f, 0.8f, 0.8f, 1, 100, 100);
    BrushStroke c = stroke_on(bg, BrushClone{0, 0, src});
    c.size = 20, c.opacity = 0.5f;
    paint_brush_dab(c, {50.5, 50.5, 1});
    TiledImage t3 = bg;
    ASSERT_TRUE(render_brush_dabs(t3, c, c.stroke_rect).ok());
    // Half the way from 0.2 to the source's 0.8.
    EXPECT_FLOAT_EQ(at(t3, 50, 50, 0), 0.5f);
    // A grey source cannot fill three colour channels.
    TiledImage grey(p, ColourMode::gray, SampleDepth::u8, 1, 0.0f);
    BrushStroke bad = stroke_on(bg, BrushClone{0, 0, grey});
    paint_brush_dab(bad, {50.5, 50.5, 1});
    TiledImage t4 = bg;
    // Both the render and the finish must refuse the mismatched source, and the target must still
    // share its tiles with bg afterwards, which means that nothing was written before the error
    // was returned.
    auto r = render_brush_dabs(t4, bad, bad.stroke_rect);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error(), RasterOpError::source_channels);
    EXPECT_FALSE(finish_brush_stroke(t4, std::move(bad)).ok());
    EXPECT_TRUE(t4.shares_tiles_with(bg));
}

TEST(StrokeRender, SelectionLimitsTheStroke) {
    auto p = pool();
    TiledImage target = rgba(p, 0, 0, 1, 1, 100, 100);
    BrushStroke s = stroke_on(target);
    s.size = 40;
    s.selection = mask_of(p, 0, 0, 50, 100, std::vector<float>(5000, 1.0f));
    paint_brush_dab(s, {50, 50, 1});
    // No render comes before this: finishing the stroke also draws the dabs still pending.
    ASSERT_TRUE(finish_brush_stroke(target, std::move(s)).ok());
    // Pixels 45 and 55 are both well within the dab's radius of 20 around x 50, so only the
    // selection, which ends at x 50, can make them differ.
    EXPECT_FLOAT_EQ(at(target, 45, 50, 0), 1.0f);
    EXPECT_FLOAT_EQ(at(target, 55, 50, 0), 0.0f);
}

TEST(StrokeRender, HealTakesOnTheLocalColour) {
    auto p = pool();
    // The place to repair is a flat 0.7; the source a dark 0.2 with a fine texture.
    TiledImage target = rgba(p, 0.7f, 0.7f, 0.7f, 1, 300, 300);
    TiledImage src = TiledImage::new_layer_image(p, ColourMode::rgb, SampleDepth::f32);
    FloatBuffer b = FloatBuffer::filled(300, 300, 4, 1.0f);
    for (std::size_t y = 0; y < 300; ++y)
        for (std::size_t x = 0; x < 300; ++x) {
            // A checkerboard of two-pixel squares at 0.15 and 0.25, so its mean is 0.2 and squares
            // next to each other differ by 0.1.
            const float t = ((x / 2 + y / 2) % 2) ? 0.05f : -0.05f;
            float* v = b.pixel(x, y);
            v[0] = v[1] = v[2] = 0.2f + t;
        }
    src.write_buffer(0, 0, b);
    BrushStroke clone = stroke_on(target, BrushClone{100, 0, src});
    clone.size = 40;
    paint_brush_dab(clone, {100, 150, 1});
    // The clone is painted into a copy so that the heal below still starts from the flat 0.7.
    TiledImage cloned = target;
    ASSERT_TRUE(finish_brush_stroke(cloned, std::move(clone)).ok());
    EXPECT_LT(at(cloned, 100, 150, 0), 0.3f);

    BrushStroke heal = stroke_on(target, BrushHeal{100, 0, src});
    heal.size = 40;
    paint_brush_dab(heal, {100, 150, 1});
    ASSERT_TRUE(finish_brush_stroke(target, std::move(heal)).ok());
    double sum = 0;
    FloatBuffer area = target.read_rect({96, 146, 104, 154});
    for (std::size_t i = 0; i < area.data.size(); i += 4) sum += area.data[i];
    // The area is 8 by 8 pixels and holds as many light squares as dark ones, so the texture
    // cancels out and the mean shows only the local colour. A plain clone would give about 0.2.
    EXPECT_NEAR(sum / 64, 0.7, 0.02);
    // The texture survives: neighbours still differ.
    EXPECT_GT(std::abs(at(target, 100, 150, 0) - at(target, 102, 150, 0)), 0.05f);
}

TEST(StrokeRender, SmudgePicksUpFirstAndPublishesItsCopy) {
    auto p = pool();
    TiledImage target = rgba(p, 0.5f, 0.5f, 0.5f, 1, 300, 100);
    BrushStroke s = stroke_on(target, BrushSmudge{0});
    s.working_copy = target;
    s.size = 20;
    paint_brush_dab(s, {50, 50, 1});
    // The first dab only loads the brush with the colour under it, so the working copy still
    // shares its tiles with the target. The second dab spreads that colour over a flat area of the
    // same colour, which leaves the pixels equal.
    ASSERT_TRUE(s.carried_colour.has_value());
    EXPECT_TRUE(s.working_copy->shares_tiles_with(target));
    paint_brush_dab(s, {60, 50, 1});
    EXPECT_EQ(s.working_copy->read_rect({0, 0, 300, 100}), target.read_rect({0, 0, 300, 100}));
    // The working copy's tiles, and its gaps, replace the target's.
    s.working_copy->tiles_mut().erase({1, 0});
    TiledImage shown = target;
    const Rect all{0, 0, 300, 100};
    // The dabs stay near x 50 to 60, while tile (1, 0) starts at x 256. Widening the stroke's rect
    // brings the erased tile into the area that the finish publishes.
    s.stroke_rect = all;
    // Taken before the stroke is moved away. The equality below then shows that the very same tile
    // was handed over, not a redrawn one.
    const TileRef copied = s.working_copy->tile({0, 0});
    ASSERT_TRUE(finish_brush_stroke(shown, std::move(s)).ok());
    EXPECT_FALSE(shown.tile({1, 0}));
    EXPECT_EQ(shown.tile({0, 0}), copied);
}

}  // namespace

namespace {

// A u8 picture of noise-like colour and alpha, the same on every run.
TiledImage fixture_picture(const std::shared_ptr<TilePool>& p, bool alpha, int w, int h) {
    TiledImage img = alpha ? TiledImage::new_layer_image(p, ColourMode::rgb, SampleDepth::u8)
                           : TiledImage(p, ColourMode::rgb, SampleDepth::u8, 0, 0.0f);
    const unsigned n = alpha ? 4 : 3;
    FloatBuffer buf = FloatBuffer::filled(std::size_t(w), std::size_t(h), n, 0.0f);
    std::uint32_t v = 12345;
    for (std::size_t i = 0; i < buf.data.size(); ++i) {
        // The multiplication wraps at 32 bits, which unsigned arithmetic defines, and the top byte
        // is used because the low bits of such a generator repeat after short periods. The
        // expected hashes below rest on this sequence, so changing the seed, the constants or the
        // order of the steps invalidates them.
        v = v * 1664525u + 1013904223u;
        buf.data[i] = float((v >> 24) & 0xff) / 255.0f;
        // Every seventh pixel becomes fully transparent. The generator has already stepped, so
        // this does not shift the values that follow.
        if (alpha && i % 4 == 3 && (i / 4) % 7 == 0) buf.data[i] = 0;
    }
    img.write_buffer(0, 0, buf);
    return img;
}

// FNV-1a over the bytes of the image's samples in `r`.
std::uint64_t samples_hash(const TiledImage& img, const Rect& r) {
    const FlatPicture f = img.export_samples(r, SampleDepth::f32);
    std::uint64_t h = 1469598103934665603ull;
    const auto* b = reinterpret_cast<const std::uint8_t*>(f.samples.f32().data());
    // size() counts float samples, hence the 4 bytes for each. Hashing raw bytes makes the
    // comparison exact: a difference in the last bit of one sample, or 0 against -0, changes the
    // result.
    for (std::size_t i = 0; i < f.samples.size() * 4; ++i) h = (h ^ b[i]) * 1099511628211ull;
    return h;
}

}  // namespace

TEST(StrokeRender, StrokesPaintTheSamePixelsWithOneWorkerOrMany) {
    // Strokes as the editor paints them (dabs rendered after every pointer move, then the
    // release), each kept as the hash of its pixels from the road that painted a dab's tiles
    // one after another on one thread: the tiles of a dab painted side by side on the workers
    // give those very pixels.
    struct Case {
        const char* name;
        bool alpha;
        float size, hardness, spacing;
        BlendMode blend;
        int mode;                // 0 paint, 1 erase, 2 clone, 3 paint within a selection
        std::uint64_t expected;  // the hash of the pixels the one-thread road painted
    };
    const Case cases[] = {
        {"soft paint", true, 90, 0.3f, 0.25f, BlendMode::normal, 0, 11979371808640343280ull},
        {"big hard paint across many tiles", true, 600, 1.0f, 0.3f, BlendMode::normal, 0,
         6054802217468538110ull},
        {"multiply without alpha", false, 150, 0.5f, 0.3f, BlendMode::multiply, 0,
         14733079532985139689ull},
        {"erase", true, 200, 0.6f, 0.25f, BlendMode::normal, 1, 2228357924747278871ull},
        {"clone with an offset", true, 180, 0.8f, 0.25f, BlendMode::normal, 2,
         9229261213871809453ull},
        {"within a selection", true, 300, 0.4f, 0.25f, BlendMode::normal, 3,
         10888296854870195796ull},
    };
    const Rect all{0, 0, 800, 600};
    for (const Case& c : cases) {
        std::uint64_t first = 0;
        // One worker has to come first, because its hash is what the run with six is compared
        // against.
        for (std::size_t workers : {std::size_t(1), std::size_t(6)}) {
            SCOPED_TRACE(testing::Message() << c.name << ", " << workers << " workers");
            common::set_worker_count(workers);
            auto p = pool();
            TiledImage target = fixture_picture(p, c.alpha, 800, 600);
            BrushStroke s = stroke_on(target);
            s.size = c.size, s.hardness = c.hardness, s.spacing = c.spacing;
            // With flow below 1, overlapping dabs keep raising the mask, so its values depend on
            // dabs being laid correctly one over another, not just on which pixels they touch.
            s.blend_mode = c.blend, s.flow = 0.7f, s.opacity = 0.9f;
            if (c.mode == 1) s.mode = BrushErase{};
            if (c.mode == 2) s.mode = BrushClone{-150, 60, fixture_picture(p, true, 800, 600)};
            if (c.mode == 3) {
                std::vector<float> sel(400 * 300);
                // The selection rises from 0 at its left edge to 399/400 at its right, so the
                // stroke is scaled by many partial values and not simply cut off.
                for (std::size_t i = 0; i < sel.size(); ++i) sel[i] = float(i % 400) / 400;
                s.selection = mask_of(p, 200, 150, 400, 300, sel);
            }
            const double path[][2] = {{70, 100}, {300, 260}, {560, 200}, {740, 520}, {220, 560}};
            for (const auto& pt : path) {
                brush_stroke_advance(s, {pt[0], pt[1], 1});
                const Rect pending = s.pending_rect;
                // Cleared once it has been copied, so that the next move gathers only the area of
                // its own dabs.
                s.pending_rect = {};
                ASSERT_TRUE(render_brush_dabs(target, s, pending).ok());
            }
            ASSERT_TRUE(finish_brush_stroke(target, std::move(s)).ok());
            const std::uint64_t h = samples_hash(target, all);
            if (workers == 1) first = h;
            // A failure here means that the worker count changes the pixels. If only the next
            // check fails, for both counts, the painting itself has changed.
            EXPECT_EQ(h, first);
            EXPECT_EQ(h, c.expected);
        }
    }
    // The worker count is shared by the whole process, so the six set above must not carry over
    // into later tests.
    common::set_worker_count(0);
}

}  // namespace brush_test
