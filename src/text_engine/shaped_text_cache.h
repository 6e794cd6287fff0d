#pragma once
// The shaper's glyphs of recent runs in font units, keyed by everything they depend on but the
// size: the unhinted shaper places glyphs in font units whatever the size, which only scales
// them afterwards, so a text laid out again at another size (a size field dragged) shapes
// nothing anew. A face with a size-dependent tracking table keys on the size as well.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "text_engine/font.h"

namespace text_engine {

// One glyph as the shaper gave it; the cluster counts from the start of the shaped stretch.
struct UnscaledGlyph {
    std::uint32_t glyph_id = 0;
    std::uint32_t cluster = 0;
    std::uint32_t flags = 0;
    std::int32_t x_advance = 0, x_offset = 0, y_offset = 0;
};

struct ShapeKey {
    const FontData* face = nullptr;
    std::vector<std::int16_t> coords;
    // The stretch with the context the shaper reads round it, and where the stretch lies in it.
    std::string text;
    std::uint32_t start = 0, end = 0;
    std::uint32_t script = 0;
    std::string language;
    std::vector<std::uint32_t> features;  // tag, value, start, end of each
    std::uint32_t ptem_bits = 0;          // the size, only for a face whose tracking needs it
    bool right_to_left = false;
    bool upper_case = false;
    bool operator==(const ShapeKey&) const = default;
};

using UnscaledGlyphs = std::shared_ptr<const std::vector<UnscaledGlyph>>;

// Null when not kept (or its face is gone).
UnscaledGlyphs find_shaped_text(const ShapeKey& key);
void keep_shaped_text(ShapeKey key, const FaceHandle& face, UnscaledGlyphs glyphs);

// What the kept runs hold now, and letting all of them go; bounded by shaped_text_cache_limit.
inline constexpr std::size_t shaped_text_cache_limit = std::size_t(8) << 20;
std::size_t shaped_text_cache_bytes();
void clear_shaped_text_cache();

}  // namespace text_engine
