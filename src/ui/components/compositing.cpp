/*
 * Finds out whether windows with translucent parts will be blended with what is behind them, and
 * supplies the means to draw rounded cards when they will not. The answer comes from a test
 * override first, then from the platform, and on X11 from asking the server.
 * prepare_floating_window() fixes that answer on a window before its native window exists. For
 * opaque cards there are regions to cut a window to its corners, and copies of the pixels behind
 * the corners to paint underneath.
 */
#include "ui/components/compositing.h"

#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPolygon>
#include <QRegion>
#include <QScreen>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "common/log.h"

namespace ui::components {

namespace {

// An empty value means no override. The reference lets the test setter write the same static that
// window_compositing() reads.
std::optional<bool>& forced() {
    static std::optional<bool> f;
    return f;
}

// The X screen the program's display names (":0.1" is screen 1), 0 when it names none.
int x_screen_number() {
    const char* display = std::getenv("DISPLAY");
    if (!display) return 0;
    const std::string d(display);
    const auto colon = d.rfind(':');
    if (colon == std::string::npos) return 0;
    // The search starts at the colon, so dots in a host name do not count: "a.b:10.2" gives 2.
    // Text that is no number gives 0 through atoi.
    const auto dot = d.find('.', colon);
    if (dot == std::string::npos) return 0;
    const int n = std::atoi(d.c_str() + dot + 1);
    return n >= 0 && n < 64 ? n : 0;
}

// A compositing manager owns the selection _NET_WM_CM_S followed by the screen number, so an owner
// means windows are blended. Nothing is cached: each call waits for the server's replies and so
// notices a manager that has started or quit. Any failure counts as no compositing.
bool x11_compositing() {
#if QT_CONFIG(xcb)
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* c = x11 ? x11->connection() : nullptr;
    if (!c || xcb_connection_has_error(c)) return false;
    const std::string name = "_NET_WM_CM_S" + std::to_string(x_screen_number());
    const xcb_intern_atom_cookie_t ac =
        xcb_intern_atom(c, 1, std::uint16_t(name.size()), name.c_str());
    xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(c, ac, nullptr);
    if (!atom) return false;
    const xcb_atom_t a = atom->atom;
    // xcb allocates replies with malloc and leaves them to the caller, so each is freed once its
    // field is copied.
    std::free(atom);
    // With only_if_exists set, no atom means no manager ever claimed the selection.
    if (a == XCB_ATOM_NONE) return false;
    xcb_get_selection_owner_reply_t* owner =
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, a), nullptr);
    if (!owner) return false;
    const bool owned = owner->owner != XCB_WINDOW_NONE;
    std::free(owner);
    return owned;
#else
    return false;
#endif
}

// Says in the log when the answer first comes and whenever it turns: scripts and bug reports
// read from it which kind of card the program draws.
bool noted(bool on) {
    static std::optional<bool> last;
    // An empty optional differs from both true and false, so the first answer is logged as well.
    if (last != on) {
        common::log_info("ui::components", on ? "compositing manager found: floating cards "
                                                "are translucent with a shadow"
                                              : "no compositing manager: floating cards are "
                                                "opaque and cut to their corners");
        last = on;
    }
    return on;
}

}  // namespace

bool window_compositing() {
    // Checked before qGuiApp, so an override works without an application object.
    if (forced()) return *forced();
    if (!qGuiApp) return false;
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("xcb")) return noted(x11_compositing());
    if (platform.startsWith(QLatin1String("wayland"))) return true;
    // offscreen, minimal, vnc, linuxfb, eglfs: nothing blends our windows.
    return false;
}

void set_window_compositing_for_tests(std::optional<bool> on) {
    forced() = on;
}

// The curve is turned into a polygon with whole-number points, so the edge is stepped and may cut
// pixels the curve partly covers. rounded_region_covering() keeps such pixels.
QRegion rounded_region(const QRect& r, int radius) {
    if (r.isEmpty()) return {};
    QPainterPath path;
    path.addRoundedRect(QRectF(r), radius, radius);
    return QRegion(path.toFillPolygon().toPolygon(), Qt::WindingFill);
}

QRegion rounded_region_covering(const QRect& r, int radius) {
    if (r.isEmpty()) return {};
    QRegion out(r);
    // The radius is held to half the shorter side so that corners do not overlap: radius 8 on a 40
    // by 10 rectangle becomes 5.
    const int k = std::clamp(radius, 0, std::min(r.width(), r.height()) / 2);
    if (k == 0) return out;
    // The top-left corner's pixels wholly outside the circle, mirrored into the other three.
    for (int y = 0; y < k; ++y)
        for (int x = 0; x < k; ++x) {
            // The pixel's point nearest the circle's centre (k, k) is its lower right one.
            const double dx = k - (x + 1.0), dy = k - (y + 1.0);
            // With k = 8, pixel (0, 0) is hypot(7, 7), about 9.9, from the centre and is cut;
            // pixel (2, 2) is about 7.1 away and stays.
            if (std::hypot(dx, dy) <= k) continue;
            out -= QRect(r.left() + x, r.top() + y, 1, 1);
            // right() and bottom() are the last pixel inside the rectangle, so mirroring needs no
            // extra 1.
            out -= QRect(r.right() - x, r.top() + y, 1, 1);
            out -= QRect(r.left() + x, r.bottom() - y, 1, 1);
            out -= QRect(r.right() - x, r.bottom() - y, 1, 1);
        }
    return out;
}

// Copies the square behind each corner of `card`, given in global coordinates, replacing earlier
// copies. A corner for which neither the screen nor a window gives pixels is left out.
void CornerBackdrop::take(const QWidget* below, const QRect& card, int radius, bool card_shown) {
    corners_.clear();
    if (!below || card.isEmpty() || radius <= 0) return;
    const int k = std::min({radius, card.width() / 2, card.height() / 2});
    // bottom() is the last row, hence the + 1: a card from 100 to 149 with k = 8 has its lower
    // squares start at 142.
    const QPoint at[] = {card.topLeft(), QPoint(card.right() - k + 1, card.top()),
                         QPoint(card.left(), card.bottom() - k + 1),
                         QPoint(card.right() - k + 1, card.bottom() - k + 1)};
    for (const QPoint& corner : at) {
        const QRect square(corner, QSize(k, k));
        // Once the card is on screen, a grab would catch the card itself, so the windows below are
        // rendered instead.
        if (!card_shown)
            if (QScreen* screen = QGuiApplication::screenAt(square.center())) {
                const QRect on = screen->geometry();
                const QPixmap pixels =
                    screen->grabWindow(0, square.x() - on.x(), square.y() - on.y(), k, k);
                // A null or wrongly sized grab falls through to the windows.
                if (!pixels.isNull() && pixels.deviceIndependentSize().toSize() == square.size()) {
                    corners_.push_back({corner - card.topLeft(), pixels, true});
                    continue;
                }
            }
        // Goes from the window of `below` up through its parents' windows and takes the first
        // visible one that contains the whole square.
        for (const QWidget* w = below->window(); w;
             w = w->parentWidget() ? w->parentWidget()->window() : nullptr) {
            const QRect area(w->mapToGlobal(QPoint(0, 0)), w->size());
            if (!w->isVisible() || !area.contains(square)) continue;
            const QPixmap pixels = const_cast<QWidget*>(w)->grab(
                QRect(w->mapFromGlobal(square.topLeft()), square.size()));
            if (!pixels.isNull()) corners_.push_back({corner - card.topLeft(), pixels});
            break;
        }
    }
}

void CornerBackdrop::paint(QPainter& p, const QPoint& card_at) const {
    // The squares are opaque where grabbed, so they go down before the card or they would cover
    // its corners. Offsets are relative to the card, which lets the caller use its own
    // coordinates.
    for (const Corner& c : corners_) p.drawPixmap(card_at + c.offset, c.pixels);
}

QRegion CornerBackdrop::from_screen(const QPoint& card_at) const {
    QRegion out;
    for (const Corner& c : corners_)
        if (c.screen) out += QRect(card_at + c.offset, c.pixels.deviceIndependentSize().toSize());
    return out;
}

void paint_opaque_card(QPainter& p, const QRect& card, int radius, const QColor& edge,
                       const QColor& fill) {
    QPainterPath outer;
    outer.addRoundedRect(QRectF(card), radius, radius);
    QPainterPath inner;
    inner.addRoundedRect(QRectF(card).adjusted(1, 1, -1, -1), radius - 1, radius - 1);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // The edge is the outer shape minus the inner one, a ring one pixel wide, so edge and fill do
    // not overlap. The inner radius is one less to keep both curves concentric.
    p.fillPath(outer.subtracted(inner), edge);
    p.fillPath(inner, fill);
    p.restore();
}

bool prepare_floating_window(QWidget* w) {
    // Decided while the native window is not made yet: it keeps the format it was made with.
    if (w->testAttribute(Qt::WA_WState_Created))
        return w->testAttribute(Qt::WA_TranslucentBackground);
    const bool translucent = window_compositing();
    // The returned value tells the caller which kind of card to draw; later calls on a created
    // window repeat this choice even if the compositing manager has since changed.
    w->setAttribute(Qt::WA_TranslucentBackground, translucent);
    return translucent;
}

}  // namespace ui::components
