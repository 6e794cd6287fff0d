// The handlers that need only the hub's document editing (the layers panel's rows, renaming a
// saved path, resetting an adjustment layer) driven through a stand-in for it, with no editor at
// all: each control commits exactly one step (or one merged repeat) with its label, key and
// changed area, a refusal commits nothing and says why in one sticky toast, and without a tab
// nothing at all happens. The inspector's tab and Learn panel need only the panels' view state
// and the change signal, the group fold and a Paths row's choice only the tab, the canvas tools'
// state and the signal.
#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "corvel_app/actions/replay.h"
#include "corvel_app/editor/adjustments.h"
#include "corvel_app/editor/handlers/adjust_handlers.h"
#include "corvel_app/editor/handlers/inspector_handlers.h"
#include "corvel_app/editor/handlers/layer_handlers.h"
#include "corvel_app/editor/handlers/path_handlers.h"
#include "corvel_app/ops/layer_tree.h"
#include "corvel_app_ops/fixtures.h"
#include "l10n/edit_texts.h"
#include "l10n/layers_panel_texts.h"
#include "l10n/ui_texts.h"
#include "records/doc_extra.h"
#include "refused_edit.h"
#include "support/editor_fakes.h"

namespace corvel_app::editor {
namespace document_editing_test {
namespace {

using namespace std::chrono_literals;
using test_support::FakeDocumentEditing;

raster::Layer pixel(std::uint32_t id) {
    return raster::Layer::make(
        id, "L" + std::to_string(id),
        raster::PixelContent{raster::TiledImage::new_layer_image(
            ops_test::pool(), raster::ColourMode::rgb, raster::SampleDepth::u8)});
}

// Bottom to top: 1, 2, group 3 (4), 7 a solid fill; layer 2 active.
void open_picture(FakeDocumentEditing& fake) {
    raster::Document d = ops_test::document(16, 16, raster::ColourMode::rgb);
    d.layers.push_back(pixel(1));
    d.layers.push_back(pixel(2));
    raster::LayerList inner;
    inner.push_back(pixel(4));
    d.layers.push_back(raster::Layer::make(3, "G", raster::GroupContent{std::move(inner), true}));
    d.layers.push_back(
        raster::Layer::make(7, "Fill",
                            raster::FillContent{std::make_shared<const raster::Fill>(
                                raster::SolidFill{std::vector<float>{0.0f, 0.0f, 0.0f}})}));
    d.next_layer_id = 8;
    fake.tab.emplace(std::move(d), "Opened");
    fake.tab->active_layer = 2;
}

const raster::Layer& layer(FakeDocumentEditing& fake, std::uint32_t id) {
    return *find_layer_by_id(fake.tab->document(), id);
}

TEST(LayerHandlersOnDocumentEditing, EachControlCommitsOneStepOrOneRefusal) {
    const std::string choose(l10n::edit().choose_layer_first);
    const std::string nothing(l10n::edit().nothing_to_change);
    struct Case {
        const char* what;
        std::function<void(DocumentEditing&)> act;
        std::string label;  // empty: refused, `refusal` says with what
        bool merged;
        std::optional<IntRect> changed;
        std::string refusal;
        std::function<bool(FakeDocumentEditing&)> holds;
    };
    const auto none = [](FakeDocumentEditing&) { return true; };
    const Case cases[] = {
        {"visibility", [](DocumentEditing& e) { handlers::toggle_layer_visible(e, 2); },
         std::string(l10n::layers_panel().show_hide_layer), false, std::nullopt, "",
         [](FakeDocumentEditing& f) { return !layer(f, 2).visible; }},
        {"lock", [](DocumentEditing& e) { handlers::toggle_layer_lock(e, 4); },
         std::string(l10n::ui().lock), false, std::nullopt, "",
         [](FakeDocumentEditing& f) { return layer(f, 4).locks.all; }},
        {"rename keeps 200 characters",
         [](DocumentEditing& e) { handlers::rename_layer(e, 1, std::string(300, 'x')); },
         std::string(l10n::layers_panel().rename_layer), false, IntRect{0, 0, 1, 1}, "",
         [](FakeDocumentEditing& f) { return layer(f, 1).name == std::string(200, 'x'); }},
        {"move below the group", [](DocumentEditing& e) { handlers::move_layer(e, 7, 3, false); },
         std::string(l10n::layers_panel().move_layer), false, std::nullopt, "",
         [](FakeDocumentEditing& f) { return f.tab->document().layers[2].id == 7; }},
        {"mix mode pass-through on a pixel layer is normal",
         [](DocumentEditing& e) {
             handlers::set_layer_mix_mode(e, 1, raster::BlendMode::pass_through);
         },
         std::string(l10n::layers_panel().mix_mode), false, std::nullopt, "",
         [](FakeDocumentEditing& f) { return layer(f, 1).blend == raster::BlendMode::normal; }},
        {"opacity merges",
         [](DocumentEditing& e) { handlers::set_layer_opacity_from_panel(e, 2, 25); },
         std::string(l10n::layers_panel().opacity), true, std::nullopt, "",
         [](FakeDocumentEditing& f) { return layer(f, 2).opacity == 0.25f; }},
        {"solid fill colour",
         [](DocumentEditing& e) { handlers::set_solid_fill_colour(e, 7, 255, 0, 0); },
         std::string(l10n::layers_panel().change_fill), false, std::nullopt, "", none},
        {"a gone layer", [](DocumentEditing& e) { handlers::toggle_layer_visible(e, 99); }, "",
         false, std::nullopt, choose, none},
        {"a fill colour for a pixel layer",
         [](DocumentEditing& e) { handlers::set_solid_fill_colour(e, 2, 1, 2, 3); }, "", false,
         std::nullopt, choose, none},
        {"a shape setting for a pixel layer",
         [](DocumentEditing& e) { handlers::set_shape_setting(e, 2, 1, 4.0f); }, "", false,
         std::nullopt, choose, none},
        {"a move onto itself", [](DocumentEditing& e) { handlers::move_layer(e, 2, 2, true); }, "",
         false, std::nullopt, nothing, none},
        {"a group into its own child",
         [](DocumentEditing& e) { handlers::move_layer(e, 3, 4, true); }, "", false, std::nullopt,
         nothing, none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeDocumentEditing fake;
        open_picture(fake);
        const std::uint64_t edits = fake.tab->edit_count;
        c.act(fake);
        if (c.label.empty()) {
            test_support::expect_refused(fake, c.refusal);
            continue;
        }
        EXPECT_TRUE(fake.notices.empty());
        ASSERT_EQ(fake.commits.size(), 1u);
        EXPECT_EQ(fake.commits[0].label, c.label);
        EXPECT_EQ(fake.commits[0].key.has_value(), c.merged);
        EXPECT_EQ(fake.commits[0].changed, c.changed);
        // A row control never moves the active layer or the selection.
        EXPECT_EQ(fake.commits[0].after.active_layer, std::optional<std::uint32_t>(2));
        EXPECT_FALSE(fake.commits[0].after.selection);
        EXPECT_EQ(fake.tab->steps.size(), 2u);
        EXPECT_GT(fake.tab->edit_count, edits);
        EXPECT_TRUE(c.holds(fake));
    }
}

TEST(LayerHandlersOnDocumentEditing, SliderRepeatsShareAKeyPerLayerAndControl) {
    FakeDocumentEditing fake;
    open_picture(fake);
    handlers::set_layer_opacity_from_panel(fake, 2, 90);
    fake.t += 100ms;
    handlers::set_layer_opacity_from_panel(fake, 2, 80);
    fake.t += 100ms;
    handlers::set_layer_fill_opacity(fake, 2, 70);
    handlers::set_layer_opacity_from_panel(fake, 1, 60);
    ASSERT_EQ(fake.commits.size(), 4u);
    ASSERT_TRUE(fake.commits[0].key && fake.commits[2].key && fake.commits[3].key);
    EXPECT_EQ(fake.commits[0].key, fake.commits[1].key);
    EXPECT_NE(fake.commits[0].key, fake.commits[2].key);  // the fill is another control
    EXPECT_NE(fake.commits[0].key, fake.commits[3].key);  // and layer 1 another layer
    // The opacity drag made one step; the fill and the other layer one each.
    EXPECT_EQ(fake.tab->steps.size(), 4u);
    EXPECT_EQ(layer(fake, 2).opacity, 0.8f);
    EXPECT_EQ(layer(fake, 2).fill_opacity, 0.7f);
}

TEST(LayerHandlersOnDocumentEditing, WithoutATabNothingHappens) {
    FakeDocumentEditing fake;
    handlers::toggle_layer_visible(fake, 1);
    handlers::move_layer(fake, 1, 2, true);
    handlers::set_layer_opacity_from_panel(fake, 1, 50);
    handlers::set_shape_setting(fake, 1, 2, 3.0f);
    EXPECT_TRUE(fake.commits.empty());
    EXPECT_TRUE(fake.notices.empty());
    EXPECT_TRUE(fake.announced.empty());
}

TEST(PathRenameOnDocumentEditing, RenamesOneSavedPathOrRefuses) {
    FakeDocumentEditing fake;
    open_picture(fake);
    {
        raster::Document d = fake.tab->document().shallow_clone();
        records::DocExtra extra;
        extra.paths = {{"Path 1", "M0,0 L4,4"}, {"Path 2", ""}};
        ASSERT_TRUE(records::store_doc_extra(d, extra));
        fake.tab->push_step("paths", std::move(d), {2, std::nullopt}, {2, std::nullopt});
    }
    const std::size_t steps = fake.tab->steps.size();
    // A name keeps its first 200 code points, the rest of the record stays.
    std::string long_name;
    for (int i = 0; i < 250; ++i) long_name += "\xC3\xA9";
    handlers::rename_path(fake, "p1", long_name);
    ASSERT_EQ(fake.commits.size(), 1u);
    EXPECT_EQ(fake.commits[0].changed, (IntRect{0, 0, 1, 1}));
    EXPECT_FALSE(fake.commits[0].key);
    const records::DocExtra after = records::doc_extra(fake.tab->document());
    ASSERT_EQ(after.paths.size(), 2u);
    EXPECT_EQ(after.paths[1].name, long_name.substr(0, 400));
    EXPECT_EQ(after.paths[0], (records::SavedPath{"Path 1", "M0,0 L4,4"}));
    EXPECT_EQ(fake.tab->steps.size(), steps + 1);
    // Past the list: refused, sticky, nothing committed; the work path's row has no name.
    handlers::rename_path(fake, "p2", "x");
    EXPECT_EQ(fake.commits.size(), 1u);
    ASSERT_EQ(fake.notices.size(), 1u);
    EXPECT_EQ(fake.notices[0].text, std::string(l10n::edit().nothing_to_change));
    EXPECT_TRUE(fake.notices[0].sticky);
    handlers::rename_path(fake, "work", "x");
    EXPECT_EQ(fake.commits.size(), 1u);
    EXPECT_EQ(fake.notices.size(), 1u);
}

TEST(AdjustmentResetOnDocumentEditing, IsOneUnmergedStepOnAdjustmentLayersOnly) {
    FakeDocumentEditing fake;
    open_picture(fake);
    raster::Document d = fake.tab->document().shallow_clone();
    const std::uint32_t adjusted = ops::insert_layer(
        d, std::nullopt, actions::make_adjustment_layer(adjustment_default_for_kind(2), "C"));
    fake.tab->push_step("curves", std::move(d), {2, std::nullopt}, {2, std::nullopt});
    fake.tab->coalesce_time = fake.t;  // as after a slider drag

    handlers::reset_adjustment_layer(fake, adjusted, adjustment_default_for_kind(1));
    ASSERT_EQ(fake.commits.size(), 1u);
    EXPECT_FALSE(fake.commits[0].key);
    EXPECT_FALSE(fake.tab->coalesce_time);  // the next slider move starts a step of its own
    const auto& content =
        std::get<raster::AdjustmentContent>(find_layer_by_id(fake.tab->document(), adjusted)->kind);
    EXPECT_EQ(*content.adjustment, adjustment_default_for_kind(1));

    // A pixel layer, a gone layer and a direct correction are refused with their reasons.
    const std::string choose(l10n::edit().choose_layer_first);
    const std::string nothing(l10n::edit().nothing_to_change);
    handlers::reset_adjustment_layer(fake, 2, adjustment_default_for_kind(1));
    handlers::reset_adjustment_layer(fake, 99, adjustment_default_for_kind(1));
    handlers::reset_adjustment_layer(fake, adjusted,
                                     actions::Local{actions::local::ShadowsHighlights{}});
    EXPECT_EQ(fake.commits.size(), 1u);
    ASSERT_EQ(fake.notices.size(), 3u);
    EXPECT_EQ(fake.notices[0].text, choose);
    EXPECT_EQ(fake.notices[1].text, choose);
    EXPECT_EQ(fake.notices[2].text, nothing);
}

}  // namespace
}  // namespace document_editing_test
}  // namespace corvel_app::editor
