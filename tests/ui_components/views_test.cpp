/*
 * Builds real widgets for tips, toasts and key caps and checks their sizes, colours and texts,
 * finding the parts inside them by object name. Toasts go in through the free function show_toast,
 * which names no window; a ToastLayer made beforehand as a child of the test's window displays
 * them. Theme, language, icon source and toast scheduler are likewise set through free functions
 * rather than on a widget, so a test sets what it depends on before it builds or shows anything.
 * Where expiry matters, the scheduler comes from a FakeClock and a toast's time passes only when
 * the test advances it.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QHelpEvent>
#include <QLabel>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>
#include <cmath>
#include <cstdlib>
#include <map>

#include "l10n/l10n.h"
#include "support/fake_clock.h"
#include "support/widgets_test_app.h"
#include "ui/components/appearance.h"
#include "ui/components/assets.h"
#include "ui/components/text_measure.h"
#include "ui/components/theme.h"
#include "ui/components/toast_view.h"
#include "ui/components/tooltip.h"

using namespace std::chrono_literals;
using namespace ui;
using namespace ui::components;

namespace {
// The binary's one QApplication, shared with the component tests.
QApplication& app() {
    return test_app();
}

using test_support::FakeClock;

// One drawing stands in for both icons the toast test serves, since that test checks whether the
// icons' widgets show and not what they depict.
const char* const x_icon =
    "<svg xmlns='http://www.w3.org/2000/svg' width='24' height='24' viewBox='0 0 24 24' "
    "fill='none' "
    "stroke='currentColor' stroke-width='2'><path d='M18 6 6 18'/><path d='m6 6 12 12'/></svg>";
}  // namespace

// The empty text still measures 1 px, and the last argument is added on both sides: with 5 the
// result is 1 + 2 * 5 = 11. Real text must come out as a whole number of pixels.
TEST(TextMeasure, EmptyTextIsOnePixelAndSideSpaceCountsTwice) {
    app();
    EXPECT_EQ(measure_text_width(QString(), 13, 400, 0), 1.0f);
    EXPECT_EQ(measure_text_width(QString(), 13, 400, 5), 11.0f);
    const float a = measure_text_width(QStringLiteral("Crop"), 13, 400, 0);
    EXPECT_EQ(a, std::floor(a));
    EXPECT_GT(measure_text_width(QStringLiteral("Crop and straighten"), 13, 400, 0), a);
}

TEST(TipView, WidthRuleAndLines) {
    app();
    apply_theme(true);
    TipView only_title(Tip{"Crop", std::nullopt, std::nullopt, std::nullopt});
    // The title is measured at weight 600, and 22 px are added to it. A title measuring 30 px
    // gives a content width of 52. Measuring it at weight 400 here could give a different width
    // and fail the check.
    EXPECT_EQ(only_title.content_width(),
              qRound(measure_text_width(QStringLiteral("Crop"), 13, 600) + 22));
    EXPECT_FALSE(only_title.findChild<QLabel*>(QStringLiteral("tip-description")));
    EXPECT_FALSE(only_title.findChild<QWidget*>(QStringLiteral("tip-kbd")));

    TipView with_key(Tip{"Crop", std::nullopt, std::string("ctrl-shift-s"), std::nullopt});
    // The shortcut adds a flat 60 px, however long its text is: a tip 52 px wide becomes 112, even
    // for the three keys used here.
    EXPECT_EQ(with_key.content_width(), only_title.content_width() + 60);
    auto* kbd = with_key.findChild<QLabel*>(QStringLiteral("tip-kbd"));
    ASSERT_TRUE(kbd);
    EXPECT_EQ(kbd->text(), QStringLiteral("Ctrl+Shift+S"));

    // 400 letters without a space would run far beyond any tip, so this reaches the upper limit of
    // 300 px.
    TipView long_tip(Tip{"Heal", std::string(400, 'w'), std::nullopt, std::string("Clone")});
    EXPECT_EQ(long_tip.content_width(), 300);
    auto* also = long_tip.findChild<QLabel*>(QStringLiteral("tip-also-called"));
    ASSERT_TRUE(also);
    EXPECT_EQ(also->text(), QStringLiteral("Also called: Clone"));
    // The language must be chosen before the tip is built, as the label is read straight after
    // construction. It goes back to 0 below because later tests compare English words such as
    // "Dismiss".
    l10n::set_ui_language(2);
    TipView french(Tip{"Heal", std::nullopt, std::nullopt, std::string("Clone")});
    EXPECT_EQ(french.findChild<QLabel*>(QStringLiteral("tip-also-called"))->text(),
              QStringLiteral("Aussi appelé : Clone"));
    l10n::set_ui_language(0);
    // Read while the dark theme is still applied. The light colour is checked on a tip built after
    // the switch, so neither check relies on an existing tip following a theme change.
    auto* title = only_title.findChild<QLabel*>(QStringLiteral("tip-title"));
    EXPECT_EQ(title->palette().color(QPalette::WindowText), QColor(QStringLiteral("#f4f4f5")));
    apply_theme(false);
    TipView light(Tip{"Crop", std::nullopt, std::nullopt, std::nullopt});
    EXPECT_EQ(light.findChild<QLabel*>(QStringLiteral("tip-title"))
                  ->palette()
                  .color(QPalette::WindowText),
              QColor(QStringLiteral("#18181b")));
}

TEST(ToastLayer, ShowsReplacesAndExpiresOnTheFakeClock) {
    app();
    // Only the two icons named here resolve; any other path gets nullopt.
    set_asset_source([](const QString& p) -> std::optional<QByteArray> {
        if (p == QLatin1String("icons/x.svg") || p == QLatin1String("icons/circle-alert.svg"))
            return QByteArray(x_icon);
        return std::nullopt;
    });
    FakeClock clock;
    // Must be in place before the first toast, whose expiry would otherwise not be driven by this
    // clock.
    set_toast_scheduler(clock.scheduler());
    QWidget window;
    window.resize(1000, 700);
    auto* layer = new ToastLayer(&window);
    window.show();
    EXPECT_FALSE(layer->isVisible());

    show_toast(Toast{"Saved.", std::nullopt, false});
    ASSERT_TRUE(layer->isVisible());
    // These pointers are looked up once and used for every later toast, so the layer has to keep
    // its child widgets and change their contents when one toast replaces another.
    auto* text = layer->findChild<QLabel*>(QStringLiteral("toast-text"));
    auto* action = layer->findChild<QAbstractButton*>(QStringLiteral("toast-action"));
    auto* close = layer->findChild<QAbstractButton*>(QStringLiteral("toast-close"));
    auto* alert = layer->findChild<QLabel*>(QStringLiteral("toast-alert"));
    ASSERT_TRUE(text && action && close && alert);
    EXPECT_EQ(text->text(), QStringLiteral("Saved."));
    EXPECT_FALSE(action->isVisible());
    EXPECT_FALSE(alert->isVisible());
    EXPECT_EQ(close->accessibleName(), QStringLiteral("Dismiss"));
    // Near the bottom edge: 20 px above it, centred, at most 560 wide.
    auto* card = layer->findChild<QWidget*>(QStringLiteral("toast-card"));
    // This is a real wait: the fake clock does not move here, so the toast's eight seconds are
    // untouched while the card comes to rest.
    QTest::qWait(250);  // past the entrance
    const QRect g(card->mapTo(&window, QPoint(0, 0)), card->size());
    // QRect::bottom() is the last row inside the rectangle, hence the extra 1: a card whose last
    // row is 679 in a 700 px window leaves 700 - 679 - 1 = 20 px.
    EXPECT_EQ(window.height() - g.bottom() - 1, 20);
    EXPECT_LE(g.width(), 560);
    EXPECT_NEAR(g.center().x(), window.width() / 2, 1);

    // The first toast is replaced 3 s into its 8 s. Its expiry would fall due 5 s into the 30 s
    // advance below, and must not take down the sticky toast that replaced it.
    clock.advance(3s);
    show_toast(Toast{"Choose a layer first.", std::nullopt, true});
    EXPECT_EQ(text->text(), QStringLiteral("Choose a layer first."));
    EXPECT_TRUE(alert->isVisible());
    clock.advance(30s);
    EXPECT_TRUE(layer->isVisible());  // sticky

    int undone = 0;
    auto cb = std::make_shared<const std::function<void()>>([&] { ++undone; });
    show_toast(Toast{"Auto tone", ToastAction{"Undo", cb}, false});
    EXPECT_TRUE(action->isVisible());
    EXPECT_EQ(action->text(), QStringLiteral("Undo"));
    // Modified Enter does nothing; plain Space acts.
    action->setFocus();
    QTest::keyClick(action, Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_TRUE(layer->isVisible());
    // Acting on the button both runs the callback, once, and takes the toast down.
    QTest::keyClick(action, Qt::Key_Space);
    EXPECT_FALSE(layer->isVisible());
    EXPECT_EQ(undone, 1);

    show_toast(Toast{"Done.", std::nullopt, false});
    // Pins the lifetime to exactly 8000 ms: still there at 7999, gone one millisecond later.
    clock.advance(7999ms);
    EXPECT_TRUE(layer->isVisible());
    clock.advance(1ms);
    EXPECT_FALSE(layer->isVisible());

    show_toast(Toast{"x", std::nullopt, false});
    // The close button's tooltip is a tip titled "Dismiss".
    QHelpEvent help(QEvent::ToolTip, QPoint(4, 4), close->mapToGlobal(QPoint(4, 4)));
    // Sending the help event directly opens the tip without hovering or waiting for the tooltip
    // delay.
    QCoreApplication::sendEvent(close, &help);
    ASSERT_TRUE(shown_tip());
    EXPECT_EQ(shown_tip()->findChild<QLabel*>(QStringLiteral("tip-title"))->text(),
              QStringLiteral("Dismiss"));
    QTest::mouseClick(close, Qt::LeftButton);
    EXPECT_FALSE(layer->isVisible());
}

// The card is as wide as its text on one line; only a text longer than the card's 560 px (or the
// window less 32 px) wraps, onto as many lines as it needs.
TEST(ToastLayer, OnlyATextWiderThanTheCardWraps) {
    app();
    // Drops every expiry callback, so no toast can end while it is being measured; each case
    // dismisses its own.
    set_toast_scheduler([](std::chrono::milliseconds, std::function<void()>) {});
    const std::string long_text =
        "The picture is larger than the memory set aside for pictures allows, so parts of it "
        "are kept on the disk while you work, which makes some changes slower than usual.";
    struct Case {
        const char* name;
        int window_width;
        std::string text;
        bool sticky, action;
        bool wraps;
    };
    // The limit is the smaller of 560 and the window's width less 32. At 1000 px that is 560; at
    // 300 px it is 268, so the same short sentence that fits the wide window has to wrap.
    const Case cases[] = {
        {"short", 1000, "There is nothing to change here.", false, false, false},
        {"short, sticky", 1000, "There is nothing to change here.", true, false, false},
        {"short with an action", 1000, "Auto tone applied to the picture.", false, true, false},
        {"long", 1000, long_text, false, false, true},
        {"short in a narrow window", 300, "There is nothing to change here.", true, false, true},
    };
    for (const Case& c : cases) {
        QWidget window;
        window.resize(c.window_width, 700);
        auto* layer = new ToastLayer(&window);
        window.show();
        auto cb = std::make_shared<const std::function<void()>>([] {});
        show_toast(Toast{c.text, c.action ? std::optional(ToastAction{"Undo", cb}) : std::nullopt,
                         c.sticky});
        // Lets the layout run, so the heights and widths read below are those of this case's text.
        QApplication::processEvents();
        auto* text = layer->findChild<QLabel*>(QStringLiteral("toast-text"));
        auto* card = layer->findChild<QWidget*>(QStringLiteral("toast-card"));
        ASSERT_TRUE(text && card) << c.name;
        const QFontMetrics fm(text->font());
        // Takes 8 px off the label's height and divides by the line spacing, rounding down. With a
        // spacing of 16 px, a height of 24 gives one line and 40 gives two.
        const int lines = (text->height() - 8) / fm.lineSpacing();
        EXPECT_EQ(lines > 1, c.wraps) << c.name << ": " << lines << " lines in " << card->width();
        EXPECT_LE(card->width(), std::min(560, c.window_width - 32)) << c.name;
        // Staying on one line is not enough: the label must also be wide enough to hold the whole
        // sentence uncut.
        if (!c.wraps) {
            EXPECT_GE(text->width(), fm.horizontalAdvance(QString::fromStdString(c.text)))
                << c.name;
        }
        // The toast is not tied to this case's window, so it is ended before the next case makes a
        // new one.
        dismiss_toast();
    }
}

// A window that shows its views in turn (the editor's workspace and start screen): a toast
// shows only while the view it was raised in does, follows a switch made in the same turn as
// it was raised, and goes on ending on its clock while out of sight.
TEST(ToastLayer, ShowsOnlyOverTheViewItWasRaisedIn) {
    app();
    FakeClock clock;
    set_toast_scheduler(clock.scheduler());
    QWidget window;
    window.resize(1000, 700);
    auto* views = new QStackedWidget(&window);
    views->setGeometry(window.rect());
    auto* workspace = new QWidget(views);
    auto* start = new QWidget(views);
    views->addWidget(workspace);
    views->addWidget(start);
    set_toast_scope(workspace);
    set_toast_scope(start);
    auto* layer = new ToastLayer(&window);
    window.show();
    // Several rounds, because handling one event can post another that only the next round
    // delivers.
    auto settle = [] {
        for (int i = 0; i < 3; ++i) QApplication::processEvents();
    };
    auto text = [layer] { return layer->findChild<QLabel*>(QStringLiteral("toast-text"))->text(); };

    views->setCurrentWidget(workspace);
    // Sticky, so that only the change of view can account for the toast disappearing.
    show_toast(Toast{"Quick mask on.", std::nullopt, true});
    settle();
    EXPECT_TRUE(layer->isVisible());
    views->setCurrentWidget(start);
    settle();
    EXPECT_FALSE(layer->isVisible()) << "the workspace's toast over the start screen";
    views->setCurrentWidget(workspace);
    settle();
    EXPECT_TRUE(layer->isVisible()) << "a sticky toast is back with its view";
    EXPECT_EQ(text(), QStringLiteral("Quick mask on."));

    // Raised on the start screen (a picture that cannot be opened): shown there, not over the
    // workspace.
    views->setCurrentWidget(start);
    show_toast(Toast{"Cannot open this file.", std::nullopt, false});
    settle();
    EXPECT_TRUE(layer->isVisible());
    views->setCurrentWidget(workspace);
    settle();
    EXPECT_FALSE(layer->isVisible());
    // Its time runs out of sight; back on the start screen nothing shows.
    clock.advance(8s);
    views->setCurrentWidget(start);
    settle();
    EXPECT_FALSE(layer->isVisible());

    // Raised as the start screen gives way to an opened picture: it belongs to the picture.
    show_toast(Toast{"Some of this picture could not be read.", std::nullopt, true});
    // No settle() between raising the toast and this switch: both happen in one turn, which is
    // what gives the toast to the workspace. Settling in between would tie it to the start screen,
    // as happened to the toast about the file above.
    views->setCurrentWidget(workspace);
    settle();
    EXPECT_TRUE(layer->isVisible());
    views->setCurrentWidget(start);
    settle();
    EXPECT_FALSE(layer->isVisible());
    // Dismissed while its view is out of sight, so the return to the workspace shows that hiding
    // and dismissing are kept apart.
    dismiss_toast();
    views->setCurrentWidget(workspace);
    settle();
    EXPECT_FALSE(layer->isVisible()) << "a dismissed toast stays gone";
}

TEST(KbdView, TintAndPalette) {
    app();
    apply_theme(false);
    Kbd plain(QStringLiteral("Ctrl+Z"));
    EXPECT_EQ(plain.height(), 18);
    // The cap has no parent and is never shown, so no layout sizes it; without this the image
    // would not have the cap's own size.
    plain.resize(plain.sizeHint());
    QImage img(plain.size(), QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::white);
    plain.render(&img);
    // The sunken fill (black at 5 %) darkens the white behind the cap's middle edge.
    EXPECT_LT(qRed(img.pixel(2, 9)), 255);
    // With a tint given, the fill comes from that colour instead of the palette's sunken fill.
    Kbd tinted(QStringLiteral("Q"), QColor(0, 0, 255));
    tinted.resize(tinted.sizeHint());
    QImage t(tinted.size(), QImage::Format_ARGB32_Premultiplied);
    t.fill(Qt::white);
    tinted.render(&t);
    const QColor edge = QColor::fromRgb(t.pixel(2, 9));
    // A fifth of the tint's alpha over white.
    EXPECT_NEAR(edge.red(), 204, 2);
    EXPECT_EQ(edge.blue(), 255);
}
