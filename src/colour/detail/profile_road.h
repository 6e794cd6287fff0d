#pragma once
// The screen's quick start of a road from an ICC profile of lookup tables (CMYK): the
// profile's own device-to-connection tables evaluated as the library evaluates them, into
// XYZ; included by the colour library's .cpp files only.
#include <lcms2.h>

#include <cstddef>
#include <memory>
#include <vector>

namespace colour::detail {

// The library's float pipeline runs each stage of a 16-bit table in 16 bits behind float
// boundaries, with a formatter, a stage dispatch and double arithmetic around every pixel:
// some 400 ns of a pixel, most of it not the interpolation. This takes the same stages'
// data and interpolation routines straight, then the connection space into XYZ and the
// black point scaling the library would put between `source` and the screen.
class ProfileRoad {
  public:
    // Null when the source's tables hold a stage this does not evaluate (or float tables),
    // or its connection space is neither Lab nor XYZ.
    static std::shared_ptr<const ProfileRoad> build(cmsHPROFILE source, cmsHPROFILE target,
                                                    cmsUInt32Number intent, bool bpc);
    ~ProfileRoad();
    ProfileRoad(const ProfileRoad&) = delete;
    ProfileRoad& operator=(const ProfileRoad&) = delete;

    // `pixels` device colours (ink amounts 0..1 for CMYK) into XYZ relative to D50.
    void to_xyz(const float* device, std::size_t pixels, float* xyz) const;

  private:
    ProfileRoad() = default;
    // The common shape, table curves into a 16-bit grid and table curves out of it, with the
    // curves' words by word looked up (null else): the stages' own answers, without their
    // calls and the float round trips between them.
    struct Shaped {
        std::vector<cmsUInt16Number> in;   // each input curve's 65536 words, one after another
        std::vector<cmsUInt16Number> out;  // the same of each output curve; empty: straight
        const void* grid = nullptr;        // the grid's interpolation parameters
    };
    static std::unique_ptr<Shaped> shape(const cmsPipeline* tables);
    // The tables' three connection-space values of `device`, stage by stage.
    void walk(const float* device, float* pcs) const;
    void shaped(const float* device, float* pcs) const;

    cmsPipeline* tables_ = nullptr;  // our own copy of the profile's tables
    std::unique_ptr<Shaped> shaped_;
    unsigned in_channels_ = 0;
    bool lab_ = false;
    double v2_to_v4_ = 1.0;  // a 16-bit table's Lab is in the older encoding
    double bpc_scale_[3] = {1, 1, 1}, bpc_offset_[3] = {0, 0, 0};
};

}  // namespace colour::detail
