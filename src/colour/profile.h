#pragma once
// The shared colour profile record, ICC parsing, the built-in profiles and black points.
#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "colour/colour.h"

namespace colour {

enum class ProfileKind : std::uint8_t { icc = 0, lab_d50 = 1, generic_cmyk = 2 };

namespace detail {
struct LibraryProfile;  // owns one Little CMS profile handle
}

using ProfileBytes = std::shared_ptr<const std::vector<std::uint8_t>>;

// Immutable after construction except for the black-point cache; shared between documents,
// history steps and worker threads.
class ColourProfile {
  public:
    ProfileKind kind() const { return kind_; }
    const std::string& name() const { return name_; }
    std::uint64_t serial() const { return serial_; }
    // The exact bytes a parsed profile came from, or what the library wrote; none for the
    // Lab and Generic CMYK built-ins.
    const ProfileBytes& icc_bytes() const { return icc_; }
    Xyz white() const { return white_; }
    ColourSpace space() const { return space_; }

    // Two profiles are the same when their kinds, names and ICC bytes agree.
    bool same_as(const ColourProfile& other) const;

    // The library's handle (kind icc only); for the transform code of this library.
    const detail::LibraryProfile* library() const { return library_.get(); }

    ~ColourProfile();
    ColourProfile(const ColourProfile&) = delete;
    ColourProfile& operator=(const ColourProfile&) = delete;

  private:
    friend struct ProfileMaker;
    ColourProfile() = default;

    ProfileKind kind_ = ProfileKind::icc;
    std::unique_ptr<detail::LibraryProfile> library_;
    std::string name_;
    std::uint64_t serial_ = 0;
    ProfileBytes icc_;
    Xyz white_ = d50_white;

    friend ColourResult<float> profile_black_point(const ColourProfile&, RenderingIntent);
    // Guards only the four slots; the black point is computed without it.
    mutable std::mutex black_lock_;
    mutable std::array<std::optional<float>, 4> black_points_{};

    ColourSpace space_ = ColourSpace::rgb;
};

using SharedProfile = std::shared_ptr<const ColourProfile>;

// Parses ICC bytes (at most 8,388,607) into a profile of class input, display, output or
// colour space, with an XYZ or Lab connection space and gray, RGB or CMYK data.
ColourResult<SharedProfile> parse_icc_profile(std::span<const std::uint8_t> bytes);

// The standard profiles of the four modes, each made once per process.
SharedProfile srgb_profile();
SharedProfile gray_gamma_profile(float gamma = 2.2f);
SharedProfile lab_profile();
SharedProfile generic_cmyk_profile();
// The profile file set by set_cmyk_profile_file when it reads as a CMYK profile, else
// Generic CMYK; decided at first use.
SharedProfile cmyk_working_profile();
// Names a CMYK profile file to use as the working profile; only a call before the first
// cmyk_working_profile() has an effect (returns whether it did).
bool set_cmyk_profile_file(std::filesystem::path path);

// Luminance Y (at least 0) of the darkest colour the profile reaches; cached per intent.
ColourResult<float> profile_black_point(const ColourProfile& profile, RenderingIntent intent);

// Moves the source black to the destination black, keeping the D50 white.
XyzAdjustment black_point_compensation(float source_black, float destination_black);

// The XYZ adjustment between two profiles' connection stages.
ColourResult<XyzAdjustment> pcs_adjustment(const ColourProfile& source,
                                           const ColourProfile& destination, bool bpc,
                                           RenderingIntent intent);

}  // namespace colour
