#pragma once
// The argument record of every AI tool, the JSON Schema each publishes to assistants, and the
// strict reader that turns a call's JSON arguments into the record. The reader checks only the
// shape (names, JSON types, presence, integer ranges); value ranges are the tools' business.
#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ai_connect/tools/tool_types.h"
#include "common/json.h"
#include "common/result.h"

namespace ai_connect::tools {

// Compact JSON text of the arguments may be this long; one byte more is `too_large`.
inline constexpr std::size_t max_tool_args_bytes = 65536;

struct NoArgs {};

struct SelectLayerArgs {
    std::uint32_t id = 0;
};

using CurvePoint = std::array<float, 2>;  // input, output

struct AdjustArgs {
    std::string kind;
    std::optional<float> brightness;
    std::optional<float> contrast;
    std::optional<float> hue;
    std::optional<float> saturation;
    std::optional<float> lightness;
    std::optional<float> black;
    std::optional<float> white;
    std::optional<float> gamma;
    std::optional<std::vector<CurvePoint>> points;
    std::optional<bool> as_layer;
};

struct FilterArgs {
    std::string filter;
    std::vector<float> settings;
};

struct SizeArgs {
    double width = 0;
    double height = 0;
    std::optional<std::string> anchor;
};

struct CropArgs {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
};

struct TextArgs {
    std::string text;
    double x = 0;
    double y = 0;
    std::optional<float> size;
    std::optional<std::string> color;
    std::optional<std::string> font;
};

struct TurnArgs {
    std::string operation;
};

struct ExportArgs {
    std::string format;
    std::optional<std::uint8_t> quality;
    std::optional<float> scale;
};
// The export's JPEG quality and size as a share of the picture, as assistants are told them.
inline constexpr std::uint8_t export_quality_lowest = 10, export_quality_highest = 100,
                              export_quality_default = 85;
inline constexpr double export_scale_smallest = 0.05, export_scale_largest = 4;
// The quality an export is made with: the default when not given, else brought into range.
inline std::uint8_t export_quality_used(std::optional<std::uint8_t> quality) {
    return std::clamp<std::uint8_t>(quality.value_or(export_quality_default), export_quality_lowest,
                                    export_quality_highest);
}

// A fresh schema object per call: "type", "additionalProperties", "properties", "required".
template <class Record>
common::Json tool_args_schema();

// Reads `args` (left unchanged) into the record, or refuses with `too_large` or
// `invalid_arguments` "Invalid arguments: <first problem>".
template <class Record>
common::Result<Record, ToolError> read_tool_args(const common::Json& args);

#define CORVEL_AI_TOOL_RECORD_(R)       \
    template <>                         \
    common::Json tool_args_schema<R>(); \
    template <>                         \
    common::Result<R, ToolError> read_tool_args<R>(const common::Json& args);
CORVEL_AI_TOOL_RECORD_(NoArgs)
CORVEL_AI_TOOL_RECORD_(SelectLayerArgs)
CORVEL_AI_TOOL_RECORD_(AdjustArgs)
CORVEL_AI_TOOL_RECORD_(FilterArgs)
CORVEL_AI_TOOL_RECORD_(SizeArgs)
CORVEL_AI_TOOL_RECORD_(CropArgs)
CORVEL_AI_TOOL_RECORD_(TextArgs)
CORVEL_AI_TOOL_RECORD_(TurnArgs)
CORVEL_AI_TOOL_RECORD_(ExportArgs)
#undef CORVEL_AI_TOOL_RECORD_

// How a reader message names a JSON value: "unit value", "integer `5`", "string \"a\"", ...
std::string describe_found_value(const common::Json& v);

}  // namespace ai_connect::tools
