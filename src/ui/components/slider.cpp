/*
 * Builds a numeric slider: a row with label, reset button and editable number above a painted
 * track. The track and the number field keep no value of their own; they read the owning Slider's.
 * Clicks, drags, keys, typed numbers and resets go through Slider::propose, which lets
 * slider_report decide what reaches the change callback. The stored value moves only through
 * set_value, called by the owner or, during a drag, by propose itself. Setters that change the
 * value, range or wording end in refresh, which brings texts, accessibility and painting back in
 * step.
 */
#include "ui/components/slider.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <cmath>

#include "common/qt/qstring.h"
#include "l10n/ui_texts.h"
#include "ui/components/assets.h"
#include "ui/components/focus_ring.h"
#include "ui/components/text_measure.h"
#include "ui/components/theme.h"
#include "ui/components/tooltip.h"
#include "ui/core/number_entry.h"
#include "ui/core/text_format.h"

namespace ui::components {
namespace {

using common::qt::qs;

constexpr int track_room = 4;
// The thumb's radius: the rail stops this far from the track's ends, so that a thumb at the
// minimum or the maximum is drawn whole rather than cut by the widget's edge.
constexpr int thumb_radius = 9;

// The reset button keeps its place and shows only while the pointer is over the slider.
class ResetButton : public QAbstractButton {
  public:
    // The button watches `hover_group`, the whole slider, rather than itself; the constructor of
    // Slider passes itself for both arguments.
    explicit ResetButton(QWidget* hover_group, QWidget* parent)
        : QAbstractButton(parent), group_(hover_group) {
        setObjectName(QStringLiteral("reset"));
        setFocusPolicy(Qt::NoFocus);
        setCursor(Qt::PointingHandCursor);
        setAttribute(Qt::WA_Hover);
        setFixedSize(22, 22);
        ui::components::set_tip(this, [] {
            return Tip{std::string(l10n::ui().reset), {}, {}, {}};
        });
    }
    // A widget still counts as under the mouse while the pointer is over one of its children, so
    // moving from the slider onto this button does not make it vanish.
    bool revealed() const { return group_->underMouse(); }

  protected:
    void paintEvent(QPaintEvent*) override {
        if (!revealed()) return;
        const UiPalette& pal = current_ui_palette();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor fg = to_qcolor(pal[pal::tertiary_text]);
        if (underMouse()) {
            p.setPen(Qt::NoPen);
            p.setBrush(to_qcolor(pal[pal::hover_overlay]));
            p.drawRoundedRect(QRectF(rect()), 4, 4);
            fg = to_qcolor(pal[pal::primary_text]);
        }
        // A 14-pixel icon drawn at (4, 4) stands centred in the fixed 22-pixel square: 4 + 14 + 4.
        const QPixmap pm =
            icon_pixmap(QStringLiteral("icons/rotate-ccw.svg"), fg, 14, devicePixelRatioF());
        if (!pm.isNull()) p.drawPixmap(QPointF(4, 4), pm);
    }
    void enterEvent(QEnterEvent*) override { update(); }
    void leaveEvent(QEvent*) override { update(); }

  private:
    QWidget* group_;
};

// Hue is a fraction of the colour circle, not degrees: 0.58 is about 209 degrees. The result is
// fully opaque.
QColor hsla(float h, float s, float l) {
    return QColor::fromHslF(h, s, l, 1.0f);
}

}  // namespace

// ---- track ----

SliderTrack::SliderTrack(Slider* owner) : QWidget(owner), owner_(owner) {
    setObjectName(QStringLiteral("track"));
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(QString());
}

QSize SliderTrack::sizeHint() const {
    // 18 is the thumb's diameter; with 4 pixels of room above and below, the track asks for a
    // height of 26.
    return QSize(120, 18 + 2 * track_room);
}

// Painting and pointer handling both measure from this box, so the thumb is drawn where a press is
// read. At a width of 120 it runs from x = 9 to 111, which is 102 pixels of travel.
QRectF SliderTrack::box() const {
    return QRectF(rect()).adjusted(thumb_radius, track_room, -thumb_radius, -track_room);
}

void SliderTrack::paintEvent(QPaintEvent*) {
    const UiPalette& pal = current_ui_palette();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF b = box();
    if (focus_visible(this)) paint_focus_ring(p, b, 4);
    const double mid = b.top() + 9;
    const QRectF rail(b.left(), mid - 2, b.width(), 4);
    p.setPen(Qt::NoPen);
    switch (owner_->style_) {
        case TrackStyle::BlueToYellow:
        case TrackStyle::GreenToMagenta: {
            const bool blue = owner_->style_ == TrackStyle::BlueToYellow;
            QLinearGradient g(rail.topLeft(), rail.topRight());
            g.setColorAt(0, blue ? hsla(0.58f, 0.75f, 0.55f) : hsla(0.33f, 0.65f, 0.45f));
            g.setColorAt(1, blue ? hsla(0.14f, 0.90f, 0.55f) : hsla(0.86f, 0.70f, 0.55f));
            p.setBrush(g);
            break;
        }
        case TrackStyle::Plain:
            p.setBrush(to_qcolor(pal[pal::sunken_fill]));
            break;
    }
    p.drawRoundedRect(rail, 2, 2);
    const double lo_v = owner_->min_, hi_v = owner_->max_;
    const float vf = slider_fraction(owner_->value_, lo_v, hi_v);
    const float df = slider_fraction(owner_->default_, lo_v, hi_v);
    // A default at either end of the range gets no tick, and an empty range (min equal to max)
    // gets none either.
    const bool tick = lo_v < owner_->default_ && owner_->default_ < hi_v;
    if (owner_->style_ == TrackStyle::Plain) {
        // With a tick, the fill joins default and value in either direction: fractions 0.5 and
        // 0.75 fill the rail from 0.5 to 0.75, and 0.5 and 0.2 fill it from 0.2 to 0.5. Without
        // one, it starts at the left end.
        const float lo = tick ? std::min(df, vf) : 0.0f;
        const float hi = tick ? std::max(df, vf) : vf;
        p.setBrush(to_qcolor(pal[pal::secondary_text]));
        p.drawRoundedRect(QRectF(b.left() + lo * b.width(), mid - 2, (hi - lo) * b.width(), 4), 2,
                          2);
    }
    if (tick) {
        p.setBrush(to_qcolor(pal[pal::strong_border]));
        p.drawRect(QRectF(b.left() + df * b.width(), mid - 5, 1, 10));
    }
    const QPointF c(b.left() + vf * b.width(), mid);
    p.setBrush(to_qcolor(pal[pal::black_25]));
    // The shadow has the thumb's size but is centred one pixel lower (from y - 8 to y + 10). The
    // radius-9 disc over it shows as a one-pixel ring around the white radius-8 disc.
    p.drawEllipse(QRectF(c.x() - 9, c.y() - 8, 18, 18));
    p.setBrush(to_qcolor(pal[pal::black_18]));
    p.drawEllipse(c, 9, 9);
    p.setBrush(to_qcolor(pal[pal::white]));
    p.drawEllipse(c, 8, 8);
}

void SliderTrack::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return QWidget::mousePressEvent(e);
    setFocus(Qt::MouseFocusReason);
    const QRectF b = box();
    // Qt's implicit grab sends every move and the release here, wherever the pointer goes.
    dragging_ = true;
    // `dragging_` must be set before this call: propose then moves the handle to the pressed point
    // at once, without waiting for the owner.
    owner_->propose(track_position_value(owner_->cell(), e->position().x(), b.left(), b.width()));
    update();
}

void SliderTrack::mouseDoubleClickEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return;
    // With the drag ended, moves made while the second click is still held are ignored and cannot
    // replace the default just proposed. The handle follows only when the owner sets the value.
    dragging_ = false;
    owner_->propose(owner_->default_);
}

void SliderTrack::mouseMoveEvent(QMouseEvent* e) {
    // Both tests matter: after a double click the left button can be down without a drag, and a
    // move may arrive with only another button held.
    if (!dragging_ || !(e->buttons() & Qt::LeftButton)) return;
    const QRectF b = box();
    owner_->propose(track_position_value(owner_->cell(), e->position().x(), b.left(), b.width()));
}

// Nothing is proposed on release, since the press and each move have already reported their
// positions.
void SliderTrack::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton) {
        dragging_ = false;
        update();
    }
}

void SliderTrack::keyPressEvent(QKeyEvent* e) {
    const char* key = navigation_key_name(e->key());
    const auto candidate =
        key ? slider_key_candidate(owner_->cell(), key, e->modifiers() & Qt::ShiftModifier)
            : std::nullopt;
    // Keys without a name here, or without a candidate from the helper, go to the base class,
    // which passes them on to the parent widget.
    if (!candidate) return QWidget::keyPressEvent(e);
    e->accept();
    owner_->propose(*candidate);
}

void SliderTrack::focusInEvent(QFocusEvent*) {
    update();
}

void SliderTrack::focusOutEvent(QFocusEvent*) {
    update();
}

// ---- value field ----

SliderValueField::SliderValueField(Slider* owner) : QWidget(owner), owner_(owner) {
    setObjectName(QStringLiteral("value"));
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::NoFocus);
    TypeStyle mono = type_styles::small;
    mono.mono = true;
    setFont(ui_font(mono));
    ui::components::set_tip(this, [] {
        return Tip{std::string(l10n::ui().number_hint), {}, {}, {}};
    });
}

// The 12 extra pixels match the 6-pixel inset on each side in paintEvent. A 20-pixel text gives 32
// and is raised to 42; a 50-pixel text gives 62. While editing, the size is fixed to hold the line
// edit and its border.
QSize SliderValueField::sizeHint() const {
    if (input_) return QSize(64, 24);
    const int w = fontMetrics().horizontalAdvance(owner_->display_text()) + 12;
    return QSize(std::max(42, w), 22);
}

void SliderValueField::paintEvent(QPaintEvent*) {
    const UiPalette& pal = current_ui_palette();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // While editing, only the frame is painted; the line edit on top shows the text.
    if (input_) {
        p.setPen(QPen(to_qcolor(pal[pal::accent]), 1));
        p.setBrush(to_qcolor(pal[pal::raised_surface]));
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
        return;
    }
    QColor fg = to_qcolor(pal[pal::secondary_text]);
    if (underMouse()) {
        p.setPen(Qt::NoPen);
        p.setBrush(to_qcolor(pal[pal::sunken_fill]));
        p.drawRoundedRect(QRectF(rect()), 4, 4);
        fg = to_qcolor(pal[pal::primary_text]);
    }
    p.setPen(fg);
    p.setFont(font());
    p.drawText(rect().adjusted(6, 0, -6, 0), Qt::AlignRight | Qt::AlignVCenter,
               owner_->display_text());
}

void SliderValueField::mousePressEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton && !input_) begin_edit();
}

// Opens a line edit over the field with the bare number selected, without its unit, so typing
// replaces it. The 52 by 22 editor at (6, 1) leaves a border inside the 64 by 24 field.
void SliderValueField::begin_edit() {
    auto* edit = new QLineEdit(this);
    edit->setFrame(false);
    edit->setText(owner_->value_text());
    edit->selectAll();
    TypeStyle st = type_styles::small;
    edit->setFont(ui_font(st));
    edit->setGeometry(6, 1, 64 - 12, 22);
    edit->installEventFilter(this);
    // Set before updateGeometry, because sizeHint picks the editing size by this pointer, and
    // eventFilter ignores the editor until it matches.
    input_ = edit;
    updateGeometry();
    setFixedWidth(64);
    edit->show();
    edit->setFocus(Qt::MouseFocusReason);
    update();
}

bool SliderValueField::eventFilter(QObject* o, QEvent* e) {
    if (o != input_) return false;
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            commit();
            close_edit();
            // Consuming the key keeps Enter from also pressing a surrounding dialog's default
            // button; for Escape below, it keeps the dialog from closing.
            return true;
        }
        if (k->key() == Qt::Key_Escape) {
            close_edit();
            return true;
        }
    } else if (e->type() == QEvent::FocusOut) {
        // Leaving the field by clicking elsewhere keeps the typed number, as Enter does; only
        // Escape drops it. The event still goes on to the line edit, which needs it.
        commit();
        close_edit();
    }
    return false;
}

// The evaluator is given the current value and the unit along with the text. When it yields no
// number, nothing is proposed and the old value stays.
void SliderValueField::commit() {
    if (!input_) return;
    const QString u = owner_->unit().value_or(QString());
    if (auto v = eval_number_field(input_->text().toStdString(), owner_->value(), u.toStdString()))
        owner_->propose(*v);
}

void SliderValueField::close_edit() {
    QLineEdit* edit = input_;
    if (!edit) return;
    // Clearing the pointer and removing the filter must come before hide(): hiding a focused
    // editor sends FocusOut, which would otherwise commit the text that Escape had just discarded.
    input_ = nullptr;
    edit->removeEventFilter(this);
    // Read before hide(), which takes the focus away. If the focus has already moved to another
    // widget, it is left there.
    const bool had_focus = edit->hasFocus();
    edit->hide();
    // Deletion is deferred because this runs from inside the editor's own event delivery.
    edit->deleteLater();
    // Undoes the fixed width of begin_edit, so that the field can follow its text again.
    setMinimumWidth(0);
    setMaximumWidth(QWIDGETSIZE_MAX);
    updateGeometry();
    // Enter and Escape leave the keyboard on the slider rather than nowhere.
    if (had_focus) owner_->track()->setFocus(Qt::OtherFocusReason);
    update();
}

// ---- slider ----

Slider::Slider(const QString& id, QWidget* parent) : QWidget(parent) {
    setObjectName(id);
    setAttribute(Qt::WA_Hover);
    track_input_kind();
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(2);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(track_room, 0, track_room, 0);
    row->setSpacing(6);
    label_view_ = new QLabel(this);
    label_view_->setObjectName(QStringLiteral("label"));
    label_view_->setFont(ui_font(type_styles::body));
    label_view_->setMinimumWidth(0);
    // The label's own width is ignored, so a long translation cannot widen the slider; it gets
    // whatever the button and the number leave.
    label_view_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto* reset = new ResetButton(this, this);
    connect(reset, &QAbstractButton::clicked, this, [this] { propose(default_); });
    reset_ = reset;
    field_ = new SliderValueField(this);
    row->addWidget(label_view_, 1);
    row->addWidget(reset_);
    row->addWidget(field_);
    col->addLayout(row);
    track_ = new SliderTrack(this);
    col->addWidget(track_);
    // Must come last, since refresh touches the label, button, field and track.
    refresh();
}

// The function is kept, not just its text, so that refresh can ask again after a language change.
void Slider::set_label(std::function<QString()> label) {
    label_ = std::move(label);
    refresh();
}

void Slider::set_tip(std::optional<std::function<Tip()>> tip) {
    tip_ = std::move(tip);
    if (tip_)
        ui::components::set_tip(label_view_, *tip_);
    else
        clear_tip(label_view_);
}

void Slider::set_unit(std::optional<QString> unit) {
    unit_ = std::move(unit);
    refresh();
}

// The current value is neither clamped to the new range nor reported; only the display is
// refreshed.
void Slider::set_range(double min, double max, double default_value, double step) {
    min_ = min, max_ = max, default_ = default_value, step_ = step;
    refresh();
}

void Slider::set_decimals(unsigned decimals) {
    decimals_ = decimals;
    refresh();
}

void Slider::set_track_style(TrackStyle s) {
    style_ = s;
    track_->update();
}

// Does not call the change callback, so an owner can call this from within that callback without
// looping.
void Slider::set_value(double v) {
    value_ = v;
    refresh();
}

// Built anew on each call from the current settings. The step depends on the decimals as well as
// on the step given to set_range.
SliderValueCell Slider::cell() const {
    return {on_change_, min_, max_, slider_step(step_, decimals_), value_};
}

void Slider::propose(double candidate) {
    // A copy: the callback may set a new value (and so a new cell) while it runs.
    const SliderValueCell c = cell();
    const std::optional<double> v = slider_report(c, candidate);
    // Without a callback the handle does not move even in a drag, because this returns before
    // set_value.
    if (!v || !c.on_change) return;
    c.on_change(*v);
    // Owners leave a dragged slider's value alone, since their model may lag behind the
    // pointer (a deferred render, a merged step); so the handle and the number follow the
    // pointer themselves, and the owner's next refresh after the release shows the model.
    if (track_->dragging()) set_value(*v);
}

// Without the unit, because the editor opens with this text; display_text adds it, so "1.5" with
// the unit "mm" shows as "1.5 mm".
QString Slider::value_text() const {
    return QString::fromStdString(format_decimal_trimmed(value_, decimals_));
}

QString Slider::display_text() const {
    return unit_ ? value_text() + QLatin1Char(' ') + *unit_ : value_text();
}

void Slider::refresh() {
    if (label_) label_view_->setText(label_());
    // At the default (within slider_epsilon) the button is hidden outright and the label takes its
    // room. Otherwise it holds its place and paints itself only on hover.
    reset_->setVisible(std::fabs(value_ - default_) > slider_epsilon);
    const QString hint = qs(l10n::ui().number_hint);
    field_->setAccessibleName(hint + QStringLiteral(": ") + display_text());
    // A longer or shorter number changes the field's size hint, so the layout has to ask for it
    // again.
    field_->updateGeometry();
    field_->update();
    // Taken from the label widget, so its text has to be set first, as above.
    track_->setAccessibleName(label_view_->text());
    track_->setAccessibleDescription(display_text());
    track_->update();
}

void Slider::changeEvent(QEvent* e) {
    if (e->type() == QEvent::LanguageChange) refresh();
    QWidget::changeEvent(e);
}

// The button's look depends on the slider's hover state, but its own enter event comes only once
// the pointer reaches it, so the slider asks for the repaint.
void Slider::enterEvent(QEnterEvent*) {
    reset_->update();
}

void Slider::leaveEvent(QEvent*) {
    reset_->update();
}

}  // namespace ui::components
