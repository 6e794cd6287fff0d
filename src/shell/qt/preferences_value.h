#pragma once
// The application-wide preferences value and the one step every change goes through: it
// applies language, appearance, interface mode and reduced motion at once, tells the
// observers, starts the save of the whole record and redraws every window.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace shell::qt {

// The fields the change step applies.
struct ShellSwitches {
    std::uint8_t appearance = 0;           // 0 system, 1 light, 2 dark
    std::optional<std::uint8_t> language;  // none follows the system
    bool advanced = false;
    bool reduce_motion = false;
};

class PreferencesValue {
  public:
    virtual ~PreferencesValue() = default;
    virtual ShellSwitches switches() const = 0;
    // False for a value of another record kind.
    virtual bool equals(const PreferencesValue& other) const = 0;
    // Starts the background write of a copy of the record.
    virtual void save() const = 0;
};

// The shell's fields of a record: the ShellPreferences inside the editor's Preferences, or the
// record itself when it holds them directly.
template <class Record>
const auto& shell_fields_of(const Record& r) {
    if constexpr (requires { r.shell_fields; })
        return r.shell_fields;
    else
        return r;
}

// A record type as a preferences value: `Record`'s shell fields (above) have appearance,
// language, advanced and reduce_motion, and it has an equality; `saver` writes a copy.
template <class Record>
class RecordValue final : public PreferencesValue {
  public:
    using Saver = std::function<void(const Record&)>;
    RecordValue(Record r, Saver saver) : record_(std::move(r)), saver_(std::move(saver)) {}
    const Record& record() const { return record_; }
    const Saver& saver() const { return saver_; }
    ShellSwitches switches() const override {
        const auto& s = shell_fields_of(record_);
        return {static_cast<std::uint8_t>(s.appearance), s.language, s.advanced, s.reduce_motion};
    }
    bool equals(const PreferencesValue& other) const override {
        auto* o = dynamic_cast<const RecordValue*>(&other);
        return o && o->record_ == record_;
    }
    void save() const override {
        if (saver_) saver_(record_);
    }

  private:
    Record record_;
    Saver saver_;
};

// The held value, or none before the start routine registers one.
std::shared_ptr<const PreferencesValue> held_preferences();
void register_preferences(std::shared_ptr<const PreferencesValue> value);

// What the change step calls on the rest of the program; the start routine installs the real
// ones, tests install recorders.
struct PreferenceEffects {
    std::function<int()> detect_system_language;
    std::function<void(std::uint8_t)> set_ui_language;
    std::function<void(std::uint8_t)> set_appearance_mode;
    std::function<void(bool)> set_interface_mode;
    std::function<bool()> system_animations_off;
    std::function<void()> redraw_all_windows;
};
void set_preference_effects(PreferenceEffects effects);
PreferenceEffects& preference_effects();

// Applies the change from the held value to `next`; a value equal to the held one does nothing.
void apply_shell_preferences_change(std::shared_ptr<const PreferencesValue> next);

// Changes the held record of type Record (a default one when none of that type is held).
template <class Record>
void update_preferences(const std::function<void(Record&)>& edit,
                        typename RecordValue<Record>::Saver default_saver = {}) {
    auto held = held_preferences();
    auto* value = dynamic_cast<const RecordValue<Record>*>(held.get());
    Record r = value ? value->record() : Record{};
    edit(r);
    apply_shell_preferences_change(std::make_shared<RecordValue<Record>>(
        std::move(r), value ? value->saver() : default_saver));
}

// Observers of the preferences value, called after each applied change.
void on_preferences_changed(std::function<void()> f);

// The reduced-motion flag: the preference, else the desktop's animation switch.
bool reduced_motion();
// Recomputes it; redraws every window when it changed.
void refresh_reduced_motion();

}  // namespace shell::qt
