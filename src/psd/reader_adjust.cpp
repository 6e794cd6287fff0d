// Adjustment and fill layers: this program's own adjustment block, the PSD adjustment records in
// this program's terms, and the solid, gradient and pattern fills of fill layers.
#include <algorithm>
#include <cmath>

#include "psd/import.h"
#include "psd/layer_data.h"
#include "psd/reader_import_parts.h"
#include "raster/colour_mode.h"
#include "records/adjust/kinds.h"

namespace psd {

// Each value is decoded from its own four bytes at offset 4 * i. Bytes past the last value are
// ignored, so a longer block still reads.
std::optional<std::vector<float>> read_be_float_list(Bytes bytes, std::size_t count) {
    // The size is divided rather than the count multiplied, so a huge count cannot overflow. The
    // quotient rounds down: for 4 floats, 15 bytes give 3 and fail, while 16 pass.
    if (bytes.size() / 4 < count) return std::nullopt;
    std::vector<float> out(count);
    for (std::size_t i = 0; i < count; ++i) out[i] = sample_to_float(bytes.data() + 4 * i, 4);
    return out;
}

namespace {

// A stored value brought into the range its control offers, as the program's own block is
// written only from settings that were in it.
float within_shown(float v, const records::AdjustmentSettingDecl& d) {
    // A clamp lets NaN through unchanged, so this relies on read_be_float_list having already
    // turned non-finite values into 0. That 0 is then clamped like any other value.
    return std::clamp(v, d.shown.lo, d.shown.hi);
}

}  // namespace

// The block is a byte that must be 1, a kind byte, then that kind's settings as big-endian floats.
// The kind byte is matched against the own_psd_block number in each adjustment's table row, so
// changing such a number makes blocks already written unreadable. Only the first block with the
// key is looked at.
std::optional<records::Adjustment> read_own_adjustment(const std::vector<PsdBlock>& blocks) {
    namespace ra = records::adjust;
    using records::declared_setting;
    const PsdBlock* b = first_block(blocks, key_of("qvaj"));
    // The length is tested before either byte is read; it also makes the subspan(2) calls below
    // valid for a block with no settings.
    if (!b || b->data.size() < 2 || b->data[0] != 1) return std::nullopt;
    const std::uint8_t kind = b->data[1];
    if (kind == records::row_of<ra::SelectiveColor>().own_psd_block) {
        // This kind has a family byte before its floats, so they start at 3 and the block needs at
        // least 3 + 16 = 19 bytes. subspan(3) on a shorter view would be undefined, hence the
        // separate test.
        if (b->data.size() < 3) return std::nullopt;
        auto v = read_be_float_list(b->data.subspan(3), 4);
        if (!v) return std::nullopt;
        constexpr auto& declared = records::selective_colour_settings;
        ra::SelectiveColor s;
        // The byte is unsigned, so only the upper end needs a limit; a family past the last
        // declared one becomes the last.
        s.family = std::min<std::uint8_t>(
            b->data[2], std::uint8_t(declared_setting(declared, "family").shown.hi));
        constexpr const records::AdjustmentSettingDecl* inks[] = {
            &declared_setting(declared, "cmyk", 0), &declared_setting(declared, "cmyk", 1),
            &declared_setting(declared, "cmyk", 2), &declared_setting(declared, "cmyk", 3)};
        // Each ink is limited by its own declaration, so the order of `inks` must stay that of the
        // stored floats.
        for (std::size_t i = 0; i < 4; ++i) s.cmyk[i] = within_shown((*v)[i], *inks[i]);
        return records::Adjustment(s);
    }
    if (kind == records::row_of<ra::ReplaceColor>().own_psd_block) {
        auto v = read_be_float_list(b->data.subspan(2), 5);
        if (!v) return std::nullopt;
        constexpr auto& declared = records::replace_colour_settings;
        ra::ReplaceColor r;
        // Hue is an angle, so it wraps instead of being clamped. fmod keeps the sign of its input:
        // 750 becomes 30, while -30 stays -30 and the next line makes it 330.
        r.hue = std::fmod((*v)[0], 360.0f);
        if (r.hue < 0) r.hue += 360.0f;
        r.tolerance = within_shown((*v)[1], declared_setting(declared, "tolerance"));
        r.shift = within_shown((*v)[2], declared_setting(declared, "shift"));
        r.saturation = within_shown((*v)[3], declared_setting(declared, "saturation"));
        r.brightness = within_shown((*v)[4], declared_setting(declared, "brightness"));
        return records::Adjustment(r);
    }
    if (kind == records::row_of<ra::ShadowsHighlights>().own_psd_block) {
        auto v = read_be_float_list(b->data.subspan(2), 2);
        if (!v) return std::nullopt;
        constexpr auto& declared = records::shadows_highlights_settings;
        ra::ShadowsHighlights s;
        s.shadows = within_shown((*v)[0], declared_setting(declared, "shadows"));
        s.highlights = within_shown((*v)[1], declared_setting(declared, "highlights"));
        return records::Adjustment(s);
    }
    // An unknown kind gives the same answer as an absent or short block, so a caller cannot tell
    // them apart.
    return std::nullopt;
}

// The visitor has one overload per alternative of PsdAdjustment, so an alternative added there
// without one here does not compile.
records::Adjustment convert_psd_adjustment(const PsdAdjustment& a) {
    namespace ra = records::adjust;
    namespace pa = psd_adjust;
    struct V {
        records::Adjustment operator()(const pa::Levels& l) const {
            ra::Levels out;
            // Records keep their order, composite first, and those after the fifth are dropped.
            // Gamma moves from last in the file's record to third here, and is stored in
            // hundredths: 100 becomes 1.0, while a level of 255 becomes 1.0.
            for (std::size_t i = 0; i < l.records.size() && i < 5; ++i) {
                const auto& r = l.records[i];
                out.channels.push_back({r.in_floor / 255.0f, r.in_ceiling / 255.0f,
                                        r.gamma / 100.0f, r.out_floor / 255.0f,
                                        r.out_ceiling / 255.0f});
            }
            return out;
        }
        records::Adjustment operator()(const pa::Curves& c) const {
            ra::Curves out;
            // Slot 0 starts as the straight line, so a file without a curve for channel 0 still
            // has a neutral one there. A stored channel 0 curve replaces it.
            out.curves.push_back({{0, 0}, {1, 1}});
            for (const auto& curve : c.curves) {
                if (curve.channel > 4) continue;
                // The index in the list is the channel, so skipped channels become empty curves:
                // channels 0 and 3 alone give four entries with 1 and 2 empty. If a channel comes
                // twice, the later curve stays.
                if (out.curves.size() <= curve.channel) out.curves.resize(curve.channel + 1);
                std::vector<records::CurvePoint> pts;
                for (const auto& p : curve.points) pts.push_back({p[0] / 255.0f, p[1] / 255.0f});
                out.curves[curve.channel] = std::move(pts);
            }
            return out;
        }
        records::Adjustment operator()(const pa::BrightnessContrast& b) const {
            return ra::BrightnessContrast{float(b.brightness), float(b.contrast), b.legacy};
        }
        records::Adjustment operator()(const pa::HueSaturation& h) const {
            ra::HueSaturation out;
            out.colorize = h.colorize;
            // Only one of the two stored triples survives; the flag decides which, and the other
            // is dropped.
            const auto& src = h.colorize ? h.colorization : h.master;
            out.hue = src[0];
            out.saturation = src[1];
            out.lightness = src[2];
            // The bounds are degrees around the hue circle, each range 60 further on than the
            // last. The first one crosses 0, which is why its numbers fall from 345 to 15.
            static constexpr std::array<std::array<std::int16_t, 4>, 6> defaults{
                {{315, 345, 15, 45},
                 {15, 45, 75, 105},
                 {75, 105, 135, 165},
                 {135, 165, 195, 225},
                 {195, 225, 255, 285},
                 {255, 285, 315, 345}}};
            bool differs = false;
            for (std::size_t i = 0; i < 6; ++i) {
                const auto& r = h.ranges[i];
                if (r.bounds != defaults[i] || r.hue || r.saturation || r.lightness) differs = true;
            }
            // It is all six ranges or none, because a range is known only by its position. One
            // changed hue in the third range therefore writes the five untouched ones too, and
            // changed bounds count even when the three shifts are 0.
            if (differs)
                for (const auto& r : h.ranges)
                    out.ranges.push_back({{float(r.bounds[0]), float(r.bounds[1]),
                                           float(r.bounds[2]), float(r.bounds[3])},
                                          float(r.hue),
                                          float(r.saturation),
                                          float(r.lightness)});
            return out;
        }
        records::Adjustment operator()(const pa::ColorBalance& b) const {
            ra::ColorBalance out;
            for (int i = 0; i < 3; ++i) {
                out.shadows[i] = b.shadows[i];
                out.midtones[i] = b.midtones[i];
                out.highlights[i] = b.highlights[i];
            }
            out.preserve_luminosity = b.preserve_luminosity;
            return out;
        }
        records::Adjustment operator()(const pa::Invert&) const { return ra::Invert{}; }
        // The level goes from 0..255 to 0..1: 128 becomes about 0.502.
        records::Adjustment operator()(const pa::Threshold& t) const {
            return ra::Threshold{t.level / 255.0f};
        }
        records::Adjustment operator()(const pa::Posterize& p) const {
            return ra::Posterize{std::uint32_t(p.levels)};
        }
        records::Adjustment operator()(const pa::Exposure& e) const {
            return ra::Exposure{e.exposure, e.offset, e.gamma};
        }
        records::Adjustment operator()(const pa::Vibrance& v) const {
            return ra::Vibrance{float(v.vibrance), float(v.saturation)};
        }
        records::Adjustment operator()(const pa::BlackWhite& b) const {
            ra::BlackWhite out;
            for (int i = 0; i < 6; ++i) out.weights[i] = float(b.weights[i]);
            // An absent tint stays absent; a present one is scaled from 0..255 to 0..1.
            if (b.tint)
                out.tint = records::Triple{float((*b.tint)[0] / 255), float((*b.tint)[1] / 255),
                                           float((*b.tint)[2] / 255)};
            return out;
        }
        records::Adjustment operator()(const pa::PhotoFilter& p) const {
            return ra::PhotoFilter{{float(p.colour[0]), float(p.colour[1]), float(p.colour[2])},
                                   p.density / 100.0f,
                                   p.preserve_luminosity};
        }
        records::Adjustment operator()(const pa::ChannelMixer& m) const {
            ra::ChannelMixer out;
            out.monochrome = m.monochrome;
            for (int r = 0; r < 3; ++r) {
                // The output has three rows whatever the file holds. Of a stored row's five values
                // the one at index 3 is left out and the one at index 4 becomes the fourth. A
                // missing row takes 100 of its own channel and nothing else, so that channel
                // passes through unchanged.
                if (std::size_t(r) < m.rows.size()) {
                    const auto& row = m.rows[r];
                    out.rows[r] = {float(row[0]), float(row[1]), float(row[2]), float(row[4])};
                } else {
                    out.rows[r] = {0, 0, 0, 0};
                    out.rows[r][r] = 100;
                }
            }
            return out;
        }
        records::Adjustment operator()(const pa::GradientMap& g) const {
            ra::GradientMap out;
            out.reverse = g.reverse;
            for (const auto& s : g.stops)
                out.stops.push_back({float(s.position),
                                     {float(s.colour[0]), float(s.colour[1]), float(s.colour[2])}});
            return out;
        }
    };
    return std::visit(V{}, a);
}

// The colour is first put into the 0..1 channel values of its own mode, then converted only if the
// wanted mode differs.
std::vector<float> psd_colour_to_mode(const PsdColour& c, raster::ColourMode mode) {
    raster::ColourMode own = raster::ColourMode::rgb;
    std::vector<float> v;
    switch (c.space) {
        case PsdColour::Space::rgb:
            v = {float(c.c[0]), float(c.c[1]), float(c.c[2])};
            break;
        case PsdColour::Space::cmyk:
            own = raster::ColourMode::cmyk;
            // Ink amounts are turned round, since a channel value of 1 means no ink here: 0.25 ink
            // becomes 0.75. Gray below works the same way.
            v = {float(1 - c.c[0]), float(1 - c.c[1]), float(1 - c.c[2]), float(1 - c.c[3])};
            break;
        case PsdColour::Space::gray:
            own = raster::ColourMode::gray;
            v = {float(1 - c.c[0])};
            break;
        case PsdColour::Space::lab:
            own = raster::ColourMode::lab;
            // L is divided by 100, while a and b are shifted from -128..127 to 0..1: a neutral 0
            // becomes 128 / 255, about 0.502.
            v = {float(c.c[0] / 100), float((c.c[1] + 128) / 255), float((c.c[2] + 128) / 255)};
            break;
    }
    if (own == mode) return v;
    // Sized for the target mode before the conversion writes into it. If no transform can be made,
    // these zeros are the answer, still one per channel.
    std::vector<float> out(raster::colour_channels(mode), 0.0f);
    // Both ends use the default profile of their mode; the document's own profile is not an input,
    // so it has no effect on fill colours.
    auto t = raster::make_colour_transform(own, raster::default_profile_for_mode(own), mode,
                                           raster::default_profile_for_mode(mode), true,
                                           raster::RenderingIntent::relative_colorimetric);
    if (t.ok() && raster::convert_colour_mode(out, v, *t).ok()) return out;
    return out;
}

// A readable solid fill wins over a gradient wherever the two blocks stand in the list. When the
// solid block cannot be read, the gradient is still tried.
std::optional<raster::Fill> read_fill(const std::vector<PsdBlock>& blocks, raster::ColourMode mode,
                                      std::uint32_t width, std::uint32_t height) {
    std::optional<raster::Fill> fill;
    for (const auto& b : blocks)
        if (b.key == key_of("SoCo")) {
            if (auto c = read_solid_fill(b.data)) {
                fill.emplace(raster::SolidFill{psd_colour_to_mode(*c, mode)});
                return fill;
            }
            // Only the first block of the key is tried; a later one does not stand in for it.
            break;
        }
    for (const auto& b : blocks)
        if (b.key == key_of("GdFl")) {
            auto g = read_gradient_fill(b.data);
            if (!g) break;
            raster::Gradient out;
            for (const auto& s : g->stops)
                out.stops.push_back({psd_colour_to_mode(s.colour, mode), float(s.position)});
            // Without an opacity list the gradient's own list stays empty, with no stops made up
            // for it.
            if (g->opacity)
                for (const auto& o : *g->opacity)
                    out.opacity.push_back({float(o.position), float(o.opacity)});
            // The number is cast as it is, so GradientKind must keep the order linear, radial,
            // angle, reflected, diamond.
            out.kind = raster::GradientKind(g->kind);
            out.angle = float(g->angle);
            out.scale = float(g->scale);
            // Within float's range whatever the file says.
            out.offset_x = float(std::clamp(g->offset_x / 100 * width, -1e9, 1e9));
            // Percent of the canvas becomes pixels: 25 on a canvas 800 high gives 200. The limit
            // is applied while the value is still a double, before it is narrowed.
            out.offset_y = float(std::clamp(g->offset_y / 100 * height, -1e9, 1e9));
            out.reverse = g->reverse;
            fill.emplace(std::move(out));
            return fill;
        }
    return fill;
}

}  // namespace psd
