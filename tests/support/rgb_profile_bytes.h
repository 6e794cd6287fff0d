#pragma once
// RGB profiles made with Little CMS, without a test framework so benchmarks can use them too:
// D65 white, the given primaries and sRGB's tone curve (or a plain gamma of 2.2), optionally
// written as 1024 samples as cameras write it.
#include <lcms2.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "colour/profile.h"

namespace test_support {

inline constexpr cmsCIExyYTRIPLE srgb_primaries{
    {0.64, 0.33, 1.0}, {0.30, 0.60, 1.0}, {0.15, 0.06, 1.0}};
// A phone's Display P3.
inline constexpr cmsCIExyYTRIPLE p3_primaries{
    {0.680, 0.320, 1.0}, {0.265, 0.690, 1.0}, {0.150, 0.060, 1.0}};
// A camera's Adobe RGB (with `gamma22`).
inline constexpr cmsCIExyYTRIPLE adobe_primaries{
    {0.64, 0.33, 1.0}, {0.21, 0.71, 1.0}, {0.15, 0.06, 1.0}};

inline std::vector<std::uint8_t> rgb_profile_bytes(cmsCIExyYTRIPLE primaries, bool table = false,
                                                   bool gamma22 = false) {
    cmsCIExyY white{0.3127, 0.3290, 1.0};
    cmsFloat64Number srgb_curve[5] = {2.4, 1 / 1.055, 0.055 / 1.055, 1 / 12.92, 0.04045};
    cmsToneCurve* curve =
        gamma22 ? cmsBuildGamma(nullptr, 2.2) : cmsBuildParametricToneCurve(nullptr, 4, srgb_curve);
    if (table) {
        std::vector<cmsUInt16Number> v(1024);
        for (std::size_t i = 0; i < v.size(); ++i)
            v[i] = cmsUInt16Number(
                std::lround(65535.0 * cmsEvalToneCurveFloat(curve, float(i) / 1023.0f)));
        cmsFreeToneCurve(curve);
        curve = cmsBuildTabulatedToneCurve16(nullptr, cmsUInt32Number(v.size()), v.data());
    }
    cmsToneCurve* curves[3] = {curve, curve, curve};
    cmsHPROFILE h = cmsCreateRGBProfile(&white, &primaries, curves);
    cmsFreeToneCurve(curve);
    cmsUInt32Number n = 0;
    cmsSaveProfileToMem(h, nullptr, &n);
    std::vector<std::uint8_t> bytes(n);
    cmsSaveProfileToMem(h, bytes.data(), &n);
    cmsCloseProfile(h);
    return bytes;
}

// Null if the program's parser refuses the bytes.
inline colour::SharedProfile parsed_rgb_profile(cmsCIExyYTRIPLE primaries, bool table = false,
                                                bool gamma22 = false) {
    auto parsed = colour::parse_icc_profile(rgb_profile_bytes(primaries, table, gamma22));
    return parsed.ok() ? *parsed : nullptr;
}

}  // namespace test_support
