// The openers of the sheets this library holds. Each opens nothing when its command cannot run.
#include "corvel_app/editor/sheets/openers.h"

#include "corvel_app/editor/adjustments.h"
#include "corvel_app/editor/sheets/adjust_sheet.h"
#include "corvel_app/editor/sheets/colour_sheet.h"
#include "corvel_app/editor/sheets/fill_sheet.h"
#include "corvel_app/editor/sheets/filter_sheet.h"
#include "corvel_app/editor/sheets/num_sheet.h"
#include "corvel_app/editor/sheets/open_sheet.h"
#include "corvel_app/editor/sheets/refine_sheet.h"
#include "corvel_app/editor/sheets/style_sheet.h"

namespace corvel_app::editor::sheets {

void open_adjustment_sheet(SheetHosting& editor, std::uint8_t choice) {
    if (!editor.current_tab()) return;
    open_sheet(editor, std::make_shared<AdjustSheet>(editor.sheet_editor(),
                                                     adjustment_default_for_kind(choice)));
}

void open_filter_sheet(SheetHosting& editor, std::uint8_t filter_kind) {
    if (!editor.current_tab() || filter_kind >= ops::filters::filter_count) return;
    open_sheet(editor, std::make_shared<FilterSheet>(editor.sheet_editor(), filter_kind));
}

void open_refine_sheet(SheetHosting& editor) {
    DocumentTab* tab = editor.current_tab();
    // Without a picture a command does nothing, as every command does; without a selection
    // the refusal says what is missing.
    if (!tab) return;
    if (!tab->selection) return editor.refuse_sheet(ops::EditRefusal::select_area_first);
    const raster::Document& d = tab->document();
    open_sheet(editor, std::make_shared<RefineSheet>(
                           editor.sheet_editor(), *tab->selection,
                           raster::Rect{0, 0, std::int32_t(d.width), std::int32_t(d.height)}));
}

void open_fill_sheet(SheetHosting& editor) {
    open_sheet(editor, std::make_shared<FillSheet>(editor.sheet_editor()));
}

void open_color_sheet(SheetHosting& editor, bool main) {
    open_sheet(editor, std::make_shared<ColorSheet>(editor.sheet_editor(), main));
}

void open_num_sheet(SheetHosting& editor, std::uint8_t command) {
    const raster::Document* shown = editor.shown_picture();
    if (!shown || command >= num_command_count) return;
    const auto c = NumCommand(command);
    if (c >= NumCommand::feather_selection && c <= NumCommand::stroke &&
        !editor.current_tab()->selection)
        return editor.refuse_sheet(ops::EditRefusal::select_area_first);
    open_sheet(editor,
               std::make_shared<NumSheet>(editor.sheet_editor(), c, shown->width, shown->height));
}

void open_style_sheet(SheetHosting& editor) {
    if (!editor.current_tab()) return;
    open_sheet(editor, std::make_shared<StyleSheet>(editor.sheet_editor()));
}

}  // namespace corvel_app::editor::sheets
