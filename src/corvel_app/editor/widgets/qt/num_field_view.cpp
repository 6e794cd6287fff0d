#include "corvel_app/editor/widgets/qt/num_field_view.h"

#include <QEvent>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QTimer>
#include <cmath>

#include "ui/components/text_measure.h"
#include "ui/components/theme.h"

namespace corvel_app::editor::widgets::qt {

NumFieldView::NumFieldView(const QString& id, QWidget* parent) : QWidget(parent) {
    setObjectName(id + QStringLiteral("-field"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    label_view_ = new QLabel(this);
    label_view_->setFont(ui::ui_font(ui::TypeStyle{12, 16, 500}));
    label_view_->setMinimumWidth(14);
    label_view_->hide();
    input_ = new QLineEdit(this);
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
    if (!same || input_->text().isEmpty()) sync_text();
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
            state_.commit(input_->text().toStdString(), NumState::Trigger::enter);
            refresh();
            return true;
        }
    } else if (e->type() == QEvent::FocusOut) {
        state_.commit(input_->text().toStdString(), NumState::Trigger::focus_lost);
        // The box still counts as focused inside its own focus-out; rewrite it afterwards.
        QTimer::singleShot(0, this, [this] { refresh(); });
    }
    return false;
}

void NumFieldView::sync_text() {
    if (auto t = state_.sync(value_, decimals_, input_->hasFocus(), input_->text().toStdString()))
        input_->setText(QString::fromStdString(*t));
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
    sync_text();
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
