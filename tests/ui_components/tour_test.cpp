// The tour overlay over a plain window: anchors found by property, the card's buttons and
// keys, focus given back, the skip of a missing anchor.
#include "ui/components/tour.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QTest>

#include "support/widgets_test_app.h"
#include "ui/components/theme.h"

namespace {

using ui::TourEvent;
using ui::components::Tour;

struct AppFirst {
    AppFirst() { test_app(); }
};

struct Window : AppFirst {
    QWidget root;
    QLineEdit* field = new QLineEdit(&root);
    QWidget* a = new QWidget(&root);
    QWidget* b = new QWidget(&root);
    Tour* tour = new Tour(&root);
    std::vector<TourEvent> ended;
    Window() {
        root.resize(1000, 700);
        a->setGeometry(900, 100, 60, 40);
        a->setProperty("tour-anchor", QStringLiteral("a"));
        b->setGeometry(200, 100, 700, 40);
        b->setProperty("tour_anchor", QStringLiteral("b"));  // the start screen's spelling
        tour->on_end = [this](TourEvent e) { ended.push_back(e); };
        root.show();
        field->setFocus();
        QCoreApplication::processEvents();
    }
    template <class W = QWidget>
    W* find(const char* id) {
        return root.findChild<W*>(QString::fromLatin1(id));
    }
    QString text_of(QWidget* w) { return static_cast<QLabel*>(w)->text(); }
};

TEST(TourOverlay, ShowsTheCardBesideEachAnchorAndEndsWithFocusBack) {
    Window w;
    w.tour->start({{"a", "First", "one"}, {"b", "Second", "two"}});
    ASSERT_TRUE(w.tour->isVisible());
    QWidget* coach = w.find("coach");
    ASSERT_TRUE(coach);
    EXPECT_EQ(coach->pos(), QPoint(584, 100));
    EXPECT_FALSE(w.find("tour-back")->isVisible());
    EXPECT_TRUE(w.tour->hasFocus());

    w.find<QAbstractButton>("tour-next")->click();
    EXPECT_EQ(coach->pos(), QPoint(400, 156));
    EXPECT_TRUE(w.find("tour-back")->isVisible());
    QTest::keyClick(w.tour, Qt::Key_Left);
    EXPECT_EQ(w.tour->state().step(), 0u);
    QTest::keyClick(w.tour, Qt::Key_Right);
    QTest::keyClick(w.tour, Qt::Key_Return);  // Next on the last step: Done
    EXPECT_EQ(w.ended, std::vector<TourEvent>{TourEvent::Finished});
    EXPECT_FALSE(w.tour->isVisible());
    EXPECT_TRUE(w.field->hasFocus());
}

TEST(TourOverlay, AOneStepTourReadsStep1Of1AndDoneAndEscapeSkips) {
    Window w;
    w.tour->start({{"a", "Only", "one"}});
    const auto labels = w.find("coach")->findChildren<QLabel*>();
    bool counter = false;
    for (QLabel* l : labels) counter |= l->text() == "Step 1 of 1";
    EXPECT_TRUE(counter);
    EXPECT_EQ(w.find<QAbstractButton>("tour-next")->text(), "Done");
    EXPECT_FALSE(w.find("tour-back")->isVisible());
    QTest::keyClick(w.tour, Qt::Key_Tab);  // other keys pass on
    EXPECT_TRUE(w.tour->state().running());
    QTest::keyClick(w.tour, Qt::Key_Escape);
    EXPECT_EQ(w.ended, std::vector<TourEvent>{TourEvent::Skipped});
}

TEST(TourOverlay, AnAnchorMissingFourTimesIsSkippedAndOnTheLastStepEndsTheTour) {
    Window w;
    w.tour->start({{"nowhere", "Lost", "x"}, {"a", "Found", "y"}});
    EXPECT_FALSE(w.tour->isVisible());  // nothing shows while the anchor is sought
    QTRY_VERIFY_WITH_TIMEOUT(w.tour->isVisible(), 2000);
    EXPECT_EQ(w.tour->state().step(), 1u);

    w.tour->start({{"nowhere", "Lost", "x"}});
    QTRY_VERIFY_WITH_TIMEOUT(!w.ended.empty(), 2000);
    EXPECT_EQ(w.ended.back(), TourEvent::Finished);
    EXPECT_FALSE(w.tour->state().running());
}

TEST(TourOverlay, ClicksInTheHoleReachTheAnchorAndTheDimmedAreaTakesThem) {
    Window w;
    w.tour->start({{"b", "Wide", "x"}});
    EXPECT_FALSE(w.tour->mask().contains(QPoint(500, 120)));  // inside the anchor
    EXPECT_TRUE(w.tour->mask().contains(QPoint(500, 400)));   // dimmed
    EXPECT_EQ(w.root.childAt(500, 120), w.b);
}

}  // namespace

namespace {

// An anchor far down a scrolled page: the tour scrolls it into view, the outline follows it,
// and the outline's corners are rounded, not square.
TEST(TourOverlay, AnAnchorBelowTheFoldScrollsIntoViewUnderARoundedOutline) {
    AppFirst app;
    QWidget root;
    root.resize(800, 500);
    auto* area = new QScrollArea(&root);
    area->setGeometry(root.rect());
    auto* page = new QWidget;
    page->resize(780, 2000);
    auto* recent = new QWidget(page);
    recent->setGeometry(40, 1500, 600, 120);
    recent->setProperty("tour_anchor", QStringLiteral("recent"));
    area->setWidget(page);
    auto* tour = new Tour(&root);
    root.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&root));
    tour->start({{"recent", "Recent", "Your pictures"}});
    QCoreApplication::processEvents();
    const QRect seen(recent->mapTo(&root, QPoint(0, 0)), recent->size());
    EXPECT_TRUE(root.rect().contains(seen)) << "the anchor stays below the fold";
    EXPECT_EQ(tour->outline(), seen.adjusted(-4, -4, 4, 4));

    // The outline is drawn in the accent on its edge: at a square corner the corner pixel would
    // be coloured, on a rounded one it is the dimmed or clear background.
    const QImage shot = tour->grab().toImage();
    const QRect o = tour->outline();
    const QColor accent = ui::to_qcolor(ui::current_ui_palette()[ui::pal::accent]);
    auto near_accent = [&](QPoint at) {
        const QColor c = shot.pixelColor(at);
        return std::abs(c.red() - accent.red()) + std::abs(c.green() - accent.green()) +
                   std::abs(c.blue() - accent.blue()) <
               60;
    };
    EXPECT_TRUE(near_accent(QPoint(o.center().x(), o.top() + 1))) << "the outline's top edge";
    for (QPoint corner : {o.topLeft() + QPoint(2, 2), o.topRight() + QPoint(-2, 2),
                          o.bottomLeft() + QPoint(2, -2), o.bottomRight() + QPoint(-2, -2)})
        EXPECT_FALSE(near_accent(corner)) << corner.x() << "," << corner.y();
    EXPECT_EQ(Tour::outline_radius, 12);
    tour->end(TourEvent::Skipped);
}

}  // namespace
