// The rows of a sheet by id: the label cell keeps its width, the control takes the rest of the
// row and no more, a short row keeps its height with both cells centred, and the label follows
// the language.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <algorithm>
#include <vector>

#include "common/qt/qstring.h"
#include "corvel_app/editor/widgets/qt/form_rows.h"
#include "corvel_app/editor/widgets/qt/num_field_view.h"
#include "l10n/l10n.h"
#include "l10n/ui_texts.h"
#include "support/widgets_test_app.h"
#include "ui/components/segmented.h"

using namespace corvel_app::editor::widgets::qt;

namespace {

using common::qt::qs;

// A sheet of a fixed width with its rows one under the other.
struct Sheet {
    // Declared before root because members are built in order, and Qt needs the QApplication to
    // exist before the first QWidget is constructed.
    QApplication& app = test_app();
    QWidget root;
    QVBoxLayout* col;
    explicit Sheet(int width) {
        col = new QVBoxLayout(&root);
        // Without the layout's own margins a row is exactly as wide as root, so the tests can
        // compare against the width they passed in.
        col->setContentsMargins(0, 0, 0, 0);
        root.setFixedWidth(width);
    }
    // The layout makes root the row's parent, so the sheet frees it; the returned pointer is good
    // while the Sheet lives.
    FormRow* add(FormRow* row) {
        col->addWidget(row);
        return row;
    }
    // Returns void because ASSERT_TRUE needs a plain return; a failure there ends show() and not
    // the test that called it.
    void show() {
        root.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&root));
        // Lets pending layout requests run, so geometry read after show() is final.
        QApplication::processEvents();
    }
};

QWidget* named(const QString& id, QWidget* w) {
    w->setObjectName(id);
    return w;
}

// Goes through every parent between the two, so the offset of the cell around a control is counted
// too. The widget must be a descendant of row.
int left_in(const QWidget* w, const QWidget* row) {
    return w->mapTo(row, QPoint(0, 0)).x();
}

}  // namespace

// In a 400 wide row the label takes 110 and the control starts at 120, which leaves 280. The
// control that asks for 900 gets 900, while its cell still ends at 400.
TEST(FormRow, LabelCellKeepsItsWidthAndTheControlFillsTheRest) {
    struct Case {
        const char* what;
        QString label;
        int min_control_width;  // what the control would like at least
    };
    const std::vector<Case> cases = {
        {"short label", QStringLiteral("Width"), 0},
        {"long label",
         QStringLiteral("A label far longer than its cell, which wraps onto further lines"), 0},
        {"control wider than the row", QStringLiteral("Name"), 900},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Sheet sheet(400);
        auto* control = named("name", new QLineEdit);
        control->setMinimumWidth(c.min_control_width);
        // The label is handed over as a function; it holds its own copy of the text and so does
        // not depend on the loop variable.
        auto* row = sheet.add(sheet_form_row_3([t = c.label] { return t; }, control));
        sheet.show();
        EXPECT_EQ(row->objectName(), "name-row");
        auto* label = row->findChild<QLabel*>("label");
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->text(), c.label);
        EXPECT_EQ(label->width(), 110);
        EXPECT_EQ(row->width(), 400);
        EXPECT_EQ(left_in(control, row), 120);
        auto* cell = row->findChild<QWidget*>("control");
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(left_in(cell, row) + cell->width(), 400);
        // A control that cannot be narrower keeps its minimum, clipped by the cell.
        EXPECT_EQ(control->width(), std::max(400 - 120, c.min_control_width));
    }
}

// The 14 high swatch in a 32 high row has its top at 9, so its centre is 9 + 7 = 16. The tolerance
// of 1 covers heights that do not halve evenly.
TEST(FormRow, ShortControlKeepsTheRowHighWithBothCellsCentred) {
    Sheet sheet(300);
    auto* control = named("swatch", new QWidget);
    control->setFixedSize(20, 14);
    auto* row = sheet.add(sheet_form_row_3([] { return QStringLiteral("Fill"); }, control));
    sheet.show();
    EXPECT_EQ(row->height(), 32);
    auto* label = row->findChild<QLabel*>("label");
    const auto centre_y = [row](QWidget* w) {
        return w->mapTo(row, QPoint(0, 0)).y() + w->height() / 2.0;
    };
    EXPECT_NEAR(centre_y(control), 16, 1);
    EXPECT_NEAR(centre_y(label), 16, 1);
    // A control that does not grow stays at its own width at the start of the cell.
    EXPECT_EQ(left_in(control, row), 120);
    EXPECT_EQ(control->width(), 20);
    auto* button = named("apply", new QPushButton(QStringLiteral("Apply")));
    // A push button may widen by default; the fixed policy makes its size hint the only width it
    // can have.
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto* button_row = sheet.add(sheet_form_row_3([] { return QStringLiteral("Go"); }, button));
    // This row joins a sheet that is already shown, so its layout is done only once the events
    // have run.
    QApplication::processEvents();
    EXPECT_EQ(left_in(button, button_row), 120);
    EXPECT_EQ(button->width(), button->sizeHint().width());
}

TEST(FormRow, NumberAndSegmentRowsPassTheirInputOn) {
    Sheet sheet(360);
    std::vector<double> numbers;
    std::vector<std::size_t> choices;
    auto* field = new NumFieldView("canvas-width");
    field->set_value(100);
    field->set_on_change([&](double v) { numbers.push_back(v); });
    auto* choice = new ui::components::SegmentedControl("canvas-unit");
    choice->set_options({{[] { return QStringLiteral("px"); }, std::nullopt, {}},
                         {[] { return QStringLiteral("cm"); }, std::nullopt, {}}});
    choice->set_on_change([&](std::size_t i) { choices.push_back(i); });
    sheet.add(sheet_form_row_1([] { return qs(l10n::ui().width); }, field));
    auto* unit_row = sheet.add(sheet_form_row_2([] { return QStringLiteral("Unit"); }, choice));
    sheet.show();

    auto* box = sheet.root.findChild<QLineEdit*>("canvas-width");
    ASSERT_NE(box, nullptr);
    box->setFocus();
    // The typed sum has to replace the 100 in the box rather than be joined to it.
    box->selectAll();
    QTest::keyClicks(box, "12+4");
    QTest::keyClick(box, Qt::Key_Return);
    // Exactly one report: the four typed characters gave none, and Return gave the result of the
    // sum.
    EXPECT_EQ(numbers, std::vector<double>{16});

    auto* cm = unit_row->findChild<QWidget*>("segment-1");
    ASSERT_NE(cm, nullptr);
    QTest::mousePress(cm, Qt::LeftButton);
    // Read between press and release, so the choice has to be reported on the press. Index 1 is
    // "cm", the second option.
    EXPECT_EQ(choices, std::vector<std::size_t>{1});
    QTest::mouseRelease(cm, Qt::LeftButton);
}

TEST(FormRow, LabelFollowsTheLanguage) {
    Sheet sheet(300);
    auto* row = sheet.add(sheet_form_row_3([] { return qs(l10n::ui().height); },
                                           named("canvas-height", new QLineEdit)));
    sheet.show();
    auto* label = row->findChild<QLabel*>("label");
    // The round ends on 0, whose text is "Height". The language is set for the whole program, so
    // stopping at another one would carry over into tests that run later.
    for (std::uint8_t lang : {1, 4, 0}) {
        l10n::set_ui_language(lang);
        QEvent e(QEvent::LanguageChange);
        // sendEvent delivers the event before it returns, so the label can be checked at once
        // without running the event loop.
        QApplication::sendEvent(row, &e);
        EXPECT_EQ(label->text(), qs(l10n::ui().height));
    }
    EXPECT_EQ(label->text(), "Height");
}
