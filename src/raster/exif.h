#pragma once
// A bounded reader of the TIFF structure inside an EXIF block, and the orientation helpers.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "common/result.h"
#include "raster/flat_picture.h"
#include "raster/picture_error.h"

namespace raster {

struct ExifEntry {
    std::uint64_t value_pos = 0;  // the entry's own value field when the value fits in 4 bytes
    std::uint32_t count = 0;
    std::uint16_t tag = 0;
    std::uint16_t type = 0;
};

// Size of a TIFF field type (1..12); 0 for any other type number.
unsigned exif_type_size(std::uint16_t type);

class ExifBlock {
  public:
    // `bytes` is the TIFF structure itself (after any "Exif\0\0" header); it must outlive the view.
    static common::Result<ExifBlock, PictureError> parse(std::span<const std::uint8_t> bytes);

    std::vector<ExifEntry> read_ifd(std::uint64_t offset) const;
    std::optional<std::string> ascii_value(const ExifEntry& e) const;
    std::optional<double> rational_value(const ExifEntry& e) const;

    std::uint32_t first_ifd() const { return first_ifd_; }
    bool little_endian() const { return le_; }
    std::uint16_t u16(std::uint64_t at) const;
    std::uint32_t u32(std::uint64_t at) const;

  private:
    std::span<const std::uint8_t> b_;
    bool le_ = true;
    std::uint32_t first_ifd_ = 0;
};

// Turns or mirrors a decoded picture as EXIF orientation `v` says (2..8; others unchanged).
FlatPicture apply_exif_orientation(FlatPicture picture, std::uint32_t v);

// A copy of `bytes` whose IFD0 Orientation (SHORT) says 1; unparsable blocks come back as they
// were.
std::vector<std::uint8_t> exif_with_orientation_reset(std::span<const std::uint8_t> bytes);

}  // namespace raster
