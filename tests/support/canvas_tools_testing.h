#pragma once
// Tests only: what the canvas tools hold, writable, for a test that must plant a state no
// operation of the part makes (a frame at an exact place, a liquify brush beyond its range, a
// gesture flag left on, a tool or an option set without announcing it). The program writes it only
// through the part's own operations, and its modules cannot include this folder.
#include <memory>
#include <vector>

#include "corvel_app/editor/canvas_tools.h"
#include "corvel_app/editor/editor_part_store.h"
#include "corvel_app/editor/editor_parts.h"

namespace corvel_app::editor {

struct CanvasToolsTesting {
    static CanvasToolsState& held(CanvasTools& tools) { return tools.held_; }
    // The active tool, the colours and the options set without a word to the views, as a
    // test's starting point.
    static tools::ToolState& tool_state(CanvasTools& tools) { return tools.tool_state_; }
    static tools::ToolSettings& tool_settings(CanvasTools& tools) { return tools.tool_settings_; }
    static tools::ToolState& tool_state(EditorParts& editor) {
        return tool_state(editor.canvas_tools());
    }
    static tools::ToolSettings& tool_settings(EditorParts& editor) {
        return tool_settings(editor.canvas_tools());
    }
};

// The services the canvas tools are built with besides the commit road and the host, each a
// test's own, with every change announced kept in order: the part alone, no editor behind it.
struct CanvasToolsAlone {
    ChangeSignal changes;
    std::vector<Change> heard;
    ChangeSignal::Token listening =
        changes.subscribe([this](const Change& c) { heard.push_back(c); });
    EditorServices ports;
    EditorHooks hooks;
    shell::Preferences preferences;
    std::shared_ptr<CanvasShowState> show = make_canvas_show_state();
    PreviewPart preview;
    PerTab<TabView> views;

    CanvasToolsServices services(DocumentEditing& editing, std::unique_ptr<CanvasToolsHost> host) {
        return CanvasToolsServices{editing,     changes, std::move(host), ports, hooks,
                                   preferences, *show,   preview,         views};
    }
};

}  // namespace corvel_app::editor
