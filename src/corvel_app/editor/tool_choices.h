#pragma once
// What a chooser of the tools' colours and text font needs of the hub (the colour sheet, the font
// sheet): the working colours and the setters that announce their own change. The editor
// implements it. UI thread only.
#include <string>

#include "tools/tool_state.h"

namespace corvel_app::editor {

class ToolChoices {
  public:
    // The main colour (`main`) or the second one.
    virtual const tools::RgbColour& working_colour(bool main) const = 0;
    // Sets it and announces a change of the colours.
    virtual void set_working_colour(bool main, tools::RgbColour colour) = 0;
    // The Text tool's font becomes `family` and the active text layer restyles at the next
    // render; announces a change of the tool.
    virtual void choose_text_font(std::string family) = 0;

    virtual ~ToolChoices() = default;
};

}  // namespace corvel_app::editor
