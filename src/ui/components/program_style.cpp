#include "ui/components/program_style.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QEvent>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyleFactory>
#include <QStyleOption>
#include <cmath>
#include <span>

#include "common/log.h"
#include "ui/components/assets.h"
#include "ui/components/band_fill.h"
#include "ui/components/compositing.h"
#include "ui/components/focus_ring.h"
#include "ui/components/text_measure.h"
#include "ui/components/theme.h"

namespace ui::components {

namespace {

constexpr const char* variant_property = "lumara-variant";
constexpr const char* overlay_property = "lumara-overlay-scroll";
constexpr int menu_row_height = 28;
constexpr int menu_side = 8;      // from the row's edge to the check slot and from the key
constexpr int menu_slot = 16;     // check mark or icon
constexpr int menu_slot_gap = 8;  // between the slot and the label
constexpr int menu_key_gap = 32;  // between the label and the key column
constexpr int menu_arrow = 16;    // the submenu chevron's room
constexpr int button_ring = 3;    // room for the focus ring around a styled push button

QColor c(int entry) {
    return to_qcolor(current_ui_palette()[entry]);
}

QColor with_alpha(QColor color, double f) {
    color.setAlphaF(float(color.alphaF() * f));
    return color;
}

const char* variant_name(ButtonVariant v) {
    switch (v) {
        case ButtonVariant::Primary:
            return "primary";
        case ButtonVariant::Secondary:
            return "secondary";
        case ButtonVariant::Ghost:
            return "ghost";
        case ButtonVariant::Danger:
            return "danger";
    }
    return "";
}

bool is_overlay_bar(const QWidget* w) {
    if (!qobject_cast<const QScrollBar*>(w)) return false;
    // A scroll area's bars sit in a container widget of the area.
    for (const QWidget* up = w->parentWidget(); up; up = up->parentWidget()) {
        if (up->property(overlay_property).toBool()) return true;
        if (qobject_cast<const QAbstractScrollArea*>(up)) return false;
    }
    return false;
}

constexpr const char* alpha_window_property = "lumara-alpha-window";

// Draws `menu` translucent with a shadow while the desktop composites, opaque and cut to its
// card while it does not; a menu whose native window has no alpha channel stays opaque.
void follow_compositor(QMenu* menu) {
    const bool translucent =
        window_compositing() && (!menu->testAttribute(Qt::WA_WState_Created) ||
                                 menu->property(alpha_window_property).toBool());
    if (menu->testAttribute(Qt::WA_TranslucentBackground) == translucent) return;
    menu->setAttribute(Qt::WA_TranslucentBackground, translucent);
    // The panel's width (the shadow's room) changed with it: the menu lays its rows out again.
    QEvent changed(QEvent::StyleChange);
    QCoreApplication::sendEvent(menu, &changed);
}

bool translucent_menu(const QWidget* w) {
    return qobject_cast<const QMenu*>(w) && w->testAttribute(Qt::WA_TranslucentBackground);
}

// The submenu of `menu`'s open row, when the pointer or the keys work in it: that row then
// keeps no highlight of its own, so only one row is ever filled.
bool submenu_has_active_row(const QWidget* w) {
    const auto* menu = qobject_cast<const QMenu*>(w);
    if (!menu || !menu->activeAction()) return false;
    const QMenu* sub = menu->activeAction()->menu();
    return sub && sub->isVisible() && sub->activeAction();
}

// What lies under an opaque menu's corners, kept by the menu while it shows.
class MenuBackdrop final : public QObject {
  public:
    static constexpr const char* name = "lumara-menu-backdrop";
    explicit MenuBackdrop(QObject* menu) : QObject(menu) { setObjectName(QLatin1String(name)); }
    CornerBackdrop corners;
};

MenuBackdrop* menu_backdrop(const QWidget* menu) {
    return menu ? menu->findChild<MenuBackdrop*>(QLatin1String(MenuBackdrop::name),
                                                 Qt::FindDirectChildrenOnly)
                : nullptr;
}

void draw_menu_card(QPainter* p, const QRect& whole, bool translucent, const QWidget* menu) {
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    const UiPalette& pal = current_ui_palette();
    if (!translucent) {
        // The window is cut to the card's shape: fill it, paint what lies under its corners and
        // the card with a firm edge over them.
        p->fillRect(whole, c(pal::raised_surface));
        if (const MenuBackdrop* b = menu_backdrop(menu)) b->corners.paint(*p, whole.topLeft());
        paint_opaque_card(*p, whole, menu_radius, c(pal::strong_border), c(pal::raised_surface));
        p->restore();
        return;
    }
    const int r = menu_shadow_room;
    const QRectF card = QRectF(whole).adjusted(r, r - 2, -r, -r - 2);
    p->setCompositionMode(QPainter::CompositionMode_Source);
    p->fillRect(whole, Qt::transparent);
    p->setCompositionMode(QPainter::CompositionMode_SourceOver);
    const QColor shadow = to_qcolor(pal[pal::shadow]);
    p->setPen(Qt::NoPen);
    for (int i = r; i >= 1; --i) {
        QColor s = shadow;
        s.setAlphaF(float(shadow.alphaF() * 0.14 * (1.0 - double(i) / (r + 1))));
        p->setBrush(s);
        p->drawRoundedRect(card.adjusted(-i, -i + 2, i, i + 2), menu_radius + i, menu_radius + i);
    }
    p->setPen(QPen(c(pal::divider), 1));
    p->setBrush(c(pal::raised_surface));
    p->drawRoundedRect(card.adjusted(0.5, 0.5, -0.5, -0.5), menu_radius, menu_radius);
    p->restore();
}

void draw_menu_item(const QStyleOptionMenuItem* mi, QPainter* p, const QWidget* w) {
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    const QRect r = mi->rect;
    const qreal dpr = w ? w->devicePixelRatioF() : 1.0;
    if (mi->menuItemType == QStyleOptionMenuItem::Separator) {
        const int y = r.center().y();
        p->fillRect(QRect(r.left() + menu_side, y, r.width() - 2 * menu_side, 1), c(pal::divider));
        p->restore();
        return;
    }
    const bool enabled = mi->state & QStyle::State_Enabled;
    const bool selected = enabled && (mi->state & QStyle::State_Selected);
    const bool submenu = mi->menuItemType == QStyleOptionMenuItem::SubMenu;
    if (selected && !(submenu && submenu_has_active_row(w))) {
        p->setPen(Qt::NoPen);
        p->setBrush(c(pal::hover_overlay));
        p->drawRoundedRect(QRectF(r).adjusted(0, 1, 0, -1), 6, 6);
    }
    const QColor text = enabled ? c(pal::primary_text) : c(pal::faint_text);
    const QColor dim = enabled ? c(pal::secondary_text) : c(pal::faint_text);
    const QRect slot(r.left() + menu_side, r.top() + (r.height() - menu_slot) / 2, menu_slot,
                     menu_slot);
    if (mi->checkType != QStyleOptionMenuItem::NotCheckable && mi->checked) {
        if (mi->checkType == QStyleOptionMenuItem::Exclusive) {
            p->setPen(Qt::NoPen);
            p->setBrush(text);
            p->drawEllipse(QRectF(slot.center().x() - 2.5, slot.center().y() - 2.5, 6, 6));
        } else {
            const QPixmap check = icon_pixmap(QStringLiteral("icons/check.svg"), text, 16, dpr);
            if (!check.isNull())
                p->drawPixmap(slot.topLeft(), check);
            else
                p->drawText(slot, Qt::AlignCenter, QStringLiteral("\u2713"));
        }
    } else if (!mi->icon.isNull()) {
        mi->icon.paint(p, slot, Qt::AlignCenter, enabled ? QIcon::Normal : QIcon::Disabled);
    }
    QString label = mi->text;
    QString key;
    if (const int tab = label.indexOf(QLatin1Char('\t')); tab >= 0) {
        key = label.mid(tab + 1);
        label = label.left(tab);
    }
    const int label_x = slot.right() + 1 + menu_slot_gap;
    const int right = r.left() + r.width() - menu_side - menu_arrow;
    const int flags = Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextHideMnemonic;
    p->setFont(mi->font);
    QFontMetrics fm(mi->font);
    int key_w = 0;
    if (!key.isEmpty()) {
        key_w = fm.horizontalAdvance(key);
        p->setPen(dim);
        p->drawText(QRect(right - key_w - 1, r.top(), key_w + 1, r.height()),
                    flags | Qt::AlignRight, key);
    }
    const int label_w = std::max(0, right - label_x - (key_w ? key_w + menu_key_gap / 2 : 0));
    p->setPen(text);
    p->drawText(QRect(label_x, r.top(), label_w, r.height()), flags | Qt::AlignLeft,
                fm.elidedText(label, Qt::ElideRight, label_w, Qt::TextHideMnemonic));
    if (submenu) {
        const QPixmap arrow = icon_pixmap(QStringLiteral("icons/chevron-right.svg"), dim, 14, dpr);
        const QPoint at(r.right() - menu_side - 14, r.top() + (r.height() - 14) / 2);
        if (!arrow.isNull()) {
            p->drawPixmap(at, arrow);
        } else {
            p->setPen(QPen(dim, 1.5));
            const QPointF m(at.x() + 7, at.y() + 7);
            p->drawPolyline(
                QPolygonF({m + QPointF(-2, -4), m + QPointF(2, 0), m + QPointF(-2, 4)}));
        }
    }
    p->restore();
}

QRect overlay_groove(const QStyleOptionSlider* s) {
    return s->rect.adjusted(2, 2, -2, -2);
}

QRect overlay_slider(const QStyleOptionSlider* s, int min_length) {
    const QRect g = overlay_groove(s);
    const bool horizontal = s->orientation == Qt::Horizontal;
    const int length = horizontal ? g.width() : g.height();
    const qint64 range = qint64(s->maximum) - s->minimum;
    int handle = length;
    if (range > 0) {
        handle = int(qint64(length) * s->pageStep / (range + s->pageStep));
        handle = std::clamp(handle, std::min(min_length, length), length);
    }
    const int start = QStyle::sliderPositionFromValue(s->minimum, s->maximum, s->sliderPosition,
                                                      length - handle, s->upsideDown);
    return horizontal ? QRect(g.left() + start, g.top(), handle, g.height())
                      : QRect(g.left(), g.top() + start, g.width(), handle);
}

}  // namespace

ProgramStyle::ProgramStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {
    setObjectName(QStringLiteral("lumara-style"));
}

void ProgramStyle::polish(QWidget* w) {
    QProxyStyle::polish(w);
    if (auto* menu = qobject_cast<QMenu*>(w)) {
        // The native window is made with an alpha channel whatever the desktop does now: one
        // made without could never blend once a compositor starts. Each show then draws the
        // card the way the desktop of the moment wants.
        if (!menu->testAttribute(Qt::WA_WState_Created)) {
            menu->setAttribute(Qt::WA_TranslucentBackground, true);
            menu->setProperty(alpha_window_property, true);
        }
        // Asked now as well, so the log tells from the start which kind of card is drawn.
        (void)window_compositing();
        menu->setFont(ui_font(type_styles::body));
        menu->installEventFilter(this);
        if (!menu->property("lumara-follows-submenu").toBool()) {
            menu->setProperty("lumara-follows-submenu", true);
            // Before the menu measures itself: the shadow's room is part of its size.
            QObject::connect(menu, &QMenu::aboutToShow, menu, [menu] { follow_compositor(menu); });
            // A row worked in here takes the highlight from the parent menu's row: repaint it.
            auto repaint_parent = [menu] {
                if (auto* up = qobject_cast<QMenu*>(menu->parentWidget())) up->update();
            };
            QObject::connect(menu, &QMenu::hovered, menu, repaint_parent);
            QObject::connect(menu, &QMenu::aboutToHide, menu, repaint_parent);
        }
    } else if (button_variant(w)) {
        w->setAttribute(Qt::WA_Hover);
    } else if (is_overlay_bar(w)) {
        w->setAttribute(Qt::WA_Hover);
        w->setAttribute(Qt::WA_OpaquePaintEvent, false);
    }
}

void ProgramStyle::unpolish(QWidget* w) {
    if (qobject_cast<QMenu*>(w)) w->removeEventFilter(this);
    QProxyStyle::unpolish(w);
}

bool ProgramStyle::eventFilter(QObject* o, QEvent* e) {
    if (e->type() == QEvent::Resize || e->type() == QEvent::Show)
        if (auto* menu = qobject_cast<QMenu*>(o)) {
            // Opaque menus are cut to their card; translucent ones draw their own corners.
            if (menu->testAttribute(Qt::WA_TranslucentBackground)) {
                menu->clearMask();
            } else {
                menu->setMask(rounded_region_covering(menu->rect(), menu_radius));
                // Before the window maps: what lies under its corners, from the window it
                // opens over (a submenu's from its parent menu where that holds it), and again
                // when it changes size while shown. Taking them renders that window, which
                // sends this menu its pending events again.
                static bool taking = false;
                if ((e->type() == QEvent::Show || menu->isVisible()) && !taking) {
                    taking = true;
                    MenuBackdrop* b = menu_backdrop(menu);
                    if (!b) b = new MenuBackdrop(menu);
                    const QWidget* below =
                        menu->parentWidget() ? menu->parentWidget() : QApplication::activeWindow();
                    if (below && below->window() == menu) below = nullptr;
                    b->corners.take(below, menu->geometry(), menu_radius,
                                    e->type() != QEvent::Show);
                    taking = false;
                }
            }
            // Scripts that photograph the real window find the card (screen coordinates, the
            // shadow's room left out) and how it is drawn from this line.
            if (e->type() == QEvent::Show) {
                const bool t = menu->testAttribute(Qt::WA_TranslucentBackground);
                const int r = t ? menu_shadow_room : 0;
                const QRect card = menu->rect().adjusted(r, r - (t ? 2 : 0), -r, -r - (t ? 2 : 0));
                const QPoint at = menu->mapToGlobal(card.topLeft());
                common::log_debug("ui::components",
                                  std::string("menu ") + (t ? "translucent " : "opaque ") +
                                      std::to_string(at.x()) + " " + std::to_string(at.y()) + " " +
                                      std::to_string(card.width()) + " " +
                                      std::to_string(card.height()));
            }
        }
    return QProxyStyle::eventFilter(o, e);
}

int ProgramStyle::pixelMetric(PixelMetric m, const QStyleOption* opt, const QWidget* w) const {
    switch (m) {
        case PM_MenuPanelWidth:
            // The card's edge, and the shadow's room around it when the menu is translucent.
            return translucent_menu(w) ? menu_shadow_room + 1 : 1;
        case PM_MenuHMargin:
        case PM_MenuVMargin:
            return 4;
        case PM_SubMenuOverlap:
            return translucent_menu(w) ? 2 * menu_shadow_room : 0;
        case PM_ScrollBarExtent:
            if (is_overlay_bar(w)) return overlay_scrollbar_width;
            break;
        case PM_ScrollBarSliderMin:
            if (is_overlay_bar(w)) return 32;
            break;
        default:
            break;
    }
    return QProxyStyle::pixelMetric(m, opt, w);
}

int ProgramStyle::styleHint(StyleHint h, const QStyleOption* opt, const QWidget* w,
                            QStyleHintReturn* ret) const {
    switch (h) {
        case SH_Menu_Scrollable:
            return 1;
        case SH_Menu_FlashTriggeredItem:
            return 0;
        case SH_ScrollBar_Transient:
            if (is_overlay_bar(w)) return 1;
            break;
        case SH_ScrollBar_ContextMenu:
            if (is_overlay_bar(w)) return 0;
            break;
        default:
            break;
    }
    return QProxyStyle::styleHint(h, opt, w, ret);
}

QSize ProgramStyle::sizeFromContents(ContentsType t, const QStyleOption* opt, const QSize& size,
                                     const QWidget* w) const {
    if (t == CT_MenuItem) {
        const auto* mi = qstyleoption_cast<const QStyleOptionMenuItem*>(opt);
        if (mi && mi->menuItemType == QStyleOptionMenuItem::Separator)
            return QSize(size.width(), 9);
        if (mi) {
            // Qt measures a row before it counts the row's own key into the reserved width: the
            // first row with a key would get no gap and, as the widest, lose its label's end.
            const bool keyed =
                mi->reservedShortcutWidth > 0 || mi->text.contains(QLatin1Char('\t'));
            const int key_room = keyed ? menu_key_gap : 0;
            // One px more than the label needs: the label is never cut by rounding.
            return QSize(menu_side + menu_slot + menu_slot_gap + size.width() + 1 + key_room +
                             menu_arrow + menu_side,
                         menu_row_height);
        }
    }
    if (t == CT_PushButton && button_variant(w)) {
        const auto* b = qstyleoption_cast<const QStyleOptionButton*>(opt);
        const QFont font = w ? w->font() : QFont();
        const int text = std::max(
            size.width(), b ? int(std::ceil(QFontMetricsF(font).horizontalAdvance(b->text))) : 0);
        // A few px of slack: the label is measured in whole and in fractional px.
        return QSize(std::max(text + 2 * 12 + 4, 72) + 2 * button_ring, 32 + 2 * button_ring);
    }
    return QProxyStyle::sizeFromContents(t, opt, size, w);
}

void ProgramStyle::drawPrimitive(PrimitiveElement e, const QStyleOption* opt, QPainter* p,
                                 const QWidget* w) const {
    if (e == PE_PanelMenu && qobject_cast<const QMenu*>(w)) {
        draw_menu_card(p, opt->rect, translucent_menu(w), w);
        return;
    }
    if (e == PE_FrameMenu && qobject_cast<const QMenu*>(w)) return;  // part of the card
    if (e == PE_FrameFocusRect && button_variant(w)) return;         // the ring is ours
    QProxyStyle::drawPrimitive(e, opt, p, w);
}

void ProgramStyle::drawControl(ControlElement e, const QStyleOption* opt, QPainter* p,
                               const QWidget* w) const {
    if (e == CE_MenuItem) {
        if (const auto* mi = qstyleoption_cast<const QStyleOptionMenuItem*>(opt)) {
            draw_menu_item(mi, p, w);
            return;
        }
    }
    if (e == CE_MenuEmptyArea && qobject_cast<const QMenu*>(w)) return;
    if (const auto v = button_variant(w);
        v && (e == CE_PushButtonBevel || e == CE_PushButtonLabel)) {
        const auto* b = qstyleoption_cast<const QStyleOptionButton*>(opt);
        if (!b) return;
        const ButtonColours col = button_colours(*v);
        const bool enabled = b->state & State_Enabled;
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        if (!enabled) p->setOpacity(0.4);
        const QRectF box =
            QRectF(b->rect).adjusted(button_ring, button_ring, -button_ring, -button_ring);
        if (e == CE_PushButtonBevel) {
            if (focus_visible(w)) {
                paint_focus_ring(*p, box, 6);
            } else if (*v == ButtonVariant::Secondary) {
                if (current_ui_palette().dark) {
                    paint_spread(*p, box, 6, 1, QColor::fromRgbF(1, 1, 1, 0.06f));
                } else {
                    paint_spread(*p, box.translated(0, 1), 6, 1, QColor::fromRgbF(0, 0, 0, 0.03f));
                    paint_spread(*p, box, 6, 1, QColor::fromRgbF(0, 0, 0, 0.05f));
                }
            }
            QColor bg = col.background;
            if (enabled) {
                if (b->state & (State_Sunken | State_On))
                    bg = col.pressed;
                else if (b->state & State_MouseOver)
                    bg = col.hover;
            }
            p->setPen(Qt::NoPen);
            p->setBrush(bg);
            // A ghost button's hover and press are translucent.
            draw_rounded_rect_on_this_thread(*p, box, 6, 6);
        } else {
            p->setPen(col.text);
            p->setFont(w ? w->font() : p->font());
            const QString text = QFontMetrics(p->font()).elidedText(b->text, Qt::ElideRight,
                                                                    int(box.width()) - 2 * 10);
            p->drawText(box, Qt::AlignCenter | Qt::TextHideMnemonic | Qt::TextSingleLine, text);
        }
        p->restore();
        return;
    }
    QProxyStyle::drawControl(e, opt, p, w);
}

void ProgramStyle::drawComplexControl(ComplexControl cc, const QStyleOptionComplex* opt,
                                      QPainter* p, const QWidget* w) const {
    if (cc == CC_ScrollBar && is_overlay_bar(w)) {
        const auto* s = qstyleoption_cast<const QStyleOptionSlider*>(opt);
        if (!s || s->maximum <= s->minimum) return;
        QRectF handle = overlay_slider(s, pixelMetric(PM_ScrollBarSliderMin, opt, w));
        const bool hot =
            (s->state & State_MouseOver) || (s->activeSubControls & SC_ScrollBarSlider);
        // A thin pill at the far edge, wider while the pointer is on the bar.
        const qreal thick = hot ? 6 : 4;
        if (s->orientation == Qt::Horizontal)
            handle = QRectF(handle.left(), handle.bottom() + 1 - thick, handle.width(), thick);
        else
            handle = QRectF(handle.right() + 1 - thick, handle.top(), thick, handle.height());
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        p->setPen(Qt::NoPen);
        p->setBrush(with_alpha(c(pal::secondary_text), hot ? 0.7 : 0.45));
        // A translucent pill the height of the view, painted again as it scrolls.
        draw_rounded_rect_on_this_thread(*p, handle, thick / 2, thick / 2);
        p->restore();
        return;
    }
    QProxyStyle::drawComplexControl(cc, opt, p, w);
}

QRect ProgramStyle::subControlRect(ComplexControl cc, const QStyleOptionComplex* opt, SubControl sc,
                                   const QWidget* w) const {
    if (cc == CC_ScrollBar && is_overlay_bar(w)) {
        const auto* s = qstyleoption_cast<const QStyleOptionSlider*>(opt);
        if (!s) return {};
        const QRect slider = overlay_slider(s, pixelMetric(PM_ScrollBarSliderMin, opt, w));
        const QRect g = overlay_groove(s);
        const bool horizontal = s->orientation == Qt::Horizontal;
        switch (sc) {
            case SC_ScrollBarGroove:
                return g;
            case SC_ScrollBarSlider:
                return slider;
            case SC_ScrollBarSubPage:
                return horizontal ? QRect(g.left(), g.top(), slider.left() - g.left(), g.height())
                                  : QRect(g.left(), g.top(), g.width(), slider.top() - g.top());
            case SC_ScrollBarAddPage:
                return horizontal ? QRect(slider.right() + 1, g.top(), g.right() - slider.right(),
                                          g.height())
                                  : QRect(g.left(), slider.bottom() + 1, g.width(),
                                          g.bottom() - slider.bottom());
            default:
                return {};  // no arrow buttons
        }
    }
    return QProxyStyle::subControlRect(cc, opt, sc, w);
}

QIcon ProgramStyle::standardIcon(StandardPixmap sp, const QStyleOption* opt,
                                 const QWidget* w) const {
    // The file dialog's and the message box's pictures in the program's line icons.
    struct Picture {
        StandardPixmap sp;
        const char* name;
        int colour = pal::secondary_text;
    };
    static constexpr Picture pictures[] = {
        {SP_ArrowBack, "chevron-left"},
        {SP_ArrowLeft, "chevron-left"},
        {SP_ArrowForward, "chevron-right"},
        {SP_ArrowRight, "chevron-right"},
        {SP_FileDialogToParent, "chevron-up"},
        {SP_ArrowUp, "chevron-up"},
        {SP_FileDialogNewFolder, "folder-plus"},
        {SP_FileDialogListView, "list"},
        {SP_FileDialogDetailedView, "menu"},
        {SP_DirIcon, "folder"},
        {SP_DirClosedIcon, "folder"},
        {SP_DirLinkIcon, "folder"},
        {SP_DirOpenIcon, "folder-open"},
        {SP_FileIcon, "file"},
        {SP_FileLinkIcon, "file"},
        {SP_DirHomeIcon, "house"},
        {SP_ComputerIcon, "monitor"},
        {SP_DesktopIcon, "monitor"},
        {SP_DriveHDIcon, "hard-drive-download"},
        {SP_TrashIcon, "trash"},
        {SP_MessageBoxWarning, "circle-alert", pal::warning},
        {SP_MessageBoxInformation, "info", pal::info},
        {SP_MessageBoxQuestion, "circle-question-mark", pal::info},
        {SP_MessageBoxCritical, "circle-alert", pal::danger},
    };
    const char* name = nullptr;
    int colour = pal::secondary_text;
    for (const Picture& p : pictures)
        if (p.sp == sp) {
            name = p.name;
            colour = p.colour;
        }
    if (name) {
        QIcon icon;
        const bool big = sp >= SP_MessageBoxInformation && sp <= SP_MessageBoxQuestion;
        static constexpr int big_sizes[] = {32, 64}, small_sizes[] = {16, 24, 32};
        for (int size : big ? std::span<const int>(big_sizes) : std::span<const int>(small_sizes)) {
            const QPixmap pm = icon_pixmap(QStringLiteral("icons/%1.svg").arg(QLatin1String(name)),
                                           c(colour), size, 1.0);
            if (!pm.isNull()) icon.addPixmap(pm);
        }
        if (!icon.isNull()) return icon;
    }
    return QProxyStyle::standardIcon(sp, opt, w);
}

void install_program_style() {
    if (!qApp) return;
    if (dynamic_cast<ProgramStyle*>(QApplication::style())) return;
    QApplication::setStyle(new ProgramStyle);
}

void set_button_variant(QPushButton* b, ButtonVariant variant) {
    b->setProperty(variant_property, QString::fromLatin1(variant_name(variant)));
    b->setAttribute(Qt::WA_Hover);
    TypeStyle st = type_styles::body_medium;
    st.weight = 500;
    if (const QFont font = ui_font(st); font != b->font()) {
        b->setFont(font);
        // The button keeps the size it measured in its old font until its text changes.
        const QString text = b->text();
        b->setText(QString());
        b->setText(text);
    }
    b->setCursor(Qt::PointingHandCursor);
    b->updateGeometry();
    b->update();
}

std::optional<ButtonVariant> button_variant(const QWidget* b) {
    if (!qobject_cast<const QPushButton*>(b)) return std::nullopt;
    const QString v = b->property(variant_property).toString();
    if (v.isEmpty()) return std::nullopt;
    for (ButtonVariant each : {ButtonVariant::Primary, ButtonVariant::Secondary,
                               ButtonVariant::Ghost, ButtonVariant::Danger})
        if (v == QLatin1String(variant_name(each))) return each;
    return std::nullopt;
}

void use_overlay_scrollbars(QAbstractScrollArea* area) {
    area->setProperty(overlay_property, true);
    // The bars ask the style again for their width and whether they float.
    for (QScrollBar* bar : {area->verticalScrollBar(), area->horizontalScrollBar()}) {
        bar->style()->unpolish(bar);
        bar->style()->polish(bar);
        bar->updateGeometry();
    }
    QEvent relayout(QEvent::StyleChange);
    QApplication::sendEvent(area, &relayout);
}

void set_see_through_content(QScrollArea* area, QWidget* content) {
    area->setWidget(content);
    // After setWidget, which turns the content's filling on.
    content->setAutoFillBackground(false);
    area->viewport()->setAutoFillBackground(false);
}

}  // namespace ui::components
