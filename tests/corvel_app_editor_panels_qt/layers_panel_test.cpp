// The layers panel and the document tabs by object name: renaming in place, the row toggles,
// the mix mode menu, Simple and Advanced controls, a refused clip, the effects badge's sheet,
// the picture's section, and closing an inactive tab.
#include <gtest/gtest.h>

#include <QApplication>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include "corvel_app/actions/replay.h"
#include "corvel_app/editor/adjustments.h"
#include "corvel_app/editor/handlers/layer_handlers.h"
#include "corvel_app/editor/layer_queue_part.h"
#include "corvel_app/editor/panels/qt/check_row.h"
#include "corvel_app/editor/panels/qt/layers_panel.h"
#include "corvel_app/editor/sheets/open_sheet.h"
#include "corvel_app/editor/sheets/qt/sheet_host.h"
#include "corvel_app/editor/sheets/sheet.h"
#include "corvel_app/ops/layer_tree.h"
#include "corvel_app_editor_panels_qt/language_switch.h"
#include "corvel_app_ops/fixtures.h"
#include "l10n/l10n.h"
#include "l10n/layers_panel_texts.h"
#include "l10n/menu_texts.h"
#include "raster/blend_mode.h"
#include "records/layer_extra.h"
#include "support/editor_fakes.h"
#include "support/panel_parts.h"
#include "support/widgets_test_app.h"
#include "ui/components/layers.h"
#include "ui/components/menu.h"
#include "ui/components/popover.h"
#include "ui/components/section.h"
#include "ui/components/slider.h"
#include "ui/components/tabs.h"
#include "ui/components/tooltip.h"

namespace corvel_app::editor::panels::qt {
namespace layers_panel_test {
namespace {

using test_support::FakeToasts;

// Drives the layers panel and the tab strip with synthetic mouse, key, hover and tooltip events
// sent to widgets found by object name, then checks the widgets and, for the panel, the editor's
// document, steps and preferences. Most tests build a Rig, which puts a small layer tree into an
// editor and shows a panel on it. The editor's redraw service is wired to the panel's refresh(),
// while tests that write a tab's state directly call refresh() themselves. Changes that go through
// the editor's queue need the event loop to run before they are checked. The UI language is shared
// by the whole process, so a test that changes it sets it back at its end.
raster::Layer pixel(std::uint32_t id) {
    // The name is derived from the id, so pixel(2) is "Layer 2". The rename test and the eye's
    // accessible name "Hide: Layer 1" depend on this wording.
    return raster::Layer::make(
        id, "Layer " + std::to_string(id),
        raster::PixelContent{raster::TiledImage::new_layer_image(
            ops_test::pool(), raster::ColourMode::rgb, raster::SampleDepth::u8)});
}

// Member order matters here. Members are destroyed in reverse, so the panel goes before the editor
// it shows, and the toasts outlive the Rig's hold on the editor that was given their address. The
// callbacks capture this, so a Rig has to stay where it was built.
struct Rig {
    // Comes first so that the application object exists before any widget is made, which Qt
    // requires.
    QApplication& app = test_app();
    FakeToasts toasts;
    // Plain pointer to the panel that owner holds. It stays null while the constructor adds the
    // document and sets the active layer, so a redraw asked for in that time does nothing.
    LayersPanel* panel = nullptr;
    // Built in a member initializer, before the constructor's body runs, because the body already
    // fills the editor. This is meant to be the only lasting strong reference: the test of clicks
    // after the editor's end resets it and expects the editor to be gone.
    std::shared_ptr<Editor> editor = [this] {
        EditorServices s;
        s.toasts = &toasts;
        s.redraw = [this] {
            if (panel) panel->refresh();
        };
        return Editor::create(s);
    }();
    std::unique_ptr<LayersPanel> owner;

    // Bottom to top: 1, 2, group 3 holding 4.
    explicit Rig(bool advanced = false, std::uint32_t active = 2) {
        // The tree uses ids 1 to 4, so next_layer_id is set to 5 and a layer added later does not
        // take an id already in use.
        raster::Document d = ops_test::document(32, 32);
        d.layers.push_back(pixel(1));
        d.layers.push_back(pixel(2));
        raster::LayerList inner;
        inner.push_back(pixel(4));
        d.layers.push_back(
            raster::Layer::make(3, "Group", raster::GroupContent{std::move(inner), true}));
        d.next_layer_id = 5;
        // The new tab starts with one step. In the tests on a fresh Rig, a step count of 1
        // therefore means that nothing was changed and 2 means one edit.
        editor->add_document_tab(std::move(d), std::string("p"), std::nullopt);
        // Set before the panel is built, so its first refresh already sees the Simple or Advanced
        // choice and the wanted active layer.
        editor->preferences.shell_fields.advanced = advanced;
        editor->set_active_layer(active);
        owner = std::make_unique<LayersPanel>(test_support::panel_parts(editor));
        panel = owner.get();
        panel->resize(304, 700);
        panel->show();
        panel->refresh();
        // Delivers the pending show and layout events, so that tests can read widths, positions
        // and visibility straight after construction.
        QApplication::processEvents();
    }
    Editor::Tab& tab() { return *editor->current_tab(); }
    // Searches all descendants of the given widget, or of the panel when none is given, and
    // returns null when no widget has both the name and the type W. Names such as "visible" and
    // "lock" repeat in every layer row, so those lookups must pass the row as the second argument.
    template <class W = QWidget>
    W* find(const QString& name, QWidget* in = nullptr) {
        return (in ? in : static_cast<QWidget*>(panel))->findChild<W*>(name);
    }
};

TEST(LayersPanelView, DoubleClickRenamesEnterCommitsEscapeDrops) {
    Rig r;
    QWidget* row = r.find(QStringLiteral("layers-2"));
    ASSERT_NE(row, nullptr);
    QTest::mouseDClick(row, Qt::LeftButton, {}, QPoint(120, 20));
    auto* input = r.find<QLineEdit>(QStringLiteral("layers-renaming"));
    ASSERT_NE(input, nullptr);
    EXPECT_EQ(input->text(), QStringLiteral("Layer 2"));
    // The field opens with the old name in it. Selecting everything makes the typed text replace
    // it, and the spaces around "Sky" check that the name is trimmed on commit.
    input->selectAll();
    QTest::keyClicks(input, QStringLiteral("  Sky  "));
    QTest::keyClick(input, Qt::Key_Return);
    QApplication::processEvents();
    // One step from opening the document plus one for the rename. This is an ASSERT because back()
    // on the next line needs a step to read.
    ASSERT_EQ(r.tab().steps.size(), 2u);
    EXPECT_EQ(r.tab().steps.back().label, "Rename layer");
    EXPECT_EQ(find_layer_by_id(r.tab().document(), 2)->name, "Sky");

    // The row is looked up again instead of reusing the pointer from above, so the test does not
    // depend on row widgets surviving the refresh that follows a commit.
    QTest::mouseDClick(r.find(QStringLiteral("layers-2")), Qt::LeftButton, {}, QPoint(120, 20));
    input = r.find<QLineEdit>(QStringLiteral("layers-renaming"));
    ASSERT_NE(input, nullptr);
    QTest::keyClicks(input, QStringLiteral("x"));
    QTest::keyClick(input, Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_EQ(r.tab().steps.size(), 2u) << "Escape makes no step";
    EXPECT_EQ(find_layer_by_id(r.tab().document(), 2)->name, "Sky");
}

TEST(LayersPanelView, TogglesShowOnHoverAndAnswerEnterNotShiftEnter) {
    Rig r;
    QWidget* row = r.find(QStringLiteral("layers-1"));
    QWidget* eye = r.find(QStringLiteral("visible"), row);
    QWidget* lock = r.find(QStringLiteral("lock"), row);
    ASSERT_TRUE(eye && lock);
    // "drawn" is a dynamic property, and one that was never set also reads as false. The checks
    // after the hover event, which expect true, are what prove that the toggles really keep it.
    EXPECT_FALSE(eye->property("drawn").toBool());
    EXPECT_FALSE(lock->property("drawn").toBool());
    // Sent straight to the row, so the result does not depend on where the real pointer is.
    // sendEvent delivers at once, and the properties can be read without running the event loop.
    QEvent enter(QEvent::HoverEnter);
    QApplication::sendEvent(row, &enter);
    EXPECT_TRUE(eye->property("drawn").toBool());
    EXPECT_TRUE(lock->property("drawn").toBool());
    EXPECT_EQ(eye->accessibleName(), QStringLiteral("Hide: Layer 1"));

    // Shift+Enter has to leave the toggle alone: the count stays at the 1 step the tab opened
    // with. Plain Enter on the same widget then shows that it does take keys.
    QTest::keyClick(eye, Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(r.tab().steps.size(), 1u);
    QTest::keyClick(eye, Qt::Key_Return);
    EXPECT_FALSE(find_layer_by_id(r.tab().document(), 1)->visible);
    EXPECT_EQ(r.tab().steps.back().label, "Show or hide layer");
    QTest::keyClick(r.find(QStringLiteral("lock"), r.find(QStringLiteral("layers-1"))),
                    Qt::Key_Space);
    EXPECT_TRUE(find_layer_by_id(r.tab().document(), 1)->locks.all);
    // A hidden row shows its closed eye at all times, a locked one its closed lock.
    QEvent leave(QEvent::HoverLeave);
    // With the hover gone, only the layer's own state can keep the icons drawn: layer 1 is now
    // both hidden and locked.
    QApplication::sendEvent(r.find(QStringLiteral("layers-1")), &leave);
    QWidget* hidden_eye = r.find(QStringLiteral("visible"), r.find(QStringLiteral("layers-1")));
    EXPECT_TRUE(hidden_eye->property("drawn").toBool());
    EXPECT_EQ(hidden_eye->property("icon").toString(), QStringLiteral("icons/eye-off.svg"));
    QWidget* closed = r.find(QStringLiteral("lock"), r.find(QStringLiteral("layers-1")));
    EXPECT_TRUE(closed->property("drawn").toBool());
    EXPECT_EQ(closed->property("icon").toString(), QStringLiteral("icons/lock.svg"));
}

// Opens the mix mode menu with a click and returns its number of entries, or 0 when no visible
// menu is found. The search goes over every widget of the application because it does not rely on
// the popover being a child of the panel. The cast to Popover rests on the object name alone, so
// "blend-menu" must stay reserved for popovers.
std::size_t blend_menu_items(Rig& r) {
    QTest::mouseClick(r.find(QStringLiteral("blend-trigger")), Qt::LeftButton);
    for (QWidget* w : QApplication::allWidgets())
        if (w->objectName() == QStringLiteral("blend-menu") && w->isVisible())
            if (auto* menu = dynamic_cast<ui::components::Menu*>(
                    static_cast<ui::components::Popover*>(w)->content()))
                return menu->entries().size();
    return 0;
}

TEST(LayersPanelView, MixModeMenuHas28ModesForAGroupAnd27Otherwise) {
    // One panel at a time, so the menu found is this panel's.
    {
        Rig pixel_layer(false, 2);
        EXPECT_EQ(blend_menu_items(pixel_layer), 27u);
    }
    // Lets events left over from the first panel run before the second one opens its menu.
    QApplication::processEvents();
    {
        Rig group(false, 3);
        EXPECT_EQ(blend_menu_items(group), 28u);
    }
}

// The mix mode menu (28 modes, taller than many windows) stays whole inside its window: the card
// is cut to the room and its list scrolls, the layer's mode in view, every mode within reach of
// the keys.
TEST(LayersPanelView, TheMixModeMenuStaysWholeInsideShortWindowsAndReachesEveryMode) {
    // The range goes from windows too short for the whole list to a tall one. Each height gets a
    // fresh Rig, and the trace names the height in a failure message.
    for (const int height : {600, 720, 800, 1000}) {
        SCOPED_TRACE(height);
        // Layer 3 is the group, the kind of layer that is offered all the modes, so every index
        // from 0 to blend_mode_count - 1 has a row to reach.
        Rig r(false, 3);
        r.panel->resize(1280, height);
        QApplication::processEvents();
        // The layer's own mode is the last one: it is in view when the menu opens.
        handlers::set_layer_mix_mode(*r.editor, 3, raster::BlendMode(raster::blend_mode_count - 1));
        r.panel->refresh();
        QTest::mouseClick(r.find(QStringLiteral("blend-trigger")), Qt::LeftButton);
        QApplication::processEvents();
        ui::components::Popover* pop = nullptr;
        for (QWidget* w : QApplication::allWidgets())
            if (w->objectName() == QStringLiteral("blend-menu") && w->isVisible())
                pop = static_cast<ui::components::Popover*>(w);
        ASSERT_NE(pop, nullptr);
        // What the user sees of the window: the part on the screen.
        const QRect window = QRect(r.panel->mapToGlobal(QPoint(0, 0)), r.panel->size())
                                 .intersected(r.panel->screen()->availableGeometry());
        // card_rect() is in the popover's own coordinates, so it is mapped to the screen before
        // being compared with the window's rectangle, which is in screen coordinates too.
        const QRect card(pop->mapToGlobal(pop->card_rect().topLeft()), pop->card_rect().size());
        EXPECT_TRUE(window.contains(card)) << "card " << card.y() << "+" << card.height()
                                           << " window " << window.y() << "+" << window.height();
        auto* menu = dynamic_cast<ui::components::Menu*>(pop->content());
        ASSERT_NE(menu, nullptr);
        // A row counts as shown only if its whole rectangle lies in the card and some of it is
        // really painted. The first condition rejects rows cut at the card's edge, the second rows
        // hidden or clipped away by a parent such as the scrolling area.
        const auto visible_in_card = [&](const char* id) {
            QWidget* row = menu->findChild<QWidget*>(QLatin1String(id));
            if (!row) return false;
            const QRect at(row->mapToGlobal(QPoint(0, 0)), row->size());
            return card.contains(at) && !row->visibleRegion().isEmpty();
        };
        // Row ids are zero-based: with 28 modes the last one is "blend-27".
        const std::string last = "blend-" + std::to_string(raster::blend_mode_count - 1);
        EXPECT_TRUE(visible_in_card(last.c_str())) << "the layer's mode is shown when it opens";
        // Home, then End: the first and the last mode come into view in turn.
        QWidget* keys = QApplication::focusWidget();
        ASSERT_NE(keys, nullptr);
        QTest::keyClick(keys, Qt::Key_Home);
        EXPECT_TRUE(visible_in_card("blend-0"));
        EXPECT_EQ(menu->current_id(), "blend-0");
        // Starting from "blend-0", it takes one press less than there are modes to reach the last:
        // 27 presses for 28 modes. A row that Down skipped or stopped at would leave the current
        // id somewhere else.
        for (int i = 0; i < raster::blend_mode_count - 1; ++i) QTest::keyClick(keys, Qt::Key_Down);
        EXPECT_EQ(menu->current_id(), last) << "Down walks every mode";
        EXPECT_TRUE(visible_in_card(last.c_str()));
        QTest::keyClick(keys, Qt::Key_Down);
        EXPECT_EQ(menu->current_id(), last) << "Down stops at the last mode";
        QTest::keyClick(keys, Qt::Key_Home);
        QTest::keyClick(keys, Qt::Key_End);
        EXPECT_EQ(menu->current_id(), last);
        // Moves off the last mode, which the layer already has, so that Enter makes a visible
        // change: with 28 modes the layer goes from 27 to 26.
        QTest::keyClick(keys, Qt::Key_Up);
        const std::string before_last = "blend-" + std::to_string(raster::blend_mode_count - 2);
        EXPECT_EQ(menu->current_id(), before_last);
        // Enter chooses the current mode and closes the menu.
        QTest::keyClick(keys, Qt::Key_Return);
        QApplication::processEvents();
        EXPECT_FALSE(pop->isVisible());
        EXPECT_EQ(int(find_layer_by_id(r.tab().document(), 3)->blend),
                  raster::blend_mode_count - 2);
        // Closing only hides the popover, since isVisible() was just asked of it. Deleting it
        // here, while its Rig still exists, keeps old menus out of the next round's search through
        // all widgets.
        delete pop;
        QApplication::processEvents();
    }
}

TEST(LayersPanelView, SimpleModeShowsOnlyMixModeAndOpacity) {
    for (bool advanced : {false, true}) {
        Rig r(advanced);
        // isVisible() is true only when all parents are shown as well, which is why the Rig shows
        // the panel before any test asks.
        EXPECT_TRUE(r.find(QStringLiteral("blend-trigger"))->isVisible());
        EXPECT_TRUE(r.find(QStringLiteral("layer-opacity"))->isVisible());
        // One comparison covers both modes: these controls must exist either way, hidden in Simple
        // and visible in Advanced.
        for (const char* id : {"layer-fill", "clip", "lock-pixels", "lock-position"})
            EXPECT_EQ(r.find(QLatin1String(id))->isVisible(), advanced) << id;
    }
}

// "Mix mode" is read whole in every language, and its menu button still stands in the panel.
TEST(LayersPanelView, TheMixModeLabelIsNeverCut) {
    for (int language = 0; language < l10n::language_count; ++language) {
        // Set before the Rig is built, so the panel is laid out with this language's texts from
        // the start and no switch is involved.
        l10n::set_ui_language(std::uint8_t(language));
        Rig r;
        auto* label = r.find<QLabel>(QStringLiteral("mix-mode-label"));
        ASSERT_NE(label, nullptr);
        EXPECT_GE(label->width(), QFontMetrics(label->font()).horizontalAdvance(label->text()))
            << l10n::language_code(language);
        QWidget* menu = r.find(QStringLiteral("blend-trigger"));
        // The button's right edge in panel coordinates. A long label may push the button to the
        // right, but not past the panel's width of 304.
        EXPECT_LE(menu->mapTo(r.panel, QPoint(menu->width(), 0)).x(), r.panel->width())
            << l10n::language_code(language);
    }
    // The language outlives this test, and others compare against English texts.
    l10n::set_ui_language(0);
}

// The Advanced check rows read whole at the panel's default width in every language: a label
// cut with "…" hides what the row does, and a shorter word always fits.
TEST(LayersPanelView, TheCheckRowsReadWholeAtTheDefaultWidth) {
    for (int language = 0; language < l10n::language_count; ++language) {
        l10n::set_ui_language(std::uint8_t(language));
        // Advanced, because the three check rows are hidden in Simple mode.
        Rig r(true);
        for (const char* id : {"clip", "lock-pixels", "lock-position"}) {
            auto* row = r.find<CheckRow>(QLatin1String(id));
            ASSERT_NE(row, nullptr) << id;
            // The box and its gap stand left of the text, the padding right of it.
            const int room = row->width() - 40;
            // The text is measured in the small type style instead of the row's own font(), so
            // this has to follow the style the check rows draw with.
            const QFontMetrics metrics(ui::ui_font(ui::type_styles::small));
            EXPECT_LE(metrics.horizontalAdvance(row->label()), room)
                << l10n::language_code(language) << " " << id << ": " << row->label().toStdString()
                << " in " << room << " px";
            EXPECT_LE(row->mapTo(r.panel, QPoint(row->width(), 0)).x(), r.panel->width()) << id;
        }
    }
    l10n::set_ui_language(0);
}

// The list's focus ring shows while it has the focus after a key, not after a click.
TEST(LayersPanelView, TheListShowsItsFocusRingAfterKeysNotClicks) {
    Rig r;
    auto* list = r.find<ui::components::LayerList>(QStringLiteral("layers"));
    ASSERT_NE(list, nullptr);
    r.panel->activateWindow();
    list->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    ASSERT_TRUE(list->hasFocus());
    // The list shows the top layer first, so Down from layer 2 goes to layer 1, although layer 1
    // comes earlier in the document's bottom to top order.
    QTest::keyClick(list, Qt::Key_Down);
    EXPECT_TRUE(list->focus_ring_shown());
    EXPECT_EQ(*r.tab().active_layer, 1u) << "Down chose the row below";
    // The click must take away the ring but not the focus, so both are checked. Losing the focus
    // would also hide the ring and prove nothing.
    QTest::mouseClick(r.find(QStringLiteral("layers-2")), Qt::LeftButton, {}, QPoint(120, 20));
    EXPECT_TRUE(list->hasFocus());
    EXPECT_FALSE(list->focus_ring_shown());
}

// The controls block's tip cards: a title and an explanation each.
TEST(LayersPanelView, ControlsCarryTipCardsWithTheirExplanations) {
    Rig r(true);
    // The expected texts are English and hold only in the language the tests start with. Of each
    // explanation only the beginning is compared, so its later wording can change freely.
    const struct {
        const char* id;
        const char* title;
        const char* starts;
    } cases[] = {
        {"blend-trigger", "Mix mode", "How this layer combines"},
        {"clip", "Show only inside the layer below", "The layer shows only where"},
        {"lock-pixels", "Lock pixels", "Brushes and filters leave"},
        {"lock-position", "Lock position", "The layer cannot be moved"},
    };
    for (const auto& c : cases) {
        QWidget* w = r.find(QLatin1String(c.id));
        ASSERT_NE(w, nullptr) << c.id;
        // Sending the tooltip event directly brings up the card without a resting pointer or the
        // usual delay.
        QHelpEvent help(QEvent::ToolTip, QPoint(4, 4), w->mapToGlobal(QPoint(4, 4)));
        QApplication::sendEvent(w, &help);
        auto* view = dynamic_cast<ui::components::TipView*>(ui::components::shown_tip());
        ASSERT_NE(view, nullptr) << c.id;
        EXPECT_EQ(view->tip().title, c.title) << c.id;
        ASSERT_TRUE(view->tip().description) << c.id;
        EXPECT_TRUE(view->tip().description->starts_with(c.starts)) << c.id;
        // shown_tip() is one global lookup. Closing the card makes sure the next control is judged
        // by its own tip and not by this one.
        view->close();
    }
}

// A click queued behind the window's close lands after the editor has gone: it changes nothing
// and reaches nothing of it.
TEST(LayersPanelView, ClicksAfterTheEditorHasGoneDoNothing) {
    Rig r(true);
    QWidget* clip = r.find(QStringLiteral("clip"));
    QWidget* row = r.find(QStringLiteral("layers-1"));
    ASSERT_TRUE(clip && row);
    // Shows that the reset below really ends the editor: if the panel or one of its parts kept a
    // strong reference, the pointer would not expire and the clicks would test nothing. After the
    // reset r.tab() must not be called, as it goes through the editor.
    const std::weak_ptr<Editor> weak = r.editor;
    r.editor.reset();
    ASSERT_TRUE(weak.expired());
    QTest::mouseClick(clip, Qt::LeftButton);
    QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(120, 20));
    r.panel->refresh();
    QTest::qWait(20);  // a queued change would be applied after the frame
    EXPECT_TRUE(r.panel->isVisible());
}

TEST(LayersPanelView, ClipOnTheBottomLayerShowsTheRefusal) {
    // Layer 1 is at the bottom and has nothing below to be clipped to. Advanced mode is needed for
    // the clip row to be visible and clickable.
    Rig r(true, 1);
    QTest::mouseClick(r.find(QStringLiteral("clip")), Qt::LeftButton);
    QTest::qWait(20);  // the queued change is applied after the frame
    // A refused change must also leave the queue, not wait there for another try. The user gets
    // exactly one sticky toast, and the step count stays at 1.
    EXPECT_EQ(r.editor->layer_queue().layer_ops_waiting(), 0u);
    EXPECT_FALSE(find_layer_by_id(r.tab().document(), 1)->clipped);
    ASSERT_EQ(r.toasts.shown.size(), 1u);
    EXPECT_TRUE(r.toasts.shown[0].sticky);
    EXPECT_EQ(r.tab().steps.size(), 1u);
}

TEST(LayersPanelView, AdjustmentLayerRowsMoveAndReset) {
    Rig r;
    // The edit is made on a clone and handed back whole through commit_document, which is how the
    // change becomes a step of the tab.
    raster::Document d = r.tab().document().shallow_clone();
    const std::uint32_t levels = ops::insert_layer(
        d, std::nullopt, actions::make_adjustment_layer(adjustment_default_for_kind(1), "Levels"));
    r.editor->commit_document("setup", std::move(d), {levels, std::nullopt}, std::nullopt);
    QApplication::processEvents();
    ASSERT_TRUE(r.find(QStringLiteral("section-adjustment"))->isVisible());
    QWidget* darkest = r.find(QStringLiteral("adj-0"));
    ASSERT_NE(darkest, nullptr);
    EXPECT_EQ(r.find(QStringLiteral("adj-4"))->objectName(), QStringLiteral("adj-4"));
    // Looks the layer up again at each call, because a commit can replace the document and leave
    // an earlier layer pointer dangling. std::get throws if the layer is not a Levels adjustment.
    const auto in_black = [&] {
        const auto* l = find_layer_by_id(r.tab().document(), levels);
        return std::get<records::adjust::Levels>(
                   *std::get<raster::AdjustmentContent>(l->kind).adjustment)
            .channels[0]
            .in_black;
    };
    // Counted after the setup commit, so that the checks below see only the slider's and the
    // reset's steps.
    const std::size_t steps = r.tab().steps.size();
    auto* slider = dynamic_cast<ui::components::Slider*>(darkest);
    ASSERT_NE(slider, nullptr);
    QWidget* track = slider->track();
    QTest::keyClick(track, Qt::Key_Right);
    QTest::keyClick(track, Qt::Key_Right);
    EXPECT_EQ(r.tab().steps.size(), steps + 1) << "moves of one slider merge";
    EXPECT_EQ(r.tab().steps.back().label, "Adjust");
    // Each key press moves the value by one unit of a 0 to 255 scale, and it is stored as a
    // fraction: two presses from 0 give 2/255, about 0.0078.
    EXPECT_FLOAT_EQ(in_black(), 2.0f / 255);
    QTest::mouseClick(r.find(QStringLiteral("adj-reset")), Qt::LeftButton);
    // The reset is a step of its own and does not merge into the slider's: one for both key
    // presses, one for the reset.
    EXPECT_EQ(r.tab().steps.size(), steps + 2);
    EXPECT_EQ(in_black(), 0.0f);
}

TEST(TabStripView, CloseOfAnInactiveTabClosesWithoutSelecting) {
    QApplication& app = test_app();
    (void)app;
    ui::components::TabStrip strip(QStringLiteral("doc-tabs"));
    std::vector<std::size_t> selected, closed;
    // The strip is tested alone, without an editor. It only reports indexes through these
    // callbacks, and the vectors record every call in order.
    strip.set_on_select([&](std::size_t i) { selected.push_back(i); });
    strip.set_on_close([&](std::size_t i) { closed.push_back(i); });
    strip.set_tabs(
        {{"doc-1", "one.png", false}, {"doc-2", "two.png", true}, {"doc-3", "three.png", false}},
        0);
    strip.resize(800, 36);
    strip.show();
    QApplication::processEvents();
    // Each tab can have a child named "close", so the search starts from the third tab and not
    // from the strip.
    QWidget* close = strip.findChild<QWidget*>(QStringLiteral("doc-tabs-doc-3"))
                         ->findChild<QWidget*>(QStringLiteral("close"));
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(close->accessibleName(), QStringLiteral("Close tab: three.png"));
    QTest::mouseClick(close, Qt::LeftButton);
    // Indexes are zero-based, so "doc-3" reports 2. The close click must not reach the tab beneath
    // as a selection.
    EXPECT_EQ(closed, std::vector<std::size_t>{2});
    EXPECT_TRUE(selected.empty());
    // A click on a tab's body shows that the select callback works, so the empty list above was
    // not due to a callback that never fires.
    QTest::mouseClick(strip.findChild<QWidget*>(QStringLiteral("doc-tabs-doc-2")), Qt::LeftButton,
                      {}, QPoint(20, 15));
    EXPECT_EQ(selected, std::vector<std::size_t>{1});
}

// The badge goes through the window's command routing to its sheet host, as in the program:
// the style sheet opens for the badge's layer, not the one active before, even while the focus
// sits in another window.
TEST(LayersPanelView, EffectsBadgeOpensTheStyleSheetForItsLayer) {
    QApplication& app = test_app();
    (void)app;
    // Created without services, so no redraw callback leads to the panel and the test calls
    // refresh() itself.
    auto editor = Editor::create({});
    raster::Document d = ops_test::document(32, 32);
    d.layers.push_back(pixel(3));  // bottom to top: 3, 1, and 2 carrying 1's effect
    d.layers.push_back(pixel(1));
    // Layer 2 carries the effect flag in its extra record and is clipped, which ties it to layer 1
    // right below. The badge is therefore expected on row 1 and not on row 3.
    raster::Layer fx = pixel(2);
    records::LayerExtra extra;
    extra.other["effect"] = true;
    ASSERT_TRUE(records::write_layer_extra(fx, extra));
    fx.clipped = true;
    d.layers.push_back(std::move(fx));
    d.next_layer_id = 4;
    editor->add_document_tab(std::move(d), std::string("p"), std::nullopt);
    // Layer 3 is active on purpose: the sheet can only end up on layer 1 if the badge's click
    // selects its own layer first.
    editor->set_active_layer(3);

    // Declared after the editor, so it is destroyed first and takes the panel, its child, along
    // while the editor still exists.
    QWidget window;
    window.resize(1200, 800);
    auto* panel = new LayersPanel(test_support::panel_parts(editor), &window);
    panel->setGeometry(896, 0, 304, 800);
    sheets::qt::install_sheet_host(&window, editor->sheets_host());
    window.show();
    panel->refresh();
    QApplication::processEvents();
    QLineEdit elsewhere;  // another window, holding the focus when the badge is clicked
    elsewhere.show();
    elsewhere.activateWindow();
    elsewhere.setFocus();
    QApplication::processEvents();
    // Without the focus in the other window the click would not exercise the case this test is
    // for, so it stops here if the focus did not move.
    ASSERT_EQ(QApplication::focusWidget(), &elsewhere);

    EXPECT_FALSE(panel->findChild<QWidget*>(QStringLiteral("layers-3-effects"))->isVisible());
    auto* badge = panel->findChild<QWidget*>(QStringLiteral("layers-1-effects"));
    ASSERT_NE(badge, nullptr);
    ASSERT_TRUE(badge->isVisible());
    QTest::mouseClick(badge, Qt::LeftButton, {}, badge->rect().center());
    QApplication::processEvents();

    ASSERT_NE(editor->sheets_host().shown_sheet(), nullptr);
    EXPECT_EQ(editor->sheets_host().shown_sheet()->kind(), sheets::SheetKind::layer_style);
    EXPECT_EQ(editor->current_tab()->active_layer, 1u);
    EXPECT_NE(sheets::qt::open_sheet_dialog(&window), nullptr);
    // Ends the open sheet while the window and the editor both still exist, before the locals are
    // destroyed.
    editor->sheets_host().cancel_sheet();
}

// Without an active layer the picture's section shows its size, folded in bit 0 of the
// preferences; with no picture open the Layers view shows nothing, not even its switcher, while
// the Channels view keeps it.
TEST(LayersPanelView, PictureSectionFoldsInBit0AndNoPictureShowsNothing) {
    Rig r;
    // Written directly into the tab, past the editor's own calls, so the panel learns of it only
    // through the refresh on the next line.
    r.tab().active_layer.reset();
    r.panel->refresh();
    auto* picture = r.find<ui::components::Section>(QStringLiteral("document"));
    ASSERT_NE(picture, nullptr);
    EXPECT_TRUE(picture->isVisible());
    EXPECT_FALSE(r.find(QStringLiteral("layer-controls"))->isVisible());
    auto* size = r.find<QLabel>(QStringLiteral("picture-size"));
    ASSERT_NE(size, nullptr);
    EXPECT_TRUE(size->isVisible());
    EXPECT_TRUE(size->text().startsWith(QStringLiteral("32"))) << size->text().toStdString();
    QTest::mouseClick(picture->header(), Qt::LeftButton);
    QTest::qWait(10);
    // Bit 0 alone has the value 1. Comparing the whole number also shows that folding this section
    // sets no other bit.
    EXPECT_EQ(r.editor->preferences.folded, 1u);
    r.panel->refresh();
    EXPECT_FALSE(picture->is_open());
    EXPECT_FALSE(size->isVisible());

    // Closes the only tab, so r.tab() must not be used from here on.
    r.editor->close_document_tab(0);
    r.panel->refresh();
    EXPECT_FALSE(r.find(QStringLiteral("layers-view"))->isVisible());
    // View 1 is Channels. It keeps the switcher even without a picture, so there is a way back to
    // the Layers view.
    r.editor->panels_view_part().show_layers_view(1);
    r.panel->refresh();
    EXPECT_TRUE(r.find(QStringLiteral("layers-view"))->isVisible());
}

// A language switch re-texts the controls and the toolbar's tips built before it, the no-layer
// note included.
TEST(LayersPanelView, TheControlsFollowALanguageSwitch) {
    using T = l10n::LayersPanelTexts;
    // Pairs each widget with a member of the text table instead of a finished string, so the
    // expected text is read from the current language's table when it is compared.
    const std::pair<const char*, l10n::Text T::*> labels[] = {
        {"mix-mode-label", &T::mix_mode},
        {"clip", &T::clip},
        {"lock-pixels", &T::lock_pixels},
        {"lock-position", &T::lock_position},
        {"no-layer-selected", &T::no_layer_selected},
    };
    // Built before the switch, so the widgets start with the old texts and pass only if they take
    // up the new ones.
    Rig r(true);
    switch_ui_language(l10n::Language::de);
    r.tab().active_layer.reset();
    r.panel->refresh();
    for (const auto& [id, text] : labels) {
        QWidget* w = r.find(QLatin1String(id));
        ASSERT_NE(w, nullptr) << id;
        EXPECT_EQ(shown_text(w).toStdString(), l10n::layers_panel().*text) << id;
    }
    // These are functions because the texts come from two different tables, menu() and
    // layers_panel(), which one type of member pointer could not cover.
    const std::pair<const char*, l10n::Text (*)()> tips[] = {
        {"new-layer", [] { return l10n::menu().new_layer; }},
        {"new-group", [] { return l10n::layers_panel().new_group; }},
        {"add-mask", [] { return l10n::layers_panel().add_mask; }},
        {"duplicate-layer", [] { return l10n::menu().duplicate_layer; }},
        {"delete-layer", [] { return l10n::menu().delete_layer; }},
    };
    for (const auto& [id, text] : tips) {
        QWidget* b = r.find(QLatin1String(id));
        ASSERT_NE(b, nullptr) << id;
        QHelpEvent help(QEvent::ToolTip, QPoint(4, 4), b->mapToGlobal(QPoint(4, 4)));
        QApplication::sendEvent(b, &help);
        auto* view = dynamic_cast<ui::components::TipView*>(ui::components::shown_tip());
        ASSERT_NE(view, nullptr) << id;
        EXPECT_EQ(view->tip().title, text()) << id;
        view->close();
    }
    switch_ui_language(l10n::Language::en);
}

}  // namespace
}  // namespace layers_panel_test
}  // namespace corvel_app::editor::panels::qt
