#pragma once
// What the frame's files share: text conversion and the mode the bars are shown in.
#include <QString>
#include <string_view>
#include "common/qt/qstring.h"

namespace corvel_app::editor::chrome::qt {

using common::qt::qs;
bool advanced_mode();

}  // namespace corvel_app::editor::chrome::qt
