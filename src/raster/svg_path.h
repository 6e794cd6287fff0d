#pragma once
// SVG path data: the text form of vector mask and shape paths.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "raster/document.h"

namespace raster {

// "M0,0 L100,0 C10,0 20,5 20,10 Z": one space between elements, shortest decimals that read
// back to the same double, no exponent, whole numbers without a fraction.
std::string path_to_svg(const std::vector<PathElement>& path);

// Reads SVG path data (absolute and relative M L H V C S Q T A Z, implicit repeats) into
// absolute moves, lines, quadratic and cubic segments and closes; arcs become cubics.
// None when the text is not path data.
std::optional<std::vector<PathElement>> parse_svg_path(std::string_view text);

// The plain decimal text of a double (no exponent); "0" for a value that is not finite.
std::string format_plain_decimal(double v);

}  // namespace raster
