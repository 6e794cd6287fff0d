// The guide checklist card: its markers, its Done button once all steps are done, its keys.
#include "ui/components/checklist.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLabel>
#include <QTest>

#include "support/tip_probe.h"
#include "support/widgets_test_app.h"

namespace {

using test_support::requested_tip_title;
using ui::ChecklistItem;
using ui::ChecklistMarker;
using ui::components::Checklist;

// Finds the marker label by its object name, with n counted from 1. The -1 tells a missing label
// apart from a wrong marker; a label that lacks the property would read as 0, as an invalid
// QVariant converts to 0.
int marker_of(Checklist& c, int n) {
    auto* m = c.findChild<QLabel*>(QStringLiteral("step-%1").arg(n));
    return m ? m->property("marker").toInt() : -1;
}

TEST(ChecklistCard, MarksDoneCurrentAndLaterStepsAndShowsDoneOnceAllAreDone) {
    test_app();
    Checklist c(QStringLiteral("guide"));
    int closed = 0;
    c.set_on_close([&] { ++closed; });
    c.set_items({{"Select", true}, {"Mask", false}, {"Export", false}});
    // A child released with deleteLater stays findable by name until its DeferredDelete event is
    // delivered, and no event loop runs here to do that. Without the flush, findChild could return
    // a row from an earlier set of items.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(marker_of(c, 1), int(ChecklistMarker::Check));
    EXPECT_EQ(marker_of(c, 2), int(ChecklistMarker::Current));
    EXPECT_EQ(c.findChild<QLabel*>(QStringLiteral("step-2"))->text(), "2");
    EXPECT_EQ(marker_of(c, 3), int(ChecklistMarker::Number));
    EXPECT_EQ(c.findChild<QLabel*>(QStringLiteral("step-3"))->text(), "3");
    EXPECT_FALSE(c.findChild<QAbstractButton*>(QStringLiteral("guide-done")));

    // The last open steps close together, so Done must appear by replacing the items of a live
    // card, not just when one is built.
    c.set_items({{"Select", true}, {"Mask", true}, {"Export", true}});
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (int n = 1; n <= 3; ++n) EXPECT_EQ(marker_of(c, n), int(ChecklistMarker::Check)) << n;
    auto* done = c.findChild<QAbstractButton*>(QStringLiteral("guide-done"));
    ASSERT_TRUE(done);
    done->click();
    EXPECT_EQ(closed, 1);

    c.set_items({});  // no steps: only the header and Done
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The label of step 1 must be gone, not left over from the three steps before.
    EXPECT_EQ(marker_of(c, 1), -1);
    EXPECT_TRUE(c.findChild<QAbstractButton*>(QStringLiteral("guide-done")));
}

TEST(ChecklistCard, EnterOrSpaceOnCloseClosesButNotWithCtrl) {
    test_app();
    Checklist c(QStringLiteral("guide"));
    int closed = 0;
    c.set_on_close([&] { ++closed; });
    QWidget* close = c.findChild<QWidget*>(QStringLiteral("close"));
    ASSERT_TRUE(close);
    EXPECT_EQ(close->accessibleName(), "Close the guide");
    // Ctrl+Return goes first, while the count is still 0, so a wrong reaction shows at once. The
    // handler only counts, so the same close widget can then take both plain keys.
    QTest::keyClick(close, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(closed, 0);
    QTest::keyClick(close, Qt::Key_Return);
    QTest::keyClick(close, Qt::Key_Space);
    EXPECT_EQ(closed, 2);
}

// A row with a road takes a click, Enter or Space (not with Ctrl) and hands on its index, even
// when the handler sets new items from inside the click; only the current row tells its road.
TEST(ChecklistCard, ARowWithARoadTakesClicksAndKeysAndTheCurrentOneSaysWhere) {
    test_app();
    Checklist c(QStringLiteral("guide"));
    std::vector<std::size_t> taken;
    // The third value is the key that names the row and the fourth is its road. "Open a photo" has
    // a key but no road, and the third item is the current one because it is the first not done.
    const std::vector<ChecklistItem> items = {{"Open a photo", true, "open"},
                                              {"Remove spots", true, "spots", "Remove spots"},
                                              {"Soften skin gently", false, "smooth", "Soften"},
                                              {"Export a copy", false, "export", "Export…"}};
    // Replaces the rows while the clicked row's own handler may still be running, so the card must
    // not destroy that row under it. The index counts from 0, unlike the step numbers in object
    // names.
    c.set_on_step([&](std::size_t i) {
        taken.push_back(i);
        c.set_items(items);
    });
    c.set_items(items);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Looks the row up on each call, since the handler sets new items and a pointer kept from
    // before a click might point to a deleted row.
    auto row = [&](const char* key) {
        return c.findChild<QWidget*>(QStringLiteral("guide-step-") + QLatin1String(key));
    };
    ASSERT_TRUE(row("open") && row("spots") && row("smooth") && row("export"));
    QTest::mouseClick(row("open"), Qt::LeftButton);  // no road: nothing
    QTest::mouseClick(row("smooth"), Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QTest::mouseClick(row("spots"), Qt::LeftButton);  // a done step may be taken again
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QTest::keyClick(row("export"), Qt::Key_Return, Qt::ControlModifier);
    QTest::keyClick(row("export"), Qt::Key_Space);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The clicks on "smooth" and "spots" give 2 and 1, and Space on "export" gives 3. The click on
    // "open" and Ctrl+Return leave no entry.
    EXPECT_EQ(taken, (std::vector<std::size_t>{2, 1, 3}));
    c.show();
    EXPECT_EQ(requested_tip_title(row("smooth")), "Soften");
    EXPECT_EQ(requested_tip_title(c.findChild<QWidget*>(QStringLiteral("close"))),
              "Close the guide");
    EXPECT_EQ(row("smooth")->accessibleName(), "Soften skin gently");
    auto* road = c.findChild<QLabel*>(QStringLiteral("guide-step-smooth-road"));
    ASSERT_TRUE(road);
    EXPECT_EQ(road->text(), "Soften");
    EXPECT_FALSE(c.findChild<QLabel*>(QStringLiteral("guide-step-export-road")))
        << "a later step keeps its road to its tooltip";
    // Items without keys take their numbers; a road its label already names is not told twice.
    c.set_items({{"Reduce grain", false, {}, "Reduce grain"}});
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(c.findChild<QWidget*>(QStringLiteral("guide-step-1")));
    EXPECT_EQ(requested_tip_title(c.findChild<QWidget*>(QStringLiteral("guide-step-1"))),
              "Reduce grain");
    EXPECT_FALSE(c.findChild<QLabel*>(QStringLiteral("guide-step-1-road")));
}

TEST(ChecklistCard, StandsInTheAreasCornerAndFollowsItsMovesAndResizes) {
    test_app();
    QWidget window;
    window.resize(1000, 700);
    auto* area = new QWidget(&window);
    area->setGeometry(60, 40, 800, 600);
    window.show();
    auto* card = new Checklist(QStringLiteral("guide"));
    card->set_title(QStringLiteral("Remove a background"));
    card->set_items({{"Open a photo", true}, {"Select the subject", false}});
    card->follow(area);
    // follow() puts the card beside the area, under the same parent. The window then owns and
    // deletes it, and both geometries share one coordinate system, so they can be compared
    // directly.
    ASSERT_EQ(card->parentWidget(), &window);
    EXPECT_TRUE(card->isVisible());
    // The card stands 16 px in from the area's corner: 60 + 16 = 76 and 40 + 16 = 56.
    EXPECT_EQ(card->geometry().topLeft(), QPoint(76, 56));
    EXPECT_EQ(card->width(), 288);
    EXPECT_GT(card->height(), 60);

    area->setGeometry(100, 80, 250, 600);  // narrower than 288 + 32: the card narrows
    // Both 16 px margins come off the area's width: 250 - 32 = 218. The height is taken from the
    // card itself, so only the position and the width are checked here.
    EXPECT_EQ(card->geometry(), QRect(116, 96, 218, card->height()));
    area->resize(150, 600);  // too narrow to read: no card
    EXPECT_FALSE(card->isVisible());
    area->resize(800, 120);  // low: the card is cut at the area's foot
    EXPECT_TRUE(card->isVisible());
    // QRect::bottom() is the last row inside the rectangle: the area ends at 80 + 120 - 1 = 199,
    // so the card may reach 183 at most.
    EXPECT_LE(card->geometry().bottom(), area->geometry().bottom() - 16);
    area->resize(800, 600);
    card->set_wanted(false);
    EXPECT_FALSE(card->isVisible());
    // Wanted again before the area hides, so the next check depends on the area's visibility
    // alone. The card shows only when both allow it.
    card->set_wanted(true);
    area->hide();
    EXPECT_FALSE(card->isVisible());
    area->show();
    EXPECT_TRUE(card->isVisible());
    // The Done button appearing grows the card in place.
    const int before = card->height();
    card->set_items({{"Open a photo", true}, {"Select the subject", true}});
    EXPECT_GT(card->height(), before);
    // The area still starts at (100, 80), so the corner stays at (116, 96) and the added height
    // goes downwards.
    EXPECT_EQ(card->geometry().topLeft(), QPoint(116, 96));
}

TEST(ChecklistRules, TheCurrentStepIsTheFirstNotDone) {
    // A done step after an open one: "b" at index 1 is current, "c" still gets its check although
    // it lies beyond it, and "d" stays a plain number.
    const std::vector<ChecklistItem> items = {{"a", true}, {"b", false}, {"c", true}, {"d", false}};
    EXPECT_EQ(ui::checklist_current(items), 1u);
    EXPECT_EQ(ui::checklist_marker(items, 2), ChecklistMarker::Check);
    EXPECT_EQ(ui::checklist_marker(items, 3), ChecklistMarker::Number);  // not the current one
    EXPECT_FALSE(ui::checklist_all_done(items));
    // An empty list counts as all done, which agrees with the card showing Done when it has no
    // steps.
    EXPECT_TRUE(ui::checklist_all_done({}));
}

}  // namespace
