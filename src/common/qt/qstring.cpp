/*
 * Passes pointer and length together, so the view needs no terminating zero.
 */
#include "common/qt/qstring.h"

namespace common::qt {

QString qs(std::string_view utf8) {
    return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
}

}  // namespace common::qt
