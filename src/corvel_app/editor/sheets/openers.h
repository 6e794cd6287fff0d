#pragma once
// The openers of the adjustment, filter, refine edge, fill, colour, numeric and layer style
// sheets are the sheets host's (editor/sheet_hosting.h: open_adjustment_sheet …).
#include "corvel_app/editor/sheet_hosting.h"
