/*
 * Builds single-channel tiled masks of the document's size, either from a saved selection or from
 * one colour channel of the merged picture. Both builders walk the tiles that cover the document,
 * clip each to its edges, fill a float buffer and store it only if some sample is not zero.
 * Loading by index first parses the channels out of the document's kept resources, then hands the
 * chosen one to the resampling builder along with the document's size and pool.
 */
#include "corvel_app/file_tasks/selection_task.h"

#include <algorithm>
#include <vector>

#include "raster/composite.h"
#include "raster/float_buffer.h"

namespace corvel_app::file_tasks {

std::optional<raster::TiledImage> saved_channel_mask(const records::SavedChannel& channel,
                                                     std::uint32_t width, std::uint32_t height,
                                                     std::shared_ptr<raster::TilePool> pool) {
    // The product is taken in 64 bits: in 32 bits, 65536 x 65537 would wrap to 65536 and pass the
    // limit below.
    const std::uint64_t samples = std::uint64_t(channel.width) * channel.height;
    if (samples < 1 || samples > max_saved_selection_samples) return std::nullopt;
    // Deflate turns at most 2 bits into 258 bytes, so shorter data cannot fill the channel;
    // refusing it here keeps a damaged block from costing a buffer of the channel's size.
    if (std::uint64_t(channel.data.size()) * 1032 < samples) return std::nullopt;
    auto bytes = records::load_saved_channel(channel, channel.width, channel.height);
    if (!bytes) return std::nullopt;

    raster::TiledImage mask = raster::TiledImage::new_mask(std::move(pool));
    // A document without area gets an empty mask, not a failure; the divisions by width and height
    // below rely on this return.
    if (width == 0 || height == 0) return mask;
    const std::uint64_t cw = channel.width, ch = channel.height;
    const raster::Rect whole{0, 0, std::int32_t(width), std::int32_t(height)};
    std::vector<std::uint32_t> columns;
    for (const raster::TileKey& key : raster::TiledImage::tiles_in_rect(whole)) {
        const raster::Rect r = key.rect().intersect(whole);
        raster::FloatBuffer buf =
            raster::FloatBuffer::filled(std::size_t(r.x1 - r.x0), std::size_t(r.y1 - r.y0), 1, 0);
        columns.resize(buf.width);
        // The column map is the same for each row of the tile, so it is worked out once. With a
        // channel 100 wide and a document 200 wide, document column 150 reads channel column 150 *
        // 100 / 200 = 75.
        for (std::size_t i = 0; i < buf.width; ++i)
            columns[i] = std::uint32_t(std::min((std::uint64_t(r.x0) + i) * cw / width, cw - 1));
        bool any = false;
        for (std::size_t j = 0; j < buf.height; ++j) {
            const std::uint64_t row = std::min((std::uint64_t(r.y0) + j) * ch / height, ch - 1);
            const std::uint8_t* src = bytes->data() + row * cw;
            float* dst = buf.pixel(0, j);
            for (std::size_t i = 0; i < buf.width; ++i) {
                dst[i] = float(src[columns[i]]) / 255.0f;
                any = any || src[columns[i]] != 0;
            }
        }
        // Absent tiles read 0: an unselected tile is not stored.
        if (any) mask.write_buffer(r.x0, r.y0, buf);
    }
    return mask;
}

// Composites one tile's rectangle at a time, so the merged picture is never held whole.
raster::TiledImage colour_channel_mask(const raster::Document& document, std::size_t index) {
    raster::TiledImage mask = raster::TiledImage::new_mask(document.pool);
    const unsigned cc = raster::colour_channels(document.mode);
    const std::size_t c = std::min<std::size_t>(index, cc - 1);
    const bool ink = document.mode == raster::ColourMode::cmyk;
    const raster::Rect whole{0, 0, std::int32_t(document.width), std::int32_t(document.height)};
    if (whole.x1 <= 0 || whole.y1 <= 0) return mask;
    for (const raster::TileKey& key : raster::TiledImage::tiles_in_rect(whole)) {
        const raster::Rect r = key.rect().intersect(whole);
        // Premultiplied: the straight value times alpha is the stored sample itself.
        const raster::FloatBuffer merged = raster::composite_rect(document, r);
        raster::FloatBuffer buf = raster::FloatBuffer::filled(merged.width, merged.height, 1, 0);
        bool any = false;
        for (std::size_t j = 0; j < buf.height; ++j)
            for (std::size_t i = 0; i < buf.width; ++i) {
                const float* px = merged.pixel(i, j);
                // Alpha follows the mode's colour samples, so its position depends on the mode: 3
                // for RGB, 4 for CMYK.
                const float alpha = px[cc];
                float v = 0.0f;
                // Ink is (1 - stored) * alpha, which on premultiplied samples is alpha - px[c]: a
                // stored 0.25 at alpha 0.5 arrives as 0.125 and gives 0.375, that is 0.75 * 0.5.
                if (alpha > 0.0f) v = ink ? alpha - px[c] : px[c];
                v = std::clamp(v, 0.0f, 1.0f);
                buf.pixel(i, j)[0] = v;
                any = any || v != 0.0f;
            }
        if (any) mask.write_buffer(r.x0, r.y0, buf);
    }
    return mask;
}

std::optional<raster::TiledImage> load_saved_selection_task(raster::Document document,
                                                            std::size_t index) {
    const std::vector<records::SavedChannel> channels =
        records::read_saved_channels(document.kept_resources);
    // Also covers a document with no saved selections, where the list is empty.
    if (index >= channels.size()) return std::nullopt;
    return saved_channel_mask(channels[index], document.width, document.height, document.pool);
}

}  // namespace corvel_app::file_tasks
