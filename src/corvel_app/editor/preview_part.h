#pragma once
// The live preview a sheet puts on the canvas in place of the shown tab's document while it is
// open (a filter, an adjustment, a resize). The canvas shows it until the sheet closes or the
// start screen comes up; the selection shown with it is the canvas tools' preview selection.
// UI thread only.
#include <optional>

#include "raster/document.h"

namespace corvel_app::editor {

struct PreviewPart {
    std::optional<raster::Document> document;  // none: the tab's own document shows
};

}  // namespace corvel_app::editor
