#pragma once
// Single colours between the interface's RGB and a document's stored values, and whole rows of
// a document's samples as RGB for the analyses that only understand RGB.
#include <array>
#include <vector>

#include "raster/document.h"
#include "raster/float_buffer.h"

namespace corvel_app::ops {

// The stored channel values of `rgb` in the document's mode (no alpha); zeros when no
// transform can be built.
std::vector<float> live_mode_colour(const raster::Document& doc, const std::array<float, 3>& rgb);

// Converts pixels of the document's mode into RGB, one transform built once.
class RgbRows {
  public:
    explicit RgbRows(const raster::Document& doc);
    // `pixels` holds n pixels of the mode's colour channels plus alpha; `out` gets n pixels of
    // red, green, blue and alpha. Gray repeats its value; a failed conversion gives black.
    void to_rgba(const float* pixels, std::size_t n, float* out) const;

  private:
    raster::ColourMode mode_;
    std::shared_ptr<const void> transform_;
};

}  // namespace corvel_app::ops
