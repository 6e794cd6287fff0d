// The openers of the export, new-picture, select-by-colour, load-selection, palette, shortcut
// and font sheets, and the pieces the export sheet takes from the export road.
#include "corvel_app/editor/sheets/picture_sheets.h"

#include <future>
#include <mutex>

#include "corvel_app/editor/sheets/export_sheet.h"
#include "corvel_app/editor/sheets/list_sheets.h"
#include "corvel_app/editor/sheets/new_sheet.h"
#include "corvel_app/editor/sheets/open_sheet.h"
#include "corvel_app/editor/sheets/selection_sheets.h"
#include "corvel_app/file_tasks/export_tasks.h"
#include "l10n/menu_texts.h"
#include "l10n/picture_sheet_texts.h"
#include "picture_io/heic.h"

namespace corvel_app::editor::sheets {

bool heic_export_available() {
    // The encoder probe loads a codec library; it must not hold up the window.
    static std::shared_future<bool> answer = std::async(std::launch::async, [] {
                                                 return picture_io::heic_encoding_available();
                                             }).share();
    return answer.wait_for(std::chrono::seconds(0)) == std::future_status::ready && answer.get();
}

EstimateEncoder export_estimate_encoder() {
    return [](raster::Document doc, ExportOptions o) {
        return corvel_app::file_tasks::export_size_task(
            std::move(doc),
            corvel_app::encode::ExportSettings{o.scale, o.background, o.quality, o.format});
    };
}

void PaletteSheet::set_query(std::string text) {
    query_ = std::move(text);
    changed();
}

std::optional<commands::Command> PaletteSheet::enter() {
    auto command = palette_enter(query_);
    if (!command) return std::nullopt;
    if (auto e = editor(); e && is_open()) close_sheet(*e);
    return command;
}

std::optional<commands::Command> PaletteSheet::run_row(std::size_t index) {
    auto r = rows();
    if (index >= r.size()) return std::nullopt;
    commands::Command command = r[index].command;
    if (auto e = editor(); e && is_open()) close_sheet(*e);
    return command;
}

std::string ShortcutSheet::title() const {
    return std::string(l10n::menu().keyboard_shortcuts);
}

std::string FontSheet::title() const {
    return std::string(l10n::picture_sheets().font_title);
}

void FontSheet::set_query(std::string text) {
    query_ = std::move(text);
    changed();
}

void FontSheet::choose(const std::string& family) {
    std::shared_ptr<Editor> e = editor();
    if (!e) return;
    const bool open = is_open();
    choose_font(*e, family);
    if (open) close_sheet(*e);
}

void open_export_sheet(SheetHosting& editor) {
    if (!editor.current_tab()) return;
    open_sheet(editor,
               std::make_shared<ExportSheet>(editor.sheet_editor(), editor.executor(),
                                             export_estimate_encoder(), heic_export_available()));
}

void open_new_sheet(SheetHosting& editor) {
    open_sheet(editor, std::make_shared<NewSheet>(editor.sheet_editor()));
}

void open_colour_range_sheet(SheetHosting& editor) {
    if (!editor.current_tab()) return;
    open_sheet(editor, std::make_shared<RangeSheet>(editor.sheet_editor(), editor.executor()));
}

void open_load_selection_sheet(SheetHosting& editor) {
    if (auto sheet = LoadSelectionSheet::make(editor)) open_sheet(editor, sheet);
}

void open_command_palette(SheetHosting& editor) {
    open_sheet(editor, std::make_shared<PaletteSheet>(editor.sheet_editor()));
}

void open_shortcut_sheet(SheetHosting& editor) {
    open_sheet(editor, std::make_shared<ShortcutSheet>(editor.sheet_editor()));
}

void open_font_sheet(SheetHosting& editor) {
    open_sheet(editor,
               std::make_shared<FontSheet>(editor.sheet_editor(), editor_font_families(editor)));
}

}  // namespace corvel_app::editor::sheets
