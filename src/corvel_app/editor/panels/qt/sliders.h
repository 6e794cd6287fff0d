#pragma once
// The sliders of the editor's panels and sheets are made by one call from what tells them apart:
// element id, label, unit, range, reset value, step and decimals.
#include <QString>
#include <functional>

#include "ui/components/slider.h"

namespace corvel_app::editor::panels::qt {

// A slider `id` on `parent` from `minimum` to `maximum` in `step`s that a double click resets to
// `reset`, with `unit` after its number (none when empty) and `decimals` places.
inline ui::components::Slider* new_slider(QWidget* parent, const QString& id,
                                          std::function<QString()> label, const QString& unit,
                                          double minimum, double maximum, double reset,
                                          double step = 1, unsigned decimals = 0) {
    auto* s = new ui::components::Slider(id, parent);
    s->set_label(std::move(label));
    if (!unit.isEmpty()) s->set_unit(unit);
    s->set_range(minimum, maximum, reset, step);
    s->set_decimals(decimals);
    return s;
}

}  // namespace corvel_app::editor::panels::qt
