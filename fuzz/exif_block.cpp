// Fuzzes the EXIF reader on blocks from pictures: parsing, every IFD it can reach, every value
// read, the orientation reset, and the turn of a small picture by the orientation found.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

#include "raster/exif.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::span<const std::uint8_t> bytes(data, size);
    auto reset = raster::exif_with_orientation_reset(bytes);
    if (reset.size() != size) __builtin_trap();
    if (size >= 6 && std::memcmp(data, "Exif\0\0", 6) == 0) bytes = bytes.subspan(6);
    auto block = raster::ExifBlock::parse(bytes);
    if (!block.ok()) return 0;
    std::uint64_t ifds[3] = {block->first_ifd(), 0, 0};
    for (int k = 0; k < 3; ++k) {
        if (k > 0 && ifds[k] == 0) continue;
        for (const raster::ExifEntry& e : block->read_ifd(ifds[k])) {
            (void)block->ascii_value(e);
            (void)block->rational_value(e);
            if (k == 0 && e.type == 4 && e.tag == 0x8769) ifds[1] = block->u32(e.value_pos);
            if (k == 0 && e.type == 4 && e.tag == 0x8825) ifds[2] = block->u32(e.value_pos);
            if (k == 0 && e.tag == 274 && e.type == 3) {
                raster::FlatPicture p;
                p.width = 3;
                p.height = 2;
                p.mode = raster::ColourMode::rgb;
                p.extra_channels = 1;
                p.samples = raster::SampleBuffer(raster::SampleDepth::f16, 24);
                auto turned = raster::apply_exif_orientation(std::move(p), block->u16(e.value_pos));
                if (turned.samples.size() != 24) __builtin_trap();
            }
        }
    }
    return 0;
}
