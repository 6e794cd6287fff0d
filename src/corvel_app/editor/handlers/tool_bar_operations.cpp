/*
 * Connects the tool options bar to the open liquify, the current path and the subject model. One
 * function fills a table of callbacks the bar can query and set, the other turns a pressed
 * button's id into a call on the matching part.
 */
#include "corvel_app/editor/handlers/tool_bar_operations.h"

#include "corvel_app/editor/handlers/path_handlers.h"
#include "corvel_app/editor/liquify.h"
#include "corvel_app/editor/paths.h"
#include "models/availability.h"
#include "models/store/store.h"

namespace corvel_app::editor::handlers {

tasks::ToolOperations program_tool_operations() {
    // Starts from the editor's own table and replaces four entries; the rest stay as they came.
    tasks::ToolOperations ops = tasks::editor_tool_operations();
    ops.liquify = [](const CanvasTools& e) -> std::optional<tasks::LiquifyBrush> {
        const auto& liquify = e.held().liquify;
        if (!liquify) return std::nullopt;
        return tasks::LiquifyBrush{liquify->mode, liquify->brush_size, liquify->strength};
    };
    ops.set_liquify = [](CanvasTools& e, const tasks::LiquifyBrush& b) {
        e.set_liquify_brush(b.mode, b.size, b.strength);
    };
    ops.has_path = [](const CanvasTools& e) { return e.has_path_outline(); };
    ops.subject_model_installed = [] {
        // Asked afresh on each call, so the answer follows a model installed meanwhile.
        return models::model_is_installed(models::store::ml_catalogue().models,
                                          models::store::ml_models_folder(), "subject");
    };
    return ops;
}

void run_tool_bar_action(const ToolBarParts& parts, std::string_view id) {
    // Ids that match no liquify button fall through to the path handlers.
    if (id == "liquify-apply")
        parts.tools.apply_liquify();
    else if (id == "liquify-cancel")
        parts.tools.cancel_liquify();
    else if (id == "liquify-reset")
        parts.tools.reset_liquify();
    else
        run_path_control(parts.selection_paths, id);
}

}  // namespace corvel_app::editor::handlers
