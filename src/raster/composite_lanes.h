#pragma once
// The compositor's normal over on eight lanes (AVX2), two four-channel pixels a step, when the
// processor has them and kernel_lanes() (kernels.h) allows them: each lane goes through the
// operations of the four-lane over in the same order, so the bits are those of the narrower
// road, which tests hold it to by switching the lanes.
#include <cstddef>

namespace raster {

// Lays the first pixels of `count` onto `d` at opacity `t`: `s` straight (premultiplied on the
// way, then weighed by `cov` when there is one), or already premultiplied. With `over_zero`
// `d` stands for zeros and is only written. Returns how many pixels it laid (the rest are the
// caller's): none without the lanes.
std::size_t over_straight_lanes(const float* s, float* d, const float* cov, std::size_t count,
                                float t, bool over_zero);
std::size_t over_premultiplied_lanes(const float* s, float* d, std::size_t count, float t,
                                     bool over_zero);
// Divides the colour of the first of `count` rgb or lab pixels by their alpha (0 where it is not
// above 0), as the compositor's four-lane step does; returns how many it did.
std::size_t unpremultiply_lanes(float* p, std::size_t count);

}  // namespace raster
