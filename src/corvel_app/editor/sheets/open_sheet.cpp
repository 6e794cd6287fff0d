// The editor's side of the sheets: one sheet at a time, and every close takes its previews off
// the canvas, so nothing the user never confirmed stays on show.
#include "corvel_app/editor/sheets/sheet.h"

namespace corvel_app::editor {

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

void Editor::release_preview_document() {
    release_in_background(services().executor, preview_document);
}

void Editor::release_preview_selection() {
    if (!preview_selection) return;
    release_in_background(services().executor, preview_selection);
    ++preview_selection_serial;
}

void Editor::open_sheet(std::shared_ptr<sheets::Sheet> opened) {
    if (!opened) return;
    if (sheet) close_sheet();
    sheet = opened;
    if (sheet_changed) sheet_changed();
    // The first preview starts once the sheet is the editor's, so its result finds it open.
    if (sheet == opened) opened->start();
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
}  // namespace

void Editor::close_sheet() {
    close_sheet_keeping(false);
}

void Editor::close_sheet_keeping(bool kept) {
    std::shared_ptr<sheets::Sheet> closing = std::move(sheet);
    sheet.reset();
    const bool had_document = preview_document.has_value();
    const bool had_selection = preview_selection.has_value();
    release_preview_document();
    release_preview_selection();
    ++preview_selection_serial;
    if (had_document || had_selection) hand_canvas_picture(std::nullopt);
    closing.reset();  // a preview still working is dropped with its sheet
    if (sheet_changed) sheet_changed();
    // One change for the close: the sheet, and the preview it took off the canvas or kept.
    changes_.announce(preview_end(kept, had_document, had_selection));
}

void Editor::confirm_sheet() {
    const bool previewing = preview_document || preview_selection;
    if (std::shared_ptr<sheets::Sheet> s = sheet) s->confirm(*this);
    close_sheet_keeping(previewing);
}

void Editor::cancel_sheet() {
    if (std::shared_ptr<sheets::Sheet> s = sheet) s->cancel(*this);
    close_sheet();
}

void Editor::set_preview_override(std::optional<raster::Document> document) {
    const bool had = preview_document.has_value();
    release_preview_document();
    preview_document = std::move(document);
    if (preview_document)
        refresh_canvas(std::nullopt, ChangeKind::preview_start);
    else
        refresh_canvas(std::nullopt, had ? ChangeKinds(ChangeKind::preview_stop) : ChangeKinds{});
}

void Editor::set_preview_selection(std::optional<Selection> selection) {
    const bool had = preview_selection.has_value();
    release_preview_selection();
    preview_selection = std::move(selection);
    ++preview_selection_serial;
    ChangeKinds k = ChangeKind::selection;
    if (preview_selection)
        k |= ChangeKind::preview_start;
    else if (had)
        k |= ChangeKind::preview_stop;
    refresh_canvas(std::nullopt, k);
}

void Editor::clear_preview_override() {
    if (!preview_document) return;
    release_preview_document();
    refresh_canvas(std::nullopt, ChangeKind::preview_stop);
}

}  // namespace corvel_app::editor
