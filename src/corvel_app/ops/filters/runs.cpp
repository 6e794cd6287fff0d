/*
 * Turns the values of one FilterRun into the arguments of a raster op or the parameter struct of a
 * tile kernel, then hands them to the run's own passes. Positions and radii given in percent of
 * the picture become pixels here, from r.W and r.H. Filters that need a smoothed version beside
 * the picture make it first with prefilter and give that copy to the kernel pass. Nothing is kept
 * between runs.
 */
#include "corvel_app/ops/filters/runs.h"

#include <algorithm>
#include <cmath>

#include "raster/tile_filters.h"

namespace corvel_app::ops::filters::run {
namespace {

using raster::FloatBuffer;
using raster::TileKey;
using Id = SettingId;

// Halves go away from zero whatever the current rounding mode: 2.5 gives 3.
float nearest(float x) {
    return std::round(x);
}

// A pass of one kernel with its settings.
template <class Params>
void kernel(const FilterRun& r, const raster::TiledImage* copy, const Params& p,
            void (*tile)(const TileInput&, const Params&, TileKey, FloatBuffer&)) {
    // The lambda holds p and tile by reference, and callers pass temporaries for p, so the pass
    // must be done with it before it returns.
    r.pass(copy, [&](const TileInput& in, TileKey k, FloatBuffer& o) { tile(in, p, k, o); });
}

}  // namespace

void gaussian_blur(const FilterRun& r) {
    r.op(raster::gaussian_filter(r.settings.get(Id::radius)));
}

void box_blur(const FilterRun& r) {
    r.op(raster::box_filter(to_u32(r.settings.get(Id::radius))));
}

void motion_blur(const FilterRun& r) {
    r.op(raster::motion_filter(r.settings.get(Id::angle), r.settings.get(Id::distance)));
}

void radial_blur(const FilterRun& r) {
    const FilterValues& s = r.settings;
    // Strength 100 becomes 0.3 and 50 becomes 0.15; a centre at 25 percent across a picture 4000
    // wide lands at x = 2000 / 2 = 1000.
    const RadialBlurParams p{double(s.get(Id::strength)) / 100.0 * 0.3,
                             r.W * s.get(Id::centre_across) / 100.0,
                             r.H * s.get(Id::centre_down) / 100.0};
    kernel(r, nullptr, p, radial_blur_tile);
}

void lens_blur(const FilterRun& r) {
    const float radius = r.settings.get(Id::radius);
    // The gaussian reads the box blur's result and softens it: radius 10 gives a box of 6, then a
    // gaussian of 3.5. The box never drops below 1, so radius 0.5 (0.3, rounded to 0) still gets
    // one.
    r.in_turn({raster::box_filter(to_u32(std::max(nearest(0.6f * radius), 1.0f))),
               raster::gaussian_filter(0.35f * radius)});
}

void tilt_shift(const FilterRun& r) {
    const FilterValues& s = r.settings;
    const raster::TiledImage copy = r.prefilter({raster::gaussian_filter(s.get(Id::blur_amount))});
    // Dividing by 200 gives half the band: a width of 30 on a picture 1000 high is 150 pixels to
    // either side of the position. The last value is 15 percent of the height, held to 1 so that a
    // picture 4 high does not get 0.6.
    const TiltShiftParams p{double(s.get(Id::band_position)) * r.H / 100.0,
                            double(s.get(Id::band_width)) * r.H / 200.0, std::max(0.15 * r.H, 1.0)};
    kernel(r, &copy, p, tilt_shift_tile);
}

void unsharp_mask(const FilterRun& r) {
    const FilterValues& s = r.settings;
    r.op(raster::unsharp_filter(s.get(Id::amount), s.get(Id::radius), s.get(Id::threshold)));
}

void smart_sharpen(const FilterRun& r) {
    const FilterValues& s = r.settings;
    // The same op as unsharp_mask, with strength in the place of the amount and a fixed threshold.
    r.op(raster::unsharp_filter(s.get(Id::strength), s.get(Id::radius), 2.0f));
}

void high_pass(const FilterRun& r) {
    r.op(raster::high_pass_filter(r.settings.get(Id::radius)));
}

void add_noise(const FilterRun& r) {
    const FilterValues& s = r.settings;
    r.op(raster::noise_filter(s.get(Id::amount), 7, true, s.get(Id::monochrome) > 0.5f));
}

void reduce_noise(const FilterRun& r) {
    const float strength = r.settings.get(Id::strength);
    // Strength 10 gives a median of 3 (3.33 rounded) and then a gaussian of 3; strength 1 would
    // round to a median of 0 and is raised to 1.
    const raster::TiledImage copy =
        r.prefilter({raster::median_filter(to_u32(std::max(nearest(strength / 3.0f), 1.0f))),
                     raster::gaussian_filter(strength * 0.3f)});
    const ReduceNoiseParams p{0.6f *
                              std::clamp(0.5f * r.settings.get(Id::keep_detail), 0.0f, 1.0f)};
    kernel(r, &copy, p, reduce_noise_tile);
}

void median(const FilterRun& r) {
    r.op(raster::median_filter(to_u32(r.settings.get(Id::radius))));
}

void find_edges(const FilterRun& r) {
    // Shares comic_tile with comic, its leading flag off and the other two values fixed.
    kernel(r, nullptr, ComicParams{false, 1.0f, 0.0f}, comic_tile);
}

void comic(const FilterRun& r) {
    const FilterValues& s = r.settings;
    // Holding the steps to 2 keeps the value passed on at 1 or more: 5 steps give 4, and 0 or 1
    // give 1.
    const ComicParams p{true, std::max(s.get(Id::steps), 2.0f) - 1.0f,
                        s.get(Id::outlines) / 100.0f};
    kernel(r, nullptr, p, comic_tile);
}

void emboss(const FilterRun& r) {
    const FilterValues& s = r.settings;
    r.op(raster::emboss_filter(s.get(Id::angle), to_u32(s.get(Id::height)), s.get(Id::amount)));
}

namespace {
// Both callers' kinds must have settings named radius and strength, since a missing name reads as
// 0 without any error.
void glow_or_darken(const FilterRun& r, bool screen) {
    const raster::TiledImage copy =
        r.prefilter({raster::gaussian_filter(r.settings.get(Id::radius))});
    kernel(r, &copy, GlowParams{screen, r.settings.get(Id::strength) / 100.0f}, glow_tile);
}
}  // namespace

void glow(const FilterRun& r) {
    glow_or_darken(r, true);
}

void soft_darken(const FilterRun& r) {
    glow_or_darken(r, false);
}

void solarize(const FilterRun& r) {
    r.pass(nullptr,
           [&](const TileInput& in, TileKey k, FloatBuffer& o) { solarize_tile(in, k, o); });
}

void vignette(const FilterRun& r) {
    const double cx = r.W * 0.5, cy = r.H * 0.5;
    // The radius is a percentage of the half diagonal, so 100 reaches the corners: on 4000 x 3000
    // the half diagonal is 2500, and 80 gives 2000.
    const VignetteParams p{cx, cy,
                           std::sqrt(cx * cx + cy * cy) * r.settings.get(Id::radius) / 100.0,
                           r.settings.get(Id::strength) / 100.0f};
    kernel(r, nullptr, p, vignette_tile);
}

void twirl(const FilterRun& r) {
    const FilterValues& s = r.settings;
    // The radius is a percentage of half the shorter side, which keeps the circle inside the
    // picture up to 100: on 4000 x 3000, 50 gives 750.
    const TwirlParams p{r.W / 2, r.H / 2,
                        double(s.get(Id::radius)) * std::min(r.W, r.H) * 0.5 / 100.0,
                        double(s.get(Id::angle)) * M_PI / 180.0};
    kernel(r, nullptr, p, twirl_tile);
}

void pinch(const FilterRun& r) {
    const FilterValues& s = r.settings;
    // The radius follows twirl's rule, but the strength goes on in the setting's own units, not
    // divided by 100 as in glow or vignette.
    const PinchParams p{r.W / 2, r.H / 2,
                        double(s.get(Id::radius)) * std::min(r.W, r.H) * 0.5 / 100.0,
                        double(s.get(Id::strength))};
    kernel(r, nullptr, p, pinch_tile);
}

void wave(const FilterRun& r) {
    const FilterValues& s = r.settings;
    kernel(r, nullptr, WaveParams{double(s.get(Id::wave_height)), double(s.get(Id::wave_length))},
           wave_tile);
}

void glass(const FilterRun& r) {
    kernel(r, nullptr, GlassParams{double(r.settings.get(Id::distortion))}, glass_tile);
}

void offset(const FilterRun& r) {
    const FilterValues& s = r.settings;
    // Shift uncovers what lies beyond the edge it moves away from, held or not.
    const OffsetParams p{double(s.get(Id::across)), double(s.get(Id::down)),
                         s.get(Id::wrap_around) > 0.5f, r.W, r.H};
    r.unheld_pass(
        [&](const TileInput& in, TileKey k, FloatBuffer& o) { offset_tile(in, p, k, o); });
}

void mosaic(const FilterRun& r) {
    r.op(raster::mosaic_filter(to_u32(r.settings.get(Id::cell_size))));
}

void crystallize(const FilterRun& r) {
    kernel(r, nullptr, CellParams{double(r.settings.get(Id::cell_size))}, cell_tile);
}

void pointillize(const FilterRun& r) {
    const DotsParams p{double(r.settings.get(Id::cell_size)), r.colours.second};
    kernel(r, nullptr, p, pointillize_tile);
}

void color_halftone(const FilterRun& r) {
    const FilterValues& s = r.settings;
    const HalftoneParams p{double(s.get(Id::dot_size)),
                           double(s.get(Id::angle)) * 0.017453292519943295};
    kernel(r, nullptr, p, halftone_tile);
}

void clouds(const FilterRun& r) {
    // A scale of 100 gives 160, and 50 gives 80.
    const CloudsParams p{double(r.settings.get(Id::scale)) * 160.0 / 100.0, r.colours.main,
                         r.colours.second};
    kernel(r, nullptr, p, clouds_tile);
}

void lens_flare(const FilterRun& r) {
    const FilterValues& s = r.settings;
    const double W = r.W, H = r.H;
    // The flare's centre and the picture's middle both go in as pixels; the two sizes follow the
    // longer side, 1000 and 4000 on a picture of 4000 x 3000.
    const LensFlareParams p{double(s.get(Id::centre_across)) * W / 100.0,
                            double(s.get(Id::centre_down)) * H / 100.0,
                            W * 0.5,
                            H * 0.5,
                            std::max(W, H) * 0.25,
                            std::max(W, H),
                            s.get(Id::strength) / 100.0f};
    kernel(r, nullptr, p, lens_flare_tile);
}

}  // namespace corvel_app::ops::filters::run
