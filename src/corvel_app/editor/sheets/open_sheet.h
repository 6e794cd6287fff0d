#pragma once
// The editor's side of the sheets: the one sheet on show, the previews it puts on the canvas,
// and the opening and closing of it, as operations of the sheets host (editor/sheet_hosting.h).
// Every close takes the previews off the canvas, so nothing the user never confirmed stays on
// show. UI thread only.
#include "corvel_app/editor/sheet_hosting.h"
