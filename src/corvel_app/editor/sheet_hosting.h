#pragma once
// The modal sheets' host: the one sheet on show and what it reaches of the editor. The hub
// builds the host with the commit road, the change signal, the canvas it shows and the roads of
// `SheetHosting`; a sheet holds its host weakly and reaches nothing else, so a sheet that outlives
// its editor (a dialog closing late, a preview landing late) finds no host and does nothing.
// The host's operations are the sheets' own (editor/sheets). UI thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "corvel_app/editor/change_signal.h"
#include "corvel_app/editor/document_editing.h"
#include "corvel_app/editor/files.h"
#include "corvel_app/editor/history.h"
#include "corvel_app/editor/layer_edit.h"
#include "corvel_app/editor/per_tab.h"
#include "corvel_app/editor/ports.h"
#include "corvel_app/editor/tab_parts.h"
#include "corvel_app/editor/tasks/step_jobs.h"
#include "corvel_app/ops/refusal.h"
#include "raster/tile_pool.h"
#include "tools/tool_state.h"

namespace raster {
class LevelReductions;
}
namespace canvas::view {
class TileCanvas;
}

namespace corvel_app::editor {

struct CanvasShowState;
namespace commands {
class CommandsState;
}
class SelectionPathsPart;
class StepJobsEditing;
namespace sheets {
class Sheet;
}

// What a sheet's preview and Apply take of the hub beside the commit road: the previews a sheet
// puts on the canvas in place of the tab's picture and selection, the tools' colours and font,
// and the roads of a new picture, the export, the fill and a selection. Each setter announces
// what it changed, so a sheet never tells the views by hand. The hub gives it through an adapter
// in its own files (editor_sheets.cpp).
class SheetHosting {
  public:
    // None when the tab has closed.
    virtual DocumentTab* tab_by_id(std::uint32_t id) = 0;
    // What the canvas shows: the preview, else the tab's picture; none without a tab.
    virtual const raster::Document* shown_picture() const = 0;
    // Where a sheet's background work runs; none in a build without one.
    virtual ExecutorPort* executor() const = 0;

    // A first look shown alone is a preview's picture too.
    virtual bool preview_picture_shown() const = 0;
    virtual bool preview_selection_shown() const = 0;
    // The canvas shows `document` in place of the tab's picture (none: the tab's again); the
    // picture it replaces is freed in the background. Announces the picture, with the preview's
    // start, or its stop when one went.
    virtual void show_preview_picture(std::optional<raster::Document> document) = 0;
    // The canvas outlines `selection` in place of the tab's (none: the tab's again). Announces
    // the selection, with the preview's start, or its stop when one went.
    virtual void show_preview_selection(std::optional<Selection> selection) = 0;
    // The preview leaves without a word: the step or the close that follows announces.
    virtual void release_preview_picture() = 0;
    virtual void release_preview_selection() = 0;
    // Both previews go as a sheet closes: one change for the window (the sheet went) and for
    // how its preview ended (`kept`: it became a step).
    virtual void end_sheet_previews(bool kept) = 0;

    // A stroke released just before and still finishing behind lands first: Apply reads and
    // changes the picture with it.
    virtual void finish_released_stroke() = 0;

    // The main colour (`main`) or the second one, as it is now.
    virtual const tools::RgbColour& working_colour(bool main) const = 0;
    // Sets it and announces a change of the colours.
    virtual void set_working_colour(bool main, tools::RgbColour colour) = 0;
    // The Text tool's font becomes `family` and the active text layer restyles at the next
    // render; announces a change of the tool.
    virtual void choose_text_font(std::string family) = 0;
    // The active tool and the working colours (a filter's colours).
    virtual const tools::ToolState& active_tool_state() const = 0;
    // The working colours in the shown picture's colour mode: main, second.
    virtual std::pair<std::vector<float>, std::vector<float>> shown_mode_colours() const = 0;
    // True while the active layer's mask is painted instead of its pixels.
    virtual bool mask_editing() const = 0;

    // The tiles a new picture is stored in.
    virtual std::shared_ptr<raster::TilePool> picture_tiles() const = 0;
    // `document` as a new active tab named `name`, its history the one step "Opened".
    virtual void add_new_picture(raster::Document document, std::string name) = 0;
    // The shown picture through the save dialog.
    virtual void export_picture(const ExportOptions& options) = 0;
    // The selected area of the active layer (all of it without a selection) filled.
    virtual void fill_selected_area(FillSource content, float opacity) = 0;
    // `selection` becomes the tab's as one step `label`.
    virtual void change_selection(std::string label, std::optional<Selection> selection) = 0;
    // The selection roads a loaded selection ends on.
    virtual SelectionPathsPart& selection_paths() = 0;
    // The last filter Repeat Filter runs again.
    virtual commands::CommandsState& commands_keeping() = 0;
    // Fits the shown picture, animated from `start` (none: at once).
    virtual void fit_picture_from(std::optional<Instant> start) = 0;
    // What a step job's host holds weakly.
    virtual std::weak_ptr<StepJobsEditing> step_jobs_handle() = 0;

    virtual ~SheetHosting() = default;
};

class SheetsHost : public std::enable_shared_from_this<SheetsHost> {
  public:
    // `views` are the tabs' view records (the channel a first look is drawn in).
    SheetsHost(DocumentEditing& editing, SheetHosting& hub, ChangeSignal& changes,
               CanvasShowState& canvas_show, const PerTab<TabView>& views);
    ~SheetsHost();
    SheetsHost(const SheetsHost&) = delete;
    SheetsHost& operator=(const SheetsHost&) = delete;

    // ---- The services a sheet works with ----
    DocumentEditing& editing() const { return editing_; }
    SheetHosting& hub() const { return hub_; }
    ExecutorPort* executor() const { return hub_.executor(); }
    // The canvas the previews are drawn on; none while no canvas area lives.
    const canvas::view::TileCanvas* shown_canvas() const;

    // ---- The one sheet on show (editor/sheets/open_sheet.cpp) ----
    // None: no sheet. The window's sheet host opens its view.
    std::shared_ptr<sheets::Sheet> shown_sheet() const { return shown_; }
    // The host's hook: called when a sheet opened or closed, and when the open one changed.
    void set_sheet_changed(std::function<void()> changed) { changed_ = std::move(changed); }
    // Closes any open sheet, shows `sheet` and starts its first preview.
    void open_sheet(std::shared_ptr<sheets::Sheet> sheet);
    // Every close (the buttons, Escape, a click outside) drops the sheet and both previews.
    void close_sheet();
    // "sheet-ok" and "sheet-cancel": the sheet's handler, then the close. Apply's changes reach
    // the views as one.
    void confirm_sheet();
    void cancel_sheet();
    // The view draws the open sheet again.
    void tell_sheet_view();
    // The refusal as a sticky toast, every view shown again.
    void refuse_sheet(ops::EditRefusal refusal);

    // ---- The previews (editor/sheets/open_sheet.cpp, sheet.cpp) ----
    void set_preview_override(std::optional<raster::Document> document);
    void clear_preview_override();
    // The canvas outlines `selection` instead of the tab's (none: the tab's again).
    void set_preview_selection(std::optional<Selection> selection);
    // Runs `op` at once on a copy of the active tab's current step and shows the result as the
    // preview override (none on a refusal). Nothing without a tab.
    void preview_now(const tasks::StepOperation& op);
    // The level the canvas keeps the shown picture reduced to (editor/refresh.h); 0: none.
    std::uint32_t sheet_look_level() const;
    // The reduced first look on the canvas for the shown tab (editor/refresh.h).
    void show_sheet_look(raster::Document reduced, std::uint32_t level);
    // The view's reductions of tab `tab_id`, which a first look is reduced through.
    std::shared_ptr<raster::LevelReductions> sheet_reductions(std::uint32_t tab_id);
    // What stands in for the reductions to `level` of the current tab's picture the view does
    // not keep yet (editor/refresh.h, view_stand_in); null when nothing does or none is wanted.
    std::shared_ptr<raster::LevelReductions> sheet_stand_in(std::uint32_t level);

    // ---- The sheets' step jobs, made at their first use; none without an executor ----
    tasks::StepJobs* sheet_step_jobs();
    tasks::StepJobHost* sheet_step_host();

    // ---- The openers (editor/sheets/openers.cpp, picture_sheets.cpp). Each checks what its
    // command needs first and opens nothing when it fails ----
    void open_adjustment_sheet(std::uint8_t choice);
    void open_filter_sheet(std::uint8_t filter_kind);
    // Refuses with "Select an area first." without a selection.
    void open_refine_sheet();
    // Opens also without a picture; Apply then does nothing.
    void open_fill_sheet();
    // `main`: the main colour chip ("fg-chip"); else the second colour chip ("bg-chip").
    void open_color_sheet(bool main);
    // The numeric entry sheet of a command (0 picture size … 10 move and turn by numbers); the
    // selection changes refuse with "Select an area first." without a selection.
    void open_num_sheet(std::uint8_t command);
    // The layer style sheet of the active layer, its drop shadow on.
    void open_style_sheet();
    // Export As…, new picture, Color Range, Load Selection, the command palette, the keyboard
    // shortcuts and the font sheet; each opens nothing when its command cannot run.
    void open_export_sheet();
    void open_new_sheet();
    void open_colour_range_sheet();
    void open_load_selection_sheet();
    void open_command_palette();
    void open_shortcut_sheet();
    void open_font_sheet();
    // The installed font families, built at the first font sheet and kept for every later one.
    std::shared_ptr<const std::vector<std::string>> editor_font_families();
    // The families every later font sheet lists instead (a machine's list planted by a test).
    void keep_font_families(std::shared_ptr<const std::vector<std::string>> families) {
        font_families_ = std::move(families);
    }

  private:
    // The close of the sheet; `kept`: its preview became a step (Apply while it showed).
    void close_sheet_keeping(bool kept);

    DocumentEditing& editing_;
    SheetHosting& hub_;
    ChangeSignal& changes_;
    CanvasShowState& canvas_show_;
    const PerTab<TabView>& views_;
    std::shared_ptr<sheets::Sheet> shown_;
    std::function<void()> changed_;
    std::shared_ptr<void> jobs_;
    std::shared_ptr<const std::vector<std::string>> font_families_;
};

}  // namespace corvel_app::editor
