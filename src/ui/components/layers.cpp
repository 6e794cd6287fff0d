/*
 * Shows layers as rows that can be selected, folded, renamed in place, toggled and dragged, and
 * draws the picture a drag carries. Data enters through `set_rows`, which matches row widgets to
 * rows by key; each widget paints from its own copy of its row. Input leaves through the list's
 * callbacks, with a row's key or, for a move, two indices; a toggle or a new name shows only when
 * `set_rows` next brings it. One rename at a time is open, held in `renaming_` and `input_`. A
 * child widget draws the focus ring, and the accessible classes read the rows in shown order.
 */
#include "ui/components/layers.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "common/qt/qstring.h"
#include "l10n/ui_texts.h"
#include "ui/components/activation_key.h"
#include "ui/components/assets.h"
#include "ui/components/band_fill.h"
#include "ui/components/focus_ring.h"
#include "ui/components/text_measure.h"
#include "ui/components/theme.h"
#include "ui/components/tooltip.h"
#include "ui/core/list_keys.h"
#include "ui/core/palette.h"

namespace ui::components {
namespace {

QColor role(int r) {
    return to_qcolor(current_ui_palette()[r]);
}
using common::qt::qs;

// Returns early while no assistive tool is listening, so callers may announce freely.
void announce(QObject* o, QAccessible::Event type) {
    if (!QAccessible::isActive()) return;
    QAccessibleEvent e(o, type);
    QAccessible::updateAccessibility(&e);
}

// One pass of a running box average along rows (or columns) of an 8-bit alpha plane; outside
// the plane counts as zero.
void box_pass(std::vector<float>& a, int w, int h, int radius, bool rows) {
    // The plane is stored row by row, so neighbours along a row are 1 apart and neighbours along a
    // column are `w` apart; one loop then serves both directions.
    const int n = rows ? w : h, lines = rows ? h : w;
    const int step = rows ? 1 : w;
    std::vector<float> line(std::size_t(n), 0.0f);
    const float scale = 1.0f / float(2 * radius + 1);
    for (int l = 0; l < lines; ++l) {
        const std::size_t first = rows ? std::size_t(l) * std::size_t(w) : std::size_t(l);
        const auto at = [&](int i) { return a[first + std::size_t(i) * std::size_t(step)]; };
        float sum = 0;
        for (int i = 0; i <= std::min(radius, n - 1); ++i) sum += at(i);
        for (int i = 0; i < n; ++i) {
            line[std::size_t(i)] = sum * scale;
            if (i + radius + 1 < n) sum += at(i + radius + 1);
            if (i - radius >= 0) sum -= at(i - radius);
        }
        // Written back only once the line is finished, because the sliding sum still needs the old
        // values behind the current position.
        for (int i = 0; i < n; ++i)
            a[first + std::size_t(i) * std::size_t(step)] = line[std::size_t(i)];
    }
}

// A soft shadow of `shape`: a Gaussian of standard deviation blur / 2, made of three box passes
// each way, in `colour` (whose alpha scales the shadow).
QImage blurred_shadow(const QSize& size, const QPainterPath& shape, double blur, QColor colour) {
    QImage mask(size, QImage::Format_Grayscale8);
    mask.fill(0);
    {
        // The inner scope ends the painter before the mask's pixels are read.
        QPainter p(&mask);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillPath(shape, Qt::white);
    }
    // The averages are taken in floats, so that six passes in a row do not pile up the rounding of
    // 8-bit values.
    const int w = size.width(), h = size.height();
    std::vector<float> a(std::size_t(w) * std::size_t(h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            a[std::size_t(y) * std::size_t(w) + std::size_t(x)] = mask.constScanLine(y)[x] / 255.0f;
    // A blur of 16 gives sigma 8: sqrt(4 * 64 + 1) is about 16.03, which less 1 and halved is 7.5,
    // so the radius is 8 and each box is 17 wide. A blur of 0 skips the passes and leaves the
    // sharp shape.
    const double sigma = blur / 2;
    if (sigma > 0) {
        // Three boxes of width sqrt(4 sigma^2 + 1) have the Gaussian's variance.
        const int radius =
            std::max(1, int(std::lround((std::sqrt(4 * sigma * sigma + 1) - 1) / 2)));
        for (int i = 0; i < 3; ++i) {
            box_pass(a, w, h, radius, true);
            box_pass(a, w, h, radius, false);
        }
    }
    QImage out(size, QImage::Format_ARGB32_Premultiplied);
    const float alpha = float(colour.alphaF());
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < w; ++x) {
            // The clamp takes off what float rounding leaves outside 0 to 1. The output format is
            // premultiplied, so the colour channels are scaled by the same `v` as the alpha: half
            // coverage under an alpha of 0.5 gives 0.25, stored as 64.
            const float v =
                std::clamp(a[std::size_t(y) * std::size_t(w) + std::size_t(x)], 0.0f, 1.0f) * alpha;
            const int av = int(std::lround(v * 255));
            line[x] =
                qRgba(int(std::lround(colour.red() * v)), int(std::lround(colour.green() * v)),
                      int(std::lround(colour.blue() * v)), av);
        }
    }
    return out;
}

}  // namespace

// Paints the ring, the shadow, the box and the name into one transparent image, and returns with
// it where the box lies inside, which the caller needs to place the pointer. With a `backdrop` the
// result has only fully opaque and fully clear pixels.
DragRowPreview drag_row_preview(const QString& name, const UiPalette& palette,
                                std::optional<QColor> backdrop) {
    const QFont f = ui_font(type_styles::body);
    const QFontMetrics m(f);
    // The first shadow: black, soft and low; the second: a 1 px ring, white on dark, black on
    // light.
    const double blur = palette.dark ? 20 : 16;
    const int drop = palette.dark ? 6 : 4;
    QColor soft = Qt::black;
    soft.setAlphaF(palette.dark ? 0.5f : 0.1f);
    QColor ring = palette.dark ? QColor(Qt::white) : QColor(Qt::black);
    ring.setAlphaF(palette.dark ? 0.08f : 0.06f);
    // Room for the blur's reach (three standard deviations) around the shifted box.
    const int reach = int(std::ceil(1.5 * blur));
    // The shadow lies `drop` lower than the box, so the room above shrinks and the room below
    // grows by that much. On light, a blur of 16 gives a reach of 24, with 24 px at the sides, 20
    // above and 28 below.
    const int side = reach, top = std::max(1, reach - drop), bottom = reach + drop;
    const QRect box(side, top, m.horizontalAdvance(name) + 20, 32);
    QImage img(box.width() + 2 * side, box.height() + top + bottom,
               QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath ring_path;
    // Filled as a whole shape 1 px larger than the box, with the corner radius larger by 1 too;
    // the box painted later covers all but the rim.
    ring_path.addRoundedRect(QRectF(box).adjusted(-1, -1, 1, 1), 7, 7);
    p.fillPath(ring_path, ring);
    QPainterPath low;
    low.addRoundedRect(QRectF(box).translated(0, drop), 6, 6);
    p.drawImage(0, 0, blurred_shadow(img.size(), low, blur, soft));
    QPainterPath path;
    path.addRoundedRect(QRectF(box), 6, 6);
    p.fillPath(path, to_qcolor(palette[pal::raised_surface]));
    p.setFont(f);
    p.setPen(to_qcolor(palette[pal::primary_text]));
    p.drawText(box, Qt::AlignCenter, name);
    // The painter has to be finished before the pixels are rewritten directly and the image is
    // moved out.
    p.end();
    if (backdrop) {
        // Opaque over the backdrop where the shadow shows at all, clear beyond: the picture's
        // edge follows the shadow's fading rim instead of a rectangle.
        const QRgb under = backdrop->rgb();
        for (int y = 0; y < img.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
            for (int x = 0; x < img.width(); ++x) {
                const QRgb c = line[x];  // premultiplied
                const int a = qAlpha(c);
                if (a < 3) {
                    line[x] = 0;
                    continue;
                }
                // The colour is premultiplied already, so only the backdrop is weighted by what
                // the alpha leaves free. With alpha 128, a channel of 64 over a backdrop of 200
                // gives 64 + 200 * 127 / 255 = 163.
                const auto mix = [&](int over, int base) { return over + base * (255 - a) / 255; };
                line[x] = qRgb(mix(qRed(c), qRed(under)), mix(qGreen(c), qGreen(under)),
                               mix(qBlue(c), qBlue(under)));
            }
        }
    }
    return {std::move(img), box};
}

// Three fields parted by newlines. The name comes last because it may hold newlines itself; the
// list id must not, or the fields after it would shift.
QByteArray encode_dragged_row(const DraggedRow& row) {
    return QByteArray::fromStdString(row.list_id) + '\n' +
           QByteArray::number(qulonglong(row.index)) + '\n' + QByteArray::fromStdString(row.name);
}

// Gives nothing when a field is missing or the index is not a number. Whether the index still fits
// the list is left to the receiver.
std::optional<DraggedRow> decode_dragged_row(const QByteArray& bytes) {
    const QList<QByteArray> parts = bytes.split('\n');
    if (parts.size() < 3) return std::nullopt;
    bool ok = false;
    const qulonglong index = parts[1].toULongLong(&ok);
    if (!ok) return std::nullopt;
    // The name is everything after the second newline, not just the third part, so newlines in it
    // survive. In "layers\n3\nSky" it starts at 6 + 1 + 2 = 9.
    return DraggedRow{parts[0].toStdString(),
                      bytes.mid(parts[0].size() + parts[1].size() + 2).toStdString(),
                      std::size_t(index)};
}

// A small square control of a row: fold chevron, effects badge, or an eye or lock toggle.
class RowButton : public QWidget {
  public:
    // `size` is the width. The height is 16 for the fold button, 20 when the id ends in "effects"
    // and 24 for the toggles, so an id's ending matters to the layout.
    RowButton(const QString& id, int size, bool focusable, QWidget* parent) : QWidget(parent) {
        setObjectName(id);
        setFixedSize(size, size == 16 ? 16 : (id.endsWith(QStringLiteral("effects")) ? 20 : 24));
        setCursor(Qt::PointingHandCursor);
        setAttribute(Qt::WA_Hover);
        setFocusPolicy(focusable ? Qt::StrongFocus : Qt::NoFocus);
    }
    QString icon;
    bool on = false;     // toggles: drawn at all times while on
    bool always = true;  // not a toggle: always drawn
    bool row_hovered = false;
    bool filled = false;  // a tinted box also at rest (the effects badge)
    // Run by a click, a key or an assistive tool; an empty one makes the button do nothing.
    std::function<void()> action;

    // Whether the control is drawn now (an off toggle only while the pointer is over its row);
    // kept as the property "drawn", and the icon as "icon", for tests and assistive tools.
    bool drawn() const { return always || on || row_hovered || hasFocus(); }
    // To be called after changing `icon`, `on` or `row_hovered`, since plain assignments neither
    // repaint the button nor update its properties.
    void refresh() {
        setProperty("drawn", drawn());
        setProperty("icon", icon);
        update();
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        // An undrawn toggle keeps its place in the layout and still takes clicks, so the name
        // beside it does not shift as the pointer comes and goes.
        if (!drawn()) return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const bool hot = underMouse();
        if (hot || filled) {
            QPainterPath path;
            path.addRoundedRect(QRectF(rect()), 4, 4);
            fill_path_on_this_thread(p, path,
                                     role(hot ? pal::pressed_overlay : pal::hover_overlay));
        }
        if (hasFocus()) {
            p.setPen(QPen(role(pal::focus_ring), 2));
            draw_rounded_rect_on_this_thread(p, QRectF(rect()).adjusted(1, 1, -1, -1), 4, 4);
        }
        const QColor ink = role(hot ? pal::primary_text : pal::secondary_text);
        const int s = height() <= 20 ? 12 : 14;
        const QPixmap pm = icon_pixmap(icon, ink, s, devicePixelRatioF());
        p.drawPixmap((width() - s) / 2, (height() - s) / 2, pm);
    }
    // Accepting the press keeps it from the row below, which would otherwise take it as the start
    // of a selection or a drag. A double click is held back likewise, or it would open the rename
    // field.
    void mousePressEvent(QMouseEvent* e) override { e->accept(); }
    void mouseDoubleClickEvent(QMouseEvent* e) override { e->accept(); }
    void mouseReleaseEvent(QMouseEvent* e) override {
        e->accept();
        // Acts on release, and only if the pointer is still over the button, so a press can be
        // called off by sliding away.
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && action)
            action();
    }
    void keyPressEvent(QKeyEvent* e) override {
        if (is_activation_key(e) && action) {
            e->accept();
            action();
            return;
        }
        QWidget::keyPressEvent(e);
    }
    // Focus is one of the conditions in `drawn`, so a toggle reached by keyboard has to appear,
    // and vanish again when left.
    void focusInEvent(QFocusEvent*) override { refresh(); }
    void focusOutEvent(QFocusEvent*) override { refresh(); }
};

// One row, bound to its key for life, while its index and contents change through `show_row`. The
// marker, picture boxes and name are painted by the row itself; their child widgets only reserve
// room in the layout and let the pointer through. The buttons are real children that paint
// themselves and call back into the list.
class LayerRowWidget : public QWidget {
  public:
    LayerRowWidget(LayerList* list, const std::string& key)
        : QWidget(list), list_(list), key_(key) {
        const QString base = list->objectName() + QStringLiteral("-") + QString::fromStdString(key);
        setObjectName(base);
        setFixedHeight(40);
        setAttribute(Qt::WA_Hover);
        setCursor(Qt::PointingHandCursor);
        setAcceptDrops(true);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(8, 0, 6, 0);
        row->setSpacing(8);
        marker_ = new QWidget(this);
        marker_->setObjectName(QStringLiteral("marker"));
        marker_->setFixedSize(3, 20);
        marker_->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(marker_);
        fold_ = new RowButton(base + QStringLiteral("-fold"), 16, false, this);
        // The callback is looked up at the click, not here, so it may be set or replaced after the
        // row is made.
        fold_->action = [this] {
            if (list_->on_fold_) list_->on_fold_(key_);
        };
        row->addWidget(fold_);
        boxes_ = new QWidget(this);
        boxes_->setFixedSize(28, 28);
        boxes_->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(boxes_);
        // Takes the width the fixed parts leave over, and has a layout of its own because the
        // rename field is put into it. The minimum of 0 lets the row grow narrow; the painted name
        // is then cut.
        name_area_ = new QWidget(this);
        name_area_->setObjectName(QStringLiteral("name"));
        name_area_->setAttribute(Qt::WA_TransparentForMouseEvents);
        name_area_->setMinimumWidth(0);
        name_area_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        auto* na = new QHBoxLayout(name_area_);
        na->setContentsMargins(0, 0, 0, 0);
        row->addWidget(name_area_, 1);
        effects_ = new RowButton(base + QStringLiteral("-effects"), 22, false, this);
        effects_->icon = QStringLiteral("icons/blend.svg");
        effects_->filled = true;
        effects_->action = [this] {
            if (list_->on_effects_) list_->on_effects_(key_);
        };
        row->addWidget(effects_);
        visible_ = new RowButton(QStringLiteral("visible"), 24, true, this);
        visible_->always = false;
        visible_->action = [this] {
            if (list_->on_visible_) list_->on_visible_(key_);
        };
        row->addWidget(visible_);
        lock_ = new RowButton(QStringLiteral("lock"), 24, true, this);
        lock_->always = false;
        lock_->action = [this] {
            if (list_->on_lock_) list_->on_lock_(key_);
        };
        row->addWidget(lock_);
        // The tips read the row as shown when Qt asks, so they follow a rename, a toggle and
        // the language.
        const auto tip = [](std::string_view title) { return Tip{std::string(title), {}, {}, {}}; };
        set_tip(this, [this] {
            return Tip{row_.name, std::string(l10n::ui().rename_hint), {}, {}};
        });
        set_tip(fold_, [this, tip] {
            return tip(row_.folded.value_or(false) ? l10n::ui().unfold_group
                                                   : l10n::ui().fold_group);
        });
        set_tip(effects_, [tip] { return tip(l10n::ui().effects_hint); });
        set_tip(visible_,
                [this, tip] { return tip(row_.visible ? l10n::ui().hide : l10n::ui().show); });
        set_tip(lock_,
                [this, tip] { return tip(row_.locked ? l10n::ui().unlock : l10n::ui().lock); });
    }

    void show_row(std::size_t index, const LayerRow& r, bool selected) {
        // A refresh that changes nothing in the row leaves it alone.
        if (shown_ && index == index_ && selected == selected_ && same(r, row_)) return;
        // Worked out before the stored copy is overwritten. On the first showing there is no
        // earlier state to compare with, so all three are false.
        const bool renamed = shown_ && r.name != row_.name;
        const bool reselected = shown_ && selected != selected_;
        const bool refolded = shown_ && r.folded != row_.folded;
        shown_ = true;
        index_ = index;
        row_ = r;
        selected_ = selected;
        const QString name = QString::fromStdString(r.name);
        setAccessibleName(name);
        // Each level of nesting moves the row's contents 16 px to the right: depth 2 starts at 8 +
        // 32 = 40.
        layout()->setContentsMargins(8 + 16 * int(r.depth), 0, 6, 0);
        // Two boxes of 28 with a gap of 4 make 60, which matches the step of 32 between the cells
        // in `paintEvent`.
        boxes_->setFixedWidth(r.mask_box ? 28 * 2 + 4 : 28);
        marker_->setVisible(r.marker.has_value());
        fold_->setVisible(r.folded.has_value());
        fold_->icon = r.folded.value_or(false) ? QStringLiteral("icons/chevron-right.svg")
                                               : QStringLiteral("icons/chevron-down.svg");
        const QString fold =
            qs(r.folded.value_or(false) ? l10n::ui().unfold_group : l10n::ui().fold_group);
        fold_->setAccessibleName(fold + QStringLiteral(": ") + name);
        effects_->setVisible(r.has_effects);
        effects_->setAccessibleName(qs(l10n::ui().effects_hint));
        // A toggle with no callback is left out. This is settled here, and an unchanged row
        // returns before this point, so the callbacks belong in place before the first `set_rows`.
        visible_->setVisible(bool(list_->on_visible_));
        // The eye counts as on while the layer is hidden, so the unusual state stays in sight
        // without the pointer over the row.
        visible_->on = !r.visible;
        visible_->icon =
            r.visible ? QStringLiteral("icons/eye.svg") : QStringLiteral("icons/eye-off.svg");
        const QString hide = qs(r.visible ? l10n::ui().hide : l10n::ui().show);
        visible_->setAccessibleName(hide + QStringLiteral(": ") + name);
        lock_->setVisible(bool(list_->on_lock_));
        lock_->on = r.locked;
        lock_->icon =
            r.locked ? QStringLiteral("icons/lock.svg") : QStringLiteral("icons/lock-open.svg");
        const QString lock = qs(r.locked ? l10n::ui().unlock : l10n::ui().lock);
        lock_->setAccessibleName(lock + QStringLiteral(": ") + name);
        for (RowButton* b : {fold_, effects_, visible_, lock_}) b->refresh();
        update();
        // Assistive tools hear of what changed; a new row is announced by its showing.
        if (renamed)
            for (QObject* o : {static_cast<QObject*>(this), static_cast<QObject*>(fold_),
                               static_cast<QObject*>(visible_), static_cast<QObject*>(lock_)})
                announce(o, QAccessible::NameChanged);
        if (reselected || refolded) {
            // The flags say which states changed, not their new values; a tool reads those from
            // `LayerRowAccessible::state`, so the stored row must be up to date by now.
            QAccessible::State changed;
            changed.selected = reselected;
            changed.expanded = refolded;
            changed.collapsed = refolded;
            if (QAccessible::isActive()) {
                QAccessibleStateChangeEvent e(this, changed);
                QAccessible::updateAccessibility(&e);
            }
            if (selected) announce(this, QAccessible::Selection);
        }
    }
    bool selected() const { return selected_; }
    void select() {
        const std::string key = key_;  // the callback may rebuild the rows
        if (list_->on_select_) list_->on_select_(key);
    }
    const LayerRow& row() const { return row_; }
    LayerList* list() const { return list_; }
    // The parts an assistive tool can reach, left to right: the rename field, then the buttons
    // the row shows.
    std::vector<QWidget*> accessible_parts() const {
        std::vector<QWidget*> out;
        if (list_->renaming_ == key_ && list_->input_) out.push_back(list_->input_);
        // Asks whether a button was hidden on purpose, not whether it is on screen, so a toggle
        // that is merely undrawn can still be reached.
        for (RowButton* b : {fold_, effects_, visible_, lock_})
            if (!b->isHidden()) out.push_back(b);
        return out;
    }
    QWidget* name_area() const { return name_area_; }
    const std::string& key() const { return key_; }

  protected:
    bool event(QEvent* e) override {
        // The row passes its hover on to the two toggles, which appear while the pointer is
        // anywhere over the row and not just over them.
        if (e->type() == QEvent::HoverEnter || e->type() == QEvent::HoverLeave) {
            const bool h = e->type() == QEvent::HoverEnter;
            for (RowButton* b : {visible_, lock_}) {
                b->row_hovered = h;
                b->refresh();
            }
            update();
        }
        return QWidget::event(e);
    }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The row's tint and the picture boxes are translucent, in every paint of the panel.
        QPainterPath bg;
        bg.addRoundedRect(QRectF(rect()), 6, 6);
        if (selected_)
            fill_path_on_this_thread(p, bg, role(pal::accent_tint));
        else if (underMouse())
            fill_path_on_this_thread(p, bg, role(pal::hover_overlay));
        if (drop_line_) p.fillRect(QRect(0, 0, width(), 2), role(pal::accent));
        if (row_.marker) {
            QPainterPath pill;
            pill.addRoundedRect(QRectF(marker_->geometry()), 1.5, 1.5);
            fill_path_on_this_thread(p, pill, to_qcolor(*row_.marker));
        }
        // The picture box (and the mask's), then the name.
        const QRect box = boxes_->geometry();
        for (int i = 0; i < (row_.mask_box ? 2 : 1); ++i) {
            // The half-pixel offset and the size of 27 put the 1 px outline on whole pixels inside
            // the 28 px box.
            const QRectF cell(box.x() + i * 32 + 0.5, box.y() + 0.5, 27, 27);
            QPainterPath rounded;
            rounded.addRoundedRect(cell, 4, 4);
            fill_path_on_this_thread(p, rounded, role(pal::sunken_fill));
            p.save();
            p.setClipPath(rounded);
            if (i == 0 && !row_.thumbnail.isNull()) {
                // Fitted with its proportions kept and centred: a thumbnail of 200 by 100 is drawn
                // at 28 by 14. The clip set above rounds its corners.
                const QSize fit = row_.thumbnail.size().scaled(28, 28, Qt::KeepAspectRatio);
                p.drawImage(
                    QRectF(cell.center().x() - fit.width() / 2.0,
                           cell.center().y() - fit.height() / 2.0, fit.width(), fit.height()),
                    row_.thumbnail);
            } else {
                const QString icon = i == 0 ? row_.icon : QStringLiteral("icons/circle.svg");
                p.drawPixmap(int(cell.x()) + 7, int(cell.y()) + 7,
                             icon_pixmap(icon, role(pal::secondary_text), 14, devicePixelRatioF()));
            }
            p.restore();
            stroke_path_on_this_thread(p, rounded, QPen(role(pal::divider), 1));
        }
        // While this row is being renamed the field stands in the name's place, so the name is not
        // painted beneath it.
        if (list_->renaming_ == key_) return;
        const QRect name = name_area_->geometry();
        p.setFont(ui_font(selected_ ? type_styles::title : type_styles::body));
        p.setPen(role(row_.visible ? pal::primary_text : pal::tertiary_text));
        p.drawText(name, Qt::AlignVCenter | Qt::AlignLeft,
                   p.fontMetrics().elidedText(QString::fromStdString(row_.name), Qt::ElideRight,
                                              name.width()));
    }
    void mousePressEvent(QMouseEvent* e) override {
        // Only remembered here. The release selects, or a move far enough turns the press into a
        // drag.
        if (e->button() == Qt::LeftButton) press_ = e->position().toPoint();
    }
    void mouseMoveEvent(QMouseEvent* e) override {
        if (!press_ || !(e->buttons() & Qt::LeftButton)) return;
        if ((e->position().toPoint() - *press_).manhattanLength() <
            QApplication::startDragDistance())
            return;
        // Cleared before the drag starts, so that a release reaching this row afterwards does not
        // select it.
        press_.reset();
        auto* drag = new QDrag(this);
        auto* mime = new QMimeData;
        // The list's object name travels with the row, so that the list it is dropped on can tell
        // its own rows from others.
        mime->setData(QLatin1String(dragged_row_mime),
                      encode_dragged_row({list_->objectName().toStdString(), row_.name, index_}));
        drag->setMimeData(mime);
        // An X11 drag window blends with the screen only under a compositor, which Qt does not
        // let us ask about; without one the soft shadow would come out black. There the shadow
        // is drawn over the panel's colour, which is also what lies under a drag's start.
        const std::optional<QColor> backdrop =
            QGuiApplication::platformName() == QLatin1String("xcb")
                ? std::optional<QColor>(role(pal::panel_background))
                : std::nullopt;
        const DragRowPreview pv =
            drag_row_preview(QString::fromStdString(row_.name), current_ui_palette(), backdrop);
        drag->setPixmap(QPixmap::fromImage(pv.image));
        // The picture hangs from a point 16 px inside the box's left edge at mid-height. For the
        // light palette, whose box starts at 24, 20 and is 32 high, that is 40, 35.
        drag->setHotSpot(QPoint(pv.box.left() + 16, pv.box.center().y()));
        drag->exec(Qt::MoveAction);
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        // Needs a press that began on this row and did not become a drag.
        if (press_ && e->button() == Qt::LeftButton && list_->on_select_) {
            const std::string key = key_;  // the callback may rebuild the rows
            press_.reset();
            list_->on_select_(key);
        }
        press_.reset();
    }
    // The second press does not set `press_`, so the release that follows it selects nothing more.
    // Selecting may rebuild the rows, which is why the rename then looks its row up by key.
    void mouseDoubleClickEvent(QMouseEvent* e) override {
        if (e->button() != Qt::LeftButton) return;
        if (list_->on_select_) list_->on_select_(key_);
        if (list_->on_rename_) list_->begin_rename(key_);
    }
    void dragEnterEvent(QDragEnterEvent* e) override {
        // Without this format the event is not accepted, and the row shows no drop line.
        if (!e->mimeData()->hasFormat(QLatin1String(dragged_row_mime))) return;
        e->acceptProposedAction();
        drop_line_ = true;
        update();
    }
    void dragLeaveEvent(QDragLeaveEvent*) override {
        drop_line_ = false;
        update();
    }
    void dropEvent(QDropEvent* e) override {
        drop_line_ = false;
        update();
        const auto row = decode_dragged_row(e->mimeData()->data(QLatin1String(dragged_row_mime)));
        // Bytes that do not decode, or a row whose list id is not this list's, end the drop with
        // no move.
        if (!row || row->list_id != list_->objectName().toStdString()) return;
        e->acceptProposedAction();
        // Passes the index the row had when the drag began and the index of the row under the
        // pointer; what order results is up to the callback.
        if (list_->on_move_) list_->on_move_(row->index, index_);
    }

  private:
    // Thumbnails are compared by cache key, which is quick but goes by identity: a separately made
    // image with equal pixels counts as a change. A field added to the row and shown on screen has
    // to be compared here too, or its changes would not appear.
    static bool same(const LayerRow& a, const LayerRow& b) {
        return a.key == b.key && a.name == b.name && a.depth == b.depth &&
               a.thumbnail.cacheKey() == b.thumbnail.cacheKey() && a.icon == b.icon &&
               a.mask_box == b.mask_box && a.visible == b.visible && a.locked == b.locked &&
               a.has_effects == b.has_effects && a.folded == b.folded && a.marker == b.marker;
    }
    LayerList* list_;
    std::string key_;
    // The place in the list as of the last `show_row`; drags and drops report it.
    std::size_t index_ = 0;
    LayerRow row_;
    bool selected_ = false;
    // False until the first `show_row`, which must fill in the row even if it equals the default
    // one.
    bool shown_ = false;
    bool drop_line_ = false;
    // Where the left button went down, while that press may still become a click or a drag.
    std::optional<QPoint> press_;
    QWidget* marker_ = nullptr;
    RowButton *fold_ = nullptr, *effects_ = nullptr, *visible_ = nullptr, *lock_ = nullptr;
    QWidget* boxes_ = nullptr;
    QWidget* name_area_ = nullptr;
};

// The list's keyboard focus ring, drawn over the rows (which would hide a ring painted by the
// list itself) and transparent to the pointer.
class ListFocusRing : public QWidget {
  public:
    explicit ListFocusRing(LayerList* list) : QWidget(list), list_(list) {
        setObjectName(list->objectName() + QStringLiteral("-focus-ring"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
    }
    bool shown() const { return focus_visible(list_); }

  protected:
    void paintEvent(QPaintEvent*) override {
        if (!shown()) return;
        QPainter p(this);
        // Inside the list's own box: 2 px of panel colour, then 4 px of the ring colour.
        paint_focus_ring(p, QRectF(rect()).adjusted(6, 6, -6, -6), 2);
    }

  private:
    LayerList* list_;
};

// The list, its rows and their buttons as assistive tools read them: a list of list items in
// the order shown (not the order the row widgets were made in), each with the buttons it shows.
class LayerListAccessible : public QAccessibleWidget {
  public:
    explicit LayerListAccessible(LayerList* list) : QAccessibleWidget(list, QAccessible::List) {}
    // Counts the rows, not the child widgets, among which are the ring and, for a while, removed
    // rows awaiting deletion.
    int childCount() const override { return int(list()->rows_.size()); }
    QAccessibleInterface* child(int index) const override {
        if (index < 0) return nullptr;
        LayerRowWidget* w = list()->row_widget(std::size_t(index));
        return w ? QAccessible::queryAccessibleInterface(w) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        if (!child) return -1;
        for (std::size_t i = 0; i < list()->rows_.size(); ++i)
            if (list()->row_widget(i) == child->object()) return int(i);
        return -1;
    }

  private:
    LayerList* list() const { return static_cast<LayerList*>(widget()); }
};

// A list item whose children are the row's reachable parts. That set changes as buttons come and
// go and a rename opens, so each call gathers it afresh and an index holds only until the next
// change.
class LayerRowAccessible : public QAccessibleWidget {
  public:
    explicit LayerRowAccessible(LayerRowWidget* row)
        : QAccessibleWidget(row, QAccessible::ListItem) {}
    int childCount() const override { return int(row()->accessible_parts().size()); }
    QAccessibleInterface* child(int index) const override {
        const std::vector<QWidget*> parts = row()->accessible_parts();
        if (index < 0 || std::size_t(index) >= parts.size()) return nullptr;
        return QAccessible::queryAccessibleInterface(parts[std::size_t(index)]);
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        const std::vector<QWidget*> parts = row()->accessible_parts();
        for (std::size_t i = 0; child && i < parts.size(); ++i)
            if (parts[i] == child->object()) return int(i);
        return -1;
    }
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Description) return qs(l10n::ui().rename_hint);
        return QAccessibleWidget::text(t);
    }
    QAccessible::State state() const override {
        QAccessible::State st = QAccessibleWidget::state();
        st.selectable = true;
        st.selected = row()->selected();
        // A row without a fold value is no group and reports neither expanded nor collapsed.
        if (const auto& folded = row()->row().folded) {
            st.expandable = true;
            st.expanded = !*folded;
            st.collapsed = *folded;
        }
        return st;
    }
    QStringList actionNames() const override {
        // Adds the press action, which selects the row as a click does, ahead of those the base
        // class offers.
        return QStringList{pressAction()} + QAccessibleWidget::actionNames();
    }
    void doAction(const QString& name) override {
        if (name != pressAction()) return QAccessibleWidget::doAction(name);
        row()->select();
    }

  private:
    LayerRowWidget* row() const { return static_cast<LayerRowWidget*>(widget()); }
};

class RowButtonAccessible : public QAccessibleWidget {
  public:
    explicit RowButtonAccessible(RowButton* b) : QAccessibleWidget(b, QAccessible::Button) {}
    // The parent is the row, whose children are the buttons it shows.
    QAccessibleInterface* parent() const override {
        return QAccessible::queryAccessibleInterface(widget()->parentWidget());
    }
    QStringList actionNames() const override {
        return QStringList{pressAction()} + QAccessibleWidget::actionNames();
    }
    // Runs the same action as a click, even while the toggle is undrawn.
    void doAction(const QString& name) override {
        if (name != pressAction()) return QAccessibleWidget::doAction(name);
        if (auto& act = static_cast<RowButton*>(widget())->action) act();
    }
};

// Tells the classes apart by cast, not by the class name passed in: the row and button classes
// declare no meta-object of their own. Null leaves any other object to Qt's own handling.
QAccessibleInterface* layer_list_accessible(const QString&, QObject* o) {
    if (auto* l = dynamic_cast<LayerList*>(o)) return new LayerListAccessible(l);
    if (auto* r = dynamic_cast<LayerRowWidget*>(o)) return new LayerRowAccessible(r);
    if (auto* b = dynamic_cast<RowButton*>(o)) return new RowButtonAccessible(b);
    return nullptr;
}

// Goes from the shown index to the key and on to the widget, since the map is sorted by key and
// not by position. Null when the index is past the end or the row has no widget.
LayerRowWidget* LayerList::row_widget(std::size_t index) const {
    if (index >= rows_.size()) return nullptr;
    auto it = widgets_.find(rows_[index].key);
    return it == widgets_.end() ? nullptr : it->second;
}

LayerList::LayerList(const QString& id, QWidget* parent) : QWidget(parent) {
    // A static initialiser, so the factory is installed once per process however many lists are
    // made.
    static const bool factory = (QAccessible::installFactory(&layer_list_accessible), true);
    (void)factory;
    // The id does more than name the list: it begins the names of the rows and marks dragged rows
    // as this list's, so lists that share an id would accept each other's rows.
    setObjectName(id);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(id);
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(1);
    col->setAlignment(Qt::AlignTop);
    // A child, but not in the layout, since it has to lie over all the rows; `resizeEvent` keeps
    // it at the list's full size.
    ring_ = new ListFocusRing(this);
    track_input_kind();
}

bool LayerList::focus_ring_shown() const {
    return ring_->shown();
}

void LayerList::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    ring_->setGeometry(rect());
}

void LayerList::focusInEvent(QFocusEvent* e) {
    QWidget::focusInEvent(e);
    // Siblings made later lie on top, so the ring is brought forward before it shows.
    ring_->raise();
    ring_->update();
}

void LayerList::focusOutEvent(QFocusEvent* e) {
    QWidget::focusOutEvent(e);
    ring_->update();
}

// Brings the widgets in line with `rows`, reusing those whose key is still there, so that a
// refresh keeps an open rename, hover and focus. Keys must be unique, as the map holds one widget
// for each.
void LayerList::set_rows(std::vector<LayerRow> rows, std::optional<std::string> selected) {
    // Compares the keys in order, before the old rows are replaced. A row added, removed or moved
    // counts; a change inside a row does not, as `show_row` announces that itself.
    const bool reordered =
        !std::equal(rows.begin(), rows.end(), rows_.begin(), rows_.end(),
                    [](const LayerRow& a, const LayerRow& b) { return a.key == b.key; });
    rows_ = std::move(rows);
    selected_ = std::move(selected);
    auto* col = static_cast<QVBoxLayout*>(layout());
    std::map<std::string, LayerRowWidget*> kept;
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        const LayerRow& r = rows_[i];
        LayerRowWidget* w = nullptr;
        if (auto it = widgets_.find(r.key); it != widgets_.end()) {
            w = it->second;
            // Taken out of the old map, so that what is left there after the loop are the rows
            // that are gone.
            widgets_.erase(it);
        } else {
            w = new LayerRowWidget(this, r.key);
        }
        // Rows that kept their place are the common case: a look at one slot, not a search.
        QLayoutItem* at = col->itemAt(int(i));
        // After each turn, slots 0 to i hold rows 0 to i. Going from A, B, C to C, A, B, only C is
        // moved; A and B are then found in their places.
        if (!at || at->widget() != w) {
            col->removeWidget(w);
            col->insertWidget(int(i), w);
        }
        w->show_row(i, r, selected_ == r.key);
        // A child made after its parent is on screen stays hidden until it is shown.
        if (w->isHidden()) w->show();
        kept[r.key] = w;
    }
    for (auto& [key, w] : widgets_) {
        // Done while the old map is still in place, because `end_rename` looks the row up there.
        // The typed text is dropped, as its row no longer exists.
        if (renaming_ == key) end_rename(false);
        w->hide();
        // Deletion waits for the event loop, because this may be running inside a callback from
        // that very row.
        w->deleteLater();
    }
    widgets_ = std::move(kept);
    // New rows were stacked above the ring.
    ring_->raise();
    if (reordered) announce(this, QAccessible::ObjectReorder);
}

// Opens a field over the row's name, holding the full name even where the painted one is cut. An
// unknown key does nothing and leaves a rename already open as it is.
void LayerList::begin_rename(const std::string& key) {
    auto it = widgets_.find(key);
    if (it == widgets_.end()) return;
    // Drops the text of an earlier rename. Ending without a commit calls no callback, so the rows
    // are not rebuilt and `it` stays valid.
    if (renaming_) end_rename(false);
    const LayerRow* row = nullptr;
    for (const LayerRow& r : rows_)
        if (r.key == key) row = &r;
    if (!row) return;
    renaming_ = key;
    input_ = new QLineEdit(it->second->name_area());
    input_->setObjectName(objectName() + QStringLiteral("-renaming"));
    input_->setText(QString::fromStdString(row->name));
    input_->setFixedHeight(24);
    it->second->name_area()->layout()->addWidget(input_);
    // The name area lets the pointer through, and its children with it; this is lifted for the
    // rename so that the field can be clicked.
    it->second->name_area()->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    input_->installEventFilter(this);
    input_->show();
    input_->setFocus(Qt::MouseFocusReason);
    // Leaves nothing selected and the caret at the end, so typing adds to the name instead of
    // replacing it.
    input_->deselect();
    input_->end(false);
    it->second->update();
}

// Closes the field and, with `commit`, hands on the typed name if `rename_commit_text` yields one.
// Harmless to call with no rename open, which happens when a queued commit arrives after the field
// was closed.
void LayerList::end_rename(bool commit) {
    if (!renaming_ || !input_) return;
    const std::string key = *renaming_;
    const std::string typed = input_->text().toStdString();
    // The state is cleared and the filter removed before the field is hidden, because hiding it
    // takes away its focus, and that would otherwise queue another commit.
    renaming_.reset();
    QLineEdit* input = input_;
    input_ = nullptr;
    input->removeEventFilter(this);
    if (auto it = widgets_.find(key); it != widgets_.end()) {
        it->second->name_area()->setAttribute(Qt::WA_TransparentForMouseEvents, true);
        it->second->update();
    }
    input->hide();
    input->deleteLater();
    if (!commit || !on_rename_) return;
    // Comes last, when the list is back in its normal state, since the callback may rebuild the
    // rows.
    if (auto name = rename_commit_text(typed)) on_rename_(key, *name);
}

// Watches the rename field alone. Return and Enter commit, Escape discards, and these keys go no
// further. A commit on losing focus goes through the event queue, so the field is not taken down
// in the middle of its own focus event.
bool LayerList::eventFilter(QObject* o, QEvent* e) {
    if (o == input_) {
        if (e->type() == QEvent::KeyPress) {
            auto* k = static_cast<QKeyEvent*>(e);
            if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
                end_rename(true);
                return true;
            }
            if (k->key() == Qt::Key_Escape) {
                end_rename(false);
                return true;
            }
        } else if (e->type() == QEvent::FocusOut) {
            // Leaving the field commits at once.
            QMetaObject::invokeMethod(
                this, [this] { end_rename(true); }, Qt::QueuedConnection);
        }
    }
    return QWidget::eventFilter(o, e);
}

// The list holds the focus for its rows, so Up and Down arrive here. Other keys are looked up as
// an empty name.
void LayerList::keyPressEvent(QKeyEvent* e) {
    const std::string_view key = e->key() == Qt::Key_Up     ? "up"
                                 : e->key() == Qt::Key_Down ? "down"
                                                            : "";
    std::vector<std::string> keys;
    keys.reserve(rows_.size());
    for (const LayerRow& r : rows_) keys.push_back(r.key);
    // Without a selection callback, or when no row is found, the key goes on to the base class and
    // may serve an ancestor.
    const auto row = on_select_ ? list_row_for_key(key, keys, selected_) : std::nullopt;
    if (!row) return QWidget::keyPressEvent(e);
    e->accept();
    // `keys` holds copies, so the key passed stays valid even if the callback replaces the rows.
    on_select_(keys[*row]);
}

}  // namespace ui::components
