#include "corvel_app/editor/tasks/subject_tasks.h"

#include "corvel_app/editor/selection_paths_part.h"
#include "corvel_app/ops/masks.h"
#include "corvel_app/ops/refusal.h"
#include "corvel_app/ops_live/subject.h"
#include "l10n/menu_texts.h"
#include "l10n/models_texts.h"
#include "l10n/tool_texts.h"
#include "models/store/store.h"

namespace corvel_app::editor {

namespace {

tasks::SubjectSearch& search_slot() {
    static tasks::SubjectSearch search;
    return search;
}

// The toasts name the tool for painting a selection by the title the tool bar shows.
std::string with_paint_select(l10n::Text text) {
    return l10n::fill_placeholders(text, {{"tool", l10n::tools().name_paint_select}});
}

}  // namespace

namespace tasks {

ToastRequest plain_toast(std::string text, bool sticky) {
    ToastRequest t;
    t.text = std::move(text);
    t.sticky = sticky;
    return t;
}

void set_subject_search(SubjectSearch search) {
    search_slot() = std::move(search);
}

std::optional<Selection> subject_job(raster::Document document) {
    std::optional<Selection> mask =
        search_slot() ? search_slot()(document) : ops::run_subject_model(document);
    { raster::Document gone = std::move(document); }
    return mask;
}

// Steps shared by both completions: the tab found and its search ended, the damaged-model
// report, and the check that the picture and the shown tab are still those of the start.
DocumentTab* subject_result_tab(SubjectSearchPart& editor, const SubjectJobTicket& ticket,
                                bool result_follows) {
    DocumentTab* tab = editor.tab_by_id(ticket.tab_id);
    if (!tab) return nullptr;
    const bool applies = tab->edit_count == ticket.picture_changes && editor.current_tab() == tab;
    editor.end_subject_search(ticket.tab_id, applies && result_follows);
    models::store::report_damaged_subject_model();
    return applies ? tab : nullptr;
}

namespace {

// The ticket's tab when the result applies to it and a subject was found; no subject is said in
// a toast. `result_follows`: what the completion makes of a subject found.
DocumentTab* subject_found_tab(SubjectSearchPart& editor, const SubjectJobTicket& ticket,
                               const std::optional<Selection>& mask, bool result_follows) {
    DocumentTab* tab = subject_result_tab(editor, ticket, mask && result_follows);
    if (!tab || mask) return tab;
    editor.document_editing().notice(
        plain_toast(with_paint_select(l10n::models_texts().no_subject)));
    return nullptr;
}

}  // namespace

void finish_select_subject(SubjectSearchPart& editor, const SubjectJobTicket& ticket,
                           std::optional<Selection> mask) {
    DocumentTab* tab = subject_found_tab(editor, ticket, mask, true);
    if (!tab) return;
    const l10n::ModelsTexts& t = l10n::models_texts();
    // Announced by the change itself, once the selection is the tab's.
    editor.selection_paths().change_selection(std::string(t.select_subject_step), std::move(mask));
    editor.document_editing().notice(plain_toast(with_paint_select(t.subject_selected)));
}

void finish_remove_background(SubjectSearchPart& editor, const SubjectJobTicket& ticket,
                              std::optional<Selection> mask) {
    // The layer the user chose at the start; when it has gone since, nothing is masked.
    const DocumentTab* started = editor.tab_by_id(ticket.tab_id);
    const bool layer_kept = started && ticket.layer_id &&
                            raster::find_layer_by_id(started->document(), *ticket.layer_id);
    DocumentTab* tab = subject_found_tab(editor, ticket, mask, layer_kept);
    if (!tab || !layer_kept) return;
    DocumentEditing& document = editor.document_editing();
    const l10n::ModelsTexts& t = l10n::models_texts();
    raster::Document clone = tab->document().shallow_clone();
    ops::EditStatus status = ops::add_layer_mask(clone, *ticket.layer_id, std::move(*mask));
    if (!status.ok()) return sticky_refusal(document, ops::edit_refusal_text(status.error()));
    // The step and the previews' end announce themselves.
    document.commit_document(std::string(l10n::menu().remove_background), std::move(clone),
                             LayerAndSelection{tab->active_layer, std::nullopt}, std::nullopt);
    editor.canvas_tools().drop_tool_previews();
    document.notice(plain_toast(std::string(t.background_hidden)));
}

}  // namespace tasks

}  // namespace corvel_app::editor
