// The filter sheet: defaults at opening, the note while working, Apply making the filter the one
// Repeat Last Filter runs, Cancel leaving it and the picture alone.
#include "corvel_app/editor/sheets/filter_sheet.h"

#include <gtest/gtest.h>

#include "corvel_app/editor/handlers/sheet_steps.h"
#include "corvel_app/editor/sheets/open_sheet.h"
#include "corvel_app/editor/sheets/openers.h"
#include "corvel_app_editor_sheets/sheet_rig.h"

namespace corvel_app::editor::sheets {
namespace {

constexpr ops::filters::FilterKind blur = 0, find_edges = 12;

// A picture whose left half is black and right half white, so a blur changes column 3 and 4.
Editor::Tab& edge_picture(SheetRig& r) {
    Editor::Tab& tab = r.picture();
    raster::Document d = tab.document().shallow_clone();
    auto img = ops_test::image_with(raster::ColourMode::rgb, {0, 0, 8, 8}, {0.0f, 0.0f, 0.0f, 1});
    img.write_buffer(4, 0, raster::FloatBuffer::filled(4, 8, 4, 1.0f));
    d.layers[0].kind = raster::PixelContent{std::move(img)};
    r.editor->commit_document("Paint", std::move(d), {r.layer, std::nullopt}, std::nullopt);
    return tab;
}

TEST(FilterSheet, OpensWithTheDefaultsAndTellsWhileItWorks) {
    SheetRig r;
    edge_picture(r);
    r.editor->last_filter = actions::AnyFilter{blur, {9}};
    sheets::open_filter_sheet(*r.editor, blur);
    auto* s = r.open_sheet<FilterSheet>();
    ASSERT_TRUE(s);
    EXPECT_EQ(s->title(), "Blur");
    const auto specs = ops::filters::filter_setting_specs(blur);
    ASSERT_EQ(s->values().size(), specs.size());
    EXPECT_EQ(s->values()[0], specs[0].default_value) << "never the last filter's values";
    EXPECT_EQ(s->note(), "Working out the preview…");
    r.settle();
    EXPECT_EQ(s->note(), "The preview shows in the picture.");
    ASSERT_TRUE(r.editor->preview_document);
    EXPECT_GT(r.shown_red(3, 4), 0.0f) << "the blur shows";
    s->set_value(0, 4);
    EXPECT_EQ(s->note(), "Working out the preview…");
    s->set_value(0, std::numeric_limits<double>::infinity());
    EXPECT_EQ(s->values()[0], 4.0f);
    sheets::open_filter_sheet(*r.editor, find_edges);
    EXPECT_TRUE(r.open_sheet<FilterSheet>()->settings().empty());
    sheets::open_filter_sheet(*r.editor, 200);  // past the catalogue: the sheet stays as it was
    EXPECT_EQ(r.open_sheet<FilterSheet>()->filter_kind(), find_edges);
}

TEST(FilterSheet, ApplyBecomesTheLastFilterAndCancelLeavesItAlone) {
    SheetRig r;
    Editor::Tab& tab = edge_picture(r);
    r.editor->last_filter = actions::AnyFilter{find_edges, {}};
    sheets::open_filter_sheet(*r.editor, blur);
    r.open_sheet<FilterSheet>()->set_value(0, 3);
    r.settle();
    sheets::cancel_sheet(*r.editor);
    r.settle();
    EXPECT_EQ(r.editor->last_filter->kind, find_edges);
    EXPECT_EQ(tab.steps.size(), 2u);
    EXPECT_FALSE(r.editor->preview_document);

    sheets::open_filter_sheet(*r.editor, blur);
    r.open_sheet<FilterSheet>()->set_value(0, 3);
    r.settle();
    const float previewed = r.shown_red(3, 4);
    sheets::confirm_sheet(*r.editor);
    ASSERT_EQ(tab.steps.size(), 3u);
    EXPECT_EQ(tab.steps.back().label, "Blur");
    EXPECT_FLOAT_EQ(r.tab_red(3, 4), previewed) << "the preview is what was committed";
    ASSERT_TRUE(r.editor->last_filter);
    EXPECT_EQ(*r.editor->last_filter, (actions::AnyFilter{blur, {3}}));
}

TEST(FilterSheet, ARefusalShowsTheUnchangedPictureAndIsToldOnceOnApply) {
    SheetRig r;
    Editor::Tab& tab = r.picture();
    tab.active_layer.reset();
    sheets::open_filter_sheet(*r.editor, blur);
    r.settle();
    EXPECT_FALSE(r.editor->preview_document);
    sheets::confirm_sheet(*r.editor);
    r.settle();
    EXPECT_EQ(r.notices, std::vector<std::string>{"Choose a layer first."});
    EXPECT_EQ(tab.steps.size(), 1u);
}

TEST(FilterSteps, WithoutAnActiveLayerTheDocumentIsUntouched) {
    SheetRig r;
    r.picture();
    auto op = handlers::filter_step_operation({blur, {5}}, {}, false);
    raster::Document d = r.editor->current_tab()->document().shallow_clone();
    auto out = tasks::run_step_operation(*op, std::move(d), {std::nullopt, std::nullopt});
    ASSERT_TRUE(out.refusal);
    EXPECT_EQ(*out.refusal, ops::EditRefusal::choose_layer_first);
    EXPECT_FALSE(out.document);
}

}  // namespace
}  // namespace corvel_app::editor::sheets
