#include "corvel_app/editor/widgets/qt/form_rows.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QResizeEvent>

#include "corvel_app/editor/widgets/qt/num_field_view.h"
#include "ui/components/segmented.h"
#include "ui/components/theme.h"

namespace corvel_app::editor::widgets::qt {
namespace {

// The control's cell takes whatever width the row leaves, down to nothing: a layout would let
// the control's minimum push the whole sheet wider, so the cell places its one child itself,
// at the cell's full width and its own preferred height, centred.
class ControlCell : public QWidget {
  public:
    ControlCell(QWidget* control, QWidget* parent) : QWidget(parent), control_(control) {
        setObjectName(QStringLiteral("control"));
        control_->setParent(this);
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        setMinimumWidth(0);
    }
    QSize sizeHint() const override {
        return QSize(std::max(control_->sizeHint().width(), 0), control_height());
    }
    QSize minimumSizeHint() const override { return QSize(0, control_height()); }

  protected:
    void resizeEvent(QResizeEvent*) override { place(); }
    bool event(QEvent* e) override {
        // A control that changes its hint (a new text, a shown unit) is placed again.
        if (e->type() == QEvent::LayoutRequest) {
            updateGeometry();
            place();
        }
        return QWidget::event(e);
    }

  private:
    // A plain widget without a layout has no hint; its own fixed or current height stands in.
    int control_height() const {
        const QSize hint = control_->sizeHint();
        const int h = hint.isValid() ? hint.height() : control_->height();
        return std::max(h, control_->minimumHeight());
    }
    // A control whose minimum is wider than the cell keeps that minimum and is clipped by the
    // cell, so the row never grows past the sheet.
    void place() {
        const int h = std::min(height(), control_height());
        // A control that does not grow (a swatch, a fixed button) keeps its own width at the
        // start of the cell.
        int w = width();
        if (!(control_->sizePolicy().horizontalPolicy() & QSizePolicy::GrowFlag) &&
            control_->sizeHint().isValid())
            w = std::min(w, control_->sizeHint().width());
        control_->setGeometry(0, (height() - h) / 2, w, h);
    }
    QWidget* control_;
};

}  // namespace

FormRow::FormRow(std::function<QString()> label, QWidget* control, QWidget* parent)
    : QWidget(parent), text_(std::move(label)), control_(control) {
    setObjectName(control->objectName() + QStringLiteral("-row"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(gap);
    label_ = new QLabel(this);
    label_->setObjectName(QStringLiteral("label"));
    label_->setFixedWidth(label_width);
    label_->setWordWrap(true);
    // The label takes the sheet's type style; only its colour is the row's.
    row->addWidget(label_, 0, Qt::AlignVCenter);
    row->addWidget(new ControlCell(control, this), 1);
    setMinimumHeight(min_height);
    refresh();
}

void FormRow::refresh() {
    QPalette p = label_->palette();
    p.setColor(QPalette::WindowText,
               ui::to_qcolor(ui::current_ui_palette()[ui::pal::secondary_text]));
    label_->setPalette(p);
    label_->setText(text_ ? text_() : QString());
}

void FormRow::changeEvent(QEvent* e) {
    // The row's own palette stays untouched, so a theme switch reaches it here.
    if (e->type() == QEvent::LanguageChange || e->type() == QEvent::PaletteChange) refresh();
    QWidget::changeEvent(e);
}

FormRow* sheet_form_row_1(std::function<QString()> label, NumFieldView* field, QWidget* parent) {
    return new FormRow(std::move(label), field, parent);
}

FormRow* sheet_form_row_2(std::function<QString()> label, ui::components::SegmentedControl* choice,
                          QWidget* parent) {
    return new FormRow(std::move(label), choice, parent);
}

FormRow* sheet_form_row_3(std::function<QString()> label, QWidget* control, QWidget* parent) {
    return new FormRow(std::move(label), control, parent);
}

}  // namespace corvel_app::editor::widgets::qt
