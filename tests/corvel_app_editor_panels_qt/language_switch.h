#pragma once
// What the panels' tests need to follow a switch of the UI language: the switch itself as the
// settings deliver it to every widget, and the text a label or check row shows.
#include <QLabel>
#include <QString>
#include <QWidget>
#include <cstdint>

#include "corvel_app/editor/panels/qt/check_row.h"
#include "l10n/l10n.h"
#include "shell/qt/main_window.h"

namespace corvel_app::editor::panels::qt {

inline void switch_ui_language(l10n::Language language) {
    l10n::set_ui_language(std::uint8_t(language));
    shell::qt::redraw_all_windows();
}

// The label's text, the check row's label or the text of a control's own "label" (a
// slider's); empty for any other widget.
inline QString shown_text(const QWidget* w) {
    if (const auto* label = qobject_cast<const QLabel*>(w)) return label->text();
    if (const auto* check = dynamic_cast<const CheckRow*>(w)) return check->label();
    if (const auto* own =
            w->findChild<QLabel*>(QStringLiteral("label"), Qt::FindDirectChildrenOnly))
        return own->text();
    return {};
}

}  // namespace corvel_app::editor::panels::qt
