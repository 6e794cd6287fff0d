#pragma once
// What the controls of the tool options bar write: the editor's tool settings, the crop box,
// the free-transform box and the liquify brush while those are open, and the active tool. Every
// write clamps into the control's range and changes no document; an out-of-range segment, a
// toggle nobody owns and a write to an operation that has ended change nothing.
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "corvel_app/editor/canvas_tools.h"

namespace corvel_app::editor::tasks {

// The crop frame in picture pixels: two corners and the straighten angle in degrees.
struct CropBox {
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    double angle = 0;
    friend bool operator==(const CropBox&, const CropBox&) = default;
};
// The free-transform box: corners 0 to 3 (0 to 1 is the top edge, 0 and 2 are opposite).
struct TransformBox {
    std::array<std::array<double, 2>, 4> corners{};
    bool perspective = false;
    friend bool operator==(const TransformBox&, const TransformBox&) = default;
};
// The liquify brush: mode 0 push to 4 restore, size in pixels, strength in per cent.
struct LiquifyBrush {
    std::uint8_t mode = 0;
    float size = 100, strength = 50;
    friend bool operator==(const LiquifyBrush&, const LiquifyBrush&) = default;
};

// The operations in progress live with the tools that run them; these reach them. Each getter
// gives none while its operation is closed, each setter is called only while it is open. A
// missing function counts as "never open" (or, for the path, "no path"). The bar's buttons run
// through the program's call (editor/tool_options_editing.h: install_tool_bar_buttons).
struct ToolOperations {
    std::function<std::optional<CropBox>(const CanvasTools&)> crop_box;
    std::function<void(CanvasTools&, const CropBox&)> set_crop_box;
    std::function<std::optional<TransformBox>(const CanvasTools&)> transform;
    std::function<void(CanvasTools&, const TransformBox&)> set_transform;
    std::function<std::optional<LiquifyBrush>(const CanvasTools&)> liquify;
    std::function<void(CanvasTools&, const LiquifyBrush&)> set_liquify;
    std::function<bool(const CanvasTools&)> has_path;
    std::function<bool()> subject_model_installed;
    // Makes a tool the active one; none: the tool is only stored.
    std::function<void(CanvasTools&, Tool)> select_tool;
};
// The editor's own: its crop frame, its free transform and `select_tool`; no liquify
// and no path yet. Installed until something else is.
ToolOperations editor_tool_operations();
// UI thread only; replaces what was installed before.
void install_tool_operations(ToolOperations ops);
const ToolOperations& tool_operations();

std::optional<CropBox> open_crop_box(const CanvasTools& e);
std::optional<TransformBox> open_transform(const CanvasTools& e);
std::optional<LiquifyBrush> open_liquify(const CanvasTools& e);
bool has_current_path(const CanvasTools& e);

// ---- the pure rules the writes rest on ----

// The largest box of ratio w : h inside `box`, about the same centre; the angle stays. A ratio
// that is not positive and finite, or an empty box, leaves the box as it is.
CropBox refit_crop_box(const CropBox& box, double w, double h);

// The values the X, Y, W, H and Angle fields show ("tx", "ty", "tw", "th", "tangle"), from
// corners 0 and 2 (and 0 and 1 for the angle); none for another id.
std::optional<double> transform_field_value(const TransformBox& box, std::string_view id);
// The box after a field was set to `value`; another id leaves it.
TransformBox set_transform_field(const TransformBox& box, std::string_view id, double value);

// Brought into [lo, hi]; not a number gives lo.
double clamp_option(double value, double lo, double hi);

// The crop ratio presets after "Free" (tools/tool_settings.h).
using tools::crop_ratio_presets;
// The preset the crop ratio control shows: 0 "Free" without a ratio or for one no preset has.
std::size_t crop_ratio_index(const CanvasTools& e);
// How many segments a segmented control of the bar has (0 for an id that is none).
std::size_t segment_count(std::string_view id);
// The segment shown as chosen for a control id, from the editor and the open operations.
std::size_t selected_segment(const CanvasTools& e, std::string_view id);

// ---- the writes (each announced by the setter it reaches) ----

// A number field's entry, clamped into [lo, hi]; the id says which setting it writes.
void write_number_option(CanvasTools& e, std::string_view id, double lo, double hi, double value);
// A segment chosen; an index past the control's segments changes nothing.
void choose_segment_option(CanvasTools& e, std::string_view id, std::size_t index);
// A toggle chip clicked.
void flip_toggle_option(CanvasTools& e, std::string_view id);
// A mix mode chosen in the "brush-blend" menu (1 to 27; another value changes nothing).
void choose_blend_mode(CanvasTools& e, std::uint8_t mode);
// A click on a rail button.
void choose_tool(CanvasTools& e, Tool tool);

// The same, holding the editor weakly: once it is gone they do nothing.
std::function<void(double)> number_binding(std::weak_ptr<CanvasTools> editor, std::string id,
                                           double lo, double hi);
std::function<void(std::size_t)> segment_binding(std::weak_ptr<CanvasTools> editor, std::string id);
std::function<void()> toggle_binding(std::weak_ptr<CanvasTools> editor, std::string id);
std::function<void()> action_binding(std::weak_ptr<CanvasTools> editor, std::string id);

}  // namespace corvel_app::editor::tasks
