// Adjustment layers as PSD blocks. The settings are first brought into the file's units
// (`PsdAdjustment`), then written in the block layouts other applications read.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <memory>

#include "psd/descriptor.h"
#include "psd/writer_adjust.h"
#include "psd/writer_sink.h"
#include "records/adjust/kinds.h"

namespace psd {

namespace {

namespace ra = records::adjust;
namespace pa = psd_adjust;

// Rounded half away from zero and clamped to the signed 16-bit range; NaN gives 0.
std::int16_t i16(double v) {
    // NaN is caught first because std::clamp would hand it through, and converting NaN to an
    // integer is undefined.
    if (std::isnan(v)) return 0;
    // Both limits are whole numbers the target type holds, so the cast is in range: 40000 gives
    // 32767 and -2.5 gives -3.
    return std::int16_t(std::clamp(std::round(v), -32768.0, 32767.0));
}

// Rounded and saturated to the signed 32-bit range; NaN gives 0.
std::int32_t sat32(double v) {
    if (std::isnan(v)) return 0;
    // The limits must be doubles: a float cannot hold 2147483647 and would round it up to a value
    // outside the type.
    return std::int32_t(std::clamp(std::round(v), -2147483648.0, 2147483647.0));
}

// Forces a value into 0..1, NaN becoming 0, so that what is scaled from it is never negative and
// converts cleanly to unsigned.
double unit(double v) {
    return std::isnan(v) ? 0.0 : std::clamp(v, 0.0, 1.0);
}

// A unit value on a scale of 0..`top`, rounded.
unsigned scaled(double v, double top) {
    // Halves round up: 0.5 on a scale of 255 is 127.5 and gives 128. With a top of 65535 or less
    // the result fits a 16-bit field.
    return unsigned(std::round(unit(v) * top));
}

// A hue range bound: rounded, then into 0..359 forwards around the wheel.
std::int16_t degrees(double v) {
    if (std::isnan(v)) return 0;
    // Rounding comes before the wrap, so 359.6 becomes 360 and then 0, never 360 itself. fmod
    // keeps the sign of its input, hence the step below: -30 stays -30 and becomes 330.
    double r = std::fmod(std::round(v), 360.0);
    if (r < 0) r += 360.0;
    // An infinite bound leaves fmod as NaN, which i16 turns into 0.
    return i16(r);
}

// Bounds for hue ranges the settings do not give, in degrees and in wheel order. Neighbours
// overlap: the last two bounds of a row are the first two of the next, and the last row meets the
// first again. The first row passes through 0, so its bounds do not ascend.
constexpr std::array<std::array<std::int16_t, 4>, 6> default_hue_bounds{{{315, 345, 15, 45},
                                                                         {15, 45, 75, 105},
                                                                         {75, 105, 135, 165},
                                                                         {135, 165, 195, 225},
                                                                         {195, 225, 255, 285},
                                                                         {255, 285, 315, 345}}};

// Count fields are 16 bits wide; what does not fit is left out.
constexpr std::size_t max_u16_count = 65535;

// Collects a block's payload field by field; the order of the calls is the layout. Signed values
// go through the unsigned type of the same width, so -5 in 16 bits is written as FFFB, and floats
// are written as their exact bit pattern.
struct ByteOut {
    std::vector<std::uint8_t> out;
    void u8(unsigned v) { out.push_back(std::uint8_t(v)); }
    void u16(unsigned v) { put_be(out, v & 0xFFFFu, 2); }
    void s16(std::int16_t v) { put_be(out, std::uint16_t(v), 2); }
    void u32(std::uint32_t v) { put_be(out, v, 4); }
    void s32(std::int32_t v) { put_be(out, std::uint32_t(v), 4); }
    void f32(float v) { put_be(out, std::bit_cast<std::uint32_t>(v), 4); }
};

// The empty root that the descriptor-based blocks below add their keys to.
Descriptor null_descriptor() {
    Descriptor d;
    d.class_id = "null";
    return d;
}

// ---- Adjustment to the file's units ----

struct ToPsd {
    using Out = std::variant<PsdAdjustment, OwnAdjustmentBlock>;

    // Levels on 0..1 become 0..255, so 0.2 is stored as 51. Channels past the 29th are dropped, as
    // the block has room for 29 records.
    Out operator()(const ra::Levels& a) const {
        pa::Levels out;
        for (std::size_t i = 0; i < a.channels.size() && i < 29; ++i) {
            const auto& c = a.channels[i];
            pa::LevelsRecord r;
            r.in_floor = std::uint16_t(scaled(c.in_black, 255));
            r.in_ceiling = std::uint16_t(scaled(c.in_white, 255));
            r.out_floor = std::uint16_t(scaled(c.out_black, 255));
            r.out_ceiling = std::uint16_t(scaled(c.out_white, 255));
            // A gamma that is not a number means no change, as everywhere else.
            double g = std::isnan(c.gamma) ? 1.0 : std::clamp(double(c.gamma), 0.1, 9.99);
            // Gamma is kept in hundredths: 2.2 becomes 220, and the clamp above holds the field to
            // 10..999.
            r.gamma = std::uint16_t(std::round(g * 100));
            out.records.push_back(r);
        }
        return PsdAdjustment(out);
    }
    // A curve's index is its channel number. Curves with fewer than two points are skipped, which
    // leaves gaps, so each kept curve carries its channel: with curve 1 empty, the second one
    // stored still says 2. The limit of 32 matches the 32-bit channel set the writer builds.
    Out operator()(const ra::Curves& a) const {
        pa::Curves out;
        for (std::size_t c = 0; c < a.curves.size() && c < 32; ++c) {
            const auto& pts = a.curves[c];
            if (pts.size() < 2) continue;
            pa::Curve curve;
            curve.channel = unsigned(c);
            for (std::size_t i = 0; i < pts.size() && i < max_u16_count; ++i)
                curve.points.push_back({int(scaled(pts[i].x, 255)), int(scaled(pts[i].y, 255))});
            out.curves.push_back(std::move(curve));
        }
        return PsdAdjustment(out);
    }
    Out operator()(const ra::BrightnessContrast& a) const {
        return PsdAdjustment(
            pa::BrightnessContrast{sat32(a.brightness), sat32(a.contrast), a.legacy});
    }
    // The three main settings go either to the colorize values or to the master values, depending
    // on the mode; the other triple gets fixed numbers.
    Out operator()(const ra::HueSaturation& a) const {
        pa::HueSaturation out;
        out.colorize = a.colorize;
        const std::array<std::int16_t, 3> hsl{i16(a.hue), i16(a.saturation), i16(a.lightness)};
        if (a.colorize) {
            out.colorization = hsl;
            out.master = {0, 0, 0};
        } else {
            out.colorization = {0, 25, 0};
            out.master = hsl;
        }
        // All six ranges get bounds, whatever the settings hold; ranges beyond the sixth are
        // ignored.
        for (std::size_t i = 0; i < 6; ++i) {
            auto& r = out.ranges[i];
            if (i < a.ranges.size()) {
                const auto& src = a.ranges[i];
                for (int k = 0; k < 4; ++k) r.bounds[k] = degrees(src.bounds[k]);
                r.hue = i16(src.hue);
                r.saturation = i16(src.saturation);
                r.lightness = i16(src.lightness);
            } else {
                // Only the bounds are set here; hue, saturation and lightness keep the values the
                // range type starts with.
                r.bounds = default_hue_bounds[i];
            }
        }
        return PsdAdjustment(out);
    }
    Out operator()(const ra::Vibrance& a) const {
        return PsdAdjustment(pa::Vibrance{sat32(a.vibrance), sat32(a.saturation)});
    }
    Out operator()(const ra::ColorBalance& a) const {
        pa::ColorBalance out;
        for (int i = 0; i < 3; ++i) {
            out.shadows[i] = i16(a.shadows[i]);
            out.midtones[i] = i16(a.midtones[i]);
            out.highlights[i] = i16(a.highlights[i]);
        }
        out.preserve_luminosity = a.preserve_luminosity;
        return PsdAdjustment(out);
    }
    Out operator()(const ra::BlackWhite& a) const {
        pa::BlackWhite out;
        for (int i = 0; i < 6; ++i) out.weights[i] = sat32(a.weights[i]);
        // The tint is scaled to 0..255 but not rounded, since it is written as doubles. Without a
        // tint the field stays empty, which later gives a false useTint.
        if (a.tint)
            out.tint = std::array<double, 3>{double((*a.tint)[0]) * 255, double((*a.tint)[1]) * 255,
                                             double((*a.tint)[2]) * 255};
        return PsdAdjustment(out);
    }
    Out operator()(const ra::Exposure& a) const {
        return PsdAdjustment(pa::Exposure{a.exposure, a.offset, a.gamma});
    }
    Out operator()(const ra::Invert&) const { return PsdAdjustment(pa::Invert{}); }
    Out operator()(const ra::Threshold& a) const {
        // The lowest level is 1: a setting of 0, or NaN, scales to 0 and is raised.
        return PsdAdjustment(pa::Threshold{std::uint16_t(std::max(1u, scaled(a.level, 255)))});
    }
    Out operator()(const ra::Posterize& a) const {
        // Fewer than two levels becomes 2, and 300 becomes 255.
        return PsdAdjustment(
            pa::Posterize{std::uint16_t(std::clamp<std::uint32_t>(a.levels, 2, 255))});
    }
    // Positions and colours stay on 0..1 here; the writer puts them on the file's integer scales.
    // Stops keep their order.
    Out operator()(const ra::GradientMap& a) const {
        pa::GradientMap out;
        out.reverse = a.reverse;
        for (std::size_t i = 0; i < a.stops.size() && i < max_u16_count; ++i) {
            const auto& s = a.stops[i];
            out.stops.push_back(
                {unit(s.position), {unit(s.color[0]), unit(s.color[1]), unit(s.color[2])}});
        }
        return PsdAdjustment(out);
    }
    Out operator()(const ra::PhotoFilter& a) const {
        pa::PhotoFilter out;
        for (int i = 0; i < 3; ++i) out.colour[i] = unit(a.color[i]);
        // Density is stored in hundredths, so 0.25 becomes 25.
        out.density = sat32(double(a.density) * 100);
        out.preserve_luminosity = a.preserve_luminosity;
        return PsdAdjustment(out);
    }
    Out operator()(const ra::ChannelMixer& a) const {
        pa::ChannelMixer out;
        out.monochrome = a.monochrome;
        // A row of four values becomes five: a zero goes into the fourth place and the source's
        // last value moves to the fifth, so {100, 0, 0, 5} is stored as {100, 0, 0, 0, 5}.
        for (const auto& row : a.rows)
            out.rows.push_back({i16(row[0]), i16(row[1]), i16(row[2]), 0, i16(row[3])});
        return PsdAdjustment(out);
    }
    // The three kinds PSD cannot express keep their floats exactly; the reader limits them.
    Out operator()(const ra::SelectiveColor& a) const {
        // The three blocks of this kind share a two-byte head, a 1 and then the kind's number from
        // the records table, so the kind can be told before the rest is read. The fields after it
        // have no names or lengths, so their order is the format.
        ByteOut b;
        b.u8(1);
        b.u8(records::row_of<ra::SelectiveColor>().own_psd_block);
        b.u8(a.family);
        for (float v : a.cmyk) b.f32(v);
        return OwnAdjustmentBlock{std::move(b.out)};
    }
    Out operator()(const ra::ReplaceColor& a) const {
        ByteOut b;
        b.u8(1);
        b.u8(records::row_of<ra::ReplaceColor>().own_psd_block);
        for (float v : {a.hue, a.tolerance, a.shift, a.saturation, a.brightness}) b.f32(v);
        return OwnAdjustmentBlock{std::move(b.out)};
    }
    Out operator()(const ra::ShadowsHighlights& a) const {
        ByteOut b;
        b.u8(1);
        b.u8(records::row_of<ra::ShadowsHighlights>().own_psd_block);
        b.f32(a.shadows);
        b.f32(a.highlights);
        return OwnAdjustmentBlock{std::move(b.out)};
    }
};

// ---- PsdAdjustment to blocks ----

struct Write {
    // The block has a fixed size whatever the number of channels: 2 bytes, then 29 records of five
    // 16-bit fields, 292 bytes in all. Records not given are written with the type's default
    // values.
    std::vector<PsdWriteBlock> operator()(const pa::Levels& a) const {
        ByteOut b;
        b.u16(2);
        for (std::size_t i = 0; i < 29; ++i) {
            const pa::LevelsRecord r = i < a.records.size() ? a.records[i] : pa::LevelsRecord{};
            for (unsigned v : {r.in_floor, r.in_ceiling, r.out_floor, r.out_ceiling, r.gamma})
                b.u16(v);
        }
        return {PsdWriteBlock::make("levl", std::move(b.out))};
    }
    std::vector<PsdWriteBlock> operator()(const pa::Curves& a) const {
        // One bit for each channel that has a usable curve: channels 0 and 2 give 1 + 4 = 5. The
        // curves that follow do not name their channel, so they must be written in ascending order
        // and match these bits exactly.
        std::uint32_t set = 0;
        for (const auto& c : a.curves)
            if (c.channel < 32 && c.points.size() >= 2) set |= 1u << c.channel;
        ByteOut b;
        b.u8(0);
        b.u16(1);
        b.u32(set);
        for (unsigned ch = 0; ch < 32; ++ch) {
            if (!(set & (1u << ch))) continue;
            // The first curve of a channel decides, as the set holds each channel once.
            auto it = std::find_if(a.curves.begin(), a.curves.end(), [&](const pa::Curve& c) {
                // This is the same test that set the bit, so a match is certain and the iterator
                // needs no check against the end. Change both together.
                return c.channel == ch && c.points.size() >= 2;
            });
            const std::size_t n = std::min(it->points.size(), max_u16_count);
            b.u16(unsigned(n));
            for (std::size_t i = 0; i < n; ++i) {
                // The output value goes before the input value, the reverse of how a point is
                // held: {64, 128} is written as 128, 64.
                b.u16(unsigned(std::clamp(it->points[i][1], 0, 255)));
                b.u16(unsigned(std::clamp(it->points[i][0], 0, 255)));
            }
        }
        return {PsdWriteBlock::make("curv", std::move(b.out))};
    }
    std::vector<PsdWriteBlock> operator()(const pa::BrightnessContrast& a) const {
        ByteOut brit;
        // This block has 16 bits for each value and takes the low ones, so -20 is written as FFEC.
        // The descriptor below carries the full 32-bit values.
        brit.u16(std::uint32_t(a.brightness));
        brit.u16(std::uint32_t(a.contrast));
        brit.u16(127);
        brit.u8(0);
        brit.u8(0);
        Descriptor d = null_descriptor();
        add(d, "Vrsn", std::int32_t(1));
        add(d, "Brgh", a.brightness);
        add(d, "Cntr", a.contrast);
        add(d, "means", std::int32_t(127));
        add(d, "Lab ", false);
        add(d, "useLegacy", a.legacy);
        add(d, "Auto", false);
        return {PsdWriteBlock::make("brit", std::move(brit.out)),
                PsdWriteBlock::make("CgEd", write_versioned_descriptor(d))};
    }
    std::vector<PsdWriteBlock> operator()(const pa::HueSaturation& a) const {
        ByteOut b;
        b.u16(2);
        b.u8(a.colorize ? 1 : 0);
        b.u8(0);
        for (auto v : a.colorization) b.s16(v);
        for (auto v : a.master) b.s16(v);
        // Each range takes 14 bytes: four bounds, then its three shifts.
        for (const auto& r : a.ranges) {
            for (auto v : r.bounds) b.s16(v);
            b.s16(r.hue);
            b.s16(r.saturation);
            b.s16(r.lightness);
        }
        return {PsdWriteBlock::make("hue2", std::move(b.out))};
    }
    std::vector<PsdWriteBlock> operator()(const pa::ColorBalance& a) const {
        ByteOut b;
        for (const auto* t : {&a.shadows, &a.midtones, &a.highlights})
            for (auto v : *t) b.s16(v);
        b.u8(a.preserve_luminosity ? 1 : 0);
        b.u8(0);
        return {PsdWriteBlock::make("blnc", std::move(b.out))};
    }
    std::vector<PsdWriteBlock> operator()(const pa::Invert&) const {
        // Inverting has no settings, so the block's key with an empty payload says everything.
        return {PsdWriteBlock::make("nvrt", {})};
    }
    std::vector<PsdWriteBlock> operator()(const pa::Threshold& a) const {
        ByteOut b;
        // Clamped again because write_adjustment_blocks also takes a PsdAdjustment that did not
        // come through ToPsd.
        b.u16(std::clamp<unsigned>(a.level, 1, 255));
        b.u16(0);
        return {PsdWriteBlock::make("thrs", std::move(b.out))};
    }
    std::vector<PsdWriteBlock> operator()(const pa::Posterize& a) const {
        ByteOut b;
        b.u16(std::clamp<unsigned>(a.levels, 2, 255));
        b.u16(0);
        return {PsdWriteBlock::make("post", std::move(b.out))};
    }
    std::vector<PsdWriteBlock> operator()(const pa::Exposure& a) const {
        ByteOut b;
        b.u16(1);
        b.f32(a.exposure);
        b.f32(a.offset);
        b.f32(a.gamma);
        return {PsdWriteBlock::make("expA", std::move(b.out))};
    }
    std::vector<PsdWriteBlock> operator()(const pa::Vibrance& a) const {
        Descriptor d = null_descriptor();
        add(d, "vibrance", a.vibrance);
        add(d, "Strt", a.saturation);
        return {PsdWriteBlock::make("vibA", write_versioned_descriptor(d))};
    }
    std::vector<PsdWriteBlock> operator()(const pa::BlackWhite& a) const {
        Descriptor d = null_descriptor();
        // Keys are paired with the weights by index, so this order must stay that of the weights
        // array.
        const char* keys[6] = {"Rd  ", "Yllw", "Grn ", "Cyn ", "Bl  ", "Mgnt"};
        for (int i = 0; i < 6; ++i) add(d, keys[i], a.weights[i]);
        add(d, "useTint", a.tint.has_value());
        // Without a tint the colour other applications preset for it is written.
        const std::array<double, 3> tint = a.tint ? *a.tint : std::array<double, 3>{225, 211, 179};
        Descriptor colour;
        colour.class_id = "RGBC";
        add(colour, "Rd  ", tint[0]);
        add(colour, "Grn ", tint[1]);
        add(colour, "Bl  ", tint[2]);
        // The colour is a descriptor of its own, so its channel keys do not clash with the same
        // keys used for the weights above. It is moved into the parent and must not be used
        // afterwards.
        add(d, "tintColor", std::make_unique<Descriptor>(std::move(colour)));
        add(d, "bwPresetKind", std::int32_t(1));
        return {PsdWriteBlock::make("blwh", write_versioned_descriptor(d))};
    }
    std::vector<PsdWriteBlock> operator()(const pa::PhotoFilter& a) const {
        ByteOut b;
        b.u16(2);
        b.u16(0);
        // Each component takes the full 16-bit scale, 0.5 becoming 32768; the zero after the loop
        // fills a fourth component.
        for (double c : a.colour) b.u16(scaled(c, 65535));
        b.u16(0);
        b.s32(a.density);
        b.u8(a.preserve_luminosity ? 1 : 0);
        b.u8(0);
        return {PsdWriteBlock::make("phfl", std::move(b.out))};
    }
    std::vector<PsdWriteBlock> operator()(const pa::ChannelMixer& a) const {
        ByteOut b;
        b.u16(1);
        b.u16(a.monochrome ? 1 : 0);
        // Exactly three rows are written. A missing one passes its own channel through unchanged:
        // row 1 becomes {0, 100, 0, 0, 0}. Rows past the third are left out.
        for (std::size_t r = 0; r < 3; ++r) {
            const std::array<std::int16_t, 5> row =
                r < a.rows.size()
                    ? a.rows[r]
                    : std::array<std::int16_t, 5>{std::int16_t(r == 0 ? 100 : 0),
                                                  std::int16_t(r == 1 ? 100 : 0),
                                                  std::int16_t(r == 2 ? 100 : 0), 0, 0};
            for (auto v : row) b.s16(v);
        }
        return {PsdWriteBlock::make("mixr", std::move(b.out))};
    }
    std::vector<PsdWriteBlock> operator()(const pa::GradientMap& a) const {
        ByteOut b;
        b.u16(1);
        b.u8(a.reverse ? 1 : 0);
        b.u8(0);
        write_psd_unicode_string(b.out, "Custom");
        // The count written and the loop below use the same capped number; if they differed, every
        // field after the stops would be read from the wrong place.
        const std::size_t n = std::min(a.stops.size(), max_u16_count);
        b.u16(unsigned(n));
        for (std::size_t i = 0; i < n; ++i) {
            const auto& s = a.stops[i];
            // Positions run from 0 to 4096, so 0.25 is written as 1024.
            b.u32(scaled(s.position, 4096));
            b.u32(50);
            b.u16(0);
            for (double c : s.colour) b.u16(scaled(c, 65535));
            b.u16(0);
            b.u16(0);
        }
        b.u16(2);
        // A second list with one entry at each end of the position scale, the same for every
        // gradient; the 2 written before it must match the number of entries.
        for (std::uint32_t loc : {0u, 4096u}) {
            b.u32(loc);
            b.u32(50);
            b.u16(255);
        }
        b.u16(2);                              // expansion count
        b.u16(4096);                           // interpolation
        b.u16(32);                             // length
        b.u16(0);                              // mode
        b.u32(0);                              // random seed
        b.u16(0);                              // showing transparency
        b.u16(0);                              // using vector colour
        b.u32(2048);                           // roughness
        b.u16(0);                              // colour model
        for (int i = 0; i < 8; ++i) b.u16(0);  // minimum and maximum colour values
        b.u16(0);
        return {PsdWriteBlock::make("grdm", std::move(b.out))};
    }
};

}  // namespace

std::variant<PsdAdjustment, OwnAdjustmentBlock> to_psd_adjustment(const records::Adjustment& a) {
    // Each kind of adjustment needs its own overload in ToPsd, or this does not compile; all of
    // them return the same variant, as std::visit requires.
    return std::visit(ToPsd{}, a.variant());
}

std::vector<PsdWriteBlock> write_adjustment_blocks(const PsdAdjustment& a) {
    return std::visit(Write{}, a);
}

std::vector<PsdWriteBlock> adjustment_layer_blocks(const records::Adjustment& a) {
    auto p = to_psd_adjustment(a);
    // The result holds one of two alternatives, so once this test fails the std::get below cannot
    // throw. The bytes are moved out of the local result, which is not used again.
    if (auto* own = std::get_if<OwnAdjustmentBlock>(&p))
        return {PsdWriteBlock::make("qvaj", std::move(own->bytes))};
    return write_adjustment_blocks(std::get<PsdAdjustment>(p));
}

}  // namespace psd
