#pragma once
// What Apply of the numeric sheet does to the editor.
#include "corvel_app/editor/sheet_hosting.h"
#include "corvel_app/editor/sheets/num_sheet.h"

namespace corvel_app::editor::sheets {

// Picture size, canvas size and turning run as step jobs ("Applying {step}…"); the others
// change the picture at once. One step, or a refusal.
void apply_num_command(SheetsHost& host, NumCommandArgs args);

}  // namespace corvel_app::editor::sheets
