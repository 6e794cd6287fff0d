// The canvas widget's input reaching the editor: a brush drag is one "Paint" step, pen
// pressure scales the dab, Ctrl and the wheel zoom about the pointer, and dropped files open,
// are placed or are refused.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <QWheelEvent>

#include "corvel_app/editor/qt/canvas_area.h"
#include "corvel_app/editor/refresh.h"
#include "corvel_app_ops/fixtures.h"
#include "shell_qt/qt_app.h"
#include "support/canvas_tools_testing.h"
#include "support/editor_fakes.h"

namespace corvel_app::editor::qt {
namespace canvas_input_test {
namespace {

using KeptToasts = test_support::FakeToasts;

// Drives a shown canvas widget with real Qt mouse, wheel, key and drop events and reads the
// outcome from the editor behind it: its steps, layer pixels, tool state or toasts. The fixture
// wires services, editor, widget and a one-layer white document together in that order, then sets
// the view to zoom 1 without pan or turn. Widget positions sent by a drag are therefore the same
// numbers as the pixel positions read back. The navigator test at the end needs no widget and
// renders its documents directly.
struct Rig {
    // Declared before the editor, because the services hold its address: members are destroyed in
    // reverse order, so the toasts outlast the area and the Rig's hold on the editor.
    KeptToasts toasts;
    std::shared_ptr<Editor> editor;
    std::unique_ptr<CanvasArea> area;
    std::uint32_t layer = 0;

    explicit Rig(std::uint32_t w = 200, std::uint32_t h = 100) {
        // Qt needs its application object before the first widget is constructed.
        test_support::qt_app();
        EditorServices s;
        s.toasts = &toasts;
        editor = Editor::create(s);
        editor->preferences.snap = false;
        area = std::make_unique<CanvasArea>(editor, nullptr, false);
        area->read_preferences = [] { return OverlayPreferences{}; };
        area->resize(400, 300);
        area->show();
        // An ASSERT cannot be used in a constructor, so a window that is not exposed is reported
        // but the test goes on.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(area.get()));
        raster::Document d = ops_test::document(w, h);
        layer = ops_test::add_pixel_layer(
            d, ops_test::image_with(raster::ColourMode::rgb,
                                    {0, 0, std::int32_t(w), std::int32_t(h)}, {1, 1, 1, 1}));
        editor->add_document_tab(std::move(d), std::string("p"), std::nullopt);
        editor->current_tab()->active_layer = layer;
        // The first paint of a tab fits its view. Painting at once, not through a queued update,
        // gets that done before the view is set below; the other way round the fit would replace
        // it.
        area->repaint();
        // Picture pixels are canvas pixels: the test reads positions without a transform.
        area->canvas().change_view({0, 0, 1, 0}, std::nullopt, std::nullopt);
    }
    Editor::Tab& tab() { return *editor->current_tab(); }
    // Finds the layer by id on every call, so the value comes from the document as it is after the
    // edit. The layer must exist and hold pixels: 1 is the untouched white, 0 is full black paint.
    float red(int x, int y) {
        const raster::Layer* l = raster::find_layer_by_id(tab().document(), layer);
        return ops_test::pixel(*l->content_image(), x, y)[0];
    }
    void drag(QPoint a, QPoint b) {
        QTest::mousePress(area.get(), Qt::LeftButton, {}, a);
        // The stop halfway gives the gesture two moves, so a step recorded per move would show up
        // in the step count.
        QTest::mouseMove(area.get(), (a + b) / 2);
        QTest::mouseMove(area.get(), b);
        QTest::mouseRelease(area.get(), Qt::LeftButton, {}, b);
    }
};

TEST(CanvasInput, ABrushDragIsOnePaintStep) {
    Rig r;
    // A hard brush of 10 along y = 50 covers about y = 45 to 55, so the probe at (100, 50) is
    // fully painted and the one at (100, 20) stays white.
    CanvasToolsTesting::tool_settings(*r.editor).brush_hardness = 1;
    CanvasToolsTesting::tool_settings(*r.editor).brush_size = 10;
    r.drag({20, 50}, {180, 50});
    // One step is the opened document's own, the other is the whole drag.
    ASSERT_EQ(r.tab().steps.size(), 2u);
    EXPECT_EQ(r.tab().steps.back().label, "Paint");
    EXPECT_LT(r.red(100, 50), 0.01f);
    EXPECT_GT(r.red(100, 20), 0.99f);
    EXPECT_FALSE(r.editor->canvas_tools_part().gesture);
}

TEST(CanvasInput, PenPressureHalvesTheDab) {
    // Measures a single dab as the number of dark pixels in the row through its middle. A new Rig
    // per call keeps one dab from being counted in the next.
    auto width = [](std::optional<float> pressure) {
        Rig r;
        CanvasToolsTesting::tool_settings(*r.editor).brush_hardness = 1;
        CanvasToolsTesting::tool_settings(*r.editor).brush_size = 40;
        if (pressure) r.editor->set_pen_pressure([p = *pressure] { return p; });
        QTest::mouseClick(r.area.get(), Qt::LeftButton, {}, {100, 50});
        int n = 0;
        for (int x = 0; x < 200; ++x) n += r.red(x, 50) < 0.5f;
        return n;
    };
    const int full = width(std::nullopt), half = width(0.5f);
    EXPECT_NEAR(full, 40, 2);
    // 40 times the pressure of 0.5 is 20; the two pixels of slack allow for the dab's edge.
    EXPECT_NEAR(half, 20, 2);
}

TEST(CanvasInput, CtrlWheelZoomsAboutThePointerAndThePlainWheelPans) {
    Rig r;
    const QPointF at(120, 70);
    // The picture point under the pointer is the fixed point of the zoom: it has to map back to
    // the same place afterwards.
    const canvas::view::Point before = r.area->canvas().view_to_picture_point(at.x(), at.y());
    QWheelEvent zoom(at, r.area->mapToGlobal(at), {}, {0, 120}, Qt::NoButton, Qt::ControlModifier,
                     Qt::NoScrollPhase, false);
    QApplication::sendEvent(r.area.get(), &zoom);
    const auto& t = r.area->canvas().view.transform;
    // Starting from zoom 1, one wheel notch (an angle delta of 120) gives exp(0.07), about 1.073.
    EXPECT_NEAR(t.zoom, std::exp(0.0035 * 20), 1e-9);
    const canvas::view::Point after = r.area->canvas().view_to_picture_point(at.x(), at.y());
    EXPECT_NEAR(after.x, before.x, 1e-6);
    EXPECT_NEAR(after.y, before.y, 1e-6);

    // Copied, because t refers to the live view and changes with the next event.
    const double pan_y = t.pan_y;
    QWheelEvent pan(at, r.area->mapToGlobal(at), {0, 15}, {0, 120}, Qt::NoButton, Qt::NoModifier,
                    Qt::NoScrollPhase, false);
    QApplication::sendEvent(r.area.get(), &pan);
    EXPECT_NEAR(r.area->canvas().view.transform.pan_y, pan_y + 15, 1e-9);  // pixels win
}

TEST(CanvasInput, KeysReachTheCanvasHandlers) {
    Rig r;
    r.area->setFocus();
    QTest::keyClick(r.area.get(), Qt::Key_BracketRight);
    EXPECT_EQ(r.editor->tool_settings().brush_size, 35);
    // The digit gives the opacity in tenths: 5 is 0.5.
    QTest::keyClick(r.area.get(), Qt::Key_5, Qt::KeypadModifier);
    EXPECT_FLOAT_EQ(r.editor->tool_settings().brush_opacity, 0.5f);
    // Built by hand, since a keyClick would release the key at once and the held state could not
    // be seen.
    QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    QApplication::sendEvent(r.area.get(), &space);
    EXPECT_TRUE(r.editor->canvas_tools_part().space_held);
    // A repeated space while it is held changes nothing; its release lets the hand go.
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "), true);
    QApplication::sendEvent(r.area.get(), &repeat);
    QKeyEvent up(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    QApplication::sendEvent(r.area.get(), &up);
    EXPECT_FALSE(r.editor->canvas_tools_part().space_held);
}

TEST(CanvasInput, DroppedFilesAreRefusedByKindAndRemoteAddressesToo) {
    Rig r;
    QTemporaryDir dir;
    // No such file is created, so nothing expected here depends on its contents.
    const QString text = dir.filePath(QStringLiteral("notes.txt"));
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(text), QUrl(QStringLiteral("https://example.org/a.png"))});
    // The result keeps one entry per address, in order, with an empty path for the remote one, so
    // both get their own refusal.
    const std::vector<std::filesystem::path> paths = dropped_paths(mime);
    ASSERT_EQ(paths.size(), 2u);
    EXPECT_EQ(paths[0], std::filesystem::path(text.toStdString()));
    EXPECT_TRUE(paths[1].empty());  // a remote address is no file to open
    QDragEnterEvent enter(QPoint(50, 50), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(r.area.get(), &enter);
    // The drag is accepted although neither item can be opened: the refusal comes with the drop,
    // as toasts.
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(50, 50), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(r.area.get(), &drop);
    ASSERT_EQ(r.toasts.shown.size(), 2u);
    for (const ToastRequest& t : r.toasts.shown)
        EXPECT_EQ(t.text, "This kind of file cannot be opened here.");
}

}  // namespace
}  // namespace canvas_input_test
}  // namespace corvel_app::editor::qt

namespace corvel_app::editor::qt {
namespace canvas_input_test {
namespace {

TEST(Navigator, ThePictureIs180OnItsLongerSideAndAtLeastOneOnTheOther) {
    test_support::qt_app();
    struct Case {
        std::uint32_t w, h;
        int pw, ph;
    };
    // 900 x 600 is scaled by 180 / 900 = 0.2 to 180 x 120. For 1 x 4000 the factor 0.045 would
    // leave the short side without a pixel, so it is held at 1.
    for (const Case& c : {Case{1, 4000, 1, 180}, Case{900, 600, 180, 120}, Case{4000, 1, 180, 1}}) {
        raster::Document d = ops_test::document(c.w, c.h);
        ops_test::add_pixel_layer(
            d, ops_test::image_with(raster::ColourMode::rgb,
                                    {0, 0, std::int32_t(c.w), std::int32_t(c.h)}, {1, 0, 0, 1}));
        const QImage pic = render_navigator_picture(d);
        EXPECT_EQ(pic.width(), c.pw) << c.w << "x" << c.h;
        EXPECT_EQ(pic.height(), c.ph) << c.w << "x" << c.h;
    }
}

}  // namespace
}  // namespace canvas_input_test
}  // namespace corvel_app::editor::qt
