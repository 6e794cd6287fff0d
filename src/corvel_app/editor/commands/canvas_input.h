#pragma once
// Raw input on the canvas turned into editor operations or into the pointer gesture that the
// move and release handlers carry on. Positions are canvas pixels (the canvas's own top-left
// corner is 0, 0). UI thread only.
#include <concepts>
#include <memory>
#include <optional>
#include <string_view>

#include "corvel_app/editor/canvas_tools.h"
#include "corvel_app/editor/canvas_view_part.h"
#include "corvel_app/editor/document_editing.h"
#include "corvel_app/editor/editor_parts.h"
#include "corvel_app/editor/guides_snapping.h"
#include "corvel_app/editor/refresh.h"
#include "raster/tile_pool.h"

namespace corvel_app::editor {

class SelectionPathsPart;
struct CanvasShowState;

// The parts a press, a key, Enter or Escape on the canvas works with: the shown tab and its
// commits, the canvas tools, the selection and the paths, the snapping, and the canvas while it
// lives. The hub lends its parts as it is passed. A press or a key changes what the tools hold
// as one input and ends by showing it once (`CanvasTools::canvas_input_shown`).
struct CanvasInput {
    DocumentEditing& documents;
    CanvasTools& tools;
    SelectionPathsPart& selection;
    const GuideSnapping& snapping;
    const CanvasShowState& show;  // the tile canvas, none before and after the canvas area
    const EditorServices& ports;  // whether the application's animations are off
    const std::shared_ptr<raster::TilePool>& tiles;  // what a painted selection starts in

    template <std::derived_from<DocumentEditing> Hub>
    CanvasInput(Hub& hub)  // NOLINT(google-explicit-constructor): the hub is passed as is
        : documents(hub),
          tools(hub.canvas_tools()),
          selection(hub.selection_paths()),
          snapping(hub.guide_snapping()),
          show(hub.canvas_refresh().show()),
          ports(hub.services()),
          tiles(hub.tile_pool) {}
};

struct PressEvent {
    double x = 0, y = 0;
    unsigned clicks = 1;  // 2 or more: a double click
    Modifiers modifiers;
};

struct WheelEvent {
    double dx = 0, dy = 0;
    bool in_lines = false;  // one line is 20 pixels
    double x = 0, y = 0;    // the pointer
    Modifiers modifiers;
};

// The primary button: pan, liquify, guide pull, transform handle or the tool's own press.
void canvas_press(const CanvasInput& input, const PressEvent& press);
// The middle button pans whatever the tool.
void canvas_middle_press(CanvasTools& tools, double x, double y);
// Ctrl, Alt or Super zoom about the pointer; otherwise the wheel pans.
void canvas_wheel(CanvasViewPart& view, const WheelEvent& wheel);
// Zooms by delta + 1 about (x, y).
void canvas_pinch(CanvasViewPart& view, double x, double y, double delta);
// `key`: "space", "left", "right", "up", "down", "[", "]", "0" to "9", or a letter as typed.
// True when the key was used here and should go no further ("space" goes on).
bool canvas_key_down(const CanvasInput& input, std::string_view key, const Modifiers& modifiers);
void canvas_key_up(CanvasTools& tools, std::string_view key);

// The tool a letter chooses: the next of the tools sharing it after the active one (the first
// when the active one does not share it); none for a letter no tool has or, in the simple
// mode, a tool the simple mode hides.
std::optional<Tool> tool_for_letter(char letter, Tool active, bool advanced);

}  // namespace corvel_app::editor
