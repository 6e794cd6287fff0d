// Select Subject and Remove Background: the starts, which hand a copy of the shown picture to
// the subject search in the background, and the resumes a download question or a download
// runs once it is over.
#include "corvel_app/editor/handlers/subject.h"

#include "corvel_app/editor/tasks/subject_tasks.h"
#include "l10n/models_texts.h"
#include "models/availability.h"
#include "models/store/store.h"

namespace corvel_app::editor::handlers {

namespace {

// One search at a time per tab, on a copy of the shown picture, when there is a background.
void start_subject_job(SubjectSearchPart& search, bool remove_background) {
    DocumentTab* tab = search.current_tab();
    if (!tab) return;
    ExecutorPort* executor = search.executor();
    if (!executor || !search.begin_subject_search(tab->id)) return;
    tasks::SubjectJobTicket ticket{tab->id, tab->edit_count, std::nullopt};
    if (remove_background) ticket.layer_id = tab->active_layer;
    // The copy shares the history's tiles, which nobody changes in place.
    raster::Document copy = tab->document().shallow_clone();
    std::weak_ptr<SubjectSearchPart> weak = search.weak_from_this();
    executor->background([executor, weak, ticket, remove_background,
                          copy = std::move(copy)]() mutable {
        std::optional<Selection> mask = tasks::subject_job(std::move(copy));
        executor->foreground([weak, ticket, remove_background, mask = std::move(mask)]() mutable {
            auto e = weak.lock();
            if (!e) return;
            if (remove_background)
                tasks::finish_remove_background(*e, ticket, std::move(mask));
            else
                tasks::finish_select_subject(*e, ticket, std::move(mask));
        });
    });
    if (models::model_is_installed(models::store::ml_catalogue().models,
                                   models::store::ml_models_folder(), "subject"))
        search.document_editing().notice(
            tasks::plain_toast(std::string(l10n::models_texts().looking_for_subject)));
}

}  // namespace

void start_select_subject(SubjectSearchPart& search) {
    start_subject_job(search, false);
}

void start_remove_background(SubjectSearchPart& search) {
    start_subject_job(search, true);
}

std::function<void(bool)> resume_select_subject(std::weak_ptr<SubjectSearchPart> search) {
    return [search](bool) {
        if (auto s = search.lock()) start_select_subject(*s);
    };
}

std::function<void(bool)> resume_remove_background(std::weak_ptr<SubjectSearchPart> search) {
    return [search](bool) {
        if (auto s = search.lock()) start_remove_background(*s);
    };
}

namespace {

void subject_command(SubjectSearchPart& search, const models::store::WindowRef& window,
                     bool remove_background) {
    // Nothing to look at, or a search of this picture under way: no question either.
    const DocumentTab* tab = search.current_tab();
    if (!tab || search.subject_search_running(tab->id)) return;
    const auto& catalogue = models::store::ml_catalogue().models;
    const bool installed =
        models::model_is_installed(catalogue, models::store::ml_models_folder(), "subject");
    std::weak_ptr<SubjectSearchPart> weak = search.weak_from_this();
    auto resume = remove_background ? resume_remove_background(weak) : resume_select_subject(weak);
    if (installed || !models::subject_model_supported_here(catalogue) ||
        !models::store::ml_models_folder()) {
        resume(installed);
        return;
    }
    // The user chose the download: when it fails, its sticky toast says why, and the built-in
    // method's own toast would cover it at once. A declined question still finds the subject.
    models::store::ask_model_download(
        "subject", window, [resume = std::move(resume)](bool arrived) {
            if (!arrived && models::store::model_download_failing("subject")) return;
            resume(arrived);
        });
}

}  // namespace

void select_subject_command(SubjectSearchPart& search, const models::store::WindowRef& window) {
    subject_command(search, window, false);
}

void remove_background_command(SubjectSearchPart& search, const models::store::WindowRef& window) {
    subject_command(search, window, true);
}

}  // namespace corvel_app::editor::handlers
