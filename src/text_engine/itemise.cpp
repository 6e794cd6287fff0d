/*
 * Turns a styled paragraph into shaped runs and a table of caret advances. shape_with_fallback
 * first normalises the style spans, then has itemise walk the grapheme clusters and join
 * neighbours that share bidi level, script, span, font and small-caps treatment. A cluster that
 * the span's font cannot show goes to search_fallback, whose answers are kept in the font
 * context's fallback cache. Each run with a font is then shaped, inline boxes replace their glyphs
 * with blank space, and the advances are summed by byte offset. The order matters: itemise relies
 * on the normalised spans, and the sums must see the box widths.
 */
#include "text_engine/itemise.h"

#include <algorithm>
#include <cmath>

#include "common/utf8.h"

namespace text_engine {

namespace {

constexpr std::uint32_t kLatn = make_tag('L', 'a', 't', 'n');
constexpr std::uint32_t kHani = make_tag('H', 'a', 'n', 'i');

// Spaces, controls, zero-width characters and line separators. itemise leaves them in the span's
// font even when it has no glyph for them, so they neither trigger a fallback search nor split a
// run.
bool layout_only(char32_t c) {
    return c <= 0x20 || (c >= 0x7F && c <= 0xA0) || c == 0xAD || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200D) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
           c == 0x205F || c == 0x3000 || c == 0xFEFF;
}

// A byte search is enough, because in valid UTF-8 the encoding of one character cannot match
// inside another's.
bool contains(std::string_view s, char32_t c) {
    std::string enc;
    common::append_utf8(enc, c);
    return s.find(enc) != std::string_view::npos;
}

const std::vector<FamilyEntry>& symbol_list() {
    static const std::vector<FamilyEntry> list = [] {
        std::vector<FamilyEntry> l;
        for (Generic g : {Generic::SansSerif, Generic::SystemUi, Generic::Serif, Generic::Emoji,
                          Generic::Math, Generic::Monospace})
            l.push_back({FamilyEntry::Generic, {}, std::uint32_t(g)});
        for (const char* n :
             {"Apple Symbols", "Segoe UI Symbol", "Segoe UI Historic", "Arial Unicode MS",
              "Noto Sans Symbols", "Noto Sans Symbols 2", "Noto Sans Math", "DejaVu Sans",
              "STIX Two Text", "Cambria Math", "LastResort"})
            l.push_back({FamilyEntry::Named, n, 0});
        return l;
    }();
    return list;
}

const std::vector<FamilyEntry>& emoji_list() {
    static const std::vector<FamilyEntry> list = {
        {FamilyEntry::Generic, {}, std::uint32_t(Generic::Emoji)}};
    return list;
}

// Compares what the instances stand for, not their pointers, so separately loaded instances can
// still share a run. Two null fonts are equal, and the skew value counts only when both have a
// skew.
bool same_font(const FontRef& a, const FontRef& b) {
    if (!a || !b) return !a && !b;
    if (a->source_id != b->source_id || a->face_index != b->face_index ||
        a->embolden != b->embolden)
        return false;
    if ((a->has_skew != 0) != (b->has_skew != 0)) return false;
    return !a->has_skew || a->skew == b->skew;
}

// Tries up to three sources in turn: the emoji family for emoji clusters, the families for the
// character's script, and last the general symbol list. Null means that none of them covers c.
FontRef search_fallback(FontContext& ctx, const StyleSpan& span, char32_t c, bool emoji) {
    const TextStyle& st = span.style;
    FontAttributes attrs{std::uint16_t(std::clamp<int>(st.weight == 0 ? 1 : st.weight, 1, 1000)),
                         std::uint16_t(std::clamp<int>(st.stretch, 50, 200)),
                         st.style == 1 ? std::uint8_t(1) : std::uint8_t(0)};
    std::optional<FontMatch> match;
    if (emoji) match = query_font_for_char(ctx.collection, emoji_list(), attrs, c);
    if (!match && !is_common_script(script_of(c))) {
        // The list is taken by copy because the Hani families are appended to it, while the
        // collection hands out a const reference. Common-script characters skip this step, having
        // no script to search by.
        std::vector<std::uint32_t> families =
            ctx.collection.fallback_families(script_of(c), st.locale);
        for (std::uint32_t id : ctx.collection.fallback_families(kHani, std::nullopt))
            families.push_back(id);
        for (std::uint32_t id : families) {
            auto faces = ctx.collection.match_faces(id, attrs);
            if (faces.empty()) continue;
            // Only the best-matching face of each family is tested. A family whose first face
            // lacks c is passed over, even if another of its faces has it.
            if (FontCollection::face_has_char(*faces[0], c)) {
                match = ctx.collection.make_match(id, *faces[0], attrs);
                break;
            }
        }
    }
    if (!match) match = query_font_for_char(ctx.collection, symbol_list(), attrs, c);
    if (!match) return nullptr;
    return load_font_instance(ctx, *match, st.weight);
}

// Shapes "a" with and without the smcp feature and compares the first glyph. A different glyph
// means that the font has real small capitals; no glyph at all with the feature counts as no
// support.
bool supports_small_caps(const FontInstance& font) {
    ShapeParams p;
    p.script = kLatn;
    const std::string a = "a";
    p.features = {{make_tag('s', 'm', 'c', 'p'), 1}};
    const auto with = shape_text(a, 0, 1, font, p, 0, 12);
    p.features.clear();
    const auto without = shape_text(a, 0, 1, font, p, 0, 12);
    if (with.empty()) return false;
    return without.empty() || with[0].glyph_id != without[0].glyph_id;
}

}  // namespace

// The result is never empty, its ends rise strictly and the last equals the text size. With 6
// bytes of ASCII text and span ends 4, 2 and 9, the second span is dropped and the third is cut,
// leaving ends 4 and 6.
std::vector<StyleSpan> split_style_spans(const Paragraph& paragraph) {
    std::vector<StyleSpan> out;
    const std::string& t = paragraph.text;
    const std::uint64_t n = t.size();
    std::uint64_t prev = 0;
    for (const StyleSpan& s : paragraph.spans) {
        std::uint64_t e = std::min<std::uint64_t>(s.end, n);
        if (e > prev) {
            while (e < n && (static_cast<unsigned char>(t[e]) & 0xC0) == 0x80) ++e;
            out.push_back(StyleSpan{s.style, e});
            // prev takes the end after it was moved past UTF-8 continuation bytes, so a later span
            // that ends inside the same character adds nothing and is dropped.
            prev = e;
        } else if (n == 0 && out.empty()) {
            // Empty text keeps the first span, so its style is still there to choose a font.
            out.push_back(StyleSpan{s.style, 0});
        }
    }
    if (out.empty()) {
        out.push_back(StyleSpan{default_text_style(), n});
        return out;
    }
    // Text beyond the last span takes that span's style.
    out.back().end = n;
    return out;
}

// Decides from the first character and the marks that follow it. A digit counts only with U+20E3
// or U+FE0F, and U+2764 needs U+FE0F, while most of U+1F000 to U+1FAFF counts alone. A zero-width
// joiner is not enough by itself, since other scripts use it too; the first character must also
// lie in a symbol range.
bool cluster_is_emoji(std::string_view cl) {
    if (cl.empty()) return false;
    const char32_t c = decode_utf8(cl, 0);
    const bool marker = contains(cl, 0x20E3) || contains(cl, 0xFE0F);
    if (c < 0x80) return marker;
    if (c >= 0x1F000 && c <= 0x1FAFF && !(c >= 0x1F100 && c <= 0x1F1E5)) return true;
    if (marker) return true;
    if (contains(cl, 0x200D))
        return (c >= 0x1F000 && c <= 0x1FAFF) || (c >= 0x2190 && c <= 0x21FF) ||
               (c >= 0x2300 && c <= 0x23FF) || (c >= 0x2600 && c <= 0x27BF) ||
               (c >= 0x2B00 && c <= 0x2BFF);
    return false;
}

// Runs come out in text order, and each starts where the one before it ended. A run may hold a
// null font when nothing covers its text; the caller skips those. spans must not be empty.
std::vector<TextRun> itemise(const Paragraph& paragraph, const std::vector<StyleSpan>& spans,
                             FontContext& ctx, SmallCapsTable& small_caps,
                             std::uint8_t* base_level) {
    const std::string& text = paragraph.text;
    const BidiResult bidi = bidi_levels(text, paragraph.direction);
    if (base_level) *base_level = bidi.base_level;
    std::vector<FontRef> span_fonts;
    span_fonts.reserve(spans.size());
    for (const StyleSpan& s : spans)
        span_fonts.push_back(resolve_font(
            ctx, FontKey{s.style.family, s.style.weight, s.style.stretch, s.style.style}));

    std::vector<TextRun> runs;
    const std::vector<std::uint64_t> bounds = grapheme_boundaries(text);
    std::size_t si = 0;
    std::uint32_t prev_script = 0;
    for (std::size_t b = 0; b + 1 < bounds.size(); ++b) {
        const std::uint64_t cs = bounds[b], ce = bounds[b + 1];
        if (ce <= cs) continue;
        const std::string_view cl(text.data() + cs, ce - cs);
        const char32_t c = decode_utf8(cl, 0);
        while (si < spans.size() && spans[si].end <= cs) ++si;
        // A cluster belongs to the span that holds its first byte, even if the span ends inside
        // the cluster. si only moves forward, so the walk over the spans is linear.
        const std::size_t span = std::min(si, spans.size() - 1);
        const StyleSpan& sp = spans[span];

        std::uint32_t script = script_of(c);
        // Spaces, digits and punctuation join the script before them, which keeps a sentence in
        // one run. At the start of the text, where there is none, they count as Latin.
        if (is_common_script(script)) script = prev_script ? prev_script : kLatn;
        prev_script = script;

        const bool emoji = cluster_is_emoji(cl);
        FontRef font = span_fonts[span];
        bool stays = false;
        if (font) {
            // An emoji stays only in a font with colour glyphs, so a text font's plain glyph for
            // the same character does not win.
            stays = emoji ? (font_has_colour_glyphs(*font) && font_has_char(*font, c))
                          : (font_has_char(*font, c) || layout_only(c));
        }
        if (!stays) {
            FallbackKey key{sp.style.locale, c, sp.style.weight, emoji, sp.style.style};
            FontRef found;
            if (auto hit = fallback_cache_get(ctx.fallback_cache, key)) {
                found = *hit;
            } else {
                found = search_fallback(ctx, sp, c, emoji);
                // A null result is stored too, so an uncovered character is searched for once per
                // key. The span's own font then remains in use.
                ctx.fallback_cache.emplace(std::move(key), found);
            }
            if (found) font = found;
        }

        std::uint8_t synth = 0;
        if (font && (sp.style.caps == 2 || sp.style.caps == 3)) {
            // Setting 2 affects lower-case letters only, setting 3 letters of either case. With
            // setting 2 and a font without small capitals, "Ab" becomes two runs: "A" as it is and
            // "b" marked synthetic.
            const bool affected = sp.style.caps == 2
                                      ? is_lowercase(c)
                                      : ((c < 0x80 && ((c | 0x20) >= 'a' && (c | 0x20) <= 'z')) ||
                                         (c > 0xA9 && is_alphabetic(c)));
            if (affected) {
                const auto k = std::make_pair(font->source_id, font->face_index);
                auto it = small_caps.find(k);
                // The shaping test runs once per font face; the answer is kept in the caller's
                // table for later clusters.
                if (it == small_caps.end())
                    it = small_caps.emplace(k, supports_small_caps(*font) ? 1 : 0).first;
                synth = it->second ? 0 : 1;
            }
        }
        const std::uint8_t level = bidi.levels[cs];
        if (!runs.empty()) {
            TextRun& last = runs.back();
            if (last.level == level && last.synthetic_small_caps == synth && last.span == span &&
                last.script == script && same_font(last.font, font)) {
                last.end = ce;
                continue;
            }
        }
        runs.push_back(TextRun{cs, ce, span, font, script, level, synth});
    }
    return runs;
}

ShapedParagraph shape_with_fallback(const Paragraph& paragraph, FontContext& ctx) {
    ShapedParagraph sp;
    sp.text = paragraph.text;
    sp.spans = split_style_spans(paragraph);
    SmallCapsTable small_caps;
    const std::vector<TextRun> runs = itemise(paragraph, sp.spans, ctx, small_caps, &sp.base_level);
    if (paragraph.text.empty()) sp.base_level = paragraph.direction == 2 ? 1 : 0;
    for (const TextRun& r : runs) {
        if (!r.font) continue;
        sp.runs.push_back(shape_run(sp.text, r, sp.spans[r.span], r.font, small_caps));
    }
    // Reached for empty text or when no run had a font. One run over the whole text is then made
    // with the first span's font; if that is null as well, the paragraph has no runs.
    if (sp.runs.empty()) {
        const StyleSpan& s0 = sp.spans[0];
        FontRef f = resolve_font(
            ctx, FontKey{s0.style.family, s0.style.weight, s0.style.stretch, s0.style.style});
        if (f) {
            TextRun r{0, sp.text.size(), 0, f, kLatn, sp.base_level, 0};
            sp.runs.push_back(shape_run(sp.text, r, s0, f, small_caps));
        }
    }
    for (ShapedRun& r : sp.runs) {
        const auto& box = sp.spans[r.span].style.inline_box;
        if (!box) continue;
        // clamp would let a NaN through, so widths that are not finite become 0 first.
        float w = std::isfinite(box->width) ? std::clamp(box->width, 0.0f, 100000.0f) : 0.0f;
        std::vector<std::uint64_t> seen;
        for (ShapedGlyph& g : r.glyphs) {
            // The first glyph of each cluster carries the box width and the others get 0. A box 40
            // wide whose cluster has two glyphs gives advances 40 and 0, so the width is not
            // counted twice.
            const bool first = std::find(seen.begin(), seen.end(), g.cluster) == seen.end();
            if (first) seen.push_back(g.cluster);
            g.glyph_id = kEmptyGlyph;
            g.x_offset = g.y_offset = 0;
            g.x_advance = first ? w : 0;
        }
    }
    const std::size_t n = sp.text.size();
    // Collects advances at the byte where each cluster starts, then adds them up in text order,
    // whatever the run's direction. For "né" with advances 5 and 6 the caret table is 0, 5, 11,
    // 11: entry k is the advance of all clusters that start before byte k.
    std::vector<float> slot(n + 1, 0.0f);
    for (const ShapedRun& r : sp.runs)
        for (const ShapedGlyph& g : r.glyphs)
            if (g.cluster <= n) slot[g.cluster] += g.x_advance;
    sp.caret_advances.assign(n + 1, 0.0f);
    for (std::size_t k = 0; k < n; ++k) sp.caret_advances[k + 1] = sp.caret_advances[k] + slot[k];
    return sp;
}

}  // namespace text_engine
