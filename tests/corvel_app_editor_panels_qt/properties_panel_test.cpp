// The active layer's properties by object name: each kind shows its sections, the mask's
// "Paint the mask" brings a painting tool, folding the mask section is remembered in bit 5, the
// shape's kind swaps its sliders, and the fill's swatch and gradient shape write the layer.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include "corvel_app/actions/replay.h"
#include "corvel_app/editor/adjustments.h"
#include "corvel_app/editor/panels/qt/check_row.h"
#include "corvel_app/editor/panels/qt/layers_panel.h"
#include "corvel_app/ops/layer_tree.h"
#include "corvel_app/ops_live/live_layers.h"
#include "corvel_app_editor_panels_qt/language_switch.h"
#include "corvel_app_ops/fixtures.h"
#include "l10n/adjust_row_texts.h"
#include "l10n/l10n.h"
#include "l10n/properties_texts.h"
#include "records/layer_extra.h"
#include "shell/qt/main_window.h"
#include "support/canvas_tools_testing.h"
#include "support/editor_fakes.h"
#include "support/panel_parts.h"
#include "support/widgets_test_app.h"
#include "ui/color/color_picker.h"
#include "ui/color/custom_color.h"
#include "ui/components/section.h"

namespace corvel_app::editor::panels::qt {
namespace properties_panel_test {
namespace {

using test_support::FakeToasts;

// An empty 8-bit RGB layer named after its id. Cases that pass 0 as a layer's id leave it to the
// insertion and go by the id that comes back.
raster::Layer pixel(std::uint32_t id) {
    return raster::Layer::make(
        id, "Layer " + std::to_string(id),
        raster::PixelContent{raster::TiledImage::new_layer_image(
            ops_test::pool(), raster::ColourMode::rgb, raster::SampleDepth::u8)});
}
// The fill sits behind a pointer to const, so an edit can't alter it in place and has to give the
// layer another one. Tests therefore read the fill from the document again after a change.
raster::Layer fill(std::uint32_t id, raster::Fill f) {
    return raster::Layer::make(
        id, "Fill", raster::FillContent{std::make_shared<const raster::Fill>(std::move(f))});
}

// An editor and a layers panel without a main window. Member order matters: the toasts are built
// before the editor that is handed their address, and the panel's owner comes last, so the panel
// is destroyed before the editor it shows.
struct Rig {
    QApplication& app = test_app();
    FakeToasts toasts;
    LayersPanel* panel = nullptr;
    // Runs before the constructor's body, when no panel exists yet. `panel` is declared earlier
    // and already null by then, so the redraw callback can test it. The callback holds `this`, so
    // a Rig must stay where it was built.
    std::shared_ptr<Editor> editor = [this] {
        EditorServices s;
        s.toasts = &toasts;
        s.redraw = [this] {
            if (panel) panel->refresh();
        };
        return Editor::create(s);
    }();
    std::unique_ptr<LayersPanel> owner;

    // One layer made by `layer` over a pixel layer 1, active.
    explicit Rig(std::function<std::uint32_t(raster::Document&)> layer,
                 raster::ColourMode mode = raster::ColourMode::rgb) {
        // The layer goes into the document before the tab is made, so it belongs to the opened
        // picture and is not an edit of the tab.
        raster::Document d = ops_test::document(32, 32, mode);
        d.layers.push_back(pixel(1));
        // Layer 1 was numbered by hand, so the counter is moved past it; otherwise the next layer
        // to draw from it could get the same id.
        d.next_layer_id = 2;
        const std::uint32_t id = layer(d);
        editor->add_document_tab(std::move(d), std::string("p"), std::nullopt);
        editor->set_active_layer(id);
        owner = std::make_unique<LayersPanel>(test_support::panel_parts(editor));
        panel = owner.get();
        panel->resize(304, 900);
        // Without this `shown` would be false for every widget, since Qt counts a child as visible
        // only while its parents are shown too.
        panel->show();
        panel->refresh();
        // Lets posted layout and show events run, so that positions and visibility are settled
        // before a test reads them.
        QApplication::processEvents();
    }
    Editor::Tab& tab() { return *editor->current_tab(); }
    // Needs an active layer that is in the document, as neither lookup is checked. Call it again
    // after an edit instead of keeping the reference, which points into the document of that
    // moment.
    const raster::Layer& active() {
        return *find_layer_by_id(tab().document(), *tab().active_layer);
    }
    // Searches the panel's whole widget tree by object name. Null when there is no such widget or
    // it isn't a W.
    template <class W = QWidget>
    W* find(const QString& name) {
        return panel->findChild<W*>(name);
    }
    // False both for a widget that was never built and for one that is hidden, so the tests don't
    // depend on which way the panel leaves a part out.
    bool shown(const char* name) {
        QWidget* w = find(QLatin1String(name));
        return w && w->isVisible();
    }
};

// Takes its id from the document's counter, which a Rig starts at 2, and returns the id the
// insertion gives, which the Rig then makes active.
std::uint32_t with_mask(raster::Document& d) {
    raster::Layer l = pixel(d.next_layer_id++);
    l.mask = raster::Mask{raster::TiledImage::new_selection(ops_test::pool()), 1.0f, true, true};
    return ops::insert_layer(d, std::nullopt, std::move(l));
}

// Table of layer makers with the object names that must and must not be visible. A plain layer
// offers the buttons that create a mask, a masked one those that edit it, and neither shows the
// other's.
TEST(PropertiesView, EachKindShowsItsSectionsThenTheMask) {
    struct Case {
        const char* what;
        std::function<std::uint32_t(raster::Document&)> layer;
        std::vector<const char*> shown, hidden;
    };
    const Case cases[] = {
        {"plain pixels without a mask",
         [](raster::Document&) { return 1u; },
         {"section-mask", "mask-reveal", "mask-hide"},
         {"section-shape", "section-fill", "mask-edit", "mask-on"}},
        {"a group",
         [](raster::Document& d) {
             return ops::insert_layer(d, std::nullopt,
                                      raster::Layer::make(0, "G", raster::GroupContent{{}, true}));
         },
         {"section-mask"},
         {"section-shape", "section-fill", "section-adjustment", "section-text-fixed"}},
        {"text from another app",
         [](raster::Document& d) {
             return ops::insert_layer(
                 d, std::nullopt,
                 raster::Layer::make(0, "T",
                                     raster::TextContent{*pixel(0).content_image(), "hi", {}}));
         },
         {"section-text-fixed", "rasterize", "section-mask"},
         {"section-shape"}},
        {"a masked layer",
         with_mask,
         {"mask-edit", "mask-on", "mask-select", "mask-apply", "mask-delete"},
         {"mask-reveal", "mask-hide"}},
        {"a solid fill",
         [](raster::Document& d) {
             return ops::insert_layer(d, std::nullopt, fill(0, raster::SolidFill{{1, 0, 0}}));
         },
         {"section-fill", "fill-colour", "section-mask"},
         {"grad-a", "pattern-checker"}},
        {"a pattern fill",
         [](raster::Document& d) {
             return ops::insert_layer(d, std::nullopt, fill(0, raster::PatternFill{}));
         },
         {"pattern-checker", "pattern-stripes", "pattern-dots", "pattern-grid", "pattern-scale"},
         {"fill-colour", "grad-kind"}},
    };
    for (const Case& c : cases) {
        // A new editor and panel for each case, so no section left from the case before can
        // satisfy a name.
        Rig r(c.layer);
        for (const char* id : c.shown) EXPECT_TRUE(r.shown(id)) << c.what << ": " << id;
        for (const char* id : c.hidden) EXPECT_FALSE(r.shown(id)) << c.what << ": " << id;
    }
}

// The three mask buttons wrap in the 304 px panel instead of running past its edge, in every
// language.
TEST(PropertiesView, TheMaskButtonsStayInsideThePanelInEveryLanguage) {
    for (int language = 0; language < l10n::language_count; ++language) {
        l10n::set_ui_language(std::uint8_t(language));
        // Built after the language is set, so the buttons are laid out with that language's text
        // from the start.
        Rig r(with_mask);
        for (const char* id : {"mask-select", "mask-apply", "mask-delete"}) {
            QWidget* b = r.find(QLatin1String(id));
            ASSERT_TRUE(b && b->isVisible()) << language << ": " << id;
            // The mapped point lies one past the button's last column, so equality still fits: a
            // button at x 200 and 104 wide gives 304 in a 304 px panel.
            EXPECT_LE(b->mapTo(r.panel, QPoint(b->width(), 0)).x(), r.panel->width())
                << l10n::language_code(language) << ": " << id;
        }
    }
    // The language is shared by the whole process, so the first one is put back for the tests that
    // follow.
    l10n::set_ui_language(0);
}

TEST(PropertiesView, PaintTheMaskBringsTheBrushUnlessAPaintingToolIsActive) {
    // Tool before the click and tool expected after it: move can't paint and gives way to the
    // brush, while the eraser already paints and stays.
    const std::pair<Tool, Tool> cases[] = {{Tool::move, Tool::brush}, {Tool::eraser, Tool::eraser}};
    for (const auto& [before, after] : cases) {
        Rig r(with_mask);
        CanvasToolsTesting::tool_state(*r.editor).set_tool(before);
        const std::size_t steps = r.tab().steps.size();
        QTest::mouseClick(r.find(QStringLiteral("mask-edit")), Qt::LeftButton);
        QTest::qWait(20);  // the queued change is applied after the frame
        // The mode is kept per tab in the layer rows' state, not in the document, which is why the
        // step count below stays the same.
        EXPECT_TRUE(r.editor->layer_queue().layer_rows().of(r.tab().id).mask_editing);
        EXPECT_EQ(r.editor->tool_state().tool(), after) << int(before);
        EXPECT_EQ(r.tab().steps.size(), steps) << "painting the mask is no step";
        // Looked up after the wait, since a refresh may have built the row anew.
        auto* check = r.find<CheckRow>(QStringLiteral("mask-edit"));
        EXPECT_TRUE(check->on) << "the row shows the mode on";
    }
}

TEST(PropertiesView, FoldingTheMaskSectionIsRememberedInBit5) {
    Rig r(with_mask);
    r.editor->preferences.folded = 1;  // the picture's section, folded elsewhere
    auto* mask = r.find<ui::components::Section>(QStringLiteral("section-mask"));
    ASSERT_NE(mask, nullptr);
    QTest::mouseClick(mask->header(), Qt::LeftButton);
    QTest::qWait(10);
    // Bit 5 is added to the bit already set: 1 + 32 = 33. The other section's bit has to survive.
    EXPECT_EQ(r.editor->preferences.folded, 33u);
    EXPECT_FALSE(mask->is_open());
    EXPECT_FALSE(r.shown("mask-edit"));
    // Another layer and back: the section is built anew and still folded.
    const std::uint32_t masked = *r.tab().active_layer;
    r.editor->set_active_layer(1);
    r.panel->refresh();
    r.editor->set_active_layer(masked);
    r.panel->refresh();
    // Found again because the earlier pointer belongs to the section built before the layer
    // changed.
    mask = r.find<ui::components::Section>(QStringLiteral("section-mask"));
    EXPECT_FALSE(mask->is_open());
    QTest::mouseClick(mask->header(), Qt::LeftButton);
    QTest::qWait(10);
    // Unfolding clears bit 5 alone: 33 - 32 = 1.
    EXPECT_EQ(r.editor->preferences.folded, 1u);
    EXPECT_TRUE(r.shown("mask-edit"));
}

// The window's road for a preference change re-texts every widget while the panel refreshes.
TEST(PropertiesView, FoldingThroughTheWindowsPreferenceRoadIsSafe) {
    Rig r(with_mask);
    shell::Preferences stored = r.editor->preferences;
    // The change is made on the stored copy, copied to the editor and followed by a redraw of all
    // windows, all within the call and so possibly while the header is still handling its click.
    // `stored` is captured by reference and must outlive the clicks.
    r.editor->set_preferences_change([&](const std::function<void(shell::Preferences&)>& change) {
        change(stored);
        r.editor->preferences = stored;
        shell::qt::redraw_all_windows();
    });
    // Two clicks fold and unfold, so the bits end where they began, at 0. The section is looked up
    // each time, as the redraw may have replaced it.
    for (int i = 0; i < 2; ++i) {
        auto* fill = r.find<ui::components::Section>(QStringLiteral("section-mask"));
        QTest::mouseClick(fill->header(), Qt::LeftButton);
        QTest::qWait(10);
    }
    EXPECT_EQ(stored.folded, 0u);
}

TEST(PropertiesView, ChoosingPolygonSwapsTheCornerRadiusForSides) {
    Rig r([](raster::Document& d) {
        records::ShapeSpec spec;
        spec.kind = records::ShapeKind::round_rect;
        spec.x0 = 2, spec.y0 = 2, spec.x1 = 20, spec.y1 = 20;
        spec.fill = records::Rgb{1, 0, 0};
        return ops::add_shape_layer(d, std::nullopt, spec);
    });
    EXPECT_TRUE(r.shown("shape-radius"));
    EXPECT_FALSE(r.shown("shape-sides"));
    EXPECT_TRUE(r.shown("shape-width")) << "the outline width shows without an outline";
    auto* outline = r.find<ui::color::Trigger>(QStringLiteral("shape-stroke-colour"));
    // The shape has a fill but no outline, and the swatch then shows a middle grey.
    EXPECT_EQ(outline->color(), (ui::Rgb{128, 128, 128}));
    QTest::mouseClick(r.find(QStringLiteral("shape-kind-layer"))
                          ->findChild<QWidget*>(QStringLiteral("segment-3")),
                      Qt::LeftButton);
    QTest::qWait(20);
    // Read back from the layer's kept blocks and not from the panel, so it proves that the click
    // reached the document.
    const auto extra = records::read_layer_extra(r.active().kept_blocks);
    ASSERT_TRUE(extra && extra->shape);
    EXPECT_EQ(extra->shape->kind, records::ShapeKind::polygon);
    EXPECT_EQ(r.tab().steps.back().label, "Change shape");
    EXPECT_TRUE(r.shown("shape-sides"));
    EXPECT_FALSE(r.shown("shape-radius"));
}

TEST(PropertiesView, FillSwatchAndGradientShapeWriteTheLayer) {
    // A grey picture: the swatch shows the grey as RGB and a picked colour is stored as luma.
    Rig r(
        [](raster::Document& d) {
            return ops::insert_layer(d, std::nullopt, fill(0, raster::SolidFill{{0.5f}}));
        },
        raster::ColourMode::gray);
    auto* swatch = r.find<ui::color::Trigger>(QStringLiteral("fill-colour"));
    ASSERT_NE(swatch, nullptr);
    ASSERT_TRUE(swatch->color());
    // 0.5 of 255 is 127.5, so either rounding passes.
    EXPECT_NEAR(swatch->color()->r, 128, 1);
    QTest::mouseClick(swatch, Qt::LeftButton);
    // The popover fills its picker with the swatch's colour once it has opened; typing before
    // that would be overwritten.
    QTest::qWait(200);
    // The swatch's popover holds the picker; what it applies is stored as the fill.
    ui::color::ColorPicker* picker = nullptr;
    // Searches all widgets of the application, so it doesn't matter which parent the popover has;
    // only a visible picker counts.
    for (QWidget* w : QApplication::allWidgets())
        if (auto* p = dynamic_cast<ui::color::ColorPicker*>(w); p && p->isVisible()) picker = p;
    ASSERT_NE(picker, nullptr);
    picker->open_with(ui::Rgb{255, 0, 0});
    picker->apply();
    // The change is queued for after the click's own handling.
    EXPECT_TRUE(QTest::qWaitFor([&] { return r.tab().steps.back().label == "Change fill"; }, 2000));
    const auto& solid =
        std::get<raster::SolidFill>(*std::get<raster::FillContent>(r.active().kind).fill);
    // One channel, since the picture is grey: the picked RGB colour must not be stored as three
    // values.
    ASSERT_EQ(solid.color.size(), 1u);
    // Pure red leaves only red's luma weight: 0.2126 * 1 + 0.7152 * 0 + 0.0722 * 0.
    EXPECT_NEAR(solid.color[0], 0.2126f, 1e-3f);
    EXPECT_EQ(r.tab().steps.back().label, "Change fill");

    Rig g([](raster::Document& d) {
        raster::Gradient gradient;
        gradient.stops = {{{1, 0, 0}, 0}, {{0, 0, 1}, 1}};
        // Starts on a kind other than the one clicked below, so that the click has something to
        // change.
        gradient.kind = raster::GradientKind::angle;
        return ops::insert_layer(d, std::nullopt, fill(0, gradient));
    });
    QWidget* kind = g.find(QStringLiteral("grad-kind"));
    QTest::mouseClick(kind->findChild<QWidget*>(QStringLiteral("segment-2")), Qt::LeftButton);
    QTest::qWait(20);
    // Returns a copy read from the active layer at each call, so it follows every edit.
    const auto gradient = [&] {
        return std::get<raster::Gradient>(*std::get<raster::FillContent>(g.active().kind).fill);
    };
    EXPECT_EQ(gradient().kind, raster::GradientKind::reflected);
    EXPECT_EQ(g.tab().steps.back().label, "Change fill");
    // The last stop's blue is still there, so changing the kind keeps the stops.
    EXPECT_EQ(g.find<ui::color::Trigger>(QStringLiteral("grad-b"))->color(), (ui::Rgb{0, 0, 255}));
}

TEST(PropertiesView, APatternButtonRepaintsThePatternAsOneStep) {
    Rig r([](raster::Document& d) {
        return ops::insert_layer(d, std::nullopt, fill(0, raster::PatternFill{}));
    });
    const std::size_t steps = r.tab().steps.size();
    QTest::mouseClick(r.find(QStringLiteral("pattern-stripes")), Qt::LeftButton);
    // Checked without a wait: the step must exist by the time the click returns.
    EXPECT_EQ(r.tab().steps.size(), steps + 1);
    EXPECT_EQ(r.tab().steps.back().label, "Change fill");
    const auto& p =
        std::get<raster::PatternFill>(*std::get<raster::FillContent>(r.active().kind).fill);
    EXPECT_GT(p.width, 0u);
}

// A language switch re-texts the notes, sliders and check rows built before it.
TEST(PropertiesView, TheSectionsFollowALanguageSwitch) {
    using Text = l10n::Text (*)();
    // Labels are functions, not strings, so the expected text is fetched after the switch and
    // comes out in the new language.
    struct Case {
        const char* what;
        std::function<std::uint32_t(raster::Document&)> layer;
        std::vector<std::pair<const char*, Text>> labels;
    };
    const Case cases[] = {
        {"without a mask",
         [](raster::Document&) { return 1u; },
         {{"no-mask-note", [] { return l10n::properties().no_mask_note; }}}},
        {"with a mask",
         with_mask,
         {{"mask-edit", [] { return l10n::properties().paint_mask; }},
          {"mask-on", [] { return l10n::properties().mask_on; }}}},
        {"colour balance",
         [](raster::Document& d) {
             return ops::insert_layer(
                 d, std::nullopt,
                 actions::make_adjustment_layer(adjustment_default_for_kind(6), "Balance"));
         },
         {{"adj-0", [] { return l10n::adjust_rows().cyan_to_red; }},
          {"adj-toggle", [] { return l10n::adjust_rows().keep_brightness; }}}},
    };
    for (const Case& c : cases) {
        Rig r(c.layer);
        // The panel already stands in the earlier language here, so its existing widgets have to
        // change their text.
        switch_ui_language(l10n::Language::de);
        for (const auto& [id, text] : c.labels) {
            QWidget* w = r.find(QLatin1String(id));
            // A missing widget reads as "(none)" and fails the comparison instead of crashing the
            // test.
            EXPECT_EQ(w ? shown_text(w).toStdString() : "(none)", text()) << c.what << ": " << id;
        }
        // Back to English before the next case, so its panel is again built in one language and
        // switched to another.
        switch_ui_language(l10n::Language::en);
    }
}
}  // namespace
}  // namespace properties_panel_test
}  // namespace corvel_app::editor::panels::qt
