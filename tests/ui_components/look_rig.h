#pragma once
// What the look tests share: a palette entry as a colour, and the application in the light theme.
#include <QColor>

#include "support/widgets_test_app.h"
#include "ui/components/theme.h"

namespace look_rig {

inline QColor entry(int i) {
    return ui::to_qcolor(ui::current_ui_palette()[i]);
}

inline void themed() {
    test_app();
    ui::apply_theme(false);
}

}  // namespace look_rig
