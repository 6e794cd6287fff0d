/*
 * Reads the shell's preference record and changes it one field at a time. Every setter passes an
 * edit through change_record to the shell's update, and an observer is called without a value, so
 * it has to read the record again.
 */
#include "corvel_app/editor/qt/preferences.h"

#include "shell/qt/preferences_value.h"

namespace corvel_app::editor::qt {
namespace {

using Value = shell::qt::RecordValue<shell::Preferences>;

void change_record(const std::function<void(shell::Preferences&)>& edit) {
    shell::qt::update_preferences<shell::Preferences>(edit);
}

}  // namespace

shell::Preferences read_shell_preferences() {
    auto held = shell::qt::held_preferences();
    // The cast gives null both for no held value and for another kind of record, so either case
    // falls through to the defaults.
    if (auto* value = dynamic_cast<const Value*>(held.get())) return value->record();
    return {};
}

void apply_preference_switch(const PreferenceSetter& setter, bool on) {
    change_record([&](shell::Preferences& p) { setter(p, on); });
}

void set_grid_size_option(std::uint32_t pixels) {
    change_record([pixels](shell::Preferences& p) { p.grid_size = pixels; });
}

void set_memory_option(std::uint32_t gigabytes) {
    change_record([gigabytes](shell::Preferences& p) { p.memory_gb = gigabytes; });
}

// With `folded` at binary 0110 and the bit 0010, opening gives 0100 and folding again gives 0110;
// the other sections' bits stay as they are.
void toggle_panel_section_fold(std::uint32_t section_bit, bool now_open) {
    change_record([&](shell::Preferences& p) {
        if (now_open)
            p.folded &= ~section_bit;
        else
            p.folded |= section_bit;
    });
}

void set_appearance_from_action(std::uint8_t appearance) {
    change_record([appearance](shell::Preferences& p) {
        p.shell_fields.appearance =
            appearance <= 2 ? shell::AppearanceMode(appearance) : shell::AppearanceMode::system;
    });
}

Subscription QtPreferences::observe(std::function<void()> changed) {
    // The shell keeps its observers for the life of the process; the token lets this one go
    // quiet when the subscription is dropped.
    auto token = std::make_shared<bool>(true);
    // The observer holds just the weak side: capturing `token` itself would keep it alive, and
    // dropping the subscription would silence nothing. A caller that discards the returned token
    // gets no calls.
    std::weak_ptr<bool> alive = token;
    shell::qt::on_preferences_changed([alive, changed = std::move(changed)] {
        if (alive.lock()) changed();
    });
    return token;
}

}  // namespace corvel_app::editor::qt
