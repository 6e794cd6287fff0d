/*
 * Turns an error into a sentence for the user, chosen by kind and completed with the error's text
 * or its list of layer names.
 */
#include "raster/image_write_error.h"

namespace raster {

std::string ImageWriteError::message() const {
    switch (kind) {
        case Kind::unsupported:
            return "this kind of image is not supported";
        case Kind::damaged:
            return "the image is damaged: " + text;
        case Kind::too_large:
            return "the image is too large: " + text;
        case Kind::write_failed:
            return "the image could not be written: " + text;
        case Kind::no_codec:
            return "this computer cannot read or write " + text + " images";
        case Kind::colour_conversion:
            return "colour conversion failed: " + text;
        case Kind::other:
            return text;
        case Kind::lost_pixels: {
            // Without names the parentheses stay empty.
            std::string m = "some pixels could not be read back from the scratch file (";
            for (std::size_t i = 0; i < layers.size(); ++i) {
                if (i) m += ", ";
                m += layers[i];
            }
            return m + ")";
        }
    }
    // Reached only when kind holds a value outside the enumerators; the switch has no default, so
    // compilers can warn about a new kind left out.
    return text;
}

}  // namespace raster
