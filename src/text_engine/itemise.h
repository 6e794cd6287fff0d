#pragma once
// Itemisation of a paragraph by span, script, bidi level and font (with fallback), shaping of
// every run and the caret advance table.
#include <cstdint>
#include <string>
#include <vector>

#include "text_engine/font_context.h"
#include "text_engine/records.h"
#include "text_engine/shaping.h"
#include "text_engine/unicode.h"

namespace text_engine {

struct ShapedParagraph {
    std::string text;
    std::vector<StyleSpan> spans;
    std::vector<ShapedRun> runs;        // logical order
    std::vector<float> caret_advances;  // text length + 1 entries
    std::uint8_t base_level = 0;
};

std::vector<StyleSpan> split_style_spans(const Paragraph& paragraph);

// Emoji presentation test of one cluster.
bool cluster_is_emoji(std::string_view cluster);

// Itemises without shaping (the runs that shape_with_fallback shapes).
std::vector<TextRun> itemise(const Paragraph& paragraph, const std::vector<StyleSpan>& spans,
                             FontContext& ctx, SmallCapsTable& small_caps,
                             std::uint8_t* base_level);

ShapedParagraph shape_with_fallback(const Paragraph& paragraph, FontContext& ctx);

}  // namespace text_engine
