#include "corvel_app/editor/chrome/options_bar.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>
#include <cstring>

#include "corvel_app/editor/chrome/popup_menus.h"
#include "corvel_app/editor/commands/vocabulary.h"
#include "corvel_app/editor/tasks/tool_options.h"
#include "l10n/base_texts.h"
#include "l10n/chrome_texts.h"
#include "l10n/color_texts.h"
#include "l10n/menu_texts.h"
#include "l10n/options_texts.h"
#include "ui/core/text_format.h"

namespace corvel_app::editor::chrome {
namespace {

namespace cmd = commands::names;
using K = OptionKind;
using tasks::selected_segment;

std::string s(l10n::Text t) {
    return std::string(t);
}

OptionControl separator() {
    return {};
}

OptionControl caption(l10n::Text text) {
    OptionControl c;
    c.kind = K::caption;
    c.label = s(text);
    return c;
}

OptionControl number(std::string id, l10n::Text label, std::string unit, double min, double max,
                     double value) {
    OptionControl c;
    c.kind = K::number;
    c.id = std::move(id);
    c.label = s(label);
    c.unit = std::move(unit);
    c.min = min;
    c.max = max;
    c.value = value;
    c.width_sample = option_width_sample(min, max, value, c.decimals);
    return c;
}

// A fixed one-letter label ("X", "W"), the same in every language.
OptionControl letter_number(std::string id, std::string label, double min, double max, double value,
                            std::string unit) {
    OptionControl c = number(std::move(id), "", std::move(unit), min, max, value);
    c.label = std::move(label);
    return c;
}

OptionControl toggle(std::string id, l10n::Text label, bool on,
                     std::optional<l10n::Text> tip = std::nullopt) {
    OptionControl c;
    c.kind = K::toggle;
    c.id = std::move(id);
    c.label = s(label);
    c.on = on;
    if (tip) {
        c.tip_title = c.label;
        c.tip_description = s(*tip);
    }
    return c;
}

OptionControl button(std::string id, l10n::Text label, std::string_view command,
                     OptionVariant variant = OptionVariant::secondary) {
    OptionControl c;
    c.kind = K::button;
    c.id = std::move(id);
    c.label = s(label);
    c.command = std::string(command);
    c.variant = variant;
    return c;
}

OptionControl icon_button(std::string id, std::string icon, l10n::Text tip,
                          std::string_view command) {
    OptionControl c;
    c.kind = K::icon_button;
    c.id = std::move(id);
    c.icon = std::move(icon);
    c.tip_title = s(tip);
    c.command = std::string(command);
    return c;
}

OptionSegment text_segment(l10n::Text label, std::optional<l10n::Text> tip = std::nullopt) {
    OptionSegment seg;
    seg.label = s(label);
    if (tip) {
        seg.tip_title = seg.label;
        seg.tip_description = s(*tip);
    }
    return seg;
}

OptionSegment icon_segment(std::string icon, l10n::Text tip,
                           std::optional<std::string> shortcut = std::nullopt) {
    OptionSegment seg;
    seg.icon = std::move(icon);
    seg.tip_title = s(tip);
    seg.tip_shortcut = std::move(shortcut);
    return seg;
}

OptionControl segments(const Editor& e, std::string id, std::vector<OptionSegment> options) {
    OptionControl c;
    c.kind = K::segments;
    c.selected = selected_segment(e, id);
    c.id = std::move(id);
    c.segments = std::move(options);
    return c;
}

using Out = std::vector<OptionControl>;

void wand_options(const Editor& e, Out& out) {
    const auto& t = l10n::options();
    out.push_back(number("tolerance", t.range, "", 0, 255, e.tolerance));
    out.push_back(toggle("contiguous", t.touching_only, e.contiguous, t.touching_only_tip));
    out.push_back(toggle("sample-all", t.all_layers, e.sample_all_layers, t.all_layers_tip));
}

void selection_set(const Editor& e, Out& out) {
    const auto& t = l10n::options();
    const auto& m = l10n::menu();
    out.push_back(segments(e, "combine",
                           {icon_segment("icons/square.svg", t.new_selection),
                            icon_segment("icons/square-plus.svg", t.add_selection, "shift"),
                            icon_segment("icons/square-minus.svg", t.subtract_selection, "alt"),
                            icon_segment("icons/squares-intersect.svg", t.intersect_selection)}));
    if (e.tool == Tool::paint_select)
        out.push_back(number("size", t.size, "px", 1, 1000, e.brush_size));
    else if (e.tool == Tool::similar_select)
        wand_options(e, out);
    else
        out.push_back(number("feather", t.soft_edge, "px", 0, 250, e.feather_radius));
    out.push_back(toggle("antialias", t.smooth_edges, e.anti_alias, t.smooth_edges_tip));
    out.push_back(separator());
    out.push_back(button("refine", t.refine_edge, cmd::RefineEdge));
    OptionControl subject = button("select-subject", m.select_subject, cmd::SelectSubject);
    subject.tip_title = subject.label;
    const auto& ops = tasks::tool_operations();
    const bool model = ops.subject_model_installed && ops.subject_model_installed();
    subject.tip_description = s(model ? t.subject_tip_model : t.subject_tip_simple);
    out.push_back(std::move(subject));
    OptionControl remove = button("remove-background", m.remove_background, cmd::RemoveBackground);
    remove.tip_title = remove.label;
    remove.tip_description = s(t.remove_background_tip);
    out.push_back(std::move(remove));
}

void brush_options(const Editor& e, bool advanced, Out& out) {
    const auto& t = l10n::options();
    const Tool tool = e.tool;
    const auto n = std::uint8_t(tool);
    out.push_back(number("size", t.size, "px", 1, 5000, e.brush_size));
    const bool strength_tool = n >= 22 && n <= 27;
    if (tool != Tool::pencil)
        out.push_back(number("hardness", t.hardness, "%", 0, 100, double(e.brush_hardness) * 100));
    if (strength_tool) {
        out.push_back(number("strength", t.strength, "%", 1, 100, e.brush_strength));
    } else if (tool != Tool::remove_spots) {
        out.push_back(number("opacity", t.opacity, "%", 1, 100, double(e.brush_opacity) * 100));
        if (advanced)
            out.push_back(number("flow", t.flow, "%", 1, 100, double(e.brush_flow) * 100));
        if (tool == Tool::brush || tool == Tool::pencil) {
            OptionControl menu;
            menu.kind = K::blend_menu;
            menu.id = "brush-blend";
            menu.label = blend_mode_label(e.brush_blend_mode);
            menu.selected = e.brush_blend_mode;
            menu.tip_title = s(t.mix_mode);
            menu.tip_description = s(t.mix_mode_tip);
            out.push_back(std::move(menu));
        }
    }
    if (advanced)
        out.push_back(number("smoothing", t.steady, "%", 0, 100, double(e.brush_smoothing) * 100));
    if (tool == Tool::clone) {
        out.push_back(toggle("aligned", t.keep_offset, e.clone_aligned, t.keep_offset_tip));
        out.push_back(toggle("sample-all", t.all_layers, e.sample_all_layers, t.all_layers_tip));
    } else if (tool == Tool::erase_background) {
        out.push_back(number("tolerance", t.range, "", 0, 255, e.tolerance));
    } else if (tool == Tool::lighten || tool == Tool::darken) {
        out.push_back(segments(
            e, "tone",
            {text_segment(t.shadows), text_segment(t.midtones), text_segment(t.highlights)}));
    } else if (tool == Tool::colour_strength) {
        out.push_back(
            segments(e, "sponge", {text_segment(t.more_colour), text_segment(t.less_colour)}));
    }
    if (e.active_tab && *e.active_tab < e.tabs.size() && e.tabs[*e.active_tab].mask_editing) {
        OptionControl chip;
        chip.kind = K::mask_chip;
        chip.label = s(t.painting_mask);
        out.push_back(std::move(chip));
    }
}

void text_options(const Editor& e, Out& out) {
    const auto& t = l10n::options();
    OptionControl font;
    font.kind = K::font_trigger;
    font.id = "font-family";
    font.label = e.text_font;  // empty: the view names the family the default resolves to
    font.tip_title = s(t.font);
    font.tip_description = s(t.font_tip);
    out.push_back(std::move(font));
    out.push_back(number("font-size", t.size, "px", 1, 2000, e.text_size));
    out.push_back(toggle("bold", t.bold, e.text_bold));
    out.push_back(toggle("italic", t.italic, e.text_italic));
    out.push_back(segments(e, "text-align",
                           {icon_segment("icons/text-align-start.svg", t.align_left),
                            icon_segment("icons/text-align-center.svg", t.align_centre),
                            icon_segment("icons/text-align-end.svg", t.align_right)}));
}

void shape_options(const Editor& e, Out& out) {
    const auto& t = l10n::options();
    out.push_back(segments(
        e, "shape-kind",
        {icon_segment("icons/square.svg", t.rectangle),
         icon_segment("icons/square-round-corner.svg", t.rounded_rectangle),
         icon_segment("icons/circle.svg", t.ellipse), icon_segment("icons/hexagon.svg", t.polygon),
         icon_segment("icons/minus.svg", t.line)}));
    out.push_back(toggle("shape-fill", t.fill, e.shape_fill, t.shape_fill_tip));
    out.push_back(toggle("shape-stroke", t.outline, e.shape_stroke, t.shape_outline_tip));
    out.push_back(number("stroke-width", t.outline_width, "px", 0.5, 500, e.shape_stroke_width));
    out.push_back(toggle("dashed", t.dashed, e.shape_dashed));
    if (e.shape_kind == 1)
        out.push_back(number("radius", t.corner_radius, "px", 0, 5000, e.shape_radius));
    else if (e.shape_kind == 3)
        out.push_back(number("sides", t.sides, "", 3, 100, e.shape_sides));
}

void liquify_set(const Editor& e, const tasks::LiquifyBrush& brush, Out& out) {
    const auto& t = l10n::options();
    out.push_back(segments(e, "liquify-mode",
                           {text_segment(t.push, t.push_tip), text_segment(t.twirl, t.twirl_tip),
                            text_segment(t.pinch, t.pinch_tip), text_segment(t.bloat, t.bloat_tip),
                            text_segment(t.restore, t.restore_tip)}));
    out.push_back(separator());
    out.push_back(number("liquify-size", t.size, "px", 4, 1500, brush.size));
    out.push_back(number("liquify-pressure", t.strength, "%", 1, 100, brush.strength));
    out.push_back(separator());
    out.push_back(button("liquify-reset", t.start_over, "", OptionVariant::ghost));
    out.push_back(button("liquify-cancel", l10n::base().cancel, "", OptionVariant::ghost));
    out.push_back(button("liquify-apply", l10n::color().apply, "", OptionVariant::primary));
}

void transform_set(const tasks::TransformBox& box, Out& out) {
    const auto& t = l10n::options();
    const auto v = [&](const char* id) { return *tasks::transform_field_value(box, id); };
    out.push_back(caption(t.box));
    out.push_back(letter_number("tx", "X", -1000000, 1000000, v("tx"), "px"));
    out.push_back(letter_number("ty", "Y", -1000000, 1000000, v("ty"), "px"));
    out.push_back(letter_number("tw", "W", 1, 1000000, v("tw"), "px"));
    out.push_back(letter_number("th", "H", 1, 1000000, v("th"), "px"));
    out.push_back(number("tangle", t.angle, "°", -360, 360, v("tangle")));
    out.push_back(toggle("perspective", t.perspective, box.perspective, t.perspective_tip));
    out.push_back(separator());
    out.push_back(button("transform-cancel", t.cancel_esc, cmd::CancelTool, OptionVariant::ghost));
    out.push_back(
        button("transform-apply", t.apply_enter, cmd::FinishTool, OptionVariant::primary));
}

void crop_set(const Editor& e, bool advanced, Out& out) {
    const auto& t = l10n::options();
    out.push_back(caption(t.shape));
    std::vector<OptionSegment> presets{text_segment(t.free)};
    for (const auto& [w, h] : tasks::crop_ratio_presets) {
        OptionSegment seg;
        seg.label = ui::format_decimal_trimmed(w, 0) + ":" + ui::format_decimal_trimmed(h, 0);
        presets.push_back(std::move(seg));
    }
    out.push_back(segments(e, "crop-ratio", std::move(presets)));
    const auto box = tasks::open_crop_box(e);
    out.push_back(number("straighten", t.straighten, "°", -45, 45, box ? box->angle : 0));
    if (advanced) {
        OptionControl chip =
            toggle("crop-delete", t.delete_outside, e.crop_delete_outside, t.delete_outside_tip);
        out.push_back(std::move(chip));
    }
    out.push_back(separator());
    out.push_back(button("crop-cancel", t.cancel_esc, cmd::CancelTool, OptionVariant::ghost));
    out.push_back(button("crop-apply", t.crop, cmd::FinishTool, OptionVariant::primary));
}

void path_set(const Editor& e, Out& out) {
    const auto& t = l10n::options();
    if (!tasks::has_current_path(e)) {
        out.push_back(caption(t.no_path));
        return;
    }
    out.push_back(button("path-select", t.make_selection, ""));
    out.push_back(button("path-fill", t.fill, ""));
    out.push_back(button("path-stroke", t.outline, ""));
    out.push_back(button("path-shape", t.make_shape, ""));
    out.push_back(button("path-clear", t.clear, "", OptionVariant::ghost));
}

}  // namespace

std::vector<std::string> blend_menu_names() {
    std::vector<std::string> names;
    for (std::uint8_t m = 1; m < blend_mode_count; ++m) names.push_back(blend_mode_label(m));
    return names;
}

double option_width_sample(double min, double max, double value, unsigned decimals) {
    // The length of the text the field shows: fixed notation, trailing zeros and point dropped
    // (on the stack: the bar asks for this at every refresh).
    const auto len = [&](double v) {
        // to_chars writes what printf's "%.*f" writes, without its locale and varargs.
        char buf[64];
        const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed,
                                             int(std::min(decimals, 20u)));
        if (ec != std::errc{}) return ui::format_decimal_trimmed(v, decimals).size();
        int n = int(end - buf);
        if (std::memchr(buf, '.', std::size_t(n))) {
            while (n > 0 && buf[n - 1] == '0') --n;
            if (n > 0 && buf[n - 1] == '.') --n;
        }
        if (n == 2 && buf[0] == '-' && buf[1] == '0') n = 1;
        return std::size_t(n);
    };
    // Candidates in the order that wins a tie.
    const std::array<double, 4> order{value, max - 0.1, max, min};
    double best = order[0];
    for (double v : order)
        if (len(v) > len(best)) best = v;
    return best;
}

std::vector<OptionControl> options_bar(const Editor& e, bool advanced) {
    Out out;
    out.reserve(16);
    const auto liquify = tasks::open_liquify(e);
    const auto transform = liquify ? std::nullopt : tasks::open_transform(e);
    OptionControl title;
    title.kind = K::title;
    title.label = liquify ? s(l10n::options().liquify) : std::string(tool_info(e.tool).name);
    out.push_back(std::move(title));
    out.push_back(separator());
    if (liquify) {
        liquify_set(e, *liquify, out);
        return out;
    }
    if (transform) {
        transform_set(*transform, out);
        return out;
    }
    const auto& m = l10n::menu();
    const auto& t = l10n::options();
    switch (e.tool) {
        case Tool::box_select:
        case Tool::oval_select:
        case Tool::freehand_select:
        case Tool::point_select:
        case Tool::paint_select:
        case Tool::similar_select:
            selection_set(e, out);
            break;
        case Tool::move:
            out.push_back(button("free-transform", m.free_transform, cmd::FreeTransform));
            out.push_back(separator());
            out.push_back(icon_button("center-h", "icons/align-center-horizontal.svg", m.centre_h,
                                      cmd::CenterLayerH));
            out.push_back(icon_button("center-v", "icons/align-center-vertical.svg", m.centre_v,
                                      cmd::CenterLayerV));
            out.push_back(
                icon_button("flip-h", "icons/flip-horizontal-2.svg", t.flip_h, cmd::FlipLayerH));
            out.push_back(
                icon_button("flip-v", "icons/flip-vertical-2.svg", t.flip_v, cmd::FlipLayerV));
            break;
        case Tool::crop:
            crop_set(e, advanced, out);
            break;
        case Tool::red_eye:
            out.push_back(number("size", t.size, "px", 4, 500, e.brush_size));
            break;
        case Tool::erase_similar:
            wand_options(e, out);
            break;
        case Tool::fill:
            wand_options(e, out);
            out.push_back(number("opacity", t.opacity, "%", 1, 100, double(e.brush_opacity) * 100));
            break;
        case Tool::gradient:
            out.push_back(segments(
                e, "gradient-shape",
                {text_segment(t.straight), text_segment(t.round), text_segment(t.mirrored)}));
            out.push_back(toggle("fade", t.fade_out, e.gradient_fade, t.fade_out_tip));
            out.push_back(number("opacity", t.opacity, "%", 1, 100, double(e.brush_opacity) * 100));
            break;
        case Tool::pen:
        case Tool::edit_path_points:
        case Tool::add_path_point:
        case Tool::delete_path_point:
            path_set(e, out);
            break;
        case Tool::text:
            text_options(e, out);
            break;
        case Tool::shapes:
            shape_options(e, out);
            break;
        case Tool::hand:
        case Tool::zoom: {
            OptionControl fit = button("fit", m.fit_screen, cmd::FitScreen);
            out.push_back(std::move(fit));
            out.push_back(button("actual", m.actual_pixels, cmd::ActualSize));
            out.push_back(icon_button("rotate-left", "icons/rotate-ccw.svg", m.turn_view_left,
                                      cmd::RotateViewLeft));
            out.push_back(icon_button("rotate-right", "icons/rotate-cw.svg", m.turn_view_right,
                                      cmd::RotateViewRight));
            break;
        }
        case Tool::colour_picker:
        case Tool::patch:
            break;
        default:
            if (std::uint8_t(e.tool) < tool_count) brush_options(e, advanced, out);
            break;
    }
    return out;
}

std::string options_bar_set_key(const std::vector<OptionControl>& controls, Tool tool) {
    std::string key = std::to_string(int(tool));
    for (const auto& c : controls) {
        key += '|';
        key += char('a' + int(c.kind));
        key += c.id;
        if (c.kind == OptionKind::segments) key += '#' + std::to_string(c.segments.size());
    }
    return key;
}

}  // namespace corvel_app::editor::chrome
