#pragma once
// The tool rail's rules without a view: which member of each group a button shows, which group
// is active, where the navigation keys go, and the wording of a button's tooltip. Groups are
// given by their members' ids, primary first; separators are not groups and never count.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/core/tip.h"

namespace ui {

struct RailGroupIds {
    std::string primary;
    std::vector<std::string> alternates;
};

// What one group's button shows: the member (0 the primary, i + 1 alternate i) and whether the
// group holds the active tool. An active alternate is shown in the primary's place; otherwise
// the primary shows, so a group forgets its alternate once another group's tool is active.
struct RailShown {
    std::size_t member = 0;
    bool active = false;
    friend bool operator==(const RailShown&, const RailShown&) = default;
};
RailShown rail_shown(const RailGroupIds& group, std::string_view active);

// The primary id an arrow, Home or End key moves to, or none: the key does nothing when the
// active tool is no group's primary (an alternate, or no tool of the rail), at either end, or
// for any other key. Keys are the keymap's names ("up", "down", "left", "right", "home", "end").
std::optional<std::string> rail_key_target(const std::vector<RailGroupIds>& groups,
                                           std::string_view active, std::string_view key);

// The bare name behind a catalogue alias: the catalogue hands either a bare name ("Direct
// Selection") or a whole line ("Also called: Lasso", "Aussi appelé : Lasso"); the line's lead-in
// is dropped so the tooltip words it once. Empty text gives none.
std::optional<std::string> rail_alias_name(std::string_view alias);

struct RailTipInput {
    std::string label, description;
    std::optional<char> shortcut;
    std::optional<std::string> alias;
    bool has_alternates = false;
};
// The tooltip of a button: the label as title, the description (followed by the localised
// "Right-click for more tools like this" for a group with alternates), the shortcut as a key cap
// and the alias as the "Also called" line.
Tip rail_tip(const RailTipInput& in);

// The button width of the rail in its two modes.
inline constexpr int rail_compact_width = 52;
inline constexpr int rail_labelled_width = 72;
// Compact when asked for, or when not asked and the advanced mode is on.
bool rail_compact(std::optional<bool> compact, bool advanced);

}  // namespace ui
