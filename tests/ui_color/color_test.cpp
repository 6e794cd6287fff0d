// The colour controls and the swatch grid by id, and every component's texts on a language
// switch.
#include <gtest/gtest.h>

#include <QApplication>
#include <QGridLayout>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QTest>
#include <QVBoxLayout>
#include <QWindow>
#include <optional>
#include <string>
#include <vector>

#include "common/qt/qstring.h"
#include "l10n/base_texts.h"
#include "l10n/color_texts.h"
#include "l10n/l10n.h"
#include "l10n/ui_texts.h"
#include "support/tip_probe.h"
#include "support/widgets_test_app.h"
#include "ui/color/color_picker.h"
#include "ui/color/custom_color.h"
#include "ui/components/button.h"
#include "ui/components/popover.h"
#include "ui/components/section.h"
#include "ui/components/segmented.h"
#include "ui/components/slider.h"
#include "ui/components/swatch_grid.h"
#include "ui/components/theme.h"
#include "ui/core/recent_colors.h"

using namespace ui;
using namespace ui::color;
using namespace ui::components;

namespace {

using common::qt::qs;

// A screen with room for the windows of the sizes people use (1280×720, 1600×1000).
const QSize test_screen(1920, 1200);

struct Recent {
    RecentColorSlots held{};
    Recent() {
        install_recent_colors(RecentColorsStore{[this] { return held; },
                                                [this](const RecentColorSlots& s) { held = s; }});
    }
    ~Recent() { install_recent_colors(std::nullopt); }
};

struct PickerWindow {
    QApplication& app = test_app(test_screen);
    QWidget root;
    CustomColor* control;
    std::vector<Rgb> applied;
    std::vector<Rgb> recent_at_apply;
    Rgb model{0x10, 0x20, 0x30};
    PickerWindow() {
        auto* col = new QVBoxLayout(&root);
        control = new CustomColor("layer-fill", &root);
        control->set_color(model);
        control->set_on_change([this](Rgb c) {
            applied.push_back(c);
            recent_at_apply = recent_colors();
            model = c;
            control->set_color(c);
        });
        col->addWidget(control);
        // Tall enough for the picker's card to open whole under the control, uncut.
        root.resize(300, 700);
        root.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&root));
    }
    void open() {
        QTest::mouseClick(root.findChild<QWidget*>("layer-fill"), Qt::LeftButton);
        QApplication::processEvents();
    }
    QWidget* in_picker(const char* id) {
        return control->picker()->findChild<QWidget*>(QString::fromLatin1(id));
    }
};

}  // namespace

TEST(ColorPickerView, HueStripRightEndGivesNearlyAFullTurn) {
    Recent recent;
    PickerWindow w;
    w.open();
    ASSERT_TRUE(w.control->popover()->isVisible());
    auto* hue = w.in_picker("color-hue");
    QTest::mouseClick(hue, Qt::LeftButton, {}, QPoint(hue->width() + 30, hue->height() / 2));
    EXPECT_FLOAT_EQ(w.control->picker()->model().hsb().hue, 0.999f);
    auto* h = static_cast<Slider*>(w.in_picker("color-h"));
    EXPECT_NEAR(h->value(), 0.999 * 360, 1e-3);
}

// A knob at an end of its range shows whole: black puts the field's knob in its bottom-left
// corner and red the hue strip's at its left end, and each keeps its full white ring inside its
// surface instead of being cut by the surface's edge.
TEST(ColorPickerView, AKnobAtTheEndOfItsRangeShowsWhole) {
    Recent recent;
    PickerWindow w;
    w.model = Rgb{0, 0, 0};
    w.control->set_color(w.model);
    w.open();
    ASSERT_TRUE(w.control->popover()->isVisible());
    const auto white_near = [](QWidget* surface, QRect corner) {
        const QImage shot = surface->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const qreal dpr = shot.devicePixelRatio();
        int white = 0;
        for (int y = 0; y < int(corner.height() * dpr); ++y)
            for (int x = 0; x < int(corner.width() * dpr); ++x) {
                const QColor c =
                    shot.pixelColor(int(corner.x() * dpr) + x, int(corner.y() * dpr) + y);
                // The ring is drawn pure white; no colour of the field or the strip near its
                // ends, nor the window behind, is that light.
                if (c.red() > 250 && c.green() > 250 && c.blue() > 250) ++white;
            }
        return white / (dpr * dpr);
    };
    // The white ring (radius 6, two pixels wide) has about 35 pixels of full white whole; a knob
    // cut by the corner showed a quarter of it, one cut by the strip's end half.
    QWidget* field = w.in_picker("color-field");
    ASSERT_NE(field, nullptr);
    EXPECT_GT(white_near(field, QRect(0, field->height() - 18, 18, 18)), 28) << "the field's knob";
    QWidget* hue = w.in_picker("color-hue");
    ASSERT_NE(hue, nullptr);
    EXPECT_GT(white_near(hue, QRect(0, 0, 18, hue->height())), 28) << "the hue strip's knob";
}

// A drag repaints only where the knob was and where it goes: what the window shows after a
// drag across the field must equal a full repaint of the field.
TEST(ColorPickerView, FieldAfterADragMatchesAFullRepaint) {
    Recent recent;
    PickerWindow w;
    w.open();
    auto* field = w.in_picker("color-field");
    ASSERT_NE(field, nullptr);
    const QPoint from(10, 10);
    QTest::mousePress(field, Qt::LeftButton, {}, from);
    QApplication::processEvents();
    for (QPoint to : {QPoint(40, 30), QPoint(90, 70), QPoint(field->width() - 12, 100),
                      QPoint(60, field->height() - 12)}) {
        QMouseEvent move(QEvent::MouseMove, QPointF(to), field->mapToGlobal(QPointF(to)),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(field, &move);
        QApplication::processEvents();
    }
    QTest::mouseRelease(field, Qt::LeftButton, {}, QPoint(60, field->height() - 12));
    QApplication::processEvents();

    QWidget* window = field->window();
    const QPoint at = field->mapTo(window, QPoint(0, 0));
    const QImage shown =
        window->windowHandle()
            ->screen()
            ->grabWindow(window->winId(), at.x(), at.y(), field->width(), field->height())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    // The full repaint over the card the field stands on, which shows round its colours.
    QImage full(field->size(), QImage::Format_RGB32);
    full.fill(ui::to_qcolor(ui::current_ui_palette()[ui::pal::raised_surface]));
    field->render(&full, QPoint(), QRegion(), QWidget::DrawChildren);
    ASSERT_EQ(shown.size(), full.size());
    // The rounded corners show what lies behind the field, which a grab of the field alone
    // does not draw: compare inside them.
    int differing = 0;
    for (int y = 7; y < full.height() - 7; ++y)
        for (int x = 7; x < full.width() - 7; ++x)
            if (shown.pixel(x, y) != full.pixel(x, y)) ++differing;
    EXPECT_EQ(differing, 0);
}

TEST(ColorPickerView, HexTextLoadsAndApplyReportsOnce) {
    Recent recent;
    PickerWindow w;
    w.open();
    auto* hex = w.control->picker()->hex_input();
    EXPECT_EQ(hex->text(), "102030");
    struct Row {
        const char* typed;
        Rgb want;
    } rows[] = {
        {" ##AABBCC ", {0xAA, 0xBB, 0xCC}},
        {"#abc", {0xAA, 0xBB, 0xCC}},
        {"#12g4", {0xAA, 0xBB, 0xCC}},  // refused: the colour stays, quietly
        {"ff8000", {0xFF, 0x80, 0x00}},
    };
    for (const auto& r : rows) {
        hex->selectAll();
        QTest::keyClicks(hex, r.typed);
        EXPECT_EQ(w.control->picker()->model().color(), r.want) << r.typed;
        EXPECT_EQ(hex->text(), QString::fromLatin1(r.typed));  // typing is never rewritten
    }
    QTest::mouseClick(w.in_picker("color-apply"), Qt::LeftButton);
    ASSERT_EQ(w.applied, (std::vector<Rgb>{{0xFF, 0x80, 0x00}}));
    // The colour stood first in the list before the owner heard of it.
    ASSERT_FALSE(w.recent_at_apply.empty());
    EXPECT_EQ(w.recent_at_apply.front(), (Rgb{0xFF, 0x80, 0x00}));
    QApplication::processEvents();
    EXPECT_FALSE(w.control->popover()->isVisible());
    EXPECT_FALSE(w.control->trigger()->selected());
    EXPECT_EQ(w.control->trigger()->label_text(), "#FF8000");
}

TEST(ColorPickerView, EnterAppliesAndCancelReportsNothing) {
    Recent recent;
    PickerWindow w;
    w.open();
    QTest::mouseClick(w.in_picker("color-cancel"), Qt::LeftButton);
    EXPECT_TRUE(w.applied.empty());
    EXPECT_TRUE(recent_colors().empty());
    EXPECT_FALSE(w.control->popover()->isVisible());
    w.open();
    auto* hex = w.control->picker()->hex_input();
    hex->selectAll();
    QTest::keyClicks(hex, "zz");  // not a colour; Enter still applies the current one
    QTest::keyClick(hex, Qt::Key_Return);
    EXPECT_EQ(w.applied, (std::vector<Rgb>{{0x10, 0x20, 0x30}}));
}

TEST(ColorPickerView, RecentSwatchLoadsWithoutReporting) {
    Recent recent;
    recent.held = {Rgb{1, 2, 3}, Rgb{200, 100, 50}};
    PickerWindow w;
    w.open();
    auto* second = w.in_picker("color-recent-1");
    ASSERT_TRUE(second);
    QTest::mouseClick(second, Qt::LeftButton);
    EXPECT_EQ(w.control->picker()->model().color(), (Rgb{200, 100, 50}));
    EXPECT_TRUE(w.applied.empty());
    EXPECT_EQ(recent_colors().front(), (Rgb{1, 2, 3}));
    EXPECT_EQ(w.control->picker()->hex_input()->text(), "C86432");
}

TEST(CustomColorView, TwoControlsKeepSeparatePickers) {
    Recent recent;
    test_app(test_screen);
    QWidget root;
    auto* col = new QVBoxLayout(&root);
    auto* a = new CustomColor("fill", &root);
    auto* b = new CustomColor("stroke", &root);
    a->set_color({255, 0, 0});
    b->set_color({0, 0, 255});
    col->addWidget(a);
    col->addWidget(b);
    root.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&root));
    EXPECT_NE(a->picker(), b->picker());
    QTest::mouseClick(a->trigger(), Qt::LeftButton);
    a->picker()->model().set_brightness_percent(50);
    EXPECT_EQ(b->picker()->model().color(), (Rgb{0, 0, 0}));  // never opened
    a->popover()->close();  // a click outside: nothing reported, picker closed
    EXPECT_FALSE(a->picker()->is_open());
    QTest::mouseClick(b->trigger(), Qt::LeftButton);
    EXPECT_EQ(b->picker()->model().color(), (Rgb{0, 0, 255}));
    // Reopening starts from the caller's colour, not from the edit that was dropped.
    b->popover()->close();
    QTest::mouseClick(a->trigger(), Qt::LeftButton);
    EXPECT_EQ(a->picker()->model().color(), (Rgb{255, 0, 0}));
}

TEST(CustomColorView, BlankShowsTheCustomLookButSeedsThePicker) {
    Recent recent;
    test_app(test_screen);
    CustomColor c("sheet-custom");
    c.set_color({10, 0, 255});
    c.set_blank(true);
    EXPECT_FALSE(c.trigger()->color());
    EXPECT_EQ(c.trigger()->label_text(), qs(l10n::color().custom_color));
    c.set_blank(false);
    EXPECT_EQ(c.trigger()->label_text(), "#0A00FF");
    EXPECT_EQ(test_support::requested_tip_title(c.trigger()), "#0A00FF");
}

TEST(SwatchGridView, TabAndEscapeLeaveAGridWithoutSelection) {
    test_app(test_screen);
    QWidget root;
    auto* col = new QVBoxLayout(&root);
    auto* grid = new SwatchGrid("colour-swatches", 8, &root);
    std::vector<std::size_t> picks;
    std::vector<Swatch> sw;
    for (int i = 0; i < 20; ++i) sw.push_back({QColor(i * 10, 0, 0), {}});
    grid->set_swatches(sw);
    grid->set_on_select([&](std::size_t i) { picks.push_back(i); });
    auto* after = new QLineEdit(&root);
    col->addWidget(grid);
    col->addWidget(after);
    root.show();
    QApplication::setActiveWindow(&root);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&root));
    grid->setFocus(Qt::TabFocusReason);
    // Escape must reach the grid's parent (a sheet closes on it), not be swallowed.
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(grid, &esc);
    EXPECT_FALSE(esc.isAccepted());
    QTest::keyClick(grid, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), after);
    EXPECT_TRUE(picks.empty());
    grid->setFocus(Qt::TabFocusReason);
    QTest::keyClick(grid, Qt::Key_Down);
    EXPECT_EQ(picks, std::vector<std::size_t>{0});
    grid->set_selected(5);
    QTest::keyClick(grid, Qt::Key_Down);
    QTest::keyClick(grid, Qt::Key_Up);  // from 5 in the first row: nothing
    QTest::mouseClick(grid->findChild<QWidget*>("19"), Qt::LeftButton);
    EXPECT_EQ(picks, (std::vector<std::size_t>{0, 13, 19}));
    EXPECT_EQ(QApplication::focusWidget(), grid);  // the click did not move the keyboard
}

// Every component reads its texts at refresh; a language change re-texts them all.
TEST(LanguageSwitch, EveryComponentFollows) {
    Recent recent;
    test_app(test_screen);
    QWidget root;
    auto* col = new QVBoxLayout(&root);
    auto* button = new Button("ok", ButtonVariant::Primary, ButtonSize::Small, &root);
    button->set_label([] { return qs(l10n::base().cancel); });
    auto* section = new Section("sec", &root);
    section->set_title([] { return qs(l10n::color().hue); });
    section->set_on_reset([] {});
    auto* slider = new Slider("sl", &root);
    slider->set_label([] { return qs(l10n::color().saturation); });
    auto* custom = new CustomColor("cc", &root);
    custom->set_blank(true);
    auto* choice = new SegmentedControl("vis", &root);
    choice->set_options({{[] { return qs(l10n::ui().show); }, std::nullopt, {}},
                         {[] { return qs(l10n::ui().hide); }, std::nullopt, {}}});
    auto* swatches = new SwatchGrid("sw", 4, &root);
    swatches->set_swatches({{QColor(Qt::red), [] { return qs(l10n::color().hue); }}});
    auto* empty = new EmptyState("none", QStringLiteral("icons/layers.svg"), &root);
    empty->set_texts([] { return qs(l10n::ui().not_saved); }, [] { return qs(l10n::ui().lock); });
    for (QWidget* w :
         std::initializer_list<QWidget*>{button, section, slider, custom, choice, swatches, empty})
        col->addWidget(w);
    for (int lang : {1, 2, 3, 4, 5, 6, 0}) {
        l10n::set_ui_language(std::uint8_t(lang));
        for (QWidget* w : QApplication::allWidgets()) {
            QEvent e(QEvent::LanguageChange);
            QApplication::sendEvent(w, &e);
        }
        SCOPED_TRACE(lang);
        EXPECT_EQ(button->text(), qs(l10n::base().cancel));
        EXPECT_EQ(section->findChild<QWidget*>("reset")->accessibleName(), qs(l10n::ui().reset));
        EXPECT_EQ(section->header()->accessibleName(), qs(l10n::color().hue));
        EXPECT_EQ(slider->findChild<QWidget*>("track")->accessibleName(),
                  qs(l10n::color().saturation));
        EXPECT_EQ(custom->trigger()->label_text(), qs(l10n::color().custom_color));
        EXPECT_EQ(choice->segment(1)->accessibleName(), qs(l10n::ui().hide));
        EXPECT_EQ(swatches->findChild<QWidget*>("0")->accessibleName(), qs(l10n::color().hue));
        EXPECT_EQ(empty->findChild<QLabel*>("title")->text(), qs(l10n::ui().not_saved));
        EXPECT_EQ(empty->findChild<QLabel*>("description")->text(), qs(l10n::ui().lock));
        auto* apply = static_cast<Button*>(custom->picker()->findChild<QWidget*>("color-apply"));
        EXPECT_EQ(apply->text(), qs(l10n::color().apply));
        auto* brightness = custom->picker()->findChild<QWidget*>("color-b");
        EXPECT_EQ(brightness->findChild<QWidget*>("track")->accessibleName(),
                  qs(l10n::color().brightness));
    }
}

// The trigger's face: the colour's upper-case hex as its tooltip (or "Custom colour" without
// one), the 2 px ring in the theme's foreground only while the popover is open, and no tooltip
// then; the swatch fill does not follow the theme.
TEST(ColorTrigger, LabelRingAndTooltipFollowTheOpenState) {
    test_app(test_screen);
    struct Case {
        std::optional<Rgb> color;
        const char* label;
    };
    const Case cases[] = {
        {Rgb{10, 0, 255}, "#0A00FF"},    {Rgb{255, 0, 0}, "#FF0000"},     {Rgb{0, 0, 0}, "#000000"},
        {Rgb{255, 255, 255}, "#FFFFFF"}, {std::nullopt, "Custom colour"},
    };
    const auto pixel = [](QWidget& w, QPoint at) {
        QImage img(w.size(), QImage::Format_ARGB32);
        img.fill(Qt::transparent);
        w.render(&img, QPoint(), QRegion(), QWidget::DrawChildren);
        return img.pixelColor(at);
    };
    for (bool dark : {false, true}) {
        apply_theme(dark);
        const QColor fg = theme_color(QStringLiteral("foreground"));
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.label) + (dark ? " dark" : " light"));
            Trigger t("fill");
            t.set_color(c.color);
            EXPECT_EQ(t.size(), QSize(22, 22));
            EXPECT_EQ(t.label_text(), QString::fromUtf8(c.label));
            EXPECT_EQ(test_support::requested_tip_title(&t), c.label);
            // The ring sits in the outer 2 px: clear while closed.
            EXPECT_EQ(pixel(t, QPoint(11, 0)).alpha(), 0);
            if (c.color) {
                const QColor mid = pixel(t, QPoint(11, 11));
                EXPECT_EQ(mid, QColor(c.color->r, c.color->g, c.color->b));
            }
            t.set_selected(true);
            EXPECT_FALSE(test_support::requested_tip(&t)) << "it would cover the picker";
            const QColor ring = pixel(t, QPoint(11, 1));
            EXPECT_NEAR(ring.red(), fg.red(), 40);
            EXPECT_NEAR(ring.green(), fg.green(), 40);
            EXPECT_NEAR(ring.blue(), fg.blue(), 40);
            EXPECT_GT(ring.alpha(), 128);
            t.set_selected(false);
            EXPECT_EQ(test_support::requested_tip_title(&t), c.label);
        }
    }
    apply_theme(false);
}

// The picker opens next to its trigger and whole inside the main window, wherever the trigger
// sits: at each edge and corner of a sheet, a window of its own over the main one, in windows
// of the sizes people use.
TEST(CustomColorView, ThePickerOpensBesideItsTriggerInsideTheWindow) {
    Recent recent;
    test_app(test_screen);
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    struct Size {
        int w, h;
    } sizes[] = {{1280, 720}, {1600, 1000}, {600, 500}};
    struct Spot {
        const char* name;
        Qt::Alignment at;
    } spots[] = {{"top left", Qt::AlignTop | Qt::AlignLeft},
                 {"top", Qt::AlignTop | Qt::AlignHCenter},
                 {"top right", Qt::AlignTop | Qt::AlignRight},
                 {"left", Qt::AlignVCenter | Qt::AlignLeft},
                 {"right", Qt::AlignVCenter | Qt::AlignRight},
                 {"bottom left", Qt::AlignBottom | Qt::AlignLeft},
                 {"bottom", Qt::AlignBottom | Qt::AlignHCenter},
                 {"bottom right", Qt::AlignBottom | Qt::AlignRight}};
    for (const Size& size : sizes) {
        QWidget main;
        main.setGeometry(screen.x() + 40, screen.y() + 30, size.w, size.h);
        main.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
        for (const Spot& spot : spots) {
            // A sheet over the main window, its own window, as the editor's sheets are.
            QWidget sheet(&main, Qt::Dialog | Qt::FramelessWindowHint);
            const QRect main_area(main.mapToGlobal(QPoint(0, 0)), main.size());
            sheet.setGeometry(
                QRect(0, 0, 460, 300).translated(main_area.center() - QPoint(230, 150)));
            auto* grid = new QGridLayout(&sheet);
            grid->setContentsMargins(8, 8, 8, 8);
            auto* control = new CustomColor("spot", &sheet);
            grid->addWidget(control, 0, 0, spot.at);
            grid->setRowStretch(0, 1);
            grid->setColumnStretch(0, 1);
            sheet.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));
            QApplication::processEvents();
            QTest::mouseClick(control->trigger(), Qt::LeftButton);
            QApplication::processEvents();
            Popover* pop = control->popover();
            ASSERT_TRUE(pop->isVisible()) << spot.name;
            const int r = Popover::shadow_room;
            const QRect card = pop->geometry().adjusted(r, r, -r, -r);
            const QRect trigger(control->trigger()->mapToGlobal(QPoint(0, 0)),
                                control->trigger()->size());
            const std::string where = std::string(spot.name) + " in " + std::to_string(size.w) +
                                      "×" + std::to_string(size.h);
            EXPECT_TRUE(main_area.contains(card)) << where;
            EXPECT_FALSE(card.intersects(trigger)) << where;
            // Next to it: the card's nearest edge within a few pixels of the trigger's.
            const int gap_x =
                std::max({card.left() - trigger.right(), trigger.left() - card.right(), 0});
            const int gap_y =
                std::max({card.top() - trigger.bottom(), trigger.top() - card.bottom(), 0});
            EXPECT_LE(gap_x + gap_y, 8)
                << where << ": card " << card.x() << "," << card.y() << " " << card.width() << "×"
                << card.height() << ", trigger " << trigger.x() << "," << trigger.y();
            pop->close();
        }
    }
}
