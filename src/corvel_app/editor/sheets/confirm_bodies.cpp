// The confirm and cancel bodies reach the editor only through its public roads, so a sheet's
// Apply is the same step the menu command makes.
#include "corvel_app/editor/sheets/confirm_bodies.h"
#include "corvel_app/editor/layer_edit_ops.h"

#include "corvel_app/editor/selection_tools.h"
#include "corvel_app/editor/sheets/new_sheet.h"
#include "corvel_app/editor/sheets/open_sheet.h"
#include "l10n/canvas_tool_texts.h"
#include "l10n/sheet_texts.h"

namespace corvel_app::editor::sheets {

void create_from_new_sheet(Editor& editor, std::uint8_t background, std::uint32_t width,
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
            fill = editor.tool_state().second_colour();
            break;
        default:
            break;
    }
    editor.add_document_tab(create_new_picture(editor.tile_pool, width, height, ppi, fill),
                            new_picture_name(name) + ".psd", std::nullopt);
}

void cancel_sheet_preview(Editor& editor) {
    // Also without a preview the canvas redraws: what it shows is the tab's own picture again.
    const bool had = editor.preview_part().document.has_value();
    release_preview_document(editor);
    editor.refresh_canvas(std::nullopt,
                          had ? ChangeKinds(ChangeKind::preview_stop) : ChangeKinds{});
}

void export_from_sheet(Editor& editor, const ExportOptions& options) {
    export_document(editor, options);
}

void fill_from_sheet(Editor& editor, FillSource content, double percent) {
    fill_selection(editor, content, float(percent / 100));
}

void apply_colour_range_selection(Editor& editor, std::optional<Selection> selection) {
    release_preview_selection(editor);
    apply_selection_change(editor, std::string(l10n::canvas_tools().step_select),
                           std::move(selection));
}

void apply_refined_selection(Editor& editor, std::optional<Selection> selection) {
    release_preview_selection(editor);
    apply_selection_change(editor, std::string(l10n::sheets().refine_title), std::move(selection));
}

}  // namespace corvel_app::editor::sheets
