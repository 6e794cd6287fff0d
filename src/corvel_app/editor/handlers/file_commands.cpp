#include "corvel_app/editor/handlers/file_commands.h"

namespace corvel_app::editor::handlers {

void open_command(Editor& editor) {
    editor.open_files_dialog();
}

void save_command(Editor& editor, bool save_as) {
    if (Editor::Tab* tab = editor.current_tab()) editor.save_document(tab->id, save_as);
}

void place_command(Editor& editor) {
    editor.place_files_dialog();
}

}  // namespace corvel_app::editor::handlers
