#pragma once
// The layout entry of the text engine: paragraphs through the column regions of a frame into
// positioned lines, with keep rules, vertical alignment and an overflow point.
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "text_engine/assembly.h"
#include "text_engine/font_context.h"
#include "text_engine/records.h"
#include "text_engine/slots.h"

namespace text_engine {

struct FrameExtent {
    std::uint64_t first_line = 0, end_line = 0;
    float bottom = 0;
};

struct ParagraphStart {
    FlowCursor cursor;
    float pending_space = 0;
};

struct TextLayout {
    std::optional<std::pair<std::uint64_t, std::uint64_t>> overflow;  // paragraph, byte offset
    std::vector<LayoutLine> lines;
    std::vector<FrameExtent> frames;
    std::vector<ParagraphStart> paragraph_starts;
    FlowCursor end_cursor;
    float pending_space = 0;
};

struct LayoutStart {
    FlowCursor cursor;
    float pending_space = 0;
};

struct ParagraphOutcome {
    std::uint8_t kind = 0;  // 0 laid out, 1 overflow, 2 retry
    std::uint64_t paragraph = 0;
    std::uint64_t offset = 0;  // overflow byte offset
    std::uint64_t retry_line = 0;
};

// What one paragraph is laid out against; the flow position travels separately.
struct ParagraphInput {
    std::uint64_t paragraph_index = 0;  // copied into its lines and an overflow outcome
    const Paragraph* paragraph = nullptr;
    const std::vector<ColumnRegion>* regions = nullptr;
    std::uint64_t region_count = 0;  // only regions below this are used
    float previous_space_after = 0;  // the previous paragraph's, at least 0
    RegionBreakHint hint;
    bool paragraph_controls = true;  // the keep-together, widow and orphan rules apply
    const HyphenationSettings* hyphenation = nullptr;  // none: the defaults
};

// Lays the paragraph out from `cursor` into the layout's lines and moves the cursor past them;
// a retry outcome appends nothing.
ParagraphOutcome layout_paragraph(const ParagraphInput& input, FlowCursor& cursor, FontContext& ctx,
                                  TextLayout& layout);

// The column regions of a frame (empty when the frame has no usable area).
std::vector<ColumnRegion> column_regions(const LayoutFrame& frame);

// Brings every numeric style value into range; true when something had to change.
bool enforce_ranges(Paragraph& paragraph);

TextLayout layout_text(const std::vector<Paragraph>& paragraphs, const LayoutFrame& frame,
                       FontContext& ctx, const HyphenationSettings& hyphenation,
                       const LayoutStart& start);

}  // namespace text_engine
