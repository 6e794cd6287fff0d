#include "ui/components/focus_ring.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QEvent>
#include <QPainterPath>
#include <QPointer>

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

void paint_spread(QPainter& p, const QRectF& box, qreal radius, qreal spread, const QColor& c) {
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
