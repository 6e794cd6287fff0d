#pragma once
// Fill layers: the content of a new solid colour, gradient or pattern layer, and the painted
// 32 x 32 tile a pattern layer repeats.
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "raster/document.h"
#include "raster/fill.h"

namespace corvel_app::ops {

enum class FillKind : std::uint8_t { solid = 0, gradient = 1, pattern = 2 };

// 0 checkerboard, 1 stripes, 2 dots, 3 grid; any other kind paints the checkerboard.
enum class PatternKind : std::uint8_t { checkerboard = 0, stripes = 1, dots = 2, grid = 3 };

inline constexpr std::uint32_t pattern_tile_size = 32;

// The kind's name in the current language ("Checkerboard") and the id of its control
// ("pattern-checker").
std::string_view pattern_kind_label(PatternKind kind);
std::string_view pattern_kind_element_id(PatternKind kind);

// A 32 x 32 tile in `mode` and `depth` with one alpha channel, opaque everywhere: colour `a`
// painted on colour `b` as the kind says. Colour values beyond the mode's channels are ignored
// and missing ones read as 0.
raster::PatternFill build_pattern_tile(std::shared_ptr<raster::TilePool> pool,
                                       raster::ColourMode mode, raster::SampleDepth depth,
                                       PatternKind kind, std::span<const float> a,
                                       std::span<const float> b, float scale);

// The fill of a new fill layer of `kind` from the working colours in the document's mode: the
// main colour; main to second bottom to top at full length; or the checkerboard of main on
// second.
raster::Fill new_layer_fill(const raster::Document& doc, FillKind kind,
                            const std::vector<float>& main, const std::vector<float>& second);

// Inserts a fill layer named `name` above `anchor` (on top without one) and returns its id.
std::uint32_t add_fill_layer(raster::Document& doc, std::optional<std::uint32_t> anchor,
                             std::string name, raster::Fill fill);

}  // namespace corvel_app::ops
