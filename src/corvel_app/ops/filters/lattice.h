#pragma once
// The integer hash of a lattice point behind every patterned filter (glass, crystals, dots,
// clouds): a fixed function of absolute coordinates and a salt, so patterns need no seed and
// neighbouring tiles join without seams.
#include <cstdint>

namespace corvel_app::ops::filters {

constexpr std::uint32_t lattice_hash(std::int64_t i, std::int64_t j, std::uint64_t salt) {
    std::uint64_t h =
        (std::uint64_t(i) * 0x9E3779B97F4A7C15ull) ^ (std::uint64_t(j) * 0xC2B2AE3D27D4EB4Full);
    h ^= h >> 33;
    const std::uint64_t a = (h ^ salt) * 0xFF51AFD7ED558CCDull;
    return std::uint32_t(a ^ (a >> 33));
}

// The hash as a number from 0 to 1 (the largest hashes round to exactly 1).
constexpr float lattice_unit(std::int64_t i, std::int64_t j, std::uint64_t salt) {
    return float(lattice_hash(i, j, salt)) * 0x1p-32f;
}

// floor / trunc into signed 64 bits with saturation; NaN gives 0.
std::int64_t floor_to_i64(double v);
std::int32_t floor_to_i32(double v);
std::int32_t trunc_to_i32(double v);

}  // namespace corvel_app::ops::filters
