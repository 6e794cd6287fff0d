// Adjustment, fill, text and section blocks of a layer record. None of them fails an import:
// an adjustment that cannot be read is kept raw, the others read as absent.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "psd/layer_data.h"

namespace psd {

namespace {

// Clamps before the cast, because converting a double outside the int32 range is undefined
// behaviour. An absent value or NaN gives 0, 3e9 gives 2147483647, and in-range values are
// truncated towards zero, so 12.9 becomes 12 and -12.9 becomes -12.
std::int32_t saturate_i32(std::optional<double> v) {
    if (!v || std::isnan(*v)) return 0;
    if (*v >= 2147483647.0) return std::numeric_limits<std::int32_t>::max();
    if (*v <= -2147483648.0) return std::numeric_limits<std::int32_t>::min();
    return std::int32_t(*v);
}

// Copies the bit pattern with memcpy instead of casting a pointer, which would break the aliasing
// rules. The bits 0x3F800000 come out as 1.0. NaN and infinity pass through here, so the caller
// has to replace them.
ReadResult<float> read_be_f32(PsdReader& r) {
    std::uint32_t u = LUMARA_TRY(r.read_u32());
    float f;
    std::memcpy(&f, &u, 4);
    return f;
}

// Each row holds four hue angles in degrees, 60 further round the circle than the row before. The
// first row wraps through zero (315, 345, 15, 45), so its numbers are not ascending and must not
// be sorted. read_hue2 uses the table when a block carries no ranges of its own.
constexpr std::array<std::array<std::int16_t, 4>, 6> default_bounds{{{315, 345, 15, 45},
                                                                     {15, 45, 75, 105},
                                                                     {75, 105, 135, 165},
                                                                     {135, 165, 195, 225},
                                                                     {195, 225, 255, 285},
                                                                     {255, 285, 315, 345}}};

// The leading 16-bit field is read only to step over it.
ReadResult<PsdAdjustment> read_levels(PsdReader& r) {
    LUMARA_TRY(r.read_u16());
    psd_adjust::Levels L;
    // A record is five 16-bit values, 10 bytes. The loop stops at 29 records or when less than a
    // whole record is left, so a short block yields fewer records instead of an error: 27 bytes
    // are 2 for the header, two records and 5 bytes left unread.
    while (r.remaining() >= 10 && L.records.size() < 29) {
        psd_adjust::LevelsRecord rec;
        rec.in_floor = LUMARA_TRY(r.read_u16());
        rec.in_ceiling = LUMARA_TRY(r.read_u16());
        rec.out_floor = LUMARA_TRY(r.read_u16());
        rec.out_ceiling = LUMARA_TRY(r.read_u16());
        rec.gamma = LUMARA_TRY(r.read_u16());
        L.records.push_back(rec);
    }
    return PsdAdjustment(L);
}

// Each set bit of the mask announces one curve, stored in ascending bit order, and the bit number
// becomes the channel. A mask of 5 therefore reads a curve for channel 0 and then one for channel
// 2. The curve data has no channel number of its own, so a curve must be consumed completely
// before the next bit is handled.
ReadResult<PsdAdjustment> read_curves(PsdReader& r) {
    std::uint8_t map = LUMARA_TRY(r.read_u8());
    LUMARA_TRY(r.read_u16());
    std::uint32_t mask = LUMARA_TRY(r.read_u32());
    psd_adjust::Curves C;
    for (unsigned bit = 0; bit < 32; ++bit) {
        if (!(mask & (1u << bit))) continue;
        psd_adjust::Curve c;
        c.channel = bit;
        if (map == 0) {
            std::uint16_t n = LUMARA_TRY(r.read_u16());
            // A count outside 2 to 64 fails the whole block, since the start of the next curve
            // depends on it. read_psd_adjustment_data then keeps the block raw.
            if (n < 2 || n > 64) return common::err(ReadError::damaged("bad curve point count"));
            for (unsigned i = 0; i < n; ++i) {
                // The output value is stored before the input value, so these two reads must not
                // be swapped. The stored point has the input first.
                int out = std::clamp<int>(LUMARA_TRY(r.read_i16()), 0, 255);
                int in = std::clamp<int>(LUMARA_TRY(r.read_i16()), 0, 255);
                c.points.push_back({in, out});
            }
        } else {
            // The full 256-byte table is taken even though only part of it is used, which leaves
            // the reader at the next curve. Sampling every 17th entry gives 16 points, from 0 to
            // 255 with both ends included, because 15 * 17 = 255.
            Bytes table = LUMARA_TRY(r.take(256));
            for (int in = 0; in <= 255; in += 17) c.points.push_back({in, int(table[in])});
        }
        C.curves.push_back(std::move(c));
    }
    return PsdAdjustment(C);
}

ReadResult<PsdAdjustment> read_hue2(PsdReader& r) {
    LUMARA_TRY(r.read_u16());
    psd_adjust::HueSaturation h;
    h.colorize = LUMARA_TRY(r.read_u8()) != 0;
    LUMARA_TRY(r.skip(1));
    for (auto& v : h.colorization) v = LUMARA_TRY(r.read_i16());
    for (auto& v : h.master) v = LUMARA_TRY(r.read_i16());
    // Six ranges of seven 16-bit values need 6 * 7 * 2 = 84 bytes. With less than that no range is
    // read, not even in part: the bounds come from default_bounds, and the hue, saturation and
    // lightness of the ranges stay as constructed.
    if (r.remaining() >= 84) {
        for (auto& range : h.ranges) {
            for (auto& b : range.bounds) b = LUMARA_TRY(r.read_i16());
            range.hue = LUMARA_TRY(r.read_i16());
            range.saturation = LUMARA_TRY(r.read_i16());
            range.lightness = LUMARA_TRY(r.read_i16());
        }
    } else {
        for (std::size_t i = 0; i < 6; ++i) h.ranges[i].bounds = default_bounds[i];
    }
    return PsdAdjustment(h);
}

ReadResult<PsdAdjustment> read_blnc(PsdReader& r) {
    psd_adjust::ColorBalance b;
    for (auto* t : {&b.shadows, &b.midtones, &b.highlights})
        for (auto& v : *t) v = LUMARA_TRY(r.read_i16());
    // This last byte is optional. A block that ends after the tone values still reads, with the
    // flag false, which is why the result is tested here instead of being passed on as an error.
    auto p = r.read_u8();
    b.preserve_luminosity = p.ok() && *p != 0;
    return PsdAdjustment(b);
}

// Version 3 stores a Lab colour in hundredths, so 5000 means 50.0, and it goes through
// lab_to_srgb. Other versions store a colour space number and four 16-bit components. Both forms
// end with the same density and luminosity fields, so each branch must consume exactly its own
// colour bytes.
ReadResult<PsdAdjustment> read_phfl(PsdReader& r) {
    std::uint16_t version = LUMARA_TRY(r.read_u16());
    psd_adjust::PhotoFilter p;
    if (version == 3) {
        double l = LUMARA_TRY(r.read_i32()) / 100.0;
        double a = LUMARA_TRY(r.read_i32()) / 100.0;
        double b = LUMARA_TRY(r.read_i32()) / 100.0;
        p.colour = lab_to_srgb(l, a, b);
    } else {
        std::uint16_t space = LUMARA_TRY(r.read_u16());
        std::array<std::uint16_t, 4> c{};
        for (auto& v : c) v = LUMARA_TRY(r.read_u16());
        // Only space 0 is accepted, with its first three components scaled so that 65535 becomes
        // 1.0. The fourth is read to keep the position right and then dropped.
        if (space != 0) return common::err(ReadError::damaged("unsupported colour space"));
        for (int i = 0; i < 3; ++i) p.colour[i] = c[i] / 65535.0;
    }
    p.density = std::clamp<std::int32_t>(LUMARA_TRY(r.read_i32()), 0, 100);
    p.preserve_luminosity = LUMARA_TRY(r.read_u8()) != 0;
    return PsdAdjustment(p);
}

ReadResult<PsdAdjustment> read_mixr(PsdReader& r) {
    LUMARA_TRY(r.read_u16());
    psd_adjust::ChannelMixer m;
    m.monochrome = LUMARA_TRY(r.read_u16()) != 0;
    // A row is five signed 16-bit values, 10 bytes. Reading ends after four rows or at a partial
    // one, so m.rows may hold fewer than four, or none, and users of it must check its size.
    while (r.remaining() >= 10 && m.rows.size() < 4) {
        std::array<std::int16_t, 5> row{};
        for (auto& v : row) v = LUMARA_TRY(r.read_i16());
        m.rows.push_back(row);
    }
    return PsdAdjustment(m);
}

ReadResult<PsdAdjustment> read_grdm(PsdReader& r) {
    LUMARA_TRY(r.read_u16());
    psd_adjust::GradientMap g;
    g.reverse = LUMARA_TRY(r.read_u8()) != 0;
    LUMARA_TRY(r.read_u8());
    // The name is not kept, but it has a variable length, so it has to be parsed to find where the
    // stops begin.
    LUMARA_TRY(read_psd_unicode_string(r, 4096));
    std::uint16_t n = LUMARA_TRY(r.read_u16());
    if (n > 256) return common::err(ReadError::damaged("too many gradient stops"));
    for (unsigned i = 0; i < n; ++i) {
        // Positions run from 0 to 4096 and larger ones are held at the end, so 1024 becomes 0.25
        // and 5000 becomes 1.0. The next 32-bit field is read and discarded.
        std::uint32_t loc = std::min<std::uint32_t>(LUMARA_TRY(r.read_u32()), 4096);
        LUMARA_TRY(r.read_u32());
        std::uint16_t space = LUMARA_TRY(r.read_u16());
        std::array<std::uint16_t, 4> c{};
        for (auto& v : c) v = LUMARA_TRY(r.read_u16());
        LUMARA_TRY(r.skip(2));
        // One stop in another colour space rejects the whole gradient map, not just that stop, so
        // the block is kept raw instead of becoming a gradient with stops left out.
        if (space != 0) return common::err(ReadError::damaged("unsupported colour space"));
        g.stops.push_back({loc / 4096.0, {c[0] / 65535.0, c[1] / 65535.0, c[2] / 65535.0}});
    }
    return PsdAdjustment(g);
}

// Turns one block into an adjustment by its key. Fixed-layout blocks are read through r, while
// descriptor blocks are parsed from b.data from the start and leave r untouched. An error returned
// here does not reach the import: the caller keeps the raw bytes instead.
ReadResult<PsdAdjustment> read_adjustment_block(const PsdBlock& b) {
    PsdReader r(b.data);
    const Key& k = b.key;
    if (k == key_of("levl")) return read_levels(r);
    if (k == key_of("curv")) return read_curves(r);
    if (k == key_of("brit")) {
        psd_adjust::BrightnessContrast bc;
        bc.brightness = LUMARA_TRY(r.read_i16());
        bc.contrast = LUMARA_TRY(r.read_i16());
        bc.legacy = true;
        return PsdAdjustment(bc);
    }
    if (k == key_of("CgEd")) {
        Descriptor d = LUMARA_TRY(read_versioned_descriptor(b.data));
        psd_adjust::BrightnessContrast bc;
        bc.brightness = saturate_i32(descriptor_number(d.items, "Brgh"));
        bc.contrast = saturate_i32(descriptor_number(d.items, "Cntr"));
        bc.legacy = descriptor_bool(d.items, "useLegacy").value_or(false);
        return PsdAdjustment(bc);
    }
    if (k == key_of("hue2")) return read_hue2(r);
    if (k == key_of("blnc")) return read_blnc(r);
    if (k == key_of("nvrt")) return PsdAdjustment(psd_adjust::Invert{});
    if (k == key_of("thrs")) {
        std::uint16_t v = LUMARA_TRY(r.read_u16());
        // Out-of-range levels are pulled to the nearest limit: a threshold of 0 becomes 1 and one
        // of 300 becomes 255. Posterize does the same with a lower limit of 2.
        return PsdAdjustment(psd_adjust::Threshold{std::clamp<std::uint16_t>(v, 1, 255)});
    }
    if (k == key_of("post")) {
        std::uint16_t v = LUMARA_TRY(r.read_u16());
        return PsdAdjustment(psd_adjust::Posterize{std::clamp<std::uint16_t>(v, 2, 255)});
    }
    if (k == key_of("expA")) {
        LUMARA_TRY(r.read_u16());
        psd_adjust::Exposure e;
        e.exposure = LUMARA_TRY(read_be_f32(r));
        e.offset = LUMARA_TRY(read_be_f32(r));
        e.gamma = LUMARA_TRY(read_be_f32(r));
        // The floats come straight from file bits and may be NaN or infinite. Each falls back to
        // the value that changes nothing: 0 for exposure and offset, 1 for gamma.
        if (!std::isfinite(e.exposure)) e.exposure = 0;
        if (!std::isfinite(e.offset)) e.offset = 0;
        if (!std::isfinite(e.gamma)) e.gamma = 1;
        return PsdAdjustment(e);
    }
    if (k == key_of("vibA")) {
        Descriptor d = LUMARA_TRY(read_versioned_descriptor(b.data));
        psd_adjust::Vibrance v;
        v.vibrance = saturate_i32(descriptor_number(d.items, "vibrance"));
        v.saturation = saturate_i32(descriptor_number(d.items, "Strt"));
        return PsdAdjustment(v);
    }
    if (k == key_of("blwh")) {
        Descriptor d = LUMARA_TRY(read_versioned_descriptor(b.data));
        psd_adjust::BlackWhite bw;
        const char* keys[6] = {"Rd  ", "Yllw", "Grn ", "Cyn ", "Bl  ", "Mgnt"};
        const std::int32_t defaults[6] = {40, 60, 40, 60, 20, 80};
        for (int i = 0; i < 6; ++i) {
            // The default applies only when the key is absent. A weight that is present goes
            // through saturate_i32, so a stored 0 stays 0, and a missing "Yllw" gives 60.
            auto n = descriptor_number(d.items, keys[i]);
            bw.weights[i] = n ? saturate_i32(n) : defaults[i];
        }
        if (descriptor_bool(d.items, "useTint").value_or(false))
            if (const Descriptor* t = descriptor_object(d.items, "tintColor"))
                bw.tint = descriptor_rgb(t->items);
        return PsdAdjustment(bw);
    }
    if (k == key_of("phfl")) return read_phfl(r);
    if (k == key_of("mixr")) return read_mixr(r);
    if (k == key_of("grdm")) return read_grdm(r);
    return common::err(ReadError::damaged("not an adjustment"));
}

}  // namespace

AdjustmentData read_psd_adjustment_data(const std::vector<PsdBlock>& blocks) {
    static constexpr std::array<Key, 17> keys{
        key_of("levl"), key_of("curv"), key_of("brit"), key_of("hue "), key_of("hue2"),
        key_of("blnc"), key_of("nvrt"), key_of("thrs"), key_of("post"), key_of("expA"),
        key_of("vibA"), key_of("blwh"), key_of("phfl"), key_of("mixr"), key_of("grdm"),
        key_of("selc"), key_of("clrL")};
    // A "CgEd" block wins wherever it stands in the list, even after a "brit" block. Without one,
    // the first block in file order with a key from the table is chosen. "CgEd" is left out of the
    // table because it has been looked for by then.
    const PsdBlock* chosen = first_block(blocks, key_of("CgEd"));
    if (!chosen)
        for (const auto& b : blocks)
            if (std::find(keys.begin(), keys.end(), b.key) != keys.end()) {
                chosen = &b;
                break;
            }
    AdjustmentData out;
    if (!chosen) return out;
    out.key = chosen->key;
    // The answer starts as kept and is raised to read only after a successful parse. The three
    // keys tested next have no reader here, so they stay kept, as does a block that fails to
    // parse.
    out.answer = AdjustmentData::Answer::kept;
    if (chosen->key == key_of("selc") || chosen->key == key_of("clrL") ||
        chosen->key == key_of("hue "))
        return out;
    auto a = read_adjustment_block(*chosen);
    if (a.ok()) {
        out.answer = AdjustmentData::Answer::read;
        out.adjustment = std::move(*a);
    }
    return out;
}

// The descriptor's class picks the colour form, which names the component keys and the divisor
// that scales them. One missing component, or a class that matches no form, gives no colour at
// all, so callers never see a partly filled one.
std::optional<PsdColour> read_psd_colour(const Descriptor& d) {
    const auto& it = d.items;
    auto num = [&](const char* k) { return descriptor_number(it, k); };
    for (const PsdColourForm& form : psd_colour_forms) {
        if (d.class_id != form.class_id) continue;
        PsdColour c;
        c.space = form.space;
        for (std::size_t k = 0; k < form.count; ++k) {
            const auto v = num(form.keys[k]);
            if (!v) return std::nullopt;
            c.c[k] = *v / form.scale;
        }
        return c;
    }
    return std::nullopt;
}

namespace {
double stop_position(const DescriptorItems& items) {
    double p = descriptor_number(items, "Lctn").value_or(0);
    // NaN has to be replaced before the clamp, since std::clamp returns NaN unchanged. A missing
    // position counts as 0, 2048 becomes 0.5 and 5000 becomes 1.0.
    if (std::isnan(p)) p = 0;
    return std::clamp(p, 0.0, 4096.0) / 4096.0;
}
}  // namespace

std::vector<PsdColourStop> psd_colour_stops(const DescriptorList& list) {
    std::vector<PsdColourStop> out;
    for (const auto& e : list) {
        const Descriptor* o = e.object();
        if (!o || o->items.empty()) continue;
        const Descriptor* clr = descriptor_object(o->items, "Clr ");
        if (!clr) continue;
        auto c = read_psd_colour(*clr);
        // Stops without a readable colour are skipped, so the result can be shorter than the list,
        // or empty, and its indexes need not match the list's.
        if (!c) continue;
        out.push_back({stop_position(o->items), *c});
    }
    return out;
}

std::vector<PsdOpacityStop> psd_opacity_stops(const DescriptorList& list) {
    std::vector<PsdOpacityStop> out;
    for (const auto& e : list) {
        const Descriptor* o = e.object();
        if (!o) continue;
        auto op = descriptor_number(o->items, "Opct");
        // Opacity is stored as a percentage, so 50 becomes 0.5. A missing or NaN value counts as
        // fully opaque and the stop is kept, unlike a colour stop that has no colour.
        double opacity = op && !std::isnan(*op) ? *op / 100 : 1.0;
        out.push_back({stop_position(o->items), opacity});
    }
    return out;
}

std::optional<PsdColour> read_solid_fill(Bytes soco) {
    auto d = read_descriptor_block(soco);
    if (!d) return std::nullopt;
    const Descriptor* clr = descriptor_object(d->items, "Clr ");
    if (!clr) return std::nullopt;
    return read_psd_colour(*clr);
}

std::optional<PsdGradientFill> read_gradient_fill(Bytes gdfl) {
    auto d = read_descriptor_block(gdfl);
    if (!d) return std::nullopt;
    const Descriptor* grad = descriptor_object(d->items, "Grad");
    if (!grad || grad->items.empty()) return std::nullopt;
    const DescriptorList* clrs = descriptor_list(grad->items, "Clrs");
    if (!clrs) return std::nullopt;
    PsdGradientFill g;
    g.stops = psd_colour_stops(*clrs);
    if (const DescriptorList* trns = descriptor_list(grad->items, "Trns"))
        g.opacity = psd_opacity_stops(*trns);
    // A type other than these four, or none, leaves g.kind at its initial value.
    if (const EnumValue* t = descriptor_enum(d->items, "Type")) {
        if (t->value == "Rdl ")
            g.kind = 1;
        else if (t->value == "Angl")
            g.kind = 2;
        else if (t->value == "Rflc")
            g.kind = 3;
        else if (t->value == "Dmnd")
            g.kind = 4;
    }
    auto angle = descriptor_number(d->items, "Angl");
    // A missing angle reads as 90 degrees and a missing scale as 100 percent. The fallback depends
    // on the key being absent, so a stored 0 is kept.
    g.angle = angle ? *angle : 90;
    auto scale = descriptor_number(d->items, "Scl ");
    g.scale = scale ? *scale : 100;
    g.reverse = descriptor_bool(d->items, "Rvrs").value_or(false);
    if (const Descriptor* ofst = descriptor_object(d->items, "Ofst")) {
        const auto finite = [](std::optional<double> v) {
            return v && std::isfinite(*v) ? *v : 0.0;
        };
        g.offset_x = finite(descriptor_number(ofst->items, "Hrzn"));
        g.offset_y = finite(descriptor_number(ofst->items, "Vrtc"));
    }
    return g;
}

std::optional<std::string> read_type_layer_text(Bytes tysh) {
    PsdReader r(tysh);
    // The descriptor version follows 2 + 48 + 2 = 52 bytes of header, and the descriptor itself
    // starts at byte 56. The chain stops at the first failed read, so a truncated block gives no
    // text.
    if (!r.read_u16().ok() || !r.skip(48).ok() || !r.read_u16().ok()) return std::nullopt;
    auto version = r.read_u32();
    if (!version.ok() || *version != 16) return std::nullopt;
    std::uint64_t budget = 200'000;
    auto d = read_descriptor_object(r, 0, budget);
    if (!d.ok()) return std::nullopt;
    auto text = descriptor_text(d->items, "Txt ");
    if (!text) return std::nullopt;
    // Carriage returns separate the lines in the stored text. They are replaced one for one, so
    // the length does not change.
    std::replace(text->begin(), text->end(), '\r', '\n');
    return text;
}

std::optional<SectionKind> read_section_divider(const std::vector<PsdBlock>& blocks) {
    const PsdBlock* b = first_block(blocks, key_of("lsct"));
    if (!b) b = first_block(blocks, key_of("lsdk"));
    if (!b) return std::nullopt;
    PsdReader r(b->data);
    auto type = r.read_u32();
    // Only types 1 to 3 mark a section. With any other type the record counts as an ordinary layer
    // in match_layer_entries.
    if (!type.ok() || *type < 1 || *type > 3) return std::nullopt;
    SectionKind s;
    s.kind = *type == 1   ? SectionKind::Kind::open_folder
             : *type == 2 ? SectionKind::Kind::closed_folder
                          : SectionKind::Kind::divider;
    // The blend key is optional. Eight bytes cover the signature and the key, so both reads below
    // have a value to dereference. Under any other signature the key is ignored and the group uses
    // the blend of its layer record.
    if (r.remaining() >= 8) {
        Key sig = *r.read_key();
        Key blend = *r.read_key();
        if (sig == key_of("8BIM")) s.blend = blend;
    }
    return s;
}

// Goes from Lab to XYZ with a D50 white, then by matrix to linear sRGB, then through the sRGB
// curve. L = 0 with a = b = 0 gives f = 16/116 = 4/29, which t maps to 0, so black is exact. L =
// 100 gives a linear red of 3.0217 - 1.6169 - 0.4047 = 1.0001, which the clamp brings back to 1.
std::array<double, 3> lab_to_srgb(double L, double a, double b) {
    double fy = (L + 16) / 116, fx = fy + a / 500, fz = fy - b / 200;
    auto t = [](double f) {
        const double d = 6.0 / 29.0;
        return f > d ? f * f * f : 3 * d * d * (f - 4.0 / 29.0);
    };
    double X = 0.9642 * t(fx), Y = t(fy), Z = 0.8249 * t(fz);
    double lin[3] = {3.1339 * X - 1.6169 * Y - 0.4906 * Z, -0.9788 * X + 1.9161 * Y + 0.0335 * Z,
                     0.0719 * X - 0.2290 * Y + 1.4052 * Z};
    std::array<double, 3> out{};
    for (int i = 0; i < 3; ++i) {
        double v = std::clamp(lin[i], 0.0, 1.0);
        // std::clamp lets NaN through, so it is tested separately and becomes 0.
        if (std::isnan(lin[i])) v = 0;
        out[i] = v <= 0.0031308 ? 12.92 * v : 1.055 * std::pow(v, 1 / 2.4) - 0.055;
    }
    return out;
}

}  // namespace psd
