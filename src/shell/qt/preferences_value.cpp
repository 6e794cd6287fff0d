/*
 * Holds the current preferences value with its effects and observers in one static State, and
 * works out what a new value changes. apply_shell_preferences_change compares old and new switches
 * and calls just the effects whose switch differs, skipping effects that are not installed. No
 * lock guards the state, so calls must not overlap across threads.
 */
#include "shell/qt/preferences_value.h"

#include <vector>

namespace shell::qt {

namespace {
struct State {
    std::shared_ptr<const PreferencesValue> held;
    PreferenceEffects effects;
    std::vector<std::function<void()>> observers;
    bool reduced_motion = false;
};
State& state() {
    static State s;
    return s;
}
}  // namespace

std::shared_ptr<const PreferencesValue> held_preferences() {
    return state().held;
}
void register_preferences(std::shared_ptr<const PreferencesValue> v) {
    state().held = std::move(v);
}
void set_preference_effects(PreferenceEffects e) {
    state().effects = std::move(e);
}
PreferenceEffects& preference_effects() {
    return state().effects;
}
void on_preferences_changed(std::function<void()> f) {
    state().observers.push_back(std::move(f));
}
bool reduced_motion() {
    return state().reduced_motion;
}

void apply_shell_preferences_change(std::shared_ptr<const PreferencesValue> next) {
    if (!next) return;
    auto& s = state();
    const auto old = s.held;
    if (old && next->equals(*old)) return;
    // With nothing held yet the defaults stand in for the old switches, so a first value with
    // appearance 0 does not call set_appearance_mode.
    const ShellSwitches o = old ? old->switches() : ShellSwitches{};
    const ShellSwitches n = next->switches();
    auto& fx = s.effects;
    // Clearing a chosen language switches back to the detected one at once; none on both sides
    // leaves the language alone.
    if (!n.language && o.language) {
        if (fx.set_ui_language && fx.detect_system_language)
            fx.set_ui_language(std::uint8_t(fx.detect_system_language()));
    } else if (n.language && n.language != o.language) {
        if (fx.set_ui_language) fx.set_ui_language(*n.language);
    }
    next->save();
    // Stored before the observers run, so an observer that reads the value sees the new one.
    s.held = std::move(next);
    // The loop walks the live vector, so an observer must not register another one from inside its
    // call.
    for (auto& f : s.observers) f();
    if (n.appearance != o.appearance && fx.set_appearance_mode)
        fx.set_appearance_mode(n.appearance);
    if (n.advanced != o.advanced && fx.set_interface_mode) fx.set_interface_mode(n.advanced);
    // Runs after the store above, because refresh_reduced_motion reads the switch from the held
    // value.
    if (n.reduce_motion != o.reduce_motion) refresh_reduced_motion();
    if (fx.redraw_all_windows) fx.redraw_all_windows();
}

void refresh_reduced_motion() {
    auto& s = state();
    bool wanted = s.held && s.held->switches().reduce_motion;
    // The system is asked only when the preference is off, so turning the preference off can still
    // leave the flag on.
    if (!wanted && s.effects.system_animations_off) wanted = s.effects.system_animations_off();
    if (wanted == s.reduced_motion) return;
    s.reduced_motion = wanted;
    if (s.effects.redraw_all_windows) s.effects.redraw_all_windows();
}

}  // namespace shell::qt
