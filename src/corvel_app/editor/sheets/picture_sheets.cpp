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

// Feeds and opens the export, new-picture, selection, palette, shortcut and font sheets. The HEIC
// probe and the estimate encoder supply the export sheet, which gets both when it opens. The
// palette methods close their sheet first and return the command, so that the caller runs it with
// the sheet already gone, while FontSheet::choose() applies the font itself and then closes. The
// openers at the end pass the finished sheets to open_sheet().
bool heic_export_available() {
    // The encoder probe loads a codec library; it must not hold up the window.
    static std::shared_future<bool> answer = std::async(std::launch::async, [] {
                                                 return picture_io::heic_encoding_available();
                                             }).share();
    // A wait of zero seconds only asks whether the probe has ended, so get() never blocks here.
    // Until then the answer is false, as it normally is for the call that starts the probe; later
    // calls read the same shared result.
    return answer.wait_for(std::chrono::seconds(0)) == std::future_status::ready && answer.get();
}

EstimateEncoder export_estimate_encoder() {
    return [](raster::Document doc, ExportOptions o) {
        // The document is moved into the task, not copied again. The settings are given by
        // position, so this order must match that of ExportSettings.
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
    // Without a match the sheet stays open and the query is kept.
    if (!command) return std::nullopt;
    if (auto h = host(); h && is_open()) h->close_sheet();
    return command;
}

std::optional<commands::Command> PaletteSheet::run_row(std::size_t index) {
    auto r = rows();
    if (index >= r.size()) return std::nullopt;
    // The command is copied out before the close, which drops the host's pointer to this sheet;
    // nothing after the close reads a member.
    commands::Command command = r[index].command;
    if (auto h = host(); h && is_open()) h->close_sheet();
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
    std::shared_ptr<SheetsHost> h = host();
    if (!h) return;
    // Read before choose_font() runs, so the close depends on the sheet having been open when the
    // font was picked.
    const bool open = is_open();
    choose_font(h->hub(), family);
    if (open) h->close_sheet();
}

}  // namespace corvel_app::editor::sheets

namespace corvel_app::editor {

using namespace sheets;

void SheetsHost::open_export_sheet() {
    if (!editing_.current_tab()) return;
    // HEIC support is asked once per opening: a sheet opened while the probe still runs is built
    // with false.
    open_sheet(std::make_shared<ExportSheet>(weak_from_this(), executor(),
                                             export_estimate_encoder(), heic_export_available()));
}

void SheetsHost::open_new_sheet() {
    open_sheet(std::make_shared<NewSheet>(weak_from_this()));
}

void SheetsHost::open_colour_range_sheet() {
    if (!editing_.current_tab()) return;
    open_sheet(std::make_shared<RangeSheet>(weak_from_this(), executor()));
}

void SheetsHost::open_load_selection_sheet() {
    // A null sheet from make() opens nothing and leaves the one on show alone.
    if (auto sheet = LoadSelectionSheet::make(*this)) open_sheet(sheet);
}

void SheetsHost::open_command_palette() {
    open_sheet(std::make_shared<PaletteSheet>(weak_from_this()));
}

void SheetsHost::open_shortcut_sheet() {
    open_sheet(std::make_shared<ShortcutSheet>(weak_from_this()));
}

void SheetsHost::open_font_sheet() {
    open_sheet(std::make_shared<FontSheet>(weak_from_this(), editor_font_families()));
}

}  // namespace corvel_app::editor
