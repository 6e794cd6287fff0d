// The openers of the sheets this library holds. Each opens nothing when its command cannot run.
#include "corvel_app/editor/adjustments.h"
#include "corvel_app/editor/sheets/adjust_sheet.h"
#include "corvel_app/editor/sheets/colour_sheet.h"
#include "corvel_app/editor/sheets/fill_sheet.h"
#include "corvel_app/editor/sheets/filter_sheet.h"
#include "corvel_app/editor/sheets/num_sheet.h"
#include "corvel_app/editor/sheets/refine_sheet.h"
#include "corvel_app/editor/sheets/style_sheet.h"

namespace corvel_app::editor {

void Editor::open_adjustment_sheet(std::uint8_t choice) {
    if (!current_tab()) return;
    open_sheet(std::make_shared<sheets::AdjustSheet>(weak_from_this(),
                                                     adjustment_default_for_kind(choice)));
}

void Editor::open_filter_sheet(std::uint8_t filter_kind) {
    if (!current_tab() || filter_kind >= ops::filters::filter_count) return;
    open_sheet(std::make_shared<sheets::FilterSheet>(weak_from_this(), filter_kind));
}

void Editor::open_refine_sheet() {
    Tab* tab = current_tab();
    // Without a picture a command does nothing, as every command does; without a selection
    // the refusal says what is missing.
    if (!tab) return;
    if (!tab->selection) return show_refusal(ops::EditRefusal::select_area_first);
    const raster::Document& d = tab->document();
    open_sheet(std::make_shared<sheets::RefineSheet>(
        weak_from_this(), *tab->selection,
        raster::Rect{0, 0, std::int32_t(d.width), std::int32_t(d.height)}));
}

void Editor::open_fill_sheet() {
    open_sheet(std::make_shared<sheets::FillSheet>(weak_from_this()));
}

void Editor::open_color_sheet(bool main) {
    open_sheet(std::make_shared<sheets::ColorSheet>(weak_from_this(), main));
}

void Editor::open_num_sheet(std::uint8_t command) {
    using sheets::NumCommand;
    const raster::Document* shown = shown_document();
    if (!shown || command >= sheets::num_command_count) return;
    const auto c = NumCommand(command);
    if (c >= NumCommand::feather_selection && c <= NumCommand::stroke && !current_tab()->selection)
        return show_refusal(ops::EditRefusal::select_area_first);
    open_sheet(
        std::make_shared<sheets::NumSheet>(weak_from_this(), c, shown->width, shown->height));
}

void Editor::open_style_sheet() {
    if (!current_tab()) return;
    open_sheet(std::make_shared<sheets::StyleSheet>(weak_from_this()));
}

}  // namespace corvel_app::editor
