/*
 * Declares what setting one line needs and what it yields. The caller gathers the break, the slot,
 * the metrics and the shaped paragraph in an AssembleInput, and assemble_line returns a LayoutLine
 * with its own lists of runs, carets and decorations.
 */
#pragma once
// Line assembly: one broken line into positioned glyph runs, caret boxes and decorations.
#include <cstdint>
#include <vector>

#include "text_engine/breaking.h"
#include "text_engine/font.h"
#include "text_engine/itemise.h"
#include "text_engine/slots.h"

namespace text_engine {

// Glyphs of one cluster share a `cluster` offset into the paragraph text. x and y already contain
// the shaping offsets.
struct PositionedGlyph {
    std::uint64_t cluster = 0;
    std::uint32_t glyph_id = 0;
    float x = 0, y = 0, advance = 0;
};

struct GlyphRun {
    std::vector<PositionedGlyph> glyphs;
    FontRef font;
    std::uint64_t span = 0;
    float size = 0;
    float horizontal_scale = 1;
    std::uint32_t colour = 0;
    std::uint8_t right_to_left = 0;
};

// x_start is the left side in both directions; `right_to_left` tells that the text starts at the
// right one.
struct CaretBox {
    std::uint64_t start = 0, end = 0;
    float x_start = 0, x_end = 0;
    std::uint8_t right_to_left = 0;
};

struct Decoration {
    float x_start = 0, x_end = 0, y = 0, thickness = 0;
    std::uint32_t colour = 0;
    std::uint8_t kind = 0;  // 0 underline, 1 strikethrough
};

struct LayoutLine {
    std::vector<GlyphRun> runs;
    std::vector<CaretBox> carets;
    std::vector<Decoration> decorations;
    std::uint64_t paragraph = 0;
    std::uint64_t start = 0, end = 0, next_start = 0;
    std::uint64_t frame_index = 0, column_index = 0;
    float x = 0, width = 0, baseline = 0, ascent = 0, descent = 0, ratio = 0;
    std::uint8_t hyphenated = 0;
    std::uint8_t right_to_left = 0;
};

// The drop cap is the text from 0 to `end`; the first `lines` lines are narrowed by `width`.
struct DropCapInfo {
    bool active = false;
    std::uint64_t lines = 0;
    float width = 0;
    std::uint64_t end = 0;
};

// The pointers are borrowed. `shaped` and `paragraph` must be set; `sorted_stops` and `regions`
// may be null.
struct AssembleInput {
    std::uint64_t line_index = 0;
    std::uint64_t line_count = 0;
    LineBreak brk;
    LineSlot slot;
    std::optional<LineSlot> drop_slot;  // slot of line (drop cap lines - 1), when computed
    LineMetrics metrics;
    const ShapedParagraph* shaped = nullptr;
    const Paragraph* paragraph = nullptr;
    const std::vector<TabStop>* sorted_stops = nullptr;
    DropCapInfo drop_cap;
    float default_line_height = 0;
    std::uint64_t paragraph_index = 0;
    const std::vector<ColumnRegion>* regions = nullptr;
};

LayoutLine assemble_line(const AssembleInput& in);

// Glyphs of a run within [lo, hi), shaped again when the cut falls on an unsafe-to-break glyph.
std::vector<ShapedGlyph> run_glyphs_in_range(const ShapedParagraph& sp, const ShapedRun& run,
                                             std::uint64_t lo, std::uint64_t hi);

}  // namespace text_engine
