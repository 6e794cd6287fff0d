#pragma once
// Focus rings are drawn only while the most recent input came from the keyboard: an
// application-wide filter records the kind of the last input. Rings and spread shadows are
// painted by hand, as two rounded rectangles around a control's box. The keyboard-driven
// controls also share the names of their navigation keys.
#include <QColor>
#include <QPainter>
#include <QRectF>
#include <QWidget>

class QAbstractScrollArea;

namespace ui::components {

// Installs the filter once (later calls do nothing); needs a QApplication.
void track_input_kind();
// True when the last key press came after the last mouse press (the default before any input).
bool last_input_was_key();
// Whether `w` shows its ring now: focused, and the last input was a key.
bool focus_visible(const QWidget* w);

// The ring around `box`: 2 px in the panel background, then 4 px in the focus-ring colour.
void paint_focus_ring(QPainter& p, const QRectF& box, qreal radius);
// A spread-only shadow (no offset, no blur) of `spread` px around `box`.
void paint_spread(QPainter& p, const QRectF& box, qreal radius, qreal spread, const QColor& c);
// The same through Qt's antialiased path fill: the road a painter that cannot be drawn on
// directly takes, and the pixels the direct road is held to.
void paint_spread_by_qt(QPainter& p, const QRectF& box, qreal radius, qreal spread,
                        const QColor& c);

// Shows `area`'s ring round it, in the room beside it, while it has the focus after a key: for a
// scroller that is a Tab stop of its own, holding only text that the arrow keys scroll.
void show_focus_ring(QAbstractScrollArea* area);

// Whether a key event carries Ctrl, Alt, Shift or Super (the keypad flag is no modifier).
bool has_modifier(Qt::KeyboardModifiers m);

}  // namespace ui::components

namespace ui::components {

// The name the keyboard rules know a navigation key by ("left", "right", "up", "down", and with
// `home_end` also "home" and "end"); null for any other key.
const char* navigation_key_name(int qt_key, bool home_end = true);

}  // namespace ui::components
