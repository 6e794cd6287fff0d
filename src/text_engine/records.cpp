/*
 * Compares text styles and builds a paragraph as one text plus a list of style spans. Appending
 * adds the bytes first, then stretches the last span or adds one holding its own copy of the
 * style. A span stores only its end; it starts where the span before it ends.
 */
#include "text_engine/records.h"

namespace text_engine {

bool styles_equal(const TextStyle& a, const TextStyle& b) {
    if (a.family != b.family || a.weight != b.weight || a.stretch != b.stretch ||
        a.style != b.style)
        return false;
    // Equal sizes let the loop index both lists. Order counts: the same two features swapped make
    // the styles unequal.
    if (a.features.size() != b.features.size()) return false;
    for (std::size_t i = 0; i < a.features.size(); ++i)
        if (a.features[i].tag != b.features[i].tag || a.features[i].value != b.features[i].value)
            return false;
    if (a.variations.size() != b.variations.size()) return false;
    for (std::size_t i = 0; i < a.variations.size(); ++i)
        if (a.variations[i].tag != b.variations[i].tag ||
            !(a.variations[i].value == b.variations[i].value))
            return false;
    if (a.locale != b.locale) return false;
    if (a.inline_box.has_value() != b.inline_box.has_value()) return false;
    if (a.inline_box && (!(a.inline_box->width == b.inline_box->width) ||
                         !(a.inline_box->height == b.inline_box->height)))
        return false;
    return a.size == b.size && a.tracking == b.tracking && a.baseline_shift == b.baseline_shift &&
           a.horizontal_scale == b.horizontal_scale && a.colour == b.colour &&
           a.ligatures == b.ligatures && a.underline == b.underline &&
           a.strikethrough == b.strikethrough && a.no_break == b.no_break &&
           a.optical_kerning == b.optical_kerning && a.position == b.position && a.caps == b.caps;
}

const TextStyle& default_text_style() {
    static const TextStyle style;
    return style;
}

void push_styled_text(Paragraph& paragraph, const std::string& text, const TextStyle& style) {
    paragraph.text += text;
    // Taken after the append: 5 bytes added to a text of 3 give an end of 8.
    const std::uint64_t end = paragraph.text.size();
    if (!paragraph.spans.empty() && styles_equal(paragraph.spans.back().style, style)) {
        paragraph.spans.back().end = end;
        return;
    }
    // The copy is complete before the vector grows, so style may refer to a span of this same
    // paragraph.
    paragraph.spans.push_back(StyleSpan{clone_text_style(style), end});
}

TextStyle clone_text_style(const TextStyle& style) {
    return style;
}

}  // namespace text_engine
