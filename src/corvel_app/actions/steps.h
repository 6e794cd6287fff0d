#pragma once
// Recorded steps and actions, and their JSON form in "actions.json".
//
// Reading is strict about types and names but skips members it does not know; every record is
// also accepted as the array of its values in declaration order. A number that is not finite
// never reaches the file: the writer stores the value the reader would bring it to, and a null
// where a number belongs reads as NaN and is brought into range the same way.
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "common/json.h"
#include "common/result.h"
#include "raster/resample_filter.h"
#include "records/adjust/adjustment.h"

namespace corvel_app::actions {

// 0 to 29 in the filter catalogue's order.
using FilterKind = std::uint8_t;
inline constexpr int filter_kind_count = 30;

// One filter application: the request the filter engine runs.
struct AnyFilter {
    FilterKind kind = 0;
    std::vector<float> values;  // value i is setting i of the kind
    bool operator==(const AnyFilter&) const = default;
};

// Brings a filter's values to its kind's settings (padding, defaults for non-finite values,
// clamping, dropping extras). The editor hands in the filter catalogue's rule.
using FilterRule = std::function<void(AnyFilter&)>;

namespace local {
struct SelectiveColor {
    std::uint8_t family = 0;
    records::Quad cmyk{};
    bool operator==(const SelectiveColor&) const = default;
};
struct ShadowsHighlights {
    float shadows = 0, highlights = 0;
    bool operator==(const ShadowsHighlights&) const = default;
};
struct ReplaceColor {
    float hue = 0, tolerance = 0, shift = 0, saturation = 0, brightness = 0;
    bool operator==(const ReplaceColor&) const = default;
};
}  // namespace local
// A direct correction of the active layer's pixels (colour pictures only).
using Local = std::variant<local::SelectiveColor, local::ShadowsHighlights, local::ReplaceColor>;
// The kind of each direct correction, in the variant's order: its recorded name and its
// settings are that kind's.
inline constexpr records::AdjustmentKind local_kinds[] = {
    records::AdjustmentKind::selective_color, records::AdjustmentKind::shadows_highlights,
    records::AdjustmentKind::replace_color};
static_assert(std::size(local_kinds) == std::variant_size_v<Local>);

// "Layer" (index 0) or "Local" (index 1).
using AnyAdjustment = std::variant<records::Adjustment, Local>;

enum class AutoHow : std::uint8_t { tone, contrast, color, improve };
enum class TurnHow : std::uint8_t {
    clockwise,
    counter_clockwise,
    half,
    flip_horizontal,
    flip_vertical
};
// How a recorded resize resamples: the raster engine's one kernel enumeration, written by name
// ("nearest", "bilinear", "bicubic", "lanczos3"). The Image size command's "Smooth" is bicubic,
// "Sharper" lanczos3 and "Pixel art" nearest (its box filter when enlarging).
using ResizeMethod = raster::ResampleFilter;
// The side a resize with proportions kept holds, the one the user gave ("width", "height"); the
// other side follows each picture's own proportions.
enum class KeptSide : std::uint8_t { width, height };

namespace step {
struct Adjust {
    AnyAdjustment adjust;
    bool as_layer = true;
    bool operator==(const Adjust&) const = default;
};
struct Filter {
    AnyFilter filter;
    bool operator==(const Filter&) const = default;
};
struct Auto {
    AutoHow how = AutoHow::tone;
    bool operator==(const Auto&) const = default;
};
struct ImageSize {
    std::uint32_t width = 0, height = 0;
    // Absent in files written before the method was recorded: those resized with bicubic.
    ResizeMethod method = ResizeMethod::bicubic;
    // Absent in steps recorded with proportions free, and in every file written before they
    // were recorded: those resize to exactly width × height. The size stays recorded beside
    // it, so a reader that skips the member still resizes to what the recording picture got.
    std::optional<KeptSide> keep_proportions = std::nullopt;
    bool operator==(const ImageSize&) const = default;
};
struct Turn {
    TurnHow how = TurnHow::clockwise;
    bool operator==(const Turn&) const = default;
};
struct Rotate {
    double degrees = 0;
    bool operator==(const Rotate&) const = default;
};
struct Grayscale {
    bool operator==(const Grayscale&) const = default;
};
struct Flatten {
    bool operator==(const Flatten&) const = default;
};
}  // namespace step

using Step = std::variant<step::Adjust, step::Filter, step::Auto, step::ImageSize, step::Turn,
                          step::Rotate, step::Grayscale, step::Flatten>;

struct Action {
    std::string name;
    std::vector<Step> steps;
    bool operator==(const Action&) const = default;
};

// Names as the file writes them.
std::string_view step_kind_name(const Step& s);
std::string_view filter_recorded_name(FilterKind kind);  // "unsharp", "halftone" at 6 and 27
std::string_view resize_method_name(ResizeMethod m);
std::string_view kept_side_name(KeptSide side);

// The values a step is recorded with: non-finite numbers brought to what reading would make of
// them (filter values through `rule`), so the file never holds null for a number.
Step normalised_step(Step s, const FilterRule& rule);

// Writers: pretty JSON, two spaces per level, at the writer's current position.
void write_step(common::JsonWriter& out, const Step& s, const FilterRule& rule = {});
// The whole file: "[" ... "]" with no line break after it.
std::string write_actions_text(const std::vector<Action>& actions, const FilterRule& rule = {});

// Readers over parsed JSON; the first failure is the one message.
common::Result<Step> read_step(const common::Json& v);
common::Result<Local> read_local(const common::Json& v);
common::Result<AnyFilter> read_filter(const common::Json& v);
// The adjustment under "Layer": an object or its positional array, the kind by name or index.
common::Result<records::Adjustment> read_layer_adjustment(const common::Json& v);
common::Result<Action> read_action(const common::Json& v);
// The file's text: one array of actions; nesting is bounded.
common::Result<std::vector<Action>> read_actions_text(std::string_view text);

}  // namespace corvel_app::actions
