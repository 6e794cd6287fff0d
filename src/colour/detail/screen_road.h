#pragma once
// The screen's quick road between two RGB matrix-shaper profiles; included by the colour
// library's .cpp files only.
#include <lcms2.h>

#include <array>
#include <cstddef>
#include <memory>

namespace colour::detail {

struct LibraryTransform;

// Each source tone curve, the matrix between the two profiles' colorants and each target
// curve reversed, the curves sampled into tables: the library's float pipeline evaluates the
// curves' formulas for every pixel, some 300 ns of a pixel, where the tables take a few.
// Results are clamped to 0..1, as the screen shows them.
struct ScreenRoad {
    static constexpr std::size_t steps = 4096;
    // One spare entry past the last so the interpolation at exactly 1 reads in bounds.
    using Table = std::array<float, steps + 2>;
    // Linear light of each source channel, by the encoded value.
    std::array<Table, 3> linear;
    // Each target channel's encoded value by the square root of its linear light, which keeps
    // the steep start of a plain gamma curve within a few table steps.
    std::array<Table, 3> encoded;
    std::array<float, 9> matrix{};  // target linear light from source linear light, by rows

    // Null unless both profiles are matrix-shapers that the library runs as such for
    // `intent`, and the tables agree with `exact` to a quarter of an 8-bit level over the
    // cube's edges and a lattice through it.
    static std::shared_ptr<const ScreenRoad> build(cmsHPROFILE source, cmsHPROFILE target,
                                                   cmsUInt32Number intent,
                                                   const LibraryTransform& exact);

    // `pixels` RGB pixels whose values are all within 0..1.
    void run(const float* src, float* dst, std::size_t pixels) const;
    // `run` with the source's linear light given, any finite values: from `linear_light`, or
    // XYZ on a road from XYZ (whose curves are straight lines) where colours outside 0..1
    // must still mix as the library mixes them.
    void run_from_linear(const float* src, float* dst, std::size_t pixels) const;
    // The linear light `run` reads for a source value within 0..1 in `channel`.
    float linear_light(std::size_t channel, float value) const;

  private:
    template <bool from_linear>
    void run_any(const float* src, float* dst, std::size_t pixels) const;
};

}  // namespace colour::detail
