#pragma once
// Run shaping: one itemised run of a paragraph into positioned glyphs in layout units, with
// OpenType features, variation axes, synthetic small caps, position, scale and tracking.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "text_engine/font.h"
#include "text_engine/records.h"

namespace text_engine {

struct FeatureSetting {
    std::uint32_t tag = 0;
    std::uint32_t value = 0;
    std::uint32_t start = 0;
    std::uint32_t end = 0xFFFFFFFF;
    bool operator==(const FeatureSetting&) const = default;
};

struct ShapeParams {
    std::vector<FeatureSetting> features;
    std::optional<std::string> locale;
    std::uint32_t script = make_tag('Z', 'z', 'z', 'z');
    float scale = 1;  // layout units per font unit
    float horizontal_scale = 1;
    float tracking = 0;  // layout units added once per cluster
    std::uint8_t upper_case = 0;
};

constexpr std::uint32_t kEmptyGlyph = 0xFFFFFFFF;

struct ShapedGlyph {
    std::uint64_t cluster = 0;
    std::uint32_t glyph_id = 0;
    float x_advance = 0;
    float x_offset = 0;
    float y_offset = 0;  // positive downwards
    std::uint8_t unsafe_to_break = 0;
};

// One itemised stretch: one span, one font, one script, one bidi level.
struct TextRun {
    std::uint64_t start = 0, end = 0;
    std::uint64_t span = 0;
    FontRef font;
    std::uint32_t script = make_tag('L', 'a', 't', 'n');
    std::uint8_t level = 0;
    std::uint8_t synthetic_small_caps = 0;
};

struct ShapedRun {
    FaceHandle face;
    std::vector<ShapedGlyph> glyphs;
    ShapeParams params;
    FontRef font;
    std::uint64_t start = 0, end = 0;
    std::uint64_t span = 0;
    float size = 12;
    float baseline_offset = 0;  // positive downwards
    float horizontal_scale = 1;
    std::uint8_t level = 0;
};

// (source_id, face_index) -> small caps supported.
using SmallCapsTable = std::map<std::pair<std::uint64_t, std::uint32_t>, std::uint8_t>;

std::vector<ShapedGlyph> shape_text(std::string_view text, std::uint64_t start, std::uint64_t end,
                                    const FontInstance& font, const ShapeParams& params,
                                    std::uint8_t level, float size);

ShapedRun shape_run(std::string_view text, const TextRun& run, const StyleSpan& span,
                    const FontRef& font, const SmallCapsTable& small_caps);

// Normalised variation instance of `font` for the settings (the font itself without axes hit).
FontRef variation_instance(const FontRef& font, const std::vector<AxisSetting>& variations);

}  // namespace text_engine
