// The icon button by id: a click runs its callback or raises its command on the focus path,
// never takes the keyboard from a text field, does nothing while disabled; a press keeps the
// tooltip away until the pointer leaves; the tooltip names the command's key.
#include <gtest/gtest.h>

#include <QApplication>
#include <QHelpEvent>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <string>
#include <vector>

#include "l10n/l10n.h"
#include "l10n/ui_texts.h"
#include "shell/keymap/keymap.h"
#include "shell/qt/commands.h"
#include "support/widgets_test_app.h"
#include "ui/components/theme.h"
#include "ui/components/tooltip.h"
#include "ui/widgets/icon_button.h"

using shell::keymap::Command;
using shell::qt::CommandDispatcher;
using ui::widgets::IconButton;

namespace {

constexpr std::string_view flip = "test::FlipHorizontal";

// A window with a focused text field and a handler for the flip command on its root, as a
// window's key binding would find it.
struct Bar {
    // The application is declared ahead of the widget because members initialise in declaration
    // order, and Qt aborts if a QWidget is built before a QApplication exists.
    QApplication& app = test_app();
    QWidget root;
    QLineEdit* field;
    std::vector<std::string> raised;
    Bar() {
        // The dispatcher's keymap is shared by the whole process while a Bar is built for nearly
        // each case, so the static initialiser adds the binding once, on the first construction.
        static const bool bound = [] {
            CommandDispatcher::instance().keymap().add(shell::keymap::make_binding(
                "ctrl-shift-h", shell::keymap::command(flip), std::nullopt));
            return true;
        }();
        (void)bound;
        auto* col = new QVBoxLayout(&root);
        field = new QLineEdit(&root);
        field->setObjectName("layer-name");
        col->addWidget(field);
        // The handler sits on the root, the parent of both the field and the buttons, and captures
        // this, so a Bar must stay at one address while its handler can run.
        CommandDispatcher::instance().on_widget(
            &root, flip, [this](const Command& c) { raised.push_back(c.name); });
    }
    // The root owns the button, so callers must not delete it. The id also has to end up as the
    // object name, since the click test finds the button by it.
    IconButton* add(const QString& id) {
        auto* b = new IconButton(id, QStringLiteral("icons/flip-horizontal.svg"), &root);
        root.layout()->addWidget(b);
        return b;
    }
    // A failed ASSERT returns from this function only, not from the calling test; the click test
    // therefore asserts the focus again before it clicks.
    void show() {
        root.show();
        QApplication::setActiveWindow(&root);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&root));
        // Focus is requested once the window is active, as focusWidget() reports nothing for an
        // inactive window.
        field->setFocus();
        QApplication::processEvents();
    }
};

// Sends the help event directly, so no hover delay is involved. The old tip is deleted first:
// whatever comes back was opened by this request, and null means the widget showed none. Pointers
// from an earlier call dangle after the next one.
QWidget* ask_for_tip(QWidget* w) {
    if (QWidget* old = ui::components::shown_tip()) delete old;
    QHelpEvent help(QEvent::ToolTip, QPoint(4, 4), w->mapToGlobal(QPoint(4, 4)));
    QCoreApplication::sendEvent(w, &help);
    return ui::components::shown_tip();
}

// A missing tip and a missing label both give an empty string, so an expected "" proves something
// only after another check has shown that the tip exists.
QString tip_part(QWidget* tip, const char* id) {
    auto* l = tip ? tip->findChild<QLabel*>(QString::fromLatin1(id)) : nullptr;
    return l ? l->text() : QString();
}

}  // namespace

TEST(IconButton, ClickRunsTheCallbackOrRaisesTheCommandAndKeepsTheFocus) {
    struct Case {
        const char* what;
        bool callback, action, disabled;
        int calls;
        std::size_t raised;
    };
    const std::vector<Case> cases = {
        {"command only", false, true, false, 0, 1},
        {"callback wins over the command", true, true, false, 1, 0},
        {"callback only", true, false, false, 1, 0},
        {"neither", false, false, false, 0, 0},
        {"disabled with a command", false, true, true, 0, 0},
        {"disabled with a callback", true, false, true, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh window for each case starts the raised list empty and the focus in the field.
        Bar bar;
        auto* b = bar.add("flip-h");
        int calls = 0;
        if (c.callback) b->set_on_click([&] { ++calls; });
        if (c.action) b->set_action(shell::keymap::command(flip));
        b->setEnabled(!c.disabled);
        bar.show();
        ASSERT_EQ(QApplication::focusWidget(), bar.field);
        QTest::mouseClick(bar.root.findChild<QWidget*>("flip-h"), Qt::LeftButton);
        EXPECT_EQ(calls, c.calls);
        EXPECT_EQ(bar.raised.size(), c.raised);
        EXPECT_EQ(QApplication::focusWidget(), bar.field);
    }
}

TEST(IconButton, TooltipNamesTheKeyAndStaysAwayAfterAPressUntilThePointerLeaves) {
    for (bool disabled : {false, true}) {
        SCOPED_TRACE(disabled ? "disabled" : "enabled");
        Bar bar;
        auto* b = bar.add("flip-h");
        b->set_tooltip_text([] { return QStringLiteral("Flip horizontal"); });
        b->set_action(shell::keymap::command(flip));
        b->setEnabled(!disabled);
        bar.show();
        QWidget* tip = ask_for_tip(b);
        ASSERT_TRUE(tip);
        EXPECT_EQ(tip_part(tip, "tip-title"), "Flip horizontal");
        EXPECT_EQ(tip_part(tip, "tip-kbd"), "Ctrl+Shift+H");

        // QWidget drops mouse presses on a disabled widget before mousePressEvent, so in the
        // disabled pass the suppression has to be set somewhere other than in that handler.
        QTest::mousePress(b, Qt::LeftButton);
        EXPECT_TRUE(b->tooltip_suppressed());
        EXPECT_FALSE(ask_for_tip(b));
        QTest::mouseRelease(b, Qt::LeftButton);
        EXPECT_FALSE(ask_for_tip(b));  // the release alone does not bring it back

        // The test never moves the pointer away, so the leave event is sent by hand.
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(b, &leave);
        EXPECT_FALSE(b->tooltip_suppressed());
        EXPECT_EQ(tip_part(ask_for_tip(b), "tip-title"), "Flip horizontal");
    }
}

TEST(IconButton, RichTipGivesWayToTheTextTip) {
    Bar bar;
    auto* b = bar.add("centre");
    b->set_tip([] { return ui::Tip{"Centre", std::string("Moves the layer"), {}, {}}; });
    bar.show();
    EXPECT_EQ(tip_part(ask_for_tip(b), "tip-description"), "Moves the layer");
    b->set_tooltip_text([] { return QStringLiteral("Centre layer"); });
    QWidget* tip = ask_for_tip(b);
    EXPECT_EQ(tip_part(tip, "tip-title"), "Centre layer");
    EXPECT_EQ(tip_part(tip, "tip-description"), "");
}

// The background is "foreground" at a fraction of its alpha: 0.12 for a toggle that is on and
// while pressed, none otherwise; the button stays 28 px square whatever it holds.
TEST(IconButton, BackgroundFollowsTheToggleAndThePress) {
    struct Case {
        const char* what;
        bool selected, down, disabled;
        double alpha;
    };
    // Selected and pressed together still expect 0.12, not 0.24: the two states share one
    // background and do not add up.
    const std::vector<Case> cases = {
        {"normal", false, false, false, 0.0},
        {"selected", true, false, false, 0.12},
        {"pressed", false, true, false, 0.12},
        {"selected and pressed", true, true, false, 0.12},
        {"disabled and pressed", false, true, true, 0.0},
    };
    for (bool dark : {false, true}) {
        ui::apply_theme(dark);
        const QColor fg = ui::theme_color(QStringLiteral("foreground"));
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (dark ? " dark" : " light"));
            Bar bar;
            auto* b = bar.add("help");
            b->set_selected(c.selected);
            b->setEnabled(!c.disabled);
            // setDown() sets the pressed state without mouse events and works on a disabled button
            // too, which makes the last case possible.
            b->setDown(c.down);
            bar.show();
            EXPECT_EQ(b->size(), QSize(28, 28));
            QImage img(b->size(), QImage::Format_ARGB32);
            img.fill(Qt::transparent);
            // DrawChildren alone leaves out the window background, which would otherwise fill the
            // transparent image and hide the button's own alpha.
            b->render(&img, QPoint(), QRegion(), QWidget::DrawChildren);
            // Inside the rounded corner, clear of the 16 px icon in the middle.
            const QColor px = img.pixelColor(14, 3);
            // With an opaque foreground, 0.12 is about 31 of 255, and the tolerance of 0.01 allows
            // some 2.5 steps either way.
            EXPECT_NEAR(px.alphaF(), c.alpha * fg.alphaF(), 0.01);
            if (c.alpha > 0) {
                // At an alpha of about 30 / 255 the premultiplied channels keep few steps.
                EXPECT_NEAR(px.red(), fg.red(), 8);
                // Undoing the premultiplication scales by about 255 / 30 = 8.5, so a rounding
                // error of half a step becomes roughly 4, within the 8 allowed.
                EXPECT_NEAR(px.green(), fg.green(), 8);
                EXPECT_NEAR(px.blue(), fg.blue(), 8);
            }
        }
    }
    // The theme outlives the test, so the light one is put back for those that follow.
    ui::apply_theme(false);
}

TEST(IconButton, TooltipFollowsTheLanguage) {
    Bar bar;
    auto* b = bar.add("lock");
    b->set_tooltip_text([] {
        const auto t = l10n::ui().lock;
        // The length is passed along, so the text need not end in a null character.
        return QString::fromUtf8(t.data(), qsizetype(t.size()));
    });
    bar.show();
    // Language 0 comes last: the final check for "Lock" depends on it, and later tests are left
    // with that language.
    for (std::uint8_t lang : {1, 5, 0}) {
        l10n::set_ui_language(lang);
        QEvent e(QEvent::LanguageChange);
        QCoreApplication::sendEvent(b, &e);
        const auto want = l10n::ui().lock;
        // The name is compared before a tip is requested, so the language event itself must have
        // refreshed it.
        EXPECT_EQ(b->accessibleName(), QString::fromUtf8(want.data(), qsizetype(want.size())));
        EXPECT_EQ(tip_part(ask_for_tip(b), "tip-title"), b->accessibleName());
    }
    EXPECT_EQ(b->accessibleName(), "Lock");
}
