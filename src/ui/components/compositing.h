#pragma once
// Whether the desktop blends translucent windows. Without a compositing manager an X11 window
// with an alpha channel shows black where it is transparent, so floating cards (popovers,
// tooltips, menus, sheets) are drawn opaque there: a rounded window shape and no soft shadow.
#include <optional>

class QRect;
class QRegion;
class QWidget;

namespace ui::components {

// True while translucent windows are blended: on X11 while the screen's `_NET_WM_CM_S<n>`
// selection has an owner, on Wayland always; false on the offscreen platform and whenever the
// X server cannot be asked.
bool window_compositing();
// Tests set the answer (none gives the platform's answer back).
void set_window_compositing_for_tests(std::optional<bool> on);

// The region of a rounded rectangle, for a window's shape where it cannot be translucent: the
// corners are cut on whole pixels, so the window shows nothing of its own outside the curve.
QRegion rounded_region(const QRect& r, int radius);

// Makes `w` (a top-level whose native window is not made yet) translucent when the desktop
// composites, opaque otherwise; returns whether it is translucent. Once made, a window keeps
// its answer.
bool prepare_floating_window(QWidget* w);

}  // namespace ui::components
