#pragma once
// The program's texts are UTF-8 (std::string, string views, the l10n tables); Qt's are QString.
// Every view converts through this one function, so a text reads the same in every widget.

#include <QString>
#include <string_view>

namespace common::qt {

// The UTF-8 text as a QString; invalid bytes become U+FFFD, as QString::fromUtf8 does.
QString qs(std::string_view utf8);

}  // namespace common::qt
