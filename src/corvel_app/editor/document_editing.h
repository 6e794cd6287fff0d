#pragma once
// What an edit of the shown document needs of the hub: the tab it goes to, the two ways a step
// goes into that tab's history, the change signal, the toasts and the clock. The editor
// implements it; a handler that only edits the document takes this instead of the whole editor,
// so it can be driven by a fake that records what it committed and announced. UI thread only.
#include <cstdint>
#include <optional>
#include <string>

#include "corvel_app/editor/change_signal.h"
#include "corvel_app/editor/history.h"
#include "corvel_app/editor/ports.h"

namespace corvel_app::editor {

class DocumentEditing {
  public:
    // The tab shown, which every edit goes to; none: the start screen shows.
    virtual DocumentTab* current_tab() = 0;
    // A new step: `document` is a changed clone of the tab's current step, `after` its layer and
    // selection; the change is noted, the previews go, the canvas redraws `changed` (none:
    // everything) and the views hear of it. Nothing without a tab.
    virtual void commit_document(std::string label, raster::Document document,
                                 LayerAndSelection after, std::optional<IntRect> changed) = 0;
    // The same merged into the newest step when that step was a repeat of `key` within 0.6 s
    // (one slider drag makes one step), then the whole picture redrawn and announced.
    virtual void commit_coalesced(std::uint64_t key, std::string label,
                                  raster::Document document) = 0;
    virtual void announce(const Change& change) = 0;
    // Shows a toast (a sticky one says why an edit was refused).
    virtual void notice(ToastRequest toast) = 0;
    virtual Instant now() const = 0;

    virtual ~DocumentEditing() = default;
};

}  // namespace corvel_app::editor
