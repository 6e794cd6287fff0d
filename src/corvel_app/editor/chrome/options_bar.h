#pragma once
// The tool options bar as plain records: the title, then the controls of the open liquify or
// free transform, else those of the active tool, in bar order with their ids, texts, ranges and
// current values. The view builds one control per record and writes through editor/tasks'
// bindings; it builds its row again only when the set key changes, and otherwise only takes
// the new values.
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "corvel_app/editor/canvas_tools.h"
#include "tools/tool_state.h"

namespace corvel_app::editor::chrome {

enum class OptionKind : std::uint8_t {
    title,
    separator,
    caption,
    number,
    segments,
    toggle,
    button,       // a command button, or an action its owner runs (`command` empty)
    icon_button,  // raises `command`
    blend_menu,   // the mix mode trigger with its menu
    font_trigger,
    mask_chip,
};

enum class OptionVariant : std::uint8_t { primary = 0, secondary = 1, ghost = 2 };

struct OptionSegment {
    std::string label;  // empty: an icon segment
    std::string icon;   // "icons/x.svg"; empty: none
    std::optional<std::string> tip_title, tip_description, tip_shortcut;
    bool operator==(const OptionSegment&) const = default;
};

struct OptionControl {
    OptionKind kind = OptionKind::separator;
    std::string id;     // the control's element id; empty for titles, separators and captions
    std::string label;  // the text shown (the title, a caption, a field's or a button's label)
    // Number fields: the unit ("px", "%", "°", empty), the range, the value shown, one
    // decimal, and the number whose text sets the field's width.
    std::string unit;
    double min = 0, max = 0, value = 0;
    unsigned decimals = 1;
    double width_sample = 0;
    // Segmented controls (the mix mode menu: `selected` is the mode, its names come from
    // blend_menu_names).
    std::vector<OptionSegment> segments;
    std::size_t selected = 0;
    // Toggles.
    bool on = false;
    // Buttons: the command raised ("corvel::FitScreen") and the look; icon buttons' icon.
    std::string command;
    OptionVariant variant = OptionVariant::secondary;
    std::string icon;
    std::optional<std::string> tip_title, tip_description;
    bool operator==(const OptionControl&) const = default;
};

// The number whose text is widest among the minimum, the maximum, the maximum less 0.1 and the
// current value, each shown with `decimals` and no trailing zeros; on equal lengths the value
// wins, then the maximum less 0.1, then the maximum, then the minimum.
double option_width_sample(double min, double max, double value, unsigned decimals);

// The names the mix mode menu offers, for modes 1 to 27 in order (pass-through is never offered).
std::vector<std::string> blend_menu_names();

// What the bar shows: the tool settings with the open crop frame, transform, liquify and path,
// the active tool, and whether the shown tab's layer mask is painted.
struct OptionsBarSource {
    const CanvasTools& options;
    Tool tool{};
    bool mask_editing = false;

    // The editor's, as it is now.
    static OptionsBarSource of(const CanvasTools& options) {
        return {options, options.tool_state().tool(), options.mask_editing()};
    }
};

// The bar for `source` as it is now. `advanced` is the shell's advanced mode.
std::vector<OptionControl> options_bar(const OptionsBarSource& source, bool advanced);

// What `update_options_bar` did to the records it was given.
struct OptionsBarChanges {
    // One flag per record: its content differs from what the record held before.
    std::vector<bool> changed;
    // A record came, went or changed its kind, id or segment count: the row's set changed.
    bool set_changed = false;
};

// Brings `records` to what `options_bar` gives for the editor now, in place: a record that
// stays the same is compared field by field and left alone, so a refresh that moves one value
// builds no strings and reports one changed record.
void update_options_bar(const OptionsBarSource& source, bool advanced,
                        std::vector<OptionControl>& records, OptionsBarChanges& changes);

// What decides whether the row must be built again: the kinds, ids and segment counts in order
// (a new tool, liquify or a transform begun or ended, the advanced mode, the shape kind, a path
// present, the mask painted). Values, titles and labels are not part of it.
std::string options_bar_set_key(const std::vector<OptionControl>& controls, Tool tool);

}  // namespace corvel_app::editor::chrome
