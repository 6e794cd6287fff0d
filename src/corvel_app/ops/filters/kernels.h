#pragma once
// The per-tile filter kernels. Each computes the new samples of one 256 x 256 tile from the
// unchanged plane (and, for some, a prefiltered copy); `out` holds the tile's old samples on
// entry. The pass around them (tile list, selection mix, write-back) is in engine.cpp.
#include <array>
#include <cstdint>
#include <vector>

#include "raster/tile_filters.h"
#include "raster/tiled_image.h"

namespace corvel_app::ops::filters {

struct TileInput {
    const raster::TiledImage& image;
    const raster::TiledImage* copy = nullptr;  // the prefiltered plane, when the kind has one
    unsigned nc = 0;                           // colour channels
    unsigned n = 0;                            // all channels
    // Beyond it a kernel reads the nearest pixel inside (see held_edges in engine.h).
    raster::Rect held = raster::unheld_plane;
};

struct RadialBlurParams {
    double k, cx, cy;
};
struct TiltShiftParams {
    double centre, half, feather;
};
struct ReduceNoiseParams {
    float keep;
};
struct ComicParams {
    bool comic;
    float levels, outline;
};
struct GlowParams {
    bool screen;
    float strength;
};
struct VignetteParams {
    double cx, cy, radius;
    float strength;
};
struct TwirlParams {
    double cx, cy, radius, angle;
};
struct PinchParams {
    double cx, cy, radius, strength;
};
struct WaveParams {
    double height, length;
};
struct GlassParams {
    double distortion;
};
struct OffsetParams {
    double across, down;
    bool wrap;
    double width, height;
};
struct CellParams {
    double cell;
};
struct DotsParams {
    double cell;
    std::vector<float> paper;
};
struct HalftoneParams {
    double dot, angle;
};
struct CloudsParams {
    double scale;
    std::vector<float> a, b;
};
struct LensFlareParams {
    double fx, fy, cx, cy, core, ghost_scale;
    float strength;
};

void radial_blur_tile(const TileInput&, const RadialBlurParams&, raster::TileKey,
                      raster::FloatBuffer& out);
void tilt_shift_tile(const TileInput&, const TiltShiftParams&, raster::TileKey,
                     raster::FloatBuffer& out);
void reduce_noise_tile(const TileInput&, const ReduceNoiseParams&, raster::TileKey,
                       raster::FloatBuffer& out);
void comic_tile(const TileInput&, const ComicParams&, raster::TileKey, raster::FloatBuffer& out);
void glow_tile(const TileInput&, const GlowParams&, raster::TileKey, raster::FloatBuffer& out);
void solarize_tile(const TileInput&, raster::TileKey, raster::FloatBuffer& out);
void vignette_tile(const TileInput&, const VignetteParams&, raster::TileKey,
                   raster::FloatBuffer& out);
void twirl_tile(const TileInput&, const TwirlParams&, raster::TileKey, raster::FloatBuffer& out);
void pinch_tile(const TileInput&, const PinchParams&, raster::TileKey, raster::FloatBuffer& out);
void wave_tile(const TileInput&, const WaveParams&, raster::TileKey, raster::FloatBuffer& out);
void glass_tile(const TileInput&, const GlassParams&, raster::TileKey, raster::FloatBuffer& out);
void offset_tile(const TileInput&, const OffsetParams&, raster::TileKey, raster::FloatBuffer& out);
void cell_tile(const TileInput&, const CellParams&, raster::TileKey, raster::FloatBuffer& out);
void pointillize_tile(const TileInput&, const DotsParams&, raster::TileKey,
                      raster::FloatBuffer& out);
void halftone_tile(const TileInput&, const HalftoneParams&, raster::TileKey,
                   raster::FloatBuffer& out);
void clouds_tile(const TileInput&, const CloudsParams&, raster::TileKey, raster::FloatBuffer& out);
void lens_flare_tile(const TileInput&, const LensFlareParams&, raster::TileKey,
                     raster::FloatBuffer& out);

// The source points of the distortions, in picture coordinates of pixel centres.
std::array<double, 2> twirl_source(const TwirlParams&, double x, double y);
std::array<double, 2> pinch_source(const PinchParams&, double x, double y);
std::array<double, 2> glass_source(const GlassParams&, double x, double y);
std::array<double, 2> offset_source(const OffsetParams&, double x, double y);

}  // namespace corvel_app::ops::filters
