#include "corvel_app/editor/widgets/qt/num_field_view.h"

#include <QAccessible>
#include <QEvent>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTimer>
#include <algorithm>
#include <cmath>

#include "ui/components/text_measure.h"
#include "ui/components/theme.h"
#include "ui/core/number_entry.h"

namespace corvel_app::editor::widgets::qt {

// The line edit that, while nobody uses it, paints a kept number instead of taking it.
class NumFieldView::Box : public QLineEdit {
  public:
    using QLineEdit::QLineEdit;

    // Shows `text`. While the box is not in use only the painted number changes, unless
    // `at_once`, or the box is empty (its first number, once per field), or assistive tools
    // read the line edit's text.
    void put(const QString& text, bool at_once) {
        if (at_once || hasFocus() || (!pending_ && QLineEdit::text().isEmpty()) ||
            QAccessible::isActive()) {
            pending_ = false;
            face_.clear();
            // A box entered by Tab has its number selected, so that typing replaces it; a new
            // number keeps it so.
            const bool all = hasFocus() && hasSelectedText() &&
                             selectedText().size() == QLineEdit::text().size();
            setText(text);
            if (all) selectAll();
            return;
        }
        if (pending_ ? face_ == text : QLineEdit::text() == text) return;
        face_ = text;
        pending_ = face_ != QLineEdit::text();
        update();
    }

    // What the box shows.
    QString shown() const { return pending_ ? face_ : QLineEdit::text(); }

    // The line edit takes the painted number; a box that was wholly selected stays so, so that
    // select-all and typing still replace the number.
    void bring_up() {
        if (!pending_) return;
        const bool all = selectedText().size() == QLineEdit::text().size();
        pending_ = false;
        setText(face_);
        face_.clear();
        if (all) selectAll();
    }

  protected:
    bool event(QEvent* e) override {
        switch (e->type()) {
            case QEvent::FocusIn: {
                bring_up();
                const bool done = QLineEdit::event(e);
                select_on_entry(static_cast<QFocusEvent*>(e)->reason());
                return done;
            }
            case QEvent::ShortcutOverride:
            case QEvent::KeyPress:
            case QEvent::InputMethod:
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonDblClick:
            case QEvent::ContextMenu:
            case QEvent::DragEnter:
            case QEvent::Drop:
                bring_up();
                break;
            default:
                break;
        }
        return QLineEdit::event(e);
    }

    void paintEvent(QPaintEvent* e) override {
        if (!pending_) {
            QLineEdit::paintEvent(e);
            return;
        }
        // The panel and the number where QLineEdit puts them (its margins: 2 px across, 1 px
        // down), so that taking the number into the line edit moves no pixel.
        QPainter p(this);
        QStyleOptionFrame panel;
        initStyleOption(&panel);
        style()->drawPrimitive(QStyle::PE_PanelLineEdit, &panel, &p, this);
        const QRect r = style()
                            ->subElementRect(QStyle::SE_LineEditContents, &panel, this)
                            .marginsRemoved(textMargins());
        p.setClipRect(r);
        const QFontMetrics fm = fontMetrics();
        const int line_height = std::max(fm.boundingRect(face_).height(), fm.height());
        const Qt::Alignment va = QStyle::visualAlignment(layoutDirection(), alignment());
        int top = r.y() + (r.height() - line_height + 1) / 2;
        if (va & Qt::AlignBottom) top = r.y() + r.height() - line_height - 1;
        if (va & Qt::AlignTop) top = r.y() + 1;
        const int left = r.x() + 2, room = r.width() - 4;
        const QFontMetricsF fmf(font());
        const int used = int(std::round(fmf.horizontalAdvance(face_))) + 1;
        // A number wider than the box shows its end, where the line edit keeps its caret.
        int scroll = used - room;
        if (used <= room) {
            if (va & Qt::AlignRight)
                scroll = used - room + 1;
            else if (va & Qt::AlignHCenter)
                scroll = (used - room) / 2;
            else
                scroll = 0;
        }
        const qreal ascent = fmf.ascent();
        const qreal baseline = top - (std::round(ascent) - fm.ascent()) + ascent;
        p.setPen(palette().text().color());
        p.setFont(font());
        p.drawText(QPointF(left - scroll, baseline), face_);
    }

  private:
    // A box that gets the keys as its window first gets them (the first control of a sheet
    // that opens) has its number selected, so that typing replaces it, as Tab selects it. The
    // window coming back to the front later leaves the caret where the user left it.
    void select_on_entry(Qt::FocusReason reason) {
        const bool first = !entered_;
        entered_ = true;
        if (first && reason == Qt::ActiveWindowFocusReason) selectAll();
    }

    QString face_;
    bool pending_ = false;
    bool entered_ = false;
};

NumFieldView::NumFieldView(const QString& id, QWidget* parent) : QWidget(parent) {
    setObjectName(id + QStringLiteral("-field"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    label_view_ = new QLabel(this);
    label_view_->setFont(ui::ui_font(ui::TypeStyle{12, 16, 500}));
    label_view_->setMinimumWidth(14);
    label_view_->hide();
    input_ = new Box(this);
    input_->setObjectName(id);
    // A number needs no shaping, and the box is rewritten at every value refresh (a drag of a
    // slider beside it rewrites it at every move): the plain layout is several times faster.
    QFont box_font = ui::ui_font(ui::TypeStyle{14, 19, 400});
    box_font.setStyleStrategy(
        QFont::StyleStrategy(box_font.styleStrategy() | QFont::PreferNoShaping));
    input_->setFont(box_font);
    input_->installEventFilter(this);
    unit_view_ = new QLabel(this);
    unit_view_->setFont(ui::ui_font(ui::type_styles::small));
    unit_view_->hide();
    row->addWidget(label_view_);
    row->addWidget(input_, 1);
    row->addWidget(unit_view_);
    refresh();
}

void NumFieldView::set_value(std::optional<double> value) {
    // A value refresh touches the box alone, and not even that when the number is the same.
    const bool same = value.has_value() == value_.has_value() &&
                      (!value || std::fabs(*value - *value_) <= num_field_tolerance);
    value_ = value;
    if (!same || input_->shown().isEmpty()) sync_text(false);
}

QLineEdit* NumFieldView::input() const {
    input_->bring_up();
    return input_;
}

QString NumFieldView::text() const {
    return input_->shown();
}

void NumFieldView::set_decimals(unsigned decimals) {
    decimals_ = decimals;
    refresh();
}

void NumFieldView::set_label(std::optional<std::function<QString()>> label) {
    label_ = std::move(label);
    refresh();
}

void NumFieldView::set_unit(std::optional<QString> unit) {
    unit_ = std::move(unit);
    refresh();
}

void NumFieldView::set_width_sample(std::optional<double> sample) {
    sample_ = sample;
    refresh();
}

void NumFieldView::set_on_change(std::function<void(double)> f) {
    state_.set_on_change(std::move(f));
}

bool NumFieldView::eventFilter(QObject* o, QEvent* e) {
    if (o != input_) return false;
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            // Enter on a box that shows a newer number than its line edit holds confirms that
            // number, not the older one.
            input_->bring_up();
            const std::string typed = input_->text().toStdString();
            state_.commit(typed, NumState::Trigger::enter);
            refresh();
            if (on_enter_ && ui::eval_num_field_entry(typed)) {
                // A copy: pressing a sheet's button may close the sheet and this field with it.
                const auto f = on_enter_;
                f();
            }
            return true;
        }
        if (k->key() == Qt::Key_Escape && k->modifiers() == Qt::NoModifier) {
            discard_typing();
            if (!on_escape_) return false;
            // The hook may move the focus away; it runs once this key is done with the box.
            QTimer::singleShot(0, this, [f = on_escape_] { f(); });
            return true;
        }
    } else if (e->type() == QEvent::FocusOut) {
        input_->bring_up();
        state_.commit(input_->text().toStdString(), NumState::Trigger::focus_lost);
        // What was typed is committed: a value that arrives before the box is rewritten (a
        // linked field it becomes the partner of) is no longer held off by the typing.
        input_->setModified(false);
        // The box still counts as focused inside its own focus-out; rewrite it afterwards.
        QTimer::singleShot(0, this, [this] { refresh(); });
    }
    return false;
}

void NumFieldView::discard_typing() {
    state_.abandon();
    // Written as if the box were not focused, so the text is the value's own again and the
    // commit at the focus loss finds nothing changed.
    if (auto t = state_.sync(value_, decimals_, false, std::string()))
        input_->put(QString::fromStdString(*t), true);
    else
        input_->put(QString(), true);
}

void NumFieldView::sync_text(bool at_once) {
    // Only typing is kept from a new value. A focused box the user has not typed into follows
    // its value: the partner of a linked field, which Tab enters just as the field it leaves
    // commits, shows the number that commit gave it.
    const bool typing = input_->hasFocus() && input_->isModified();
    if (auto t = state_.sync(value_, decimals_, typing, input_->shown().toStdString()))
        input_->put(QString::fromStdString(*t), at_once);
}

void NumFieldView::fit_width() {
    if (!sample_) {
        measured_.reset();
        setMinimumWidth(int(num_field_min_width));
        setMaximumWidth(QWIDGETSIZE_MAX);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        return;
    }
    const bool labelled = label_ && *label_;
    std::array<QString, 3> texts{
        labelled ? label_view_->text() : QString(), unit_.value_or(QString()),
        QString::fromStdString(format_number_trimmed(*sample_, decimals_))};
    if (measured_ == texts) return;
    auto width = [](const QString& s, float size, float weight) {
        return ui::measure_text_width(s, size, weight);
    };
    std::optional<float> lw, uw;
    if (labelled) lw = width(texts[0], 12, 500);
    if (unit_) uw = width(texts[1], 12, 400);
    const float w =
        num_field_width(lw, uw, width(texts[2], 14, 400), width(QStringLiteral("00"), 14, 400));
    measured_ = std::move(texts);
    setFixedWidth(int(w));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void NumFieldView::refresh() {
    sync_text(true);
    const QColor muted = ui::theme_color(QStringLiteral("muted.foreground"));
    if (muted != muted_) {
        muted_ = muted;
        for (QLabel* l : {label_view_, unit_view_}) {
            QPalette qp = l->palette();
            qp.setColor(QPalette::WindowText, muted);
            l->setPalette(qp);
        }
    }
    if (label_ && *label_) label_view_->setText((*label_)());
    label_view_->setVisible(label_ && *label_);
    unit_view_->setText(unit_.value_or(QString()));
    unit_view_->setVisible(unit_.has_value());
    fit_width();
}

void NumFieldView::changeEvent(QEvent* e) {
    // Other fonts or another theme: measure and colour afresh.
    if (e->type() == QEvent::FontChange || e->type() == QEvent::StyleChange ||
        e->type() == QEvent::PaletteChange) {
        measured_.reset();
        muted_ = QColor();
    }
    if (e->type() == QEvent::LanguageChange || e->type() == QEvent::FontChange) refresh();
    QWidget::changeEvent(e);
}

}  // namespace corvel_app::editor::widgets::qt
