#include "corvel_app/editor/tasks/subject_tasks.h"

#include "corvel_app/editor/canvas_tools.h"
#include "corvel_app/editor/editor.h"
#include "corvel_app/editor/selection_tools.h"
#include "corvel_app/ops/masks.h"
#include "corvel_app/ops_live/subject.h"
#include "l10n/menu_texts.h"
#include "l10n/models_texts.h"
#include "l10n/tool_texts.h"
#include "shell/ml/store.h"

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

// Steps shared by both completions: the tab found and its flag cleared, the damaged-model
// report, and the check that the picture and the shown tab are still those of the start.
Editor::Tab* subject_result_tab(Editor& editor, const SubjectJobTicket& ticket) {
    Editor::Tab* tab = editor.tab_by_id(ticket.tab_id);
    if (!tab) return nullptr;
    editor.tab_work().of(tab->id).subject_job_running = false;
    shell::ml::report_damaged_subject_model();
    if (tab->edit_count != ticket.picture_changes || editor.current_tab() != tab) {
        editor.refresh_window();
        return nullptr;
    }
    return tab;
}

namespace {

// The ticket's tab when the result applies to it and a subject was found; no subject is said in
// a toast.
Editor::Tab* subject_found_tab(Editor& editor, const SubjectJobTicket& ticket,
                               const std::optional<Selection>& mask) {
    Editor::Tab* tab = subject_result_tab(editor, ticket);
    if (!tab || mask) return tab;
    show_toast(editor, plain_toast(with_paint_select(l10n::models_texts().no_subject)));
    editor.refresh_window();
    return nullptr;
}

}  // namespace

void finish_select_subject(Editor& editor, const SubjectJobTicket& ticket,
                           std::optional<Selection> mask) {
    Editor::Tab* tab = subject_found_tab(editor, ticket, mask);
    if (!tab) return;
    const l10n::ModelsTexts& t = l10n::models_texts();
    // Announced by the change itself, once the selection is the tab's.
    apply_selection_change(editor, std::string(t.select_subject_step), std::move(mask));
    show_toast(editor, plain_toast(with_paint_select(t.subject_selected)));
}

void finish_remove_background(Editor& editor, const SubjectJobTicket& ticket,
                              std::optional<Selection> mask) {
    Editor::Tab* tab = subject_found_tab(editor, ticket, mask);
    if (!tab) return;
    const l10n::ModelsTexts& t = l10n::models_texts();
    // The layer the user chose at the start; when it has gone since, nothing is masked.
    if (!ticket.layer_id || !raster::find_layer_by_id(tab->document(), *ticket.layer_id)) {
        editor.refresh_window();
        return;
    }
    raster::Document clone = tab->document().shallow_clone();
    ops::EditStatus status = ops::add_layer_mask(clone, *ticket.layer_id, std::move(*mask));
    if (!status.ok()) {
        show_toast(editor, plain_toast(std::string(ops::edit_refusal_text(status.error())), true));
        editor.refresh_window();
        return;
    }
    editor.commit_document(std::string(l10n::menu().remove_background), std::move(clone),
                           LayerAndSelection{tab->active_layer, std::nullopt}, std::nullopt);
    clear_tool_previews(editor);
    show_toast(editor, plain_toast(std::string(t.background_hidden)));
    editor.refresh_window();
}

}  // namespace tasks

}  // namespace corvel_app::editor
