#pragma once
// Colour modes in their stored 0..1 form, the standard profile of each mode, colour transforms
// between (mode, profile) pairs and the change of a whole document's mode.
//
// Stored values: gray and rgb as they are; cmyk inverted (1 - ink, so 1 is no ink); lab as
// L / 100, (a + 128) / 255, (b + 128) / 255.
#include <memory>
#include <optional>
#include <span>

#include "colour/transform.h"
#include "common/result.h"
#include "raster/document.h"
#include "raster/float_buffer.h"
#include "raster/image_write_error.h"
#include "raster/pixel_layout.h"

namespace raster {

using SharedProfile = colour::SharedProfile;
using colour::RenderingIntent;

inline ColourMode colour_mode_of(colour::ColourSpace s) {
    return ColourMode(std::uint8_t(s));
}
inline colour::ColourSpace colour_space_of(ColourMode m) {
    return colour::ColourSpace(std::uint8_t(m));
}

// gray: Gray Gamma 2.2; rgb: sRGB; cmyk: the CMYK working profile; lab: Lab D50.
SharedProfile default_profile_for_mode(ColourMode mode);
SharedProfile profile_or_default_for_mode(const SharedProfile& profile, ColourMode mode);

struct ColourTransform {
    ColourMode source = ColourMode::rgb;
    ColourMode target = ColourMode::rgb;
    // None: both sides are the same and converting is a copy.
    std::shared_ptr<const colour::PixelTransform> prepared;
    // Set for conversions into CMYK (not from Lab, not absolute colorimetric): source white
    // becomes no ink at all, whatever the profile's own paper white needs.
    std::optional<ColourMode> white_preservation;
};

// `bpc` is black point compensation; documents pass true with relative colorimetric.
common::Result<ColourTransform, ImageWriteError> make_colour_transform(
    ColourMode source_mode, const SharedProfile& source_profile, ColourMode target_mode,
    const SharedProfile& target_profile, bool bpc, RenderingIntent intent);

// Stored colours in place into the transforms' units: Lab's L 0..100 and a, b -128..127,
// CMYK's ink amounts (stored as 1 - ink); other modes are left as they are.
void expand_stored_colours(std::span<float> colours, ColourMode mode);

// Colour channels only, pixel after pixel, in the stored form. A size mismatch or a failing
// transform is an error and leaves `target` unspecified; non-finite results become 0.
common::Status<ImageWriteError> convert_colour_mode(std::span<float> target,
                                                    std::span<const float> source,
                                                    const ColourTransform& t);

// A buffer of the same size in the target mode with one alpha channel: the source's first
// value after its colour channels, else 1.
common::Result<FloatBuffer, ImageWriteError> convert_buffer_colour_mode(const FloatBuffer& source,
                                                                        ColourMode source_mode,
                                                                        const ColourTransform& t);

// A new document in the target mode, depth and profile (none: the mode's standard profile);
// the document given is not changed, also when the conversion fails.
common::Result<Document, ImageWriteError> change_mode(const Document& doc, ColourMode target_mode,
                                                      SampleDepth target_depth,
                                                      const SharedProfile& target_profile);

}  // namespace raster
