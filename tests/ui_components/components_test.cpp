// The widget library's components driven by id under the offscreen platform.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <map>
#include <vector>

#include "l10n/base_texts.h"
#include "l10n/ui_texts.h"
#include "support/widgets_test_app.h"
#include "ui/components/button.h"
#include "ui/components/fit_label.h"
#include "ui/components/section.h"
#include "ui/components/segmented.h"
#include "ui/components/slider.h"
#include "ui/components/tooltip.h"

using namespace ui::components;

namespace {

// A window with a text field that holds the focus, and whatever the test adds below it.
struct Window {
    // Declared before root on purpose: members are initialised in order of declaration, and a
    // QWidget can't be constructed before the QApplication exists.
    QApplication& app = test_app();
    QWidget root;
    QVBoxLayout* col;
    QLineEdit* field;
    Window() {
        test_app();
        col = new QVBoxLayout(&root);
        field = new QLineEdit(&root);
        field->setObjectName("field");
        col->addWidget(field);
        root.resize(400, 300);
    }
    // The layout is already installed on root, so adding a widget makes root its parent and owner.
    // The caller passes a fresh heap object, never deletes it, and gets its own type back for
    // further setup.
    template <class W>
    W* add(W* w) {
        col->addWidget(w);
        return w;
    }
    // Keyboard focus only reaches a widget in the active window, so the window is shown and
    // activated before the field takes the focus. Tests call this after adding their widgets and
    // may then check whether a click moved the focus away from the field.
    void show() {
        root.show();
        root.activateWindow();
        QApplication::setActiveWindow(&root);
        EXPECT_TRUE(QTest::qWaitForWindowActive(&root));
        field->setFocus();
        QApplication::processEvents();
    }
};

}  // namespace

TEST(ButtonView, ClickKeepsTheFocusInTheTextField) {
    Window w;
    int clicks = 0;
    auto* b = w.add(new Button("save", ButtonVariant::Primary, ButtonSize::Medium));
    b->set_label([] { return QStringLiteral("Save"); });
    b->set_on_click([&] { ++clicks; });
    w.show();
    QTest::mouseClick(w.root.findChild<QWidget*>("save"), Qt::LeftButton);
    EXPECT_EQ(clicks, 1);
    // The click must act without taking the focus, so someone typing in the field can go on after
    // pressing the button.
    EXPECT_EQ(QApplication::focusWidget(), w.field);
}

TEST(ButtonView, EnterAndSpaceActWithoutModifiers) {
    Window w;
    int clicks = 0;
    auto* b = w.add(new Button("go", ButtonVariant::Secondary, ButtonSize::Small));
    b->set_label([] { return QStringLiteral("Go"); });
    b->set_on_click([&] { ++clicks; });
    w.show();
    b->setFocus(Qt::TabFocusReason);
    // One key press and the number of clicks it should add. Enter on the number pad carries
    // KeypadModifier by itself, so that flag must not block the button as Ctrl, Shift, Alt and
    // Meta do.
    struct Row {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        int adds;
    } rows[] = {
        {Qt::Key_Return, Qt::NoModifier, 1},   {Qt::Key_Enter, Qt::KeypadModifier, 1},
        {Qt::Key_Space, Qt::NoModifier, 1},    {Qt::Key_Return, Qt::ControlModifier, 0},
        {Qt::Key_Space, Qt::ShiftModifier, 0}, {Qt::Key_Return, Qt::AltModifier, 0},
        {Qt::Key_Space, Qt::MetaModifier, 0},  {Qt::Key_A, Qt::NoModifier, 0},
    };
    for (const auto& r : rows) {
        // Each row is measured against the count just before it, so one failing row doesn't make
        // the following ones fail too.
        const int before = clicks;
        QTest::keyClick(b, r.key, r.mods);
        EXPECT_EQ(clicks - before, r.adds) << r.key << " " << int(r.mods);
    }
    b->setEnabled(false);
    QTest::keyClick(b, Qt::Key_Return);
    QTest::mouseClick(b, Qt::LeftButton);
    // Three rows of the table add one click each; the key and the mouse click on the disabled
    // button add none.
    EXPECT_EQ(clicks, 3);
}

TEST(ButtonView, ShortcutMakesATipTitledWithTheLabel) {
    test_app();
    Button b("export", ButtonVariant::Ghost, ButtonSize::Large);
    b.set_label([] { return QStringLiteral("Export"); });
    b.set_shortcut("ctrl-e");
    EXPECT_TRUE(has_tip(&b));
    // A large button is 40 px high, with ring_room added above and below. The size hint can be
    // read without showing the button.
    EXPECT_EQ(b.sizeHint().height(), 40 + 2 * ring_room);
}

namespace {
// A slider in a shown window whose owner accepts every report: the handler records the value and
// sets it back, so each further key or drag starts from the last one. The handler is installed
// after the starting value and holds this, so the fixture must stay where it was built.
struct SliderFixture {
    Window w;
    Slider* s;
    std::vector<double> reports;
    SliderFixture(double min, double max, double def, double step, double value) {
        s = w.add(new Slider("opacity"));
        s->set_label([] { return QStringLiteral("Opacity"); });
        s->set_unit(QStringLiteral("%"));
        s->set_range(min, max, def, step);
        s->set_value(value);
        s->set_on_change([this](double v) {
            reports.push_back(v);
            s->set_value(v);
        });
        w.show();
    }
    QWidget* track() { return s->findChild<QWidget*>("track"); }
    // Turns a fraction of the track's box into a point in the track's own coordinates, at mid
    // height. The box need not start at 0, hence b.left(). The int cast drops part of a pixel, so
    // the point can lie slightly left of the exact fraction.
    QPoint at(double fraction) {
        auto* t = static_cast<SliderTrack*>(track());
        const QRectF b = t->box();
        return QPoint(int(b.left() + fraction * b.width()), t->height() / 2);
    }
};
}  // namespace

TEST(SliderView, DragPastTheEndReportsTheMaximum) {
    SliderFixture f(0, 100, 100, 1, 50);
    auto* t = f.track();
    // The press alone already reports: a quarter of the way along 0 to 100 gives 25, the first
    // entry checked below.
    QTest::mousePress(t, Qt::LeftButton, {}, f.at(0.25));
    // Beyond the right edge and far below the slider: the grab keeps the drag going.
    QMouseEvent move(QEvent::MouseMove, QPointF(f.at(0.25).x() + 2000, 500),
                     t->mapToGlobal(QPointF(2000, 500)), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    // sendEvent hands the move straight to the track with no hit test, as a mouse grab would, so
    // the position may lie far outside the widget.
    QApplication::sendEvent(t, &move);
    QTest::mouseRelease(t, Qt::LeftButton, {}, QPoint(2000, 500));
    // Stops the test here if a report is missing, since front() and back() on an empty vector are
    // undefined.
    ASSERT_GE(f.reports.size(), 2u);
    EXPECT_EQ(f.reports.front(), 25);
    EXPECT_EQ(f.reports.back(), 100);
    // After the release moves do nothing.
    const auto n = f.reports.size();
    QMouseEvent later(QEvent::MouseMove, QPointF(f.at(0.1)), t->mapToGlobal(QPointF(f.at(0.1))),
                      Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(t, &later);
    EXPECT_EQ(f.reports.size(), n);
}

// The panels leave a dragged slider's value alone, as their model may lag behind the pointer:
// the handle and its number still follow the drag, and the owner's value shows after it.
TEST(SliderView, ADragFollowsThePointerWhenTheOwnerLeavesTheValueAlone) {
    SliderFixture f(0, 100, 100, 1, 50);
    std::vector<double> model;
    // Stands in for a panel whose model lags: it notes each value but writes nothing back while
    // the track is dragging. Any movement of value() during the drag must then come from the
    // slider itself.
    f.s->set_on_change([&](double v) {
        model.push_back(v);
        if (!f.s->track()->dragging()) f.s->set_value(v);
    });
    auto* t = f.track();
    QTest::mousePress(t, Qt::LeftButton, {}, f.at(0.2));
    ASSERT_EQ(model.size(), 1u);
    EXPECT_EQ(f.s->value(), model.back());
    for (double x : {0.3, 0.45, 0.6}) {
        QMouseEvent move(QEvent::MouseMove, QPointF(f.at(x)), t->mapToGlobal(QPointF(f.at(x))),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(t, &move);
        EXPECT_EQ(f.s->value(), model.back());
    }
    // One report from the press and one from each of the three moves.
    EXPECT_EQ(model.size(), 4u);
    // The drag ends near 60, above the starting 50, so the value really moved and did not just
    // match a model that stood still.
    EXPECT_GT(f.s->value(), 50);
    QTest::mouseRelease(t, Qt::LeftButton, {}, f.at(0.6));
    // A model that refused the last value shows its own once the drag is over.
    f.s->set_value(45);
    EXPECT_EQ(f.s->value(), 45);
}

TEST(SliderView, DoubleClickJumpsThenResets) {
    SliderFixture f(0, 100, 100, 1, 50);
    QTest::mouseDClick(f.track(), Qt::LeftButton, {}, f.at(0.3));
    ASSERT_FALSE(f.reports.empty());
    // The presses inside the double click may first report a value near 30, so only the last
    // report is checked: it must be the default, 100.
    EXPECT_EQ(f.reports.back(), 100);
    EXPECT_EQ(f.s->value(), 100);
}

TEST(SliderView, KeysStepAndShiftStepsTen) {
    SliderFixture f(0, 100, 0, 1, 40);
    f.track()->setFocus();
    QTest::keyClick(f.track(), Qt::Key_Right);
    QTest::keyClick(f.track(), Qt::Key_Right, Qt::ShiftModifier);
    QTest::keyClick(f.track(), Qt::Key_End);
    QTest::keyClick(f.track(), Qt::Key_End);  // already there: nothing
    // Right adds one step, 40 to 41; with Shift it adds ten, 41 to 51; End goes to 100. This
    // relies on the fixture setting each report back, as otherwise the second key would start from
    // 40 again.
    EXPECT_EQ(f.reports, (std::vector<double>{41, 51, 100}));
}

TEST(SliderView, ValueFieldTakesASumAndEscapeDropsIt) {
    SliderFixture f(0, 100, 0, 1, 30);
    auto* value = f.s->findChild<QWidget*>("value");
    QTest::mouseClick(value, Qt::LeftButton);
    // The line edit is looked for after the click on the value, as it is that click which opens
    // the field for typing.
    auto* edit = value->findChild<QLineEdit*>();
    ASSERT_TRUE(edit);
    EXPECT_EQ(edit->text(), "30");
    edit->selectAll();
    QTest::keyClicks(edit, "12+4");
    EXPECT_TRUE(f.reports.empty());  // typing alone reports nothing
    QTest::keyClick(edit, Qt::Key_Return);
    // The sum is worked out on Return and reported once, as 16, with no report for the single
    // characters.
    EXPECT_EQ(f.reports, std::vector<double>{16});
    QApplication::processEvents();

    QTest::mouseClick(value, Qt::LeftButton);
    // Looked up again after the second click, because the editor from the first round may not be
    // the one now open.
    edit = value->findChild<QLineEdit*>();
    ASSERT_TRUE(edit);
    edit->selectAll();
    QTest::keyClicks(edit, "99");
    QTest::keyClick(edit, Qt::Key_Escape);
    // Still the single 16 from before: Escape drops the typed 99 without a report, and the value
    // stays as it was.
    EXPECT_EQ(f.reports, std::vector<double>{16});
    EXPECT_EQ(f.s->value(), 16);
}

TEST(SliderView, ValueFieldCommitsOnFocusLossAndRefusesQuietly) {
    SliderFixture f(0, 100, 0, 5, 50);
    auto* value = f.s->findChild<QWidget*>("value");
    // A typed text and the value it should report, or nullopt where it is refused. The order
    // matters, as each row starts from the value the last one left: 13 rounds to 15 with step 5,
    // "*2" doubles that 15 to 30, and 250 is held to the maximum of 100.
    struct Row {
        const char* text;
        std::optional<double> report;
    } rows[] = {
        {"13", 15}, {"abc", std::nullopt}, {"*2", 30}, {"250", 100}, {"10/0", std::nullopt}};
    for (const auto& r : rows) {
        // Cleared for each row, so the list holds just what this one entry caused.
        f.reports.clear();
        QTest::mouseClick(value, Qt::LeftButton);
        auto* edit = value->findChild<QLineEdit*>();
        ASSERT_TRUE(edit);
        edit->selectAll();
        QTest::keyClicks(edit, r.text);
        const double before = f.s->value();
        // Moving the focus to the window's text field is what commits here; no Return is sent.
        f.w.field->setFocus();  // focus leaves the box
        QApplication::processEvents();
        if (r.report) {
            EXPECT_EQ(f.reports, std::vector<double>{*r.report}) << r.text;
        } else {
            EXPECT_TRUE(f.reports.empty()) << r.text;
            EXPECT_EQ(f.s->value(), before);
        }
        // The editor closes whether the text was taken or refused, so a bad entry never keeps it
        // open.
        EXPECT_FALSE(static_cast<SliderValueField*>(value)->is_open());
    }
}

TEST(SliderView, ResetButtonOnlyAwayFromTheDefault) {
    SliderFixture f(0, 100, 100, 1, 100);
    auto* reset = f.s->findChild<QWidget*>("reset");
    // The value equals the default of 100, so there is nothing to reset. Setting 40 below makes
    // the button appear.
    EXPECT_FALSE(reset->isVisible());
    f.s->set_value(40);
    EXPECT_TRUE(reset->isVisible());
    QTest::mouseClick(reset, Qt::LeftButton);
    // The reset goes through the change handler like any other edit, so the owner learns of it.
    // The set_value(40) before it left no report.
    EXPECT_EQ(f.reports, std::vector<double>{100});
}

TEST(SegmentedView, PressReportsBeforeTheRelease) {
    Window w;
    auto* sc = w.add(new SegmentedControl("mode"));
    std::vector<std::size_t> reports;
    sc->set_options({{[] { return QStringLiteral("Simple"); }, {}, {}},
                     {[] { return QStringLiteral("Advanced"); }, {}, {}},
                     {[] { return QStringLiteral("Expert"); }, {}, {}}});
    sc->set_on_change([&](std::size_t i) {
        reports.push_back(i);
        sc->set_selected(i);
    });
    w.show();
    auto* second = sc->findChild<QWidget*>("segment-1");
    ASSERT_TRUE(second);
    // Press and release are sent apart to show that the press alone selects the segment and that
    // the release adds no second report.
    QTest::mousePress(second, Qt::LeftButton);
    EXPECT_EQ(reports, std::vector<std::size_t>{1});
    QTest::mouseRelease(second, Qt::LeftButton);
    EXPECT_EQ(reports, std::vector<std::size_t>{1});
    // The focus goes to the whole control and not to the pressed segment, so the keys below are
    // sent to sc.
    EXPECT_EQ(QApplication::focusWidget(), sc);
    // The selected segment reports nothing; keys move without wrapping; modifiers pass.
    QTest::mouseClick(second, Qt::LeftButton);
    QTest::keyClick(sc, Qt::Key_End);
    QTest::keyClick(sc, Qt::Key_Right);
    QTest::keyClick(sc, Qt::Key_Home, Qt::ControlModifier);
    QTest::keyClick(sc, Qt::Key_Home);
    // After the press gave 1, End moves on to 2, Right stops at the last segment, Ctrl+Home is
    // left alone and Home goes to 0. The click on the segment already selected adds nothing.
    EXPECT_EQ(reports, (std::vector<std::size_t>{1, 2, 0}));
    EXPECT_GE(sc->minimumSizeHint().width(), 152 + 2 * ring_room);
}

// A wrapping track as narrow as its widest segment asks no more width than that; its segments
// flow onto lines that they fill, and its height follows the lines.
TEST(SegmentedView, WrappedSegmentsFillTheirLinesInsideTheTrack) {
    Window w;
    auto* sc = w.add(new SegmentedControl("kinds"));
    const char* names[] = {"Rectangle", "Rounded rectangle", "Ellipse", "Polygon", "Line"};
    std::vector<SegmentOption> options;
    for (const char* n : names)
        options.push_back({[n] { return QString::fromLatin1(n); }, {}, "icons/square.svg"});
    sc->set_options(std::move(options));
    sc->set_wrap(true);
    // At 2000 px all five segments fit on one line, which gives the height of a single line to
    // compare with: 28 for the segment, 4 for the track and ring_room on both sides.
    const int one_line = sc->heightForWidth(2000);
    EXPECT_EQ(one_line, 28 + 4 + 2 * ring_room);
    EXPECT_EQ(sc->minimumSizeHint().width(), 70 + 4 + 2 * ring_room) << "the widest minimum";
    for (const int width : {280, 200, 120}) {
        w.root.resize(width + 40, 400);
        w.show();
        sc->setFixedWidth(width);
        QApplication::processEvents();
        // Solves the height for the number of lines. Lines are 28 px high with 2 px between them,
        // so n lines take 30n - 2 within the track; adding 2 and dividing by 30 gives n. Three
        // lines take 88, and (88 + 2) / 30 = 3.
        const int lines = (sc->heightForWidth(width) - 4 - 2 * ring_room + 2) / 30;
        EXPECT_GE(lines, 2) << width;
        // The division above drops any remainder, so the height is built up again from the line
        // count to show that it was exact.
        EXPECT_EQ(sc->heightForWidth(width), lines * 28 + (lines - 1) * 2 + 4 + 2 * ring_room);
        // Segments with the same top share a line, so the number of entries is the number of lines
        // really laid out, to be compared with the number worked out from the height.
        std::map<int, std::pair<int, int>> line_span;  // top: leftmost and rightmost x
        for (std::size_t i = 0; i < 5; ++i) {
            const QRect r = sc->segment(i)->geometry();
            EXPECT_GE(r.left(), ring_room + 2) << width << " " << names[i];
            // QRect::right() is the last column inside the rectangle, one less than left plus
            // width. With ring_room and 2 px kept free at the right, the last column allowed is
            // width - ring_room - 3.
            EXPECT_LE(r.right(), width - ring_room - 3) << width << " " << names[i];
            auto [it, fresh] = line_span.try_emplace(r.top(), r.left(), r.right());
            // try_emplace stores the span only for the first segment of a line; for later ones it
            // returns the existing entry, which these two lines then widen.
            it->second.first = std::min(it->second.first, r.left());
            it->second.second = std::max(it->second.second, r.right());
        }
        EXPECT_EQ(int(line_span.size()), lines) << width;
        for (const auto& [top, span] : line_span)
            EXPECT_GE(span.second, width - ring_room - 4) << width << ": a line ends at the edge";
    }
}

TEST(SectionView, ResetDoesNotFoldAndKeysToggle) {
    Window w;
    auto* s = w.add(new Section("layer-section"));
    int resets = 0;
    s->set_title([] { return QStringLiteral("Blending"); });
    s->set_on_reset([&] { ++resets; });
    s->add_child(new QWidget);
    w.show();
    EXPECT_TRUE(s->is_open());
    // The reset button belongs to the section, so its click must not also act as a click on the
    // header, which would fold it.
    QTest::mouseClick(s->findChild<QWidget*>("reset"), Qt::LeftButton);
    EXPECT_EQ(resets, 1);
    EXPECT_TRUE(s->is_open());
    QTest::mouseClick(s->findChild<QWidget*>("header"), Qt::LeftButton);
    EXPECT_FALSE(s->is_open());
    EXPECT_FALSE(s->body()->isVisible());
    s->header()->setFocus(Qt::TabFocusReason);
    // Sent while the section is folded, so a wrong reaction to Shift+Return would open it. Space
    // without a modifier then does.
    QTest::keyClick(s->header(), Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_FALSE(s->is_open());
    QTest::keyClick(s->header(), Qt::Key_Space);
    EXPECT_TRUE(s->is_open());
    // A given open state wins over the header's own.
    s->set_open(false);
    // After set_open the owner decides: the click no longer changes the state by itself, so the
    // section stays folded.
    QTest::mouseClick(s->findChild<QWidget*>("header"), Qt::LeftButton);
    EXPECT_FALSE(s->is_open());
}

TEST(FitLabelView, DecidesAtOnceOnResize) {
    test_app();
    FitLabel l("hint");
    l.set_text("A fairly long hint that will not fit");
    // The limit itself still counts as wide enough: at 80 px the text is shortened but shown, at
    // 60 px it is hidden.
    l.set_hide_below(80.0f);
    l.resize(1000, 20);
    // Shown before the further resizes, because Qt delivers a resize event at once only to a
    // visible widget and holds it back for a hidden one. The flags are read right after resize()
    // with no event processing between.
    l.show();
    EXPECT_FALSE(l.flags().overflowing);
    EXPECT_FALSE(l.tip_active());
    l.resize(80, 20);
    EXPECT_TRUE(l.flags().overflowing);
    EXPECT_FALSE(l.flags().hidden);
    EXPECT_TRUE(l.tip_active());
    // 0x2026 is the single ellipsis character, not three full stops.
    EXPECT_TRUE(l.shown_text().endsWith(QChar(0x2026)));
    l.resize(60, 20);
    EXPECT_TRUE(l.flags().hidden);
    // The tip belongs to text that is shortened yet visible; once the label hides, its tip goes
    // too.
    EXPECT_FALSE(l.tip_active());
    EXPECT_TRUE(l.shown_text().isEmpty());
    EXPECT_EQ(l.minimumSizeHint().width(), 20);
}

// The description takes the full width up to 320 px, centred, and is as high as its wrapped
// lines: laid out at its size hint instead, the last line was cut.
TEST(EmptyStateView, DescriptionTakesItsWidthAndAllItsLines) {
    // A window width and the width the description should get in it. At 240 px, 20 px of padding
    // on each side leave 200; at 600 px the limit of 320 applies instead.
    struct Case {
        const char* what;
        int window_width;
        int want_width;
    };
    const Case cases[] = {
        {"wide window: held to 320 px", 600, 320},
        {"narrow window: the window's width less the padding", 240, 200},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test_app();
        QWidget root;
        auto* col = new QVBoxLayout(&root);
        // Without this the layout's default margins would narrow the empty state, and the expected
        // widths would no longer follow from the window's width.
        col->setContentsMargins(0, 0, 0, 0);
        auto* empty = new EmptyState("layers-empty", QStringLiteral("icons/layers.svg"));
        empty->set_texts([] { return QStringLiteral("No layers yet"); },
                         [] {
                             return QStringLiteral(
                                 "Open a picture or add a layer to start; every layer you add "
                                 "shows here with its name and its thumbnail.");
                         });
        empty->set_action([] { return QStringLiteral("Add layer"); }, [] {});
        col->addWidget(empty);
        root.setFixedWidth(c.window_width);
        root.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&root));
        QApplication::processEvents();
        auto* description = empty->findChild<QLabel*>("description");
        ASSERT_NE(description, nullptr);
        EXPECT_EQ(description->width(), c.want_width);
        const int left = description->mapTo(empty, QPoint(0, 0)).x();
        // The description's middle is compared with the window's: at 600 px it starts at 140, and
        // 140 + 160 = 300. One pixel of play covers rounding when the free space is odd.
        EXPECT_NEAR(left + description->width() / 2.0, c.window_width / 2.0, 1);
        // heightForWidth gives the height the wrapped text needs at the width it really got, so
        // anything less would cut off a line.
        EXPECT_GE(description->height(), description->heightForWidth(description->width()));
        EXPECT_TRUE(empty->findChild<QWidget*>("layers-empty-action"));
    }
}
