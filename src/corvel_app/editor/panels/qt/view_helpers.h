#pragma once
// Small helpers every panel view shares: texts to QString, palette roles to colours, the rounded
// box of a row, emptying a layout, and running an editor operation after the click that asked
// for it.
#include <QColor>
#include <QLayout>
#include <QPainter>
#include <QPainterPath>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>
#include <string_view>

#include "common/qt/qstring.h"
#include "corvel_app/editor/editor.h"
#include "ui/components/theme.h"

namespace corvel_app::editor::panels::qt {

using common::qt::qs;

inline QColor role(int r) {
    return ui::to_qcolor(ui::current_ui_palette()[r]);
}

// The widget's box with the panels' 6 px corners, for a row, chip or well to fill; the painter
// draws antialiased from here on.
inline QPainterPath rounded_box(QPainter& p, const QWidget& w) {
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(w.rect()), 6, 6);
    return path;
}

// Takes every item out of the layout; its widgets go once the current event is done with them.
inline void clear_layout(QLayout* layout) {
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
}

// The editor's operation after the click that asked for it: the operation may rebuild the view,
// which must not delete the clicked control under its own signal.
// `op` takes what `editor` (a shared or weak pointer) points to.
template <class Held, class Op>
void later(QObject* context, const Held& editor, Op op) {
    QTimer::singleShot(0, context, [editor = std::weak_ptr(editor), op = std::move(op)] {
        if (auto e = editor.lock()) op(*e);
    });
}

}  // namespace corvel_app::editor::panels::qt
