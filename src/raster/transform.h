#pragma once
// Quarter turns and mirrors, projective warps and canvas crops of picture planes and whole
// documents. Turns and warps build their tiles on the worker pool.
#include <array>
#include <optional>
#include <span>
#include <stop_token>

#include "common/result.h"
#include "raster/document.h"
#include "raster/float_buffer.h"
#include "raster/raster_ops_error.h"
#include "raster/resample_filter.h"

namespace raster {

// 0 clockwise quarter turn, 1 counter-clockwise, 2 half turn, 3 mirror left-right,
// 4 mirror top-bottom.
enum class TurnKind : std::uint8_t { cw = 0, ccw = 1, half = 2, mirror_x = 3, mirror_y = 4 };

// m0..m8 row by row; source (x, y) goes to ((m0 x + m1 y + m2) / w, (m3 x + m4 y + m5) / w)
// with w = m6 x + m7 y + m8.
using Matrix3 = std::array<double, 9>;

// The largest destination a warp builds.
inline constexpr std::uint64_t max_warp_pixels = 1ULL << 30;

// `width` and `height` are the canvas size before the turn.
TiledImage turn_image(const TiledImage& source, TurnKind kind, std::int32_t width,
                      std::int32_t height);

// An empty image for a singular matrix or an empty source; too_large when the destination
// bounds exceed max_warp_pixels. Lanczos-3 samples like bicubic. Once `stop` is asked, the
// tiles not yet begun are left out (the caller throws such an image away).
common::Result<TiledImage, RasterOpError> warp_image(const TiledImage& source,
                                                     const Matrix3& matrix, ResampleFilter filter,
                                                     std::stop_token stop = {});

// A picture read whole for quick warps: its samples over `bounds`, colour times alpha where
// the picture has an extra channel (the last one counts as alpha).
struct FlatSource {
    FloatBuffer samples;
    Rect bounds;
    bool premultiplied = false;
};
FlatSource flat_source(const TiledImage& source);

// A quick look of warp_image(like-source, matrix) for the screen: bilinear, one row span of a
// destination tile at a time, with the destination bounds warp_image would give; not its
// pixels. The tiles are made with `like`'s pool, mode, depth and channels.
common::Result<TiledImage, RasterOpError> warp_flat(const TiledImage& like,
                                                    const FlatSource& source, const Matrix3& matrix,
                                                    std::stop_token stop = {});

// The matrix taking each `from` point to its `to` point, m8 = 1; none when degenerate.
std::optional<Matrix3> solve_perspective_transform(std::span<const PointF, 4> from,
                                                   std::span<const PointF, 4> to);

// Keeps interpolated pixels of `channels` samples in range: integer depths to 0..1, colour
// within alpha when there is alpha (premultiplied). Nothing for float depths.
void clamp_resampled_samples(std::span<float> samples, unsigned channels, bool has_alpha,
                             bool is_float);

// Premultiplied colour back to straight; colour 0 where the depth stores alpha as 0.
void divide_resampled_alpha(std::span<float> samples, unsigned channels, SampleDepth depth);
// The least alpha that `depth` stores as above 0: below it divide_resampled_alpha gives colour 0.
float least_stored_alpha(SampleDepth depth);

// Every layer store and vector mask of the document turned; kinds 0 and 1 swap the canvas size.
void turn_document(Document& doc, TurnKind kind);
// The canvas becomes `rect`; with `delete_outside` pixels outside it are cleared.
void crop_canvas(Document& doc, const Rect& rect, bool delete_outside);

}  // namespace raster
