#pragma once
// Line breaking: an optimal (total-fit) breaker in up to three passes and a first-fit breaker
// that also places text at tab stops; both ask the slot finder for each line's room.
#include <cstdint>
#include <vector>

#include "text_engine/records.h"
#include "text_engine/slots.h"

namespace text_engine {

struct ShapedParagraph;

struct BreakItem {
    enum Kind : std::uint8_t { Box = 0, TabBox = 1, Glue = 2, Penalty = 3 };
    std::uint64_t start = 0, end = 0;
    float width = 0;
    Kind kind = Box;
    std::uint8_t flagged = 0;
    float value = 0;   // glue stretch or penalty cost
    float shrink = 0;  // glue shrink
};

struct LineBreak {
    std::uint64_t start = 0, end = 0, next_start = 0;
    float ratio = 0;
    bool hyphenated = false;
    bool forced = false;
};

struct BreakRequest {
    const std::vector<BreakItem>* items = nullptr;
    const Paragraph* paragraph = nullptr;
    bool first_fit = false;
    std::uint64_t drop_cap_lines = 0;
    float drop_cap_width = 0;
    const ShapedParagraph* shaped = nullptr;
};

std::vector<LineBreak> break_lines(const BreakRequest& request, LineSlotFinder& finder);

}  // namespace text_engine
