#pragma once
// Connection stages of one profile and prepared pixel transforms between two profiles.
//
// Device values are interleaved floats: gray and RGB 0..1, CMYK ink amounts 0..1 (1 is full
// ink), Lab in real units (L 0..100, a and b about -128..127). XYZ rows are relative to D50.
#include <cstddef>
#include <memory>
#include <mutex>

#include "colour/profile.h"

namespace colour {

namespace detail {
struct LibraryTransform;  // one Little CMS transform, immutable once built
struct ScreenRoad;
class ProfileRoad;
}  // namespace detail

class PcsConverter {
  public:
    ProfileKind kind() const { return kind_; }
    ColourSpace space() const { return space_; }

    // Builds the connection stages asked for (ICC profiles only; the built-ins need none).
    static ColourResult<PcsConverter> build(const ColourProfile& profile, RenderingIntent intent,
                                            bool to_pcs, bool from_pcs);

    // Converts min(device pixels, xyz pixels) pixels; counts are numbers of floats.
    ColourStatus to_pcs(const float* device, std::size_t device_values, float* xyz,
                        std::size_t xyz_values) const;
    // For ICC profiles the XYZ values are first clamped to 0..1 in the caller's buffer.
    ColourStatus from_pcs(float* xyz, std::size_t xyz_values, float* device,
                          std::size_t device_values) const;

  private:
    friend class PixelTransform;  // the screen's road replaces the last stage's library run
    ProfileKind kind_ = ProfileKind::icc;
    ColourSpace space_ = ColourSpace::rgb;
    std::shared_ptr<const detail::LibraryTransform> to_, from_;
};

// A prepared conversion of device values from one profile to another: one direct library
// transform between two ICC profiles, else the connection stages with the XYZ adjustment
// between them. Safe to run from many threads at once.
class PixelTransform {
  public:
    static ColourResult<std::shared_ptr<const PixelTransform>> make(const SharedProfile& source,
                                                                    const SharedProfile& target,
                                                                    bool bpc,
                                                                    RenderingIntent intent);

    ColourSpace source_space() const { return source_space_; }
    ColourSpace target_space() const { return target_space_; }
    bool is_direct() const { return direct_ != nullptr; }

    // Converts `pixels` pixels from `src` (source channels each) into `dst` (target channels).
    // `src` is not changed.
    ColourStatus run(const float* src, float* dst, std::size_t pixels) const;

    // For the screen only, never for files or mode changes: `run` with every result clamped
    // to 0..1 and non-finite ones 0. Into an RGB matrix-shaper profile it takes sampled curves,
    // within a quarter of an 8-bit level of `run`: from another one for colours within 0..1
    // (the others take `run`), from Lab or Generic CMYK after their own exact step into XYZ,
    // and from an ICC CMYK profile of lookup tables after its own tables into XYZ. The road is made
    // and checked against `run` at the first call; where the check fails every colour takes `run`.
    ColourStatus run_for_screen(const float* src, float* dst, std::size_t pixels) const;
    // Whether `run_for_screen` takes the sampled curves (makes them if not made yet).
    bool has_quick_screen_road() const;

    // `run_for_screen` in two halves for colours whose channels each take few values (an
    // 8-bit picture's): each channel's values, all within 0..1, into the linear light the
    // quick road between two RGB profiles reads for them, then those pixels' results, the
    // same bits as `run_for_screen` gives. False when that road is not taken (or a value
    // is outside 0..1); nothing is written then.
    bool screen_linear_light(std::size_t channel, const float* values, float* linear,
                             std::size_t count) const;
    void run_for_screen_from_linear(const float* linear, float* dst, std::size_t pixels) const;

  private:
    const detail::ScreenRoad* screen_road() const;
    // The connection stages in chunks: `start` takes each chunk into XYZ, `finish` its
    // adjusted XYZ to `dst`.
    template <class Start, class Finish>
    ColourStatus run_stages(const float* src, float* dst, std::size_t pixels, const Start& start,
                            const Finish& finish) const;
    auto exact_start() const {  // the source stage's own step into XYZ
        return [this](const float* device, std::size_t n, float* xyz) {
            return source_stage_->to_pcs(device, n * std::size_t(channel_count(source_space_)), xyz,
                                         n * 3);
        };
    }
    // The connection stages with the screen profile's curves sampled, Generic CMYK's too.
    ColourStatus run_stages_for_screen(const detail::ScreenRoad& road, const float* src, float* dst,
                                       std::size_t pixels) const;

    // Makes `tables_road_` and `screen_` where the pair checks out; leaves both null else.
    void build_tables_road() const;
    static void run_tables_for_screen(const detail::ProfileRoad& tables,
                                      const detail::ScreenRoad& road, const float* src, float* dst,
                                      std::size_t pixels);

    ColourSpace source_space_ = ColourSpace::rgb, target_space_ = ColourSpace::rgb;
    std::shared_ptr<const detail::LibraryTransform> direct_;
    std::optional<PcsConverter> source_stage_, target_stage_;
    XyzAdjustment adjustment_;
    SharedProfile source_, target_;  // kept for the screen road, made at its first use
    RenderingIntent intent_ = RenderingIntent::perceptual;
    bool bpc_ = false;
    mutable std::once_flag screen_once_;
    mutable std::shared_ptr<const detail::ScreenRoad> screen_;
    // From an ICC profile of lookup tables: its tables into XYZ, ahead of `screen_`.
    mutable std::shared_ptr<const detail::ProfileRoad> tables_road_;
};

}  // namespace colour
