// What the sheets' confirm and cancel buttons do to the editor: a new picture, the export, the
// fill, and a computed selection made the tab's; and the cancel that takes a preview off the
// canvas.
#include "corvel_app/editor/editor.h"
#include "corvel_app/editor/sheets/new_sheet.h"
#include "l10n/canvas_tool_texts.h"
#include "l10n/sheet_texts.h"

namespace corvel_app::editor {

void Editor::create_from_new_sheet(std::uint8_t background, std::uint32_t width,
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
            fill = tool_state().second_colour();
            break;
        default:
            break;
    }
    add_document_tab(sheets::create_new_picture(tile_pool, width, height, ppi, fill),
                     sheets::new_picture_name(name) + ".psd", std::nullopt);
}

void Editor::cancel_sheet_preview() {
    // Also without a preview the canvas redraws: what it shows is the tab's own picture again.
    const bool had = preview_document.has_value();
    release_preview_document();
    refresh_canvas(std::nullopt, had ? ChangeKinds(ChangeKind::preview_stop) : ChangeKinds{});
}

void Editor::export_from_sheet(const ExportOptions& options) {
    export_document(options);
}

void Editor::fill_from_sheet(FillSource content, double percent) {
    fill_selection(content, float(percent / 100));
}

void Editor::apply_colour_range_selection(std::optional<Selection> selection) {
    release_preview_selection();
    apply_selection_change(std::string(l10n::canvas_tools().step_select), std::move(selection));
}

void Editor::apply_refined_selection(std::optional<Selection> selection) {
    release_preview_selection();
    apply_selection_change(std::string(l10n::sheets().refine_title), std::move(selection));
}

}  // namespace corvel_app::editor
