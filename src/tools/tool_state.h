#pragma once
// What the tools work with beside their settings: the active tool, the clone source with the
// offset the clone strokes keep from it, and the working colours. The canvas tools part owns one
// and alone writes it, each setter announcing the change on the editor's change signal (the tool
// and colours kinds); everyone else reads it through `Editor::tool_state()`. Qt-free.
#include <cstdint>
#include <optional>
#include <utility>

#include "tools/tool_table.h"

namespace tools {

// The window's colours: red, green, blue from 0 to 1.
struct RgbColour {
    float r = 0, g = 0, b = 0;
    friend bool operator==(const RgbColour&, const RgbColour&) = default;
};

class ToolState {
  public:
    // A picture pixel, or an offset between two.
    using Pixel = std::pair<std::int32_t, std::int32_t>;

    // A new editor starts with the brush.
    Tool tool() const { return tool_; }
    void set_tool(Tool tool) { tool_ = tool; }

    // Where the clone tool copies from (Alt-click); none until one was chosen.
    const std::optional<Pixel>& clone_source() const { return clone_source_; }
    // A new source: the next clone stroke measures its offset afresh.
    void set_clone_source(Pixel source) {
        clone_source_ = source;
        clone_offset_.reset();
    }
    // From the stroke's start to the source, kept for the next stroke while "Keep offset" is on.
    const std::optional<Pixel>& clone_offset() const { return clone_offset_; }
    void set_clone_offset(Pixel offset) { clone_offset_ = offset; }

    // Black on white at the start.
    const RgbColour& main_colour() const { return main_; }
    const RgbColour& second_colour() const { return second_; }
    void set_main_colour(RgbColour colour) { main_ = colour; }
    void set_second_colour(RgbColour colour) { second_ = colour; }
    void set_colour(bool main, RgbColour colour) { (main ? main_ : second_) = colour; }
    void swap_colours() { std::swap(main_, second_); }
    void default_colours() {
        main_ = black;
        second_ = white;
    }

    static constexpr RgbColour black{0, 0, 0}, white{1, 1, 1};

  private:
    Tool tool_ = Tool::brush;
    std::optional<Pixel> clone_source_, clone_offset_;
    RgbColour main_ = black, second_ = white;
};

}  // namespace tools
