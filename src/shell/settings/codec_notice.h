#pragma once
// The notice for a HEIC picture that cannot open because this computer lacks a decoder: it
// names the Debian package to install and offers the command to copy.
#include <optional>
#include <string>

#include "picture_io/open_error.h"

namespace shell::settings {

struct CodecNotice {
    std::string text;     // in the current language
    std::string button;   // "Copy Command"
    std::string command;  // "sudo apt install <package>"
};

// "libheif1" for the HEIF container, "libde265-0" for the HEVC decoder; none when nothing is
// missing.
std::optional<std::string> heic_package(picture_io::HeicDecodeSupport missing);
std::optional<CodecNotice> heic_codec_notice(picture_io::HeicDecodeSupport missing);

}  // namespace shell::settings
