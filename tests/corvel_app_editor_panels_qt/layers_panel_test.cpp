// The layers panel and the document tabs by object name: renaming in place, the row toggles,
// the mix mode menu, Simple and Advanced controls, a refused clip, and closing an inactive tab.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include "corvel_app/actions/replay.h"
#include "corvel_app/editor/adjustments.h"
#include "corvel_app/editor/panels/qt/layers_panel.h"
#include "corvel_app/ops/layer_tree.h"
#include "corvel_app_ops/fixtures.h"
#include "support/widgets_test_app.h"
#include "ui/components/menu.h"
#include "ui/components/popover.h"
#include "ui/components/slider.h"
#include "ui/components/tabs.h"

namespace corvel_app::editor::panels::qt {
namespace {

struct FakeToasts : ToastPort {
    std::vector<ToastRequest> shown;
    void show(ToastRequest t) override { shown.push_back(std::move(t)); }
};

raster::Layer pixel(std::uint32_t id) {
    return raster::Layer::make(
        id, "Layer " + std::to_string(id),
        raster::PixelContent{raster::TiledImage::new_layer_image(
            ops_test::pool(), raster::ColourMode::rgb, raster::SampleDepth::u8)});
}

struct Rig {
    QApplication& app = test_app();
    FakeToasts toasts;
    LayersPanel* panel = nullptr;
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
        raster::Document d = ops_test::document(32, 32);
        d.layers.push_back(pixel(1));
        d.layers.push_back(pixel(2));
        raster::LayerList inner;
        inner.push_back(pixel(4));
        d.layers.push_back(
            raster::Layer::make(3, "Group", raster::GroupContent{std::move(inner), true}));
        d.next_layer_id = 5;
        editor->add_document_tab(std::move(d), std::string("p"), std::nullopt);
        editor->preferences.shell_fields.advanced = advanced;
        editor->set_active_layer(active);
        owner = std::make_unique<LayersPanel>(editor);
        panel = owner.get();
        panel->resize(304, 700);
        panel->show();
        panel->refresh();
        QApplication::processEvents();
    }
    Editor::Tab& tab() { return *editor->current_tab(); }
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
    input->selectAll();
    QTest::keyClicks(input, QStringLiteral("  Sky  "));
    QTest::keyClick(input, Qt::Key_Return);
    QApplication::processEvents();
    ASSERT_EQ(r.tab().steps.size(), 2u);
    EXPECT_EQ(r.tab().steps.back().label, "Rename layer");
    EXPECT_EQ(find_layer_by_id(r.tab().document(), 2)->name, "Sky");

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
    EXPECT_FALSE(eye->property("drawn").toBool());
    EXPECT_FALSE(lock->property("drawn").toBool());
    QEvent enter(QEvent::HoverEnter);
    QApplication::sendEvent(row, &enter);
    EXPECT_TRUE(eye->property("drawn").toBool());
    EXPECT_TRUE(lock->property("drawn").toBool());
    EXPECT_EQ(eye->accessibleName(), QStringLiteral("Hide: Layer 1"));

    QTest::keyClick(eye, Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(r.tab().steps.size(), 1u);
    QTest::keyClick(eye, Qt::Key_Return);
    EXPECT_FALSE(find_layer_by_id(r.tab().document(), 1)->visible);
    EXPECT_EQ(r.tab().steps.back().label, "Show or hide layer");
    QTest::keyClick(r.find(QStringLiteral("lock"), r.find(QStringLiteral("layers-1"))),
                    Qt::Key_Space);
    EXPECT_TRUE(find_layer_by_id(r.tab().document(), 1)->locks.all);
    // A hidden row shows its eye at all times.
    QEvent leave(QEvent::HoverLeave);
    QApplication::sendEvent(r.find(QStringLiteral("layers-1")), &leave);
    EXPECT_TRUE(r.find(QStringLiteral("visible"), r.find(QStringLiteral("layers-1")))
                    ->property("drawn")
                    .toBool());
}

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
    QApplication::processEvents();
    {
        Rig group(false, 3);
        EXPECT_EQ(blend_menu_items(group), 28u);
    }
}

TEST(LayersPanelView, SimpleModeShowsOnlyMixModeAndOpacity) {
    for (bool advanced : {false, true}) {
        Rig r(advanced);
        EXPECT_TRUE(r.find(QStringLiteral("blend-trigger"))->isVisible());
        EXPECT_TRUE(r.find(QStringLiteral("layer-opacity"))->isVisible());
        for (const char* id : {"layer-fill", "clip", "lock-pixels", "lock-position"})
            EXPECT_EQ(r.find(QLatin1String(id))->isVisible(), advanced) << id;
    }
}

TEST(LayersPanelView, ClipOnTheBottomLayerShowsTheRefusal) {
    Rig r(true, 1);
    QTest::mouseClick(r.find(QStringLiteral("clip")), Qt::LeftButton);
    QTest::qWait(20);  // the queued change is applied after the frame
    EXPECT_TRUE(r.editor->pending_layer_ops.empty());
    EXPECT_FALSE(find_layer_by_id(r.tab().document(), 1)->clipped);
    ASSERT_EQ(r.toasts.shown.size(), 1u);
    EXPECT_TRUE(r.toasts.shown[0].sticky);
    EXPECT_EQ(r.tab().steps.size(), 1u);
}

TEST(LayersPanelView, AdjustmentLayerRowsMoveAndReset) {
    Rig r;
    raster::Document d = r.tab().document().shallow_clone();
    const std::uint32_t levels = ops::insert_layer(
        d, std::nullopt, actions::make_adjustment_layer(adjustment_default_for_kind(1), "Levels"));
    r.editor->commit_document("setup", std::move(d), {levels, std::nullopt}, std::nullopt);
    QApplication::processEvents();
    ASSERT_TRUE(r.find(QStringLiteral("section-adjustment"))->isVisible());
    QWidget* darkest = r.find(QStringLiteral("adj-0"));
    ASSERT_NE(darkest, nullptr);
    EXPECT_EQ(r.find(QStringLiteral("adj-4"))->objectName(), QStringLiteral("adj-4"));
    const auto in_black = [&] {
        const auto* l = find_layer_by_id(r.tab().document(), levels);
        return std::get<records::adjust::Levels>(
                   *std::get<raster::AdjustmentContent>(l->kind).adjustment)
            .channels[0]
            .in_black;
    };
    const std::size_t steps = r.tab().steps.size();
    auto* slider = dynamic_cast<ui::components::Slider*>(darkest);
    ASSERT_NE(slider, nullptr);
    QWidget* track = slider->track();
    QTest::keyClick(track, Qt::Key_Right);
    QTest::keyClick(track, Qt::Key_Right);
    EXPECT_EQ(r.tab().steps.size(), steps + 1) << "moves of one slider merge";
    EXPECT_EQ(r.tab().steps.back().label, "Adjust");
    EXPECT_FLOAT_EQ(in_black(), 2.0f / 255);
    QTest::mouseClick(r.find(QStringLiteral("adj-reset")), Qt::LeftButton);
    EXPECT_EQ(r.tab().steps.size(), steps + 2);
    EXPECT_EQ(in_black(), 0.0f);
}

TEST(TabStripView, CloseOfAnInactiveTabClosesWithoutSelecting) {
    QApplication& app = test_app();
    (void)app;
    ui::components::TabStrip strip(QStringLiteral("doc-tabs"));
    std::vector<std::size_t> selected, closed;
    strip.set_on_select([&](std::size_t i) { selected.push_back(i); });
    strip.set_on_close([&](std::size_t i) { closed.push_back(i); });
    strip.set_tabs(
        {{"doc-1", "one.png", false}, {"doc-2", "two.png", true}, {"doc-3", "three.png", false}},
        0);
    strip.resize(800, 36);
    strip.show();
    QApplication::processEvents();
    QWidget* close = strip.findChild<QWidget*>(QStringLiteral("doc-tabs-doc-3"))
                         ->findChild<QWidget*>(QStringLiteral("close"));
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(close->accessibleName(), QStringLiteral("Close tab: three.png"));
    QTest::mouseClick(close, Qt::LeftButton);
    EXPECT_EQ(closed, std::vector<std::size_t>{2});
    EXPECT_TRUE(selected.empty());
    QTest::mouseClick(strip.findChild<QWidget*>(QStringLiteral("doc-tabs-doc-2")), Qt::LeftButton,
                      {}, QPoint(20, 15));
    EXPECT_EQ(selected, std::vector<std::size_t>{1});
}

}  // namespace
}  // namespace corvel_app::editor::panels::qt
