/*
 * Builds colour profile records from ICC bytes, from the library's own constructors or for the
 * built-in models, and works out the XYZ adjustment between two of them. `ProfileMaker` fills each
 * record before it is handed out as a pointer to const; after that only its black-point cache
 * changes, under the record's own lock. `pcs_adjustment` draws on that cache through
 * `profile_black_point`, which runs a `PcsConverter` on a miss. Process-wide state is the library
 * context, the chosen CMYK path with its decided flag, and the kept standard profiles; the last
 * library error is held per thread.
 */
#include "colour/profile.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>

#include "colour/detail/lcms.h"
#include "colour/generic_cmyk.h"
#include "colour/transform.h"
#include "common/byte_order.h"
#include "common/utf8.h"

namespace colour {

std::string ColourError::message() const {
    switch (kind_) {
        case Kind::profile_too_large:
            return "the colour profile is larger than " + detail_ + " bytes";
        case Kind::profile_unreadable:
            return "the colour profile could not be read: " + detail_;
        case Kind::unsupported_colour_space:
            return "profiles of this colour space are not supported";
        case Kind::format_mismatch:
            return "the pixel format does not match the profile's colour space";
        case Kind::buffer_size_mismatch:
            return "the source and destination buffers hold different numbers of pixels";
    }
    return {};
}

namespace {
constexpr float lab_epsilon = 0.008856452f;
constexpr float lab_kappa = 903.2963f;
// The branches meet at epsilon, where the cube root and (8 + 16) / 116 both give 0.2069, so there
// is no jump near black.
float lab_f(float t) {
    return t > lab_epsilon ? std::cbrt(t) : (lab_kappa * t + 16) / 116;
}
}  // namespace

// Y goes in undivided, so white is taken to have Y = 1; D50 white then gives 1 for all three terms
// and Lab 100, 0, 0.
void xyz_to_lab(const float xyz[3], float lab[3]) {
    float fx = lab_f(xyz[0] / d50_white.x), fy = lab_f(xyz[1]), fz = lab_f(xyz[2] / d50_white.z);
    lab[0] = 116 * fy - 16;
    lab[1] = 500 * (fx - fy);
    lab[2] = 200 * (fy - fz);
}

void lab_to_xyz(const float lab[3], float xyz[3]) {
    float l = lab[0];
    float fy = (l + 16) / 116, fx = fy + lab[1] / 500, fz = fy - lab[2] / 200;
    float fx3 = fx * fx * fx, fz3 = fz * fz * fz;
    xyz[0] = d50_white.x * (fx3 > lab_epsilon ? fx3 : (116 * fx - 16) / lab_kappa);
    // Here L itself picks the branch: at 8 both forms give 0.008856, and L = 50 gives (66 /
    // 116)^3, about 0.184. X and Z test their own cubes, since a and b move them away from L.
    xyz[1] = l > 8.000001f ? fy * fy * fy : l / lab_kappa;
    xyz[2] = d50_white.z * (fz3 > lab_epsilon ? fz3 : (116 * fz - 16) / lab_kappa);
}

namespace detail {
namespace {
// Per thread, so a failure on one worker cannot replace the text another is about to read.
thread_local std::string g_last_error;
void on_library_error(cmsContext, cmsUInt32Number, const char* text) {
    g_last_error = text ? text : "";
}
}  // namespace

cmsContext context() {
    static cmsContext ctx = [] {
        cmsContext c = cmsCreateContext(nullptr, nullptr);
        cmsSetLogErrorHandlerTHR(c, on_library_error);
        return c;
    }();
    return ctx;
}
// Call this before a library call whose failure will be reported, or `library_error` may return
// the text of an earlier one.
void clear_library_error() {
    g_last_error.clear();
}
std::string library_error() {
    return g_last_error.empty() ? std::string("the colour library gave no reason") : g_last_error;
}
std::mutex& creation_lock() {
    static std::mutex m;
    return m;
}
}  // namespace detail

struct ProfileMaker {
    static std::shared_ptr<ColourProfile> make(ProfileKind kind, std::string name,
                                               ColourSpace space) {
        // Serials start at 1, so a made profile never carries the field's default of 0.
        static std::atomic<std::uint64_t> next_serial{1};
        std::shared_ptr<ColourProfile> p(new ColourProfile());
        p->kind_ = kind;
        p->name_ = std::move(name);
        p->serial_ = next_serial.fetch_add(1);
        p->space_ = space;
        return p;
    }
    static void set_library(ColourProfile& p, cmsHPROFILE h) {
        p.library_ = std::make_unique<detail::LibraryProfile>(h);
    }
    static void set_bytes(ColourProfile& p, ProfileBytes b) { p.icc_ = std::move(b); }
    static void set_white(ColourProfile& p, Xyz w) { p.white_ = w; }
};

// Defined here because the header only declares `LibraryProfile`, and the unique_ptr needs the
// full type to delete it.
ColourProfile::~ColourProfile() = default;

// Serials and white points are not compared, so two parses of the same file are the same profile.
// Without ICC bytes on either side, kind, name and space decide; bytes on one side only means
// different.
bool ColourProfile::same_as(const ColourProfile& other) const {
    if (this == &other) return true;
    if (kind_ != other.kind_ || name_ != other.name_ || space_ != other.space_) return false;
    if (!icc_ || !other.icc_) return !icc_ && !other.icc_;
    return *icc_ == *other.icc_;
}

namespace {

// The colour space a header signature names; none for the spaces the program does not work in.
std::optional<ColourSpace> space_of(std::uint32_t signature) {
    switch (signature) {
        case cmsSigRgbData:
            return ColourSpace::rgb;
        case cmsSigGrayData:
            return ColourSpace::gray;
        case cmsSigCmykData:
            return ColourSpace::cmyk;
        default:
            return std::nullopt;
    }
}

bool is_unicode_space(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
           c == 0x205F || c == 0x3000;
}

// Scalar values only: a stray surrogate or a value past U+10FFFF in a description reads as U+FFFD.
void append_scalar(std::string& out, char32_t c) {
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
    common::append_utf8(out, c);
}

// Does no bounds check: the caller must have made sure that four bytes exist from `at`.
std::uint32_t be32(std::span<const std::uint8_t> b, std::size_t at) {
    return common::load_be32(b.data() + at);
}

// Whether every description tag of the multi-language kind has room for the records it counts.
// The library allocates the record table at the stated count before it reads a byte of it.
bool description_counts_fit(std::span<const std::uint8_t> b) {
    if (b.size() < 132) return true;
    // The stated tag count is cut to what the file can hold, 12 bytes an entry after the 128-byte
    // header and the 4-byte count, so the entry reads below stay in bounds.
    const std::size_t tags = std::min<std::size_t>(be32(b, 128), (b.size() - 132) / 12);
    for (std::size_t i = 0; i < tags; ++i) {
        const std::size_t entry = 132 + 12 * i;
        if (be32(b, entry) != cmsSigProfileDescriptionTag) continue;
        // Held in 64 bits so that offset + 12 cannot wrap past the size check.
        const std::uint64_t offset = be32(b, entry + 4), size = be32(b, entry + 8);
        if (offset + 12 > b.size() || be32(b, offset) != cmsSigMultiLocalizedUnicodeType) continue;
        // Records of 12 bytes follow a 16-byte start, so a tag of 40 bytes has room for (40 - 16)
        // / 12 = 2. The test for 16 comes first, as the unsigned subtraction would wrap below it.
        if (size < 16 || be32(b, offset + 8) > (size - 16) / 12) return false;
    }
    return true;
}

// The description, trimmed of Unicode white space and cut to 256 characters; none when the tag
// is damaged.
std::string profile_description(cmsHPROFILE h, std::span<const std::uint8_t> file) {
    if (!description_counts_fit(file)) return {};
    auto* mlu = static_cast<cmsMLU*>(cmsReadTag(h, cmsSigProfileDescriptionTag));
    if (!mlu) return {};
    // Without a buffer the call only returns the bytes needed. The buffer gets one zero element
    // more than that, so the loop below finds an end.
    cmsUInt32Number bytes = cmsMLUgetWide(mlu, "en", cmsNoCountry, nullptr, 0);
    if (bytes == 0) return {};
    std::vector<wchar_t> buf(bytes / sizeof(wchar_t) + 1, 0);
    cmsMLUgetWide(mlu, "en", cmsNoCountry, buf.data(),
                  cmsUInt32Number(buf.size() * sizeof(wchar_t)));
    std::u32string text;
    for (wchar_t w : buf) {
        if (w == 0) break;
        text.push_back(char32_t(w));
    }
    std::size_t b = 0, e = text.size();
    while (b < e && is_unicode_space(text[b])) ++b;
    while (e > b && is_unicode_space(text[e - 1])) --e;
    // Cut while the text is still whole code points, so the limit cannot split a UTF-8 sequence;
    // the name may take more than 256 bytes.
    text = text.substr(b, std::min<std::size_t>(e - b, 256));
    std::string out;
    for (char32_t c : text) append_scalar(out, c);
    return out;
}

ProfileBytes write_library_bytes(cmsHPROFILE h) {
    cmsUInt32Number size = 0;
    // The first call only measures; the second writes and may update the size, which the vector is
    // then cut to.
    if (!cmsSaveProfileToMem(h, nullptr, &size) || size == 0) return nullptr;
    auto bytes = std::make_shared<std::vector<std::uint8_t>>(size);
    if (!cmsSaveProfileToMem(h, bytes->data(), &size)) return nullptr;
    bytes->resize(size);
    return bytes;
}

}  // namespace

ColourResult<SharedProfile> parse_icc_profile(std::span<const std::uint8_t> bytes) {
    // Checked first, so the narrowing of the size to 32 bits below loses nothing.
    if (bytes.size() > max_profile_bytes)
        return common::err(ColourError::profile_too_large(max_profile_bytes + 1));
    detail::clear_library_error();
    cmsHPROFILE h =
        cmsOpenProfileFromMemTHR(detail::context(), bytes.data(), cmsUInt32Number(bytes.size()));
    if (!h) return common::err(ColourError::profile_unreadable(detail::library_error()));
    // Closes the handle on each early return below. It lets go only once the record exists, just
    // before the record takes the handle over.
    detail::LibraryProfile owner(h);

    // The header's signatures are the file's own four bytes, often outside the library's enums:
    // compare them as numbers, never hold them in the enum types.
    switch (std::uint32_t(cmsGetDeviceClass(h))) {
        case cmsSigInputClass:
        case cmsSigDisplayClass:
        case cmsSigOutputClass:
        case cmsSigColorSpaceClass:
            break;
        default:
            return common::err(ColourError::unsupported_colour_space());
    }
    auto pcs = std::uint32_t(cmsGetPCS(h));
    if (pcs != cmsSigXYZData && pcs != cmsSigLabData)
        return common::err(ColourError::unsupported_colour_space());
    const std::optional<ColourSpace> read_space = space_of(std::uint32_t(cmsGetColorSpace(h)));
    if (!read_space) return common::err(ColourError::unsupported_colour_space());
    const ColourSpace space = *read_space;

    Xyz white = d50_white;
    if (auto* wt = static_cast<cmsCIEXYZ*>(cmsReadTag(h, cmsSigMediaWhitePointTag))) {
        float x = float(wt->X), y = float(wt->Y), z = float(wt->Z);
        // A missing or implausible white leaves D50 in place, and a NaN fails these tests as well.
        // The value matters later as a divisor in `pcs_adjustment`.
        if (x > 0 && z > 0 && y > 0.1f && y < 2) white = {x, y, z};
    }
    auto p = ProfileMaker::make(ProfileKind::icc, profile_description(h, bytes), space);
    owner.handle = nullptr;
    ProfileMaker::set_library(*p, h);
    ProfileMaker::set_bytes(
        *p, std::make_shared<std::vector<std::uint8_t>>(bytes.begin(), bytes.end()));
    ProfileMaker::set_white(*p, white);
    return SharedProfile(std::move(p));
}

namespace {

// Takes ownership of a library-built profile.
SharedProfile profile_from_library(cmsHPROFILE h, std::string name) {
    const ColourSpace space =
        space_of(std::uint32_t(cmsGetColorSpace(h))).value_or(ColourSpace::rgb);
    auto p = ProfileMaker::make(ProfileKind::icc, std::move(name), space);
    ProfileMaker::set_bytes(*p, write_library_bytes(h));
    ProfileMaker::set_library(*p, h);
    return p;
}

std::mutex g_cmyk_path_lock;  // guards g_cmyk_path and g_cmyk_decided
std::filesystem::path g_cmyk_path;
bool g_cmyk_decided = false;

SharedProfile read_cmyk_profile_file(const std::filesystem::path& path) {
    if (path.empty()) return nullptr;
    std::error_code ec;
    // The error_code form reports a missing file without throwing, and the size is checked before
    // memory is allocated for it. Each failure here ends in null, which the caller answers with
    // the built-in profile.
    auto size = std::filesystem::file_size(path, ec);
    if (ec || size > max_profile_bytes) return nullptr;
    std::ifstream in(path, std::ios::binary);
    if (!in) return nullptr;
    std::vector<std::uint8_t> bytes(size);
    if (size && !in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(size)))
        return nullptr;
    auto parsed = parse_icc_profile(bytes);
    // A working profile that is not CMYK would misread every CMYK document.
    if (!parsed.ok() || (*parsed)->space() != ColourSpace::cmyk) return nullptr;
    return *parsed;
}

}  // namespace

SharedProfile srgb_profile() {
    static const SharedProfile p =
        profile_from_library(cmsCreate_sRGBProfileTHR(detail::context()), "sRGB");
    return p;
}

SharedProfile gray_gamma_profile(float gamma) {
    static std::mutex lock;  // guards the cache map
    static std::map<long, SharedProfile> cache;
    // Gammas that round to the same hundredth share one profile: 2.2 and 2.204 both give key 220.
    // The name shows one decimal, so 2.24 is also called "Gray Gamma 2.2" but has a key and bytes
    // of its own.
    long key = std::lround(double(gamma) * 100);
    std::lock_guard g(lock);
    auto it = cache.find(key);
    if (it != cache.end()) return it->second;
    cmsToneCurve* curve = cmsBuildGamma(detail::context(), double(gamma));
    cmsHPROFILE h = cmsCreateGrayProfileTHR(detail::context(), cmsD50_xyY(), curve);
    cmsFreeToneCurve(curve);
    char name[64];
    std::snprintf(name, sizeof name, "Gray Gamma %.1f", double(gamma));
    SharedProfile p = profile_from_library(h, name);
    cache.emplace(key, p);
    return p;
}

SharedProfile lab_profile() {
    static const SharedProfile p =
        ProfileMaker::make(ProfileKind::lab_d50, "Lab D50", ColourSpace::lab);
    return p;
}

SharedProfile generic_cmyk_profile() {
    static const SharedProfile p = [] {
        auto q = ProfileMaker::make(ProfileKind::generic_cmyk, "Generic CMYK", ColourSpace::cmyk);
        // The paper's white instead of the default D50: absolute colorimetric conversion takes its
        // ratios from this field.
        ProfileMaker::set_white(*q, GenericCmykModel::paper_white);
        return q;
    }();
    return p;
}

bool set_cmyk_profile_file(std::filesystem::path path) {
    std::lock_guard g(g_cmyk_path_lock);
    if (g_cmyk_decided) return false;
    g_cmyk_path = std::move(path);
    return true;
}

SharedProfile cmyk_working_profile() {
    static const SharedProfile kept = [] {
        std::filesystem::path path;
        {
            std::lock_guard g(g_cmyk_path_lock);
            // Set under the same lock as the path is read, so a call to `set_cmyk_profile_file`
            // either comes before the copy or returns false. The file is read after the lock is
            // released, so such a call need not wait for the disk.
            g_cmyk_decided = true;
            path = g_cmyk_path;
        }
        return read_cmyk_profile_file(path);
    }();
    return kept ? kept : generic_cmyk_profile();
}

ColourResult<float> profile_black_point(const ColourProfile& profile, RenderingIntent intent) {
    if (profile.space() == ColourSpace::lab) return 0.0f;
    const auto slot = std::size_t(intent) & 3;
    {
        // Held only to look at the slot. Two threads that both miss compute the value separately
        // and store it one after the other, which costs time but keeps the lock free during the
        // conversion.
        std::lock_guard g(profile.black_lock_);
        if (profile.black_points_[slot]) return *profile.black_points_[slot];
    }
    bool cmyk = profile.space() == ColourSpace::cmyk;
    auto conv = LUMARA_TRY(PcsConverter::build(profile, intent, true, cmyk));
    float xyz[3] = {0, 0, 0};
    float device[4] = {0, 0, 0, 0};
    const std::size_t n = std::size_t(channel_count(profile.space()));
    // For CMYK the darkest colour is what the profile prints for XYZ zero, so black goes to inks
    // first and those inks are measured. Gray and RGB measure device zero directly.
    if (cmyk) LUMARA_TRY(conv.from_pcs(xyz, 3, device, n));
    LUMARA_TRY(conv.to_pcs(device, n, xyz, 3));
    // Negative and NaN luminances both fail the comparison and become 0.
    float y = xyz[1] > 0 ? xyz[1] : 0.0f;
    if (!(y == y)) y = 0;
    std::lock_guard g(profile.black_lock_);
    profile.black_points_[slot] = y;
    return y;
}

XyzAdjustment black_point_compensation(float a, float b) {
    XyzAdjustment adj;
    const float white[3] = {d50_white.x, d50_white.y, d50_white.z};
    float* scale[3] = {&adj.scale_x, &adj.scale_y, &adj.scale_z};
    float* offset[3] = {&adj.offset_x, &adj.offset_y, &adj.offset_z};
    for (int c = 0; c < 3; ++c) {
        // Solves x * scale + offset so that black a lands on b and white stays: a = 0.01, b =
        // 0.003 give scale 1.00707 and, for Y, offset -0.00707, taking 0.01 to 0.003 and 1 to 1.
        // At a = 1 the division has no answer, so the defaults stay.
        if (std::fabs(white[c] * (a - 1)) >= 1e-9f) {
            *scale[c] = (1 - b) / (1 - a);
            *offset[c] = white[c] * (b - a) / (1 - a);
        }
    }
    return adj;
}

ColourResult<XyzAdjustment> pcs_adjustment(const ColourProfile& source,
                                           const ColourProfile& destination, bool bpc,
                                           RenderingIntent intent) {
    // This intent carries the media white across and ignores `bpc`: a source white of Y 0.876
    // against a destination white of Y 1 scales Y by 0.876.
    if (intent == RenderingIntent::absolute_colorimetric) {
        Xyz s = source.white(), d = destination.white();
        auto ratio = [](float sv, float dv) { return std::fabs(dv) < 1e-9f ? sv : sv / dv; };
        XyzAdjustment adj;
        adj.scale_x = ratio(s.x, d.x);
        adj.scale_y = ratio(s.y, d.y);
        adj.scale_z = ratio(s.z, d.z);
        return adj;
    }
    if (!bpc) return XyzAdjustment{};
    float a = LUMARA_TRY(profile_black_point(source, intent));
    float b = LUMARA_TRY(profile_black_point(destination, intent));
    // Blacks closer than 1e-4 count as equal and get the default adjustment.
    if (std::fabs(a - b) < 1e-4f) return XyzAdjustment{};
    return black_point_compensation(a, b);
}

}  // namespace colour
