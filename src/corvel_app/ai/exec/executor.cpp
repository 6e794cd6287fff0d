#include "corvel_app/ai/exec/executor.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <string>
#include <variant>

#include "corvel_app/ai/tool_args.h"
#include "corvel_app/editor/layer_edit.h"
#include "corvel_app/ops/refusal.h"
#include "corvel_app/ops_live/live_layers.h"
#include "l10n/ai_tool_texts.h"
#include "raster/blend_mode.h"
#include "raster/transform.h"
#include "records/layer_extra.h"
#include "ui/core/text_format.h"

namespace corvel_app::ai::exec {
namespace {

constexpr std::string_view no_document_message =
    "No picture is open. Ask the user to open or start one.";

ToolError tool_error(ToolErrorCode code, std::string message) {
    return ToolError{code, std::move(message)};
}

ToolOutput output(std::string text, std::optional<common::Json> data = std::nullopt) {
    ToolOutput o;
    o.text = std::move(text);
    o.data = std::move(data);
    return o;
}

common::Json number_or_null(double v) {
    return std::isfinite(v) ? common::Json(v) : common::Json(nullptr);
}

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

std::string_view kind_name(const raster::Layer& layer) {
    return std::visit(
        [&](const auto& k) -> std::string_view {
            using K = std::decay_t<decltype(k)>;
            if constexpr (std::is_same_v<K, raster::PixelContent>) {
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

std::size_t count_layers(const std::vector<raster::Layer>& layers) {
    std::size_t n = 0;
    for (const auto& l : layers) {
        ++n;
        if (const auto* g = std::get_if<raster::GroupContent>(&l.kind))
            n += count_layers(g->children);
    }
    return n;
}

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

AiToolResult app_status(editor::Editor& ed) {
    common::Json docs = common::Json::array();
    for (const auto& tab : ed.tabs) {
        common::Json d = common::Json::object();
        d["name"] = tab.record.name;
        d["unsaved"] = !tab.saved_step || *tab.saved_step != tab.current_step;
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
    const std::size_t layers = count_layers(doc.layers);
    common::Json cur = common::Json::object();
    cur["name"] = tab->record.name;
    cur["width"] = doc.width;
    cur["height"] = doc.height;
    cur["layers"] = layers;
    cur["active_layer"] =
        tab->active_layer ? common::Json(*tab->active_layer) : common::Json(nullptr);
    cur["has_selection"] = tab->selection.has_value();
    data["current"] = std::move(cur);
    return output(std::to_string(ed.tabs.size()) + " open; the user is on \"" + tab->record.name +
                      "\", " + std::to_string(doc.width) + " \u00d7 " + std::to_string(doc.height) +
                      " px with " + std::to_string(layers) + " layers.",
                  std::move(data));
}

AiToolResult list_layers(const editor::Editor::Tab& tab) {
    common::Json list = layers_as_json(tab.document(), tab.active_layer);
    const std::size_t n = list.size();
    common::Json data = common::Json::object();
    data["layers"] = std::move(list);
    return output(std::to_string(n) + " layers.", std::move(data));
}

AiToolResult image_size(const editor::Editor::Tab& tab) {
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

AiToolResult select_layer(editor::Editor& ed, std::uint32_t id) {
    const auto* tab = ed.current_tab();
    if (!raster::find_layer_by_id(tab->document(), id))
        return tool_error(ToolErrorCode::NotFound,
                          "No layer has id " + std::to_string(id) + ". Call list_layers.");
    ed.set_active_layer(id);
    return output("Layer " + std::to_string(id) + " is active.");
}

// The shortest decimal form that reads back: 799, 0.05, 700.5.
std::string shortest(double v) {
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

std::optional<ToolError> check_range(std::string_view key, double v, double lo, double hi) {
    if (std::isfinite(v) && v >= lo && v <= hi) return std::nullopt;
    return tool_error(ToolErrorCode::InvalidArguments,
                      "The " + std::string(key) + " must be a number from " + shortest(lo) +
                          " to " + shortest(hi) + ".");
}

// Nearest whole number, halves away from zero, saturating in 32 bits.
std::int32_t round_i32(double v) {
    const double r = std::round(v);
    if (r >= double(INT32_MAX)) return INT32_MAX;
    if (r <= double(INT32_MIN)) return INT32_MIN;
    return std::int32_t(r);
}

std::string size_text(std::int64_t w, std::int64_t h) {
    return std::to_string(w) + " \u00d7 " + std::to_string(h) + " px";
}

std::string step_label(std::string_view step) {
    return ui::fill_placeholders(l10n::ai_tool_texts().step_label, {{"step", step}});
}

// What every changing tool's job does first: the editor is still there and the picture that
// was in view when the call came is the one in view now.
editor::Editor::Tab* tab_in_view(editor::Editor& ed, std::optional<std::uint32_t> target) {
    auto* tab = ed.current_tab();
    if (!tab || !target || tab->id != *target) return nullptr;
    return tab;
}

ToolError stale_picture() {
    return tool_error(ToolErrorCode::Failed,
                      "The picture named in the question is no longer the one in view; nothing "
                      "was changed.");
}

ToolError refuse_edit(editor::Editor& ed, ops::EditRefusal r) {
    ed.show_refusal(r);
    return tool_error(ToolErrorCode::Failed,
                      "Not changed: " + std::string(ops::edit_refusal_text(r)));
}

// One history step "{step} (AI)", merged with nothing before or after it.
void commit_ai_step(editor::Editor& ed, editor::Editor::Tab& tab, std::string_view step,
                    raster::Document doc, editor::LayerAndSelection after) {
    tab.coalesce_key = 0;
    tab.coalesce_time.reset();
    ed.commit_document(step_label(step), std::move(doc), std::move(after), std::nullopt);
    tab.coalesce_key = 0;
    tab.coalesce_time.reset();
}

AiToolResult prepare_crop(editor::Editor& ed, const CropArgs& a) {
    auto& tab = *ed.current_tab();
    const auto& doc = tab.document();
    const double w = doc.width, h = doc.height;
    if (auto e = check_range("x", a.x, 0, w - 1)) return *e;
    if (auto e = check_range("y", a.y, 0, h - 1)) return *e;
    if (auto e = check_range("width", a.width, 1, w - a.x)) return *e;
    if (auto e = check_range("height", a.height, 1, h - a.y)) return *e;
    // Rounded each on its own, x 0.5 and width 799.5 would reach past an 800 px picture:
    // the far edges stay on the picture.
    const std::int32_t left = round_i32(a.x), top = round_i32(a.y);
    const std::int32_t right =
        std::min<std::int64_t>(std::int64_t(left) + round_i32(a.width), doc.width);
    const std::int32_t bottom =
        std::min<std::int64_t>(std::int64_t(top) + round_i32(a.height), doc.height);

    AiEdit edit;
    edit.request.summary = ui::fill_placeholders(l10n::ai_tool_texts().crop_to,
                                                 {{"size", size_text(right - left, bottom - top)}});
    if (!tab.record.name.empty()) edit.request.document = tab.record.name;
    std::weak_ptr<editor::Editor> weak = ed.weak_from_this();
    const std::uint32_t target = tab.id;
    edit.job = [weak, target, left, top, right, bottom](ToolReply reply) {
        auto ed = weak.lock();
        if (!ed) return;  // the reply goes unanswered: cancelled
        auto* tab = tab_in_view(*ed, target);
        if (!tab) {
            reply.send(stale_picture());
            return;
        }
        const raster::Rect rect{left, top, right, bottom};
        if (rect.x1 <= rect.x0 || rect.y1 <= rect.y0) {
            reply.send(refuse_edit(*ed, ops::EditRefusal::nothing_to_change));
            return;
        }
        raster::Document doc = tab->document().shallow_clone();
        raster::crop_canvas(doc, rect, true);
        ops::transform_vector_layers(doc, -double(left), -double(top), 1.0, 1.0);
        commit_ai_step(*ed, *tab, l10n::ai_tool_texts().step_crop, std::move(doc),
                       {tab->active_layer, std::nullopt});
        ToolOutput out;
        out.text = "Cropped to " + size_text(right - left, bottom - top) + ".";
        reply.send(std::move(out));
    };
    return edit;
}

template <class Args>
common::Result<Args, ToolError> args_of(const AiToolCall& call) {
    return read_tool_args<Args>(call.args);
}

}  // namespace

common::Json layers_as_json(const raster::Document& doc, std::optional<std::uint32_t> active,
                            std::size_t limit) {
    std::vector<std::pair<std::uint32_t, std::uint32_t>> rows;
    editor::layer_rows_with_depth(doc.layers, 0, rows);
    common::Json out = common::Json::array();
    for (std::size_t i = 0; i < rows.size() && i < limit; ++i) {
        const auto* layer = raster::find_layer_by_id(doc, rows[i].first);
        if (!layer) continue;
        common::Json l = common::Json::object();
        l["id"] = layer->id;
        l["name"] = layer->name;
        l["kind"] = kind_name(*layer);
        l["visible"] = layer->visible;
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

AiToolResult run_ai_tool(editor::Editor* ed, AiToolCall call) {
    if (!ed || !call.tool)
        return tool_error(ToolErrorCode::Failed, "The app's window is not open.");
    const std::string_view name = call.tool->name;
    const bool has_picture = ed->current_tab() != nullptr;
    auto need_picture = [&]() -> std::optional<ToolError> {
        if (has_picture) return std::nullopt;
        return tool_error(ToolErrorCode::NoDocument, std::string(no_document_message));
    };

    if (name == "app_status") {
        if (auto a = args_of<NoArgs>(call); !a) return a.error();
        return app_status(*ed);
    }
    if (name == "list_layers" || name == "get_image_size") {
        if (auto a = args_of<NoArgs>(call); !a) return a.error();
        if (auto e = need_picture()) return *e;
        return name == "list_layers" ? list_layers(*ed->current_tab())
                                     : image_size(*ed->current_tab());
    }
    if (name == "select_layer") {
        auto a = args_of<SelectLayerArgs>(call);
        if (!a) return a.error();
        if (auto e = need_picture()) return *e;
        return select_layer(*ed, a->id);
    }

    // The changing tools: their arguments are read before the picture is asked for, as for
    // the tools above; carrying them out comes with their operations.
    std::optional<ToolError> bad;
    auto check = [&](auto result) {
        if (!result) bad = result.error();
    };
    if (name == "select_subject") {
        check(args_of<NoArgs>(call));
    } else if (name == "apply_adjustment") {
        check(args_of<AdjustArgs>(call));
    } else if (name == "apply_filter") {
        check(args_of<FilterArgs>(call));
    } else if (name == "resize_image" || name == "resize_canvas") {
        check(args_of<SizeArgs>(call));
    } else if (name == "crop") {
        auto a = args_of<CropArgs>(call);
        if (!a) return a.error();
        if (auto e = need_picture()) return *e;
        return prepare_crop(*ed, *a);
    } else if (name == "add_text_layer") {
        check(args_of<TextArgs>(call));
    } else if (name == "flip_rotate") {
        check(args_of<TurnArgs>(call));
    } else if (name == "export") {
        check(args_of<ExportArgs>(call));
    } else {
        return tool_error(ToolErrorCode::UnknownTool, "This app has no such tool.");
    }
    if (bad) return *bad;
    if (auto e = need_picture()) return *e;
    return tool_error(ToolErrorCode::Failed,
                      "This version of the app cannot make that change for an assistant yet; "
                      "nothing was changed.");
}

AiToolResult EditorToolHost::host_call(AiToolCall call) {
    auto ed = editor_ ? editor_() : nullptr;
    return run_ai_tool(ed.get(), std::move(call));
}

}  // namespace corvel_app::ai::exec
