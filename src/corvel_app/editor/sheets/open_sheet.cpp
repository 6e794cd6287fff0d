// One sheet at a time; the close drops it with both previews, whichever road it took.
#include "corvel_app/editor/sheets/open_sheet.h"

#include "corvel_app/editor/refresh.h"
#include "corvel_app/editor/sheets/sheet.h"

namespace corvel_app::editor::sheets {

namespace {
// The value leaves `slot` now; whatever only it held is freed where the background work runs.
template <class T>
void release_in_background(ExecutorPort* executor, std::optional<T>& slot) {
    if (!slot) return;
    if (!executor) {
        slot.reset();
        return;
    }
    auto leaving = std::make_shared<std::optional<T>>(std::move(slot));
    slot.reset();
    executor->background([leaving] { leaving->reset(); });
}
}  // namespace

SheetsState& sheets_state(Editor& editor) {
    std::shared_ptr<SheetsState>& part = editor.sheets_part();
    if (!part) part = std::make_shared<SheetsState>();
    return *part;
}

std::shared_ptr<Sheet> shown_sheet(const Editor& editor) {
    const std::shared_ptr<SheetsState>& part = editor.sheets_part();
    return part ? part->shown : nullptr;
}

void set_sheet_changed(Editor& editor, std::function<void()> changed) {
    sheets_state(editor).changed = std::move(changed);
}

namespace {
void tell_host(Editor& editor) {
    if (SheetsState& state = sheets_state(editor); state.changed) state.changed();
}
}  // namespace

void release_preview_document(Editor& editor) {
    release_in_background(editor.services().executor, editor.preview_part().document);
}

void release_preview_selection(Editor& editor) {
    if (!editor.canvas_tools_part().preview_selection) return;
    release_in_background(editor.services().executor, editor.canvas_tools_part().preview_selection);
    ++editor.canvas_tools_part().preview_selection_serial;
}

void open_sheet(Editor& editor, std::shared_ptr<Sheet> opened) {
    if (!opened) return;
    SheetsState& state = sheets_state(editor);
    if (state.shown) close_sheet(editor);
    state.shown = opened;
    tell_host(editor);
    // The first preview starts once the sheet is the editor's, so its result finds it open.
    if (state.shown == opened) opened->start();
}

namespace {
// What the close of a sheet announces beside the sheet going: how its preview ended.
ChangeKinds preview_end(bool kept, bool document, bool selection) {
    ChangeKinds k = ChangeKind::window;
    if (kept) k |= ChangeKind::preview_commit;
    if (document) k |= ChangeKind::picture;
    if (selection) k |= ChangeKind::selection;
    if (!kept && (document || selection)) k |= ChangeKind::preview_stop;
    return k;
}

// The close of the sheet; `kept`: its preview became a step (Apply while it showed).
void close_sheet_keeping(Editor& editor, bool kept) {
    SheetsState& state = sheets_state(editor);
    std::shared_ptr<Sheet> closing = std::move(state.shown);
    state.shown.reset();
    // A first look shown alone is a preview's picture too.
    const bool had_document =
        editor.preview_part().document.has_value() || editor.canvas_show().sheet_look.has_value();
    const bool had_selection = editor.canvas_tools_part().preview_selection.has_value();
    drop_first_look(editor);
    release_preview_document(editor);
    release_preview_selection(editor);
    ++editor.canvas_tools_part().preview_selection_serial;
    if (had_document || had_selection) editor.hand_canvas_picture(std::nullopt);
    closing.reset();  // a preview still working is dropped with its sheet
    tell_host(editor);
    // One change for the close: the sheet, and the preview it took off the canvas or kept.
    editor.announce(preview_end(kept, had_document, had_selection));
}
}  // namespace

void close_sheet(Editor& editor) {
    close_sheet_keeping(editor, false);
}

void confirm_sheet(Editor& editor) {
    const bool previewing =
        editor.preview_part().document || editor.canvas_tools_part().preview_selection;
    if (std::shared_ptr<Sheet> s = shown_sheet(editor)) s->confirm(editor);
    close_sheet_keeping(editor, previewing);
}

void cancel_sheet(Editor& editor) {
    if (std::shared_ptr<Sheet> s = shown_sheet(editor)) s->cancel(editor);
    close_sheet(editor);
}

void set_preview_override(Editor& editor, std::optional<raster::Document> document) {
    const bool had =
        editor.preview_part().document.has_value() || editor.canvas_show().sheet_look.has_value();
    drop_first_look(editor);
    release_preview_document(editor);
    editor.preview_part().document = std::move(document);
    if (editor.preview_part().document)
        editor.refresh_canvas(std::nullopt, ChangeKind::preview_start);
    else
        editor.refresh_canvas(std::nullopt,
                              had ? ChangeKinds(ChangeKind::preview_stop) : ChangeKinds{});
}

void set_preview_selection(Editor& editor, std::optional<Selection> selection) {
    const bool had = editor.canvas_tools_part().preview_selection.has_value();
    release_preview_selection(editor);
    editor.canvas_tools_part().preview_selection = std::move(selection);
    ++editor.canvas_tools_part().preview_selection_serial;
    ChangeKinds k = ChangeKind::selection;
    if (editor.canvas_tools_part().preview_selection)
        k |= ChangeKind::preview_start;
    else if (had)
        k |= ChangeKind::preview_stop;
    editor.refresh_canvas(std::nullopt, k);
}

void clear_preview_override(Editor& editor) {
    if (!editor.preview_part().document && !editor.canvas_show().sheet_look) return;
    drop_first_look(editor);
    release_preview_document(editor);
    editor.refresh_canvas(std::nullopt, ChangeKind::preview_stop);
}

}  // namespace corvel_app::editor::sheets
