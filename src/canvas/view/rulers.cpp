/*
 * Works out which ruler ticks fall on a visible stretch and labels the major ones. A step is
 * chosen from the zoom, the stretch is turned into a range of whole step indices, and each index
 * is mapped back to a pixel position. Unusable input or an excessive range yields no ticks.
 */
#include "canvas/view/rulers.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>

namespace canvas::view {

namespace {

// Saturating conversion; NaN becomes 0.
std::int64_t to_i64(double v) {
    if (std::isnan(v)) return 0;
    // 2^63 is the first double past the range.
    if (v >= 9223372036854775808.0) return std::numeric_limits<std::int64_t>::max();
    // Strictly less, because -2^63 itself fits.
    if (v < -9223372036854775808.0) return std::numeric_limits<std::int64_t>::min();
    return std::int64_t(v);
}

// Fixed-point text with exactly `decimals` decimals: no exponent, no separators. Adding 0.0
// turns -0 into 0, so the origin reads "0" and not "-0".
std::string fixed_label(double v, int decimals) {
    v += 0.0;
    const int n = std::snprintf(nullptr, 0, "%.*f", decimals, v);
    if (n <= 0) return "0";
    // One extra character holds the terminator snprintf writes; the resize below drops it.
    std::string text(std::size_t(n) + 1, '\0');
    std::snprintf(text.data(), text.size(), "%.*f", decimals, v);
    text.resize(std::size_t(n));
    return text;
}

}  // namespace

std::vector<RulerTick> compute_ruler_ticks(double start, double units_per_pixel, double length) {
    const double a = start, u = units_per_pixel, len = length;
    // The negated comparisons also reject NaN.
    if (!(std::isfinite(u) && u > 0) || !std::isfinite(a) || !(len > 0)) return {};

    const double m = 64 * u;
    const double p = std::pow(10.0, std::floor(std::log10(m)));
    // Majors take the first of 1, 2, 5 or 10 times p that spans at least 64 pixels: at one unit
    // per pixel, p is 10 and major is 100.
    const double major = p >= m ? p : 2 * p >= m ? 2 * p : 5 * p >= m ? 5 * p : 10 * p;
    const double minor = major / 10;
    const int decimals = major >= 1 ? 0 : int(-std::floor(std::log10(major)));

    const std::int64_t first = to_i64(std::floor(a / minor));
    const std::int64_t last = to_i64(std::ceil((u * len + a) / minor));
    // Unsigned, since both ends may have saturated at opposite limits.
    if (last > first && std::uint64_t(last) - std::uint64_t(first) > 10'000) return {};

    std::vector<RulerTick> ticks;
    ticks.reserve(4);
    // Looping over offsets from first keeps k small even near the integer limits; -1 skips the
    // loop.
    const std::int64_t count = last >= first ? last - first : -1;
    for (std::int64_t k = 0; k <= count; ++k) {
        const double v = double(first + k) * minor;
        const double x = (v - a) / u;
        // Floor and ceil can reach just outside the ruler.
        if (!(x >= 0 && x <= len)) continue;
        // Rounding error makes exact equality unreliable, hence the tolerance.
        const bool is_major = std::abs(std::round(v / major) * major - v) < minor * 0.001;
        RulerTick t;
        t.position = x;
        t.major = is_major;
        if (is_major) t.label = fixed_label(v, decimals);
        ticks.push_back(std::move(t));
    }
    return ticks;
}

}  // namespace canvas::view
