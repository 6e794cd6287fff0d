#pragma once
// What a filter's run works with, and the run of every kind: each builds its kernels' settings
// from the filter's values by name, once per run, and hands them to the engine's passes. The
// catalogue's row of a kind holds its run (catalogue.cpp); the passes are in engine.cpp.
#include <functional>
#include <initializer_list>
#include <span>
#include <vector>

#include "corvel_app/ops/filters/catalogue.h"
#include "corvel_app/ops/filters/engine.h"
#include "corvel_app/ops/filters/kernels.h"

namespace corvel_app::ops::filters {

using TileFn = std::function<void(const TileInput&, raster::TileKey, raster::FloatBuffer&)>;

// The settings of one run by name. The values are the repaired ones, one per setting.
class FilterValues {
  public:
    FilterValues(std::span<const FilterSetting> settings, const std::vector<float>& values)
        : settings_(settings), values_(values) {}
    // The value of the kind's setting `id`; 0 for a name the kind has no setting under.
    float get(SettingId id) const {
        for (std::size_t i = 0; i < settings_.size(); ++i)
            if (settings_[i].id == id) return i < values_.size() ? values_[i] : 0.0f;
        return 0.0f;
    }

  private:
    std::span<const FilterSetting> settings_;
    const std::vector<float>& values_;
};

// What every filter's run reads: the image and its selection, the settings, the picture's
// size, the rectangle the kernels cover and the edges they hold.
struct FilterRun {
    raster::TiledImage& image;
    const raster::TiledImage* sel;
    FilterValues settings;
    double W, H;
    raster::Rect rect, held;
    const FilterColours& colours;
    const raster::TileRunLimits& limits;

    // One kernel pass over the kernels' rectangle within the limits (see kernel_pass).
    void pass(const raster::TiledImage* copy, const TileFn& kernel) const;
    void op(const raster::TileFilter& t) const;
    // Ops one after another on the image, each reading the one before.
    void in_turn(std::initializer_list<raster::TileFilter> ops) const;
    // A tile-sharing copy with the ops applied to it without selection.
    raster::TiledImage prefilter(std::initializer_list<raster::TileFilter> ops) const;
    // A kernel pass that does not hold the plane's edges.
    void unheld_pass(const TileFn& kernel) const;
};

namespace run {
void gaussian_blur(const FilterRun&);
void box_blur(const FilterRun&);
void motion_blur(const FilterRun&);
void radial_blur(const FilterRun&);
void lens_blur(const FilterRun&);
void tilt_shift(const FilterRun&);
void unsharp_mask(const FilterRun&);
void smart_sharpen(const FilterRun&);
void high_pass(const FilterRun&);
void add_noise(const FilterRun&);
void reduce_noise(const FilterRun&);
void median(const FilterRun&);
void find_edges(const FilterRun&);
void emboss(const FilterRun&);
void glow(const FilterRun&);
void soft_darken(const FilterRun&);
void comic(const FilterRun&);
void solarize(const FilterRun&);
void vignette(const FilterRun&);
void twirl(const FilterRun&);
void pinch(const FilterRun&);
void wave(const FilterRun&);
void glass(const FilterRun&);
void offset(const FilterRun&);
void mosaic(const FilterRun&);
void crystallize(const FilterRun&);
void pointillize(const FilterRun&);
void color_halftone(const FilterRun&);
void clouds(const FilterRun&);
void lens_flare(const FilterRun&);
}  // namespace run

}  // namespace corvel_app::ops::filters
