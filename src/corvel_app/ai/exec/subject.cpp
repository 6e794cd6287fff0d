// Select Subject for an assistant: the search runs in the background on a copy of the picture,
// the call stays open meanwhile, and the result becomes one step only when the picture in view
// is still the one it was made from, unchanged.
#include "corvel_app/ai/exec/edit_frame.h"
#include "corvel_app/editor/tasks/subject_tasks.h"
#include "l10n/menu_texts.h"
#include "l10n/models_texts.h"
#include "models/availability.h"
#include "models/store/store.h"

namespace corvel_app::ai::exec::frame {

namespace {

void finish(AiEditing& ed, const editor::tasks::SubjectJobTicket& ticket,
            ai_connect::tools::ToolReply reply, const std::string& method,
            std::optional<editor::Selection> mask) {
    // A closed, changed or hidden picture: the reply goes unanswered, which tells the
    // assistant the user did not let it finish.
    DocumentTab* tab = editor::tasks::subject_result_tab(ed.subject_editing(), ticket);
    if (!tab) return;
    if (mask && mask->content_bounds().empty()) mask.reset();
    if (!mask) {
        // Named with its namespace: the editor's own refuse_edit answers nothing.
        reply.send(frame::refuse_edit(ed, ops::EditRefusal::nothing_to_change));
        return;
    }
    commit_ai_step(ed, *tab, l10n::models_texts().select_subject_step,
                   tab->document().shallow_clone(), {tab->active_layer, std::move(mask)},
                   editor::IntRect{0, 0, 1, 1});
    reply.send(output(method));
}

}  // namespace

ai_connect::tools::AiToolResult prepare_select_subject(AiEditing& ed) {
    return prepared_edit(
        ed, std::string(l10n::menu().select_subject),
        [](AiEditing& ed, DocumentTab& tab, ai_connect::tools::ToolReply& reply) {
            const bool model = models::model_is_installed(
                models::store::ml_catalogue().models, models::store::ml_models_folder(), "subject");
            std::string method =
                model ? "Selected with the subject model downloaded to this computer."
                      : "Selected with the simpler edge-colour method; this computer has no "
                        "built-in subject recognition.";
            if (!ed.subject_editing().begin_subject_search(tab.id)) {
                reply.send(tool_error(ai_connect::tools::ToolErrorCode::Failed,
                                      "Select Subject is already looking for the subject; try "
                                      "again in a moment."));
                return;
            }
            const editor::tasks::SubjectJobTicket ticket{tab.id, tab.edit_count, std::nullopt};
            // The copy shares the history's tiles, which nobody changes in place.
            raster::Document copy = tab.document().shallow_clone();
            editor::ExecutorPort* executor = ed.executor();
            if (!executor) {  // a window without a background: the search runs here
                finish(ed, ticket, reply, method, editor::tasks::subject_job(std::move(copy)));
                return;
            }
            executor->background([executor, weak = ed.ai_editing_handle(), ticket, reply,
                                  method = std::move(method), copy = std::move(copy)]() mutable {
                auto mask = editor::tasks::subject_job(std::move(copy));
                executor->foreground([weak, ticket, reply = std::move(reply),
                                      method = std::move(method),
                                      mask = std::move(mask)]() mutable {
                    if (auto ed = weak.lock())
                        finish(*ed, ticket, std::move(reply), method, std::move(mask));
                });
            });
        });
}

}  // namespace corvel_app::ai::exec::frame
