// Fuzzes the PSD reader: the frame and layer records under the preview limits, the merged
// image, and the whole import into a document with a small tile budget.
#include <cstddef>
#include <cstdint>
#include <span>

#include "psd/import.h"
#include "psd/reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::span<const std::uint8_t> bytes(data, size);
    raster::DecodeLimits limits = raster::DecodeLimits::preview();
    limits.max_decoded_bytes = 64u << 20;
    limits.max_pixels = 1u << 20;
    auto file = psd::read_psd_header(bytes, limits);
    if (!file.ok()) return 0;
    for (const auto& layer : file->layers)
        for (const auto& block : layer.blocks) (void)psd::read_descriptor_block(block.data);
    (void)psd::read_psd_merged_image(*file, limits.max_decoded_bytes);
    static auto pool = raster::TilePool::create(8u << 20);
    auto doc = psd::import_psd_document(bytes, limits, pool);
    if (doc.ok() && (doc->width != file->header.width || doc->height != file->header.height))
        __builtin_trap();
    return 0;
}
