#pragma once
// A tooltip request on a widget, as Qt sends one when the pointer rests on it: what the program
// shows for it. Tests read the program's own tip here and fail where Qt's stock box shows.
#include <gtest/gtest.h>

#include <QApplication>
#include <QHelpEvent>
#include <QToolTip>
#include <QWidget>
#include <optional>

#include "ui/components/tooltip.h"

namespace test_support {

// The program's tip shown for `w`, or none; Qt's own box counts as a failure.
inline std::optional<ui::Tip> requested_tip(QWidget* w) {
    delete ui::components::shown_tip();
    QToolTip::hideText();
    const QPoint at = w->rect().center();
    QHelpEvent help(QEvent::ToolTip, at, w->mapToGlobal(at));
    QApplication::sendEvent(w, &help);
    EXPECT_FALSE(QToolTip::isVisible()) << w->objectName().toStdString() << ": Qt's own box";
    QToolTip::hideText();
    std::optional<ui::Tip> out;
    if (auto* tip = dynamic_cast<ui::components::TipView*>(ui::components::shown_tip()))
        out = tip->tip();
    delete ui::components::shown_tip();
    return out;
}

// Its title, empty when the program shows no tip.
inline std::string requested_tip_title(QWidget* w) {
    const std::optional<ui::Tip> t = requested_tip(w);
    return t ? t->title : std::string();
}

}  // namespace test_support
