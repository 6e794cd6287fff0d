#pragma once
// IEEE half-precision conversions: round to nearest, ties to even; NaN stays NaN, quiet.
#include <cstddef>
#include <cstdint>

namespace raster {

std::uint16_t float_to_half(float f);
float half_to_float(std::uint16_t h);

// Bulk forms; they use the processor's conversion instructions where present, with the same
// results as the scalar forms.
void floats_to_halves(const float* in, std::uint16_t* out, std::size_t n);
void halves_to_floats(const std::uint16_t* in, float* out, std::size_t n);

// The portable scalar paths, exposed so tests can hold them against the hardware.
std::uint16_t float_to_half_portable(float f);
float half_to_float_portable(std::uint16_t h);
bool has_hardware_half();

}  // namespace raster
