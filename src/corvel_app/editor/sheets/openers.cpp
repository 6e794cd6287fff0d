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

namespace corvel_app::editor {

using namespace sheets;

// These openers test what a command needs, build its sheet around a weak pointer to the host and
// hand it to open_sheet(), which closes the sheet on show before taking the new one. A failed test
// returns before that call, so a sheet already open stays open. The refine and numeric openers
// also report a missing selection through refuse_sheet(); the fill and colour openers test nothing
// and open over an empty editor too.
void SheetsHost::open_adjustment_sheet(std::uint8_t choice) {
    if (!editing_.current_tab()) return;
    open_sheet(
        std::make_shared<AdjustSheet>(weak_from_this(), adjustment_default_for_kind(choice)));
}

void SheetsHost::open_filter_sheet(std::uint8_t filter_kind) {
    // The kind is tested against the filter count before a sheet is built on it; the first kind
    // refused is filter_count itself.
    if (!editing_.current_tab() || filter_kind >= ops::filters::filter_count) return;
    open_sheet(std::make_shared<FilterSheet>(weak_from_this(), filter_kind));
}

void SheetsHost::open_refine_sheet() {
    DocumentTab* tab = editing_.current_tab();
    // Without a picture a command does nothing, as every command does; without a selection
    // the refusal says what is missing.
    if (!tab) return;
    if (!tab->selection) return refuse_sheet(ops::EditRefusal::select_area_first);
    const raster::Document& d = tab->document();
    // The bounds are the whole picture from its top left corner: 800 by 600 pixels gives {0, 0,
    // 800, 600}.
    open_sheet(std::make_shared<RefineSheet>(
        weak_from_this(), *tab->selection,
        raster::Rect{0, 0, std::int32_t(d.width), std::int32_t(d.height)}));
}

void SheetsHost::open_fill_sheet() {
    open_sheet(std::make_shared<FillSheet>(weak_from_this()));
}

void SheetsHost::open_color_sheet(bool main) {
    open_sheet(std::make_shared<ColorSheet>(weak_from_this(), main));
}

void SheetsHost::open_num_sheet(std::uint8_t command) {
    const raster::Document* shown = hub_.shown_picture();
    if (!shown || command >= num_command_count) return;
    // The cast comes after the range test above, so the comparisons below see a declared command.
    const auto c = NumCommand(command);
    // This compares places in the enumeration: a command declared between feather_selection and
    // stroke, both ends included, needs a selection. Moving or inserting an enumerator there
    // changes which commands are refused.
    if (c >= NumCommand::feather_selection && c <= NumCommand::stroke &&
        !editing_.current_tab()->selection)
        return refuse_sheet(ops::EditRefusal::select_area_first);
    open_sheet(std::make_shared<NumSheet>(weak_from_this(), c, shown->width, shown->height));
}

void SheetsHost::open_style_sheet() {
    if (!editing_.current_tab()) return;
    open_sheet(std::make_shared<StyleSheet>(weak_from_this()));
}

}  // namespace corvel_app::editor
