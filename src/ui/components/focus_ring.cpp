#include "ui/components/focus_ring.h"

#include "ui/components/band_fill.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QEvent>
#include <QPaintEngine>
#include <QPainterPath>
#include <QPointer>
#include <QRegion>
#include <QTransform>
#include <algorithm>
#include <cmath>

#include "ui/components/theme.h"

namespace ui::components {
namespace {
bool g_key_last = true;

class InputKindFilter : public QObject {
  public:
    using QObject::QObject;
    bool eventFilter(QObject*, QEvent* e) override {
        switch (e->type()) {
            case QEvent::KeyPress:
                if (!g_key_last) {
                    g_key_last = true;
                    repaint_focus();
                }
                break;
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonDblClick:
            case QEvent::TabletPress:
            case QEvent::TouchBegin:
                if (g_key_last) {
                    g_key_last = false;
                    repaint_focus();
                }
                break;
            default:
                break;
        }
        return false;
    }

  private:
    static void repaint_focus() {
        QWidget* w = QApplication::focusWidget();
        if (!w) return;
        w->update();
        // A ring drawn round the control by an ancestor (a scroller's) comes or goes too.
        QWidget* top = w->window();
        if (top != w)
            top->update(QRect(w->mapTo(top, QPoint(0, 0)), w->size()).adjusted(-6, -6, 6, 6));
    }
};
}  // namespace

void track_input_kind() {
    static InputKindFilter* filter = nullptr;
    if (filter || !qApp) return;
    filter = new InputKindFilter(qApp);
    qApp->installEventFilter(filter);
}

bool last_input_was_key() {
    return g_key_last;
}

bool focus_visible(const QWidget* w) {
    return w && w->hasFocus() && g_key_last;
}

namespace {

// The signed distance from `(x, y)` to the edge of a rounded rectangle, negative inside.
double rounded_distance(const QRectF& r, double radius, double x, double y) {
    const double hw = r.width() / 2, hh = r.height() / 2;
    const double qx = std::abs(x - r.center().x()) - (hw - radius);
    const double qy = std::abs(y - r.center().y()) - (hh - radius);
    const double ox = std::max(qx, 0.0), oy = std::max(qy, 0.0);
    return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0) - radius;
}

// The share of the pixel at `(x, y)` that a rounded rectangle covers: exact along its straight
// edges, within a few hundredths in its corners.
double covered(const QRectF& r, double radius, int x, int y) {
    return std::clamp(0.5 - rounded_distance(r, radius, x + 0.5, y + 0.5), 0.0, 1.0);
}

// Qt's raster engine fills an opaque colour on the calling thread, but hands an antialiased
// fill of a translucent one in pieces to its global thread pool and waits for them, which on a
// busy machine costs the window's thread a wait for a processor in every paint of a shadowed
// control. Such a band is therefore worked out here at device pixels and drawn as an image with
// the painter's scale undone, a rectangle of the paint's region at a time: the engine blends
// such an image on the calling thread. False, drawing nothing, for an opaque band and when the
// painter cannot draw it so.
bool paint_spread_here(QPainter& p, const QRectF& box, qreal radius, qreal spread,
                       const QColor& c) {
    if (c.alpha() == 255 && p.opacity() >= 1) return false;
    QPaintEngine* engine = p.paintEngine();
    QPaintDevice* device = engine ? engine->paintDevice() : nullptr;
    if (!device || device->devType() != QInternal::Image) return false;
    const QImage::Format format = static_cast<const QImage*>(device)->format();
    if (format != QImage::Format_RGB32 && format != QImage::Format_ARGB32_Premultiplied)
        return false;
    const QTransform t = p.deviceTransform();
    if (t.type() > QTransform::TxScale || t.m11() != t.m22() || t.m11() <= 0 ||
        p.compositionMode() != QPainter::CompositionMode_SourceOver)
        return false;
    const double scale = t.m11();
    const QRectF outer_box = t.mapRect(box.adjusted(-spread, -spread, spread, spread));
    const QRectF inner_box = t.mapRect(box);
    // As a rounded rectangle's path has them: no larger than half the shorter side.
    const auto fitted = [](const QRectF& r, double wanted) {
        return std::clamp(wanted, 0.0, std::min(r.width(), r.height()) / 2);
    };
    const double outer_radius = fitted(outer_box, (radius + spread) * scale);
    const double inner_radius = fitted(inner_box, radius * scale);
    // Unequal halves make the path's corners elliptical, which this band does not draw.
    if (outer_radius != (radius + spread) * scale && outer_box.width() != outer_box.height())
        return false;
    if (inner_radius != radius * scale && inner_box.width() != inner_box.height()) return false;
    const QRect area = outer_box.toAlignedRect();
    if (area.isEmpty()) return true;
    if (area.width() > 1 << 14 || area.height() > 1 << 14) return false;
    QImage band(area.size(), QImage::Format_ARGB32_Premultiplied);
    band.fill(Qt::transparent);
    const QRgb colour = c.rgba();
    // Rows beside the inner rectangle's straight sides are clear between its edges.
    const double clear_top = inner_box.top() + inner_radius + 1;
    const double clear_bottom = inner_box.bottom() - inner_radius - 1;
    const int clear_left = int(std::ceil(inner_box.left() + 1)) - area.x();
    const int clear_right = int(std::floor(inner_box.right() - 1)) - area.x();
    for (int y = 0; y < area.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(band.scanLine(y));
        const int dy = area.y() + y;
        const bool beside = dy >= clear_top && dy + 1 <= clear_bottom && !inner_box.isEmpty();
        for (int x = 0; x < area.width(); ++x) {
            if (beside && x >= clear_left && x < clear_right) x = clear_right;
            const int dx = area.x() + x;
            const double share =
                covered(outer_box, outer_radius, dx, dy) -
                (inner_box.isEmpty() ? 0.0 : covered(inner_box, inner_radius, dx, dy));
            const int a = int(std::lround(std::clamp(share, 0.0, 1.0) * qAlpha(colour)));
            if (a > 0) row[x] = qPremultiply(qRgba(qRed(colour), qGreen(colour), qBlue(colour), a));
        }
    }
    const std::optional<QRegion> clip = device_clip(p);
    p.save();
    p.setWorldTransform(t.inverted() * p.worldTransform());
    p.setClipping(false);
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    if (!clip) {
        p.drawImage(area.topLeft(), band);
    } else {
        for (const QRect& r : *clip)
            if (const QRect part = r & area; !part.isEmpty()) {
                p.setClipRect(part);
                p.drawImage(area.topLeft(), band);
            }
    }
    p.restore();
    return true;
}

}  // namespace

void paint_spread(QPainter& p, const QRectF& box, qreal radius, qreal spread, const QColor& c) {
    if (!paint_spread_here(p, box, radius, spread, c))
        paint_spread_by_qt(p, box, radius, spread, c);
}

void paint_spread_by_qt(QPainter& p, const QRectF& box, qreal radius, qreal spread,
                        const QColor& c) {
    QPainterPath outer, inner;
    outer.addRoundedRect(box.adjusted(-spread, -spread, spread, spread), radius + spread,
                         radius + spread);
    inner.addRoundedRect(box, radius, radius);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawPath(outer.subtracted(inner));
    p.restore();
}

void paint_focus_ring(QPainter& p, const QRectF& box, qreal radius) {
    const UiPalette& pal = current_ui_palette();
    // The outer 4 px first; the 2 px band of panel colour then sits on top of its inner half.
    paint_spread(p, box, radius, 4, to_qcolor(pal[pal::focus_ring]));
    paint_spread(p, box, radius, 2, to_qcolor(pal[pal::panel_background]));
}

namespace {

// Round the scroller, in the room beside it (the ring inside its edge would cover the text),
// letting the pointer through; it paints the ring while the scroller shows its focus.
class ScrollRing final : public QWidget {
  public:
    static constexpr int room = 6;  // the ring's 2 px and 4 px
    explicit ScrollRing(QAbstractScrollArea* area) : QWidget(area->parentWidget()), area_(area) {
        setObjectName(QStringLiteral("scroll-ring"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
        area->installEventFilter(this);
        connect(area, &QObject::destroyed, this, &QObject::deleteLater);
        follow();
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (area_ && watched == area_) switch (e->type()) {
                // A scroller made before its place is laid out gets its parent later.
                case QEvent::ParentChange:
                case QEvent::Move:
                case QEvent::Resize:
                case QEvent::Show:
                case QEvent::Hide:
                case QEvent::FocusIn:
                case QEvent::FocusOut:
                    follow();
                    break;
                default:
                    break;
            }
        return QWidget::eventFilter(watched, e);
    }
    void paintEvent(QPaintEvent*) override {
        if (!area_ || !focus_visible(area_)) return;
        QPainter p(this);
        paint_focus_ring(p, QRectF(rect()).adjusted(room, room, -room, -room), 6);
    }

  private:
    // The nearest ancestor below the window with room for the ring round the scroller (its own
    // parent often ends at its edge), else its parent.
    QWidget* host() const {
        for (QWidget* w = area_->parentWidget(); w && !w->isWindow(); w = w->parentWidget()) {
            const QRect box(area_->mapTo(w, QPoint(0, 0)), area_->size());
            if (w->rect().contains(box.adjusted(-room, -room, room, room))) return w;
        }
        return area_->parentWidget();
    }
    void follow() {
        if (!area_ || !area_->parentWidget()) return;
        if (!area_->isVisible()) {
            hide();
            return;
        }
        QWidget* h = host();
        if (h != parentWidget()) setParent(h);
        setGeometry(
            QRect(area_->mapTo(h, QPoint(0, 0)), area_->size()).adjusted(-room, -room, room, room));
        show();
        raise();
        update();
    }
    QPointer<QWidget> area_;  // a QWidget: it is asked while it is being destroyed
};

}  // namespace

void show_focus_ring(QAbstractScrollArea* area) {
    new ScrollRing(area);
}

bool has_modifier(Qt::KeyboardModifiers m) {
    return (m & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier | Qt::MetaModifier)) !=
           Qt::NoModifier;
}

}  // namespace ui::components

namespace ui::components {

const char* navigation_key_name(int qt_key, bool home_end) {
    switch (qt_key) {
        case Qt::Key_Left:
            return "left";
        case Qt::Key_Right:
            return "right";
        case Qt::Key_Up:
            return "up";
        case Qt::Key_Down:
            return "down";
        case Qt::Key_Home:
            return home_end ? "home" : nullptr;
        case Qt::Key_End:
            return home_end ? "end" : nullptr;
        default:
            return nullptr;
    }
}

}  // namespace ui::components
