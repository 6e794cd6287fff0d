#pragma once
// A tool family's behaviour on the canvas: what its press, the moves and the release of its own
// drag, a key, its shapes over the picture and a cancel do, with the state it keeps between
// them. The family is named by the `press` of its tools' rows in the tool table; the canvas
// tools hold one behaviour per family and hand every event of the active tool to it. Qt-free;
// UI thread only.
#include <array>
#include <cstddef>
#include <memory>
#include <string_view>

#include "corvel_app/editor/gesture.h"
#include "tools/tool_table.h"

namespace canvas::view {
class TileCanvas;
}

namespace corvel_app::editor {

class CanvasTools;
class CanvasToolsHost;
class DocumentEditing;
class SelectionPathsPart;
struct CanvasOverlay;
struct EditorServices;

// What a behaviour works through for one event, lent by the canvas tools: the commit road and
// the shown tab, the tools' own operations and settings, the selection and the paths, the
// snapping, and the canvas while it lives.
struct ToolContext {
    DocumentEditing& editing;
    CanvasTools& tools;
    SelectionPathsPart& selection;
    CanvasToolsHost& host;
    canvas::view::TileCanvas* canvas;  // none before and after the canvas area
    const EditorServices& ports;
    double zoom;  // the canvas's, 1 without one
};

// A press of the primary button on the picture.
struct ToolPress {
    PicturePoint at;        // picture coordinates
    double view_x, view_y;  // canvas pixels
    unsigned clicks = 1;    // 2 or more: a double click
    Modifiers modifiers;
};

class ToolBehaviour {
  public:
    virtual ~ToolBehaviour() = default;

    virtual void press(const ToolContext& context, const ToolPress& press) = 0;
    // A drag the press began is under way: the moves and the release come here.
    virtual bool dragging() const { return false; }
    virtual void move(const ToolContext& /*context*/, PicturePoint /*at*/,
                      const Modifiers& /*modifiers*/) {}
    // Ends the drag; what it made is committed as one step here.
    virtual void release(const ToolContext& /*context*/, const Modifiers& /*modifiers*/) {}
    // True when the key was used and should go no further.
    virtual bool key(const ToolContext& /*context*/, std::string_view /*key*/,
                     const Modifiers& /*modifiers*/) {
        return false;
    }
    // Each move of the drag changes what is drawn over the picture and the status bar; false
    // for a drag that shows its moves itself (a paint stroke), so a move costs nothing more.
    virtual bool shows_moves() const { return true; }
    // Adds the drag's or the family's own shapes to what is drawn over the picture.
    virtual void overlay(CanvasOverlay& /*overlay*/) const {}
    // Forgets the drag without committing it (a tab switch, an open, a revert).
    virtual void cancel() {}
};

// A family whose press does its whole work at once (a pick, a fill, a click of a path tool).
class ClickBehaviour final : public ToolBehaviour {
  public:
    using Act = void (*)(const ToolContext& context, const ToolPress& press);
    explicit ClickBehaviour(Act act) : act_(act) {}
    void press(const ToolContext& context, const ToolPress& press) override {
        act_(context, press);
    }

  private:
    Act act_;
};

// The behaviour of the family `press`; none for a family whose events the canvas tools still
// handle themselves.
std::unique_ptr<ToolBehaviour> make_tool_behaviour(tools::Press press);

// One behaviour per family, made when the canvas tools are.
class ToolBehaviours {
  public:
    ToolBehaviours();
    ToolBehaviour* of(tools::Press press) const;
    // The behaviour whose drag is under way; none when no behaviour drags.
    ToolBehaviour* dragging() const;
    void cancel_all();

  private:
    std::array<std::unique_ptr<ToolBehaviour>, tools::press_count> each_;
};

}  // namespace corvel_app::editor
