#pragma once
// The content of every tooltip of the program's controls and its width rule.
#include <functional>
#include <optional>
#include <string>

#include "ui/core/palette.h"

namespace ui {

struct Tip {
    std::string title;
    std::optional<std::string> description;
    // Keystroke in binding notation, shown as a key cap.
    std::optional<std::string> shortcut;
    std::optional<std::string> also_called;
};

// "Also called: {name}" in the current language, when the tip names one.
std::optional<std::string> tip_also_called_line(const Tip& tip);

// measure(text, size px, weight) -> width in px, as the view's text system gives it.
using MeasureText = std::function<float(const std::string&, float, float)>;

// Width of the tip's card: the widest line (+60 px for a key cap beside the title) + 22 px,
// at most 300 px; measurements that are not numbers are ignored.
float tip_width(const Tip& tip, const MeasureText& measure);

}  // namespace ui
