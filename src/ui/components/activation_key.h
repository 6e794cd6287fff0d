#pragma once
// The keys that act on a focused control as a click would: Enter (either one) or Space, with no
// modifier but the keypad's.
#include <QKeyEvent>

namespace ui::components {

inline bool is_activation_key(const QKeyEvent* e) {
    const bool key =
        e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Space;
    return key && (e->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

}  // namespace ui::components
