#include "ui/color/color_picker.h"

#include <cmath>

#include <QEvent>
#include <QHBoxLayout>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "common/qt/qstring.h"
#include "l10n/base_texts.h"
#include "l10n/color_texts.h"
#include "ui/components/button.h"
#include "ui/components/slider.h"
#include "ui/components/text_measure.h"
#include "ui/components/theme.h"
#include "ui/core/recent_colors.h"

namespace ui::color {

QColor swatch_edge() {
    return ui::to_qcolor(ui::current_ui_palette()[ui::pal::swatch_edge]);
}

namespace {

using common::qt::qs;

QColor qcolor(Rgb c) {
    return QColor(c.r, c.g, c.b);
}

QColor pure_hue(float h) {
    return QColor::fromHslF(std::clamp(h, 0.0f, 1.0f), 1.0f, 0.5f);
}

void paint_knob(QPainter& p, QPointF c, const QColor& fill) {
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 115));
    p.drawEllipse(c, 7.5, 7.5);
    p.setPen(QPen(Qt::white, 2));
    p.setBrush(fill);
    p.drawEllipse(c, 6, 6);
}

// The field's knob, drawn once per pixel ratio, so a drag frame only copies it.
const QImage& field_knob(qreal dpr) {
    static QImage knob;
    if (knob.isNull() || knob.devicePixelRatio() != dpr) {
        knob = QImage(QSize(16, 16) * dpr, QImage::Format_ARGB32_Premultiplied);
        knob.setDevicePixelRatio(dpr);
        knob.fill(Qt::transparent);
        QPainter k(&knob);
        k.setRenderHint(QPainter::Antialiasing);
        paint_knob(k, QPointF(8, 8), Qt::transparent);
    }
    return knob;
}

// The knob's reach beyond its centre (its shadow included): the field and the hue strip keep
// this much room round their colours, so a knob at an end of its range shows whole.
constexpr int knob_room = 8;

// Where a surface's colours lie inside it: its rect less the knob's room across (and down, for
// the field). Presses map onto this, so the ends of the range sit where the colours end.
QRectF colours_of(const QWidget* w, bool down_too) {
    const qreal dy = down_too ? knob_room : 0;
    return QRectF(knob_room, dy, std::max(1, w->width() - 2 * knob_room),
                  std::max<qreal>(1, w->height() - 2 * dy));
}

Bounds bounds_of(const QWidget* w, bool down_too) {
    const QRectF r = colours_of(w, down_too);
    return {r.x(), r.y(), r.width(), r.height()};
}

}  // namespace

// A surface of the picker that a press and drag choose a colour on (the field or the hue strip):
// the model follows the pointer while the button is down.
class DragSurface : public QWidget {
  public:
    DragSurface(ColorPicker* owner, DragTarget target)
        : QWidget(owner), owner_(owner), target_(target) {}
    // The colours' place inside the surface: the field keeps the knob's room on all sides, the
    // strip across only (its knob is as tall as the strip).
    QRectF colours() const { return colours_of(this, target_ == DragTarget::Field); }

  protected:
    void mousePressEvent(QMouseEvent* e) override {
        if (e->button() != Qt::LeftButton) return;
        owner_->model_.begin_drag(target_, e->position().x(), e->position().y(),
                                  bounds_of(this, target_ == DragTarget::Field));
        owner_->changed_by_pointer();
    }
    void mouseMoveEvent(QMouseEvent* e) override {
        if (!(e->buttons() & Qt::LeftButton)) return;
        owner_->model_.drag_to(e->position().x(), e->position().y(),
                               bounds_of(this, target_ == DragTarget::Field));
        owner_->changed_by_pointer();
    }
    void mouseReleaseEvent(QMouseEvent*) override { owner_->model_.end_drag(); }

    ColorPicker* owner_;

  private:
    DragTarget target_;
};

// The saturation (across) and brightness (down) field on the pure hue.
class PickerField : public DragSurface {
  public:
    explicit PickerField(ColorPicker* owner) : DragSurface(owner, DragTarget::Field) {
        setObjectName(QStringLiteral("color-field"));
        setFixedHeight(148);
        setCursor(Qt::CrossCursor);
    }

    // A drag in the field moves only the knob: what it covered and where it goes are
    // repainted from the cached field, the rest of the field stays on screen.
    void colour_changed() {
        const Hsb& c = owner_->model_.hsb();
        if (cache_.isNull() || cache_hue_ != c.hue || cache_.size() != size() * devicePixelRatioF())
            update();
        else
            update(knob_box(c).united(drawn_knob_));
    }

  protected:
    void paintEvent(QPaintEvent* e) override {
        const Hsb& c = owner_->model_.hsb();
        const qreal dpr = devicePixelRatioF();
        // A drag in the field changes only saturation and brightness: the gradients are
        // drawn again only when the hue or the size changes.
        if (cache_.isNull() || cache_hue_ != c.hue || cache_.size() != size() * dpr) {
            cache_ = QImage(size() * dpr, QImage::Format_ARGB32_Premultiplied);
            cache_.setDevicePixelRatio(dpr);
            cache_.fill(Qt::transparent);
            QPainter g(&cache_);
            g.setRenderHint(QPainter::Antialiasing);
            const QRectF area = colours();
            QPainterPath clip;
            clip.addRoundedRect(area, 6, 6);
            g.setClipPath(clip);
            g.fillRect(area, pure_hue(c.hue));
            QLinearGradient white(area.left(), 0, area.right(), 0);
            white.setColorAt(0, QColor(255, 255, 255, 255));
            white.setColorAt(1, QColor(255, 255, 255, 0));
            g.fillRect(area, white);
            QLinearGradient black(0, area.top(), 0, area.bottom());
            black.setColorAt(0, QColor(0, 0, 0, 0));
            black.setColorAt(1, QColor(0, 0, 0, 255));
            g.fillRect(area, black);
            cache_hue_ = c.hue;
        }
        QPainter p(this);
        const QRect r = e->rect();
        p.drawImage(QRectF(r), cache_, QRectF(QPointF(r.topLeft()) * dpr, QSizeF(r.size()) * dpr));
        p.drawImage(knob_centre(c) - QPointF(8, 8), field_knob(dpr));
        drawn_knob_ = knob_box(c);
    }

  private:
    // The knob's 16-px image around its centre, with a pixel to spare for rounding.
    QPointF knob_centre(const Hsb& c) const {
        const QRectF area = colours();
        return {area.left() + c.saturation * area.width(),
                area.top() + (1 - c.brightness) * area.height()};
    }
    QRect knob_box(const Hsb& c) const {
        const QPointF centre = knob_centre(c);
        return QRect(int(std::floor(centre.x())) - 9, int(std::floor(centre.y())) - 9, 19, 19);
    }

    QRect drawn_knob_;
    QImage cache_;
    float cache_hue_ = -1;
};

// 48 solid segments from red round to red.
class HueStrip : public DragSurface {
  public:
    explicit HueStrip(ColorPicker* owner) : DragSurface(owner, DragTarget::Hue) {
        setObjectName(QStringLiteral("color-hue"));
        setFixedHeight(14);
        setCursor(Qt::PointingHandCursor);
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF area = colours();
        QPainterPath clip;
        clip.addRoundedRect(area, 7, 7);
        p.setClipPath(clip);
        const qreal w = area.width() / 48;
        for (int i = 0; i < 48; ++i)
            p.fillRect(QRectF(area.left() + i * w, 0, w + 0.5, height()), pure_hue(float(i) / 47));
        p.setClipping(false);
        const float h = owner_->model_.hsb().hue;
        paint_knob(p,
                   QPointF(area.left() + std::clamp(h, 0.0f, 1.0f) * area.width(), height() / 2.0),
                   pure_hue(h));
    }
};

namespace {
class PreviewSwatch : public QWidget {
  public:
    PreviewSwatch(ColorPickerModel& m, QWidget* parent) : QWidget(parent), m_(m) {
        setObjectName(QStringLiteral("color-preview"));
        setFixedSize(28, 28);
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(swatch_edge(), 1));
        p.setBrush(qcolor(m_.color()));
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    }

  private:
    ColorPickerModel& m_;
};

class RecentSwatch : public QWidget {
  public:
    RecentSwatch(ColorPicker* owner, Rgb c, int k) : QWidget(owner), owner_(owner), c_(c) {
        setObjectName(QStringLiteral("color-recent-%1").arg(k));
        setFixedSize(20, 20);
        setCursor(Qt::PointingHandCursor);
        setAccessibleName(QStringLiteral("#") + QString::fromStdString(hex_upper(c)));
    }
    Rgb color() const { return c_; }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor fg = theme_color(QStringLiteral("foreground"));
        p.setPen(QPen(owner_->model().color() == c_ ? fg : swatch_edge(), 1));
        p.setBrush(qcolor(c_));
        p.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
            owner_->pick_recent(c_);
    }

  private:
    ColorPicker* owner_;
    Rgb c_;
};

// Enter in the hex box applies, whatever the text says.
class HexEnterFilter : public QObject {
  public:
    HexEnterFilter(ColorPicker* owner) : QObject(owner), owner_(owner) {}
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() != QEvent::KeyPress) return false;
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() != Qt::Key_Return && k->key() != Qt::Key_Enter) return false;
        owner_->apply();
        return true;
    }

  private:
    ColorPicker* owner_;
};
}  // namespace

ColorPicker::ColorPicker(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("color-picker"));
    // The field and the hue strip reach the knob's room beyond the rows on either side, so the
    // colours line up with the rows and a knob at an end shows whole.
    setFixedWidth(236);
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(12);
    field_ = new PickerField(this);
    col->addWidget(field_);
    hue_ = new HueStrip(this);
    col->addWidget(hue_);

    auto* preview = new QHBoxLayout;
    preview->setContentsMargins(knob_room, 0, knob_room, 0);
    preview->setSpacing(8);
    swatch_ = new PreviewSwatch(model_, this);
    preview->addWidget(swatch_);
    auto* hash = new QLabel(QStringLiteral("#"), this);
    hash->setFont(ui_font(type_styles::body));
    preview->addWidget(hash);
    auto* hex_box = new QWidget(this);
    hex_box->setObjectName(QStringLiteral("color-hex"));
    auto* hex_layout = new QHBoxLayout(hex_box);
    hex_layout->setContentsMargins(0, 0, 0, 0);
    hex_ = new QLineEdit(hex_box);
    hex_->setPlaceholderText(QStringLiteral("RRGGBB"));
    hex_layout->addWidget(hex_);
    preview->addWidget(hex_box, 1);
    col->addLayout(preview);
    // textEdited, not textChanged: rewrites by the picker itself are not typing.
    connect(hex_, &QLineEdit::textEdited, this, &ColorPicker::on_hex_edited);
    hex_->installEventFilter(new HexEnterFilter(this));

    auto* values = new QVBoxLayout;
    values->setContentsMargins(knob_room, 0, knob_room, 0);
    values->setSpacing(4);
    auto make_row = [&](const char* id, double max, const QString& unit,
                        std::function<void(double)> set) {
        auto* s = new components::Slider(QString::fromLatin1(id), this);
        s->set_range(0, max, 0, 1);
        s->set_unit(unit);
        s->set_on_change([this, set](double v) {
            set(v);
            refresh(true);
        });
        values->addWidget(s);
        return s;
    };
    h_ = make_row("color-h", 360, QStringLiteral("°"),
                  [this](double v) { model_.set_hue_degrees(v); });
    s_ = make_row("color-s", 100, QStringLiteral("%"),
                  [this](double v) { model_.set_saturation_percent(v); });
    b_ = make_row("color-b", 100, QStringLiteral("%"),
                  [this](double v) { model_.set_brightness_percent(v); });
    h_->set_label([] { return qs(l10n::color().hue); });
    s_->set_label([] { return qs(l10n::color().saturation); });
    b_->set_label([] { return qs(l10n::color().brightness); });
    rgb_ = new QLabel(this);
    rgb_->setObjectName(QStringLiteral("color-rgb"));
    rgb_->setFont(ui_font(type_styles::small));
    values->addWidget(rgb_);
    col->addLayout(values);

    recent_box_ = new QWidget(this);
    auto* recent_col = new QVBoxLayout(recent_box_);
    recent_col->setContentsMargins(knob_room, 0, knob_room, 0);
    recent_col->setSpacing(6);
    recent_label_ = new QLabel(recent_box_);
    recent_label_->setFont(ui_font(type_styles::small));
    recent_col->addWidget(recent_label_);
    recent_row_ = new QHBoxLayout;
    recent_row_->setSpacing(6);
    recent_row_->addStretch(1);
    recent_col->addLayout(recent_row_);
    col->addWidget(recent_box_);

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(knob_room, 0, knob_room, 0);
    buttons->setSpacing(8 - 2 * components::ring_room);
    buttons->addStretch(1);
    cancel_ =
        new components::Button(QStringLiteral("color-cancel"), components::ButtonVariant::Ghost,
                               components::ButtonSize::Small, this);
    cancel_->set_label([] { return qs(l10n::base().cancel); });
    cancel_->set_on_click([this] { cancel(); });
    apply_ =
        new components::Button(QStringLiteral("color-apply"), components::ButtonVariant::Primary,
                               components::ButtonSize::Small, this);
    apply_->set_label([] { return qs(l10n::color().apply); });
    apply_->set_on_click([this] { apply(); });
    buttons->addWidget(cancel_);
    buttons->addWidget(apply_);
    col->addLayout(buttons);
    refresh(true);
}

void ColorPicker::open_with(Rgb c) {
    model_.open_with(c);
    refresh(true);
}

void ColorPicker::close_picker() {
    model_.close();
}

void ColorPicker::apply() {
    const Rgb c = model_.apply();
    if (on_open_changed_) on_open_changed_();
    // A copy: the owner may replace the callback while it runs.
    if (auto f = on_apply_) f(c);
    refresh();
}

void ColorPicker::cancel() {
    model_.cancel();
    if (on_open_changed_) on_open_changed_();
    refresh();
}

void ColorPicker::pick_recent(Rgb c) {
    model_.set_rgb(c);
    refresh(true);
}

void ColorPicker::on_hex_edited(const QString& text) {
    if (model_.take_hex_text(text.toStdString())) refresh(false);
}

void ColorPicker::changed_by_pointer() {
    refresh(true);
}

void ColorPicker::rebuild_recent() {
    // Deleted later: a re-texting pass over every widget of the application may hold them.
    for (QWidget* w : recent_swatches_) {
        recent_row_->removeWidget(w);
        w->hide();
        w->setObjectName(QString());
        w->deleteLater();
    }
    recent_swatches_.clear();
    const auto colors = recent_colors();
    int k = 0;
    for (Rgb c : colors) {
        auto* s = new RecentSwatch(this, c, k);
        recent_row_->insertWidget(k, s);
        recent_swatches_.push_back(s);
        ++k;
    }
    // With no recent colours the section is absent, not empty.
    recent_box_->setVisible(!colors.empty());
}

void ColorPicker::refresh(bool rewrite_hex) {
    const Rgb c = model_.color();
    const Hsb& v = model_.hsb();
    if (rewrite_hex) hex_->setText(QString::fromStdString(hex_upper(c)));
    h_->set_value(double(v.hue) * 360);
    s_->set_value(double(v.saturation) * 100);
    b_->set_value(double(v.brightness) * 100);
    rgb_->setText(QStringLiteral("R %1   G %2   B %3").arg(c.r).arg(c.g).arg(c.b));
    recent_label_->setText(qs(l10n::color().recently_used));
    const QColor muted = theme_color(QStringLiteral("muted.foreground"));
    for (QLabel* l : {rgb_, recent_label_}) {
        QPalette qp = l->palette();
        qp.setColor(QPalette::WindowText, muted);
        l->setPalette(qp);
    }
    rebuild_recent();
    static_cast<PickerField*>(field_)->colour_changed();
    hue_->update();
    swatch_->update();
}

void ColorPicker::changeEvent(QEvent* e) {
    if (e->type() == QEvent::LanguageChange) refresh();
    QWidget::changeEvent(e);
}

}  // namespace ui::color
