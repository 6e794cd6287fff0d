#pragma once
// What the frame's files share: text conversion and the mode the bars are shown in.
#include <QString>
#include <string_view>

namespace corvel_app::editor::chrome::qt {

QString qs(std::string_view s);
bool advanced_mode();

}  // namespace corvel_app::editor::chrome::qt
