#pragma once
// The rows of a modal sheet: a 110 px label on the left (secondary text, wrapped when long) and
// the control in the rest of the row, which may be narrower than the control would like. A row
// is at least 32 px high with both cells centred across it.
#include <QWidget>
#include <functional>

class QLabel;

namespace ui::components {
class SegmentedControl;
}

namespace corvel_app::editor::widgets::qt {

class NumFieldView;

class FormRow : public QWidget {
  public:
    // `control` moves into the row; the row is "<control's id>-row", its cells "label" and
    // "control".
    FormRow(std::function<QString()> label, QWidget* control, QWidget* parent = nullptr);

    QLabel* label() const { return label_; }
    QWidget* control() const { return control_; }
    void refresh();

    static constexpr int label_width = 110;
    static constexpr int gap = 10;
    static constexpr int min_height = 32;

  protected:
    void changeEvent(QEvent* e) override;

  private:
    std::function<QString()> text_;
    QLabel* label_ = nullptr;
    QWidget* control_ = nullptr;
};

// One builder for each kind of control a sheet puts in a row.
FormRow* sheet_form_row_1(std::function<QString()> label, NumFieldView* field,
                          QWidget* parent = nullptr);
FormRow* sheet_form_row_2(std::function<QString()> label, ui::components::SegmentedControl* choice,
                          QWidget* parent = nullptr);
FormRow* sheet_form_row_3(std::function<QString()> label, QWidget* control,
                          QWidget* parent = nullptr);

}  // namespace corvel_app::editor::widgets::qt
