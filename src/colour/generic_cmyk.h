#pragma once
// The built-in four-ink print model behind the "Generic CMYK" profile: a forward model from
// ink amounts to XYZ (D50) and a Lab-to-ink grid made once by inverting it numerically.
#include <array>
#include <cstddef>

#include "colour/colour.h"

namespace colour {

class GenericCmykModel {
  public:
    static constexpr int grid_side = 17;
    static constexpr int grid_size = grid_side * grid_side * grid_side;

    // The process-wide model; the first call builds the grid (a fraction of a second).
    static const GenericCmykModel& get();

    // Ink amounts (0 none, 1 full; clamped) to XYZ relative to D50; bare paper is D50 white.
    Xyz forward(const float ink[4]) const;
    // For the screen only: `forward` with its power of 1.8 read from a table, a few millionths
    // off it in a fraction of its time.
    Xyz forward_for_screen(const float ink[4]) const;
    // XYZ relative to D50 to ink amounts through the grid, each clamped to 0..1.
    void lookup(const Xyz& xyz, float ink[4]) const;

    const std::array<float, 4>& grid_entry(int i, int j, int k) const {
        return grid_[289 * i + 17 * j + k];
    }
    // The model's paper white (the profile's media white).
    static constexpr Xyz paper_white{0.8448159f, 0.8761833f, 0.7456608f};

    GenericCmykModel();  // builds the grid; use get() outside tests

  private:
    static constexpr std::size_t power_steps = 4096;
    // x^1.8 by x in steps of 1/4096, one spare entry past the last.
    std::array<float, power_steps + 2> power_{};
    std::array<std::array<float, 3>, 16> primaries_{};
    std::array<std::array<float, 4>, grid_size> grid_{};
};

}  // namespace colour
