// A big brush's release in the real window: the stroke's step comes in behind the release, and
// whatever the user does next in the window goes after it.
#include <gtest/gtest.h>

#include <QTest>

#include "corvel_app/editor/canvas_tools.h"
#include "corvel_app/editor/qt/canvas_area.h"
#include "corvel_app/editor/qt/editor_view.h"
#include "corvel_app_editor_qt/editor_window.h"
#include "corvel_app_ops/fixtures.h"
#include "support/canvas_tools_testing.h"
#include "ui/components/slider.h"

namespace corvel_app::editor::qt {
namespace stroke_release_test {
namespace {

TEST(StrokeRelease, AKeyOnALayerControlRightAfterTheReleaseComesAfterTheStrokesStep) {
    // The opacity slider's step clones the picture it changes: it must see the stroke, whose step
    // is still being finished behind when the key arrives.
    auto host = std::make_shared<EditorHost>(std::nullopt);
    QPointer<shell::qt::MainWindow> window = start_editor_window(host, QSize(1400, 900));
    Editor& e = *host->editor();
    e.add_document_tab(ops_test::noisy_photo(3000, 2000, 99), std::string("photo"), std::nullopt);
    const std::uint32_t layer = *e.current_tab()->active_layer;
    e.canvas_tools().select_tool(Tool::brush);
    CanvasToolsTesting::tool_settings(e).brush_size = 900;
    auto* area = window->findChild<CanvasArea*>(QStringLiteral("canvas"));
    ASSERT_TRUE(area);
    QTest::qWait(300);
    // The track takes the arrow keys; the classes carry no meta-object, so findChild cannot
    // tell it from the slider's other children.
    QWidget* track = nullptr;
    if (auto* slider = window->findChild<QWidget*>(QStringLiteral("layer-opacity")))
        for (QWidget* c : slider->findChildren<QWidget*>())
            if (dynamic_cast<ui::components::SliderTrack*>(c)) track = c;
    ASSERT_TRUE(track);
    const QPoint a(area->width() / 3, area->height() / 2);
    QTest::mousePress(area, Qt::LeftButton, {}, a);
    for (int i = 1; i <= 4; ++i) {
        QTest::mouseMove(area, a + QPoint(40 * i, 0));
        QTest::qWait(20);
    }
    QTest::mouseRelease(area, Qt::LeftButton, {}, a + QPoint(160, 0));
    ASSERT_TRUE(e.canvas_tools().ending_stroke()) << "the release finishes the stroke behind";
    track->setFocus();
    QTest::keyClick(track, Qt::Key_Left);
    for (int i = 0; i < 100 && e.canvas_tools().ending_stroke(); ++i) QTest::qWait(10);
    QTest::qWait(100);
    const Editor::Tab& tab = *e.current_tab();
    ASSERT_GE(tab.steps.size(), 3u);
    EXPECT_EQ(tab.steps[1].label, "Paint");
    const raster::Layer* painted = raster::find_layer_by_id(tab.document(), layer);
    ASSERT_TRUE(painted);
    EXPECT_LT(painted->opacity, 1.0f) << "the slider's step is in";
    // The middle of the stroke holds the paint (black) in the shown step.
    const raster::TiledImage* img = painted->content_image();
    const canvas::view::Point mid = area->canvas().view_to_picture_point(a.x() + 80, a.y());
    const std::vector<float> px = ops_test::pixel(*img, std::int32_t(mid.x), std::int32_t(mid.y));
    EXPECT_LT(px[0] + px[1] + px[2], 0.05f) << "the stroke is in the picture the slider changed";
    delete window.data();
}

TEST(StrokeRelease, CtrlZRightAfterTheReleaseTakesTheStrokeOffTheCanvasWithoutWaitingForItsEnd) {
    // The stroke's step is still being finished behind when ctrl+z comes: its live tiles go at
    // once (neither the ctrl nor the z waits for the end), and the step, once in, is undone.
    auto host = std::make_shared<EditorHost>(std::nullopt);
    QPointer<shell::qt::MainWindow> window = start_editor_window(host, QSize(1400, 900));
    Editor& e = *host->editor();
    e.add_document_tab(ops_test::noisy_photo(3000, 2000, 99), std::string("photo"), std::nullopt);
    e.canvas_tools().select_tool(Tool::brush);
    CanvasToolsTesting::tool_settings(e).brush_size = 900;
    auto* area = window->findChild<CanvasArea*>(QStringLiteral("canvas"));
    ASSERT_TRUE(area);
    QTest::qWait(300);
    area->setFocus();
    const QPoint a(area->width() / 3, area->height() / 2);
    QTest::mousePress(area, Qt::LeftButton, {}, a);
    for (int i = 1; i <= 4; ++i) {
        QTest::mouseMove(area, a + QPoint(40 * i, 0));
        QTest::qWait(20);
    }
    QTest::mouseRelease(area, Qt::LeftButton, {}, a + QPoint(160, 0));
    ASSERT_TRUE(e.canvas_tools().ending_stroke()) << "the release finishes the stroke behind";
    ASSERT_FALSE(area->canvas().live.empty()) << "the live tiles show the stroke";
    QTest::keyClick(area, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(area->canvas().live.empty()) << "the stroke's live tiles stay after the undo";
    for (int i = 0; i < 300 && e.canvas_tools().ending_stroke(); ++i) QTest::qWait(10);
    QTest::qWait(50);
    const Editor::Tab& tab = *e.current_tab();
    ASSERT_EQ(tab.steps.size(), 2u);
    EXPECT_EQ(tab.steps[1].label, "Paint");
    EXPECT_EQ(tab.current_step, 0u) << "the stroke's step is undone, kept for a redo";
    delete window.data();
}

}  // namespace
}  // namespace stroke_release_test
}  // namespace corvel_app::editor::qt
