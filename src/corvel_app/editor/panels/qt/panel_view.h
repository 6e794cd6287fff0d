#pragma once
// What every panel view over the editor starts from: the parts it shows and calls, and the
// view's element id.
#include <QString>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>

#include "corvel_app/editor/canvas_tools.h"
#include "corvel_app/editor/change_signal.h"
#include "corvel_app/editor/document_editing.h"
#include "corvel_app/editor/layer_queue_part.h"
#include "corvel_app/editor/layer_thumbnails_part.h"
#include "corvel_app/editor/panels_view_part.h"
#include "corvel_app/editor/per_tab.h"
#include "corvel_app/editor/ports.h"
#include "corvel_app/editor/preferences_editing.h"
#include "corvel_app/editor/preview_part.h"
#include "corvel_app/editor/shown_tab_reading.h"
#include "corvel_app/editor/tab_parts.h"
#include "tools/tool_state.h"

namespace corvel_app::editor::panels::qt {

// The parts the inspector's panels show and change, lent by whoever owns the editor for as long
// as the editor lives. The window owns the editor, and a queued click or a late task may run
// after it has gone: `alive` expires with it, and a view touches no part once it has.
struct PanelParts {
    DocumentEditing& documents;  // the shown tab and the commit road of every row edit
    PanelsViewPart& panels;
    PreferencesEditing& preferences;  // Advanced mode, the sections' folds
    LayerQueuePart& layer_queue;      // the clipping, locks and rows switched after a frame
    CanvasTools& tool_options;        // the Text tool's style request
    const ShownTabReading& shown;     // the histogram's picture
    const PerTab<LayerRowPictures>& row_pictures;  // the row pictures of each tab
    ChangeSignal& changes;                         // a group folded, which no step records
    const PreviewPart& preview;                    // a sheet's picture shown in place of the tab's
    const tools::ToolState& tool_state;            // the working colours a pattern fill is drawn in
    ExecutorPort* executor = nullptr;              // none: no row pictures, no histogram
    std::function<void(std::uint32_t layer_id)> set_active_layer;
    std::weak_ptr<LayerThumbnailsPart> thumbnails;  // the row pictures' job holds it weakly
    std::weak_ptr<const void> alive;
};

class PanelView : public QWidget {
  public:
    PanelView(PanelParts parts, const QString& id, QWidget* parent)
        : QWidget(parent), parts_(std::move(parts)) {
        setObjectName(id);
    }

  protected:
    // Runs `body` with the parts while the editor lives; nothing once it has gone.
    template <class Body>
    void with_parts(Body&& body) {
        if (auto keep = parts_.alive.lock()) std::forward<Body>(body)(parts_);
    }
    bool parts_alive() const { return !parts_.alive.expired(); }

    PanelParts parts_;
};

}  // namespace corvel_app::editor::panels::qt
