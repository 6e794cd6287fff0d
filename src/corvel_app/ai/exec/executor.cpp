/*
 * Runs an assistant's tool call against the open editor and turns the outcome into a tool result.
 * run_ai_tool picks a branch by the tool's name; the branch reads the arguments first and then,
 * except for app_status, asks for an open picture. Status, listing and layer selection are
 * answered here at once. The changing tools go through the frame::prepare functions, and an edit
 * that comes back gets the call's arguments attached for the user's approval.
 * EditorToolHost::host_call feeds this with whatever editor is alive at that moment.
 */
#include "corvel_app/ai/exec/executor.h"

#include <cmath>
#include <string>
#include <variant>

#include "ai_connect/tools/tool_args.h"
#include "corvel_app/ai/exec/arguments.h"
#include "corvel_app/ai/exec/edit_frame.h"
#include "corvel_app/editor/layer_edit.h"
#include "raster/blend_mode.h"
#include "records/layer_extra.h"

namespace corvel_app::ai::exec {
namespace {

constexpr std::string_view no_document_message =
    "No picture is open. Ask the user to open or start one.";

using frame::output;
using frame::tool_error;

// JSON has no NaN or infinity, so a non-finite number is sent as null instead of reaching the
// writer.
common::Json number_or_null(double v) {
    return std::isfinite(v) ? common::Json(v) : common::Json(nullptr);
}

// The table is indexed by the enum's numeric value, so its order has to follow raster::BlendMode.
// It has 28 names: value 4 gives "multiply", while 28 or more falls back to "normal" instead of
// reading past the end.
std::string_view blend_name(raster::BlendMode m) {
    static constexpr std::string_view names[] = {
        "passthrough",  "normal",      "dissolve",   "darken",    "multiply",   "colorburn",
        "linearburn",   "darkercolor", "lighten",    "screen",    "colordodge", "lineardodge",
        "lightercolor", "overlay",     "softlight",  "hardlight", "vividlight", "linearlight",
        "pinlight",     "hardmix",     "difference", "exclusion", "subtract",   "divide",
        "hue",          "saturation",  "color",      "luminosity"};
    const auto i = static_cast<std::size_t>(m);
    return i < std::size(names) ? names[i] : "normal";
}

// The last branch catches every content type not named above it, so a new type added to the
// variant compiles without complaint and is reported as "placed" until it gets its own branch.
std::string_view kind_name(const raster::Layer& layer) {
    return std::visit(
        [&](const auto& k) -> std::string_view {
            using K = std::decay_t<decltype(k)>;
            if constexpr (std::is_same_v<K, raster::PixelContent>) {
                // A shape layer carries ordinary pixel content; only the extra record in its kept
                // blocks tells it apart. When that record is absent, or holds no shape, the layer
                // counts as plain pixels.
                const auto extra = records::read_layer_extra(layer.kept_blocks);
                return extra && extra->shape ? "shape" : "pixels";
            } else if constexpr (std::is_same_v<K, raster::GroupContent>) {
                return "group";
            } else if constexpr (std::is_same_v<K, raster::AdjustmentContent> ||
                                 std::is_same_v<K, raster::KeptAdjustmentContent>) {
                return "adjustment";
            } else if constexpr (std::is_same_v<K, raster::FillContent>) {
                return "fill";
            } else if constexpr (std::is_same_v<K, raster::TextContent>) {
                return "text";
            } else {
                return "placed";
            }
        },
        layer.kind);
}

// The switch has no default, so compilers that warn about unhandled enumerators can point at a
// newly added mode. The return after it covers values outside the enumerators.
std::string_view mode_name(raster::ColourMode m) {
    switch (m) {
        case raster::ColourMode::gray:
            return "gray";
        case raster::ColourMode::rgb:
            return "rgb";
        case raster::ColourMode::cmyk:
            return "cmyk";
        case raster::ColourMode::lab:
            return "lab";
    }
    return "rgb";
}

// u16 and f16 both give 16, so the number alone does not tell an assistant whether the samples are
// integer or floating point.
unsigned depth_bits(raster::SampleDepth d) {
    switch (d) {
        case raster::SampleDepth::u8:
            return 8;
        case raster::SampleDepth::u16:
        case raster::SampleDepth::f16:
            return 16;
        case raster::SampleDepth::f32:
            return 32;
    }
    return 8;
}

// Works without a picture too: "current" is then an explicit null and the text says so, which is
// why run_ai_tool does not ask for a picture before calling it.
ai_connect::tools::AiToolResult app_status(editor::AiEditing& ed) {
    common::Json docs = common::Json::array();
    editor::FileTabs& tabs = ed.files_part().open_tabs();
    const std::vector<std::uint32_t> ids = tabs.tab_ids();
    for (std::uint32_t id : ids) {
        const editor::DocumentTab* tab = tabs.tab_by_id(id);
        const editor::TabRecord* record = tabs.record_of(id);
        if (!tab || !record) continue;
        common::Json d = common::Json::object();
        d["name"] = record->name;
        // A tab with no saved step counts as unsaved. Otherwise the steps are compared for
        // equality: saved at step 5 and now at 7 is unsaved, and being back at 5 is saved again.
        d["unsaved"] = !tab->saved_step || *tab->saved_step != tab->current_step;
        docs.push_back(std::move(d));
    }
    common::Json data = common::Json::object();
    data["documents"] = std::move(docs);
    const auto* tab = ed.current_tab();
    if (!tab) {
        data["current"] = nullptr;
        return output("No picture is open; the start screen is showing.", std::move(data));
    }
    const auto& doc = tab->document();
    const std::size_t layers = raster::layer_count(doc.layers);
    common::Json cur = common::Json::object();
    const std::string name = ed.shown_document_name();
    cur["name"] = name;
    cur["width"] = doc.width;
    cur["height"] = doc.height;
    cur["layers"] = layers;
    cur["active_layer"] =
        tab->active_layer ? common::Json(*tab->active_layer) : common::Json(nullptr);
    cur["has_selection"] = tab->selection.has_value();
    data["current"] = std::move(cur);
    return output(std::to_string(ids.size()) + " open; the user is on \"" + name + "\", " +
                      std::to_string(doc.width) + " \u00d7 " + std::to_string(doc.height) +
                      " px with " + std::to_string(layers) + " layers.",
                  std::move(data));
}

ai_connect::tools::AiToolResult list_layers(const editor::DocumentTab& tab) {
    common::Json list = layers_as_json(tab.document(), tab.active_layer);
    // Counted before the list is moved into the result, and from the list itself, so the number in
    // the text agrees with the rows sent.
    const std::size_t n = list.size();
    common::Json data = common::Json::object();
    data["layers"] = std::move(list);
    return output(std::to_string(n) + " layers.", std::move(data));
}

ai_connect::tools::AiToolResult image_size(const editor::DocumentTab& tab) {
    const auto& doc = tab.document();
    common::Json data = common::Json::object();
    data["width"] = doc.width;
    data["height"] = doc.height;
    data["resolution"] = number_or_null(doc.resolution);
    data["mode"] = mode_name(doc.mode);
    data["bits"] = depth_bits(doc.depth);
    return output(std::to_string(doc.width) + " \u00d7 " + std::to_string(doc.height) + " px.",
                  std::move(data));
}

// Needs an open picture, since the tab is used without a null test; run_ai_tool checks that first.
// The id is looked up before the editor is touched, so an unknown one leaves the active layer as
// it was.
ai_connect::tools::AiToolResult select_layer(editor::AiEditing& ed, std::uint32_t id) {
    const auto* tab = ed.current_tab();
    if (!raster::find_layer_by_id(tab->document(), id))
        return tool_error(ai_connect::tools::ToolErrorCode::NotFound,
                          "No layer has id " + std::to_string(id) + ". Call list_layers.");
    ed.set_active_layer(id);
    return output("Layer " + std::to_string(id) + " is active.");
}

// Ties the argument type to the call's raw arguments. The error side is a ToolError, which the
// branches of run_ai_tool return unchanged as their answer.
template <class Args>
common::Result<Args, ai_connect::tools::ToolError> args_of(
    const ai_connect::tools::AiToolCall& call) {
    return ai_connect::tools::read_tool_args<Args>(call.args);
}

}  // namespace

common::Json layers_as_json(const raster::Document& doc, std::optional<std::uint32_t> active,
                            std::size_t limit) {
    std::vector<std::pair<std::uint32_t, std::uint32_t>> rows;
    editor::layer_rows_with_depth(doc.layers, 0, rows);
    common::Json out = common::Json::array();
    // The limit counts rows looked at, not entries written, so a row whose layer is not found
    // still uses up one place.
    for (std::size_t i = 0; i < rows.size() && i < limit; ++i) {
        const auto* layer = raster::find_layer_by_id(doc, rows[i].first);
        if (!layer) continue;
        common::Json l = common::Json::object();
        l["id"] = layer->id;
        l["name"] = layer->name;
        l["kind"] = kind_name(*layer);
        l["visible"] = layer->visible;
        // Opacity is stored as a fraction and sent as a whole percentage: 0.337 becomes 33.7 and
        // is rounded to 34. A non-finite value becomes null.
        const float percent = layer->opacity * 100.0f;
        l["opacity"] = std::isfinite(percent) ? common::Json(double(std::round(percent)))
                                              : common::Json(nullptr);
        l["mix_mode"] = blend_name(layer->blend);
        l["locked"] = layer->locks.all;
        l["mask"] = layer->mask.has_value();
        l["depth"] = rows[i].second;
        l["active"] = active && *active == layer->id;
        out.push_back(std::move(l));
    }
    return out;
}

ai_connect::tools::AiToolResult run_ai_tool(editor::AiEditing* ed,
                                            ai_connect::tools::AiToolCall call) {
    // Both pointers are tested before the first use, as the tool's name and the editor are read
    // right below.
    if (!ed || !call.tool)
        return tool_error(ai_connect::tools::ToolErrorCode::Failed,
                          "The app's window is not open.");
    const std::string_view name = call.tool->name;
    const bool has_picture = ed->current_tab() != nullptr;
    // Gives the refusal to return, or nothing when the call may go on. The answer rests on
    // has_picture, taken once at the start of the call.
    auto need_picture = [&]() -> std::optional<ai_connect::tools::ToolError> {
        if (has_picture) return std::nullopt;
        return tool_error(ai_connect::tools::ToolErrorCode::NoDocument,
                          std::string(no_document_message));
    };

    // Even a tool without parameters has its arguments read, so a refusal by the reader is
    // answered before any work is done.
    if (name == "app_status") {
        if (auto a = args_of<ai_connect::tools::NoArgs>(call); !a) return a.error();
        return app_status(*ed);
    }
    if (name == "list_layers" || name == "get_image_size") {
        if (auto a = args_of<ai_connect::tools::NoArgs>(call); !a) return a.error();
        if (auto e = need_picture()) return *e;
        return name == "list_layers" ? list_layers(*ed->current_tab())
                                     : image_size(*ed->current_tab());
    }
    if (name == "select_layer") {
        auto a = args_of<ai_connect::tools::SelectLayerArgs>(call);
        if (!a) return a.error();
        if (auto e = need_picture()) return *e;
        return select_layer(*ed, a->id);
    }

    // The changing tools: their arguments are read before the picture is asked for, as for
    // the tools above.
    auto prepared = [&](auto args, auto prepare) -> ai_connect::tools::AiToolResult {
        // Shared path of the changing tools: prepare runs only with valid arguments and an open
        // picture, so the prepare functions can count on both.
        if (!args) return args.error();
        if (auto e = need_picture()) return *e;
        // The result is either an edit that waits for approval or some other answer, such as a
        // refusal. Only the edit has a request to fill in; other answers pass through untouched.
        ai_connect::tools::AiToolResult result = prepare(*args);
        // The user is asked with what the assistant sent in view, not the summary alone.
        if (auto* edit = std::get_if<ai_connect::tools::AiEdit>(&result))
            edit->request.arguments = approval_arguments(name, call.args);
        return result;
    };
    if (name == "select_subject")
        return prepared(
            args_of<ai_connect::tools::NoArgs>(call),
            [&](const ai_connect::tools::NoArgs&) { return frame::prepare_select_subject(*ed); });
    if (name == "apply_adjustment")
        return prepared(args_of<ai_connect::tools::AdjustArgs>(call),
                        [&](const ai_connect::tools::AdjustArgs& a) {
                            return frame::prepare_adjustment(*ed, a);
                        });
    if (name == "apply_filter")
        return prepared(
            args_of<ai_connect::tools::FilterArgs>(call),
            [&](const ai_connect::tools::FilterArgs& a) { return frame::prepare_filter(*ed, a); });
    // Both tools take the same arguments and share one function; the flag, true only for
    // resize_canvas, tells it which of the two was called.
    if (name == "resize_image" || name == "resize_canvas")
        return prepared(args_of<ai_connect::tools::SizeArgs>(call),
                        [&](const ai_connect::tools::SizeArgs& a) {
                            return frame::prepare_resize(*ed, a, name == "resize_canvas");
                        });
    if (name == "crop")
        return prepared(
            args_of<ai_connect::tools::CropArgs>(call),
            [&](const ai_connect::tools::CropArgs& a) { return frame::prepare_crop(*ed, a); });
    if (name == "add_text_layer")
        return prepared(
            args_of<ai_connect::tools::TextArgs>(call),
            [&](const ai_connect::tools::TextArgs& a) { return frame::prepare_text(*ed, a); });
    if (name == "flip_rotate")
        return prepared(
            args_of<ai_connect::tools::TurnArgs>(call),
            [&](const ai_connect::tools::TurnArgs& a) { return frame::prepare_turn(*ed, a); });
    if (name == "export")
        return prepared(
            args_of<ai_connect::tools::ExportArgs>(call),
            [&](const ai_connect::tools::ExportArgs& a) { return frame::prepare_export(*ed, a); });
    // Reached only when no name above matched. A tool added to the table needs a branch here, or
    // its calls end in this refusal.
    return tool_error(ai_connect::tools::ToolErrorCode::UnknownTool, "This app has no such tool.");
}

ai_connect::tools::AiToolResult EditorToolHost::host_call(ai_connect::tools::AiToolCall call) {
    // The shared pointer is held until run_ai_tool returns, so the editor cannot be destroyed
    // under the raw pointer passed on. An unset function or a released editor gives null, which
    // run_ai_tool answers with a refusal.
    auto ed = editor_ ? editor_() : nullptr;
    return run_ai_tool(ed.get(), std::move(call));
}

}  // namespace corvel_app::ai::exec
