#pragma once
// What a key that changes a tool option needs of the hub (a digit's opacity, a bracket's size):
// the options as they stand and the road that changes them, announced as a change of the tool,
// so the options bar shows the new value at once. The editor implements it. UI thread only.
#include <functional>

#include "tools/tool_settings.h"

namespace corvel_app::editor {

class ToolSettingsEditing {
  public:
    virtual const tools::ToolSettings& tool_settings() const = 0;
    virtual void change_tool_settings(const std::function<void(tools::ToolSettings&)>& change) = 0;

    virtual ~ToolSettingsEditing() = default;
};

}  // namespace corvel_app::editor
