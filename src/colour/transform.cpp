/*
 * Converts pixels between colour profiles, exactly or by a quicker way meant for the screen. Two
 * ICC profiles share one library transform; any other pair goes through XYZ relative to D50, with
 * a converter on each side and an adjustment between them. The quick way is built on first
 * request, compared with the exact one over a fixed set of colours and dropped if they differ
 * visibly, after which screen requests fall back to the exact way. Pixels pass through the staged
 * code in chunks of 256, so the scratch space stays on the stack.
 */
#include "colour/transform.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "colour/detail/lcms.h"
#include "colour/detail/profile_road.h"
#include "colour/detail/screen_road.h"
#include "colour/generic_cmyk.h"

namespace colour {

namespace detail {

// The layouts are the library's packed float ones. The default also serves the hub profile, whose
// three XYZ values travel as RGB.
cmsUInt32Number float_format(ColourSpace space) {
    switch (space) {
        case ColourSpace::gray:
            return TYPE_GRAY_FLT;
        case ColourSpace::cmyk:
            return TYPE_CMYK_FLT;
        case ColourSpace::lab:
            return TYPE_Lab_FLT;
        default:
            return TYPE_RGB_FLT;
    }
}

// Callers give and get ink as 0..1 whichever side is CMYK, and other spaces pass through unscaled.
// An ink of 0.5 goes in as 50, and a 50 that comes out is stored as 0.5.
void LibraryTransform::run(const float* in, float* out, std::size_t pixels) const {
    if (!in_cmyk && !out_cmyk) {
        cmsDoTransform(handle, in, out, cmsUInt32Number(pixels));
        return;
    }
    // The library's float CMYK is ink percent: scale at the boundary, 256 pixels at a time.
    constexpr std::size_t chunk = 256;
    // Four floats a pixel is enough because only CMYK input is copied here; CMYK output is scaled
    // in place in the caller's buffer.
    float scaled[chunk * 4];
    for (std::size_t done = 0; done < pixels; done += chunk) {
        std::size_t n = std::min(chunk, pixels - done);
        const float* src = in + done * std::size_t(in_channels);
        float* dst = out + done * std::size_t(out_channels);
        if (in_cmyk) {
            for (std::size_t i = 0; i < n * 4; ++i) scaled[i] = src[i] * 100.0f;
            src = scaled;
        }
        cmsDoTransform(handle, src, dst, cmsUInt32Number(n));
        if (out_cmyk)
            for (std::size_t i = 0; i < n * 4; ++i) dst[i] *= 0.01f;
    }
}

}  // namespace detail

namespace {

// An RGB profile whose colorants are the identity and whose curves are linear, so its "RGB"
// is XYZ relative to D50; the far side of every connection stage.
cmsHPROFILE hub_profile() {
    // Made once, on first use, and kept for the life of the process. The language guards a
    // function's static, so threads arriving together wait for one profile.
    static cmsHPROFILE hub = [] {
        cmsContext ctx = detail::context();
        cmsHPROFILE h = cmsCreate_sRGBProfileTHR(ctx);
        // With unit colorants the hub's red, green and blue are X, Y and Z themselves: the triple
        // 0.2, 0.3, 0.1 means X 0.2, Y 0.3, Z 0.1.
        cmsCIEXYZ r{1, 0, 0}, g{0, 1, 0}, b{0, 0, 1};
        cmsWriteTag(h, cmsSigRedColorantTag, &r);
        cmsWriteTag(h, cmsSigGreenColorantTag, &g);
        cmsWriteTag(h, cmsSigBlueColorantTag, &b);
        cmsToneCurve* lin = cmsBuildGamma(ctx, 1.0);
        cmsWriteTag(h, cmsSigRedTRCTag, lin);
        // Green and blue point to red's curve, so a single linear curve serves the three channels.
        cmsLinkTag(h, cmsSigGreenTRCTag, cmsSigRedTRCTag);
        cmsLinkTag(h, cmsSigBlueTRCTag, cmsSigRedTRCTag);
        cmsFreeToneCurve(lin);
        // Writing null removes a tag. One that describes sRGB's primaries and curve would
        // contradict those written above.
        cmsWriteTag(h, cmsSigcicpTag, nullptr);
        return h;
    }();
    return hub;
}

cmsUInt32Number library_intent(RenderingIntent intent) {
    // Absolute colorimetric white scaling comes from the XYZ adjustment instead.
    return intent == RenderingIntent::absolute_colorimetric ? INTENT_RELATIVE_COLORIMETRIC
                                                            : cmsUInt32Number(intent);
}

// Both profiles are only read here, and failure comes back as an error carrying the library's own
// message. The channel counts and CMYK marks set first are what LibraryTransform::run steps and
// scales by.
ColourResult<std::shared_ptr<const detail::LibraryTransform>> make_library_transform(
    cmsHPROFILE in, ColourSpace in_space, cmsHPROFILE out, ColourSpace out_space,
    cmsUInt32Number intent, cmsUInt32Number flags) {
    auto t = std::make_shared<detail::LibraryTransform>();
    t->in_channels = channel_count(in_space);
    t->out_channels = channel_count(out_space);
    t->in_cmyk = in_space == ColourSpace::cmyk;
    t->out_cmyk = out_space == ColourSpace::cmyk;
    // Held until the return, so that the message read after a failed creation belongs to this call
    // and not to another thread's; clearing first drops any older one.
    std::lock_guard g(detail::creation_lock());
    detail::clear_library_error();
    // No cache: the one-pixel cache is shared state and the transform runs on many threads.
    t->handle =
        cmsCreateTransformTHR(detail::context(), in, detail::float_format(in_space), out,
                              detail::float_format(out_space), intent, flags | cmsFLAGS_NOCACHE);
    if (!t->handle) return common::err(ColourError::profile_unreadable(detail::library_error()));
    return std::shared_ptr<const detail::LibraryTransform>(std::move(t));
}

// To 0..1, NaN as 0: the library would turn it into garbage.
void clamp_xyz(float* xyz, std::size_t pixels) {
    for (std::size_t i = 0; i < pixels * 3; ++i)
        xyz[i] = xyz[i] > 0 ? (xyz[i] < 1 ? xyz[i] : 1.0f) : 0.0f;
}

// Lab over its range or inks over 0..1: a lattice, every 8-bit level of the range's edges
// and random colours with a fixed seed.
std::vector<float> screen_check_colours(ColourSpace space) {
    // Only Lab needs its range mapped. For inks the position t is already the value, so `low` and
    // `high` are not read and their three entries do not limit four channels.
    const bool lab = space == ColourSpace::lab;
    const std::size_t dims = std::size_t(channel_count(space));
    const float low[3] = {0, -128, -128}, high[3] = {100, 127, 127};
    const auto value = [&](std::size_t d, float t) {
        return lab ? low[d] + t * (high[d] - low[d]) : t;
    };
    std::vector<float> v;
    // Fewer steps for four inks keep the lattice affordable: 33^3 = 35937 points for Lab, 11^4 =
    // 14641 for CMYK.
    const std::size_t side = lab ? 33 : 11;
    std::size_t points = 1;
    for (std::size_t d = 0; d < dims; ++d) points *= side;
    // The point's number is read as digits in base `side`, one a channel. For Lab, i = 34 gives
    // digits 1, 1, 0: L = 100/32 = 3.125, a = -128 + 255/32, about -120, and b = -128.
    for (std::size_t i = 0; i < points; ++i)
        for (std::size_t d = 0, rest = i; d < dims; ++d, rest /= side)
            v.push_back(value(d, float(rest % side) / float(side - 1)));
    for (std::size_t axis = 0; axis < dims; ++axis)
        for (std::size_t corner = 0; corner < (std::size_t(1) << (dims - 1)); ++corner)
            for (int level = 0; level < 256; ++level)
                for (std::size_t d = 0; d < dims; ++d) {
                    // k counts channels onwards from `axis`, wrapping round: k = 0 runs through
                    // the levels and the others each take one bit of `corner`. For CMYK, axis 2
                    // and corner 5 (binary 101) give 0, 1, level, 1.
                    const std::size_t k = (d + dims - axis) % dims;
                    v.push_back(
                        value(d, k == 0 ? float(level) / 255.0f : float((corner >> (k - 1)) & 1)));
                }
    std::mt19937 rng(1234);
    std::uniform_real_distribution<float> any(0.0f, 1.0f);
    for (int i = 0; i < 8192; ++i)
        for (std::size_t d = 0; d < dims; ++d) v.push_back(value(d, any(rng)));
    return v;
}

// Whether `quick` gives the screen's colours of `exact` to a quarter of an 8-bit level.
template <class Quick>
bool agrees_on_screen(ColourSpace space, const PixelTransform& exact, const Quick& quick) {
    // The buffers hold three values a pixel on the output side, so this is only for transforms
    // whose target is RGB. A failure of either way counts as disagreement.
    const std::vector<float> in = screen_check_colours(space);
    const std::size_t n = in.size() / std::size_t(channel_count(space));
    std::vector<float> want(n * 3), got(n * 3);
    if (!exact.run(in.data(), want.data(), n).ok() || !quick(in.data(), got.data(), n).ok())
        return false;
    for (std::size_t i = 0; i < want.size(); ++i) {
        // The same treatment run_for_screen gives the exact way's output, so the comparison is
        // between colours as they would be shown.
        const float w = std::isfinite(want[i]) ? std::clamp(want[i], 0.0f, 1.0f) : 0.0f;
        if (!(std::abs(w - got[i]) <= 0.25f / 255.0f)) return false;
    }
    return true;
}

// Rounds down, so a trailing part of a pixel is ignored: 10 CMYK values are 2 pixels.
std::size_t pixel_count(std::size_t values, ColourSpace space) {
    return values / std::size_t(channel_count(space));
}

}  // namespace

// Makes only the directions asked for, since each costs a library transform. Kinds other than ICC
// return early with neither, as their steps are computed without one.
ColourResult<PcsConverter> PcsConverter::build(const ColourProfile& profile, RenderingIntent intent,
                                               bool to_pcs, bool from_pcs) {
    PcsConverter c;
    c.kind_ = profile.kind();
    c.space_ = profile.space();
    if (c.kind_ != ProfileKind::icc) return c;
    cmsHPROFILE h = profile.library()->handle;
    cmsUInt32Number li = library_intent(intent);
    if (to_pcs)
        c.to_ =
            LUMARA_TRY(make_library_transform(h, c.space_, hub_profile(), ColourSpace::rgb, li, 0));
    if (from_pcs)
        c.from_ =
            LUMARA_TRY(make_library_transform(hub_profile(), ColourSpace::rgb, h, c.space_, li, 0));
    return c;
}

// Sizes are counts of floats, not pixels, and the smaller buffer decides how many pixels are
// converted. An ICC converter built without this direction answers format_mismatch.
ColourStatus PcsConverter::to_pcs(const float* device, std::size_t device_values, float* xyz,
                                  std::size_t xyz_values) const {
    std::size_t n = std::min(pixel_count(device_values, space_), xyz_values / 3);
    switch (kind_) {
        case ProfileKind::icc:
            if (!to_) return common::err(ColourError::format_mismatch());
            to_->run(device, xyz, n);
            break;
        case ProfileKind::lab_d50:
            for (std::size_t i = 0; i < n; ++i) lab_to_xyz(device + 3 * i, xyz + 3 * i);
            break;
        case ProfileKind::generic_cmyk: {
            const auto& model = GenericCmykModel::get();
            for (std::size_t i = 0; i < n; ++i) {
                Xyz v = model.forward(device + 4 * i);
                xyz[3 * i] = v.x;
                xyz[3 * i + 1] = v.y;
                xyz[3 * i + 2] = v.z;
            }
            break;
        }
    }
    return common::ok();
}

// `xyz` is not const because the ICC case clamps it in place, so the caller must not count on its
// values afterwards. The other kinds read it as it is.
ColourStatus PcsConverter::from_pcs(float* xyz, std::size_t xyz_values, float* device,
                                    std::size_t device_values) const {
    std::size_t n = std::min(pixel_count(device_values, space_), xyz_values / 3);
    switch (kind_) {
        case ProfileKind::icc:
            if (!from_) return common::err(ColourError::format_mismatch());
            // The hub's RGB stands for XYZ, so this keeps the library's input within the 0..1
            // range of its curves.
            clamp_xyz(xyz, n);
            from_->run(xyz, device, n);
            break;
        case ProfileKind::lab_d50:
            for (std::size_t i = 0; i < n; ++i) xyz_to_lab(xyz + 3 * i, device + 3 * i);
            break;
        case ProfileKind::generic_cmyk: {
            const auto& model = GenericCmykModel::get();
            for (std::size_t i = 0; i < n; ++i)
                model.lookup({xyz[3 * i], xyz[3 * i + 1], xyz[3 * i + 2]}, device + 4 * i);
            break;
        }
    }
    return common::ok();
}

// Chooses the way once: either direct_ is set, or both stages and the adjustment are. The other
// methods test direct_ to tell which members they may use.
ColourResult<std::shared_ptr<const PixelTransform>> PixelTransform::make(
    const SharedProfile& source, const SharedProfile& target, bool bpc, RenderingIntent intent) {
    auto t = std::make_shared<PixelTransform>();
    t->source_space_ = source->space();
    t->target_space_ = target->space();
    // Kept because screen_road reads both profiles again, possibly long after this returns.
    t->source_ = source;
    t->target_ = target;
    t->intent_ = intent;
    t->bpc_ = bpc;
    if (source->kind() == ProfileKind::icc && target->kind() == ProfileKind::icc) {
        cmsUInt32Number flags = bpc ? cmsFLAGS_BLACKPOINTCOMPENSATION : 0;
        // The plain intent is passed here, not library_intent's: with both profiles in one
        // transform the library handles absolute colorimetric and black point compensation itself.
        t->direct_ = LUMARA_TRY(make_library_transform(source->library()->handle, t->source_space_,
                                                       target->library()->handle, t->target_space_,
                                                       cmsUInt32Number(intent), flags));
    } else {
        t->source_stage_ = LUMARA_TRY(PcsConverter::build(*source, intent, true, false));
        t->target_stage_ = LUMARA_TRY(PcsConverter::build(*target, intent, false, true));
        // Carries what the two separate stages cannot know about each other: the black point
        // compensation and the white scaling of absolute colorimetric.
        t->adjustment_ = LUMARA_TRY(pcs_adjustment(*source, *target, bpc, intent));
    }
    return std::shared_ptr<const PixelTransform>(std::move(t));
}

// `start` turns n source pixels into XYZ and `finish` turns that XYZ into target pixels; the
// adjustment comes between them, so whatever clamping `finish` does sees adjusted values. `finish`
// may overwrite the scratch, which is refilled for each chunk.
template <class Start, class Finish>
ColourStatus PixelTransform::run_stages(const float* src, float* dst, std::size_t pixels,
                                        const Start& start, const Finish& finish) const {
    const std::size_t sc = std::size_t(channel_count(source_space_));
    const std::size_t tc = std::size_t(channel_count(target_space_));
    constexpr std::size_t chunk = 256;  // bounds the XYZ scratch
    float xyz[chunk * 3];
    const XyzAdjustment& a = adjustment_;
    const bool adjust = !a.is_identity();
    // 600 CMYK pixels to RGB run as 256, 256 and 88; the second chunk starts at src + 1024 and dst
    // + 768.
    for (std::size_t done = 0; done < pixels; done += chunk) {
        std::size_t n = std::min(chunk, pixels - done);
        LUMARA_TRY(start(src + done * sc, n, xyz));
        if (adjust)
            for (std::size_t i = 0; i < n; ++i) {
                xyz[3 * i] = a.scale_x * xyz[3 * i] + a.offset_x;
                xyz[3 * i + 1] = a.scale_y * xyz[3 * i + 1] + a.offset_y;
                xyz[3 * i + 2] = a.scale_z * xyz[3 * i + 2] + a.offset_z;
            }
        LUMARA_TRY(finish(xyz, n, dst + done * tc));
    }
    return common::ok();
}

// The reference the quick ways are measured against. It must not call screen_road, which runs it
// while still building.
ColourStatus PixelTransform::run(const float* src, float* dst, std::size_t pixels) const {
    if (direct_) {
        direct_->run(src, dst, pixels);
        return common::ok();
    }
    return run_stages(src, dst, pixels, exact_start(),
                      [this](float* xyz, std::size_t n, float* out) {
                          return target_stage_->from_pcs(
                              xyz, n * 3, out, n * std::size_t(channel_count(target_space_)));
                      });
}

// Only for staged transforms, as it reads source_stage_. `road` has to be one built from the hub
// profile, so that the XYZ can be handed to it as RGB.
ColourStatus PixelTransform::run_stages_for_screen(const detail::ScreenRoad& road, const float* src,
                                                   float* dst, std::size_t pixels) const {
    // The XYZ clamped as the exact road's last stage clamps it, so every colour is one the
    // road was checked for.
    const auto finish = [&road](float* xyz, std::size_t n, float* out) -> ColourStatus {
        clamp_xyz(xyz, n);
        road.run(xyz, out, n);
        return common::ok();
    };
    if (source_stage_->kind() != ProfileKind::generic_cmyk)
        return run_stages(src, dst, pixels, exact_start(), finish);
    const auto& model = GenericCmykModel::get();
    // Takes the model's screen variant in place of the forward step that to_pcs uses;
    // agrees_on_screen has compared the whole chain, this step included.
    const auto start = [&model](const float* ink, std::size_t n, float* xyz) -> ColourStatus {
        for (std::size_t i = 0; i < n; ++i) {
            const Xyz v = model.forward_for_screen(ink + 4 * i);
            xyz[3 * i] = v.x;
            xyz[3 * i + 1] = v.y;
            xyz[3 * i + 2] = v.z;
        }
        return common::ok();
    };
    return run_stages(src, dst, pixels, start, finish);
}

// Builds on the first call while other threads wait, then returns the same pointer. Null is
// remembered too, so a pair that was refused is not tried again. Nothing called inside may come
// back to this method, since waiting on a once flag from within its own call never ends.
const detail::ScreenRoad* PixelTransform::screen_road() const {
    std::call_once(screen_once_, [this] {
        if (direct_ && source_space_ == ColourSpace::rgb && target_space_ == ColourSpace::rgb)
            screen_ =
                detail::ScreenRoad::build(source_->library()->handle, target_->library()->handle,
                                          cmsUInt32Number(intent_), *direct_);
        else if (!direct_ && target_space_ == ColourSpace::rgb && target_stage_->from_)
        // Lab's and Generic CMYK's own steps into XYZ are formulas; the library's
        // evaluation of the screen profile's curves is the slow part of their road.
        {
            // Here the road covers only the second half, from XYZ to the screen; the source's own
            // step stays in front of it.
            screen_ = detail::ScreenRoad::build(hub_profile(), target_->library()->handle,
                                                library_intent(intent_), *target_stage_->from_);
            // ScreenRoad::build compared that half alone, so the full chain is now checked in the
            // source's own space. The road is passed by reference because going through
            // screen_road again would deadlock.
            if (screen_ && !agrees_on_screen(source_space_, *this,
                                             [&](const float* in, float* out, std::size_t n) {
                                                 return run_stages_for_screen(*screen_, in, out, n);
                                             }))
                screen_ = nullptr;
        } else if (direct_ && source_space_ == ColourSpace::cmyk &&
                   target_space_ == ColourSpace::rgb) {
            build_tables_road();
        }
    });
    return screen_.get();
}

// Runs inside screen_road's once call. Each early return leaves screen_ and tables_road_ null, and
// run_for_screen then uses the exact way.
void PixelTransform::build_tables_road() const {
    // An ICC CMYK picture: its profile's own tables as the library runs them, then the
    // screen's sampled curves from XYZ; the pair is checked whole against the direct road.
    const cmsUInt32Number li = library_intent(intent_);
    // library_intent has turned this intent into relative colorimetric, and the two halves below
    // have no step for the white scaling that direct_ applies.
    if (intent_ == RenderingIntent::absolute_colorimetric) return;
    // Needed only as the reference for ScreenRoad::build and dropped on return.
    auto hub_to_screen = make_library_transform(
        hub_profile(), ColourSpace::rgb, target_->library()->handle, ColourSpace::rgb, li, 0);
    if (!hub_to_screen.ok()) return;
    auto road = detail::ScreenRoad::build(hub_profile(), target_->library()->handle, li,
                                          *hub_to_screen.value());
    if (!road) return;
    // Black point compensation goes into this half, as a scale and offset on its XYZ, so the
    // screen half is built without it.
    auto tables = detail::ProfileRoad::build(source_->library()->handle, target_->library()->handle,
                                             li, bpc_);
    if (!tables) return;
    const auto quick = [&](const float* in, float* out, std::size_t n) {
        run_tables_for_screen(*tables, *road, in, out, n);
        return ColourStatus(common::ok());
    };
    if (!agrees_on_screen(source_space_, *this, quick)) return;
    // Both members are set together and only after the check, since run_for_screen takes a filled
    // tables_road_ to mean that screen_ starts from XYZ.
    tables_road_ = std::move(tables);
    screen_ = std::move(road);
}

// The steps of 4 and 3 fix this to CMYK in and RGB out, the one case build_tables_road is called
// for.
void PixelTransform::run_tables_for_screen(const detail::ProfileRoad& tables,
                                           const detail::ScreenRoad& road, const float* src,
                                           float* dst, std::size_t pixels) {
    constexpr std::size_t chunk = 256;  // bounds the XYZ scratch
    float xyz[chunk * 3];
    for (std::size_t done = 0; done < pixels; done += chunk) {
        const std::size_t n = std::min(chunk, pixels - done);
        tables.to_xyz(src + done * 4, n, xyz);
        // Not clamped: the library mixes a shadow's XYZ below zero into the screen's colours.
        road.run_from_linear(xyz, dst + done * 3, n);
    }
}

// The first call may pay for building and checking the road, not just for a test.
bool PixelTransform::has_quick_screen_road() const {
    return screen_road() != nullptr;
}

// Succeeds only for a direct RGB pair, where the road's first tables are the source profile's
// curves; on the other roads they belong to the hub. The values are checked before any is written,
// so `linear` is untouched on false. NaN fails the range test, and a count of 0 succeeds.
bool PixelTransform::screen_linear_light(std::size_t channel, const float* values, float* linear,
                                         std::size_t count) const {
    const detail::ScreenRoad* road = screen_road();
    if (!road || !direct_ || source_space_ != ColourSpace::rgb || channel > 2) return false;
    if (!std::all_of(values, values + count, [](float v) { return v >= 0 && v <= 1; }))
        return false;
    for (std::size_t i = 0; i < count; ++i) linear[i] = road->linear_light(channel, values[i]);
    return true;
}

// Meant to follow a successful screen_linear_light, whose channels the caller interleaves. Without
// a road the pixels come out as zeros, not as an error.
void PixelTransform::run_for_screen_from_linear(const float* linear, float* dst,
                                                std::size_t pixels) const {
    if (const detail::ScreenRoad* road = screen_road())
        road->run_from_linear(linear, dst, pixels);
    else
        std::fill_n(dst, pixels * 3, 0.0f);
}

ColourStatus PixelTransform::run_for_screen(const float* src, float* dst,
                                            std::size_t pixels) const {
    const detail::ScreenRoad* road = screen_road();
    // Any value that is not finite becomes 0, positive infinity included, while a finite 1.3
    // becomes 1.
    const auto shown = [](float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f; };
    // The order of these cases matters: a staged transform has no direct_, and a tables road takes
    // four inks a pixel, so both must be gone before the RGB loop at the end.
    if (road && !direct_) return run_stages_for_screen(*road, src, dst, pixels);
    if (road && tables_road_) {
        run_tables_for_screen(*tables_road_, *road, src, dst, pixels);
        return common::ok();
    }
    if (!road) {
        LUMARA_TRY(run(src, dst, pixels));
        const std::size_t n = pixels * std::size_t(channel_count(target_space_));
        for (std::size_t i = 0; i < n; ++i) dst[i] = shown(dst[i]);
        return common::ok();
    }
    // Runs of colours within 0..1 take the tables; a float picture's others, one at a time,
    // the library.
    const auto in_range = [](const float* p) {
        return p[0] >= 0 && p[0] <= 1 && p[1] >= 0 && p[1] <= 1 && p[2] >= 0 && p[2] <= 1;
    };
    std::size_t i = 0;
    // With five pixels of which only number 2 is out of range, the road takes 0 and 1, the library
    // takes 2, and the road takes 3 and 4. The road must not see pixel 2, because its tables are
    // indexed by the value itself. A run may be empty when two such pixels are adjacent.
    while (i < pixels) {
        std::size_t j = i;
        while (j < pixels && in_range(src + 3 * j)) ++j;
        road->run(src + 3 * i, dst + 3 * i, j - i);
        if (j == pixels) break;
        direct_->run(src + 3 * j, dst + 3 * j, 1);
        for (std::size_t c = 0; c < 3; ++c) dst[3 * j + c] = shown(dst[3 * j + c]);
        i = j + 1;
    }
    return common::ok();
}

}  // namespace colour
