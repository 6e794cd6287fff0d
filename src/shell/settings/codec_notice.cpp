/*
 * Maps the missing HEIC part to a package name and builds the notice around it; where there is no
 * package there is no notice.
 */
#include "shell/settings/codec_notice.h"

#include "l10n/settings_texts.h"

namespace shell::settings {

std::optional<std::string> heic_package(picture_io::HeicDecodeSupport missing) {
    switch (missing) {
        case picture_io::HeicDecodeSupport::heif:
            return "libheif1";
        case picture_io::HeicDecodeSupport::hevc:
            return "libde265-0";
        case picture_io::HeicDecodeSupport::none:
            return std::nullopt;
    }
    // Reached only by a value outside the cases above, since each of them returns.
    return std::nullopt;
}

std::optional<CodecNotice> heic_codec_notice(picture_io::HeicDecodeSupport missing) {
    auto package = heic_package(missing);
    // Past this point only heif and hevc are left, so the two-way choice of text covers both; heif
    // gives "sudo apt install libheif1".
    if (!package) return std::nullopt;
    const auto& t = l10n::settings_texts();
    return CodecNotice{std::string(missing == picture_io::HeicDecodeSupport::heif ? t.heif_missing
                                                                                  : t.hevc_missing),
                       std::string(t.copy_command), "sudo apt install " + *package};
}

}  // namespace shell::settings
