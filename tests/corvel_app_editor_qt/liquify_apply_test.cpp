// Liquify's Apply in the real window on a big photo: the warp runs behind, the window keeps
// taking input, and what the user did meanwhile stays in under the warp.
#include <gtest/gtest.h>

#include <QTest>

#include "corvel_app/editor/canvas_tools.h"
#include "corvel_app/editor/liquify.h"
#include "corvel_app/editor/qt/canvas_area.h"
#include "corvel_app/editor/qt/editor_view.h"
#include "corvel_app_editor_qt/editor_window.h"
#include "corvel_app_ops/fixtures.h"
#include "support/canvas_tools_testing.h"
#include "ui/components/slider.h"

namespace corvel_app::editor::qt {
namespace liquify_apply_test {
namespace {

// Opens an editor window on a noisy 3000 by 2000 photo, shifts the nodes of a begun liquify mesh,
// applies it and at once sends a Left key to the opacity slider's track. The step list tells the
// order of events: one step right after Apply, three once the warp has landed. The layer is then
// looked up again by its id, and its opacity and pixels are compared with the state at the start.
TEST(LiquifyApply, TheWindowTakesKeysWhileTheWarpRunsAndTheWarpLandsOnWhatTheyDid) {
    auto host = std::make_shared<EditorHost>(std::nullopt);
    QPointer<shell::qt::MainWindow> window = start_editor_window(host, QSize(1400, 900));
    Editor& e = *host->editor();
    e.add_document_tab(ops_test::noisy_photo(3000, 2000, 7), std::string("photo"), std::nullopt);
    const std::uint32_t layer = *e.current_tab()->active_layer;
    const raster::FloatBuffer before = raster::find_layer_by_id(e.current_tab()->document(), layer)
                                           ->content_image()
                                           ->read_rect({0, 0, 3000, 2000});
    auto* area = window->findChild<CanvasArea*>(QStringLiteral("canvas"));
    ASSERT_TRUE(area);
    QWidget* track = nullptr;
    // The named slider is a composite, so the key has to go to the SliderTrack inside it.
    if (auto* slider = window->findChild<QWidget*>(QStringLiteral("layer-opacity")))
        for (QWidget* c : slider->findChildren<QWidget*>())
            if (dynamic_cast<ui::components::SliderTrack*>(c)) track = c;
    ASSERT_TRUE(track);
    ASSERT_TRUE(e.canvas_tools().begin_liquify());
    // Every node pushed: the whole picture is warped.
    for (auto& n : CanvasToolsTesting::held(e.canvas_tools()).liquify->mesh.nodes)
        n = {7.5f, -3.25f};
    QTest::qWait(200);
    e.canvas_tools().apply_liquify();
    ASSERT_FALSE(e.canvas_tools_part().liquify);
    EXPECT_EQ(e.current_tab()->steps.size(), 1u) << "Apply leaves the warp to the background";
    track->setFocus();
    QTest::keyClick(track, Qt::Key_Left);
    // Up to 3000 rounds of 10 ms give the warp about 30 seconds, and qWait keeps events running
    // meanwhile. The steps expected are the opening one, the key's opacity change and "Liquify" on
    // top.
    for (int i = 0; i < 3000; ++i) {
        const auto& steps = e.current_tab()->steps;
        if (steps.size() >= 3 && steps.back().label == "Liquify") break;
        QTest::qWait(10);
    }
    const Editor::Tab& tab = *e.current_tab();
    ASSERT_EQ(tab.steps.size(), 3u);
    EXPECT_EQ(tab.steps[2].label, "Liquify");
    const raster::Layer* warped = raster::find_layer_by_id(tab.document(), layer);
    ASSERT_TRUE(warped);
    // A warp laid over the document as it stood at Apply would bring the opacity back to 1.
    EXPECT_LT(warped->opacity, 1.0f) << "the key's step is under the warp";
    EXPECT_NE(warped->content_image()->read_rect({0, 0, 3000, 2000}), before);
    delete window.data();
}

}  // namespace
}  // namespace liquify_apply_test
}  // namespace corvel_app::editor::qt
