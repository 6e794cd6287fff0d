#pragma once
// What the menus' commands need of the hub beyond the document's road and the view's switches:
// the clipboard, the files part, the path tools' Delete, the free transform's
// start, the fill layers and automatic corrections, the fit on screen, the step jobs the commands
// launch and the handles they keep for a job's end. Each road commits and announces its own
// steps. The hub makes one with itself (editor_roads.cpp); the command handlers take this (beside
// their narrower roles) instead of the whole editor. UI thread only.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "canvas/path_fit/path_fit.h"
#include "corvel_app/editor/commands/commands_state.h"
#include "corvel_app/editor/document_editing.h"
#include "corvel_app/editor/files.h"
#include "corvel_app/editor/history.h"
#include "corvel_app/editor/layer_edit.h"
#include "corvel_app/editor/ports.h"
#include "corvel_app/editor/step_jobs_editing.h"
#include "raster/document.h"
#include "raster/tile_pool.h"
#include "tools/tool_state.h"

namespace corvel_app::editor {

class CommandRoads {
  public:
    // ---- Shared with the other roles ----
    // The tab shown; none: the start screen shows.
    virtual DocumentTab* current_tab() = 0;
    virtual void notice(ToastRequest toast) = 0;
    virtual std::function<void()> progress_notice(std::string text) = 0;
    virtual Instant now() const = 0;
    virtual void dismiss_preview() = 0;
    virtual commands::CommandsState& commands_keeping() = 0;
    // The background the step jobs run on; none: they run at once.
    virtual ExecutorPort* executor() const = 0;
    virtual std::shared_ptr<raster::TilePool> picture_tiles() const = 0;
    // A new tab for `document`, named `name`.
    virtual void add_new_picture(raster::Document document, std::string name) = 0;
    // Opening, placing and saving pictures (editor/files.h).
    virtual FilesPart& files_part() = 0;
    // Fills the selection (editor/layer_edit_ops.h: fill_selection).
    virtual void fill_selected_area(FillSource content, float opacity) = 0;
    virtual bool mask_editing() const = 0;
    virtual Tool active_tool() const = 0;
    virtual void activate_tool(Tool tool) = 0;
    virtual bool animations_off() const = 0;

    // ---- The commands' own roads ----
    // None: the program has no clipboard.
    virtual ClipboardPort* clipboard() const = 0;
    // Copies (or cuts) the selection of the active layer, or of the merged picture.
    virtual void copy_to_clipboard(bool cut, bool merged) = 0;
    // The active tool, the clone source and the working colours.
    virtual const tools::ToolState& active_tool_state() const = 0;
    // The free transform's frame over the active layer's pixels; false when it has none.
    virtual bool begin_layer_transform() = 0;
    virtual void add_fill_layer(std::uint8_t kind) = 0;
    virtual void auto_correct(AutoCorrection correction) = 0;
    // Fits the shown picture on screen, animated from `start` (none: at once).
    virtual void fit_picture_from(std::optional<Instant> start) = 0;
    // The start screen comes up over the open tabs.
    virtual void return_to_start() = 0;
    // Held by a job's end (a toast, a guide's step), which finds nothing once the hub has gone.
    virtual std::weak_ptr<StepJobsEditing> step_jobs_handle() = 0;
    virtual std::weak_ptr<DocumentEditing> document_editing_handle() = 0;

    virtual ~CommandRoads() = default;
};

}  // namespace corvel_app::editor
