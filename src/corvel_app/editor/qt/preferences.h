#pragma once
// The editor's side of the preferences: the one reader every editor view uses, the changes
// one control makes to one preference, and the port through which the editor follows them.
#include <cstdint>
#include <functional>

#include "corvel_app/editor/ports.h"
#include "shell/preferences.h"

namespace corvel_app::editor::qt {

// A copy of the held record; the defaults when none is held or it is of another kind.
shell::Preferences read_shell_preferences();

// Each builds a changed copy of the held record (of the defaults when none is held) and hands
// it to the shell's change step, which does nothing when nothing differs.
using PreferenceSetter = std::function<void(shell::Preferences&, bool)>;
void apply_preference_switch(const PreferenceSetter& setter, bool on);
void set_grid_size_option(std::uint32_t pixels);
void set_memory_option(std::uint32_t gigabytes);
// Clears the section's bit in `folded` when it is now open, sets it when it is now folded.
void toggle_panel_section_fold(std::uint32_t section_bit, bool now_open);
// The payload of "shell::SetAppearance": 0 system, 1 light, 2 dark.
void set_appearance_from_action(std::uint8_t appearance);

// The preferences as the editor's port: reads through read_shell_preferences, observes the
// shell's change step.
class QtPreferences final : public PreferencesPort {
  public:
    shell::Preferences read() const override { return read_shell_preferences(); }
    Subscription observe(std::function<void()> changed) override;
};

}  // namespace corvel_app::editor::qt
