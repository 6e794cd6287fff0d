// A tiled image from a flat picture and back: the rows of an opened or pasted picture become
// tiles, and an export or a save reads a rect of tiles into one flat picture.
#include "raster/tiled_image.h"

#include "common/pool.h"

#include <algorithm>

namespace raster {

FloatBuffer picture_rows_to_floats(const FlatPicture& pic, std::uint32_t first_row,
                                   std::uint32_t count, const PlaneLayout& layout) {
    const unsigned tcc = colour_channels(layout.mode);
    const unsigned target = tcc + layout.extra_channels;
    const unsigned pspp = pic.samples_per_pixel();
    unsigned copied = tcc;
    if (pic.mode == ColourMode::gray)
        copied = 1;
    else if (pic.mode == ColourMode::rgb || pic.mode == ColourMode::lab)
        copied = std::min(copied, 3u);
    copied = std::min(copied, colour_channels(pic.mode));
    FloatBuffer out = FloatBuffer::filled(pic.width, count, target, 0.0f);
    const std::size_t row_samples = std::size_t(pic.width) * pspp;
    const bool same =
        pspp == target && copied == tcc && (layout.extra_channels == 0 || pic.extra_channels == 1);
    std::vector<float> row(same ? 0 : row_samples);
    for (std::uint32_t r = 0; r < count; ++r) {
        const std::size_t start = (std::size_t(first_row) + r) * row_samples;
        float* dst = out.pixel(0, r);
        if (start >= pic.samples.size()) continue;
        if (same) {
            pic.samples.read_f32(start, dst, row_samples);
            continue;
        }
        const std::size_t got = pic.samples.read_f32(start, row.data(), row_samples);
        std::fill(row.begin() + std::ptrdiff_t(got), row.end(), 0.0f);
        for (std::uint32_t x = 0; x < pic.width; ++x) {
            const float* s = row.data() + std::size_t(x) * pspp;
            float* d = dst + std::size_t(x) * target;
            for (unsigned c = 0; c < copied; ++c) d[c] = s[c];
            if (layout.extra_channels > 0) d[tcc] = pic.extra_channels > 0 ? s[pspp - 1] : 1.0f;
        }
    }
    return out;
}

TiledImage TiledImage::from_picture(std::shared_ptr<TilePool> pool, const FlatPicture& pic,
                                    const PlaneLayout& layout) {
    TiledImage img(std::move(pool), layout.mode, layout.depth, layout.extra_channels, 0.0f);
    for (std::uint32_t y = 0; y < pic.height; y += tile_size) {
        const std::uint32_t n = std::min<std::uint32_t>(tile_size, pic.height - y);
        img.write_buffer(0, sat_i32(y), picture_rows_to_floats(pic, y, n, layout));
    }
    return img;
}

TiledImage TiledImage::from_samples(std::shared_ptr<TilePool> pool, FlatPicture&& pic,
                                    const PlaneLayout& layout) {
    TiledImage img(std::move(pool), layout.mode, layout.depth, layout.extra_channels, 0.0f);
    if (pic.height == 0 || pic.width == 0) {
        pic.samples.truncate_and_shrink(0);
        return img;
    }
    const std::size_t row_samples = std::size_t(pic.width) * pic.samples_per_pixel();
    std::uint32_t first = ((pic.height - 1) / tile_size) * tile_size;
    for (;;) {
        const std::uint32_t n = std::min<std::uint32_t>(tile_size, pic.height - first);
        img.write_buffer(0, sat_i32(first), picture_rows_to_floats(pic, first, n, layout));
        pic.samples.truncate_and_shrink(std::size_t(first) * row_samples);
        if (first == 0) break;
        first -= tile_size;
    }
    return img;
}

FlatPicture TiledImage::export_samples(const Rect& rect, std::optional<SampleDepth> depth) const {
    const unsigned spp = samples_per_pixel();
    const std::size_t w = rect.width(), h = rect.height();
    FlatPicture p;
    p.samples = SampleBuffer(depth.value_or(depth_), w * h * spp);
    p.width = std::uint32_t(w);
    p.height = std::uint32_t(h);
    p.extra_channels = extra_;
    p.mode = mode_;
    const std::vector<TileKey> keys = tiles_in_rect(rect);
    // Each chunk of tiles has its own buffer and writes rows no other tile writes.
    common::parallel_for_chunks(keys.size(), [&](std::size_t begin, std::size_t end) {
        FloatBuffer tile;
        for (std::size_t i = begin; i < end; ++i) {
            const Rect r = keys[i].rect().intersect(rect);
            if (r.empty()) continue;
            tile = FloatBuffer::filled(r.width(), r.height(), spp, default_);
            read_tiles_into_buffer(tile, *this, r);
            const std::size_t x0 = std::size_t(std::int64_t(r.x0) - rect.x0);
            const std::size_t y0 = std::size_t(std::int64_t(r.y0) - rect.y0);
            for (std::size_t y = 0; y < tile.height; ++y)
                p.samples.write_f32_at(((y0 + y) * w + x0) * spp,
                                       {tile.pixel(0, y), tile.row_stride()});
        }
    });
    return p;
}

}  // namespace raster
