#pragma once
// The openers of the export, new-picture, select-by-colour, load-selection, palette, shortcut
// and font sheets are the sheets host's (editor/sheet_hosting.h: open_export_sheet …). Each
// opens nothing when its command cannot run (export, select by colour and load selection need
// a shown picture).
#include "corvel_app/editor/sheet_hosting.h"
