// The canvas hears of the editor's changes by itself: a sheet's preview, a layer edit from the
// panel, a selection found in the background and a command repaint it without any input event;
// the ants' timer runs and repaints the outline's band only while an outline is shown, never
// with animations off; a tab opened behind another is fitted when it is first shown; a picture
// change repaints the canvas, not the window's other controls.
#include <gtest/gtest.h>

#include <algorithm>

#include <QApplication>
#include <QPaintEvent>
#include <QTest>

#include "canvas/view/tile_canvas.h"
#include "corvel_app/editor/handlers/channel_handlers.h"
#include "corvel_app/editor/handlers/layer_handlers.h"
#include "corvel_app/editor/qt/canvas_area.h"
#include "corvel_app/editor/qt/editor_host.h"
#include "corvel_app/editor/refresh.h"
#include "corvel_app/editor/selection_outline.h"
#include "corvel_app/editor/selection_paths_part.h"
#include "corvel_app/editor/sheets/adjust_sheet.h"
#include "corvel_app/editor/sheets/open_sheet.h"
#include "corvel_app/editor/sheets/openers.h"
#include "corvel_app/editor/tasks/subject_tasks.h"
#include "corvel_app_editor_qt/editor_window.h"
#include "corvel_app_ops/fixtures.h"
#include "shell_qt/qt_app.h"

namespace corvel_app::editor::qt {
namespace change_repaint_test {
namespace {

// An opaque picture of one colour, 8 bits.
raster::Document flat(std::uint32_t w, std::uint32_t h, float r, float g, float b) {
    raster::Document d = ops_test::document(w, h, raster::ColourMode::rgb, raster::SampleDepth::u8);
    raster::TiledImage img = raster::TiledImage::new_layer_image(d.pool, d.mode, d.depth);
    raster::FloatBuffer buf = raster::FloatBuffer::filled(w, h, 4, 1.0f);
    for (std::size_t i = 0; i < std::size_t(w) * h; ++i) {
        buf.data[i * 4] = r;
        buf.data[i * 4 + 1] = g;
        buf.data[i * 4 + 2] = b;
    }
    img.write_buffer(0, 0, buf);
    d.layers.push_back(raster::Layer::make(d.next_layer_id++, "paint", raster::PixelContent{img}));
    return d;
}

// Counts the canvas's paints and keeps the region of the last one.
struct PaintWatch : QObject {
    int paints = 0;
    QRegion last;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) {
            ++paints;
            last = static_cast<QPaintEvent*>(e)->region();
        }
        return false;
    }
};

// Lets the event loop run (no input is sent) until `done` or two seconds went by.
bool wait_for(const std::function<bool()>& done) {
    for (int i = 0; i < 200 && !done(); ++i) QTest::qWait(10);
    return done();
}

struct Window {
    std::shared_ptr<EditorHost> host = std::make_shared<EditorHost>(std::nullopt);
    QPointer<shell::qt::MainWindow> window;
    PaintWatch watch;

    Window() {
        window = start_editor_window(host, QSize(1100, 760), false);
        area()->installEventFilter(&watch);
    }
    ~Window() { delete window.data(); }
    Editor& editor() { return *host->editor(); }
    CanvasArea* area() { return window->findChild<CanvasArea*>(QStringLiteral("canvas")); }
    // Lets the tiles arrive: every paint here comes from the event loop, none from a test call.
    void settle() {
        wait_for([&] {
            return area()->canvas().last_frame_complete() && area()->canvas().pending.empty();
        });
        QTest::qWait(30);
    }
    QColor centre() {
        const QImage img = area()->grab().toImage();
        return img.pixelColor(img.width() / 2, img.height() / 2);
    }
};

TEST(CanvasRepaint, ChangesOfTheModelRepaintTheCanvasWithoutAnyInput) {
    struct Case {
        const char* what;
        std::function<void(Window&)> change;
        std::function<bool(const QColor&)> shown;  // the centre pixel after the change
    };
    const Case cases[] = {
        {"a Levels preview from its sheet",
         [](Window& w) {
             w.editor().sheets_host().open_adjustment_sheet(1);
             auto* s =
                 dynamic_cast<sheets::AdjustSheet*>(w.editor().sheets_host().shown_sheet().get());
             ASSERT_TRUE(s);
             s->toggle_as_layer();
             s->set_row(0, 150);  // the darkest input raised: the grey goes black
         },
         [](const QColor& c) { return c.red() < 40; }},
        {"opacity typed in the layers panel",
         [](Window& w) {
             const Editor::Tab& t = *w.editor().current_tab();
             handlers::set_layer_opacity_from_panel(w.editor(), *t.active_layer, 0);
         },
         // Nothing left of the layer: the light checkerboard shows.
         [](const QColor& c) { return c.red() > 200; }},
        {"the layer hidden",
         [](Window& w) {
             const Editor::Tab& t = *w.editor().current_tab();
             handlers::toggle_layer_visible(w.editor(), *t.active_layer);
         },
         [](const QColor& c) { return c.red() > 200; }},
        {"a channel shown alone", [](Window& w) { w.editor().selection_paths().view_channel(2u); },
         // The blue channel of (0.5, 0.5, 0.9) alone, in grey.
         [](const QColor& c) { return c.red() > 200 && std::abs(c.red() - c.blue()) < 4; }},
    };
    for (const Case& c : cases) {
        Window w;
        w.editor().add_document_tab(flat(600, 400, 0.5f, 0.5f, 0.9f), std::string("p"),
                                    std::nullopt);
        w.settle();
        // The tab's first frames (its fit, its tiles) come from the event loop.
        ASSERT_TRUE(wait_for([&] { return std::abs(w.centre().red() - 128) <= 3; })) << c.what;
        const int paints = w.watch.paints;
        c.change(w);
        EXPECT_TRUE(wait_for([&] { return w.watch.paints > paints; }))
            << c.what << ": the canvas was not repainted";
        // grab() paints afresh; the count above is what the event loop painted by itself. A
        // background preview takes its pause and its computation first.
        EXPECT_TRUE(wait_for([&] { return c.shown(w.centre()); })) << c.what;
    }
}

TEST(CanvasRepaint, APictureChangeLeavesTheControlsItDoesNotTouchUnpainted) {
    Window w;
    w.editor().add_document_tab(flat(600, 400, 0.5f, 0.5f, 0.9f), std::string("p"), std::nullopt);
    w.settle();
    // Controls far from the picture whose state no picture change touches.
    const char* untouched[] = {"app-menu",  "home",        "close", "rail-move",
                               "rail-crop", "mode-switch", "help"};
    std::vector<std::unique_ptr<PaintWatch>> watches;
    for (const char* id : untouched) {
        QWidget* c = w.window->findChild<QWidget*>(QString::fromLatin1(id));
        ASSERT_TRUE(c && c->isVisible()) << id;
        watches.push_back(std::make_unique<PaintWatch>());
        c->installEventFilter(watches.back().get());
    }
    // On a loaded machine the window's first paints of these controls can still be on their
    // way after the canvas has settled: wait until a while passes without one.
    for (int round = 0; round < 40; ++round) {
        for (auto& watch : watches) watch->paints = 0;
        QTest::qWait(150);
        if (std::all_of(watches.begin(), watches.end(),
                        [](const auto& p) { return p->paints == 0; }))
            break;
    }
    const int paints = w.watch.paints;
    const Editor::Tab& t = *w.editor().current_tab();
    handlers::set_layer_opacity_from_panel(w.editor(), *t.active_layer, 40);
    ASSERT_TRUE(wait_for([&] { return w.watch.paints > paints; }));
    w.settle();
    for (std::size_t i = 0; i < watches.size(); ++i)
        EXPECT_EQ(watches[i]->paints, 0) << untouched[i] << " was repainted with the picture";
}

TEST(CanvasRepaint, TheSubjectFoundIsOutlinedWithoutInput) {
    Window w;
    w.editor().add_document_tab(flat(600, 400, 0.5f, 0.5f, 0.5f), std::string("p"), std::nullopt);
    w.settle();
    Editor::Tab& tab = *w.editor().current_tab();
    ASSERT_TRUE(w.editor().subject_editing().begin_subject_search(tab.id));
    const int paints = w.watch.paints;
    EXPECT_FALSE(w.area()->ants_running());
    // The UI thread's half of the search: its selection becomes the tab's.
    tasks::finish_select_subject(w.editor().subject_editing(),
                                 {tab.id, tab.edit_count, std::nullopt},
                                 ops_test::selection_with({100, 100, 400, 300}, 1.0f));
    EXPECT_TRUE(wait_for([&] { return w.watch.paints > paints; }));
    EXPECT_TRUE(w.area()->last_overlay().selection_outline) << "no outline drawn";
    EXPECT_TRUE(w.area()->ants_running());
}

TEST(CanvasRepaint, ABackgroundTabIsFittedWhenFirstShown) {
    Window w;
    // Both open before any frame: the first is behind the second and was never drawn.
    w.editor().add_document_tab(flat(1600, 1200, 0.8f, 0.2f, 0.2f), std::string("a"), std::nullopt);
    w.editor().add_document_tab(flat(300, 200, 0.2f, 0.8f, 0.2f), std::string("b"), std::nullopt);
    w.settle();
    w.editor().activate_document_tab(0);
    w.settle();
    const CanvasArea* a = w.area();
    const canvas::view::TileCanvas& c = a->canvas();
    const canvas::view::Point tl = c.picture_to_view_point(0, 0),
                              br = c.picture_to_view_point(1600, 1200);
    EXPECT_NEAR(tl.x + br.x, a->width(), 1.0) << "not centred across";
    EXPECT_NEAR(tl.y + br.y, a->height(), 1.0) << "not centred down";
    EXPECT_NEAR(std::min(tl.x, tl.y), 56, 1.0) << "not fitted";
    const QColor mid = w.centre();
    EXPECT_NEAR(mid.red(), 204, 3);
    EXPECT_NEAR(mid.green(), 51, 3);
}

// A canvas area alone on an editor whose animations switch is the test's.
struct Alone {
    bool animations_off = false;
    bool navigator = false;
    std::shared_ptr<Editor> editor;
    std::unique_ptr<CanvasArea> area;
    PaintWatch watch;
    Alone() {
        test_support::qt_app();
        EditorServices s;
        s.animations_off = [this] { return animations_off; };
        editor = Editor::create(s);
        area = std::make_unique<CanvasArea>(editor, nullptr, false);
        area->read_preferences = [this] {
            OverlayPreferences o;
            o.navigator = navigator;
            return o;
        };
        area->resize(640, 480);
        area->installEventFilter(&watch);
        area->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(area.get()));
        editor->add_document_tab(flat(400, 300, 0.5f, 0.5f, 0.5f), std::string("p"), std::nullopt);
        QTest::qWait(50);
    }
    ~Alone() {
        area.reset();
        editor.reset();
    }
    void select(std::optional<IntRect> r) {
        editor->selection_paths().apply_selection_change(
            "Select",
            r ? std::optional<Selection>(ops_test::selection_with(*r, 1.0f)) : std::nullopt);
        QTest::qWait(30);
    }
};

TEST(AntsTimer, RunsAndRepaintsOnlyTheOutlinesBandWhileAnOutlineIsShown) {
    Alone a;
    EXPECT_FALSE(a.area->ants_running()) << "no outline, no timer";
    QTest::qWait(200);  // the first frames settle
    const int idle = a.watch.paints;
    QTest::qWait(400);
    EXPECT_EQ(a.watch.paints, idle) << "repainted with nothing moving";

    a.select(IntRect{100, 80, 300, 220});
    ASSERT_TRUE(a.area->ants_running());
    const std::uint32_t phase = a.editor->canvas_show().ants_phase;
    const int paints = a.watch.paints;
    QTest::qWait(2 * int(ants_period.count()) + 100);
    EXPECT_GE(a.editor->canvas_show().ants_phase, phase + 2) << "the dashes did not move";
    EXPECT_GE(a.watch.paints, paints + 2);
    // A step repaints the outline's band, not the picture inside it.
    const QRegion band = a.area->ants_band();
    ASSERT_FALSE(band.isEmpty());
    EXPECT_TRUE(a.watch.last.subtracted(band).isEmpty()) << "a step painted outside the band";
    const canvas::view::Point inside = a.area->canvas().picture_to_view_point(200, 150);
    EXPECT_FALSE(band.contains(QPoint(int(inside.x), int(inside.y))));
    const canvas::view::Point corner = a.area->canvas().picture_to_view_point(100, 80);
    EXPECT_TRUE(band.contains(QPoint(int(corner.x), int(corner.y))));

    // The outline gone: the timer stops and nothing repaints any more.
    a.select(std::nullopt);
    EXPECT_FALSE(a.area->ants_running());
    const int after = a.watch.paints;
    const std::uint32_t stopped = a.editor->canvas_show().ants_phase;
    QTest::qWait(400);
    EXPECT_EQ(a.watch.paints, after);
    EXPECT_EQ(a.editor->canvas_show().ants_phase, stopped);
}

// The navigator in the canvas's corner repaints when what it shows changes, never by itself:
// a repaint of it must not bring the canvas beneath it to paint again.
TEST(Navigator, StaysIdleWhileNothingChangesAndFollowsTheView) {
    Alone a;
    a.navigator = true;
    QWidget* nav = a.area->findChild<QWidget*>(QStringLiteral("navigator"));
    ASSERT_TRUE(nav);
    PaintWatch nav_paints;
    nav->installEventFilter(&nav_paints);
    a.area->update();
    ASSERT_TRUE(wait_for([&] { return nav->isVisible() && nav_paints.paints > 0; }));
    QTest::qWait(200);
    const int canvas_idle = a.watch.paints, nav_idle = nav_paints.paints;
    QTest::qWait(400);
    EXPECT_EQ(a.watch.paints, canvas_idle) << "the canvas repainted with nothing changing";
    EXPECT_EQ(nav_paints.paints, nav_idle) << "the navigator repainted with nothing changing";

    // A pan moves the frame in the navigator: it repaints, then rests again.
    canvas::view::TileCanvas& c = a.area->canvas();
    c.view.transform = c.zoom_about_point(4, 320, 240);
    a.area->update();
    EXPECT_TRUE(wait_for([&] { return nav_paints.paints > nav_idle; }))
        << "the navigator missed the view's change";
    QTest::qWait(200);
    const int canvas_after = a.watch.paints, nav_after = nav_paints.paints;
    QTest::qWait(400);
    EXPECT_EQ(a.watch.paints, canvas_after);
    EXPECT_EQ(nav_paints.paints, nav_after);
}

TEST(AntsTimer, StandsStillWithAnimationsOff) {
    Alone a;
    a.animations_off = true;
    a.select(IntRect{100, 80, 300, 220});
    EXPECT_TRUE(a.area->last_overlay().selection_outline) << "the outline is still drawn";
    EXPECT_FALSE(a.area->ants_running());
    const int paints = a.watch.paints;
    QTest::qWait(400);
    EXPECT_EQ(a.watch.paints, paints);
    EXPECT_EQ(a.editor->canvas_show().ants_phase, 0u);
    // Switched on again, the next frame starts the march.
    a.animations_off = false;
    a.area->update();
    EXPECT_TRUE(wait_for([&] { return a.editor->canvas_show().ants_phase > 0; }));
}

TEST(AntsTimer, TheBandFollowsTheRunsAndFallsBackToTheBoxOrTheBounds) {
    Alone a;
    const canvas::view::TileCanvas& c = a.area->canvas();
    const QRect widget(0, 0, 640, 480);
    SelectionOutline one;  // one pixel at (5, 5): four runs of one pixel
    one.horizontal_runs = {{5, 6, 5}, {5, 6, 6}};
    one.vertical_runs = {{5, 5, 6}, {6, 5, 6}};
    const QRegion small = selection_outline_band(one, c, widget);
    const canvas::view::Point p = c.picture_to_view_point(5.5, 5.5);
    EXPECT_TRUE(small.contains(QPoint(int(p.x), int(p.y))));
    EXPECT_LE(small.boundingRect().width(), int(c.view.transform.zoom * 1 + 6));

    SelectionOutline complex;
    complex.too_complex = true;
    complex.bounds = {50, 40, 350, 260};
    const QRegion sides = selection_outline_band(complex, c, widget);
    const canvas::view::Point mid = c.picture_to_view_point(200, 150);
    const canvas::view::Point top = c.picture_to_view_point(200, 40);
    EXPECT_FALSE(sides.contains(QPoint(int(mid.x), int(mid.y))));
    EXPECT_TRUE(sides.contains(QPoint(int(top.x), int(top.y))));

    SelectionOutline many;  // more runs than are listed: their box
    for (int i = 0; i < 400; ++i)
        many.horizontal_runs.push_back({10 + i % 20, 11 + i % 20, 10 + i});
    const QRegion box = selection_outline_band(many, c, widget);
    EXPECT_EQ(box.rectCount(), 1);
    // Far outside the view: nothing to repaint.
    SelectionOutline away;
    away.horizontal_runs = {{-100000, -99990, -100000}};
    EXPECT_TRUE(selection_outline_band(away, c, widget).isEmpty());
}

}  // namespace
}  // namespace change_repaint_test
}  // namespace corvel_app::editor::qt
