/*
 * Describes the editor's settings as data: a page is found by its key, and its rows carry the
 * functions that read and write one preference each. The two row builders turn a pointer to a
 * preference field into those functions, so a new setting needs only one more entry in a page's
 * list. Page titles are functions and follow the language when called, while row texts are copied
 * when the rows are built, so a language change calls for fresh rows.
 */
#include "corvel_app/editor/chrome/settings_pages.h"

#include "l10n/settings_texts.h"

namespace corvel_app::editor::chrome {

namespace {
std::string s(l10n::Text t) {
    return std::string(t);
}

// The field pointer is captured by value and the record comes in with each call, so a row holds no
// reference to any preferences and can be used with several records.
EditorSettingsRow switch_row(std::string id, l10n::Text title, l10n::Text hint,
                             bool shell::Preferences::*field) {
    EditorSettingsRow r;
    r.id = std::move(id);
    r.control = RowControl::Switch;
    r.title = s(title);
    r.explanation = s(hint);
    r.get = [field](const shell::Preferences& p) { return p.*field; };
    r.set = [field](shell::Preferences& p, bool on) { p.*field = on; };
    return r;
}

EditorSettingsRow dropdown_row(std::string id, l10n::Text title, l10n::Text hint,
                               std::uint32_t shell::Preferences::*field,
                               std::vector<std::uint32_t> options, l10n::Text unit) {
    EditorSettingsRow r;
    r.id = std::move(id);
    r.control = RowControl::Dropdown;
    r.title = s(title);
    r.explanation = s(hint);
    r.options = std::move(options);
    r.get_number = [field](const shell::Preferences& p) { return p.*field; };
    r.set_number = [field](shell::Preferences& p, std::uint32_t n) { p.*field = n; };
    // A copy of the unit text, owned by the function below, which outlives this call. For 25 it
    // puts "25" in place of the placeholder n.
    const std::string u(unit);
    r.option_text = [u](std::uint32_t n) {
        return l10n::fill_placeholders(u, {{"n", std::to_string(n)}});
    };
    return r;
}
}  // namespace

std::string_view settings_page_title_canvas() {
    return l10n::settings_texts().canvas_page;
}

std::string_view settings_page_title_performance() {
    return l10n::settings_texts().performance_page;
}

std::vector<EditorSettingsPage> editor_settings_pages() {
    return {{"Canvas", [] { return std::string(settings_page_title_canvas()); }, "icons/frame.svg"},
            {"Performance", [] { return std::string(settings_page_title_performance()); },
             "icons/gauge.svg"}};
}

std::vector<EditorSettingsRow> editor_settings_rows(std::string_view key) {
    const auto& t = l10n::settings_texts();
    using P = shell::Preferences;
    if (key == "Canvas")
        return {
            // The switch ids here are the ones set_canvas_switch looks up, so renaming one means
            // changing both. "grid-size" is a number and has no entry there.
            switch_row("brush-outline", t.brush_outline, t.brush_outline_hint, &P::brush_outline),
            switch_row("pixel-grid", t.pixel_grid, t.pixel_grid_hint, &P::pixel_grid),
            switch_row("smooth-zoom", t.smooth_zoom, t.smooth_zoom_hint, &P::smooth_zoom),
            dropdown_row("grid-size", t.grid_spacing, {}, &P::grid_size, {10, 20, 25, 50, 100, 200},
                         t.pixels_unit),
            switch_row("hints", t.tool_hints, t.tool_hints_hint, &P::hints),
            switch_row("backup", t.backup_on_save, t.backup_on_save_hint, &P::backup_on_save)};
    if (key == "Performance")
        return {dropdown_row("memory", t.memory_for_pictures, t.memory_for_pictures_hint,
                             &P::memory_gb, {1, 2, 3, 4, 6, 8, 12, 16}, t.gigabytes_unit)};
    return {};
}

}  // namespace corvel_app::editor::chrome
