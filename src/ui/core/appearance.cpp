/*
 * Builds the colour lists laid over the base theme, picks a language from the user's environment
 * and keeps two observable switches. Colours start from a mode's static list, and
 * append_accent_overrides puts the accent pairs behind it. For the language, environment strings
 * become a list of names in order of preference, and the first one l10n knows decides.
 * AppearanceModel leads both an explicit mode and a desktop change into apply_theme_mode, which
 * alone changes the dark flag and tells the theme observers.
 */
#include "ui/core/appearance.h"

#include <cstdlib>

#include "l10n/l10n.h"

namespace ui {

const std::vector<ColorPair>& theme_overrides_light() {
    // Built on the first call and kept until the program ends, so callers may hold on to the
    // returned reference.
    static const std::vector<ColorPair> v = {
        {"overlay", "#0000005c"},
        {"title_bar.background", "#f4f4f5"},
        {"title_bar.border", "#d9d9dc"},
        {"sidebar.background", "#f4f4f5"},
        {"sidebar.border", "#d9d9dc"},
        {"sidebar.accent.background", "#e4e4e7"},
        // Field labels and descriptions: 4.5:1 on the grey bars and side lists too.
        {"muted.foreground", "#66666f"}};
    return v;
}

const std::vector<ColorPair>& theme_overrides_dark() {
    static const std::vector<ColorPair> v = {{"overlay", "#0000007a"},
                                             {"background", "#1e1e20"},
                                             {"border", "#3a3a3d"},
                                             {"input.border", "#3a3a3d"},
                                             {"popover.background", "#28282b"},
                                             {"muted.background", "#323235"},
                                             {"accent.background", "#323235"},
                                             {"secondary.background", "#323235"},
                                             {"title_bar.background", "#2a2a2d"},
                                             {"title_bar.border", "#0e0e0f"},
                                             {"sidebar.background", "#2a2a2d"},
                                             {"sidebar.border", "#0e0e0f"},
                                             {"sidebar.accent.background", "#3a3a3e"},
                                             {"danger.background", "#e5484d"},
                                             {"danger.foreground", "#ffffff"},
                                             {"danger.hover.background", "#ec5d61"},
                                             {"danger.active.background", "#d13b40"},
                                             {"button.danger.background", "#e5484d"},
                                             {"button.danger.foreground", "#ffffff"},
                                             {"button.danger.hover.background", "#ec5d61"},
                                             {"button.danger.active.background", "#d13b40"},
                                             {"muted.foreground", "#a1a1aa"}};
    return v;
}

std::vector<ColorPair> append_accent_overrides(const std::vector<ColorPair>& base,
                                               const AccentTable& accent) {
    std::vector<ColorPair> out = base;
    // Views the text through `accent`, which outlives the call, and not through `out`, whose
    // elements may move as it grows. If the table names primary.background twice, the last one
    // counts.
    std::optional<std::string_view> caret;
    for (const auto& p : accent) {
        out.push_back(p);
        if (p.first == "primary.background") caret = p.second;
    }
    // Goes in last: a table with {"primary.background", "#3b82f6"} makes the list end in {"caret",
    // "#3b82f6"}.
    if (caret) out.emplace_back("caret", *caret);
    return out;
}

std::vector<ColorPair> theme_overrides(bool dark) {
    return append_accent_overrides(dark ? theme_overrides_dark() : theme_overrides_light(),
                                   default_accent_colors(dark));
}

const AccentPreset& accent_preset(int index) {
    static const AccentPreset presets[accent_preset_count] = {
        {"blue", 0x3b82f6},  {"violet", 0x8b5cf6}, {"pink", 0xe94b9b}, {"orange", 0xf2711c},
        {"amber", 0xe0a800}, {"green", 0x22a55a},  {"teal", 0x13a8a0}, {"slate", 0x6b7a90}};
    // The unsigned cast keeps a negative index inside the array: -1 becomes 4294967295, and modulo
    // 8 that is 7, "slate".
    return presets[unsigned(index) % accent_preset_count];
}

Hsla accent_preset_color(int index) {
    const std::uint32_t v = accent_preset(index).rgb;
    // Each cast keeps the low byte only, so 0x3b82f6 splits into 0x3b, 0x82 and 0xf6.
    return hsla_from_rgba8({std::uint8_t(v >> 16), std::uint8_t(v >> 8), std::uint8_t(v), 255});
}

int detect_system_language(const std::vector<std::string>& preferred) {
    for (const std::string& name : preferred) {
        // Without a separator find_first_of gives npos and the whole name is kept. A name that
        // starts with one, such as ".UTF-8", leaves an empty part and is skipped.
        std::string part = name.substr(0, name.find_first_of("-_.@"));
        if (part.empty()) continue;
        // Only A to Z are changed, by hand, so the result does not depend on the C locale.
        for (char& c : part)
            if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
        const int i = l10n::language_from_code(part);
        // A negative index means an unknown code; the search then goes on with the next preference
        // instead of falling back at once.
        if (i >= 0) return i;
    }
    return 0;
}

std::vector<std::string> preferred_languages_from_env(
    const std::function<const char*(const char*)>& getenv_fn) {
    std::vector<std::string> out;
    auto usable = [](std::string_view v) { return !v.empty() && v != "C" && v != "POSIX"; };
    const char* lc_all = getenv_fn("LC_ALL");
    const char* lc_messages = getenv_fn("LC_MESSAGES");
    const char* lang = getenv_fn("LANG");
    if (const char* language = getenv_fn("LANGUAGE")) {
        std::string_view l = language;
        // Empty pieces are passed over: "de::sk" gives "de" and "sk". The break on npos is needed
        // because npos + 1 is 0, which would remove nothing and loop forever.
        while (!l.empty()) {
            auto colon = l.find(':');
            std::string_view piece = l.substr(0, colon);
            if (usable(piece)) out.emplace_back(piece);
            if (colon == std::string_view::npos) break;
            l.remove_prefix(colon + 1);
        }
    }
    // All the usable values are added, not just the strongest, so a language unknown to l10n in
    // LC_ALL still lets LANG decide.
    for (const char* v : {lc_all, lc_messages, lang})
        if (v && usable(v)) out.emplace_back(v);
    return out;
}

int detect_system_language() {
    return detect_system_language(
        preferred_languages_from_env([](const char* n) { return std::getenv(n); }));
}

void AppearanceModel::set_appearance_mode(AppearanceMode mode) {
    mode_ = mode;
    has_mode_ = true;
    // Mode observers already see the new mode() here, but dark() still returns the old flag.
    for (auto& f : mode_observers_) f();
    const bool dark = mode == appearance_system ? system_dark_ : mode != appearance_light;
    // Applied without comparing to dark_, so theme observers run even when the flag stays the
    // same.
    apply_theme_mode(dark);
}

void AppearanceModel::follow_system_appearance(bool system_is_dark) {
    // Remembered even while a fixed mode is in force, so a later switch to system starts from the
    // desktop's latest state.
    system_dark_ = system_is_dark;
    const bool wanted =
        (!has_mode_ || mode_ == appearance_system) ? system_is_dark : mode_ != appearance_light;
    // Unlike set_appearance_mode, this stays silent when nothing changes, for example on a desktop
    // change under a fixed light mode.
    if (wanted != dark_) apply_theme_mode(wanted);
}

void AppearanceModel::apply_theme_mode(bool dark) {
    dark_ = dark;
    // Walks the live vector, so an observer must not register another one from inside its call.
    for (auto& f : theme_observers_) f(dark);
}

bool AdvancedMode::set(bool advanced) {
    // value_ starts empty, so the first set(false) is stored and reported although value() already
    // read false.
    if (value_ && *value_ == advanced) return false;
    value_ = advanced;
    for (auto& f : observers_) f(advanced);
    return true;
}

}  // namespace ui
