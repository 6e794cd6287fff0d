#pragma once
// The open failures the user sees, and the probe of the HEIF/HEVC decoders behind one of them.
#include <cstdint>
#include <string>
#include <string_view>

#include "raster/image_write_error.h"

namespace picture_io {

// What the HEIC codec probe found missing: 0 the HEIF image decoder, 1 only the HEVC decoder,
// 2 (`none`) nothing, both are present.
enum class HeicDecodeSupport : std::uint8_t { heif = 0, hevc = 1, none = 2 };

struct PictureOpenError {
    enum class Kind : std::uint8_t { damaged, unsupported, too_large, no_codec, unreadable };
    Kind kind = Kind::damaged;
    HeicDecodeSupport missing = HeicDecodeSupport::none;  // no_codec only
    std::string detail;                                   // unreadable only
    friend bool operator==(const PictureOpenError&, const PictureOpenError&) = default;
};

// "Damaged", "NoCodec(Some(Hevc))", "Unreadable(...)": the form log lines print.
std::string debug_name(const PictureOpenError& e);
// The localised text the editor shows.
std::string open_error_text(const PictureOpenError& e);

PictureOpenError classify_picture_error(raster::ImageWriteError e);

// Computed once per process on a thread of its own.
HeicDecodeSupport hevc_codec_available();

}  // namespace picture_io
