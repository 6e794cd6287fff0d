#pragma once
// The parts the inspector and its panels are built with, lent by a test's editor as the editor
// frame lends them: every part is the editor's own, and `alive` expires with it.
#include <memory>

#include "corvel_app/editor/editor.h"
#include "corvel_app/editor/handlers/handlers_state.h"
#include "corvel_app/editor/handlers/history_handlers.h"
#include "corvel_app/editor/panels/qt/inspector.h"

namespace test_support {

inline corvel_app::editor::panels::qt::PanelParts panel_parts(
    const std::shared_ptr<corvel_app::editor::Editor>& editor) {
    auto& e = *editor;
    return {.documents = e,
            .panels = e.panels_view_part(),
            .preferences = e,
            .layer_queue = e,
            .tool_options = e,
            .shown = e,
            .tab_panels = e.tab_panels(),
            .changes = e.changes(),
            .preview = e.preview_part(),
            .tool_state = e.tool_state(),
            .executor = e.services().executor,
            .set_active_layer = [&e](std::uint32_t id) { e.set_active_layer(id); },
            .thumbnails = editor,
            .alive = editor};
}

inline corvel_app::editor::panels::qt::InspectorParts inspector_parts(
    const std::shared_ptr<corvel_app::editor::Editor>& editor) {
    namespace handlers = corvel_app::editor::handlers;
    auto& e = *editor;
    const std::weak_ptr<const void> alive = editor;
    return {
        .panels = panel_parts(editor),
        .selection_paths = e.selection_paths_handle(),
        .history = {e, e, e, handlers::state(e), e.files_part(), e.changes(), e.services().toasts,
                    [&e, alive] { return alive.expired() ? nullptr : e.shown_work(); },
                    [&e, alive](std::size_t i) {
                        if (auto keep = alive.lock()) handlers::play_action(e, i);
                    },
                    [&e, alive](std::size_t i) {
                        if (auto keep = alive.lock()) handlers::run_action_on_folder(e, i);
                    }}};
}

}  // namespace test_support
