/*
 * Turns the file commands into calls on the files part, while Duplicate goes through the command
 * roads and opens a new tab from a shallow clone of the current picture. Save and Revert hand over
 * only the shown tab's id and do nothing without a tab.
 */
#include "corvel_app/editor/handlers/file_commands.h"

#include "l10n/files_texts.h"

namespace corvel_app::editor::handlers {

void open_command(FilesPart& files) {
    files.open_files_dialog();
}

void save_command(FilesPart& files, const DocumentTab* shown, bool save_as) {
    if (shown) files.save_document(shown->id, save_as);
}

void place_command(FilesPart& files) {
    files.place_files_dialog();
}

void revert_command(FilesPart& files, const DocumentTab* shown) {
    // A tab without a file is not asked about.
    if (shown) files.revert_document(shown->id);
}

void duplicate_command(CommandRoads& roads, std::string_view shown_name) {
    DocumentTab* tab = roads.current_tab();
    if (!tab) return;
    std::string name =
        l10n::fill_placeholders(l10n::files().name_copy, {{"name", std::string(shown_name)}});
    roads.add_new_picture(tab->document().shallow_clone(), std::move(name));
}

void quick_export_png_command(FilesPart& files) {
    files.export_document(ExportOptions{});
}

}  // namespace corvel_app::editor::handlers
