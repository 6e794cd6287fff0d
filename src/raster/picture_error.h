#pragma once
// The error of decoding a picture: a damaged file or a limit the decode must respect.
#include <string>

namespace raster {

struct PictureError {
    enum class Kind : unsigned char { damaged, limit };
    Kind kind = Kind::damaged;
    std::string message;

    static PictureError damaged(std::string m) { return {Kind::damaged, std::move(m)}; }
    static PictureError limit(std::string m) { return {Kind::limit, std::move(m)}; }
    friend bool operator==(const PictureError&, const PictureError&) = default;
};

}  // namespace raster
