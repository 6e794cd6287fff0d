#pragma once
// Runs one AI tool call inside the editor: finds the picture in view, reads the arguments and
// answers the tools that only read at once. Main thread only; a refusal changes nothing.
#include <functional>
#include <memory>

#include "ai_connect/tools/tool_table.h"
#include "ai_connect/tools/tool_types.h"
#include "corvel_app/editor/ai_editing.h"

namespace corvel_app::ai::exec {

// None: the window (and so the editor) is not open.
ai_connect::tools::AiToolResult run_ai_tool(editor::AiEditing* editor,
                                            ai_connect::tools::AiToolCall call);

// The application's host for AI Connect.
class EditorToolHost final : public ai_connect::tools::AiToolHost {
  public:
    // `editor` answers none once the editor was released.
    EditorToolHost(std::function<std::shared_ptr<editor::AiEditing>()> editor,
                   std::function<bool()> main_window_has_modal)
        : editor_(std::move(editor)), modal_(std::move(main_window_has_modal)) {}
    bool main_window_has_modal() override { return modal_ && modal_(); }
    ai_connect::tools::AiToolResult host_call(ai_connect::tools::AiToolCall call) override;

  private:
    std::function<std::shared_ptr<editor::AiEditing>()> editor_;
    std::function<bool()> modal_;
};

// The picture's layers as assistants read them, at most `limit` rows from the top down
// (children of closed groups left out).
common::Json layers_as_json(const raster::Document& doc, std::optional<std::uint32_t> active,
                            std::size_t limit = 2000);

}  // namespace corvel_app::ai::exec
