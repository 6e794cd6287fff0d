#include "corvel_app/editor/tasks/tool_options.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "common/log.h"
#include "corvel_app/editor/canvas_tools.h"
#include "corvel_app/editor/crop_transform.h"

namespace corvel_app::editor::tasks {
namespace {

ToolOperations& operations() {
    static ToolOperations ops = editor_tool_operations();
    return ops;
}

constexpr double degrees_per_radian = 57.29577951308232;

template <class T>
std::size_t index_or(T value, std::size_t count, std::size_t fallback) {
    return std::size_t(value) < count ? std::size_t(value) : fallback;
}

}  // namespace

ToolOperations editor_tool_operations() {
    ToolOperations ops;
    ops.crop_box = [](const CanvasTools& e) -> std::optional<CropBox> {
        if (!e.held().crop_box) return std::nullopt;
        const auto& b = *e.held().crop_box;
        return CropBox{b.left, b.top, b.right, b.bottom, b.angle};
    };
    ops.set_crop_box = [](CanvasTools& e, const CropBox& b) {
        e.set_crop_frame(corvel_app::editor::CropBox{b.x0, b.y0, b.x1, b.y1, b.angle});
    };
    ops.transform = [](const CanvasTools& e) -> std::optional<TransformBox> {
        const auto& transform = e.held().transform;
        if (!transform) return std::nullopt;
        TransformBox box;
        for (std::size_t i = 0; i < 4; ++i)
            box.corners[i] = {transform->quad[i].x, transform->quad[i].y};
        box.perspective = transform->perspective;
        return box;
    };
    ops.set_transform = [](CanvasTools& e, const TransformBox& box) {
        std::array<PicturePoint, 4> quad;
        for (std::size_t i = 0; i < 4; ++i) quad[i] = {box.corners[i][0], box.corners[i][1]};
        e.set_transform_corners(quad, box.perspective);
    };
    ops.select_tool = [](CanvasTools& e, Tool t) { e.select_tool(t); };
    return ops;
}

void install_tool_operations(ToolOperations ops) {
    operations() = std::move(ops);
}

const ToolOperations& tool_operations() {
    return operations();
}

std::optional<CropBox> open_crop_box(const CanvasTools& e) {
    return operations().crop_box ? operations().crop_box(e) : std::nullopt;
}
std::optional<TransformBox> open_transform(const CanvasTools& e) {
    return operations().transform ? operations().transform(e) : std::nullopt;
}
std::optional<LiquifyBrush> open_liquify(const CanvasTools& e) {
    return operations().liquify ? operations().liquify(e) : std::nullopt;
}
bool has_current_path(const CanvasTools& e) {
    return operations().has_path && operations().has_path(e);
}

CropBox refit_crop_box(const CropBox& box, double w, double h) {
    const double r = w / h;
    const double left = std::min(box.x0, box.x1), right = std::max(box.x0, box.x1);
    const double top = std::min(box.y0, box.y1), bottom = std::max(box.y0, box.y1);
    const double bw = right - left, bh = bottom - top;
    if (!(r > 0) || !std::isfinite(r) || !(bw > 0) || !(bh > 0)) return box;
    const double cx = (left + right) / 2, cy = (top + bottom) / 2;
    const double nw = bw / bh > r ? bh * r : bw;
    const double nh = bw / bh > r ? bh : bw / r;
    CropBox out = box;
    out.x0 = cx - nw / 2;
    out.x1 = cx + nw / 2;
    out.y0 = cy - nh / 2;
    out.y1 = cy + nh / 2;
    return out;
}

namespace {

struct Span {
    double left, top, right, bottom;
};
// fmin and fmax let a coordinate that is not a number yield to the other.
Span span_of(const TransformBox& b) {
    const auto& c0 = b.corners[0];
    const auto& c2 = b.corners[2];
    return {std::fmin(c0[0], c2[0]), std::fmin(c0[1], c2[1]), std::fmax(c0[0], c2[0]),
            std::fmax(c0[1], c2[1])};
}

double top_edge_degrees(const TransformBox& b) {
    const auto& c0 = b.corners[0];
    const auto& c1 = b.corners[1];
    return std::atan2(c1[1] - c0[1], c1[0] - c0[0]) * degrees_per_radian;
}

}  // namespace

std::optional<double> transform_field_value(const TransformBox& box, std::string_view id) {
    const Span s = span_of(box);
    if (id == "tx") return s.left;
    if (id == "ty") return s.top;
    if (id == "tw") return s.right - s.left;
    if (id == "th") return s.bottom - s.top;
    if (id == "tangle") return top_edge_degrees(box);
    return std::nullopt;
}

TransformBox set_transform_field(const TransformBox& box, std::string_view id, double value) {
    TransformBox out = box;
    const Span s = span_of(box);
    if (id == "tx" || id == "ty") {
        const int axis = id == "tx" ? 0 : 1;
        const double by = value - (axis == 0 ? s.left : s.top);
        for (auto& c : out.corners) c[axis] += by;
    } else if (id == "tw" || id == "th") {
        const int axis = id == "tw" ? 0 : 1;
        const double origin = axis == 0 ? s.left : s.top;
        const double extent = axis == 0 ? s.right - s.left : s.bottom - s.top;
        const double scale = value / std::max(extent, 0.000001);
        for (auto& c : out.corners) c[axis] = origin + (c[axis] - origin) * scale;
    } else if (id == "tangle") {
        const double d = (value - top_edge_degrees(box)) / degrees_per_radian;
        // A turn by (almost) nothing keeps the corners exactly where they are.
        if (!std::isfinite(d) || std::abs(d) < 1e-12) return out;
        double cx = 0, cy = 0;
        for (const auto& c : box.corners) {
            cx += c[0] / 4;
            cy += c[1] / 4;
        }
        const double cs = std::cos(d), sn = std::sin(d);
        for (auto& c : out.corners) {
            const double x = c[0] - cx, y = c[1] - cy;
            c = {cx + x * cs - y * sn, cy + x * sn + y * cs};
        }
    }
    return out;
}

double clamp_option(double value, double lo, double hi) {
    if (std::isnan(value)) return lo;
    return std::min(std::max(value, lo), hi);
}

std::size_t crop_ratio_index(const CanvasTools& e) {
    return tools::chosen_index(e.tool_settings(), tools::option::crop_ratio);
}

std::size_t segment_count(std::string_view id) {
    if (const tools::ChoiceOption* c = tools::choice_option(id)) return c->choices.size();
    if (id == "liquify-mode") return 5;
    return 0;
}

std::size_t selected_segment(const CanvasTools& e, std::string_view id) {
    if (const tools::ChoiceOption* c = tools::choice_option(id))
        return tools::chosen_index(e.tool_settings(), *c);
    if (id == "liquify-mode") {
        const auto l = open_liquify(e);
        return l ? index_or(l->mode, 5, 0) : 0;
    }
    return 0;
}

void write_number_option(CanvasTools& e, std::string_view id, double lo, double hi, double value) {
    const double v = clamp_option(value, lo, hi);
    const float f = float(v);
    if (const tools::NumberOption* option = tools::number_option(id)) {
        tools::ToolSettings settings = e.tool_settings();
        // An entry that stores the same text value (Enter, then the focus leaving) must not
        // make an empty "Text style" step.
        const bool changed = tools::write_number(settings, *option, lo, hi, value);
        e.set_tool_settings(settings, changed && option->text_style);
    } else if (id == "straighten") {
        auto box = open_crop_box(e);
        if (!box) return;
        box->angle = v;
        operations().set_crop_box(e, *box);
    } else if (id == "tx" || id == "ty" || id == "tw" || id == "th" || id == "tangle") {
        const auto box = open_transform(e);
        if (!box) return;
        operations().set_transform(e, set_transform_field(*box, id, v));
    } else if (id == "liquify-size" || id == "liquify-pressure") {
        auto brush = open_liquify(e);
        if (!brush) return;
        (id == "liquify-size" ? brush->size : brush->strength) = f;
        operations().set_liquify(e, *brush);
    } else {
        return;
    }
    common::log_trace("corvel_app::editor::tasks",
                      "option " + std::string(id) + " " + std::to_string(v));
}

void choose_segment_option(CanvasTools& e, std::string_view id, std::size_t index) {
    if (index >= segment_count(id)) return;
    if (const tools::ChoiceOption* c = tools::choice_option(id)) {
        tools::ToolSettings settings = e.tool_settings();
        // Choosing the same alignment again must not make an empty "Text style" step.
        const bool changed = tools::write_choice(settings, *c, index);
        e.set_tool_settings(settings, changed && c->text_style);
        if (c == &tools::option::crop_ratio && index > 0)
            if (const auto box = open_crop_box(e)) {
                const auto [w, h] = crop_ratio_presets[index - 1];
                operations().set_crop_box(e, refit_crop_box(*box, w, h));
            }
    } else if (id == "liquify-mode") {
        auto brush = open_liquify(e);
        if (!brush) return;
        brush->mode = std::uint8_t(index);
        operations().set_liquify(e, *brush);
    }
}

void flip_toggle_option(CanvasTools& e, std::string_view id) {
    if (const tools::ToggleOption* option = tools::toggle_option(id)) {
        tools::ToolSettings settings = e.tool_settings();
        bool& f = settings.*option->field;
        f = !f;
        e.set_tool_settings(settings, option->text_style);
    } else if (id == "perspective") {
        auto box = open_transform(e);
        if (!box) return;
        box->perspective = !box->perspective;
        operations().set_transform(e, *box);
    }
}

void choose_blend_mode(CanvasTools& e, std::uint8_t mode) {
    const tools::BlendModeOption& o = tools::option::mix_mode;
    if (mode < o.first || mode > o.last) return;
    tools::ToolSettings settings = e.tool_settings();
    settings.*o.field = mode;
    e.set_tool_settings(settings, false);
}

void choose_tool(CanvasTools& e, Tool tool) {
    if (!is_tool(tool)) return;
    if (operations().select_tool)
        operations().select_tool(e, tool);
    else
        e.store_active_tool(tool);
}

std::function<void(double)> number_binding(std::weak_ptr<CanvasTools> editor, std::string id,
                                           double lo, double hi) {
    return [editor = std::move(editor), id = std::move(id), lo, hi](double v) {
        if (auto e = editor.lock()) write_number_option(*e, id, lo, hi, v);
    };
}

std::function<void(std::size_t)> segment_binding(std::weak_ptr<CanvasTools> editor,
                                                 std::string id) {
    return [editor = std::move(editor), id = std::move(id)](std::size_t i) {
        if (auto e = editor.lock()) choose_segment_option(*e, id, i);
    };
}

std::function<void()> toggle_binding(std::weak_ptr<CanvasTools> editor, std::string id) {
    return [editor = std::move(editor), id = std::move(id)] {
        if (auto e = editor.lock()) flip_toggle_option(*e, id);
    };
}

std::function<void()> action_binding(std::weak_ptr<CanvasTools> editor, std::string id) {
    return [editor = std::move(editor), id = std::move(id)] {
        if (auto e = editor.lock()) e->run_tool_bar_button(id);
    };
}

}  // namespace corvel_app::editor::tasks
