// The inspector by object name: the edge drag and its limits, a release outside ending it, the
// tabs, Simple and Advanced adjustment buttons, a button adding its layer, and an added tab.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMouseEvent>
#include <QStackedWidget>
#include <QTest>

#include <QLabel>
#include <QLineEdit>
#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

#include "common/log.h"
#include "corvel_app/editor/editor.h"
#include "corvel_app/editor/handlers/inspector_handlers.h"
#include "corvel_app/editor/layer_edit_ops.h"
#include "corvel_app/editor/panels/qt/histogram_view.h"
#include "corvel_app/editor/panels/qt/inspector.h"
#include "corvel_app_ops/fixtures.h"
#include "l10n/l10n.h"
#include "picture_io/heic.h"
#include "records/doc_extra.h"
#include "records/saved_channels.h"
#include "support/manual_executor.h"
#include "support/panel_parts.h"
#include "support/widgets_test_app.h"
#include "ui/components/button.h"
#include "ui/components/fit_label.h"
#include "ui/components/section.h"
#include "ui/components/segmented.h"

namespace corvel_app::editor::panels::qt {
namespace inspector_test {
namespace {

// An editor with one 16 x 16 picture and an inspector that is its own window, 304 px wide. The
// application comes first because widgets need it, and owner stands after editor so that the
// inspector is destroyed before it.
struct Rig {
    QApplication& app = test_app();
    Inspector* view = nullptr;
    std::shared_ptr<Editor> editor = [this] {
        EditorServices s;
        // Captures this, so a Rig must not move. The pointer is null until the inspector is built,
        // and redraws before that are skipped.
        s.redraw = [this] {
            if (view) view->refresh();
        };
        return Editor::create(s);
    }();
    std::unique_ptr<Inspector> owner;
    int preference_writes = 0;

    explicit Rig(bool advanced = false) {
        raster::Document d = ops_test::document(16, 16);
        editor->add_document_tab(std::move(d), std::string("p"), std::nullopt);
        editor->preferences.shell_fields.advanced = advanced;
        // Stands in for the window's way of storing preferences: it applies the change at once and
        // counts it, so tests can tell one write from none or several.
        editor->set_preferences_change([this](const std::function<void(shell::Preferences&)>& f) {
            f(editor->preferences);
            ++preference_writes;
        });
        owner = std::make_unique<Inspector>(test_support::inspector_parts(editor));
        view = owner.get();
        view->resize(304, 800);
        view->show();
        view->refresh();
        QApplication::processEvents();
    }
    // Runs the clicks' deferred operations and drops the controls a rebuild replaced.
    static void settle() {
        // The order matters: clicks may run operations that rebuild a list, and the rebuild hands
        // the old controls to deleteLater. processEvents alone does not carry out those deletions,
        // so without the second call findChild could return a replaced control of the same name.
        QApplication::processEvents();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    template <class W = QWidget>
    W* find(const QString& name) {
        // Settles before searching, so the pointer is to the control that is current now. Fetch it
        // again after anything that rebuilds the list.
        settle();
        return view->findChild<W*>(name);
    }
    // A mouse event at x in the window (the inspector is the window here).
    static void send(QWidget* w, QEvent::Type type, int x, Qt::MouseButtons held) {
        // Window x is turned into the widget's own x, while y is fixed at 10 in both. Handlers
        // that read either position therefore see the same drag.
        const QPointF local(x - w->mapTo(w->window(), QPoint(0, 0)).x(), 10);
        const QPointF scene(x, 10);
        // A move carries no button of its own, only those held down. Press and release name the
        // left button, as Qt's own events do.
        QMouseEvent e(type, local, scene, w->mapToGlobal(local),
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held,
                      Qt::NoModifier);
        // Delivered straight to the widget and handled before the call returns, so the result can
        // be checked on the next line.
        QApplication::sendEvent(w, &e);
    }
    // Collects the buttons by name prefix and by isHidden, which tells whether a button itself was
    // hidden and does not depend on its page being the one shown.
    std::vector<QAbstractButton*> shown_adjustment_buttons() {
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        std::vector<QAbstractButton*> out;
        for (auto* b : find(QStringLiteral("adjust-tab"))->findChildren<QAbstractButton*>())
            if (b->objectName().startsWith(QStringLiteral("adj-")) && !b->isHidden())
                out.push_back(b);
        return out;
    }
};

// The panel lies right of its edge, so moving the edge left widens it: width = 304 + 3 - x. At x =
// -47 that is 354. At 400 it would be -93 and stops at 260, and at -900 it would be 1207 and stops
// at 560.
TEST(InspectorView, EdgeDragWidensWithinLimitsAndAReleaseAnywhereEndsIt) {
    Rig r;
    auto* edge = r.find(QStringLiteral("panel-edge"));
    ASSERT_NE(edge, nullptr);
    EXPECT_EQ(r.view->width(), 304);
    Rig::send(edge, QEvent::MouseButtonPress, 3, Qt::LeftButton);
    // The drag's state lives in the editor and not in the edge widget, so its start and end are
    // checked there.
    ASSERT_TRUE(r.editor->panels_view_part().panel_resize().has_value());
    Rig::send(edge, QEvent::MouseMove, -47, Qt::LeftButton);
    EXPECT_EQ(r.editor->preferences.panel_width, 354);
    EXPECT_EQ(r.view->width(), 354);
    // Each move is reckoned from where the drag started and not from the last width, so going past
    // one limit does not shift the moves after it.
    Rig::send(edge, QEvent::MouseMove, 400, Qt::LeftButton);
    EXPECT_EQ(r.editor->preferences.panel_width, 260);
    Rig::send(edge, QEvent::MouseMove, -900, Qt::LeftButton);
    EXPECT_EQ(r.editor->preferences.panel_width, 560);
    EXPECT_EQ(r.view->width(), 560);
    // Released far outside the panel: the grab brings the release to the edge all the same.
    Rig::send(edge, QEvent::MouseButtonRelease, -2000, Qt::NoButton);
    EXPECT_FALSE(r.editor->panels_view_part().panel_resize().has_value());
    // The count is taken after the release, so the check below catches a write by a move that
    // belongs to no drag.
    const int writes = r.preference_writes;
    Rig::send(edge, QEvent::MouseMove, 100, Qt::NoButton);
    EXPECT_EQ(r.preference_writes, writes);  // no drag, no write
    EXPECT_EQ(r.editor->preferences.panel_width, 560);
}

TEST(InspectorView, AReleaseBeyondTheLastMoveSetsTheWidthWhereTheEdgeWasLetGo) {
    // Under load the window system folds the last moves into the release: the drag stops at
    // the release's place, not at the last move heard.
    Rig r;
    auto* edge = r.find(QStringLiteral("panel-edge"));
    ASSERT_NE(edge, nullptr);
    Rig::send(edge, QEvent::MouseButtonPress, 3, Qt::LeftButton);
    Rig::send(edge, QEvent::MouseMove, -42, Qt::LeftButton);
    // 304 + 3 + 42 is 349. The release at -57 below adds the missing 15 and gives 364.
    EXPECT_EQ(r.editor->preferences.panel_width, 349);
    Rig::send(edge, QEvent::MouseButtonRelease, -57, Qt::NoButton);
    EXPECT_FALSE(r.editor->panels_view_part().panel_resize().has_value());
    EXPECT_EQ(r.editor->preferences.panel_width, 364);
    EXPECT_EQ(r.view->width(), 364);
}

// The window's preferences: a change is stored, then every observer hears of it, as the
// shell's road does.
struct WindowPreferences : PreferencesPort {
    shell::Preferences stored;
    std::vector<std::function<void()>> observers;
    shell::Preferences read() const override { return stored; }
    Subscription observe(std::function<void()> changed) override {
        // The observer is kept for the life of this object and the returned subscription is empty,
        // so nothing removes it. A test has to declare this before the editor, so that it is
        // destroyed after it.
        observers.push_back(std::move(changed));
        return {};
    }
    void change(const std::function<void(shell::Preferences&)>& f) {
        // The value is stored before anyone is told, because observers read the preferences again
        // through read().
        f(stored);
        for (const auto& o : observers) o();
    }
};

// Uses the full route of a preference change, from editor to port and back through the observers,
// which the Rig's simple callback leaves out.
TEST(InspectorView, EachMoveOfTheEdgeStoresTheWidthAndAnnouncesOnlyTheWidthOnce) {
    QApplication& app = test_app();
    (void)app;
    WindowPreferences prefs;
    int menus_built = 0;
    EditorServices s;
    // The editor takes its preferences from this port, so the width checked below is the stored
    // one and not the editor's own copy.
    s.preferences = &prefs;
    s.rebuild_menus = [&menus_built] { ++menus_built; };
    auto editor = Editor::create(s);
    editor->add_document_tab(ops_test::document(16, 16), std::string("p"), std::nullopt);
    editor->set_preferences_change([&prefs](const auto& f) { prefs.change(f); });
    Inspector view(test_support::inspector_parts(editor));
    view.resize(304, 800);
    view.show();
    std::vector<Change> heard;
    // There is no redraw service here, so the view follows the width only through these
    // announcements. A move that announced nothing would leave it at 304.
    const ChangeSignal::Token token = editor->changes().subscribe([&](const Change& c) {
        heard.push_back(c);
        view.refresh();
    });
    auto* edge = view.findChild<QWidget*>(QStringLiteral("panel-edge"));
    ASSERT_NE(edge, nullptr);
    Rig::send(edge, QEvent::MouseButtonPress, 3, Qt::LeftButton);
    // The press may announce and rebuild things of its own. Both records are emptied so that what
    // is counted comes from the three moves.
    heard.clear();
    menus_built = 0;
    // The three moves give widths of 314, 334 and 354.
    for (const int x : {-7, -27, -47}) {
        Rig::send(edge, QEvent::MouseMove, x, Qt::LeftButton);
        EXPECT_EQ(prefs.stored.panel_width, float(3 + 304 - x)) << x;
        EXPECT_EQ(view.width(), 3 + 304 - x) << x;
    }
    // One announcement a move, saying only that the width moved; the menus were built again
    // after every change of the preferences all the same.
    ASSERT_EQ(heard.size(), 3u);
    // Kinds must equal panel_width alone. Any further kind would make listeners redo work on every
    // move of the mouse.
    for (const Change& c : heard) EXPECT_EQ(c.kinds, ChangeKinds(ChangeKind::panel_width));
    EXPECT_EQ(menus_built, 3);
    // The canvas leaves this kind out of the changes it answers to, so dragging the edge does not
    // count as a change of the picture.
    EXPECT_FALSE(canvas_change_kinds.has(ChangeKind::panel_width));
}

// Preferences may hold a width outside 260..560. It is shown clamped, 100 as 260, and the stored
// number need not be corrected first.
TEST(InspectorView, AStoredWidthOutsideTheLimitsShowsClamped) {
    Rig r;
    r.editor->preferences.panel_width = 100;
    r.view->refresh();
    EXPECT_EQ(r.view->width(), 260);
    r.editor->preferences.panel_width = 900;
    // If the drag started from the stored 900, the first 340 px of movement towards a narrower
    // panel would show nothing.
    r.editor->panels_view_part().panel_resize_start(0);
    EXPECT_EQ(r.editor->panels_view_part().panel_resize()->start_width,
              560);  // a drag starts from the shown width
}

// The index chosen in the editor and the page shown in the stacked widget have to agree, so both
// are checked after a click.
TEST(InspectorView, TabsChooseThePageAndAnIndexPastThemTheLast) {
    Rig r;
    auto* body = r.find<QStackedWidget>(QStringLiteral("inspector-body"));
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->currentWidget()->objectName(), QStringLiteral("inspector-page-layers"));
    QTest::mouseClick(r.find(QStringLiteral("inspector-tabs-2")), Qt::LeftButton);
    EXPECT_EQ(r.editor->panels_view_part().side_panel_tab(), 2);
    EXPECT_EQ(body->currentWidget()->objectName(), QStringLiteral("inspector-page-history"));
    QTest::mouseClick(r.find(QStringLiteral("inspector-tabs-0")), Qt::LeftButton);
    EXPECT_EQ(body->currentWidget()->objectName(), QStringLiteral("inspector-page-adjust"));
    // Three tabs have indexes 0 to 2, so 5 ends at 2 and a number too high still leads to a real
    // page.
    r.editor->panels_view_part().select_inspector_tab(5);
    EXPECT_EQ(r.editor->panels_view_part().side_panel_tab(), 2);
}

// Two ways of leaving a control out in Simple mode: the further auto buttons exist but are hidden,
// while the further adjustment buttons are not created at all.
TEST(InspectorView, SimpleModeShowsEightButtonsAdvancedEighteenAndTheAutoRow) {
    Rig r;
    r.editor->panels_view_part().select_inspector_tab(0);
    ASSERT_NE(r.find(QStringLiteral("auto-improve")), nullptr);
    EXPECT_TRUE(r.find(QStringLiteral("auto-improve"))->isVisible());
    EXPECT_FALSE(r.find(QStringLiteral("auto-tone"))->isVisible());
    EXPECT_EQ(r.shown_adjustment_buttons().size(), 8u);
    // Null, not hidden, so code that looks up an Advanced button by name has to expect nothing in
    // Simple mode.
    EXPECT_EQ(r.find(QStringLiteral("adj-channel_mixer")), nullptr);

    // The preference is set directly, without an announcement, so the refresh has to notice the
    // new mode and rebuild the buttons.
    r.editor->preferences.shell_fields.advanced = true;
    r.view->refresh();
    EXPECT_EQ(r.shown_adjustment_buttons().size(), 18u);
    for (const char* id : {"auto-tone", "auto-contrast", "auto-color"})
        EXPECT_TRUE(r.find(QString::fromLatin1(id))->isVisible()) << id;
    EXPECT_NE(r.find(QStringLiteral("adj-Effects")), nullptr);
}

// The Rig sets up nothing of its own to receive the button's choice, so the click falls through to
// the editor, which adds the layer as one step.
TEST(InspectorView, AnAdjustmentButtonNobodyTakesAddsItsLayer) {
    Rig r;
    r.editor->panels_view_part().select_inspector_tab(0);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    auto* levels = r.find<QAbstractButton>(QStringLiteral("adj-levels"));
    ASSERT_NE(levels, nullptr);
    const std::size_t layers = r.editor->current_tab()->document().layers.size();
    QTest::mouseClick(levels, Qt::LeftButton);
    const auto& tab = *r.editor->current_tab();
    ASSERT_EQ(tab.document().layers.size(), layers + 1);
    EXPECT_EQ(tab.current_history_step().label, "Levels");
    // The last entry in the list is the topmost layer. The new one goes there and becomes active,
    // so its settings can be edited at once.
    const raster::Layer& top = tab.document().layers.back();
    EXPECT_EQ(tab.active_layer, top.id);
    EXPECT_TRUE(std::holds_alternative<raster::AdjustmentContent>(top.kind));
}

// The window may drop the editor while its inspector still stands (a click queued behind the
// close): the controls then touch nothing of it.
TEST(InspectorView, ControlsUsedAfterTheEditorHasGoneDoNothing) {
    // The controls are found while the editor still lives, and in Advanced mode. Afterwards the
    // same pointers are used without a new search.
    Rig r(true);
    r.editor->panels_view_part().select_inspector_tab(0);
    QAbstractButton* levels = r.find<QAbstractButton>(QStringLiteral("adj-levels"));
    QWidget* tab = r.find(QStringLiteral("inspector-tabs-2"));
    QWidget* edge = r.find(QStringLiteral("panel-edge"));
    ASSERT_TRUE(levels && tab && edge);
    const std::weak_ptr<Editor> weak = r.editor;
    r.editor.reset();
    // Proves that the Rig held the last strong reference. If the inspector or one of its callbacks
    // held another, the editor would still be alive and the clicks below would prove nothing.
    ASSERT_TRUE(weak.expired());

    // A list button, a tab and the whole edge drag each reach the editor by their own callback, so
    // each has to find out for itself that it has gone.
    QTest::mouseClick(levels, Qt::LeftButton);
    QTest::mouseClick(tab, Qt::LeftButton);
    Rig::send(edge, QEvent::MouseButtonPress, 3, Qt::LeftButton);
    Rig::send(edge, QEvent::MouseMove, -47, Qt::LeftButton);
    Rig::send(edge, QEvent::MouseButtonRelease, -47, Qt::NoButton);
    r.view->refresh();
    r.view->refresh_width();
    Rig::settle();
    // With the editor the drag would have given 354. The width stays because there is no drag
    // state left to follow.
    EXPECT_EQ(r.view->width(), 304);
}

// A tab added from outside is treated like the built-in ones: it gets a button named by its index,
// its page is built on demand by the given function, and its refresh runs.
TEST(InspectorView, AnAddedTabGetsTheNextIndexAndItsRefresh) {
    Rig r;
    int refreshed = 0;
    const std::size_t index = r.view->add_tab({"extra",
                                               [] { return QStringLiteral("Extra"); },
                                               {},
                                               {[](const PanelParts&, QWidget* parent) {
                                                    auto* w = new QWidget(parent);
                                                    w->setObjectName(QStringLiteral("extra-body"));
                                                    return w;
                                                },
                                                [&refreshed](QWidget*) { ++refreshed; }}});
    // The built-in tabs take 0 to 2, so the first added one is 3.
    EXPECT_EQ(index, 3u);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    auto* tab = r.find(QStringLiteral("inspector-tabs-3"));
    ASSERT_NE(tab, nullptr);
    QTest::mouseClick(tab, Qt::LeftButton);
    // The limit on tab indexes follows the number of tabs: 3 would have ended at 2 before this one
    // was added.
    EXPECT_EQ(r.editor->panels_view_part().side_panel_tab(), 3);
    EXPECT_GT(refreshed, 0);
    EXPECT_TRUE(r.find(QStringLiteral("extra-body"))->isVisible());
    // Sections are placed by the id of their tab. A known id gives true, an unknown one gives
    // false and adds nothing, so the caller has to check the result.
    EXPECT_TRUE(r.view->add_section(
        "layers", {[](const PanelParts&, QWidget* p) { return new QWidget(p); }, {}}));
    EXPECT_FALSE(r.view->add_section("nowhere", {}));
}

// Deleting is offered on the current row alone, and not on row 0, the picture as it was opened.
// The history brush can take any row as its source, row 0 included.
TEST(InspectorHistory, RowsGoBackAndOnlyTheCurrentRowPastStepZeroHasATrashButton) {
    Rig r;
    Editor::Tab& tab = *r.editor->current_tab();
    // Four commits on top of the opened picture make rows 0 to 4, with 4 the current one.
    for (int i = 0; i < 4; ++i)
        r.editor->commit_document("Step " + std::to_string(i), tab.document().shallow_clone(),
                                  {tab.active_layer, tab.selection}, std::nullopt);
    r.editor->panels_view_part().select_inspector_tab(2);
    ASSERT_NE(r.find(QStringLiteral("history-4")), nullptr);
    EXPECT_NE(r.find(QStringLiteral("history-delete-4")), nullptr);
    EXPECT_NE(r.find(QStringLiteral("history-brush-4")), nullptr);
    EXPECT_EQ(r.find(QStringLiteral("history-delete-3")), nullptr);
    QTest::mouseClick(r.find(QStringLiteral("history-3")), Qt::LeftButton);
    // The click's work is deferred, so events have to run before the current step is read. The
    // rows it replaces are deleted next, so the following search finds the new ones.
    QApplication::processEvents();
    EXPECT_EQ(tab.current_step, 3u);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QTest::mouseClick(r.find(QStringLiteral("history-0")), Qt::LeftButton);
    QApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(tab.current_step, 0u);
    EXPECT_NE(r.find(QStringLiteral("history-brush-0")), nullptr);
    EXPECT_EQ(r.find(QStringLiteral("history-delete-0")), nullptr);
}

// Follows a recording from start to saved action. The button's text is the user's only count of
// what has been recorded, and it has a singular and a plural form.
TEST(InspectorHistory, TheStopButtonCountsTheRecordedSteps) {
    Rig r;
    r.editor->panels_view_part().select_inspector_tab(2);
    QTest::mouseClick(r.find(QStringLiteral("action-record")), Qt::LeftButton);
    QApplication::processEvents();
    ASSERT_TRUE(r.editor->actions_part().recording().has_value());
    // Searches for the button again on each call, since a recorded step may rebuild the list. A
    // missing button gives an empty text, so the check fails with a readable message and no crash.
    const auto stop_text = [&r] {
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        auto* stop = r.find<QAbstractButton>(QStringLiteral("action-stop"));
        return stop ? stop->text() : QString();
    };
    r.editor->command_roads().auto_correct(0);
    EXPECT_EQ(stop_text(), QStringLiteral("Stop (1 step)"));
    r.editor->command_roads().auto_correct(1);
    EXPECT_EQ(stop_text(), QStringLiteral("Stop (2 steps)"));
    QTest::mouseClick(r.find(QStringLiteral("action-stop")), Qt::LeftButton);
    QApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(r.editor->actions_part().actions().size(), 1u);
    EXPECT_NE(r.find(QStringLiteral("action-play-0")), nullptr);
    // The name carries the action's index and then the step's. Step 1 of action 0 exists because
    // two corrections were recorded.
    EXPECT_NE(r.find(QStringLiteral("action-step-delete-0-1")), nullptr);
    auto* name = r.find(QStringLiteral("action-name-0"));
    ASSERT_NE(name, nullptr);
    // A double click on the name starts renaming, and the editor remembers which action it is by
    // index.
    QTest::mouseDClick(name, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(r.editor->actions_part().renaming(), 0u);
}

// A recorded Picture size says in the list whether it keeps the proportions, and which side,
// in the window's language, and the line stands whole in the 304 px inspector.
TEST(InspectorHistory, ARecordedPictureSizeSaysWhichSideItKeeps) {
    using actions::KeptSide;
    // Languages are given by number, and the texts show which is which: 0 is English, 1 German and
    // 2 French. Both sides and the case without a kept side are covered.
    const struct {
        std::uint8_t language;
        std::optional<KeptSide> kept;
        const char* text;
    } cases[] = {
        {0, KeptSide::width, "Picture size: 1200 px wide, proportions kept"},
        {0, KeptSide::height, "Picture size: 800 px high, proportions kept"},
        {0, std::nullopt, "Picture size 1200 × 800"},
        {1, KeptSide::width, "Bildgröße: 1200 px breit, Proportionen beibehalten"},
        {2, KeptSide::height, "Taille de l’image : 800 px de haut, proportions conservées"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Set before the Rig is built, so that each label is made in this language from the start.
        l10n::set_ui_language(c.language);
        Rig r;
        ActionsPart& part = r.editor->actions_part();
        part.start_recording();
        // The step is handed straight to the recording and not carried out, so the 16 x 16 picture
        // keeps its size and only the list changes.
        part.record_step(
            actions::step::ImageSize{1200, 800, raster::ResampleFilter::bicubic, c.kept});
        part.stop_recording();
        r.editor->panels_view_part().select_inspector_tab(2);
        r.view->refresh();
        auto* remove = r.find(QStringLiteral("action-step-delete-0-0"));
        ASSERT_NE(remove, nullptr);
        // The label has no name of its own. It is found through the delete button, which shares
        // its row.
        auto* label = remove->parentWidget()->findChild<QLabel*>();
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->text(), QString::fromUtf8(c.text));
        // The right end of the label in the inspector's coordinates. The longer German and French
        // lines are the ones likely to run past 304 px.
        const int right = label->mapTo(r.view, QPoint(label->width(), 0)).x();
        EXPECT_LE(right, r.view->width());
        // Whole: wrapped into the height it has, or as wide as its one line.
        if (label->wordWrap())
            EXPECT_GE(label->height(), label->heightForWidth(label->width()));
        else
            EXPECT_GE(label->width(), label->sizeHint().width());
        // A long line must not push the delete button out of the panel either.
        EXPECT_LE(remove->mapTo(r.view, QPoint(remove->width(), 0)).x(), r.view->width());
    }
    // Back to English for the tests that run afterwards.
    l10n::set_ui_language(0);
}

// Folds are kept as bits in one number, with the Actions section at bit 6. Folding has to set that
// bit and leave the rest alone: 32 becomes 96, and unfolding gives 32 again.
TEST(InspectorHistory, TheActionsFoldIsAPreference) {
    Rig r;
    r.editor->panels_view_part().select_inspector_tab(2);
    auto* actions = r.find<ui::components::Section>(QStringLiteral("actions"));
    ASSERT_NE(actions, nullptr);
    EXPECT_TRUE(actions->is_open());
    const std::uint32_t others = 1u << 5;  // another section's fold stays as it is
    r.editor->preferences.folded = others;
    QTest::mouseClick(actions->header(), Qt::LeftButton);
    Rig::settle();
    EXPECT_EQ(r.editor->preferences.folded, others | (1u << 6));
    // One click is one write. A second could come from the refresh setting the section's state and
    // being taken for a click.
    EXPECT_EQ(r.preference_writes, 1);
    EXPECT_FALSE(actions->is_open());
    EXPECT_FALSE(actions->body()->isVisible());

    // A window built afterwards (as at the next start) shows it folded.
    Inspector second(test_support::inspector_parts(r.editor));
    second.resize(304, 800);
    second.show();
    second.refresh();
    Rig::settle();
    // Searched for in the second inspector, since r.find looks only in the first.
    auto* again = second.findChild<ui::components::Section*>(QStringLiteral("actions"));
    ASSERT_NE(again, nullptr);
    EXPECT_FALSE(again->is_open());

    QTest::mouseClick(actions->header(), Qt::LeftButton);
    Rig::settle();
    EXPECT_EQ(r.editor->preferences.folded, others);
    EXPECT_TRUE(actions->is_open());
}

// The number of segments follows what this machine can encode, so the test asks the same function
// and does not expect a fixed number.
TEST(InspectorHistory, BatchFormatOffersFiveOrSixSegments) {
    Rig r;
    r.editor->panels_view_part().select_inspector_tab(2);
    auto* formats = r.find<ui::components::SegmentedControl>(QStringLiteral("batch-format"));
    ASSERT_NE(formats, nullptr);
    EXPECT_EQ(formats->count(), picture_io::heic_encoding_available() ? 6u : 5u);
    // In the 304 px inspector every name is drawn whole, and the track lies inside the row.
    Rig::settle();
    const QWidget* row = r.find<QWidget>(QStringLiteral("batch-format-row"));
    ASSERT_NE(row, nullptr);
    for (std::size_t i = 0; i < formats->count(); ++i) {
        const auto* label = formats->segment(i)->findChild<ui::components::FitLabel*>();
        ASSERT_NE(label, nullptr);
        // FitLabel may draw less than its full text when space is short. Equal texts mean that no
        // name was cut.
        EXPECT_EQ(label->shown_text(), label->text()) << i;
        const QWidget* seg = formats->segment(i);
        EXPECT_GE(seg->mapTo(row, QPoint(0, 0)).x(), 0) << i;
        EXPECT_LE(seg->mapTo(row, QPoint(seg->width(), 0)).x(), row->width()) << i;
    }
    // The segment's index is used as the export format's number, so the two orders have to stay
    // the same.
    QTest::mouseClick(formats->segment(2), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(r.editor->files_part().folder_run_format(), picture_io::ExportFormat(2));
}

// An editor whose background jobs wait for `executor`, redrawing `view` once it is set.
std::shared_ptr<Editor> editor_on(tasks::ManualExecutor& executor, Inspector*& view) {
    EditorServices s;
    s.executor = &executor;
    s.redraw = [&view] {
        if (view) view->refresh();
    };
    auto editor = Editor::create(s);
    // Makes sure the application exists before the caller builds its first widget.
    test_app();
    return editor;
}

// The histogram is computed in the background and only while its tab is shown. Until the job ends
// the numbers are hidden, so that no old or empty count is read as the result.
TEST(InspectorHistogram, TheAdjustTabShowsTheEmptyBoxUntilItsJobEnds) {
    tasks::ManualExecutor executor;
    Inspector* view = nullptr;
    auto editor = editor_on(executor, view);
    raster::Document d = ops_test::document(8, 8);
    ops_test::add_pixel_layer(
        d, ops_test::image_with(raster::ColourMode::rgb, {0, 0, 8, 8}, {1, 1, 1, 1}));
    editor->add_document_tab(std::move(d), std::string("p"), std::nullopt);
    Inspector inspector(test_support::inspector_parts(editor));
    // Set once the inspector is complete, so that no redraw can reach it half built.
    view = &inspector;
    inspector.show();
    auto* histogram =
        static_cast<HistogramView*>(inspector.findChild<QWidget*>(QStringLiteral("histogram")));
    ASSERT_NE(histogram, nullptr);
    EXPECT_FALSE(histogram->state().running);  // the Layers tab shows: nothing is computed
    editor->panels_view_part().select_inspector_tab(0);
    // Choosing the tab starts the job. It stays running until the executor is drained, which gives
    // the test a fixed moment to look at the waiting state.
    EXPECT_TRUE(histogram->state().running);
    auto* pixels = inspector.findChild<QLabel*>(QStringLiteral("histogram-pixels"));
    ASSERT_NE(pixels, nullptr);
    EXPECT_FALSE(pixels->isVisible());
    // Runs the waiting job here and now. Its result then reaches the labels through the editor's
    // redraw.
    executor.drain();
    EXPECT_TRUE(pixels->isVisible());
    // The layer covers 8 x 8 pixels, so 64 are counted, and full white in every channel makes the
    // average 255.
    EXPECT_EQ(pixels->text(), QStringLiteral("64 pixels"));
    EXPECT_EQ(inspector.findChild<QLabel*>(QStringLiteral("histogram-average"))->text(),
              QStringLiteral("Average 255"));
    // The inspector is destroyed before the editor, being declared later. Clearing the pointer
    // first keeps a late redraw from reaching it.
    view = nullptr;
}

// The scripts click what the trace places: a histogram landing after the page was traced
// places its pixel count too, with no other change to bring it.
TEST(InspectorHistogram, ASecondPicturesHistogramLandingLateIsTraced) {
    tasks::ManualExecutor executor;
    Inspector* view = nullptr;
    auto editor = editor_on(executor, view);
    editor->add_document_tab(ops_test::document(8, 8), std::string("first"), std::nullopt);
    Inspector inspector(test_support::inspector_parts(editor));
    view = &inspector;
    inspector.show();
    // 4 x 4 against the first picture's 8 x 8, so the count of 16 can come only from the second
    // picture.
    raster::Document d = ops_test::document(4, 4);
    ops_test::add_pixel_layer(
        d, ops_test::image_with(raster::ColourMode::rgb, {0, 0, 4, 4}, {1, 1, 1, 1}));
    editor->add_document_tab(std::move(d), std::string("second"), std::nullopt);
    executor.drain();  // the row pictures land first, and bring no trace afterwards
    QTest::qWait(300);
    // The sink may be called from another thread, so the list is guarded. Each message is copied,
    // because a string_view need not outlive the call.
    std::mutex lock;
    std::vector<std::string> traced;
    common::set_log_sink([&](common::LogLevel, std::string_view, std::string_view m) {
        std::lock_guard<std::mutex> hold(lock);
        traced.emplace_back(m);
    });
    editor->panels_view_part().select_inspector_tab(0);
    QTest::qWait(300);  // the page is traced while its job still waits
    // The histogram's result is the only thing that changes now, so a trace of the pixel count has
    // to be caused by it.
    executor.drain();
    QTest::qWait(300);
    // The sink holds references to the local list and lock, so it is taken out before the test
    // returns.
    common::set_log_sink({});
    auto* pixels = inspector.findChild<QLabel*>(QStringLiteral("histogram-pixels"));
    ASSERT_NE(pixels, nullptr);
    EXPECT_TRUE(pixels->isVisible());
    EXPECT_EQ(pixels->text(), QStringLiteral("16 pixels"));
    EXPECT_TRUE(std::any_of(traced.begin(), traced.end(), [](const std::string& l) {
        // The space after the name ends it, so a control whose name merely starts the same does
        // not match.
        return l.starts_with("control histogram-pixels ");
    }));
    view = nullptr;
}

// Load and delete need a single channel to work on. The composite of a colour picture is not one,
// so both are off while it is chosen.
TEST(InspectorChannels, LoadIsOffOnTheCompositeAndOnForAChannel) {
    Rig r;
    r.editor->panels_view_part().show_layers_view(1);
    r.view->refresh();
    auto* load = r.find<QAbstractButton>(QStringLiteral("channel-load"));
    ASSERT_NE(load, nullptr);
    ASSERT_NE(r.find(QStringLiteral("channels-all")), nullptr);
    EXPECT_FALSE(load->isEnabled());
    EXPECT_FALSE(r.find<QAbstractButton>(QStringLiteral("channel-delete"))->isEnabled());
    QTest::mouseClick(r.find(QStringLiteral("channels-c1")), Qt::LeftButton);
    Rig::settle();
    // The chosen channel belongs to the picture's tab and counts from zero, so row c1 is channel
    // 1. The composite is stored as no channel at all, as the check further down shows.
    EXPECT_EQ(r.editor->canvas_view().tab_views().of(r.editor->current_tab()->id).viewed_channel,
              1u);
    // The button is looked up again, since choosing a row may have rebuilt the toolbar that load
    // pointed into.
    EXPECT_TRUE(r.find<QAbstractButton>(QStringLiteral("channel-load"))->isEnabled());
    EXPECT_TRUE(r.find(QStringLiteral("channels-c1"))->property("selected").toBool());
    QTest::mouseClick(r.find(QStringLiteral("channels-all")), Qt::LeftButton);
    Rig::settle();
    EXPECT_FALSE(r.editor->canvas_view()
                     .tab_views()
                     .of(r.editor->current_tab()->id)
                     .viewed_channel.has_value());
    EXPECT_FALSE(r.find<QAbstractButton>(QStringLiteral("channel-load"))->isEnabled());
}

// The picture's colour model decides the number of rows, their names and whether a composite comes
// first.
TEST(InspectorChannels, TheRowsFollowThePicturesColourModel) {
    struct Case {
        raster::ColourMode mode;
        const char* composite;  // none: a one-channel picture lists no composite
        std::vector<const char*> channels;
    };
    const Case cases[] = {
        {raster::ColourMode::rgb, "All colours (RGB)", {"Red", "Green", "Blue"}},
        {raster::ColourMode::cmyk, "All inks (CMYK)", {"Cyan", "Magenta", "Yellow", "Black"}},
        {raster::ColourMode::lab, "All channels", {"Lightness", "a", "b"}},
        {raster::ColourMode::gray, nullptr, {"Grey"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.mode));
        Rig r;
        // The Rig already has an RGB picture open. This second one becomes the current tab, and
        // the rows have to follow it.
        r.editor->add_document_tab(ops_test::document(16, 16, c.mode), std::string("m"),
                                   std::nullopt);
        r.editor->panels_view_part().show_layers_view(1);
        r.view->refresh();
        const auto label = [&r](const QString& id) {
            QWidget* w = r.find(id);
            // A missing row gives a text that no row has, so the comparison fails and names the
            // case without touching a null widget.
            return w ? w->property("label").toString() : QStringLiteral("(none)");
        };
        if (c.composite) {
            EXPECT_EQ(label(QStringLiteral("channels-all")), QString::fromUtf8(c.composite));
            EXPECT_EQ(r.find(QStringLiteral("channels-all"))->property("icon").toString(),
                      QStringLiteral("icons/palette.svg"));
        } else
            EXPECT_EQ(r.find(QStringLiteral("channels-all")), nullptr);
        for (std::size_t i = 0; i < c.channels.size(); ++i)
            EXPECT_EQ(label(QStringLiteral("channels-c%1").arg(i)),
                      QString::fromUtf8(c.channels[i]));
        // The index just past the last channel must have no row. For RGB that is c3, which rules
        // out a row left over from a picture with more channels.
        EXPECT_EQ(r.find(QStringLiteral("channels-c%1").arg(c.channels.size())), nullptr);
        EXPECT_EQ(r.find(QStringLiteral("channels-c0"))->property("icon").toString(),
                  QStringLiteral("icons/contrast.svg"));
        // A one-channel picture loads its channel; elsewhere the composite loads nothing.
        EXPECT_EQ(r.find<QAbstractButton>(QStringLiteral("channel-load"))->isEnabled(),
                  c.composite == nullptr);
    }
}

TEST(InspectorChannels, ASavedSelectionIsRenamedInPlace) {
    Rig r;
    Editor::Tab& tab = *r.editor->current_tab();
    raster::Document d = tab.document().shallow_clone();
    // The mask holds one byte per pixel of the picture, 16 x 16 = 256, all fully selected.
    ASSERT_TRUE(
        records::write_saved_channels(
            d, {records::make_saved_channel("Old", 16, 16, std::vector<std::uint8_t>(256, 255))})
            .ok());
    // Committed as a step, so the renaming below works on a saved selection that is part of the
    // history.
    r.editor->commit_document("Keep", std::move(d), {tab.active_layer, tab.selection},
                              std::nullopt);
    r.editor->panels_view_part().show_layers_view(1);
    r.view->refresh();
    QWidget* row = r.find(QStringLiteral("channels-a0"));
    ASSERT_NE(row, nullptr);
    // A double click puts a line edit in the row's place, and Return stores the name.
    QTest::mouseDClick(row, Qt::LeftButton);
    auto* field = r.find<QLineEdit>(QStringLiteral("channels-renaming"));
    ASSERT_NE(field, nullptr);
    // Without selecting everything first, the typed name could be added to "Old" and not replace
    // it.
    field->selectAll();
    QTest::keyClicks(field, QStringLiteral("Sky"));
    QTest::keyClick(field, Qt::Key_Return);
    Rig::settle();
    // Read back from the document and not from the row, which proves that the new name was stored
    // and that no second entry was made.
    const auto saved = records::read_saved_channels(tab.document().kept_resources);
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0].name, "Sky");
    EXPECT_EQ(tab.current_history_step().label, "Rename saved selection");
}

// With no paths to list, the Paths view offers the tool that draws one. The views share one place,
// so the channels have to be hidden meanwhile.
TEST(InspectorChannels, NoPathsOffersThePen) {
    Rig r;
    r.editor->panels_view_part().show_layers_view(2);
    r.view->refresh();
    auto* action = r.find<QAbstractButton>(QStringLiteral("no-paths-action"));
    ASSERT_NE(action, nullptr);
    EXPECT_TRUE(action->isVisible());
    EXPECT_FALSE(r.find(QStringLiteral("channels-view"))->isVisible());
    QTest::mouseClick(action, Qt::LeftButton);
    Rig::settle();
    EXPECT_EQ(r.editor->tool_state().tool(), Tool::pen);
}

// Takes one path through its life: drawn as the work path, saved, renamed, deleted and brought
// back. After each step both the document and the history label are checked.
TEST(InspectorPaths, TheButtonsKeepRenameAndDeleteAPath) {
    Rig r;
    Editor::Tab& tab = *r.editor->current_tab();
    // Reads the document again on each call and returns a copy, so a check never looks at the
    // state from before a click.
    const auto extra = [&tab] { return records::doc_extra(tab.document()); };
    r.editor->panels_view_part().select_inspector_tab(1);
    // The layers panel's switch brings the whole window along, the Paths view included.
    auto* views = r.find(QStringLiteral("layers-view"));
    ASSERT_NE(views, nullptr);
    QTest::mouseClick(views->findChild<QWidget*>(QStringLiteral("segment-2")), Qt::LeftButton);
    Rig::settle();
    // The click went to the layers panel's own switch. The editor's value shows that the choice is
    // shared and not kept in that widget.
    EXPECT_EQ(r.editor->panels_view_part().layers_view(), 2);
    // Without a path only the empty state shows.
    EXPECT_TRUE(r.find(QStringLiteral("no-paths"))->isVisible());
    EXPECT_FALSE(r.find(QStringLiteral("paths-toolbar"))->isVisible());
    EXPECT_FALSE(r.find(QStringLiteral("paths-actions"))->isVisible());

    raster::Document d = tab.document().shallow_clone();
    records::DocExtra e;
    // A closed triangle with corners (2,2), (12,2) and (12,12), which lies inside the 16 x 16
    // picture.
    e.work_path = "M2,2 L12,2 L12,12 Z";
    ASSERT_TRUE(records::store_doc_extra(d, e));
    r.editor->commit_document("Draw", std::move(d), {tab.active_layer, tab.selection},
                              std::nullopt);
    r.view->refresh();
    EXPECT_FALSE(r.find(QStringLiteral("no-paths"))->isVisible());
    ASSERT_NE(r.find(QStringLiteral("paths-work")), nullptr);
    // The work path is chosen without a click, so the buttons that act on a path can be used at
    // once. Making a path from the selection stays off, as nothing is selected.
    EXPECT_TRUE(r.find(QStringLiteral("paths-work"))->property("selected").toBool());
    EXPECT_TRUE(r.find<QAbstractButton>(QStringLiteral("paths-select"))->isEnabled());
    EXPECT_FALSE(r.find<QAbstractButton>(QStringLiteral("paths-from-selection"))->isEnabled());
    // Asserts that the button exists and is enabled before clicking, since a click on a disabled
    // button would do nothing. An ASSERT in here leaves only the lambda, so the test itself goes
    // on.
    const auto click = [&r](const char* id) {
        auto* b = r.find<QAbstractButton>(QLatin1String(id));
        ASSERT_NE(b, nullptr) << id;
        ASSERT_TRUE(b->isEnabled()) << id;
        QTest::mouseClick(b, Qt::LeftButton);
        Rig::settle();
    };

    click("path-save");
    // Saving moves the path: it appears in the list and the work path is gone. With nothing left
    // to save, the button turns off.
    ASSERT_EQ(extra().paths.size(), 1u);
    EXPECT_FALSE(extra().work_path);
    EXPECT_EQ(tab.current_history_step().label, "Save path");
    EXPECT_EQ(r.find(QStringLiteral("paths-work")), nullptr);
    EXPECT_FALSE(r.find<QAbstractButton>(QStringLiteral("path-save"))->isEnabled());

    QTest::mouseDClick(r.find(QStringLiteral("paths-p0")), Qt::LeftButton);
    // Paths are renamed through a field with the same object name as the one for saved selections.
    auto* field = r.find<QLineEdit>(QStringLiteral("channels-renaming"));
    ASSERT_NE(field, nullptr);
    field->selectAll();
    QTest::keyClicks(field, QStringLiteral("Outline of the roof"));
    QTest::keyClick(field, Qt::Key_Return);
    Rig::settle();
    ASSERT_EQ(extra().paths.size(), 1u);
    EXPECT_EQ(extra().paths[0].name, "Outline of the roof");
    EXPECT_EQ(tab.current_history_step().label, "Rename path");

    click("path-new");
    ASSERT_EQ(extra().paths.size(), 2u);
    EXPECT_EQ(tab.current_history_step().label, "New path");

    // Delete takes the chosen saved path; undo brings it back.
    QTest::mouseClick(r.find(QStringLiteral("paths-p0")), Qt::LeftButton);
    Rig::settle();
    click("path-delete");
    ASSERT_EQ(extra().paths.size(), 1u);
    EXPECT_NE(extra().paths[0].name, "Outline of the roof");
    EXPECT_EQ(tab.current_history_step().label, "Delete path");
    r.editor->undo_redo(true, r.editor->now());
    r.view->refresh();
    ASSERT_EQ(extra().paths.size(), 2u);
    // Undo puts the path back at index 0, its old place, and not at the end. Row p1 then belongs
    // to the other path again.
    EXPECT_EQ(extra().paths[0].name, "Outline of the roof");
    ASSERT_NE(r.find(QStringLiteral("paths-p1")), nullptr);
}

}  // namespace
}  // namespace inspector_test
}  // namespace corvel_app::editor::panels::qt
