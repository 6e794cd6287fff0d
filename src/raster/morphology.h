#pragma once
// Reshaping a selection by exact Euclidean distances (expand, contract, stroke), softening it
// (feather) and clearing the selected pixels of an image. Work happens on the selection's
// content bounds plus a margin; a region whose working memory would exceed the limit of the
// pool is refused with too_large.
#include <span>
#include <vector>

#include "common/result.h"
#include "raster/raster_ops_error.h"
#include "raster/tiled_image.h"

namespace raster {

enum class StrokePosition : std::uint8_t { inside = 0, centre = 1, outside = 2 };

// Reused lines of the separable transform; sized on first use.
struct DistanceScratch {
    std::vector<float> f, d, z;
    std::vector<std::int32_t> v;
};

// Squared distance transform of one line (lower envelope of parabolas); `out` holds f.size().
void distance_transform_1d(std::span<const float> f, std::span<float> out,
                           DistanceScratch& scratch);
// Distance of every pixel to the nearest set (nonzero) pixel; about 1e10 when none is set.
std::vector<float> euclidean_distance_transform(std::span<const std::uint8_t> set,
                                                std::size_t width, std::size_t height);

common::Result<TiledImage, RasterOpError> expand_selection(const TiledImage& selection,
                                                           std::uint32_t radius,
                                                           const Rect& canvas);
common::Result<TiledImage, RasterOpError> contract_selection(const TiledImage& selection,
                                                             std::uint32_t radius,
                                                             const Rect& canvas);
common::Result<TiledImage, RasterOpError> feather_selection(const TiledImage& selection,
                                                            float radius, const Rect& canvas);
// Paints a band of `width` pixels along the selection's edge.
common::Status<RasterOpError> stroke_selection(TiledImage& target, const TiledImage& selection,
                                               float width, StrokePosition position,
                                               std::span<const float> colour);
// Alpha times 1 - mask; without alpha the colour moves toward the image's default.
void clear_masked_pixels(TiledImage& image, const TiledImage& mask);

}  // namespace raster
