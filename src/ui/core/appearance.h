#pragma once
// The interface's application-wide switches: light, dark or system appearance with the
// program's theme colours, the accent presets, the Simple/Advanced flag and the language
// detection. Qt-free: the view layer applies what these models decide.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/core/palette.h"

namespace ui {

// 0 system, 1 light, 2 dark; any other value behaves as dark.
using AppearanceMode = std::uint8_t;
inline constexpr AppearanceMode appearance_system = 0;
inline constexpr AppearanceMode appearance_light = 1;
inline constexpr AppearanceMode appearance_dark = 2;

// The program's own colours over the base theme, without the accent pairs.
const std::vector<ColorPair>& theme_overrides_light();
const std::vector<ColorPair>& theme_overrides_dark();

// The base list, the accent table's six pairs, and ("caret", primary.background) when present.
std::vector<ColorPair> append_accent_overrides(const std::vector<ColorPair>& base,
                                               const AccentTable& accent);

// The full override list of a mode: its base list with its built-in accent table.
std::vector<ColorPair> theme_overrides(bool dark);

struct AccentPreset {
    std::string_view name;
    std::uint32_t rgb;
};
inline constexpr int accent_preset_count = 8;
const AccentPreset& accent_preset(int index);
// The preset's colour with alpha 1; the index is taken modulo the preset count.
Hsla accent_preset_color(int index);

// The first of the preferred language names ("de-AT", "sk_SK", "ro.UTF-8", "fr@euro") that
// names one of the seven languages, cut at the first - _ . @ and lower-cased; 0 (English)
// when none does.
int detect_system_language(const std::vector<std::string>& preferred);
// The preferred languages of the user's environment: LANGUAGE (a colon list), then LC_ALL,
// LC_MESSAGES, LANG; "C" and "POSIX" name no language.
std::vector<std::string> preferred_languages_from_env(
    const std::function<const char*(const char*)>& getenv_fn);
int detect_system_language();

// The appearance global and the theme's dark flag. Observers run after every change of the
// mode (also to the same value) and after every change of the dark flag.
class AppearanceModel {
  public:
    AppearanceMode mode() const { return mode_; }
    bool has_mode() const { return has_mode_; }
    bool dark() const { return dark_; }
    bool system_dark() const { return system_dark_; }

    // Stores the mode and applies the matching dark flag; system follows `system_dark()`.
    void set_appearance_mode(AppearanceMode mode);
    // The desktop's appearance changed: only system (or no mode yet) follows it.
    void follow_system_appearance(bool system_is_dark);

    using Observer = std::function<void()>;
    // Called after the mode was set (before the theme is re-applied).
    void on_mode(Observer f) { mode_observers_.push_back(std::move(f)); }
    // Called whenever the theme is (re-)applied, with its dark flag.
    void on_theme(std::function<void(bool)> f) { theme_observers_.push_back(std::move(f)); }

  private:
    void apply_theme_mode(bool dark);
    AppearanceMode mode_ = appearance_system;
    bool has_mode_ = false;
    bool dark_ = false;
    bool system_dark_ = false;
    std::vector<Observer> mode_observers_;
    std::vector<std::function<void(bool)>> theme_observers_;
};

// The Simple (false) or Advanced (true) mode; a set to the current value does nothing.
class AdvancedMode {
  public:
    bool value() const { return value_.value_or(false); }
    // True when the value changed (observers ran, windows should redraw).
    bool set(bool advanced);
    void on_change(std::function<void(bool)> f) { observers_.push_back(std::move(f)); }

  private:
    std::optional<bool> value_;
    std::vector<std::function<void(bool)>> observers_;
};

}  // namespace ui
