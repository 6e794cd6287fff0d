#include "corvel_app/editor/commands/handlers.h"

namespace corvel_app::editor::commands {

const std::vector<std::pair<std::string_view, Handler>>& command_handlers() {
    static const auto table = [] {
        std::vector<std::pair<std::string_view, Handler>> t;
        add_edit_handlers(t);
        add_layer_handlers(t);
        add_select_handlers(t);
        add_image_handlers(t);
        add_view_handlers(t);
        return t;
    }();
    return table;
}

void commit_selection(Editor& editor, std::string label, std::optional<Selection> selection) {
    Editor::Tab* tab = editor.current_tab();
    if (!tab) return;
    const std::size_t steps = tab->steps.size(), current = tab->current_step;
    tab->replace_selection(std::move(label), std::move(selection), editor.now());
    if (tab->steps.size() == steps && tab->current_step == current) return;
    editor.preview_document.reset();
    editor.refresh_canvas(std::nullopt);
    editor.refresh_window();
}

}  // namespace corvel_app::editor::commands
