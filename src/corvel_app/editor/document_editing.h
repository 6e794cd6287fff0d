#pragma once
// What an edit of the shown document needs of the hub: the tab it goes to, the ways a step goes
// into that tab's history, the sheet's preview and the canvas, the change signal, the toasts,
// the recording, the guide and the clock. The editor implements it; a handler that only edits
// the document takes this instead of the whole editor, so it can be driven by a fake that
// records what it committed and announced. UI thread only.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "corvel_app/actions/steps.h"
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
    // A repeated control of one layer whose content the canvas draws afresh (an adjustment
    // layer's slider or curve, a text layer's field), merged as `commit_coalesced` merges; the
    // canvas's own refresh redraws the whole picture, so that the widget paints it while the
    // drag lasts, and the views hear of a change of everything. Without a canvas it is
    // `commit_coalesced`.
    virtual void commit_layer_control(std::uint64_t key, std::string label,
                                      raster::Document document) = 0;
    // The sheet's live preview goes, and the canvas is not told: the commit or the refresh that
    // follows tells it.
    virtual void drop_preview() = 0;
    // Hands the canvas the shown picture again (`changed` none: all of it may have changed) and
    // announces the change of the picture.
    virtual void refresh_canvas(std::optional<IntRect> changed) = 0;
    virtual void announce(const Change& change) = 0;
    // Shows a toast (a sticky one says why an edit was refused).
    virtual void notice(ToastRequest toast) = 0;
    // Shows a notice of work in progress; the returned call takes it away when the work ends.
    virtual std::function<void()> progress_notice(std::string text) = 0;
    // While a recording runs, the step of a recordable edit joins it; otherwise nothing.
    virtual void add_to_recording(actions::Step step) = 0;
    // A running Learn guide hears that the user took `step` ("text", "style"); none: nothing.
    virtual void guide_step_done(std::string_view step) = 0;
    virtual Instant now() const = 0;

    virtual ~DocumentEditing() = default;
};

// An edit refused: `why` as a sticky toast, and every view shown again, so the control that
// asked shows what stayed.
inline void sticky_refusal(DocumentEditing& editing, std::string_view why) {
    editing.notice(ToastRequest{std::string(why), true, {}, {}});
    editing.announce(Change::everything());
}

}  // namespace corvel_app::editor
