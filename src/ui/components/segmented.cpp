/*
 * Shows a row of options as child widgets on a painted track and reports choices without applying
 * them. A press on a segment or a navigation key ends in on_change_, and selected_ changes only
 * when the caller answers with set_selected. The setters that affect the look store their value
 * and call refresh(), which updates the segments first and then measures and places them. options_
 * and segments_ run in parallel by index, and set_options rebuilds both. Widths come from the
 * segments' labels, so measuring is valid only after the segments have their fonts and texts.
 */
#include "ui/components/segmented.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <vector>

#include "ui/components/assets.h"
#include "ui/components/button.h"
#include "ui/components/fit_label.h"
#include "ui/components/focus_ring.h"
#include "ui/components/text_measure.h"
#include "ui/components/theme.h"
#include "ui/components/tooltip.h"
#include "ui/core/choice_keys.h"

namespace ui::components {

// One option's widget. It paints its icon and selected background, leaves the text to a FitLabel,
// and asks the owner whether it is selected instead of keeping a copy.
class Segment : public QWidget {
  public:
    Segment(SegmentedControl* owner, std::size_t index)
        : QWidget(owner), owner_(owner), index_(index) {
        setObjectName(QStringLiteral("segment-%1").arg(index));
        setCursor(Qt::PointingHandCursor);
        setAttribute(Qt::WA_Hover);
        // The focus belongs to the control as a whole, which handles the keys; pressed() moves it
        // there.
        setFocusPolicy(Qt::NoFocus);
        label_ = new FitLabel(QStringLiteral("segment-label-%1").arg(index), this);
        label_->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    FitLabel* label() const { return label_; }
    bool selected() const { return owner_->selected_ == index_; }

    void refresh(const SegmentOption& o, bool compact) {
        TypeStyle st = compact ? type_styles::small : type_styles::body_medium;
        st.weight = 500;
        label_->setFont(ui_font(st));
        const QString text = o.label ? o.label() : QString();
        label_->set_text(text);
        label_->setVisible(!text.isEmpty());
        label_->set_color_role(selected() || underMouse() ? pal::primary_text
                                                          : pal::secondary_text);
        icon_ = o.icon;
        padding_ = compact ? 9 : 12;
        QString name = text;
        // An option with only an icon takes its accessible name from its tip's title.
        if (name.isEmpty() && o.tip && *o.tip) name = QString::fromStdString((*o.tip)().title);
        setAccessibleName(name);
        if (o.tip && *o.tip) {
            ui::components::set_tip(this, *o.tip);
            // The segment's own tip says it all; the label keeps quiet.
            label_->setAttribute(Qt::WA_TransparentForMouseEvents);
        } else {
            // The label takes no pointer events, so the segment shows its tip: the whole label
            // while it is cut.
            ui::components::set_tip(
                this,
                [this] {
                    return Tip{label_->text().toStdString(), {}, {}, {}};
                },
                [this] { return label_->tip_active(); });
        }
        // Comes after the font and text are set, because the placing measures the label's size
        // hint.
        place_children();
        update();
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        const UiPalette& pal = current_ui_palette();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (selected()) {
            const QRectF r = QRectF(rect());
            if (!pal.dark) paint_spread(p, r, 6, 1, QColor::fromRgbF(0, 0, 0, 0.05f));
            p.setPen(Qt::NoPen);
            p.setBrush(to_qcolor(pal[pal::selected_segment]));
            p.drawRoundedRect(r, 6, 6);
        }
        if (!icon_.isEmpty()) {
            const QColor fg = to_qcolor(
                pal[selected() || underMouse() ? pal::primary_text : pal::secondary_text]);
            const QPixmap pm = icon_pixmap(icon_, fg, 16, devicePixelRatioF());
            if (!pm.isNull()) p.drawPixmap(QPointF(icon_x_, (height() - 16) / 2.0), pm);
        }
    }
    void mousePressEvent(QMouseEvent* e) override {
        // Acts on the press without waiting for the release, so dragging off afterwards does not
        // cancel the choice.
        if (e->button() == Qt::LeftButton) owner_->pressed(index_);
    }
    void resizeEvent(QResizeEvent*) override { place_children(); }
    void enterEvent(QEnterEvent*) override { hover_changed(); }
    void leaveEvent(QEvent*) override { hover_changed(); }

  private:
    // The label holds its colour and must be told of the new one, while the icon picks its colour
    // during the repaint.
    void hover_changed() {
        label_->set_color_role(selected() || underMouse() ? pal::primary_text
                                                          : pal::secondary_text);
        update();
    }
    // Centres icon, gap and label as one group. With a width of 40 and a padding of 12, avail is
    // 40 - 8 = 32; an icon takes 22 of it with its gap, so the label gets at most 10 and the group
    // starts at x = 4.
    void place_children() {
        const bool icon = !icon_.isEmpty();
        // The text is checked as well, because isVisible() stays false until the parents are
        // shown, and the first placing may come before that.
        const bool text = label_->isVisible() || !label_->text().isEmpty();
        // A narrow segment lends its label the padding, down to a few pixels a side, before
        // the label is cut: six short names fit the narrowest panel whole.
        const qreal avail = width() - 2 * std::min(padding_, 4);
        const qreal label_w = text ? std::min<qreal>(label_->sizeHint().width(),
                                                     std::max<qreal>(0, avail - (icon ? 22 : 0)))
                                   : 0;
        const qreal group = (icon ? 16 : 0) + (icon && text ? 6 : 0) + label_w;
        qreal x = (width() - group) / 2;
        icon_x_ = x;
        if (icon) x += 16 + (text ? 6 : 0);
        // Rounding the start down and the width up keeps a fraction of a pixel from cutting the
        // label.
        label_->setGeometry(int(std::floor(x)), 0, int(std::ceil(label_w)), height());
    }
    SegmentedControl* owner_;
    std::size_t index_;
    FitLabel* label_;
    QString icon_;
    int padding_ = 12;
    qreal icon_x_ = 0;
};

SegmentedControl::SegmentedControl(const QString& id, QWidget* parent) : QWidget(parent) {
    setObjectName(id);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    track_input_kind();
}

// Replaces all segments but keeps selected_. If that index lies past the new end, no segment is
// drawn as selected until set_selected is called.
void SegmentedControl::set_options(std::vector<SegmentOption> options) {
    options_ = std::move(options);
    for (QWidget* s : segments_) delete s;
    segments_.clear();
    for (std::size_t i = 0; i < options_.size(); ++i) {
        auto* s = new Segment(this, i);
        // A child added to a parent that is already visible stays hidden until it is shown
        // explicitly.
        s->show();
        segments_.push_back(s);
    }
    refresh();
}

// Does not call on_change_, so a caller may use it inside that handler without starting a loop.
// The index is not checked against the options; one past the end matches no segment.
void SegmentedControl::set_selected(std::size_t index) {
    selected_ = index;
    refresh();
}

void SegmentedControl::set_compact(bool on) {
    compact_ = on;
    refresh();
}

void SegmentedControl::set_full_width(bool on) {
    full_width_ = on;
    apply_size_policy();
    refresh();
}

void SegmentedControl::set_wrap(bool on) {
    wrap_ = on;
    apply_size_policy();
    refresh();
}

void SegmentedControl::apply_size_policy() {
    // A wrapping track's height follows its width: a fixed vertical policy would hold it to
    // its one-line size hint.
    QSizePolicy policy(full_width_ || wrap_ ? QSizePolicy::Expanding : QSizePolicy::Fixed,
                       wrap_ ? QSizePolicy::Preferred : QSizePolicy::Fixed);
    // Makes layouts ask heightForWidth() for the height, which only a wrapping track needs.
    policy.setHeightForWidth(wrap_);
    setSizePolicy(policy);
}

QWidget* SegmentedControl::segment(std::size_t i) const {
    return i < segments_.size() ? segments_[i] : nullptr;
}

// `i` must be a valid option index. The label function is called anew each time.
float SegmentedControl::segment_min(std::size_t i) const {
    const auto& o = options_[i];
    const bool has_label = o.label && !o.label().isEmpty();
    return segment_min_width(compact_, !o.icon.isEmpty(), has_label);
}

// For an icon and a 40 px label at normal size this gives 16 + 40 + 6 + 2 * 12 = 86, or the
// segment's minimum if that is larger. sizeHint and layout_segments repeat the same sum, so the
// three must change together.
std::vector<qreal> SegmentedControl::natural_widths() const {
    const qreal pad = compact_ ? 9 : 12;
    std::vector<qreal> out(segments_.size());
    for (std::size_t i = 0; i < segments_.size(); ++i) {
        auto* s = static_cast<Segment*>(segments_[i]);
        const bool icon = !options_[i].icon.isEmpty();
        const bool label = !s->label()->text().isEmpty();
        qreal content = 0;
        if (icon) content += 16;
        if (label) content += qreal(s->label()->sizeHint().width());
        if (icon && label) content += 6;
        out[i] = std::max<qreal>(content + 2 * pad, segment_min(i));
    }
    return out;
}

// Fills each line in order before starting the next. Widths 60, 50 and 70 in an inner width of 120
// give the starts 0 and 2: 60 + 2 + 50 = 112 fits, while another 2 + 70 does not. The 0.01 keeps
// rounding errors from breaking a line that fits exactly.
std::vector<std::size_t> SegmentedControl::line_starts(qreal inner) const {
    std::vector<std::size_t> starts;
    const std::vector<qreal> natural = natural_widths();
    qreal used = 0;
    for (std::size_t i = 0; i < natural.size(); ++i) {
        // A segment wider than a whole line stands on a line of its own.
        if (starts.empty() || used + 2 + natural[i] > inner + 0.01) {
            starts.push_back(i);
            used = natural[i];
        } else {
            used += 2 + natural[i];
        }
    }
    return starts;
}

// Takes off the ring's room and the 2 px track edge on both sides, as layout_segments does, so
// both find the same line breaks. Three lines of 28 px need 3 * 28 + 2 * 2 + 4 = 92, plus the
// ring's room above and below. A track without segments still counts as one line.
int SegmentedControl::heightForWidth(int width) const {
    const qreal inner = qreal(width - 2 * ring_room) - 4;
    const std::size_t lines = wrap_ ? std::max<std::size_t>(1, line_starts(inner).size()) : 1;
    return int(qreal(lines) * segment_height() + qreal(lines - 1) * 2) + 4 + 2 * ring_room;
}

void SegmentedControl::refresh() {
    for (std::size_t i = 0; i < segments_.size(); ++i)
        static_cast<Segment*>(segments_[i])->refresh(options_[i], compact_);
    // Tells the parent layout that the size hints may have changed. The segments are placed
    // directly as well, since no resize event comes if the control keeps its size.
    updateGeometry();
    layout_segments();
    update();
}

QSize SegmentedControl::minimumSizeHint() const {
    std::vector<float> mins;
    for (std::size_t i = 0; i < options_.size(); ++i) mins.push_back(segment_min(i));
    // Counts one line even when wrapping; further lines are added through heightForWidth.
    const int h = int(segment_height()) + 4;
    return QSize(int(std::ceil(segment_track_min_width(mins, wrap_))) + 2 * ring_room,
                 h + 2 * ring_room);
}

QSize SegmentedControl::sizeHint() const {
    if (wrap_) {
        // As wide as the segments side by side; the layout gives what it has and asks the
        // height for that width.
        const std::vector<qreal> natural = natural_widths();
        // Two segments of 60 and 50 make 4 + 60 + 2 + 50 = 116, plus the ring's room on both
        // sides.
        qreal w = 4;
        for (std::size_t i = 0; i < natural.size(); ++i) w += natural[i] + (i ? 2 : 0);
        return QSize(std::max(int(std::ceil(w)) + 2 * ring_room, minimumSizeHint().width()),
                     minimumSizeHint().height());
    }
    float w = 4;
    const float pad = compact_ ? 9 : 12;
    for (std::size_t i = 0; i < segments_.size(); ++i) {
        auto* s = static_cast<Segment*>(segments_[i]);
        float natural = 2 * pad;
        const bool icon = !options_[i].icon.isEmpty();
        const bool label = !s->label()->text().isEmpty();
        if (icon) natural += 16;
        if (label) natural += float(s->label()->sizeHint().width());
        if (icon && label) natural += 6;
        w += std::max(natural, segment_min(i)) + (i ? 2.0f : 0.0f);
    }
    // Never asks for less than the minimum hint, so the two hints cannot contradict each other.
    return QSize(std::max(int(std::ceil(w)) + 2 * ring_room, minimumSizeHint().width()),
                 minimumSizeHint().height());
}

void SegmentedControl::layout_segments() {
    if (segments_.empty()) return;
    const QRectF track = QRectF(rect()).adjusted(ring_room, ring_room, -ring_room, -ring_room);
    const qreal h = segment_height();
    if (wrap_) {
        const qreal inner = track.width() - 4;
        const std::vector<qreal> natural = natural_widths();
        std::vector<std::size_t> starts = line_starts(inner);
        // Adds the end as a last entry so that each line runs from one entry to the next: starts 0
        // and 2 with five segments become 0, 2, 5.
        starts.push_back(segments_.size());
        for (std::size_t line = 0; line + 1 < starts.size(); ++line) {
            const std::size_t first = starts[line], end = starts[line + 1];
            qreal used = 2 * qreal(end - first - 1);
            for (std::size_t i = first; i < end; ++i) used += natural[i];
            // The line's segments grow alike to fill it; one alone on a line too narrow for
            // it shrinks to the line, its label cut with "…".
            const qreal grow = (inner - used) / qreal(end - first);
            qreal x = track.left() + 2;
            const qreal y = track.top() + 2 + qreal(line) * (h + 2);
            for (std::size_t i = first; i < end; ++i) {
                // The last segment ends on the line's edge itself, so small errors in the sums
                // cannot leave a ragged right side.
                const qreal right = i + 1 == end ? track.left() + 2 + inner : x + natural[i] + grow;
                // Rounds both edges and takes the difference as the width. Rounding the width by
                // itself would let the 2 px gaps vary from one segment to the next.
                segments_[i]->setGeometry(int(std::round(x)), int(y),
                                          int(std::round(right)) - int(std::round(x)), int(h));
                x = right + 2;
            }
        }
        return;
    }
    // Only the room for the segments themselves: a 200 px track with four segments loses 4 px at
    // its edges and 6 px in gaps, leaving 190, or 47.5 each.
    const qreal inner = track.width() - 4 - 2 * qreal(segments_.size() - 1);
    const float pad = compact_ ? 9 : 12;
    const qreal equal = inner / qreal(segments_.size());
    std::vector<qreal> widths(segments_.size(), equal);
    // Each segment's natural width, and the tightest it shows its label whole in: a narrow
    // segment lends its label the padding down to 4 px a side (see place_children).
    std::vector<qreal> natural(segments_.size()), tight(segments_.size()), least(segments_.size());
    qreal total = 0;
    for (std::size_t i = 0; i < segments_.size(); ++i) {
        auto* s = static_cast<Segment*>(segments_[i]);
        qreal content = 0;
        const bool icon = !options_[i].icon.isEmpty();
        const bool label = !s->label()->text().isEmpty();
        if (icon) content += 16;
        if (label) content += qreal(s->label()->sizeHint().width());
        if (icon && label) content += 6;
        least[i] = segment_min(i);
        natural[i] = std::max<qreal>(content + 2 * pad, least[i]);
        // The additional pixel covers rounding: a segment's width on screen can fall almost 1 px
        // short of the computed one, which would otherwise cut a label that just fits.
        tight[i] = std::max<qreal>(content + 2 * std::min<qreal>(pad, 4) + 1, least[i]);
        total += natural[i];
    }
    const bool equal_fits =
        std::all_of(natural.begin(), natural.end(), [&](qreal n) { return n <= equal; });
    // A full-width track shares its width alike while every label fits an equal share; a
    // longer word (German, Hungarian) gets its own width and the rest is shared, so the row
    // reads whole wherever the words fit side by side at all.
    if (!full_width_ || !equal_fits) {
        widths = natural;
        // Spare width is shared equally on top of the natural widths: 80, 40 and 40 in 190 px
        // become 90, 50 and 50.
        if (full_width_ && total < inner)
            for (qreal& w : widths) w += (inner - total) / qreal(widths.size());
        // Too narrow a track shrinks the segments that can give alike so that together they
        // end at the track's edge: first their padding, down to the tight width that still
        // shows every label whole, and only then below it, never below a segment's minimum.
        qreal deficit = total - inner;
        for (const std::vector<qreal>* floor : {&tight, &least}) {
            // Each round splits the deficit among the segments still above the floor. Widths 80,
            // 40, 40 with floors 65, 35, 25 and a deficit of 30 first give 10, 5 and 10; the
            // remaining 5 comes from the first and third, ending at 67.5, 35 and 27.5. A round
            // either uses up the deficit or brings a segment down to its floor, so the loop ends.
            while (deficit > 0.01) {
                std::size_t giving = 0;
                for (std::size_t i = 0; i < widths.size(); ++i)
                    if (widths[i] > (*floor)[i] + 0.001) ++giving;
                // All segments stand at this floor, so the next, lower one is tried, if there is
                // one.
                if (giving == 0) break;
                const qreal share = deficit / qreal(giving);
                for (std::size_t i = 0; i < widths.size(); ++i) {
                    const qreal take = std::min<qreal>(share, widths[i] - (*floor)[i]);
                    if (take <= 0) continue;
                    widths[i] -= take;
                    deficit -= take;
                }
            }
        }
    }
    qreal x = track.left() + 2;
    for (std::size_t i = 0; i < segments_.size(); ++i) {
        const qreal right = x + widths[i];
        // As in the wrapped lines, the width is the difference of the rounded edges, which keeps
        // each gap at 2 px.
        segments_[i]->setGeometry(int(std::round(x)), int(track.top() + 2),
                                  int(std::round(right)) - int(std::round(x)), int(h));
        x = right + 2;
    }
}

void SegmentedControl::resizeEvent(QResizeEvent*) {
    layout_segments();
}

void SegmentedControl::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The track leaves ring_room free on all sides for the focus ring. layout_segments uses the
    // same inset, so the segments sit on the painted track.
    const QRectF track = QRectF(rect()).adjusted(ring_room, ring_room, -ring_room, -ring_room);
    if (focus_visible(this)) paint_focus_ring(p, track, 8);
    p.setPen(Qt::NoPen);
    p.setBrush(to_qcolor(current_ui_palette()[pal::sunken_fill]));
    p.drawRoundedRect(track, 8, 8);
}

void SegmentedControl::pressed(std::size_t i) {
    setFocus(Qt::MouseFocusReason);
    // Pressing the segment that is already selected moves the focus but reports nothing.
    if (on_change_ && i != selected_) on_change_(i);
}

void SegmentedControl::keyPressEvent(QKeyEvent* e) {
    if (has_modifier(e->modifiers())) return QWidget::keyPressEvent(e);
    const char* key = navigation_key_name(e->key());
    // The new index is worked out from selected_, so the caller has to apply each change before
    // the next key can move on from it.
    const auto next = key ? nav_index_for_key(key, selected_, options_.size()) : std::nullopt;
    // Keys that lead nowhere, or arrive while no handler is set, go to the base class so that a
    // parent widget can still use them.
    if (!next || !on_change_) return QWidget::keyPressEvent(e);
    e->accept();
    on_change_(*next);
}

void SegmentedControl::changeEvent(QEvent* e) {
    // Translated labels have other widths, so the segments are measured and placed again as well
    // as renamed.
    if (e->type() == QEvent::LanguageChange) refresh();
    QWidget::changeEvent(e);
}

}  // namespace ui::components
