/*
 * Decides what the rail's buttons show and say, working on ids and texts alone. Groups are
 * searched in order and the first match counts. Tooltips are assembled from optional parts, and a
 * part with nothing to say is left unset rather than set to an empty string.
 */
#include "ui/core/rail_rules.h"

#include <cctype>

#include "l10n/ui_texts.h"
#include "ui/core/choice_keys.h"

namespace ui {

RailShown rail_shown(const RailGroupIds& group, std::string_view active) {
    if (group.primary == active) return {0, true};
    for (std::size_t i = 0; i < group.alternates.size(); ++i)
        if (group.alternates[i] == active) return {i + 1, true};
    return {0, false};
}

std::optional<std::string> rail_key_target(const std::vector<RailGroupIds>& groups,
                                           std::string_view active, std::string_view key) {
    std::optional<std::size_t> at;
    // Only primaries are compared, so an active alternate leaves `at` unset and the key finds no
    // target.
    for (std::size_t i = 0; i < groups.size(); ++i)
        if (groups[i].primary == active) {
            at = i;
            break;
        }
    if (!at) return std::nullopt;
    const std::optional<std::size_t> to = nav_index_for_key(key, *at, groups.size());
    if (!to) return std::nullopt;
    return groups[*to].primary;
}

std::optional<std::string> rail_alias_name(std::string_view alias) {
    // A lead-in ends at the first colon; French sets a space before it.
    if (const auto colon = alias.find(':'); colon != std::string_view::npos)
        alias.remove_prefix(colon + 1);
    // The blank after the colon goes here: "Aussi appelé : Lasso" is " Lasso" at this point and
    // ends as "Lasso". Text with nothing behind the colon ends empty and gives none.
    while (!alias.empty() && (alias.front() == ' ' || alias.front() == '\t'))
        alias.remove_prefix(1);
    while (!alias.empty() && alias.back() == ' ') alias.remove_suffix(1);
    if (alias.empty()) return std::nullopt;
    return std::string(alias);
}

Tip rail_tip(const RailTipInput& in) {
    Tip tip;
    tip.title = in.label;
    std::string description = in.description;
    // The joining space is added only after an existing description, so a hint standing alone does
    // not begin with a blank.
    if (in.has_alternates) {
        if (!description.empty()) description += ' ';
        description += l10n::ui().more_tools_hint;
    }
    if (!description.empty()) tip.description = std::move(description);
    if (in.shortcut) tip.shortcut = std::string(1, char(std::tolower(*in.shortcut)));
    if (in.alias) tip.also_called = rail_alias_name(*in.alias);
    return tip;
}

bool rail_compact(std::optional<bool> compact, bool advanced) {
    // An explicit false wins over the advanced mode; only an unset choice falls back to it.
    return compact.value_or(advanced);
}

}  // namespace ui
