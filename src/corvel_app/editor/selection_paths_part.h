#pragma once
// The selection, the paths and the quick mask of the shown tab: the selection tools' shapes and
// the commands' selections taken as steps, the pen and the point tools, the stored paths, the
// saved selections' loading and the red quick mask. Built by the hub with the commit road, the
// ports, the tool records it reads and the few roads of the hub it asks for; it never holds the
// hub. Qt-free; UI thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "corvel_app/editor/canvas_tools.h"
#include "corvel_app/editor/canvas_view_part.h"
#include "corvel_app/editor/document_editing.h"
#include "corvel_app/editor/editor_parts.h"
#include "corvel_app/editor/gesture.h"
#include "corvel_app/editor/paths.h"
#include "corvel_app/editor/per_tab.h"
#include "corvel_app/editor/tab_parts.h"
#include "tools/tool_settings.h"
#include "tools/tool_state.h"

namespace corvel_app::editor {

class CommandRoads;

// What the part works with, each lent for the part's life (which ends with the hub's); the calls
// are the hub's own roads, each one it takes for the part.
struct SelectionPathsServices {
    DocumentEditing& documents;
    const EditorServices& ports;
    // The pen path, the path drag, the chosen anchors and the polygon's corners the canvas tools
    // keep, read there and changed through their operations.
    CanvasTools& tools;
    // Each tab's view of the canvas: the channel shown alone and the quick mask change there.
    CanvasViewPart& view;
    const tools::ToolSettings& settings;
    const tools::ToolState& tool_state;
    // The document on show (the preview, the quick mask overlay, else the tab's step).
    std::function<const raster::Document*()> shown_document;
    std::function<std::shared_ptr<raster::TilePool>()> tile_pool;
    // The pixels the sampling tools read (editor/canvas_tools.h: sample_source).
    std::function<std::optional<raster::TiledImage>()> sample_source;
    // View pixels per picture pixel.
    std::function<double()> zoom;
    // The working colours in the shown picture's mode (main, second).
    std::function<std::pair<std::vector<float>, std::vector<float>>()> mode_colours;
    // The canvas takes the shown picture again, announced with `also` in the same change.
    std::function<void(ChangeKinds also)> refresh_canvas;
    // The quick mask overlay the canvas shows is built afresh at its next use.
    std::function<void()> drop_quick_mask_overlay;
    // Which view the layers panel shows: 0 the layers, 1 Channels, 2 Paths.
    std::function<std::uint8_t()> layers_view;
    // The menus' roads the Channels and Paths buttons also take (Save Selection's step job,
    // the Pen chosen).
    CommandRoads& roads;
    // A shape layer of `path` above the active layer, drawn with the Shapes tool's options.
    std::function<void(const std::vector<PathElement>&)> make_shape_layer;
};

// Held by the hub alone; a task or a queued click that may land after the hub has gone keeps
// a weak handle to the part.
class SelectionPathsPart : public std::enable_shared_from_this<SelectionPathsPart> {
  public:
    explicit SelectionPathsPart(SelectionPathsServices services);

    // ---- The shown tab and what the Channels and Paths views read ----
    DocumentTab* current_tab() { return s_.documents.current_tab(); }
    DocumentEditing& document_editing() { return s_.documents; }
    std::uint8_t layers_view() const { return s_.layers_view ? s_.layers_view() : 0; }
    // The channel shown alone and the saved selection chosen in the Channels list, of `tab_id`.
    std::optional<unsigned> viewed_channel(std::uint32_t tab_id) const;
    std::optional<std::size_t> chosen_saved_channel(std::uint32_t tab_id) const;

    // ---- The selection (editor/selection_tools.cpp) ----
    // The picture rectangle of the document on show; empty without one.
    IntRect shown_picture_rect() const;
    // The picture a command's selection is made over: the shown one (a preview at a new size,
    // the quick mask overlay), else the tab's.
    IntRect selection_area() const { return shown_picture_rect(); }
    // Every change of the selection by a tool: one step through the tab; none, or nothing
    // inside the picture, removes the selection. Announces the outline and the window.
    void apply_selection_change(std::string label, std::optional<Selection> selection);
    // The same for a saved selection read back, a subject found and the sheets' Apply.
    void change_selection(std::string label, std::optional<Selection> selection) {
        apply_selection_change(std::move(label), std::move(selection));
    }
    // A command's selection: the shown tab's selection becomes `selection` (none: deselected)
    // as a step `label`, the preview goes and the canvas shows the tab's picture outlined anew;
    // silent when the tab's history took no step.
    void commit_selection(std::string label, std::optional<Selection> selection) {
        replace_shown_selection(std::move(label), std::move(selection), false);
    }
    // The same, announced even when no step was taken (a layer's plane chosen again).
    void replace_shown_selection(std::string label, std::optional<Selection> selection,
                                 bool announce_unchanged);
    // Combines a new shape with the selection by `mode` (feathered for the marquee, lasso and
    // polygon tools) and applies it as "Select".
    void commit_selection(Selection shape, std::uint8_t mode);
    void wand_select_at(PicturePoint at, std::uint8_t mode);
    void add_polygon_point(PicturePoint at, bool double_click);
    void close_polygon_selection();
    // Select by painting: a dab grows the live selection; the stroke's end makes it the tab's.
    void paint_selection_dab(Selection& live, bool shrink, PicturePoint at);
    void commit_painted_selection(BrushStroke stroke);

    // ---- The quick mask (editor/quick_mask.cpp) ----
    bool quick_mask_shown() const;
    // Nothing without a tab, or when the quick mask already is as asked.
    void show_quick_mask(bool shown);

    // ---- The paths (editor/paths.cpp) ----
    // (valid, index): the tab's saved path while it is in the list, else the work path.
    std::pair<bool, std::uint64_t> selected_path_index() const;
    // True when the Paths list has a path chosen on the shown tab.
    bool path_chosen() const;
    std::optional<std::vector<PathElement>> current_path_outline() const;
    std::vector<Subpath> current_subpaths() const;
    // Stores the curve as the selected saved path or the work path, one step; false when
    // refused (an unreadable path record, or one that would grow too large).
    bool commit_path_edit(std::string label, const std::vector<PathElement>& curve);
    void delete_path();
    // `zoom`: view pixels per picture pixel, for the hit distances.
    void pen_tool_click(PointF p, bool double_click, double zoom);
    void drag_pen_handle(PointF p);
    void finish_pen_path(bool closed);
    void path_tool_press(PointF p, bool shift, bool alt, double zoom);
    void move_path_edit(PointF p);
    void end_path_edit();
    void fill_or_stroke_path(bool outline);

    // ---- The channels (the View menu, the Channels list) ----
    // Shows colour channel `channel` of the shown picture alone, or all of them when none is
    // asked, the mode lacks it, or the picture is grey (its one channel is the whole picture);
    // a change clears the saved-selection choice and redraws. Not a history step.
    void view_channel(std::optional<std::uint64_t> channel);
    // The shown tab's chosen saved selection in the Channels list (none: no row chosen); not a
    // step. Nothing without a tab.
    void choose_saved_channel(std::optional<std::size_t> index);
    // The same cleared unannounced, for the step that removes the chosen row: that step's own
    // announcement shows the list again.
    void forget_saved_channel_choice();
    // The shown tab's chosen path in the Paths list: saved path `saved`, or the work path; no
    // anchor stays selected. Not a step; the outline is drawn anew even without a tab.
    void choose_path(std::optional<std::size_t> saved);
    // The same kept unannounced, for the step that makes the path chosen (a new saved path, the
    // work path made anew): that step's own announcement shows the list again.
    void note_path_choice(std::optional<std::size_t> saved);
    // What each tab's Channels and Paths lists have chosen, for reading.
    const PerTab<ChannelsPathsChoice>& channels_paths_choices() const { return choices_; }
    // The tab went, or starts over with a fresh history.
    void forget_tab(std::uint32_t tab_id) { choices_.forget(tab_id); }

    // ---- What the Channels and Paths views' handlers ask of the other parts
    //      (editor/handlers/channel_handlers.h, path_handlers.h) ----
    CommandRoads& command_roads() { return s_.roads; }
    // A shape layer of `path` above the active layer, drawn with the Shapes tool's options.
    void make_shape_layer(const std::vector<PathElement>& path) {
        if (s_.make_shape_layer) s_.make_shape_layer(path);
    }
    ExecutorPort* executor() const { return s_.ports.executor; }
    std::shared_ptr<raster::TilePool> tile_pool() const { return s_.tile_pool(); }
    const tools::ToolSettings& tool_settings() const { return s_.settings; }
    // The chosen anchors the path tools hold.
    CanvasTools& path_tools() { return s_.tools; }
    // What "channel-load" loads: the chosen saved selection, else the channel shown alone,
    // else the one channel of a grey picture; none on the composite or without a tab.
    std::optional<std::pair<bool, std::size_t>> load_choice() const;

  private:
    friend struct TabRecordsTesting;

    const DocumentTab* shown_tab() const;
    // The shown tab's choices in the Channels and Paths lists; none without a tab.
    ChannelsPathsChoice* shown_choice();
    const CanvasToolsState& held() const { return s_.tools.held(); }
    // The pen's points, the edited path's anchors and handles are drawn over the picture, and
    // the Paths panel lists the work path.
    void announce_path_shown() {
        s_.documents.announce(Change{ChangeKind::overlay | ChangeKind::layers, std::nullopt});
    }

    SelectionPathsServices s_;
    PerTab<ChannelsPathsChoice> choices_;
};

}  // namespace corvel_app::editor
