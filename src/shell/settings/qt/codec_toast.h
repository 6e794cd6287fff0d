#pragma once
// The HEIC decoder notice as a sticky toast whose button copies the install command.
#include <optional>

#include "picture_io/open_error.h"
#include "ui/core/toast.h"

namespace shell::settings::qt {

// None when nothing is missing; the caller shows it with show_toast.
std::optional<ui::Toast> heic_codec_toast(picture_io::HeicDecodeSupport missing);

}  // namespace shell::settings::qt
