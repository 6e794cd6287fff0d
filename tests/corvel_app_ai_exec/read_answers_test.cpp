// What assistants read of the open pictures, as golden JSON, and the order in which a call's
// arguments, the picture and the tool's own checks refuse it.
#include <gtest/gtest.h>

#include "corvel_app/ai/exec/executor.h"
#include "corvel_app/editor/editor.h"
#include "corvel_app_ops/fixtures.h"
#include "records/layer_extra.h"
#include "support/editor_fakes.h"

namespace corvel_app::ai::exec {
namespace read_answers_test {
namespace {

using editor::Editor;

using test_support::NullCanvas;

// Starts without a tab, unlike a rig that opens a picture itself, so the answers given when no
// picture is open can be tested first. canvas must stay above editor, whose initializer takes its
// address.
struct Rig {
    NullCanvas canvas;
    std::shared_ptr<Editor> editor = [this] {
        editor::EditorServices s;
        s.canvas = &canvas;
        return Editor::create(s);
    }();
    // Leaving args out sends null, which app_status and list_layers accept but crop, which needs
    // values, refuses.
    ai_connect::tools::AiToolResult call(std::string_view tool, common::Json args = nullptr) {
        // The object ai_editing returns is a temporary; it lives until the end of this full
        // expression, so the raw pointer is valid throughout the call.
        return run_ai_tool(ai_editing(*editor).get(),
                           ai_connect::tools::AiToolCall{std::move(args), "1",
                                                         ai_connect::tools::find_ai_tool(tool)});
    }
    static std::string text(const ai_connect::tools::AiToolResult& r) {
        if (const auto* o = std::get_if<ai_connect::tools::ToolOutput>(&r)) return o->text;
        if (const auto* e = std::get_if<ai_connect::tools::ToolError>(&r))
            return std::string(ai_connect::tools::tool_error_code_wire_name(e->code)) + ": " +
                   e->message;
        return "<edit>";
    }
    static std::string data(const ai_connect::tools::AiToolResult& r) {
        const auto* o = std::get_if<ai_connect::tools::ToolOutput>(&r);
        return o && o->data ? o->data->dump() : "<none>";
    }
};

// Builds eight layers whose ids follow the order of creation: Bottom 1, the five inner ones 2 to
// 6, their group 7, Shape 8. The tests use these numbers literally, so adding or moving a layer
// here changes what they must expect.
raster::Document layered() {
    auto d = ops_test::document(40, 30, raster::ColourMode::rgb, raster::SampleDepth::u8);
    auto px = [&] {
        return ops_test::image_with(raster::ColourMode::rgb, {0, 0, 4, 4}, {1, 0, 0, 1});
    };
    const auto bottom = ops_test::add_pixel_layer(d, px(), "Bottom");
    d.layer_by_id_mut(bottom)->opacity = 0.5f;
    raster::GroupContent group;
    // A closed group keeps its children out of list_layers, while app_status still counts them: 3
    // listed against 8 in all.
    group.open = false;
    for (int i = 0; i < 5; ++i) {
        const auto id = d.next_layer_id++;
        group.children.push_back(raster::Layer::make(id, "Inner", raster::PixelContent{px()}));
    }
    const auto gid = d.next_layer_id++;
    // Layers are stored bottom to top; list_layers answers in the opposite order, with Shape
    // first.
    d.layers.push_back(raster::Layer::make(gid, "Closed", std::move(group)));
    const auto top = ops_test::add_pixel_layer(d, px(), "Shape");
    records::LayerExtra extra;
    // Added as a pixel layer, it is the shape record in its extra data that makes it read as
    // "shape" instead of "pixels".
    extra.shape = records::ShapeSpec{};
    records::write_layer_extra(*d.layer_by_id_mut(top), extra);
    d.layer_by_id_mut(top)->opacity = 0.333f;
    d.layer_by_id_mut(top)->blend = raster::BlendMode::multiply;
    return d;
}

TEST(AiReadAnswers, StatusAndLayersAsGoldenJson) {
    Rig r;
    EXPECT_EQ(Rig::text(r.call("app_status")), "No picture is open; the start screen is showing.");
    EXPECT_EQ(Rig::data(r.call("app_status")), R"({"documents":[],"current":null})");
    // With no picture open app_status still answers, but a tool that needs one is refused.
    EXPECT_EQ(Rig::text(r.call("list_layers")),
              "no_document: No picture is open. Ask the user to open or start one.");

    r.editor->add_document_tab(ops_test::document(10, 10), std::string("a.png"), std::nullopt);
    r.editor->add_document_tab(layered(), std::string("b.psd"), std::nullopt);
    r.editor->add_document_tab(ops_test::document(10, 10), std::string("c.png"), std::nullopt);
    // The index counts from 0, so this is b.psd. Being neither the first nor the last tab, it
    // shows that "current" follows the activated one.
    r.editor->activate_document_tab(1);
    auto& tab = *r.editor->current_tab();
    tab.active_layer = 8;
    // Without a saved step the tab reads as unsaved; the other two, freshly added, read as saved.
    tab.saved_step.reset();
    EXPECT_EQ(Rig::text(r.call("app_status")),
              "3 open; the user is on \"b.psd\", 40 \u00d7 30 px with 8 layers.");
    EXPECT_EQ(Rig::data(r.call("app_status")),
              R"({"documents":[{"name":"a.png","unsaved":false},{"name":"b.psd","unsaved":true},)"
              R"({"name":"c.png","unsaved":false}],"current":{"name":"b.psd","width":40,)"
              R"("height":30,"layers":8,"active_layer":8,"has_selection":false}})");
    // The closed group is listed, its five layers are not; 33.3 % reads 33.0.
    EXPECT_EQ(Rig::text(r.call("list_layers")), "3 layers.");
    EXPECT_EQ(Rig::data(r.call("list_layers")),
              R"({"layers":[{"id":8,"name":"Shape","kind":"shape","visible":true,"opacity":33.0,)"
              R"("mix_mode":"multiply","locked":false,"mask":false,"depth":0,"active":true},)"
              R"({"id":7,"name":"Closed","kind":"group","visible":true,"opacity":100.0,)"
              R"("mix_mode":"passthrough","locked":false,"mask":false,"depth":0,"active":false},)"
              R"({"id":1,"name":"Bottom","kind":"pixels","visible":true,"opacity":50.0,)"
              R"("mix_mode":"normal","locked":false,"mask":false,"depth":0,"active":false}]})");
    EXPECT_EQ(Rig::data(r.call("get_image_size")),
              R"({"width":40,"height":30,"resolution":72.0,"mode":"rgb","bits":8})");
}

TEST(AiReadAnswers, ImageSizeModesAndTheLayerLimit) {
    Rig r;
    auto lab = ops_test::document(5, 6, raster::ColourMode::lab, raster::SampleDepth::f16);
    // 500 layers more than the list gives out; empty images keep so many of them cheap.
    for (int i = 0; i < 2500; ++i) ops_test::add_pixel_layer(lab, raster::TiledImage(), "L");
    r.editor->add_document_tab(std::move(lab), std::string("lab"), std::nullopt);
    EXPECT_EQ(Rig::data(r.call("get_image_size")),
              R"({"width":5,"height":6,"resolution":72.0,"mode":"lab","bits":16})");
    // The text counts the layers listed after the cut at 2000, not the 2500 in the picture.
    EXPECT_EQ(Rig::text(r.call("list_layers")), "2000 layers.");
}

TEST(AiReadAnswers, SelectLayerAndTheOrderOfRefusals) {
    Rig r;
    // Arguments are read before the picture is asked for.
    EXPECT_EQ(Rig::text(r.call("crop")).substr(0, 19), "invalid_arguments: ");
    // With well-formed arguments the call gets as far as the missing picture.
    EXPECT_EQ(Rig::text(r.call("select_layer", {{"id", 3}})).substr(0, 12), "no_document:");
    // An unknown key is refused even for a tool that needs no arguments.
    EXPECT_EQ(Rig::text(r.call("list_layers", {{"extra", 1}})).substr(0, 18), "invalid_arguments:");
    r.editor->add_document_tab(layered(), std::string("b.psd"), std::nullopt);
    // Arguments and picture are in order now, so the tool's own check is the one that refuses.
    EXPECT_EQ(Rig::text(r.call("select_layer", {{"id", 99}})),
              "not_found: No layer has id 99. Call list_layers.");
    // Choosing a layer takes effect at once: the call returns an output, not an edit to be allowed
    // first.
    EXPECT_EQ(Rig::text(r.call("select_layer", {{"id", 1}})), "Layer 1 is active.");
    EXPECT_EQ(r.editor->current_tab()->active_layer, 1u);
    // Without a window every call is refused, unknown names too.
    EXPECT_EQ(
        Rig::text(run_ai_tool(
            nullptr, ai_connect::tools::AiToolCall{nullptr, "1",
                                                   ai_connect::tools::find_ai_tool("app_status")})),
        "failed: The app's window is not open.");
}

}  // namespace
}  // namespace read_answers_test
}  // namespace corvel_app::ai::exec
