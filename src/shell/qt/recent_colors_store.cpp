/*
 * Converts the recent colours between the slot arrays of the ui library and of the preferences,
 * and hands the ui library a load and a store function over them. Both pick the record type by a
 * dynamic_cast on the held value, so a change lands in the kind of record already held. Nothing is
 * cached here: each load reads the held value afresh.
 */
#include "shell/qt/recent_colors_store.h"

#include "shell/preferences.h"
#include "shell/qt/preferences_value.h"
#include "ui/core/recent_colors.h"

namespace shell::qt {
namespace {

ui::RecentColorSlots to_slots(const RecentColors& colors) {
    ui::RecentColorSlots out{};
    // The bound comes from the target array, so the source needs at least as many slots. Empty
    // slots keep their position.
    for (std::size_t i = 0; i < out.size(); ++i)
        if (colors[i]) out[i] = ui::Rgb{colors[i]->r, colors[i]->g, colors[i]->b};
    return out;
}

RecentColors to_preference(const ui::RecentColorSlots& recent) {
    RecentColors out{};
    for (std::size_t i = 0; i < out.size(); ++i)
        if (recent[i]) out[i] = Rgb{recent[i]->r, recent[i]->g, recent[i]->b};
    return out;
}

// The held value is the editor's full record in the program and the shell's own fields in
// shell-only tools; both carry the list.
ui::RecentColorSlots load() {
    const auto held = held_preferences();
    if (auto* v = dynamic_cast<const RecordValue<Preferences>*>(held.get()))
        return to_slots(v->record().shell_fields.recent_colors);
    if (auto* v = dynamic_cast<const RecordValue<ShellPreferences>*>(held.get()))
        return to_slots(v->record().recent_colors);
    return {};
}

void store(const ui::RecentColorSlots& recent) {
    const RecentColors colors = to_preference(recent);
    const auto held = held_preferences();
    // A null held value fails this cast too and falls through to the Preferences update below.
    if (dynamic_cast<const RecordValue<ShellPreferences>*>(held.get())) {
        update_preferences<ShellPreferences>(
            [&](ShellPreferences& p) { p.recent_colors = colors; });
        return;
    }
    update_preferences<Preferences>([&](Preferences& p) { p.shell_fields.recent_colors = colors; });
}

}  // namespace

void install_recent_colors_store() {
    ui::install_recent_colors(ui::RecentColorsStore{load, store});
}

}  // namespace shell::qt
