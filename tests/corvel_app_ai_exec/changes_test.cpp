// The changes assistants ask for: the order and wording of their argument checks, what the user
// is asked, and the one step each allowed change commits (undone by one Undo), or the refusal
// that changes nothing.
#include <stdlib.h>

#include <algorithm>
#include <charconv>
#include <deque>
#include <filesystem>
#include <span>

#include "corvel_app/editor/commands/commands_state.h"
#include "corvel_app/editor/panels/adjust_settings.h"
#include "corvel_app/editor/tasks/subject_tasks.h"
#include "corvel_app_ai_exec/rig.h"
#include "raster/document.h"
#include "records/adjust/settings.h"
#include "records/layer_extra.h"
#include "shell/app_record.h"

namespace corvel_app::ai::exec::test {
namespace changes_test {
namespace {

using common::Json;

raster::TiledImage red_square(std::int32_t w, std::int32_t h) {
    return ops_test::image_with(raster::ColourMode::rgb, {0, 0, w, h}, {1, 0, 0, 1});
}

// A picture with one opaque pixel layer, active.
void open_picture(Rig& r, std::uint32_t w = 40, std::uint32_t h = 30) {
    // The layer is added before the document moves into the tab, and its id is kept because the
    // new layer is made active afterwards by id; the changes under test work on the active layer.
    auto doc = ops_test::document(w, h);
    auto image = ops_test::image_with(
        raster::ColourMode::rgb, {0, 0, std::int32_t(w), std::int32_t(h)}, {0.8f, 0.4f, 0.2f, 1});
    const auto id = ops_test::add_pixel_layer(doc, std::move(image), "Photo");
    r.editor->add_document_tab(std::move(doc), std::string("p.png"), std::nullopt);
    r.editor->set_active_layer(id);
}

// Several rows hold two mistakes, and the refusal tells which check comes first: black 254 with
// white 10 fails on the range of black before the two are compared, and a bad colour is named
// before an x out of range.
TEST(AiChanges, ArgumentsAreCheckedInTheToldOrder) {
    Rig r;
    open_picture(r);
    // The surrounding spaces count: 5000 letters and three spaces make 5003 characters, over the
    // limit. Text of nothing but white space is refused with the same words.
    const std::string long_text = "  " + std::string(5000, 'a') + " ";
    Json seventeen = Json::array();
    // The points run from 0 to 1 in steps of 1/16, each valid in itself, so the refusal can only
    // come from their number, one over 16.
    for (int i = 0; i < 17; ++i) seventeen.push_back(Json::array({i / 16.0, i / 16.0}));
    const struct {
        const char* tool;
        Json args;
        const char* refusal;
    } cases[] = {
        {"apply_adjustment",
         {{"kind", "sepia"}},
         "kind is levels, curves, hue_saturation or brightness_contrast."},
        {"apply_adjustment",
         {{"kind", "levels"}, {"black", 128}, {"white", 128}},
         "white must be above black."},
        {"apply_adjustment",
         {{"kind", "levels"}, {"black", 254}, {"white", 10}},
         "The black must be a number from 0 to 253."},
        {"apply_adjustment",
         {{"kind", "levels"}, {"gamma", 10}},
         "The gamma must be a number from 0.1 to 9.99."},
        {"apply_adjustment", {{"kind", "curves"}}, "curves needs 2 to 16 points."},
        {"apply_adjustment",
         {{"kind", "curves"}, {"points", Json::array({Json::array({0, 0})})}},
         "curves needs 2 to 16 points."},
        {"apply_adjustment",
         {{"kind", "curves"}, {"points", seventeen}},
         "curves needs 2 to 16 points."},
        {"apply_adjustment",
         {{"kind", "hue_saturation"}, {"hue", 181}, {"saturation", 900}},
         "The hue must be a number from -180 to 180."},
        {"apply_adjustment",
         {{"kind", "brightness_contrast"}, {"contrast", -51}},
         "The contrast must be a number from -50 to 100."},
        {"apply_filter",
         {{"filter", "sharpen_more"}},
         "Unknown filter; see the list in the tool's description."},
        {"apply_filter",
         {{"filter", "gaussian_blur"}, {"settings", Json::array({1, 2, 3, 4, 5, 6, 7, 8, 9})}},
         "At most 8 settings."},
        {"resize_image",
         {{"width", 0.4}, {"height", 10}},
         "The width must be a number from 1 to 30000."},
        {"resize_image",
         {{"width", 10}, {"height", 10}, {"anchor", "middle"}},
         "anchor is top_left, top, top_right, left, center, right, bottom_left, bottom or "
         "bottom_right."},
        {"resize_canvas",
         {{"width", 10}, {"height", 30001}},
         "The height must be a number from 1 to 30000."},
        {"add_text_layer",
         {{"text", " \n "}, {"x", 0}, {"y", 0}},
         "The text must have 1 to 5000 characters."},
        {"add_text_layer",
         {{"text", long_text}, {"x", 0}, {"y", 0}},
         "The text must have 1 to 5000 characters."},
        {"add_text_layer",
         {{"text", "Hi"}, {"x", 0}, {"y", 0}, {"size", 0.5}},
         "The size must be a number from 1 to 2000."},
        {"add_text_layer",
         {{"text", "Hi"}, {"x", 0}, {"y", 0}, {"color", "#f2711"}},
         "Colours are written as #rrggbb, such as #f2711c."},
        {"add_text_layer",
         {{"text", "Hi"}, {"x", 0}, {"y", 0}, {"color", "#f2711cc"}},
         "Colours are written as #rrggbb, such as #f2711c."},
        {"add_text_layer",
         {{"text", "Hi"}, {"x", -30001}, {"y", 0}, {"color", "nope"}},
         "Colours are written as #rrggbb, such as #f2711c."},
        {"add_text_layer",
         {{"text", "Hi"}, {"x", -30001}, {"y", 0}},
         "The x must be a number from -30000 to 30000."},
        {"flip_rotate",
         {{"operation", "spin"}},
         "operation is rotate_cw, rotate_ccw, rotate_180, flip_horizontal or flip_vertical."},
        {"export", {{"format", "xcf"}}, "format is png, jpeg, webp, tiff, psd, gif or bmp."},
        {"export",
         {{"format", "png"}, {"scale", 0.04}},
         "The scale must be a number from 0.05 to 4."},
    };
    // A bad argument is answered straight away as an error, before the user would be asked
    // anything.
    for (const auto& c : cases)
        EXPECT_EQ(Rig::text(r.call(c.tool, c.args)), std::string("invalid_arguments: ") + c.refusal)
            << c.tool << " " << c.args.dump();
    // The one step is the state the tab was opened with, so none of the refused calls has
    // committed anything.
    EXPECT_EQ(r.tab().steps.size(), 1u);
}

// Each range the adjust tool checks is a declared setting's: the panel's row shows the same
// bounds, the tool's description names them, both bounds go through and a step past either is
// refused in the words of the bounds as written (0.1, not the f32's 0.10000000149011612).
TEST(AiChanges, AdjustRangesAreTheDeclaredSettings) {
    Rig r;
    open_picture(r);
    using Decls = std::span<const records::AdjustmentSettingDecl>;
    const Decls bc = records::brightness_contrast_settings, hs = records::hue_saturation_settings,
                lv = records::levels_settings;
    // The rows of the table hold references to these samples, so the samples have to be named
    // objects that outlive it.
    const records::Adjustment bc_sample{records::adjust::BrightnessContrast{}},
        hs_sample{records::adjust::HueSaturation{}}, lv_sample{records::adjust::Levels{}};
    // A setting can go by two names: key is what the assistant writes, such as "black", and id is
    // what the declaration calls it, here "in_black".
    const struct {
        const char* kind;
        std::string key;
        Decls declared;
        std::string_view id;
        const records::Adjustment& sample;
    } cases[] = {
        {"brightness_contrast", "brightness", bc, "brightness", bc_sample},
        {"brightness_contrast", "contrast", bc, "contrast", bc_sample},
        {"hue_saturation", "hue", hs, "hue", hs_sample},
        {"hue_saturation", "saturation", hs, "saturation", hs_sample},
        {"hue_saturation", "lightness", hs, "lightness", hs_sample},
        {"levels", "black", lv, "in_black", lv_sample},
        {"levels", "white", lv, "in_white", lv_sample},
        {"levels", "gamma", lv, "gamma", lv_sample},
    };
    // to_chars writes the shortest text that reads back as the same float, so 9.99f gives "9.99"
    // and not a long tail of digits.
    const auto written = [](float v) {
        char text[32];
        return std::string(text, std::to_chars(text, text + sizeof text, v).ptr);
    };
    const Json schema = ai_connect::tools::find_ai_tool("apply_adjustment")->schema();
    for (const auto& c : cases) {
        // The declaration's place in its list also picks the panel's row below, so both must keep
        // the same order.
        const auto at = std::find_if(c.declared.begin(), c.declared.end(),
                                     [&](const auto& d) { return d.id == c.id; });
        ASSERT_NE(at, c.declared.end()) << c.id;
        const auto rows =
            editor::panels::adjustment_settings(editor::panels::AnyAdjustment{c.sample});
        const auto index = std::size_t(at - c.declared.begin());
        // This stops the test before the row is read if the panel shows fewer rows than there are
        // declarations.
        ASSERT_LT(index, rows.size()) << c.key;
        EXPECT_EQ(rows[index].minimum, at->shown.lo) << c.key;
        EXPECT_EQ(rows[index].maximum, at->shown.hi) << c.key;

        const std::string range = written(at->shown.lo) + " to " + written(at->shown.hi);
        // The description has to contain the range in the same words as the refusal, for example
        // "0.1 to 9.99" for gamma.
        EXPECT_NE(schema["properties"][c.key]["description"].get<std::string>().find(range),
                  std::string::npos)
            << c.key;
        // as_typed gives the bound as a person would write it. A refused call has a summary that
        // starts with "<not an edit", so the prefix search must find nothing at position 0.
        for (const double inside :
             {records::as_typed(at->shown.lo), records::as_typed(at->shown.hi)})
            EXPECT_EQ(Rig::summary(r.call("apply_adjustment", {{"kind", c.kind}, {c.key, inside}}))
                          .rfind("<not an edit", 0),
                      std::string::npos)
                << c.key << " " << inside;
        // A hundredth beyond each bound is enough to be refused: for gamma 0.1 becomes 0.09 and
        // 9.99 becomes 10.
        for (const double outside :
             {records::as_typed(at->shown.lo) - 0.01, records::as_typed(at->shown.hi) + 0.01})
            EXPECT_EQ(Rig::text(r.call("apply_adjustment", {{"kind", c.kind}, {c.key, outside}})),
                      "invalid_arguments: The " + c.key + " must be a number from " + range + ".")
                << outside;
    }
    // The accepted calls were only prepared and their jobs never run, so the tab still has its
    // opening step alone.
    EXPECT_EQ(r.tab().steps.size(), 1u);
}

TEST(AiChanges, WhatTheUserIsAsked) {
    Rig r;
    open_picture(r);
    // The summaries show how arguments are read: 20.5 and 14.4 are rounded to 21 and 14, "JPG" in
    // capitals means JPEG, a colour with two # signs is taken, and the text keeps its outer
    // spaces. Saturation -100 with nothing else set is named "Remove colour".
    const struct {
        const char* tool;
        Json args;
        const char* summary;
    } cases[] = {
        {"apply_adjustment", {{"kind", "levels"}}, "Add \u201cLevels\u201d"},
        {"apply_adjustment",
         {{"kind", "hue_saturation"}, {"saturation", -100}},
         "Add \u201cRemove colour\u201d"},
        {"apply_adjustment",
         {{"kind", "curves"}, {"points", Json::array({Json::array({0, 0}), Json::array({1, 1})})}},
         "Add \u201cCurves\u201d"},
        {"apply_filter", {{"filter", "gaussian_blur"}}, "Apply \u201cBlur\u201d"},
        {"resize_image",
         {{"width", 20.5}, {"height", 14.4}},
         "Resize the picture to 21 \u00d7 14 px"},
        {"resize_canvas", {{"width", 60}, {"height", 30}}, "Change the canvas to 60 \u00d7 30 px"},
        {"add_text_layer",
         {{"text", "  Hello  "}, {"x", 1}, {"y", 2}, {"color", "##F2711C"}},
         "Add the text \u201c  Hello  \u201d"},
        {"flip_rotate", {{"operation", "flip_vertical"}}, "Mirror Picture Top to Bottom"},
        {"export", {{"format", "JPG"}, {"quality", 5}}, "Export as JPEG"},
        {"select_subject", Json::object(), "Select Subject"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Rig::summary(r.call(c.tool, c.args)), c.summary) << c.tool;
    auto exported = r.call("export", {{"format", "webp"}});
    ASSERT_TRUE(std::holds_alternative<ai_connect::tools::AiEdit>(exported));
    // An export writes a file and adds no step to the picture, so the user must not be told that
    // it can be undone.
    EXPECT_FALSE(std::get<ai_connect::tools::AiEdit>(exported).request.undoable);
    // Without a save dialog the export cannot ask where: the call ends as closed unanswered.
    EXPECT_EQ(Rig::run(std::move(exported)).text,
              "cancelled: The user closed it without finishing.");
}

// Beside the summary the user is shown every argument as the assistant sent it, in its order,
// labelled in the user's language; a filter's settings each by the filter's own name for it.
TEST(AiChanges, TheArgumentsStandBesideTheSummary) {
    Rig r;
    open_picture(r);
    using Rows = std::vector<ai_connect::tools::AiEditArgument>;
    // Each expected row is the argument's key, its label in the user's language and its value as
    // text. In the settings the keys count from 0 and the spare labels from 1, so an unknown
    // second setting is "settings-1" with the label "Réglage 2" and no unit. A number keeps the
    // form it was sent in: 1 stays "1" and 2.0 stays "2.0".
    const struct {
        const char* name;
        const char* tool;
        Json args;
        std::uint8_t language;
        Rows rows;
    } cases[] = {
        {"levels",
         "apply_adjustment",
         {{"kind", "levels"}, {"black", 20}, {"white", 235}, {"gamma", 1.25}},
         0,
         {{"kind", "Adjustment", "levels"},
          {"black", "Darkest input", "20"},
          {"white", "Brightest input", "235"},
          {"gamma", "Midtones", "1.25"}}},
        {"levels in German, as sent",
         "apply_adjustment",
         {{"gamma", 0.8}, {"kind", "levels"}, {"black", 30}},
         1,
         {{"gamma", "Mitteltöne", "0.8"},
          {"kind", "Korrektur", "levels"},
          {"black", "Dunkelster Eingabewert", "30"}}},
        {"crop",
         "crop",
         {{"x", 5}, {"y", 6}, {"width", 10}, {"height", 12}},
         0,
         {{"x", "From the left", "5"},
          {"y", "From the top", "6"},
          {"width", "Width", "10"},
          {"height", "Height", "12"}}},
        {"blur",
         "apply_filter",
         {{"filter", "gaussian_blur"}, {"settings", Json::array({4.5})}},
         0,
         {{"filter", "Filter", "gaussian_blur"}, {"settings-0", "Radius", "4.5 px"}}},
        {"blur in French, a setting too many",
         "apply_filter",
         {{"settings", Json::array({12, 3})}, {"filter", "gaussian_blur"}},
         2,
         {{"settings-0", "Rayon", "12 px"},
          {"settings-1", "Réglage 2", "3"},
          {"filter", "Filtre", "gaussian_blur"}}},
        {"curves and a flag",
         "apply_adjustment",
         {{"kind", "curves"},
          {"points", Json::array({Json::array({0, 0}), Json::array({0.5, 0.75})})},
          {"as_layer", false}},
         0,
         {{"kind", "Adjustment", "curves"},
          {"points", "Curve points", "[[0,0],[0.5,0.75]]"},
          {"as_layer", "As a layer", "false"}}},
        {"text with a line break",
         "add_text_layer",
         {{"text", "Hi\nthere"}, {"x", 1}, {"y", 2.0}},
         0,
         {{"text", "Text", "Hi there"}, {"x", "From the left", "1"}, {"y", "From the top", "2.0"}}},
        // What the file will be made with: 85 when no quality is given, 10 for 5; a null has
        // no row of its own.
        {"an export without a quality",
         "export",
         {{"format", "jpeg"}, {"quality", nullptr}, {"scale", nullptr}},
         0,
         {{"format", "Format", "jpeg"}, {"quality", "Quality", "85"}}},
        {"an export with too low a quality, in German",
         "export",
         {{"quality", 5}, {"format", "jpg"}, {"scale", 0.5}},
         1,
         {{"quality", "Qualität", "10"},
          {"format", "Format", "jpg"},
          {"scale", "Skalierung", "0.5"}}},
        {"an export with its quality",
         "export",
         {{"format", "jpeg"}, {"quality", 92}},
         0,
         {{"format", "Format", "jpeg"}, {"quality", "Quality", "92"}}},
        {"no arguments", "select_subject", Json(nullptr), 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The labels are made while the call prepares its change, so the language has to be set
        // before it.
        l10n::set_ui_language(c.language);
        ai_connect::tools::AiToolResult result = r.call(c.tool, c.args);
        // English comes back before the checks, because a failed ASSERT leaves the test at once
        // and would hand the other language to the tests after it.
        l10n::set_ui_language(0);
        ASSERT_TRUE(std::holds_alternative<ai_connect::tools::AiEdit>(result)) << Rig::text(result);
        // The whole list is compared, so the order of the rows counts as well as their content.
        EXPECT_EQ(std::get<ai_connect::tools::AiEdit>(result).request.arguments, c.rows);
    }
}

TEST(AiChanges, AdjustmentsAsLayerOrOnThePixels) {
    Rig r;
    open_picture(r);
    // The photo's id is kept because the adjustment layer becomes the active one, and the undo
    // must make the photo active again.
    const auto photo = *r.tab().active_layer;
    // With as_layer left out the adjustment becomes a layer of its own. Levels without any values
    // still add one, although the same call on the pixels may find nothing to change.
    auto a = Rig::run(r.call("apply_adjustment", {{"kind", "levels"}}));
    EXPECT_EQ(a.text, "Applied levels.");
    EXPECT_EQ(r.last_label(), "Levels (AI)");
    const auto* layer = raster::find_layer_by_id(r.tab().document(), *r.tab().active_layer);
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->name, "Levels");
    EXPECT_TRUE(std::holds_alternative<raster::AdjustmentContent>(layer->kind));
    // Undo takes the new layer away and also restores which layer was active, so the next change
    // does not act on a layer that is gone.
    r.editor->undo_redo(true, r.editor->now());
    EXPECT_EQ(r.tab().active_layer, photo);
    EXPECT_EQ(r.tab().document().layers.size(), 1u);

    // Straight onto the pixels: only saturation removed is "Remove colour".
    a = Rig::run(r.call("apply_adjustment",
                        {{"kind", "hue_saturation"}, {"saturation", -100}, {"as_layer", false}}));
    // The request was for hue_saturation, but the answer and the step name what was really done.
    EXPECT_EQ(a.text, "Applied desaturate.");
    EXPECT_EQ(r.last_label(), "Remove colour (AI)");
    const auto px = ops_test::pixel(*r.tab().document().layers[0].content_image(), 3, 3);
    // The photo starts with red 0.8 and green 0.4, so near-equal channels show that the colour was
    // removed from the pixels themselves.
    EXPECT_NEAR(px[0], px[1], 1e-4);

    // Nothing stored to change: no step. No layer at all: the sticky refusal.
    auto empty = ops_test::document(10, 10);
    // The layer exists but its image holds no pixels, which is a different case from having no
    // layer chosen.
    const auto id = ops_test::add_pixel_layer(empty, raster::TiledImage(), "Empty");
    r.editor->add_document_tab(std::move(empty), std::string("e.png"), std::nullopt);
    r.editor->set_active_layer(id);
    EXPECT_EQ(Rig::run(r.call("apply_adjustment", {{"kind", "levels"}, {"as_layer", false}})).text,
              "Nothing needed changing.");
    // The new tab has its own list of steps, so the count is 1 again, whatever was done in the
    // first tab.
    EXPECT_EQ(r.tab().steps.size(), 1u);
    // The layer stays in the document and only the choice is cleared, which is what leads to
    // "Choose a layer first."
    r.tab().active_layer.reset();
    EXPECT_EQ(Rig::run(r.call("apply_adjustment", {{"kind", "levels"}, {"as_layer", false}})).text,
              "failed: Not changed: Choose a layer first.");
    EXPECT_EQ(r.tab().steps.size(), 1u);
}

TEST(AiChanges, FiltersAndTheLastFilter) {
    Rig r;
    open_picture(r);
    EXPECT_EQ(Rig::run(r.call("apply_filter",
                              {{"filter", "gaussian_blur"}, {"settings", Json::array({3})}}))
                  .text,
              "Applied gaussian_blur.");
    EXPECT_EQ(r.last_label(), "Blur (AI)");
    // The remembered filter may be absent, so it is checked before its values are read.
    ASSERT_TRUE(r.editor->commands_keeping().last_filter());
    EXPECT_FLOAT_EQ(r.editor->commands_keeping().last_filter()->values.at(0), 3.0f);

    // A locked layer refuses, yet Repeat Filter repeats what was asked for.
    auto doc = r.tab().document().shallow_clone();
    // The lock is set on a clone and committed, so it enters the history like any other edit.
    doc.layers[0].locks.all = true;
    r.editor->commit_document("Lock", std::move(doc), {r.tab().active_layer, std::nullopt},
                              std::nullopt);
    // Counted after the lock's own step, so that any difference below would come from the refused
    // filter.
    const auto steps = r.tab().steps.size();
    // The first 22 characters end with the "T" that opens the reason; the rest of the wording is
    // left free.
    EXPECT_EQ(Rig::run(r.call("apply_filter",
                              {{"filter", "gaussian_blur"}, {"settings", Json::array({7})}}))
                  .text.substr(0, 22),
              "failed: Not changed: T");
    EXPECT_EQ(r.tab().steps.size(), steps);
    // The last filter now holds 7 in place of the earlier 3, although the blur with 7 was never
    // applied.
    EXPECT_FLOAT_EQ(r.editor->commands_keeping().last_filter()->values.at(0), 7.0f);
}

TEST(AiChanges, SizesTextAndTurns) {
    Rig r;
    auto doc = ops_test::document(10, 10);
    // Layer ids 1..6 are taken, so the text layer gets 7.
    doc.next_layer_id = 7;
    const auto id = ops_test::add_pixel_layer(doc, red_square(10, 10), "Photo");
    ASSERT_EQ(id, 7u);
    r.editor->add_document_tab(std::move(doc), std::string("p.png"), std::nullopt);
    r.editor->set_active_layer(id);

    // The id after the photo's 7 is 8, and it is given both in the answer's words and in its data,
    // so an assistant need not pick it out of the sentence.
    auto text =
        Rig::run(r.call("add_text_layer", {{"text", "Hello"}, {"x", 2}, {"y", 3}, {"size", 40}}));
    EXPECT_EQ(text.text, "Added text layer 8.");
    ASSERT_TRUE(text.data);
    EXPECT_EQ(text.data->dump(), R"({"id":8})");
    EXPECT_EQ(r.tab().active_layer, 8u);
    EXPECT_EQ(r.last_label(), "Text (AI)");

    // The canvas grows by one column: half of it, rounded away from zero, goes left.
    r.tab().selection = ops_test::selection_with({0, 0, 4, 4}, 1.0f);
    EXPECT_EQ(Rig::run(r.call("resize_canvas", {{"width", 11}, {"height", 10}})).text,
              "The picture is now 11 \u00d7 10 px.");
    EXPECT_EQ(r.last_label(), "Canvas size (AI)");
    EXPECT_FALSE(r.tab().selection);
    const auto* photo = raster::find_layer_by_id(r.tab().document(), id);
    // The growth is 11 - 10 = 1, and half of that, 0.5, becomes 1, so the photo now starts at
    // column 1.
    EXPECT_EQ(photo->content_image()->content_bounds().x0, 1);
    // Reads the text settings stored with a layer, afresh from the current document at each call.
    // It gives nothing when the layer has no text record; the layer itself must exist, as the
    // pointer is used unchecked.
    const auto spec = [&](std::uint32_t layer) {
        auto extra = records::read_layer_extra(
            raster::find_layer_by_id(r.tab().document(), layer)->kept_blocks);
        return extra && extra->text ? std::optional(*extra->text) : std::nullopt;
    };
    ASSERT_TRUE(spec(8));
    // The text moves with the picture, from x 2 to 3, and its size is left alone because a canvas
    // change scales nothing.
    EXPECT_DOUBLE_EQ(spec(8)->x, 3.0);
    EXPECT_FLOAT_EQ(spec(8)->size, 40.0f);

    // Scaling scales the text with it.
    EXPECT_EQ(Rig::run(r.call("resize_image", {{"width", 22}, {"height", 20}})).text,
              "The picture is now 22 \u00d7 20 px.");
    EXPECT_EQ(r.last_label(), "Picture size (AI)");
    ASSERT_TRUE(spec(8));
    EXPECT_FLOAT_EQ(spec(8)->size, 80.0f);

    // A turn leaves text as plain pixels.
    EXPECT_EQ(Rig::run(r.call("flip_rotate", {{"operation", "rotate_cw"}})).text, "Done.");
    EXPECT_EQ(r.last_label(), "Turn Right (AI)");
    // A quarter turn swaps the sides, so 22 × 20 becomes 20 × 22.
    EXPECT_EQ(r.tab().document().width, 20u);
    EXPECT_EQ(r.tab().document().height, 22u);
    // Layer 8 is still there, but its text record is gone, so it can no longer be edited as text.
    EXPECT_FALSE(spec(8));

    // One Undo per change, each back to the state before it.
    for (int i = 0; i < 3; ++i) r.editor->undo_redo(true, r.editor->now());
    EXPECT_EQ(r.tab().document().width, 10u);
    ASSERT_TRUE(spec(8));

    l10n::set_ui_language(1);
    EXPECT_EQ(Rig::run(r.call("flip_rotate", {{"operation", "rotate_180"}})).text, "Done.");
    // The step's label is for the user and follows the language, down to "KI" for "AI", while the
    // answer to the assistant stays "Done." in English.
    EXPECT_EQ(r.last_label(), "Um 180° drehen (KI)");
}

// Runs background work when told, as the app's pool would later.
struct StepExecutor : editor::ExecutorPort {
    // Tasks only gather in these two queues, so a test can look at the state between asking for
    // work and the work being done.
    std::deque<std::function<void()>> back, front;
    void background(std::function<void()> t) override { back.push_back(std::move(t)); }
    void foreground(std::function<void()> t) override { front.push_back(std::move(t)); }
    // The editor's own timers would tick for ever; the search never waits on one.
    void foreground_after(std::chrono::milliseconds, std::function<void()>) override {}
    // Runs until both queues are empty, including work that the tasks add on the way. Foreground
    // tasks get their turn when no background work is left.
    void drain() {
        while (!back.empty() || !front.empty()) {
            auto& q = back.empty() ? front : back;
            // The task is moved out and taken off its queue before it runs, since it may itself
            // add to that queue.
            auto t = std::move(q.front());
            q.pop_front();
            t();
        }
    }
};

struct SubjectRig : Rig {
    StepExecutor executor;
    // mkdtemp writes the final name over the X's, so it needs a writable array and cannot be given
    // a string literal.
    std::string data_home = [] {
        char name[] = "/tmp/lumara-ai-subject-XXXXXX";
        return std::string(mkdtemp(name));
    }();
    SubjectRig() {
        // An empty data folder: the subject model is not installed.
        if (!shell::app_is_set()) shell::set_app(shell::lumara_app_record());
        // The variable is set before the editor is created, so the editor and the search never see
        // the real data folder.
        setenv("XDG_DATA_HOME", data_home.c_str(), 1);
        // The editor is replaced by one with the stepping executor, still on the rig's canvas. The
        // picture is opened after that, because tabs belong to their editor.
        editor::EditorServices s;
        s.canvas = &canvas;
        s.executor = &executor;
        editor = editor::Editor::create(s);
        open_picture(*this);
    }
    // The search function and the environment variable belong to the whole process, so both are
    // cleared here; otherwise later tests would run with this one's fake search and a deleted
    // folder.
    ~SubjectRig() {
        editor::tasks::set_subject_search({});
        unsetenv("XDG_DATA_HOME");
        std::filesystem::remove_all(data_home);
    }
};

TEST(AiChanges, SelectSubjectWaitsForTheSearch) {
    SubjectRig r;
    editor::tasks::set_subject_search([](const raster::Document&) {
        return std::optional(ops_test::selection_with({2, 2, 8, 8}, 1.0f));
    });
    // This marker stays in place as long as no reply has come, which tells an open call from one
    // answered with an empty text.
    std::string answer = "<open>";
    // The three searches share this sink. For an error it keeps the message alone, without the
    // code that Rig::run puts in front.
    auto sink = [&](ai_connect::tools::ToolResult res) {
        if (auto* o = std::get_if<ai_connect::tools::ToolOutput>(&res)) answer = o->text;
        if (auto* e = std::get_if<ai_connect::tools::ToolError>(&res)) answer = e->message;
    };
    auto first = r.call("select_subject");
    // Allowing the change only queues the search. The reply travels with it and is answered later,
    // from the drained tasks.
    std::get<ai_connect::tools::AiEdit>(first).job(ai_connect::tools::ToolReply(sink));
    EXPECT_EQ(answer, "<open>");
    // A second search of the same picture is refused while the first runs.
    EXPECT_EQ(Rig::run(r.call("select_subject")).text,
              "failed: Select Subject is already looking for the subject; try again in a moment.");
    r.executor.drain();
    // With no model installed the search falls back to the simpler way and says so; the first 29
    // characters are enough to tell that answer from the others.
    EXPECT_EQ(answer.substr(0, 29), "Selected with the simpler edg");
    EXPECT_EQ(r.last_label(), "Select the subject (AI)");
    ASSERT_TRUE(r.tab().selection);
    // The selection covers what the fake search returned, so the result reached the tab unaltered.
    EXPECT_EQ(r.tab().selection->content_bounds(), (raster::Rect{2, 2, 8, 8}));

    // The picture changes while the search runs: the call ends unanswered, nothing is selected.
    r.tab().selection.reset();
    answer = "<open>";
    auto second = r.call("select_subject");
    std::get<ai_connect::tools::AiEdit>(second).job(ai_connect::tools::ToolReply(sink));
    // The clone has no changed pixel: a commit made during the search is enough to make its result
    // out of date.
    auto doc = r.tab().document().shallow_clone();
    r.editor->commit_document("Paint", std::move(doc), {r.tab().active_layer, std::nullopt},
                              std::nullopt);
    r.executor.drain();
    EXPECT_EQ(answer, "The user closed it without finishing.");
    EXPECT_FALSE(r.tab().selection);
    // The dropped search must also be marked as ended, or the tab would refuse each later search
    // as still running.
    EXPECT_FALSE(r.editor->subject_editing().subject_search_running(r.tab().id));

    // Nothing found: the refusal, no step.
    editor::tasks::set_subject_search(
        [](const raster::Document&) { return std::optional<editor::Selection>{}; });
    // The count is taken after the "Paint" step, so it isolates the search that finds nothing.
    const auto steps = r.tab().steps.size();
    auto third = r.call("select_subject");
    std::get<ai_connect::tools::AiEdit>(third).job(ai_connect::tools::ToolReply(sink));
    r.executor.drain();
    EXPECT_EQ(answer, "Not changed: There is nothing to change here.");
    EXPECT_EQ(r.tab().steps.size(), steps);
}

// The assistants' road shares the editor's life: while a call holds it the editor stays, and a
// change the user allows after the window's editor went answers nothing but its cancellation.
TEST(AiChanges, TheRoadHoldsTheEditorAndALateChangeFindsItGone) {
    Rig r;
    open_picture(r);
    ai_connect::tools::AiToolResult turn = r.call("flip_rotate", {{"operation", "rotate_180"}});
    ASSERT_TRUE(std::holds_alternative<ai_connect::tools::AiEdit>(turn));
    // A weak pointer tells whether the editor still lives without keeping it alive itself.
    const std::weak_ptr<editor::Editor> alive = r.editor;
    std::shared_ptr<editor::AiEditing> road = ai_editing(*r.editor);
    // The rig gives up its share, and the editor now lives through the road alone, which can still
    // answer for the open picture.
    r.editor.reset();
    ASSERT_FALSE(alive.expired());
    EXPECT_EQ(road->shown_document_name(), "p.png");
    road.reset();
    // The prepared turn still exists at this point, so the editor's end also shows that a waiting
    // change does not hold on to it.
    EXPECT_TRUE(alive.expired());
    EXPECT_TRUE(Rig::run(std::move(turn)).text.starts_with("cancelled"));
}

}  // namespace
}  // namespace changes_test
}  // namespace corvel_app::ai::exec::test
