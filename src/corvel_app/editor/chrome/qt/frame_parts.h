#pragma once
// What the frame's files share: text conversion and the mode the bars are shown in.
#include <QString>
#include <QWidget>
#include <string_view>
#include "common/qt/qstring.h"

namespace corvel_app::editor::chrome::qt {

using common::qt::qs;
bool advanced_mode();
// Logs where the colour chips of `chips` stand each time the block moves or changes size (a
// window resized after the rail was built), for the scripts that click or read them.
void trace_chips_when_moved(QWidget* chips);

}  // namespace corvel_app::editor::chrome::qt
