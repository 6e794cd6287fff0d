/*
 * Turns a run of styled text into positioned glyphs with HarfBuzz. shape_run translates the style
 * into features, a size, a baseline offset and a font instance, and passes them to shape_text.
 * That builds a key, takes the glyphs in font units from the shared cache or shapes them anew,
 * then scales them to px and ties them back to byte offsets in the paragraph's text. Optical
 * kerning comes last, since it needs the scaled advances.
 */
#include "text_engine/shaping.h"

#include <hb-aat.h>
#include <hb.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "common/utf8.h"
#include "text_engine/shaped_text_cache.h"
#include "text_engine/unicode.h"

namespace text_engine {

namespace {

// Line and paragraph breaks, the soft hyphen, zero-width characters and the byte order mark:
// shape_text gives them no advance. Tab is left out because it keeps its width.
bool is_break_char(char32_t c) {
    return (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0xAD || (c >= 0x200B && c <= 0x200D) ||
           c == 0x2028 || c == 0x2029 || c == 0xFEFF;
}

bool four_letters(std::uint32_t tag) {
    for (int s = 24; s >= 0; s -= 8) {
        const char c = char((tag >> s) & 0xFF);
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) return false;
    }
    return true;
}

}  // namespace

namespace {

// Bytes of context kept round a stretch: the shaper reads five characters either side, at most
// four bytes each.
constexpr std::uint64_t kContextBytes = 32;

// Fills map with one entry per output byte, not per character, because HarfBuzz clusters are byte
// offsets. A Turkish "i" is one byte and becomes U+0130, two bytes, so both entries point at the
// same source offset.
std::string upper_cased(std::string_view text, std::uint64_t start, std::uint64_t end,
                        const ShapeParams& params, std::vector<std::uint32_t>& map) {
    const bool turkic =
        params.locale && params.locale->size() >= 2 &&
        ((std::tolower((*params.locale)[0]) == 't' && std::tolower((*params.locale)[1]) == 'r') ||
         (std::tolower((*params.locale)[0]) == 'a' && std::tolower((*params.locale)[1]) == 'z'));
    std::string upper;
    for (std::size_t i = start; i < end;) {
        std::size_t len;
        const char32_t c = decode_utf8(text, i, &len);
        std::string u;
        if (turkic && c == U'i')
            common::append_utf8(u, 0x130);
        else
            u = full_upper(c);
        upper += u;
        map.insert(map.end(), u.size(), std::uint32_t(i - start));
        i += len;
    }
    return upper;
}

// Everything the shaper's output depends on. Only a face with a tracking table reads the
// size; otherwise the glyphs in font units are the same at every size.
ShapeKey shape_key(std::string_view text, std::uint64_t start, std::uint64_t end,
                   const FontInstance& font, const ShapeParams& params, std::uint8_t level,
                   float size, std::string upper, bool whole_text) {
    ShapeKey key;
    key.face = font.face.get();
    key.coords = font.coords;
    key.upper_case = params.upper_case != 0;
    if (key.upper_case) {
        key.end = std::uint32_t(upper.size());
        key.text = std::move(upper);
    } else {
        // The min calls stop the unsigned offsets from running past either end of the text. With
        // 500 bytes, start 100 and end 110, the key keeps bytes 68 to 142 and the stretch lies at
        // 32 to 42 in it. A character cut at the outer edge does no harm, as five whole ones take
        // at most 20 bytes.
        const std::uint64_t pre = whole_text ? 0 : start - std::min(start, kContextBytes);
        const std::uint64_t post =
            whole_text ? text.size()
                       : end + std::min<std::uint64_t>(text.size() - end, kContextBytes);
        key.text = std::string(text.substr(pre, post - pre));
        key.start = std::uint32_t(start - pre);
        key.end = std::uint32_t(end - pre);
    }
    key.script = four_letters(params.script) ? params.script : make_tag('Z', 'z', 'z', 'z');
    // One spelling per language, so "en_GB" and "en-gb" share an entry.
    if (params.locale) {
        key.language = *params.locale;
        for (char& c : key.language) {
            if (c == '_')
                c = '-';
            else
                c = char(std::tolower(static_cast<unsigned char>(c)));
        }
    }
    for (const FeatureSetting& f : params.features)
        key.features.insert(key.features.end(), {f.tag, f.value, f.start, f.end});
    // The bits stay 0 for a face without tracking, which lets 12 px and 13 px find the same entry.
    // An invalid size counts as 0, meaning no size is set.
    const float ptem = std::isfinite(size) && size > 0 ? size : 0.0f;
    if (ptem > 0 && hb_aat_layout_has_tracking(hb_font_get_face(font.hb_font)))
        key.ptem_bits = std::bit_cast<std::uint32_t>(ptem);
    // Odd bidi levels run right to left, even ones left to right.
    key.right_to_left = (level & 1) != 0;
    return key;
}

// A feature limited to a range names clusters, which are offsets into the whole text: such a
// stretch is shaped in the whole text and not kept.
bool position_free(const ShapeParams& params) {
    for (const FeatureSetting& f : params.features)
        if (f.start != 0 || f.end != 0xFFFFFFFF) return false;
    return true;
}

// The shaper's glyphs for the key's stretch, clusters counted from its start.
std::vector<UnscaledGlyph> shape_unscaled(const ShapeKey& key, const FontInstance& font,
                                          float ptem) {
    hb_buffer_t* buf = hb_buffer_create();
    // The whole key text goes in, but only start to end is shaped; the rest serves as context for
    // joining and the like. Clusters count from the beginning of the key text, hence the
    // subtraction of key.start below: cluster 35 with start 32 becomes 3.
    hb_buffer_add_utf8(buf, key.text.data(), int(key.text.size()), key.start,
                       int(key.end - key.start));
    hb_buffer_set_direction(buf, key.right_to_left ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
    hb_buffer_set_script(buf, hb_script_from_iso15924_tag(key.script));
    if (!key.language.empty())
        hb_buffer_set_language(
            buf, hb_language_from_string(key.language.c_str(), int(key.language.size())));
    std::vector<hb_feature_t> feats;
    // Reads back the groups of four that shape_key wrote, in the same order.
    for (std::size_t i = 0; i + 3 < key.features.size(); i += 4)
        feats.push_back(hb_feature_t{hb_tag_t(key.features[i]), key.features[i + 1],
                                     key.features[i + 2], key.features[i + 3]});
    // The size is set on a sub-font, so font.hb_font itself stays unchanged.
    hb_font_t* sized = hb_font_create_sub_font(font.hb_font);
    if (ptem > 0) hb_font_set_ptem(sized, ptem);
    hb_shape(sized, buf, feats.data(), unsigned(feats.size()));
    hb_font_destroy(sized);
    unsigned n = 0;
    const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buf, &n);
    const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buf, &n);
    std::vector<UnscaledGlyph> out(n);
    for (unsigned i = 0; i < n; ++i)
        out[i] = {info[i].codepoint,
                  info[i].cluster - key.start,
                  std::uint32_t(hb_glyph_info_get_glyph_flags(&info[i])),
                  pos[i].x_advance,
                  pos[i].x_offset,
                  pos[i].y_offset};
    // The info and position arrays belong to the buffer, so they are copied out before it goes.
    hb_buffer_destroy(buf);
    return out;
}

}  // namespace

std::vector<ShapedGlyph> shape_text(std::string_view text, std::uint64_t start, std::uint64_t end,
                                    const FontInstance& font, const ShapeParams& params,
                                    std::uint8_t level, float size) {
    std::vector<ShapedGlyph> out;
    // An empty or out-of-range stretch gives no glyphs; the offset arithmetic in shape_key relies
    // on this check.
    if (start >= end || end > text.size() || !font.hb_font) return out;
    std::vector<std::uint32_t> map;  // byte of the upper-cased text -> offset relative to start
    std::string upper;
    if (params.upper_case) upper = upper_cased(text, start, end, params, map);
    const float ptem = std::isfinite(size) && size > 0 ? size : 0.0f;
    const bool shareable = font.face && position_free(params);
    ShapeKey key =
        shape_key(text, start, end, font, params, level, size, std::move(upper), !shareable);
    UnscaledGlyphs shaped = shareable ? find_shaped_text(key) : nullptr;
    if (!shaped) {
        shaped =
            std::make_shared<const std::vector<UnscaledGlyph>>(shape_unscaled(key, font, ptem));
        // The key is moved away here and not read again; shaped stays held for the loop below.
        if (shareable) keep_shaped_text(std::move(key), font.face, shaped);
    }

    out.reserve(shaped->size());
    const float sx = params.scale * params.horizontal_scale;
    hb_codepoint_t space = 0;
    hb_font_get_nominal_glyph(font.hb_font, 0x20, &space);
    for (const UnscaledGlyph& u : *shaped) {
        ShapedGlyph g;
        if (params.upper_case) {
            const std::uint32_t c = u.cluster;
            // A cluster is a byte of the upper-cased text, so the map leads it back to the source
            // character. One past the map's end takes the last entry.
            g.cluster = start + (c < map.size() ? map[c] : (map.empty() ? 0 : map.back()));
        } else {
            g.cluster = std::uint32_t(u.cluster + std::uint32_t(start));
        }
        g.glyph_id = u.glyph_id;
        g.x_advance = float(u.x_advance) * sx;
        g.x_offset = float(u.x_offset) * sx;
        // Fonts measure y upwards and the layer downwards, so the sign flips; horizontal scale
        // applies to x alone.
        g.y_offset = -float(u.y_offset) * params.scale;
        g.unsafe_to_break = (u.flags & HB_GLYPH_FLAG_UNSAFE_TO_BREAK) ? 1 : 0;
        if (g.cluster < text.size()) {
            const char32_t c = decode_utf8(text, g.cluster);
            if (is_break_char(c)) g.x_advance = 0;
            // A tab or break character the font does not map would draw as the missing-glyph
            // box; it takes the font's space glyph (or nothing) and keeps its advance.
            if (g.glyph_id == 0 && (c == 0x09 || is_break_char(c)))
                g.glyph_id = space ? space : kEmptyGlyph;
        }
        out.push_back(g);
    }
    // Tracking is already in px. It goes at most once into a cluster, on its last glyph, so a
    // ligature of two letters gets it once. Glyphs without advance, such as the break characters
    // above, get none.
    if (params.tracking != 0) {
        for (std::size_t i = 0; i < out.size(); ++i) {
            const bool last = i + 1 == out.size() || out[i + 1].cluster != out[i].cluster;
            if (last && out[i].x_advance > 0) out[i].x_advance += params.tracking;
        }
    }
    return out;
}

// Without a font or settings the same handle comes back. Otherwise the coordinates come from these
// settings alone, not from those the font already has.
FontRef variation_instance(const FontRef& font, const std::vector<AxisSetting>& variations) {
    if (!font || variations.empty()) return font;
    TableBytes fvar = font->face->table(make_tag('f', 'v', 'a', 'r'));
    TableBytes avar = font->face->table(make_tag('a', 'v', 'a', 'r'));
    std::vector<std::int16_t> coords = normalise_variations(fvar.bytes(), avar.bytes(), variations);
    std::uint64_t id = font->source_id;
    for (const AxisSetting& s : variations) {
        // The rotation makes order count. With a plain xor, two swapped settings would give the
        // same id, and two equal ones would cancel out.
        id = std::rotl(id, 13);
        id ^= std::uint64_t(s.tag) | (std::uint64_t(std::bit_cast<std::uint32_t>(s.value)) << 32);
    }
    return build_font_instance(font->face, id, font->face_index, std::move(coords), font->embolden,
                               font->has_skew != 0, font->skew);
}

ShapedRun shape_run(std::string_view text, const TextRun& run, const StyleSpan& span,
                    const FontRef& font, const SmallCapsTable& small_caps) {
    const TextStyle& st = span.style;
    ShapedRun r;
    r.start = run.start;
    r.end = run.end;
    r.span = run.span;
    r.level = run.level;
    // The range, span and level are already set, so a run without a font still covers its text,
    // with no glyphs.
    if (!font) return r;
    float size = std::clamp(std::isfinite(st.size) ? st.size : 12.0f, 0.1f, 10000.0f);
    // Positive offsets point down, so a positive baseline shift raises the text. The superscript
    // and subscript offsets use the full size and must be worked out before size is reduced.
    float offset = -st.baseline_shift;
    if (st.position == 1) {
        offset = offset - font->superscript_offset * size;
        size = size * font->superscript_scale;
    } else if (st.position != 0) {
        offset = font->subscript_offset * size - st.baseline_shift;
        size = size * font->subscript_scale;
    }
    auto sc = small_caps.find({font->source_id, font->face_index});
    const bool smcp = sc != small_caps.end() && sc->second;

    std::vector<FeatureSetting> features;
    if (st.optical_kerning) features.push_back({make_tag('k', 'e', 'r', 'n'), 0});
    if (st.ligatures == 0) {
        features.push_back({make_tag('l', 'i', 'g', 'a'), 0});
        features.push_back({make_tag('c', 'l', 'i', 'g'), 0});
    }
    if (smcp) {
        if (st.caps == 3) {
            features.push_back({make_tag('s', 'm', 'c', 'p'), 1});
            features.push_back({make_tag('c', '2', 's', 'c'), 1});
        } else if (st.caps == 2) {
            features.push_back({make_tag('s', 'm', 'c', 'p'), 1});
        }
    }
    // The style's own features go last, because HarfBuzz lets the later of two settings for a tag
    // win: an explicit liga 1 overrides the 0 above.
    for (const Feature& f : st.features) features.push_back({f.tag, f.value});

    FontRef used = variation_instance(font, st.variations);

    float shaping_size = size;
    if (run.synthetic_small_caps) {
        // Capitals shrink to about x-height: 500 over 700 gives 0.71, so size 10 shapes at about
        // 7.1. The max avoids a division by zero.
        const float ratio =
            std::clamp(font->x_height / std::max(font->cap_height, 1.0f), 0.6f, 0.85f);
        shaping_size = size * ratio;
    }
    ShapeParams p;
    p.features = std::move(features);
    p.locale = st.locale;
    p.script = run.script;
    p.scale = shaping_size / used->units_per_em;
    p.horizontal_scale = std::clamp(st.horizontal_scale, 0.1f, 10.0f);
    if (!std::isfinite(p.horizontal_scale)) p.horizontal_scale = 1;
    // Tracking uses the style's size, not the reduced one: size 12 with tracking 100 adds 1.2 px
    // to superscripts too.
    p.tracking = st.size * st.tracking / 1000.0f * p.horizontal_scale;
    if (!std::isfinite(p.tracking)) p.tracking = 0;
    p.upper_case = (st.caps == 1 || run.synthetic_small_caps) ? 1 : 0;

    r.glyphs = shape_text(text, run.start, run.end, *used, p, run.level, shaping_size);

    if (st.optical_kerning == 1) {
        const float b = shaping_size;
        const float s = p.scale * p.horizontal_scale;
        for (std::size_t i = 0; i + 1 < r.glyphs.size(); ++i) {
            ShapedGlyph& g = r.glyphs[i];
            const ShapedGlyph& h = r.glyphs[i + 1];
            if (g.cluster == h.cluster || g.glyph_id == kEmptyGlyph || h.glyph_id == kEmptyGlyph)
                continue;
            const auto bg = glyph_box_units(*used, g.glyph_id);
            const auto bh = glyph_box_units(*used, h.glyph_id);
            if (!bg || !bh || bg->width <= 0 || bh->width <= 0) continue;
            // The gap is the white space between the ink of two neighbours, and half its distance
            // from 0.06 em is corrected within limits. At size 100 a gap of 10 moves by -2; a gap
            // of 40 would give -17 and stops at -8.
            const float gap = (g.x_advance - (bg->left + bg->width) * s) + bh->left * s;
            g.x_advance += std::clamp((0.06f * b - gap) * 0.5f, -0.08f * b, 0.04f * b);
        }
    }
    r.face = used->face;
    r.font = used;
    // p is empty of its lists from here on, so the scale below is read from r.params.
    r.params = std::move(p);
    r.size = shaping_size;
    r.baseline_offset = offset;
    r.horizontal_scale = r.params.horizontal_scale;
    return r;
}

}  // namespace text_engine
