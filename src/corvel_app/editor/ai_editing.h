#pragma once
// What an assistant's change of the picture in view needs of the hub: the tab shown with its
// name, whether its mask is being edited and the working colours in its mode, the one commit
// road, the toasts, the fit after a change of size, the export through the save dialog, the
// commands' slot (Repeat Filter repeats what the assistant asked for) and a handle that tells
// whether the editor still lives when the user allows the change. The hub makes one with itself
// (editor_roads.cpp), handed out sharing its ownership. UI thread only.
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "corvel_app/editor/commands/commands_state.h"
#include "corvel_app/editor/files.h"
#include "corvel_app/editor/history.h"
#include "corvel_app/editor/ports.h"
#include "corvel_app/editor/subject_search_part.h"

namespace corvel_app::editor {

class AiEditing {
  public:
    // The tab shown; none: the start screen shows.
    virtual DocumentTab* current_tab() = 0;
    // The shown tab's name in the tab strip; empty without a tab.
    virtual std::string shown_document_name() = 0;
    // True while the shown tab's layer mask is what edits change.
    virtual bool shown_mask_edited() = 0;
    // The main and the second colour in the shown picture's mode (editor/fill_tools.h).
    virtual std::pair<std::vector<float>, std::vector<float>> shown_mode_colours() const = 0;
    // The plain commit of an edit (editor/document_editing.h).
    virtual void commit_document(std::string label, raster::Document document,
                                 LayerAndSelection after, std::optional<IntRect> changed) = 0;
    virtual void notice(ToastRequest toast) = 0;
    // Fits the shown picture into the view again, animated unless the animations are off.
    virtual void fit_picture_in_view() = 0;
    // Exports the shown picture through the save dialog; `reply` answers the assistant.
    virtual void export_shown_picture(ExportOptions options,
                                      std::shared_ptr<ExportReply> reply) = 0;
    virtual commands::CommandsState& commands_keeping() = 0;
    // The open tabs the status answer lists (editor/files.h: FilesPart::open_tabs).
    virtual FilesPart& files_part() = 0;
    // Makes the shown tab's layer `layer_id` the active one (a layer it lacks changes nothing).
    virtual void set_active_layer(std::uint32_t layer_id) = 0;
    // Empty once the editor is gone.
    virtual std::weak_ptr<AiEditing> ai_editing_handle() = 0;
    // Where a Select Subject search begins, ends and finds its tab again
    // (editor/subject_search_part.h).
    virtual SubjectSearchPart& subject_editing() = 0;
    // The background and UI-thread queues; none: the work runs on the spot.
    virtual ExecutorPort* executor() const = 0;

    virtual ~AiEditing() = default;
};

}  // namespace corvel_app::editor
