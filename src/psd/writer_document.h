#pragma once
// A document as the bytes of a PSD file, or of a PSB file when a side exceeds 30000 pixels.
#include <cstdint>
#include <vector>

#include "psd/writer_layers.h"
#include "psd/writer_records.h"
#include "raster/document.h"

namespace psd {

// A plane of file samples read from `image` inside `rect`, a band of rows at a time: plane
// channel k is the image's sample `map[k]`, 0 where the image has no such sample. The image must
// outlive the plane.
PsdPlaneSource psd_image_plane(const raster::TiledImage& image, const raster::Rect& rect,
                               std::vector<unsigned> map, unsigned bytes_per_sample);

void put_psd_image_resource(std::vector<std::uint8_t>& out, std::uint16_t id,
                            std::span<const std::uint8_t> data);
void write_psd_image_resources(std::vector<std::uint8_t>& out,
                               const raster::PictureMetadata& metadata,
                               const std::vector<raster::ImageResource>& kept);

// The largest side a PSD holds; larger canvases are written as PSB.
inline constexpr std::uint32_t psd_max_side = 30000;
inline constexpr std::size_t psd_max_records = 32767;

// `budget` bounds what the channel encoders hold; the bytes do not depend on it.
WriteStatus write_psd_document(const raster::Document& doc, PsdSink& sink,
                               const PsdEncodeBudget& budget = {});

}  // namespace psd
