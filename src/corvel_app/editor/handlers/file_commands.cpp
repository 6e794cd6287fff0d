#include "corvel_app/editor/handlers/file_commands.h"

#include "l10n/files_texts.h"

namespace corvel_app::editor::handlers {

void open_command(Editor& editor) {
    open_files_dialog(editor);
}

void save_command(Editor& editor, bool save_as) {
    if (Editor::Tab* tab = editor.current_tab()) save_document(editor, tab->id, save_as);
}

void place_command(Editor& editor) {
    place_files_dialog(editor);
}

void revert_command(Editor& editor) {
    if (Editor::Tab* tab = editor.current_tab(); tab && tab->record.path)
        revert_document(editor, tab->id);
}

void duplicate_command(Editor& editor) {
    Editor::Tab* tab = editor.current_tab();
    if (!tab) return;
    std::string name =
        l10n::fill_placeholders(l10n::files().name_copy, {{"name", tab->record.name}});
    editor.add_document_tab(tab->document().shallow_clone(), std::move(name), std::nullopt);
}

void quick_export_png_command(Editor& editor) {
    export_document(editor, ExportOptions{});
}

}  // namespace corvel_app::editor::handlers
