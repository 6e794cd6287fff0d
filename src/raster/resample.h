#pragma once
// Separable two-pass resampling of picture planes, and resizing whole documents.
#include <optional>
#include <vector>

#include "common/result.h"
#include "raster/document.h"
#include "raster/raster_ops_error.h"
#include "raster/resample_filter.h"

namespace raster {

// Which source samples feed each output index of one axis, and their weights (summing to 1).
struct TapList {
    std::int32_t start = 0;  // the lowest source index any output uses
    struct Entry {
        std::int32_t offset = 0;  // first tap, relative to start
        std::vector<float> weights;
    };
    std::vector<Entry> entries;  // one per output index
};

// The kernel K(x) of a filter (nearest: 1 within half a sample) and its support at scale 1.
double resample_kernel(ResampleFilter filter, double x);
double resample_support(ResampleFilter filter);

// Taps of the outputs first .. end - 1 at `scale` (destination / source).
TapList filter_weights(std::int32_t first, std::int32_t end, double scale, ResampleFilter filter);
// The same with the source held within [lo, hi): the weight of every tap outside goes to the
// nearest tap inside (the border sample repeated outward), so no tap leaves the range.
TapList filter_weights(std::int32_t first, std::int32_t end, double scale, ResampleFilter filter,
                       std::int32_t lo, std::int32_t hi);

// The image scaled by (sx, sy). With a clip (in source pixels) no sample outside it is read, its
// border samples are repeated outward, and destination pixels outside the scaled clip are the
// default. too_large when one tile's taps and buffers exceed the working-memory limit.
common::Result<TiledImage, RasterOpError> resample_image(const TiledImage& source, double sx,
                                                         double sy, ResampleFilter filter,
                                                         const std::optional<Rect>& clip);

// Every layer store and vector mask scaled to the new canvas; zero sizes change nothing. On an
// error the document is left unchanged.
common::Status<RasterOpError> resize_document_image(Document& doc, std::uint32_t width,
                                                    std::uint32_t height, ResampleFilter filter);

}  // namespace raster
