#pragma once
// The editable description of text and shape layers, kept as JSON in the layer's "qvlx" block,
// and the number form the document's own records are written in.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "common/json.h"
#include "raster/document.h"

namespace records {

using common::Json;

enum class TextAlign : std::uint8_t { left = 0, center = 1, right = 2 };
enum class ShapeKind : std::uint8_t {
    rect = 0,
    round_rect = 1,
    ellipse = 2,
    polygon = 3,
    line = 4
};
using Rgb = std::array<float, 3>;

struct TextSpec {
    std::string text;
    std::string font;
    float size = 48;
    Rgb color{0, 0, 0};
    bool bold = false;
    bool italic = false;
    TextAlign align = TextAlign::left;
    double x = 0, y = 0;
    float tracking = 0;
    float leading = 0;
    std::optional<double> width;
    Json other = Json::object();
};

struct ShapeSpec {
    ShapeKind kind = ShapeKind::rect;
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    double radius = 0;
    std::uint32_t sides = 6;
    std::optional<Rgb> fill;
    std::optional<Rgb> stroke;
    double stroke_width = 0;
    bool dashed = false;
    std::optional<std::string> path;
    Json other = Json::object();
};

struct LayerExtra {
    std::optional<TextSpec> text;
    std::optional<ShapeSpec> shape;
    Json other = Json::object();
    bool empty() const { return !text && !shape && other.empty(); }
};

inline constexpr std::array<char, 4> kLayerExtraKey = {'q', 'v', 'l', 'x'};
inline constexpr std::size_t kMaxExtraBytes = 1'048'576;

// The first "qvlx" block's record with its values brought into range; none when there is no
// block, it is too long or it does not read.
std::optional<LayerExtra> read_layer_extra(const std::vector<raster::KeptBlock>& blocks);
std::optional<LayerExtra> parse_layer_extra(std::span<const std::uint8_t> bytes);

// Replaces the layer's "qvlx" blocks by one holding the record (none, or an empty record,
// removes them). Returns false and changes nothing when the record's JSON would exceed 1 MiB:
// the caller refuses the edit instead of losing the description.
bool write_layer_extra(raster::Layer& layer, const std::optional<LayerExtra>& extra);
// The compact JSON bytes of a record, its values first brought into range.
std::string layer_extra_json(const LayerExtra& extra);

TextSpec default_text_spec();

// Keeps at most the first n characters (Unicode scalar values) of UTF-8 text.
void truncate_chars(std::string& text, std::size_t n);

// The records' number form: fewest digits that read back, plain decimal while the exponent
// lies in -5..15 (doubles) or -6..12 (floats), whole values ending in ".0", else d.ddde±x.
std::string format_record_number(double v);
std::string format_record_number(float v);
// Writes a generic JSON value in the records' compact form and number notation.
void write_record_value(common::JsonWriter& w, const Json& v);

// Bounds a parsed record's values as reading does (also used before writing).
void bring_into_range(LayerExtra& extra);

}  // namespace records
