#pragma once
// Separable two-pass resampling of picture planes, and resizing whole documents.
#include <optional>
#include <span>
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

// Taps of one axis laid out for a plain buffer: output i reads count[i] source samples from
// first[i] on, weighed by weights[offset[i]] onwards.
struct DenseTaps {
    std::vector<std::size_t> first, count, offset;
    std::vector<float> weights;
};

// A w x h picture of four interleaved float channels resampled to across.count.size() x
// down.count.size(): each needed source row across first, then down, both on the worker pool.
// Every output sums its taps in order, one multiply and one add at a time, so the result does
// not depend on the processor or the number of workers. Source rows marked in `zero_rows` (all
// samples 0) are skipped. Taps reaching past the source are a programming error.
std::vector<float> resample_four_channels(std::span<const float> source, std::size_t w,
                                          std::size_t h, const DenseTaps& across,
                                          const DenseTaps& down,
                                          const std::vector<bool>& zero_rows = {});
// The same from 8-bit samples, read as the floats 0 .. 255.
std::vector<float> resample_four_channels(std::span<const std::uint8_t> source, std::size_t w,
                                          std::size_t h, const DenseTaps& across,
                                          const DenseTaps& down,
                                          const std::vector<bool>& zero_rows = {});

// The image scaled by (sx, sy). With a clip (in source pixels) no sample outside it is read, its
// border samples are repeated outward, and destination pixels outside the scaled clip are the
// default. too_large when one tile's taps and buffers exceed the working-memory limit;
// scratch_full, stopped between tiles, when the pool is over budget and its scratch file full.
common::Result<TiledImage, RasterOpError> resample_image(const TiledImage& source, double sx,
                                                         double sy, ResampleFilter filter,
                                                         const std::optional<Rect>& clip);

// Every layer store and vector mask scaled to the new canvas; zero sizes change nothing. On an
// error the document is left unchanged.
common::Status<RasterOpError> resize_document_image(Document& doc, std::uint32_t width,
                                                    std::uint32_t height, ResampleFilter filter);

}  // namespace raster
