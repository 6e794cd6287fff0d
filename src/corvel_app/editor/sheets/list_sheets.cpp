/*
 * Works out the rows that the palette, shortcut card and font sheets show. Palette rows and the
 * Enter command come from the same catalogue search, so they agree for the same query. Font names
 * are copied out of the font context, sorted once and kept by the host; each typed query then only
 * filters that shared list, which the filter expects to be sorted already.
 */
#include "corvel_app/editor/sheets/list_sheets.h"

#include <algorithm>

#include "corvel_app/editor/sheets/open_sheet.h"
#include "l10n/menu_texts.h"
#include "l10n/picture_sheet_texts.h"
#include "text_engine/font_context.h"
#include "ui/core/text_format.h"

namespace corvel_app::editor::sheets {

std::vector<commands::PaletteEntry> palette_rows(std::string_view query) {
    return commands::command_catalogue(query);
}

std::optional<commands::Command> palette_enter(std::string_view query) {
    auto rows = commands::command_catalogue(query);
    if (rows.empty()) return std::nullopt;
    return rows.front().command;
}

namespace {

// Changes only the bytes a to z, so other UTF-8 bytes and signs such as "[ ]" pass through whole.
std::string upper_ascii(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return out;
}

ShortcutRow shortcut_row(l10n::Text label, std::string_view key) {
    // A hyphen marks a key combination: "secondary-o" is formatted for display and gets a key cap,
    // while "tab" has none and becomes plain "TAB".
    if (key.find('-') != std::string_view::npos)
        return {std::string(label), ui::format_keystroke(key), true};
    return {std::string(label), upper_ascii(key), false};
}

}  // namespace

std::vector<ShortcutRow> shortcut_rows() {
    const auto& m = l10n::menu();
    const auto& t = l10n::picture_sheets();
    // The number of rows here has to stay equal to fixed_shortcut_count in the header.
    std::vector<ShortcutRow> rows{
        shortcut_row(t.key_open, "secondary-o"),
        shortcut_row(m.save, "secondary-s"),
        shortcut_row(t.key_export, "secondary-shift-e"),
        shortcut_row(m.undo, "secondary-z"),
        shortcut_row(m.redo, "secondary-shift-z"),
        shortcut_row(m.select_all, "secondary-a"),
        shortcut_row(m.deselect, "secondary-d"),
        shortcut_row(m.invert_selection, "secondary-shift-i"),
        shortcut_row(m.new_layer, "secondary-shift-n"),
        shortcut_row(m.duplicate_layer, "secondary-j"),
        shortcut_row(m.merge_down, "secondary-e"),
        shortcut_row(m.free_transform, "secondary-t"),
        shortcut_row(m.fit_screen, "secondary-0"),
        shortcut_row(m.actual_pixels, "secondary-1"),
        shortcut_row(t.key_brush_size, "[ ]"),
        shortcut_row(t.key_swap, "x"),
        shortcut_row(t.key_black_white, "d"),
        shortcut_row(m.toggle_panels, "tab"),
        shortcut_row(t.key_move_view, "space"),
        shortcut_row(t.key_levels, "secondary-l"),
        shortcut_row(t.key_curves, "secondary-m"),
        shortcut_row(t.key_hue, "secondary-u"),
    };
    std::vector<char> letters;
    for (const tools::ToolTraits& tool : tools::tool_table()) {
        const ToolInfo info = tool_info(tool.tool);
        // Tools may share a letter; the first in table order gives the row its name, so reordering
        // the table can change the card.
        if (std::find(letters.begin(), letters.end(), info.shortcut) != letters.end()) continue;
        letters.push_back(info.shortcut);
        rows.push_back({std::string(info.name), std::string(1, info.shortcut), false});
    }
    return rows;
}

std::vector<std::string> sorted_font_families(std::vector<std::string> names) {
    std::vector<std::pair<std::string, std::string>> keyed;
    keyed.reserve(names.size());
    for (std::string& n : names) {
        // The key is made in its own statement because the next one moves the name away.
        std::string key = commands::lower_case(n);
        keyed.emplace_back(std::move(key), std::move(n));
    }
    // A prefix sorts first, as std::string's comparison has it.
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::string> out;
    out.reserve(keyed.size());
    // Searches all of the output, not just the last entry: "Arial", "arial", "Arial" share one key
    // and stay in that order, so the equal names are not neighbours. The result is "Arial",
    // "arial".
    for (auto& [key, name] : keyed)
        if (std::find(out.begin(), out.end(), name) == out.end()) out.push_back(std::move(name));
    return out;
}

std::vector<std::string> installed_font_families() {
    std::vector<std::string> names;
    {
        // The inner block ends the lease before the sorting starts.
        text_engine::FontContextLease lease;
        names = lease->collection.family_names();
    }
    return sorted_font_families(std::move(names));
}

std::vector<std::string> font_rows(const std::vector<std::string>& families,
                                   std::string_view query) {
    const std::string q = commands::lower_case(query);
    std::vector<std::string> out;
    for (const std::string& name : families) {
        if (out.size() >= font_row_limit) break;
        // An empty query takes every family up to the limit without lower-casing the names.
        if (q.empty() || commands::lower_case(name).find(q) != std::string::npos)
            out.push_back(name);
    }
    return out;
}

void choose_font(SheetHosting& editor, std::string family) {
    editor.choose_text_font(std::move(family));
}

}  // namespace corvel_app::editor::sheets

namespace corvel_app::editor {

// The list is built at the first call and reused afterwards, so fonts installed later do not
// appear in it. Callers share ownership, which lets an open sheet keep its list.
std::shared_ptr<const std::vector<std::string>> SheetsHost::editor_font_families() {
    if (!font_families_)
        font_families_ =
            std::make_shared<const std::vector<std::string>>(sheets::installed_font_families());
    return font_families_;
}

}  // namespace corvel_app::editor
