#pragma once
// The colour picker's state without its view: hue, saturation and brightness as floats (the
// RGB colour is always derived), the open flag, the drag in progress, and the rules of the
// field, the hue strip, the hex text, the three rows, Apply and Cancel.
#include <functional>
#include <optional>
#include <string_view>

#include "ui/core/color_value.h"

namespace ui {

enum class DragTarget { Idle, Field, Hue };

// Where the field or the strip was laid out last, in the pointer's coordinates.
struct Bounds {
    double x = 0, y = 0, width = 0, height = 0;
};

class ColorPickerModel {
  public:
    Rgb color() const { return hsb_to_rgb24(hsb_); }
    const Hsb& hsb() const { return hsb_; }
    bool open() const { return open_; }
    DragTarget drag() const { return drag_; }

    // Opening loads the colour; closing ends any drag.
    void open_with(Rgb c);
    void close();
    void set_rgb(Rgb c);

    // A press on the field or the strip; without bounds (not laid out yet) it only records
    // the target.
    void begin_drag(DragTarget target, double px, double py, std::optional<Bounds> bounds);
    // A move with the left button held; nothing while idle or without bounds.
    void drag_to(double px, double py, std::optional<Bounds> bounds);
    void end_drag() { drag_ = DragTarget::Idle; }

    // The hex box's text after a user edit: true when it named a new colour, which is loaded.
    // Text that is no colour, or the current one, changes nothing.
    bool take_hex_text(std::string_view text);

    // The rows: hue in degrees, saturation and brightness in percent.
    void set_hue_degrees(double v);
    void set_saturation_percent(double v);
    void set_brightness_percent(double v);

    // Closes and records the colour among the recent ones; returns it for the owner.
    Rgb apply();
    void cancel() { close(); }

  private:
    void clamp_all();
    Hsb hsb_;
    bool open_ = false;
    DragTarget drag_ = DragTarget::Idle;
};

}  // namespace ui
