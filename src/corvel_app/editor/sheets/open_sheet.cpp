// One sheet at a time; the close drops it with both previews, whichever road it took.
#include "corvel_app/editor/sheets/open_sheet.h"

#include "corvel_app/editor/refresh.h"
#include "corvel_app/editor/sheets/sheet.h"

namespace corvel_app::editor {

void SheetsHost::tell_sheet_view() {
    if (changed_) changed_();
}

void SheetsHost::open_sheet(std::shared_ptr<sheets::Sheet> opened) {
    if (!opened) return;
    if (shown_) close_sheet();
    shown_ = opened;
    tell_sheet_view();
    // The first preview starts once the sheet is the editor's, so its result finds it open.
    if (shown_ == opened) opened->start();
}

void SheetsHost::close_sheet_keeping(bool kept) {
    std::shared_ptr<sheets::Sheet> closing = std::move(shown_);
    shown_.reset();
    closing.reset();  // a preview still working is dropped with its sheet
    tell_sheet_view();
    hub_.end_sheet_previews(kept);
}

void SheetsHost::close_sheet() {
    close_sheet_keeping(false);
}

void SheetsHost::confirm_sheet() {
    // Apply's step, its previews' end and the sheet's close reach the views as one change, the
    // step of a stroke released just before, which lands first, with them.
    ChangeSignal::Hold hold = changes_.hold();
    hub_.finish_released_stroke();
    const bool previewing = hub_.preview_picture_shown() || hub_.preview_selection_shown();
    if (std::shared_ptr<sheets::Sheet> s = shown_) s->confirm();
    close_sheet_keeping(previewing);
}

void SheetsHost::cancel_sheet() {
    ChangeSignal::Hold hold = changes_.hold();
    if (std::shared_ptr<sheets::Sheet> s = shown_) s->cancel();
    close_sheet();
}

void SheetsHost::refuse_sheet(ops::EditRefusal refusal) {
    sticky_refusal(editing_, ops::edit_refusal_text(refusal));
}

void SheetsHost::set_preview_override(std::optional<raster::Document> document) {
    hub_.show_preview_picture(std::move(document));
}

void SheetsHost::set_preview_selection(std::optional<Selection> selection) {
    hub_.show_preview_selection(std::move(selection));
}

void SheetsHost::clear_preview_override() {
    if (hub_.preview_picture_shown()) hub_.show_preview_picture(std::nullopt);
}

}  // namespace corvel_app::editor
