#pragma once
// The editor's views lay out their parts in columns and rows with the margins and spacing of
// the design grid; one call makes such a layout on its widget.
#include <QBoxLayout>
#include <QMargins>
#include <QWidget>

namespace corvel_app::editor::panels::qt {

// A QVBoxLayout or QHBoxLayout on `owner` with `margins` round it and `spacing` between items.
template <class Box>
Box* box_layout(QWidget* owner, QMargins margins, int spacing) {
    auto* box = new Box(owner);
    box->setContentsMargins(margins);
    box->setSpacing(spacing);
    return box;
}

inline QVBoxLayout* column_layout(QWidget* owner, QMargins margins, int spacing) {
    return box_layout<QVBoxLayout>(owner, margins, spacing);
}
inline QVBoxLayout* column_layout(QWidget* owner, int margin, int spacing) {
    return box_layout<QVBoxLayout>(owner, QMargins(margin, margin, margin, margin), spacing);
}
inline QHBoxLayout* row_layout(QWidget* owner, QMargins margins, int spacing) {
    return box_layout<QHBoxLayout>(owner, margins, spacing);
}
inline QHBoxLayout* row_layout(QWidget* owner, int margin, int spacing) {
    return box_layout<QHBoxLayout>(owner, QMargins(margin, margin, margin, margin), spacing);
}

}  // namespace corvel_app::editor::panels::qt
