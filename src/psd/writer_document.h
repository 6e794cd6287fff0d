#pragma once
// A document as the bytes of a PSD file, or of a PSB file when a side exceeds 30000 pixels.
#include <cstdint>
#include <vector>

#include "psd/writer_layers.h"
#include "psd/writer_records.h"
#include "raster/document.h"

namespace psd {

// Rows of file samples from tiled images, through a cache of one band of 256 rows.
class PsdChannelSources {
  public:
    explicit PsdChannelSources(unsigned bytes_per_sample) : bps_(bytes_per_sample) {}
    void read_row(std::int64_t source_key, const raster::TiledImage& image,
                  const raster::Rect& rect, std::uint64_t row, unsigned channel,
                  std::span<std::uint8_t> out);

    // Planes up to this many bytes of file samples are converted once for all their channels:
    // the channels are written one after another, so a band cache alone reads every band once
    // per channel.
    static constexpr std::uint64_t plane_cache_limit = std::uint64_t(64) << 20;

  private:
    void read_band(const raster::TiledImage& image, const raster::Rect& rect, std::int64_t band);
    void cache_plane(std::int64_t key, const raster::TiledImage& image, const raster::Rect& rect);

    unsigned bps_;
    bool plane_cached_ = false;
    std::int64_t plane_key_ = 0;
    std::uint64_t plane_rows_ = 0;
    unsigned plane_channels_ = 0;
    std::vector<std::uint8_t> plane_;  // channel after channel, rows top to bottom
    bool cached_ = false;
    std::int64_t key_ = 0;
    std::int64_t band_ = 0;
    std::int32_t band_top_ = 0;
    raster::FloatBuffer buf_;
    std::vector<float> line_;
};

void put_psd_image_resource(std::vector<std::uint8_t>& out, std::uint16_t id,
                            std::span<const std::uint8_t> data);
void write_psd_image_resources(std::vector<std::uint8_t>& out,
                               const raster::PictureMetadata& metadata,
                               const std::vector<raster::ImageResource>& kept);

// The largest side a PSD holds; larger canvases are written as PSB.
inline constexpr std::uint32_t psd_max_side = 30000;
inline constexpr std::size_t psd_max_records = 32767;

WriteStatus write_psd_document(const raster::Document& doc, PsdSink& sink);

}  // namespace psd
