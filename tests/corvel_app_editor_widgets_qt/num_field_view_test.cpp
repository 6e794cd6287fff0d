// The editor's number field on Qt: Enter and focus loss commit separately, typing does not.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTest>
#include <QVBoxLayout>
#include <functional>
#include <string_view>
#include <vector>

#include "corvel_app/editor/widgets/qt/num_field_view.h"
#include "support/widgets_test_app.h"

using corvel_app::editor::widgets::qt::NumFieldView;

TEST(NumFieldView, SumCommitsOnceAndTheBoxShowsTheNumber) {
    test_app();
    QWidget root;
    auto* col = new QVBoxLayout(&root);
    auto* f = new NumFieldView("brush-size", &root);
    auto* other = new QLineEdit(&root);
    col->addWidget(f);
    col->addWidget(other);
    std::vector<double> reports;
    f->set_value(30);
    f->set_unit(QStringLiteral("px"));
    f->set_on_change([&](double v) {
        reports.push_back(v);
        f->set_value(v);
    });
    root.show();
    QApplication::setActiveWindow(&root);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&root));
    auto* box = root.findChild<QLineEdit*>("brush-size");
    ASSERT_TRUE(box);
    EXPECT_TRUE(root.findChild<QWidget*>("brush-size-field"));
    EXPECT_EQ(box->text(), "30");
    box->setFocus();
    box->selectAll();
    QTest::keyClicks(box, "12+4");
    EXPECT_TRUE(reports.empty());
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_EQ(reports, std::vector<double>{16});
    EXPECT_EQ(box->text(), "12+4");
    other->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(reports, std::vector<double>{16});
    EXPECT_EQ(box->text(), "16");
    // A refused entry shows nothing and the box returns to the value.
    box->setFocus();
    box->selectAll();
    QTest::keyClicks(box, "5/0");
    other->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(reports, std::vector<double>{16});
    EXPECT_EQ(box->text(), "16");
}

TEST(NumFieldView, WidthFollowsTheSampleOrFillsTheRow) {
    test_app();
    NumFieldView f("w");
    f.set_label([] { return QStringLiteral("W"); });
    f.set_unit(QStringLiteral("px"));
    f.set_decimals(1);
    f.set_width_sample(999999.9);
    const int wide = f.width();
    f.set_width_sample(1);
    EXPECT_LT(f.width(), wide);
    f.set_width_sample(std::nullopt);
    EXPECT_GE(f.minimumWidth(), 64);
}

// The width is measured once per set of texts; a longer label or unit, or a sample back to a
// width seen before, still gives the width those texts need.
TEST(NumFieldView, KeptWidthFollowsEveryTextItIsMeasuredFrom) {
    test_app();
    NumFieldView f("w");
    f.set_decimals(1);
    f.set_width_sample(4999.9);
    const int bare = f.width();
    f.set_label([] { return QStringLiteral("Width"); });
    const int labelled = f.width();
    EXPECT_GT(labelled, bare);
    f.set_unit(QStringLiteral("px"));
    EXPECT_GT(f.width(), labelled);
    const int full = f.width();
    f.set_width_sample(5);
    EXPECT_LT(f.width(), full);
    f.set_width_sample(4999.9);
    EXPECT_EQ(f.width(), full);
    f.set_decimals(0);  // "5000" is narrower than "4999.9"
    EXPECT_LT(f.width(), full);
}

// A value refresh rewrites the box only when the number changed, and fills a box that was
// emptied while the field was not focused.
TEST(NumFieldView, TheSameValueLeavesTheBoxAloneUnlessItIsEmpty) {
    test_app();
    NumFieldView f("size");
    f.set_decimals(1);
    f.set_value(30);
    EXPECT_EQ(f.input()->text(), QStringLiteral("30"));
    f.input()->setCursorPosition(1);
    f.set_value(30.0 + 1e-12);
    EXPECT_EQ(f.input()->cursorPosition(), 1) << "no rewrite for the same number";
    f.input()->clear();
    f.set_value(30);
    EXPECT_EQ(f.input()->text(), QStringLiteral("30"));
    f.set_value(31.5);
    EXPECT_EQ(f.input()->text(), QStringLiteral("31.5"));
    f.set_value(std::nullopt);
    EXPECT_EQ(f.input()->text(), QString());
}

// A number that moves while the box is not in use is painted, not handed to the line edit; the
// painting must match the line edit's own pixel for pixel, or the number jumps when the box is
// used. Labelled and bare, enabled and disabled, short numbers and one wider than the box.
TEST(NumFieldView, APaintedNumberLooksAsTheLineEditDrawsIt) {
    test_app();
    struct Case {
        double before, after;
        bool labelled, enabled;
    };
    const Case cases[] = {
        {30, 4999.9, false, true}, {4999.9, 7, true, true},          {1, -12.5, true, false},
        {250, 0, false, true},     {30, 123456789012.5, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.before << " to " << c.after);
        QWidget root;
        auto* col = new QVBoxLayout(&root);
        auto* f = new NumFieldView("w", &root);
        col->addWidget(f);
        f->set_decimals(1);
        if (c.labelled) f->set_label([] { return QStringLiteral("W"); });
        f->set_unit(QStringLiteral("px"));
        f->set_width_sample(99999.9);
        f->setEnabled(c.enabled);
        root.show();
        auto* box = root.findChild<QLineEdit*>("w");
        ASSERT_TRUE(box);
        f->set_value(c.before);
        f->set_value(c.after);
        const QString after = QString::number(c.after, 'f', 1).remove(QRegularExpression("\\.0$"));
        EXPECT_EQ(f->text(), after);
        const QString before =
            QString::number(c.before, 'f', 1).remove(QRegularExpression("\\.0$"));
        EXPECT_EQ(box->text(), before) << "the line edit is left alone";
        const QImage painted = box->grab().toImage();
        EXPECT_EQ(f->input()->text(), after);
        const QImage drawn = box->grab().toImage();
        EXPECT_EQ(painted, drawn);

        box->setText(before);
        EXPECT_NE(box->grab().toImage(), drawn) << "the pixels tell the numbers apart";
    }
}

// However the box is taken into use it holds the number it shows, with the caret and the
// selection a user expects, and confirming it unchanged reports nothing.
TEST(NumFieldView, ABoxTakenIntoUseHoldsTheNumberItShows) {
    test_app();
    struct Case {
        const char* how;
        std::function<void(QLineEdit* box, QLineEdit* before)> use;
        QString text;
        std::vector<double> reports;
    };
    const std::vector<Case> cases = {
        {"Tab",
         [](QLineEdit*, QLineEdit* before) {
             before->setFocus();
             QTest::keyClick(before, Qt::Key_Tab);
         },
         "45.5",
         {}},
        {"a click past the number",
         [](QLineEdit* box, QLineEdit*) {
             QTest::mouseClick(box, Qt::LeftButton, {},
                               QPoint(box->width() - 4, box->height() / 2));
         },
         "45.5",
         {}},
        {"focus, then typing at the end",
         [](QLineEdit* box, QLineEdit*) {
             box->setFocus();
             QTest::keyClicks(box, "1");
             QTest::keyClick(box, Qt::Key_Return);
         },
         "45.51",
         {45.51}},
        {"select all, then typing",
         [](QLineEdit* box, QLineEdit*) {
             box->selectAll();
             QTest::keyClicks(box, "7");
             QTest::keyClick(box, Qt::Key_Return);
         },
         "7",
         {7}},
        {"Enter alone",
         [](QLineEdit* box, QLineEdit*) { QTest::keyClick(box, Qt::Key_Return); },
         "45.5",
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        QWidget root;
        auto* col = new QVBoxLayout(&root);
        auto* before = new QLineEdit(&root);
        auto* f = new NumFieldView("size", &root);
        col->addWidget(before);
        col->addWidget(f);
        std::vector<double> reports;
        f->set_decimals(2);
        f->set_on_change([&](double v) {
            reports.push_back(v);
            f->set_value(v);
        });
        f->set_value(3);
        root.show();
        QApplication::setActiveWindow(&root);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&root));
        auto* box = root.findChild<QLineEdit*>("size");
        ASSERT_TRUE(box);
        f->set_value(45.5);
        c.use(box, before);
        EXPECT_EQ(box->text(), c.text);
        EXPECT_EQ(reports, c.reports);
        if (box->hasFocus() && c.reports.empty()) {
            EXPECT_EQ(box->cursorPosition(), 4);
            if (std::string_view(c.how) == "Tab") {
                EXPECT_EQ(box->selectedText(), c.text);
            }
        }
    }
}
