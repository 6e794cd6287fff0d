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

void Editor::close_sheet() {
    std::shared_ptr<sheets::Sheet> closing = std::move(sheet);
    sheet.reset();
    const bool had_preview = preview_document || preview_selection;
    release_preview_document();
    release_preview_selection();
    ++preview_selection_serial;
    if (had_preview) refresh_canvas(std::nullopt);
    closing.reset();  // a preview still working is dropped with its sheet
    if (sheet_changed) sheet_changed();
    redraw();
}

void Editor::confirm_sheet() {
    if (std::shared_ptr<sheets::Sheet> s = sheet) s->confirm(*this);
    close_sheet();
}

void Editor::cancel_sheet() {
    if (std::shared_ptr<sheets::Sheet> s = sheet) s->cancel(*this);
    close_sheet();
}

void Editor::set_preview_override(std::optional<raster::Document> document) {
    release_preview_document();
    preview_document = std::move(document);
    refresh_canvas(std::nullopt);
}

void Editor::set_preview_selection(std::optional<Selection> selection) {
    release_preview_selection();
    preview_selection = std::move(selection);
    ++preview_selection_serial;
    refresh_canvas(std::nullopt);
}

void Editor::clear_preview_override() {
    if (!preview_document) return;
    release_preview_document();
    refresh_canvas(std::nullopt);
}

}  // namespace corvel_app::editor
