#pragma once
// Whether the desktop blends translucent windows. Without a compositing manager an X11 window
// with an alpha channel shows black where it is transparent, so floating cards (popovers,
// tooltips, menus, sheets) are drawn opaque there: a rounded window shape and no soft shadow.
#include <QPixmap>
#include <QPoint>
#include <optional>
#include <vector>

class QColor;
class QPainter;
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

// The region of a rounded rectangle that keeps every pixel its curve touches: only pixels
// wholly outside a corner's curve are left out, so a card that paints what lies under its
// corners (a CornerBackdrop) can draw the curve smoothly within it.
QRegion rounded_region_covering(const QRect& r, int radius);

// What lies under the four corners of an opaque floating card: squares of the windows below,
// taken before the card shows. The card's window is cut to the curve on whole pixels; it
// paints these squares first and its rounded card over them, so the curve's pixels blend with
// what they cover, as on a desktop that composites.
class CornerBackdrop {
  public:
    // `card` in screen coordinates, `below` a widget in the window the card opens over. Before
    // the card shows, each corner's square is read from the screen, which holds what the user
    // sees there (a picture drawn from its tiles, another window); where the platform gives
    // no screen pixels, or once the card shows (`card_shown`: the screen then holds the card),
    // it is drawn from the first of that window and the windows it stands over that holds it
    // whole. A corner none holds stays unpainted.
    void take(const QWidget* below, const QRect& card, int radius, bool card_shown = false);
    void clear() { corners_.clear(); }
    // Paints the squares, the card's top-left corner at `card_at` in the painter's coordinates.
    void paint(QPainter& p, const QPoint& card_at) const;
    bool empty() const { return corners_.empty(); }
    // The squares read from the screen, the card's top-left corner at `card_at`: what a window
    // drew over its widgets afterwards (a scrim just shown) is not in them.
    QRegion from_screen(const QPoint& card_at) const;

  private:
    struct Corner {
        QPoint offset;  // from the card's top-left
        QPixmap pixels;
        bool screen = false;
    };
    std::vector<Corner> corners_;
};

// An opaque card with a 1 px edge: both filled as areas, whose curves the painter smooths
// closely (a stroked hairline's curve comes out fainter than the area it covers).
void paint_opaque_card(QPainter& p, const QRect& card, int radius, const QColor& edge,
                       const QColor& fill);

// Makes `w` (a top-level whose native window is not made yet) translucent when the desktop
// composites, opaque otherwise; returns whether it is translucent. Once made, a window keeps
// its answer.
bool prepare_floating_window(QWidget* w);

}  // namespace ui::components
