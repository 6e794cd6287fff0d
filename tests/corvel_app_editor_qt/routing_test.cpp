// Commands reach the editor view by the bubble rule: a control inside the view that handles a
// command itself gets it first; every other command of the vocabulary ends at the view, and
// with no document open none of them changes anything or shows a toast.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPointingDevice>
#include <QTabletEvent>
#include <QTest>
#include <QWidget>

#include "corvel_app/editor/commands/vocabulary.h"
#include "corvel_app/editor/qt/editor_view.h"
#include "corvel_app/editor/qt/preferences.h"
#include "corvel_app/editor/refresh.h"
#include "corvel_app_ops/fixtures.h"
#include "shell/keymap/keymap.h"
#include "shell/qt/commands.h"
#include "shell_qt/qt_app.h"
#include "support/canvas_tools_testing.h"
#include "support/editor_fakes.h"
#include "ui/components/appearance.h"

namespace corvel_app::editor::qt {
namespace routing_test {
namespace {

using shell::keymap::Command;

struct CountingToasts : ToastPort {
    int shown = 0;
    std::uint64_t show(ToastRequest) override { return std::uint64_t(++shown); }
};
using test_support::CountingCanvas;
struct NoPrompt : PromptPort {
    int asked = 0;
    void ask(PromptRequest, std::function<void(std::optional<std::size_t>)>) override { ++asked; }
};

// The editor view alone inside a root that carries the editor's key context, as the main
// window holds it.
struct Rig {
    QApplication& app = test_support::qt_app();
    CountingToasts toasts;
    CountingCanvas canvas;
    NoPrompt prompt;
    int redraws = 0, dialogs = 0;
    std::shared_ptr<Editor> editor;
    std::unique_ptr<QWidget> root = std::make_unique<QWidget>();
    EditorView* view = nullptr;

    Rig() {
        commands::register_editor_commands();
        EditorServices s;
        s.canvas = &canvas;
        s.prompt = &prompt;
        s.toasts = &toasts;
        s.redraw = [this] { ++redraws; };
        s.save_document = [this](std::uint32_t, std::function<void(bool)>) { ++dialogs; };
        editor = Editor::create(std::move(s));
        root->setObjectName(QStringLiteral("editor-root"));
        shell::qt::set_key_context(root.get(), shell::keymap::CorvelEditor.data());
        view = new EditorView(editor, root.get());
        // The view's canvas area takes the port; these checks count what reaches it.
        editor->set_canvas_port(&canvas);
        root->resize(400, 300);
        root->show();
    }
};

Command value_of(std::string_view name) {
    namespace n = commands::names;
    if (name == n::OpenAdjustment) return commands::open_adjustment(3);
    if (name == n::OpenFilter) return commands::open_filter(0);
    if (name == n::OpenRecent) return commands::open_recent(0);
    if (name == n::ViewChannel) return commands::view_channel(1);
    return shell::keymap::command(name);
}

TEST(EditorRouting, WithNoDocumentEveryCommandEndsAtTheViewAndDoesNothing) {
    Rig r;
    r.editor->files_part().set_recent_files({"/pictures/a.png"});
    const auto untouched = [&] {
        const Editor& e = *r.editor;
        return std::tuple(e.tabs.size(), e.active_tab, e.next_tab_id, e.tool_state().tool(),
                          e.tool_state().main_colour(), e.tool_state().second_colour(),
                          e.files_part().recent_files(), e.panels_view_part().panels_visible(),
                          e.panels_view_part().side_panel_tab(), e.canvas_show().ants_phase,
                          bool(e.preview_part().document()), bool(e.actions_part().recording()),
                          read_shell_preferences());
    };
    const auto before = untouched();
    for (const auto& entry : commands::vocabulary()) {
        // Taken by the view, whatever part of the editor holds the focus.
        EXPECT_TRUE(shell::qt::CommandDispatcher::instance().dispatch(value_of(entry.name), r.view))
            << entry.name;
        // The panels' switch and the View menu's switches need no picture: a second press puts
        // it back. The switches are the app's preferences, which outlive this editor: one left
        // flipped would show the rulers or the grid in the next test's window.
        namespace n = commands::names;
        if (entry.name == n::TogglePanels || entry.name == n::ToggleRulers ||
            entry.name == n::ToggleGrid || entry.name == n::ToggleGuides ||
            entry.name == n::LockGuides || entry.name == n::ToggleSnap ||
            entry.name == n::TogglePixelGrid || entry.name == n::ToggleNavigator)
            shell::qt::CommandDispatcher::instance().dispatch(value_of(entry.name), r.view);
        // The two colour commands need no picture: they change the colours and nothing else.
        if (entry.name == commands::names::SwapColors ||
            entry.name == commands::names::DefaultColors) {
            if (entry.name == commands::names::SwapColors) {
                EXPECT_NE(untouched(), before);
            }
            CanvasToolsTesting::tool_state(*r.editor).set_main_colour(std::get<4>(before));
            CanvasToolsTesting::tool_state(*r.editor).set_second_colour(std::get<5>(before));
        }
        EXPECT_EQ(untouched(), before) << entry.name;
        // Crop to Selection and Save Selection alone name what they miss ("Select an area
        // first.", "There is no selection to save. Select something first.").
        const bool names_it = entry.name == commands::names::CropToSelection ||
                              entry.name == commands::names::SaveSelection;
        EXPECT_EQ(r.toasts.shown, names_it ? 1 : 0) << entry.name;
        r.toasts.shown = 0;
        EXPECT_EQ(r.prompt.asked + r.dialogs, 0) << entry.name;
    }
    EXPECT_EQ(r.canvas.refreshes, 0);
}

TEST(EditorRouting, AControlThatHandlesACommandItselfGetsItBeforeTheEditor) {
    Rig r;
    r.editor->add_document_tab(ops_test::document(16, 16), std::string("a"), std::nullopt);
    Editor::Tab& tab = *r.editor->current_tab();
    tab.push_step("Paint", tab.document().shallow_clone(), {}, {});
    auto* field = new QWidget(r.view);
    int field_undos = 0;
    shell::qt::CommandDispatcher::instance().on_widget(field, commands::names::Undo,
                                                       [&](const Command&) { ++field_undos; });
    auto* plain = new QWidget(r.view);
    auto& dispatcher = shell::qt::CommandDispatcher::instance();

    EXPECT_TRUE(dispatcher.dispatch(shell::keymap::command(commands::names::Undo), field));
    EXPECT_EQ(field_undos, 1);
    EXPECT_EQ(tab.current_step, 1u);  // the editor never saw it

    // From a control without its own handler the command bubbles up to the editor.
    EXPECT_TRUE(dispatcher.dispatch(shell::keymap::command(commands::names::Undo), plain));
    EXPECT_EQ(field_undos, 1);
    EXPECT_EQ(tab.current_step, 0u);
}

TEST(EditorRouting, TheFiveTurnsShareOneHandlerYetEachTurnsItsOwnWay) {
    namespace n = commands::names;
    struct Case {
        std::string_view command;
        std::uint32_t width, height;
        std::int32_t x, y;  // where the pixel from (0, 0) of the 3 x 2 picture lands
    };
    const Case cases[] = {{n::RotateCw, 2, 3, 1, 0},
                          {n::RotateCcw, 2, 3, 0, 2},
                          {n::Rotate180, 3, 2, 2, 1},
                          {n::FlipCanvasH, 3, 2, 2, 0},
                          {n::FlipCanvasV, 3, 2, 0, 1}};
    for (const Case& c : cases) {
        Rig r;
        raster::Document d = ops_test::document(3, 2);
        ops_test::add_pixel_layer(
            d, ops_test::image_with(raster::ColourMode::rgb, {0, 0, 1, 1}, {1, 0, 0, 1}));
        r.editor->add_document_tab(std::move(d), std::string("p"), std::nullopt);
        ASSERT_TRUE(shell::qt::CommandDispatcher::instance().dispatch(
            shell::keymap::command(c.command), r.view));
        const raster::Document& turned = r.editor->current_tab()->document();
        EXPECT_EQ(turned.width, c.width) << c.command;
        EXPECT_EQ(turned.height, c.height) << c.command;
        EXPECT_EQ(ops_test::pixel(*turned.layers.back().content_image(), c.x, c.y),
                  (std::vector<float>{1, 0, 0, 1}))
            << c.command;
    }
}

TEST(EditorRouting, TheViewSitsInsideTheEditorKeyContext) {
    Rig r;
    auto* inner = new QWidget(r.view);
    const auto contexts = shell::qt::key_contexts_of(inner);
    EXPECT_NE(std::find(contexts.begin(), contexts.end(), "CorvelEditor"), contexts.end());
}

TEST(EditorAppearance, ATurnToDarkOrLightRedrawsTheWholeCanvas) {
    Rig r;
    ui::Appearance::instance().set_appearance_mode(ui::appearance_light);
    const int before = r.canvas.refreshes;
    ui::Appearance::instance().set_appearance_mode(ui::appearance_dark);
    EXPECT_EQ(r.canvas.refreshes, before + 1);
    ui::Appearance::instance().set_appearance_mode(ui::appearance_light);
    EXPECT_EQ(r.canvas.refreshes, before + 2);
}

TEST(EditorPen, TheShownViewHooksItsWindowAndHandsTheNewestTouchingPressure) {
    Rig r;
    ASSERT_TRUE(r.editor->hooks().latest_pen_pressure);
    EXPECT_FALSE(r.editor->hooks().latest_pen_pressure());  // no pen yet: painting takes 1.0
    static auto* pen = new QPointingDevice(
        "test pen", 11, QInputDevice::DeviceType::Stylus, QPointingDevice::PointerType::Pen,
        QInputDevice::Capability::Position | QInputDevice::Capability::Pressure, 1, 3);
    auto send = [&](QEvent::Type t, qreal pressure) {
        QTabletEvent e(t, pen, QPointF(5, 5), QPointF(5, 5), pressure, 0, 0, 0, 0, 0,
                       Qt::NoModifier, t == QEvent::TabletMove ? Qt::NoButton : Qt::LeftButton,
                       t == QEvent::TabletRelease ? Qt::NoButton : Qt::LeftButton);
        QCoreApplication::sendEvent(r.root.get(), &e);
    };
    send(QEvent::TabletPress, 0.25);
    send(QEvent::TabletMove, 0.5);
    send(QEvent::TabletRelease, 0.0);  // lifting is no pressure of the stroke
    EXPECT_EQ(r.editor->hooks().latest_pen_pressure(), 0.5f);
    EXPECT_FALSE(r.editor->hooks().latest_pen_pressure());  // drained
}

}  // namespace
}  // namespace routing_test
}  // namespace corvel_app::editor::qt
