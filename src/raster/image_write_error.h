/*
 * Carries a failure as a kind plus the details that kind needs. The static functions fill in the
 * matching fields and leave the others empty, and message() reads the fields back by kind, so
 * errors are best made through them.
 */
#pragma once
// The error of writing or converting a picture, and, despite its name, of decoding one.
#include <string>
#include <variant>
#include <vector>

namespace raster {

struct ImageWriteError {
    enum class Kind : unsigned char {
        unsupported,
        damaged,
        too_large,
        write_failed,
        no_codec,
        colour_conversion,
        other,
        lost_pixels,
    };
    // A default-made error is of kind other with empty text, so its message is empty.
    Kind kind = Kind::other;
    std::string text;                 // the case's text, or the picture kind for no_codec
    std::vector<std::string> layers;  // lost_pixels only

    static ImageWriteError unsupported() { return {Kind::unsupported, {}, {}}; }
    static ImageWriteError damaged(std::string t) { return {Kind::damaged, std::move(t), {}}; }
    static ImageWriteError too_large(std::string t) { return {Kind::too_large, std::move(t), {}}; }
    static ImageWriteError write_failed(std::string t) {
        return {Kind::write_failed, std::move(t), {}};
    }
    // The parameter hides the member of the same name; it is stored in text, where message() looks
    // for it.
    static ImageWriteError no_codec(std::string kind) {
        return {Kind::no_codec, std::move(kind), {}};
    }
    static ImageWriteError colour_conversion(std::string t) {
        return {Kind::colour_conversion, std::move(t), {}};
    }
    static ImageWriteError other(std::string t) { return {Kind::other, std::move(t), {}}; }
    static ImageWriteError lost_pixels(std::vector<std::string> names) {
        return {Kind::lost_pixels, {}, std::move(names)};
    }

    std::string message() const;
    // Compares kind, text and layers, so the same failure with different wording is unequal.
    friend bool operator==(const ImageWriteError&, const ImageWriteError&) = default;
};

}  // namespace raster
