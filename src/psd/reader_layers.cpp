// Layer records into layers: groups from their section dividers, each record's kind (group,
// adjustment, fill, text, smart object or pixels), blend, opacity, locks, masks and kept blocks.
// The planes are decoded afterwards, all together (reader_planes.cpp).
#include <algorithm>
#include <array>

#include "common/byte_order.h"
#include "psd/import.h"
#include "psd/reader_import_parts.h"

namespace psd {

std::string repair_utf8_text(Bytes s);  // reader_file.cpp

namespace {

// Each mode and each key occurs once, so the two lookups below are inverses of each other for
// every row. A repeated key or mode would break that, because both searches stop at the first
// match.
constexpr std::array<std::pair<raster::BlendMode, Key>, 28> blend_table{{
    {raster::BlendMode::pass_through, key_of("pass")},
    {raster::BlendMode::normal, key_of("norm")},
    {raster::BlendMode::dissolve, key_of("diss")},
    {raster::BlendMode::darken, key_of("dark")},
    {raster::BlendMode::multiply, key_of("mul ")},
    {raster::BlendMode::color_burn, key_of("idiv")},
    {raster::BlendMode::linear_burn, key_of("lbrn")},
    {raster::BlendMode::darker_color, key_of("dkCl")},
    {raster::BlendMode::lighten, key_of("lite")},
    {raster::BlendMode::screen, key_of("scrn")},
    {raster::BlendMode::color_dodge, key_of("div ")},
    {raster::BlendMode::linear_dodge, key_of("lddg")},
    {raster::BlendMode::lighter_color, key_of("lgCl")},
    {raster::BlendMode::overlay, key_of("over")},
    {raster::BlendMode::soft_light, key_of("sLit")},
    {raster::BlendMode::hard_light, key_of("hLit")},
    {raster::BlendMode::vivid_light, key_of("vLit")},
    {raster::BlendMode::linear_light, key_of("lLit")},
    {raster::BlendMode::pin_light, key_of("pLit")},
    {raster::BlendMode::hard_mix, key_of("hMix")},
    {raster::BlendMode::difference, key_of("diff")},
    {raster::BlendMode::exclusion, key_of("smud")},
    {raster::BlendMode::subtract, key_of("fsub")},
    {raster::BlendMode::divide, key_of("fdiv")},
    {raster::BlendMode::hue, key_of("hue ")},
    {raster::BlendMode::saturation, key_of("sat ")},
    {raster::BlendMode::color, key_of("colr")},
    {raster::BlendMode::luminosity, key_of("lum ")},
}};

}  // namespace

// An unknown key falls back to normal instead of failing the import.
raster::BlendMode blend_mode_from_key(const Key& key) {
    for (const auto& [mode, k] : blend_table)
        if (k == key) return mode;
    return raster::BlendMode::normal;
}

Key blend_mode_key(raster::BlendMode mode) {
    for (const auto& [m, k] : blend_table)
        if (m == mode) return k;
    return key_of("norm");
}

// Records are read in file order, where a divider comes before the members of its group and the
// folder record after them. A divider pushes a new list, and a folder pops it as its children. The
// records divider, A, B, folder thus become one group, made from record 3, with children 1 and 2.
// Divider records get no entry of their own.
ReadResult<std::vector<LayerEntry>> match_layer_entries(const PsdFile& file) {
    std::vector<std::vector<LayerEntry>> stack(1);
    for (std::size_t i = 0; i < file.layers.size(); ++i) {
        auto s = read_section_divider(file.layers[i].blocks);
        if (!s) {
            stack.back().push_back({i, false, true, {}});
        } else if (s->kind == SectionKind::Kind::divider) {
            // The stack holds one list for the top level plus one for each open group. With a
            // limit of 2, two nested dividers pass and a third finds a stack of 3 and is refused.
            // This also bounds the recursion in build_layer_tree.
            if (stack.size() > file.limits.max_group_depth)
                return common::err(ReadError::limit("groups are nested too deeply"));
            stack.emplace_back();
        } else {
            LayerEntry g{i, true, s->kind == SectionKind::Kind::open_folder, {}};
            // A folder without an open divider becomes an empty group, and the bottom list is
            // never popped, so stack.back() stays valid.
            if (stack.size() > 1) {
                g.children = std::move(stack.back());
                stack.pop_back();
            }
            stack.back().push_back(std::move(g));
        }
    }
    // Groups whose folder record never came are dissolved: their members move to the end of the
    // enclosing list in order. The records A, divider, B give A and B side by side, so no layer is
    // lost.
    while (stack.size() > 1) {
        auto inner = std::move(stack.back());
        stack.pop_back();
        for (auto& e : inner) stack.back().push_back(std::move(e));
    }
    return std::move(stack[0]);
}

raster::SharedBytes share(Bytes b) {
    return std::make_shared<const std::vector<std::uint8_t>>(b.begin(), b.end());
}

namespace {

// The array parameter takes four characters plus the terminator, so a literal of another length
// does not compile.
const PsdBlock* first_block(const PsdLayer& rec, const char (&k)[5]) {
    return rec.block(key_of(k));
}

// Collects the knots of each subpath first and builds the path afterwards, because a segment needs
// the handles of two neighbouring knots and the closing one returns to the first. A missing block,
// an unreadable header or too many knots gives no vector mask, but the layer still imports.
std::optional<raster::VectorMask> read_vector_mask(const PsdLayer& rec,
                                                   const raster::Document& doc) {
    const PsdBlock* b = first_block(rec, "vmsk");
    if (!b) b = first_block(rec, "vsms");
    if (!b) return std::nullopt;
    PsdReader r(b->data);
    auto version = r.read_u32();
    auto flags = r.read_u32();
    if (!version.ok() || !flags.ok()) return std::nullopt;
    struct Knot {
        raster::PointF before, anchor, after;
    };
    struct Sub {
        bool closed = false;
        std::vector<Knot> knots;
    };
    std::vector<Sub> subs;
    std::size_t knots = 0;
    raster::FillRule fill_rule = raster::FillRule::nonzero;
    // Coordinates are signed fixed point with 24 fraction bits, relative to the canvas: 0x00800000
    // is 0.5, or 400 pixels on a width of 800.
    auto fixed = [](std::int32_t v) { return double(v) / double(1 << 24); };
    // Records are 26 bytes: a 2-byte selector and up to three points of two 32-bit values, 2 + 3 *
    // 8 = 26. The loop condition and this size are why the reads inside are dereferenced without a
    // check. A partial record at the end is ignored.
    while (r.remaining() >= 26) {
        Bytes rec26 = *r.take(26);
        PsdReader k(rec26);
        std::uint16_t sel = *k.read_u16();
        if (sel == 6) {
            // The fill rule record: this program writes 1 here for even-odd.
            if (*k.read_u16() == 1) fill_rule = raster::FillRule::even_odd;
        } else if (sel == 0 || sel == 3) {
            subs.push_back({sel == 0, {}});
        } else if (sel == 1 || sel == 2 || sel == 4 || sel == 5) {
            if (++knots > 100'000) return std::nullopt;
            raster::PointF pts[3];
            for (auto& p : pts) {
                // The vertical coordinate is stored first, so the order of these two reads
                // matters.
                double vy = fixed(*k.read_i32());
                double vx = fixed(*k.read_i32());
                p = {vx * doc.width, vy * doc.height};
            }
            // A knot that comes before any subpath record has nowhere to go and is dropped, though
            // it still counts towards the limit.
            if (!subs.empty()) subs.back().knots.push_back({pts[0], pts[1], pts[2]});
        }
    }
    raster::VectorMask vm;
    using K = raster::PathElement::Kind;
    for (const Sub& s : subs) {
        if (s.knots.empty()) continue;
        vm.path.push_back({K::move, {s.knots[0].anchor, {}, {}}});
        // Each curve leaves through the previous knot's after handle and arrives through this
        // knot's before handle. A closed subpath of three knots gives a move, two curves, a third
        // curve back to the start and a close.
        for (std::size_t i = 1; i < s.knots.size(); ++i)
            vm.path.push_back(
                {K::cubic, {s.knots[i - 1].after, s.knots[i].before, s.knots[i].anchor}});
        if (s.closed && s.knots.size() >= 2) {
            vm.path.push_back(
                {K::cubic, {s.knots.back().after, s.knots[0].before, s.knots[0].anchor}});
            vm.path.push_back({K::close, {}});
        }
    }
    vm.fill_rule = fill_rule;
    vm.enabled = !(*flags & 4);
    vm.inverted = (*flags & 1) != 0;
    return vm;
}

// Blocks with these keys are not copied to the layer's kept blocks. Several are read into layer
// fields instead, such as "iOpa", "lspf" and "vmsk". A key added here without code that reads it
// would be dropped from the document.
bool is_unkept(const Key& k) {
    static constexpr std::array<Key, 15> keys{
        key_of("Lr16"), key_of("iOpa"), key_of("SoLd"), key_of("lyid"), key_of("lspf"),
        key_of("TySh"), key_of("luni"), key_of("qvaj"), key_of("lsdk"), key_of("vmsk"),
        key_of("GdFl"), key_of("SoCo"), key_of("vsms"), key_of("lsct"), key_of("qvtx")};
    return std::find(keys.begin(), keys.end(), k) != keys.end();
}

// The layer tree with empty images; their planes are decoded afterwards, all together.
ReadResult<raster::LayerList> build_layer_tree(const PsdFile& file,
                                               const std::vector<LayerEntry>& entries,
                                               raster::Document& doc) {
    raster::LayerList out;
    out.reserve(entries.size());
    // One layer is pushed for each entry, in the same order, and the children follow the same
    // pattern. decode_layer_planes relies on this match between the tree and the entries, so an
    // entry must not be skipped here.
    for (const LayerEntry& e : entries) {
        const PsdLayer& rec = file.layers[e.record];
        raster::LayerKind kind;
        std::optional<AdjustmentData> adj;
        // The order of these tests decides the kind when a record fits several: group, own
        // adjustment, PSD adjustment, fill, text, smart object, then plain pixels.
        if (e.group) {
            raster::GroupContent g;
            g.children = LUMARA_TRY(build_layer_tree(file, e.children, doc));
            g.open = e.open;
            kind = std::move(g);
        } else if (auto own = read_own_adjustment(rec.blocks)) {
            raster::AdjustmentContent a;
            // The index has to be taken before the next line moves the adjustment away.
            a.kind = std::uint8_t(own->index());
            a.adjustment = std::make_shared<const records::Adjustment>(std::move(*own));
            kind = std::move(a);
        } else if (adj = read_psd_adjustment_data(rec.blocks);
                   adj->answer != AdjustmentData::Answer::none) {
            if (adj->answer == AdjustmentData::Answer::read) {
                records::Adjustment conv = convert_psd_adjustment(*adj->adjustment);
                raster::AdjustmentContent a;
                a.kind = std::uint8_t(conv.index());
                a.adjustment = std::make_shared<const records::Adjustment>(std::move(conv));
                kind = std::move(a);
            } else {
                // An adjustment that could not be converted keeps its key and raw bytes. The key
                // came from one of this record's own blocks, so the lookup on the next line has a
                // block to find.
                raster::KeptAdjustmentContent k;
                k.key = adj->key;
                k.bytes = share(rec.block(adj->key)->data);
                kind = std::move(k);
            }
        } else if (auto fill = read_fill(rec.blocks, doc.mode, doc.width, doc.height)) {
            kind = raster::FillContent{std::make_shared<const raster::Fill>(std::move(*fill))};
        } else {
            raster::TiledImage img =
                raster::TiledImage::new_layer_image(doc.pool, doc.mode, doc.depth);
            std::optional<std::string> text;
            const PsdBlock* tysh = first_block(rec, "TySh");
            if (tysh) text = read_type_layer_text(tysh->data);
            // An empty string still counts as text. Only a "TySh" block that cannot be read falls
            // through to the later tests, and in the end to plain pixels.
            if (text) {
                kind = raster::TextContent{std::move(img), std::move(*text), share(tysh->data)};
            } else if (const PsdBlock* qvtx = first_block(rec, "qvtx")) {
                std::string t = repair_utf8_text(qvtx->data);
                while (!t.empty() && t.back() == '\0') t.pop_back();
                kind = raster::TextContent{std::move(img), std::move(t), nullptr};
            } else if (const PsdBlock* sold = first_block(rec, "SoLd")) {
                raster::SmartContent s;
                s.image = std::move(img);
                s.source = raster::SmartContent::Embedded{rec.name, share(sold->data)};
                kind = std::move(s);
            } else {
                kind = raster::PixelContent{std::move(img)};
            }
        }
        // Ids are handed out after the recursion, so children get lower ids than their group. With
        // the next id at 10, a group of two plain layers numbers them 10 and 11 and itself 12.
        raster::Layer L = raster::Layer::make(doc.next_layer_id++, rec.name, std::move(kind));
        Key blend = rec.blend;
        // For a group, the blend key in the section block takes precedence over the one in the
        // layer record.
        if (e.group)
            if (auto s = read_section_divider(rec.blocks); s && s->blend) blend = *s->blend;
        L.blend = blend_mode_from_key(blend);
        L.opacity = rec.opacity / 255.0f;
        const PsdBlock* iopa = first_block(rec, "iOpa");
        // A missing or empty block means full fill opacity. Otherwise the first byte is scaled, so
        // 51 becomes 0.2.
        L.fill_opacity = iopa && !iopa->data.empty() ? iopa->data[0] / 255.0f : 1.0f;
        L.clipped = rec.clipping;
        // A set bit means hidden, hence the negation. The mask flag further down is inverted in
        // the same way.
        L.visible = !(rec.flags & 2);
        if (const PsdBlock* lspf = first_block(rec, "lspf"); lspf && lspf->data.size() >= 4) {
            std::uint32_t v = common::load_be32(lspf->data.data());
            L.locks = {(v & 1) != 0, (v & 2) != 0, (v & 4) != 0, (v & 0x80000000u) != 0};
        }
        if (rec.mask) {
            // The default colour applies outside the stored mask area: from 128 up the mask starts
            // out revealing, below that hiding. Its pixels are filled in later with the planes.
            const bool reveal = rec.mask->default_colour >= 128;
            raster::Mask m = raster::Mask::create(doc.pool, reveal);
            m.enabled = !(rec.mask->flags & 2);
            if (rec.mask->density) m.density = *rec.mask->density / 255.0f;
            L.mask = std::move(m);
        }
        L.vector_mask = read_vector_mask(rec, doc);
        for (const auto& b : rec.blocks) {
            if (is_unkept(b.key)) continue;
            // adj is also set for fills, text and pixel layers, because the test above assigns it
            // before looking at the answer. Both checks are therefore needed.
            if (adj && adj->answer != AdjustmentData::Answer::none) {
                // The chosen block already lives in the layer's content, converted or raw, so
                // keeping it here too would store it twice. When "CgEd" was chosen, the "brit"
                // block beside it is dropped as well, since its values were passed over.
                if (b.key == adj->key) continue;
                if (adj->key == key_of("CgEd") && b.key == key_of("brit")) continue;
            }
            Bytes data = b.data;
            // Blocks are stored padded to an even length; the zero a JSON text gains that way
            // is not part of it, and would stop the layer's description from reading back.
            if (b.key == key_of("qvlx"))
                while (!data.empty() && data.back() == 0) data = data.first(data.size() - 1);
            L.kept_blocks.push_back({b.key, share(data)});
        }
        out.push_back(std::move(L));
    }
    return out;
}

}  // namespace

ReadResult<raster::LayerList> build_layers_from_psd(const PsdFile& file,
                                                    const std::vector<LayerEntry>& entries,
                                                    raster::Document& doc) {
    // The whole tree has to exist before decoding starts, because the planes are written into the
    // images and masks created here. An error from either step fails the call, and no partly
    // decoded list is returned.
    raster::LayerList layers = LUMARA_TRY(build_layer_tree(file, entries, doc));
    LUMARA_TRY(decode_layer_planes(file, entries, layers, doc.mode));
    return layers;
}

}  // namespace psd
