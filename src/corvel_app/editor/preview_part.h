#pragma once
// The live preview a sheet puts on the canvas in place of the shown tab's document while it is
// open (a filter, an adjustment, a resize). The canvas shows it until the sheet closes or the
// start screen comes up; the selection shown with it is the canvas tools' preview selection.
// Its writers hand the canvas the picture again and announce that with what else they changed,
// so the part itself announces nothing. UI thread only.
#include <optional>
#include <utility>

#include "raster/document.h"

namespace corvel_app::editor {

class PreviewPart {
  public:
    // The document shown in place of the tab's; none: the tab's own document shows.
    const std::optional<raster::Document>& document() const { return document_; }
    bool shown() const { return document_.has_value(); }

    // `document` shows in place of the tab's (none: the tab's own shows again).
    void show(std::optional<raster::Document> document) { document_ = std::move(document); }
    // The tab's own document shows again.
    void drop() { document_.reset(); }
    // The same, handing the caller the document that was shown (none: none was), for one that
    // frees it elsewhere.
    std::optional<raster::Document> take() { return std::exchange(document_, std::nullopt); }

  private:
    std::optional<raster::Document> document_;
};

}  // namespace corvel_app::editor
