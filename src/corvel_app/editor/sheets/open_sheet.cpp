// One sheet at a time; the close drops it with both previews, whichever road it took.
#include "corvel_app/editor/sheets/open_sheet.h"

#include "corvel_app/editor/refresh.h"
#include "corvel_app/editor/sheets/sheet.h"

namespace corvel_app::editor::sheets {

SheetsState& sheets_state(SheetHosting& editor) {
    std::shared_ptr<SheetsState>& part = editor.sheets_slot();
    if (!part) part = std::make_shared<SheetsState>();
    return *part;
}

std::shared_ptr<Sheet> shown_sheet(const SheetHosting& editor) {
    const std::shared_ptr<SheetsState>& part = editor.sheets_slot();
    return part ? part->shown : nullptr;
}

void set_sheet_changed(SheetHosting& editor, std::function<void()> changed) {
    sheets_state(editor).changed = std::move(changed);
}

namespace {
void tell_host(SheetHosting& editor) {
    if (SheetsState& state = sheets_state(editor); state.changed) state.changed();
}
}  // namespace

void release_preview_document(SheetHosting& editor) {
    editor.release_preview_picture();
}

void release_preview_selection(SheetHosting& editor) {
    editor.release_preview_selection();
}

void open_sheet(SheetHosting& editor, std::shared_ptr<Sheet> opened) {
    if (!opened) return;
    SheetsState& state = sheets_state(editor);
    if (state.shown) close_sheet(editor);
    state.shown = opened;
    tell_host(editor);
    // The first preview starts once the sheet is the editor's, so its result finds it open.
    if (state.shown == opened) opened->start();
}

namespace {
// The close of the sheet; `kept`: its preview became a step (Apply while it showed).
void close_sheet_keeping(SheetHosting& editor, bool kept) {
    SheetsState& state = sheets_state(editor);
    std::shared_ptr<Sheet> closing = std::move(state.shown);
    state.shown.reset();
    closing.reset();  // a preview still working is dropped with its sheet
    tell_host(editor);
    editor.end_sheet_previews(kept);
}
}  // namespace

void close_sheet(SheetHosting& editor) {
    close_sheet_keeping(editor, false);
}

void confirm_sheet(SheetHosting& editor) {
    const bool previewing = editor.preview_picture_shown() || editor.preview_selection_shown();
    if (std::shared_ptr<Sheet> s = shown_sheet(editor)) s->confirm();
    close_sheet_keeping(editor, previewing);
}

void cancel_sheet(SheetHosting& editor) {
    if (std::shared_ptr<Sheet> s = shown_sheet(editor)) s->cancel();
    close_sheet(editor);
}

void set_preview_override(SheetHosting& editor, std::optional<raster::Document> document) {
    editor.show_preview_picture(std::move(document));
}

void set_preview_selection(SheetHosting& editor, std::optional<Selection> selection) {
    editor.show_preview_selection(std::move(selection));
}

void clear_preview_override(SheetHosting& editor) {
    if (editor.preview_picture_shown()) editor.show_preview_picture(std::nullopt);
}

}  // namespace corvel_app::editor::sheets
