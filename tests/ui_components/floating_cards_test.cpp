// Floating cards (popovers, tooltips, menus) with and without a compositor: opaque and cut to
// their corners where no compositor blends windows (offscreen is such a platform), their curves
// drawn over what lies under them, and each following a compositor that starts or stops.
#include <gtest/gtest.h>

#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <cmath>

#include "look_rig.h"
#include "support/widgets_test_app.h"
#include "ui/components/button.h"
#include "ui/components/compositing.h"
#include "ui/components/popover.h"
#include "ui/components/program_style.h"
#include "ui/components/sheet_frame.h"
#include "ui/components/theme.h"
#include "ui/components/tooltip.h"

namespace {

using namespace ui::components;
using look_rig::entry;
using look_rig::themed;

// A point of `r` lies inside the rounded rectangle with the corner radius `radius` by at least
// `margin` px (negative: outside by that much).
bool inside_rounded(const QRect& r, int radius, QPointF p, double margin) {
    const QRectF f(r);
    // A QRectF's right and bottom are its far edges (x + width), not its last pixels.
    const double cx = std::clamp(p.x(), f.left() + radius, f.right() - radius);
    const double cy = std::clamp(p.y(), f.top() + radius, f.bottom() - radius);
    const double d = std::hypot(p.x() - cx, p.y() - cy);
    const bool in_box =
        p.x() >= f.left() && p.x() <= f.right() && p.y() >= f.top() && p.y() <= f.bottom();
    if (margin >= 0) return in_box && d <= radius - margin;
    return !in_box || d >= radius - margin;
}

TEST(Compositing, TheOffscreenPlatformBlendsNothingAndTestsCanSayOtherwise) {
    test_app();
    EXPECT_FALSE(window_compositing());
    set_window_compositing_for_tests(true);
    EXPECT_TRUE(window_compositing());
    set_window_compositing_for_tests(std::nullopt);
    EXPECT_FALSE(window_compositing());
}

TEST(Compositing, ARoundedShapeCutsTheCornersAndKeepsTheRest) {
    struct Case {
        QRect r;
        int radius;
    };
    const Case cases[] = {
        {{0, 0, 200, 120}, 10}, {{12, 12, 300, 80}, 8}, {{5, 7, 40, 40}, 12}, {{0, 0, 24, 24}, 12}};
    for (const Case& c : cases) {
        const QRegion shape = rounded_region(c.r, c.radius);
        // Every pixel centre well inside the curve is kept, every one well outside it is cut.
        for (int y = c.r.top() - 2; y <= c.r.bottom() + 2; ++y)
            for (int x = c.r.left() - 2; x <= c.r.right() + 2; ++x) {
                const QPointF centre(x + 0.5, y + 0.5);
                if (inside_rounded(c.r, c.radius, centre, 1.0)) {
                    EXPECT_TRUE(shape.contains(QPoint(x, y))) << x << "," << y;
                }
                if (inside_rounded(c.r, c.radius, centre, -1.0)) {
                    EXPECT_FALSE(shape.contains(QPoint(x, y))) << x << "," << y;
                }
            }
    }
    EXPECT_TRUE(rounded_region(QRect(), 8).isEmpty());
}

// The shape an opaque card with a painted backdrop is cut to: every pixel its curve touches is
// kept, so the curve can be drawn smoothly inside; only pixels wholly outside it are cut.
TEST(Compositing, ACoveringShapeKeepsEveryPixelTheCurveTouches) {
    const QRect cases[] = {{0, 0, 200, 120}, {12, 12, 300, 80}, {5, 7, 40, 40}, {0, 0, 24, 24}};
    const int radii[] = {10, 8, 12, 12};
    for (int i = 0; i < 4; ++i) {
        const QRect r = cases[i];
        const int radius = radii[i];
        const QRegion shape = rounded_region_covering(r, radius);
        for (int y = r.top() - 2; y <= r.bottom() + 2; ++y)
            for (int x = r.left() - 2; x <= r.right() + 2; ++x) {
                // A 6 x 6 grid over the pixel, its edges included.
                bool touched = false, far_outside = true;
                for (int sy = 0; sy <= 5; ++sy)
                    for (int sx = 0; sx <= 5; ++sx) {
                        const QPointF q(x + sx / 5.0, y + sy / 5.0);
                        touched = touched || inside_rounded(r, radius, q, 0.02);
                        far_outside = far_outside && inside_rounded(r, radius, q, -0.3);
                    }
                if (touched) {
                    EXPECT_TRUE(shape.contains(QPoint(x, y))) << x << "," << y;
                }
                if (far_outside) {
                    EXPECT_FALSE(shape.contains(QPoint(x, y))) << x << "," << y;
                }
            }
    }
    EXPECT_TRUE(rounded_region_covering(QRect(), 8).isEmpty());
}

struct Card {
    const char* what;
    QPointer<QWidget> window;
    QRect card;
    int radius;
};

// What the screen shows of `k` (its window's pixels inside its shape, `under` outside) around
// the card's curve: wholly off the card the window under it, just outside the curve a mix of
// that and the card's edge.
void expect_corners_blend(const Card& k, const QColor& under, const QColor& edge,
                          const QColor& surface) {
    auto between = [](const QColor& c, const QColor& a, const QColor& b) {
        auto in = [](int v, int x, int y) {
            return v >= std::min(x, y) - 3 && v <= std::max(x, y) + 3;
        };
        return in(c.red(), a.red(), b.red()) && in(c.green(), a.green(), b.green()) &&
               in(c.blue(), a.blue(), b.blue());
    };
    SCOPED_TRACE(k.what);
    ASSERT_TRUE(k.window);
    const QImage shot = k.window->grab().toImage();
    const QRegion shape = k.window->mask();
    ASSERT_FALSE(shape.isEmpty());
    auto screen = [&](QPoint p) { return shape.contains(p) ? shot.pixelColor(p) : under; };
    int mixed = 0, edge_pixels = 0;
    for (int y = k.card.top(); y <= k.card.bottom(); ++y)
        for (int x = k.card.left(); x <= k.card.right(); ++x) {
            const QPointF centre(x + 0.5, y + 0.5);
            const QColor c = screen(QPoint(x, y));
            ASSERT_EQ(c.alpha(), 255);
            if (inside_rounded(k.card, k.radius, centre, -1.0)) {
                // Wholly off the card: the window, no black and no light rim.
                EXPECT_EQ(c, under) << x << "," << y;
            } else if (!inside_rounded(k.card, k.radius, centre, 0.0) &&
                       !inside_rounded(k.card, k.radius, centre, -0.45)) {
                // Its centre just outside the curve: part window, part the card's edge.
                ++edge_pixels;
                EXPECT_TRUE(between(c, under, edge))
                    << x << "," << y << " " << c.name().toStdString();
                mixed += c != under && c != edge && c != surface;
            }
        }
    EXPECT_GE(edge_pixels, 8);
    EXPECT_GE(mixed, edge_pixels * 3 / 4) << "the curve is cut on whole pixels";
}

// Without a compositor a floating card's curve is drawn over what lies under it: the pixels the
// curve passes through mix the window's colour and the card's edge, as a compositor would blend
// them, rather than being all window or all card. What the screen shows is rebuilt from the
// window's colour, the card's shape and the card's own pixels; the popover, a tooltip and a
// menu each open over a green window.
TEST(FloatingCards, WithoutACompositorTheCornersBlendWithTheWindowUnder) {
    themed();
    set_window_compositing_for_tests(false);
    QWidget window;
    window.setGeometry(40, 40, 600, 400);
    QPalette green = window.palette();
    const QColor under(0, 160, 60);
    green.setColor(QPalette::Window, under);
    window.setPalette(green);
    window.setAutoFillBackground(true);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Apart, so no card lies over another.
    auto* trigger = new QWidget(&window);
    trigger->setGeometry(380, 20, 24, 24);
    trigger->show();
    auto* tipped = new QWidget(&window);
    tipped->setGeometry(20, 150, 24, 24);
    tipped->show();
    const QColor edge = entry(ui::pal::strong_border);
    const QColor surface = entry(ui::pal::raised_surface);
    std::vector<Card> cards;

    auto* pop = new Popover(QStringLiteral("look-popover"), trigger);
    auto* content = new QWidget;
    content->setFixedSize(160, 90);
    pop->set_content(content);
    pop->request_open();
    QApplication::processEvents();
    ASSERT_TRUE(pop->is_open());
    cards.push_back({"popover", pop, pop->card_rect(), Popover::radius});

    set_tip(tipped, [] {
        return ui::Tip{"Move", std::string("Drags the layer."), std::nullopt, std::nullopt};
    });
    QHelpEvent help(QEvent::ToolTip, QPoint(4, 4), tipped->mapToGlobal(QPoint(4, 4)));
    QCoreApplication::sendEvent(tipped, &help);
    QApplication::processEvents();
    auto* tip = static_cast<TipView*>(shown_tip());
    ASSERT_TRUE(tip);
    cards.push_back({"tooltip", tip, tip->card_rect(), TipView::radius});

    QMenu menu(&window);
    menu.addAction(QStringLiteral("Undo"));
    menu.addAction(QStringLiteral("Redo"));
    menu.popup(window.mapToGlobal(QPoint(350, 250)));
    QApplication::processEvents();
    ASSERT_TRUE(menu.isVisible());
    cards.push_back({"menu", &menu, menu.rect(), menu_radius});

    for (const Card& k : cards) expect_corners_blend(k, under, edge, surface);
    menu.close();
    if (tip) tip->close();
    pop->close();
    clear_tip(tipped);
    set_window_compositing_for_tests(std::nullopt);
}

// A sheet's card likewise, over its scrim: its corners mix the card's edge with the window as the
// scrim dims it, a chrome corner and one over the part a previewing sheet leaves clear alike.
TEST(FloatingCards, WithoutACompositorASheetsCornersBlendWithTheDimmedWindowUnder) {
    themed();
    set_window_compositing_for_tests(false);
    for (const bool clear : {false, true}) {
        SCOPED_TRACE(clear ? "over the part left clear" : "over the dimmed window");
        QWidget window;
        window.setGeometry(40, 40, 600, 400);
        QPalette green = window.palette();
        green.setColor(QPalette::Window, QColor(0, 160, 60));
        window.setPalette(green);
        window.setAutoFillBackground(true);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        const QRect clear_part = clear ? window.rect() : QRect();
        auto* sheet = new SheetWindow(&window, [clear_part] { return clear_part; });
        sheet->frame()->setMinimumSize(260, 160);
        sheet->fit_to_content();
        sheet->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(sheet));
        QApplication::processEvents();
        // The window as the user sees it beside the sheet, dimmed unless left clear.
        const QColor under = window.grab().toImage().pixelColor(8, 8);
        EXPECT_EQ(under == QColor(0, 160, 60), clear);
        expect_corners_blend({"sheet", sheet, sheet->rect(), sheet_radius}, under,
                             entry(ui::pal::strong_border), entry(ui::pal::raised_surface));
        // Under the card, each corner holds the window as it looks beside the sheet.
        sheet->frame()->hide();
        const QImage bare = sheet->grab().toImage();
        for (const QPoint p : {QPoint(1, 1), QPoint(sheet->width() - 2, sheet->height() - 2)})
            EXPECT_EQ(bare.pixelColor(p), under) << p.x() << "," << p.y();
        delete sheet;
    }
    set_window_compositing_for_tests(std::nullopt);
}

TEST(FloatingCards, WithoutACompositorEveryPopoverIsOpaqueAndCutToItsCard) {
    themed();
    for (bool compositing : {false, true}) {
        set_window_compositing_for_tests(compositing);
        QWidget window;
        window.setGeometry(40, 40, 600, 400);
        window.show();
        auto* trigger = new QWidget(&window);
        trigger->setGeometry(20, 20, 24, 24);
        auto* pop = new Popover(QStringLiteral("look-popover"), trigger);
        auto* content = new QWidget;
        content->setFixedSize(160, 90);
        pop->set_content(content);
        pop->request_open();
        QApplication::processEvents();
        ASSERT_TRUE(pop->is_open());
        EXPECT_EQ(pop->translucent(), compositing);
        EXPECT_EQ(pop->testAttribute(Qt::WA_TranslucentBackground), compositing);
        const QRect card = pop->card_rect();
        if (compositing) {
            EXPECT_TRUE(pop->mask().isEmpty()) << "the shadow shows around the card";
        } else {
            const QRegion shape = pop->mask();
            EXPECT_TRUE(shape.contains(card.center()));
            EXPECT_FALSE(shape.contains(QPoint(0, 0))) << "no dark frame where the shadow was";
            EXPECT_FALSE(shape.contains(card.topLeft())) << "a round corner";
            EXPECT_TRUE(shape.contains(card.topLeft() + QPoint(Popover::radius, 1)));
            // Inside its shape the card is the raised surface, not a see-through black.
            const QImage shot = pop->grab().toImage();
            const QColor at = shot.pixelColor(card.topLeft() + QPoint(Popover::radius, 4));
            EXPECT_EQ(at.alpha(), 255);
            EXPECT_EQ(at, entry(ui::pal::raised_surface));
        }
        // A press beside the card, in the shadow's room, is a press outside it.
        int heard_close = 0;
        pop->set_on_open_change([&](bool open) { heard_close += !open; });
        QTest::mouseClick(pop, Qt::LeftButton, {}, QPoint(3, card.center().y()));
        QApplication::processEvents();
        EXPECT_FALSE(pop->is_open());
        EXPECT_EQ(heard_close, 1);
    }
    set_window_compositing_for_tests(std::nullopt);
}

TEST(FloatingCards, APopoverFollowsACompositorThatStartsOrStopsBetweenShows) {
    themed();
    QWidget window;
    window.setGeometry(40, 40, 600, 400);
    window.show();
    auto* trigger = new QWidget(&window);
    trigger->setGeometry(20, 20, 24, 24);
    auto* pop = new Popover(QStringLiteral("again-popover"), trigger);
    auto* content = new QWidget;
    content->setFixedSize(120, 60);
    pop->set_content(content);
    for (bool compositing : {false, true, false}) {
        set_window_compositing_for_tests(compositing);
        pop->request_open();
        QApplication::processEvents();
        ASSERT_TRUE(pop->is_open());
        EXPECT_EQ(pop->translucent(), compositing);
        EXPECT_EQ(pop->testAttribute(Qt::WA_TranslucentBackground), compositing);
        EXPECT_EQ(pop->mask().isEmpty(), compositing);
        pop->close();
        QApplication::processEvents();
    }
    set_window_compositing_for_tests(std::nullopt);
}

// Shows `window` with one button and asks for the button's tip ("Brush"); the tip on show.
QWidget* ask_for_tip(QWidget& window) {
    window.setGeometry(40, 40, 600, 400);
    auto* target = new QPushButton(QStringLiteral("Tip"), &window);
    target->setGeometry(20, 20, 80, 30);
    window.show();
    set_tip(target, [] { return ui::Tip{"Brush", std::nullopt, std::nullopt, std::nullopt}; });
    QHelpEvent ask(QEvent::ToolTip, QPoint(5, 5), target->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(target, &ask);
    return shown_tip();
}

TEST(FloatingCards, TooltipsAndMenusFollowTheCompositorToo) {
    themed();
    for (bool compositing : {false, true}) {
        set_window_compositing_for_tests(compositing);
        QWidget window;
        QWidget* tip = ask_for_tip(window);
        ASSERT_TRUE(tip);
        QApplication::processEvents();
        EXPECT_EQ(tip->testAttribute(Qt::WA_TranslucentBackground), compositing);
        if (!compositing) {
            EXPECT_FALSE(tip->mask().contains(QPoint(0, 0)));
            EXPECT_TRUE(tip->mask().contains(tip->rect().center()));
        }
        tip->close();

        QMenu menu;
        menu.addAction(QStringLiteral("Open"));
        menu.popup(window.mapToGlobal(QPoint(40, 60)));
        QApplication::processEvents();
        EXPECT_EQ(menu.testAttribute(Qt::WA_TranslucentBackground), compositing);
        if (!compositing) {
            EXPECT_FALSE(menu.mask().contains(QPoint(0, 0)));
            EXPECT_TRUE(menu.mask().contains(menu.rect().center()));
            EXPECT_EQ(menu.grab().toImage().pixelColor(menu_radius + 2, 3),
                      entry(ui::pal::raised_surface));
        }
        menu.close();
    }
    set_window_compositing_for_tests(std::nullopt);
}

TEST(FloatingCards, AComposedTooltipIsACardWithAShadowAndStaysWhereItWas) {
    themed();
    std::optional<QPoint> opaque_card;
    for (bool compositing : {false, true}) {
        set_window_compositing_for_tests(compositing);
        QWidget window;
        auto* tip = dynamic_cast<TipView*>(ask_for_tip(window));
        ASSERT_TRUE(tip);
        QApplication::processEvents();
        const QRect card = tip->card_rect();
        // The card itself stands at the same place either way: only the shadow is added.
        const QPoint at = tip->mapToGlobal(card.topLeft());
        if (!opaque_card) opaque_card = at;
        EXPECT_EQ(at, *opaque_card) << "composited " << compositing;
        EXPECT_EQ(card.width(), tip->content_width());
        const QImage shot = tip->grab().toImage();
        EXPECT_EQ(shot.pixelColor(card.center()).alpha(), 255);
        EXPECT_EQ(shot.pixelColor(card.center()), entry(ui::pal::raised_surface));
        if (compositing) {
            EXPECT_GT(tip->width(), card.width()) << "room for the shadow around the card";
            EXPECT_EQ(shot.pixelColor(0, 0).alpha(), 0) << "the shadow fades out to nothing";
            // Below the card's middle the shadow darkens what lies under it, faintly.
            const QColor below = shot.pixelColor(card.center().x(), card.bottom() + 3);
            EXPECT_GT(below.alpha(), 0);
            EXPECT_LT(below.alpha(), 128);
            EXPECT_TRUE(tip->mask().isEmpty());
        } else {
            EXPECT_EQ(tip->rect(), card) << "no shadow's room without a compositor";
        }
        tip->close();
    }
    set_window_compositing_for_tests(std::nullopt);
}

TEST(FloatingCards, AMenuFollowsACompositorThatStartsOrStopsBetweenShows) {
    themed();
    QWidget window;
    window.setGeometry(40, 40, 600, 400);
    window.show();
    QMenu menu(&window);
    menu.addAction(QStringLiteral("Open"));
    menu.addAction(QStringLiteral("Save a copy"));
    std::optional<int> opaque_width;
    for (bool compositing : {false, true, false}) {
        set_window_compositing_for_tests(compositing);
        menu.popup(window.mapToGlobal(QPoint(40, 60)));
        QApplication::processEvents();
        EXPECT_EQ(menu.testAttribute(Qt::WA_TranslucentBackground), compositing);
        EXPECT_EQ(menu.mask().isEmpty(), compositing);
        // The shadow's room comes and goes with the compositor: the rows stay as wide.
        if (!opaque_width) opaque_width = menu.width();
        EXPECT_EQ(menu.width(), *opaque_width + (compositing ? 2 * menu_shadow_room : 0));
        const QImage shot = menu.grab().toImage();
        if (compositing)
            EXPECT_EQ(shot.pixelColor(0, 0).alpha(), 0) << "a soft shadow, no filled corner";
        else
            EXPECT_EQ(shot.pixelColor(menu_radius + 2, 3), entry(ui::pal::raised_surface));
        menu.close();
        QApplication::processEvents();
    }
    set_window_compositing_for_tests(std::nullopt);
}

}  // namespace
