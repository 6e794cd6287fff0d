// The canvas tools that paint or repair on one gesture: Fill, Erase similar colour, the colour
// picker, the Text click, and the commits of the Gradient, Shape, Red eye and Patch drags; the
// new fill layers.
#include <algorithm>
#include <cmath>

#include "corvel_app/actions/image_operations.h"
#include "corvel_app/editor/editor.h"
#include "corvel_app/editor/fill_tools.h"
#include "corvel_app/ops/colour_convert.h"
#include "corvel_app/ops/layer_tree.h"
#include "corvel_app/ops/patch.h"
#include "corvel_app/ops/red_eye.h"
#include "corvel_app/ops/tile_ops.h"
#include "corvel_app/ops_live/fill_layers.h"
#include "corvel_app/ops_live/live_layers.h"
#include "l10n/canvas_tool_texts.h"
#include "l10n/draw_tool_texts.h"
#include "l10n/menu_texts.h"
#include "raster/composite.h"
#include "raster/flood_fill.h"
#include "raster/selection_shapes.h"
#include "shell/learn/lesson_events.h"
#include "ui/core/recent_colors.h"

namespace corvel_app::editor {

namespace {

std::array<float, 3> triple(RgbColour c) {
    return {c.r, c.g, c.b};
}

// The pixel a point lies in: rounded down, held to 32 bits, NaN as 0.
std::int32_t pixel_of(double v) {
    if (std::isnan(v)) return 0;
    return raster::sat_i32(std::int64_t(std::clamp(std::floor(v), -4e18, 4e18)));
}

std::uint8_t byte_of(float c) {
    return std::uint8_t(std::clamp(std::lround(std::clamp(c, 0.0f, 1.0f) * 255.0f), 0L, 255L));
}

}  // namespace

std::pair<std::vector<float>, std::vector<float>> mode_colours(const Editor& editor) {
    if (const raster::Document* doc = editor.shown_document()) {
        auto c = actions::mode_colours(*doc, triple(editor.tool_state().main_colour()),
                                       triple(editor.tool_state().second_colour()));
        return {std::move(c.main), std::move(c.second)};
    }
    const RgbColour& main = editor.tool_state().main_colour();
    const RgbColour& second = editor.tool_state().second_colour();
    return {{main.r, main.g, main.b}, {second.r, second.g, second.b}};
}

void commit_tool_edit(Editor& editor, std::string label, raster::Document doc,
                      const ops::EditResult<IntRect>& result) {
    Editor::Tab* tab = editor.current_tab();
    if (!tab) return;
    if (!result) return refuse_edit(editor, result.error());
    if (result->empty()) return;
    editor.commit_document(std::move(label), std::move(doc), {tab->active_layer, tab->selection},
                           *result);
}

void commit_gradient_drag(Editor& editor, std::string label, ops::GradientSpec spec) {
    Editor::Tab* tab = editor.current_tab();
    if (!tab) return;
    raster::Document doc = tab->document().shallow_clone();
    const auto r = ops::gradient_fill(doc, spec);
    commit_tool_edit(editor, std::move(label), std::move(doc), r);
}

void commit_patch_drag(Editor& editor, std::string label, const Selection& selection,
                       std::uint32_t layer_id, std::int32_t dx, std::int32_t dy) {
    Editor::Tab* tab = editor.current_tab();
    if (!tab) return;
    raster::Document doc = tab->document().shallow_clone();
    const auto r = ops::patch_area(doc, layer_id, selection, dx, dy);
    commit_tool_edit(editor, std::move(label), std::move(doc), r);
}

std::optional<Selection> similar_colour_region(const Editor& editor, double x, double y) {
    const Editor::Tab* tab = editor.active_tab ? &editor.tabs[*editor.active_tab] : nullptr;
    const raster::Document* shown = editor.shown_document();
    if (!tab || !tab->active_layer || !shown) return std::nullopt;
    const raster::TiledImage source = ops::layer_pixels_or_merged(
        tab->document(), *tab->active_layer, editor.tool_settings().sample_all_layers);
    auto region = raster::flood_fill_select(
        source, pixel_of(x), pixel_of(y), editor.tool_settings().tolerance / 255.0f + 0.000001f,
        editor.tool_settings().contiguous, editor.tool_settings().anti_alias,
        ops::picture_rect(*shown));
    if (!region) return std::nullopt;
    return std::move(*region);
}

void fill_at(Editor& editor, double x, double y) {
    Editor::Tab* tab = editor.current_tab();
    if (!tab || !tab->active_layer) return;
    auto region = similar_colour_region(editor, x, y);
    if (!region) return;
    if (tab->selection)
        region =
            raster::combine_selection(*tab->selection, *region, raster::SelectionOp::intersect);
    raster::Document doc = tab->document().shallow_clone();
    const auto r =
        ops::fill_layer_area(doc, *tab->active_layer, editor.mask_editing(), &*region,
                             mode_colours(editor).first, editor.tool_settings().brush_opacity);
    commit_tool_edit(editor, std::string(l10n::draw_tools().step_fill), std::move(doc), r);
}

void erase_similar_colour(Editor& editor, double x, double y) {
    Editor::Tab* tab = editor.current_tab();
    if (!tab || !tab->active_layer) return;
    auto region = similar_colour_region(editor, x, y);
    if (!region) return;
    raster::Document doc = tab->document().shallow_clone();
    const auto r = ops::clear_selected_pixels(doc, *tab->active_layer, false, &*region);
    commit_tool_edit(editor, std::string(l10n::canvas_tools().step_erase), std::move(doc), r);
}

void pick_colour_at(Editor& editor, double x, double y, bool main) {
    Editor::Tab* tab = editor.current_tab();
    if (!tab) return;
    const raster::Document& doc = tab->document();
    const std::int32_t px = pixel_of(x), py = pixel_of(y);
    if (px < 0 || py < 0 || std::uint32_t(px) >= doc.width || std::uint32_t(py) >= doc.height)
        return;
    raster::FloatBuffer one = raster::composite_rect(doc, {px, py, px + 1, py + 1});
    const std::size_t c = one.channels;
    const std::size_t cc = raster::colour_channels(doc.mode);
    if (c == 0 || one.data.size() < c) return;
    std::vector<float> values(one.data.begin(), one.data.begin() + std::ptrdiff_t(c));
    const float a = c > cc ? values[cc] : 1.0f;
    for (std::size_t i = 0; i < std::min(cc, c); ++i) values[i] = a > 0 ? values[i] / a : 0.0f;
    const auto rgb = ops::mode_colour_to_rgb(doc.profile, doc.mode, values);
    editor.tool_state().set_colour(main, RgbColour{rgb[0], rgb[1], rgb[2]});
    ui::push_recent_color({byte_of(rgb[0]), byte_of(rgb[1]), byte_of(rgb[2])});
    editor.announce(ChangeKind::colours);
}

namespace {

// The first visible text layer, in the layers panel's order (closed groups not entered), whose
// drawn pixels grown by 4 on every side hold the pixel.
std::optional<std::uint32_t> text_layer_at(const raster::Document& doc, std::int32_t x,
                                           std::int32_t y) {
    std::vector<std::pair<std::uint32_t, std::uint32_t>> rows;
    layer_rows_with_depth(doc.layers, 0, rows);
    for (const auto& [id, depth] : rows) {
        const raster::Layer* l = raster::find_layer_by_id(doc, id);
        const auto* text = l ? std::get_if<raster::TextContent>(&l->kind) : nullptr;
        if (!text || !l->visible) continue;
        raster::Rect b = text->image.content_bounds();
        if (b.empty()) continue;
        b = {raster::sat_add(b.x0, -4), raster::sat_add(b.y0, -4), raster::sat_add(b.x1, 4),
             raster::sat_add(b.y1, 4)};
        if (b.x0 <= x && x < b.x1 && b.y0 <= y && y < b.y1) return id;
    }
    return std::nullopt;
}

}  // namespace

void text_tool_click(Editor& editor, double x, double y) {
    Editor::Tab* tab = editor.current_tab();
    if (!tab) return;
    // The inspector's Text tab opens with its box focused.
    if (auto hit = text_layer_at(tab->document(), pixel_of(x), pixel_of(y))) {
        editor.set_active_layer(*hit);
        editor.panels_view_part().open_text_box(
            corvel_app::panels_view::TextBoxFocus::caret_at_end);
        return;
    }
    records::TextSpec spec;
    spec.text = std::string(l10n::draw_tools().your_text);
    spec.font = editor.tool_settings().text_font;
    spec.size = editor.tool_settings().text_size;
    spec.color = triple(editor.tool_state().main_colour());
    spec.bold = editor.tool_settings().text_bold;
    spec.italic = editor.tool_settings().text_italic;
    spec.align = editor.tool_settings().text_align <= 2
                     ? records::TextAlign(editor.tool_settings().text_align)
                     : records::TextAlign::left;
    spec.x = x;
    spec.y = y - double(editor.tool_settings().text_size) / 2;
    raster::Document doc = tab->document().shallow_clone();
    const auto id = ops::add_text_layer(doc, tab->active_layer, spec);
    if (!id) return refuse_edit(editor, id.error());
    editor.commit_document(std::string(l10n::draw_tools().step_text), std::move(doc),
                           {*id, tab->selection}, std::nullopt);
    // The inspector's text box opens on the new layer.
    editor.panels_view_part().open_text_box(corvel_app::panels_view::TextBoxFocus::select_all);
    shell::learn::report_lesson_event("text");
}

records::ShapeSpec shape_from_options(const Editor& editor, double x1, double y1, double x2,
                                      double y2) {
    records::ShapeSpec s;
    s.kind = editor.tool_settings().shape_kind <= 4
                 ? records::ShapeKind(editor.tool_settings().shape_kind)
                 : records::ShapeKind::rect;
    s.x0 = x1, s.y0 = y1, s.x1 = x2, s.y1 = y2;
    s.radius = editor.tool_settings().shape_radius;
    s.stroke_width = editor.tool_settings().shape_stroke_width;
    s.sides = editor.tool_settings().shape_sides;
    if (editor.tool_settings().shape_fill) s.fill = triple(editor.tool_state().main_colour());
    if (editor.tool_settings().shape_stroke) s.stroke = triple(editor.tool_state().second_colour());
    s.dashed = editor.tool_settings().shape_dashed;
    return s;
}

void commit_shape_drag(Editor& editor, std::string label, records::ShapeSpec spec,
                       std::optional<std::uint32_t> above) {
    Editor::Tab* tab = editor.current_tab();
    if (!tab) return;
    raster::Document doc = tab->document().shallow_clone();
    const std::uint32_t id = ops::add_shape_layer(doc, above, spec);
    editor.commit_document(std::move(label), std::move(doc), {id, tab->selection}, std::nullopt);
}

}  // namespace corvel_app::editor
