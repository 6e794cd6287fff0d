// The confirm and cancel bodies reach the editor only through its public roads, so a sheet's
// Apply is the same step the menu command makes.
#include "corvel_app/editor/sheets/confirm_bodies.h"

#include "corvel_app/editor/sheets/new_sheet.h"
#include "corvel_app/editor/sheets/open_sheet.h"
#include "l10n/canvas_tool_texts.h"
#include "l10n/sheet_texts.h"

namespace corvel_app::editor::sheets {

void create_from_new_sheet(SheetHosting& editor, std::uint8_t background, std::uint32_t width,
                           std::uint32_t height, double ppi, std::string_view name) {
    // The second colour as it is at the confirm, not as it was when the sheet opened.
    std::optional<RgbColour> fill;
    switch (background) {
        case 0:
            fill = RgbColour{1, 1, 1};
            break;
        case 1:
            fill = RgbColour{0, 0, 0};
            break;
        case 3:
            fill = editor.working_colour(false);
            break;
        default:
            break;
    }
    editor.add_new_picture(create_new_picture(editor.picture_tiles(), width, height, ppi, fill),
                           new_picture_name(name) + ".psd");
}

void cancel_sheet_preview(SheetHosting& editor) {
    // Also without a preview the canvas redraws: what it shows is the tab's own picture again.
    editor.show_preview_picture(std::nullopt);
}

void export_from_sheet(SheetHosting& editor, const ExportOptions& options) {
    editor.export_picture(options);
}

void fill_from_sheet(SheetHosting& editor, FillSource content, double percent) {
    editor.fill_selected_area(content, float(percent / 100));
}

void apply_colour_range_selection(SheetHosting& editor, std::optional<Selection> selection) {
    editor.release_preview_selection();
    editor.change_selection(std::string(l10n::canvas_tools().step_select), std::move(selection));
}

void apply_refined_selection(SheetHosting& editor, std::optional<Selection> selection) {
    editor.release_preview_selection();
    editor.change_selection(std::string(l10n::sheets().refine_title), std::move(selection));
}

}  // namespace corvel_app::editor::sheets
