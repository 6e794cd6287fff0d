#pragma once
// What the colour commands need of the hub: the two working colours swapped or put back to black
// over white, each announced as a change of the colours alone. The editor implements it; the
// colour keys take this instead of the whole editor. UI thread only.

namespace corvel_app::editor {

class ColourEditing {
  public:
    virtual void swap_colours() = 0;
    virtual void default_colours() = 0;

    virtual ~ColourEditing() = default;
};

}  // namespace corvel_app::editor
