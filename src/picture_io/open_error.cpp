/*
 * Reduces a codec's error to the few open failures a user can be told about, and names each for
 * the log and for the screen. Classification runs the decoder probe only for a missing codec, so
 * other failures do not start libheif here. The probe keeps its answer in a static behind a once
 * flag, and later calls just read it.
 */
#include "picture_io/open_error.h"

#include <mutex>
#include <thread>

#include <libheif/heif.h>

#include "common/log.h"
#include "l10n/picture_io_texts.h"

namespace picture_io {

std::string debug_name(const PictureOpenError& e) {
    switch (e.kind) {
        case PictureOpenError::Kind::damaged:
            return "Damaged";
        case PictureOpenError::Kind::unsupported:
            return "Unsupported";
        case PictureOpenError::Kind::too_large:
            return "TooLarge";
        case PictureOpenError::Kind::no_codec:
            switch (e.missing) {
                case HeicDecodeSupport::heif:
                    return "NoCodec(Some(Heif))";
                case HeicDecodeSupport::hevc:
                    return "NoCodec(Some(Hevc))";
                case HeicDecodeSupport::none:
                    return "NoCodec(None)";
            }
            break;
        case PictureOpenError::Kind::unreadable:
            return "Unreadable(" + e.detail + ")";
    }
    // Reached only when a kind or missing value is none of the enumerators.
    return "Damaged";
}

std::string open_error_text(const PictureOpenError& e) {
    const auto& t = l10n::picture_io();
    switch (e.kind) {
        case PictureOpenError::Kind::damaged:
            return std::string(t.open_damaged);
        case PictureOpenError::Kind::unsupported:
            return std::string(t.open_unsupported);
        case PictureOpenError::Kind::too_large:
            return std::string(t.open_too_large);
        case PictureOpenError::Kind::no_codec:
            return std::string(t.open_no_codec);
        case PictureOpenError::Kind::unreadable:
            // The same text as for a damaged file, with the detail in brackets behind it.
            return std::string(t.open_damaged) + " (" + e.detail + ")";
    }
    return std::string(t.open_damaged);
}

PictureOpenError classify_picture_error(raster::ImageWriteError e) {
    using K = raster::ImageWriteError::Kind;
    switch (e.kind) {
        case K::unsupported:
            return {PictureOpenError::Kind::unsupported, HeicDecodeSupport::none, {}};
        case K::too_large:
            return {PictureOpenError::Kind::too_large, HeicDecodeSupport::none, {}};
        case K::no_codec:
            return {PictureOpenError::Kind::no_codec, hevc_codec_available(), {}};
        default:
            break;
    }
    // The message goes to the log alone: the returned error has an empty detail, so the user sees
    // the plain damaged text.
    common::log_info("corvel_app::document", "a picture was refused: " + e.message());
    return {PictureOpenError::Kind::damaged, HeicDecodeSupport::none, {}};
}

HeicDecodeSupport hevc_codec_available() {
    static std::once_flag once;
    // The probe writes either none or hevc over this starting value.
    static HeicDecodeSupport answer = HeicDecodeSupport::heif;
    std::call_once(once, [] {
        std::thread t([] {
            // libheif is the HEIF reader and is always linked; the HEVC decoder is its plug-in.
            heif_init(nullptr);
            answer = heif_have_decoder_for_format(heif_compression_HEVC) ? HeicDecodeSupport::none
                                                                         : HeicDecodeSupport::hevc;
        });
        // The join makes the answer complete before call_once returns, and callers arriving
        // meanwhile wait there, so reading the static needs no lock.
        t.join();
    });
    return answer;
}

}  // namespace picture_io
