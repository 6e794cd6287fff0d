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
    // A double outside the 64-bit range has no defined conversion, so the floor is first held to
    // 4e18 either way, which fits, and sat_i32 then brings it to 32 bits. Flooring keeps -0.5 at
    // pixel -1, where truncation would give pixel 0, inside the picture.
    return raster::sat_i32(std::int64_t(std::clamp(std::floor(v), -4e18, 4e18)));
}

std::uint8_t byte_of(float c) {
    // Clamped before scaling, since working colours may lie outside 0 to 1, and rounded to the
    // nearest step: 0.5 becomes 127.5 and then 128.
    return std::uint8_t(std::clamp(std::lround(std::clamp(c, 0.0f, 1.0f) * 255.0f), 0L, 255L));
}

}  // namespace

// The main and second colours as channel values in the shown document's colour mode, so their
// lengths follow that mode. With no document shown they are the three RGB values unchanged.
std::pair<std::vector<float>, std::vector<float>> CanvasTools::mode_colours() const {
    if (const raster::Document* doc = s_.host->shown_document()) {
        auto c = actions::mode_colours(*doc, triple(tool_state_.main_colour()),
                                       triple(tool_state_.second_colour()));
        return {std::move(c.main), std::move(c.second)};
    }
    const RgbColour& main = tool_state_.main_colour();
    const RgbColour& second = tool_state_.second_colour();
    return {{main.r, main.g, main.b}, {second.r, second.g, second.b}};
}

// The shared end of the edits that report a changed area. The caller has already run the edit on
// its own clone, so a refusal shows its reason and an empty area ends silently, and in both cases
// the clone is dropped without a step.
void CanvasTools::commit_tool_edit(std::string label, raster::Document doc,
                                   const ops::EditResult<IntRect>& result) {
    DocumentTab* tab = s_.editing.current_tab();
    if (!tab) return;
    if (!result) return refuse_tool(s_.editing, ops::edit_refusal_text(result.error()));
    if (result->empty()) return;
    // The step keeps the tab's active layer and selection as they are; the edit changed only the
    // document.
    s_.editing.commit_document(std::move(label), std::move(doc),
                               {tab->active_layer, tab->selection}, *result);
}

void CanvasTools::commit_gradient_drag(std::string label, ops::GradientSpec spec) {
    DocumentTab* tab = s_.editing.current_tab();
    if (!tab) return;
    // The edit runs on a clone, because the tab's document must stay as it is until
    // commit_tool_edit takes the result as a step.
    raster::Document doc = tab->document().shallow_clone();
    const auto r = ops::gradient_fill(doc, spec);
    commit_tool_edit(std::move(label), std::move(doc), r);
}

// The layer and the selection to patch come from the caller, not from the tab's current state. The
// tab's own selection is what the step then records.
void CanvasTools::commit_patch_drag(std::string label, const Selection& selection,
                                    std::uint32_t layer_id, std::int32_t dx, std::int32_t dy) {
    DocumentTab* tab = s_.editing.current_tab();
    if (!tab) return;
    raster::Document doc = tab->document().shallow_clone();
    const auto r = ops::patch_area(doc, layer_id, selection, dx, dy);
    commit_tool_edit(std::move(label), std::move(doc), r);
}

// Flood fills from the clicked pixel and returns the region found, or none without a tab, an
// active layer, a shown document or a fill result. The tab's selection plays no part here; fill_at
// applies it afterwards.
std::optional<Selection> CanvasTools::similar_colour_region(double x, double y) {
    const DocumentTab* tab = s_.editing.current_tab();
    const raster::Document* shown = s_.host->shown_document();
    if (!tab || !tab->active_layer || !shown) return std::nullopt;
    const raster::TiledImage source = ops::layer_pixels_or_merged(
        tab->document(), *tab->active_layer, tool_settings_.sample_all_layers);
    // The tolerance counts steps of 255 while the pixels are floats, so 32 becomes about 0.12549.
    // The tiny addition keeps a colour exactly 32 steps away from being lost to float rounding.
    auto region = raster::flood_fill_select(
        source, pixel_of(x), pixel_of(y), tool_settings_.tolerance / 255.0f + 0.000001f,
        tool_settings_.contiguous, tool_settings_.anti_alias, ops::picture_rect(*shown));
    if (!region) return std::nullopt;
    return std::move(*region);
}

void CanvasTools::fill_at(double x, double y) {
    DocumentTab* tab = s_.editing.current_tab();
    if (!tab || !tab->active_layer) return;
    auto region = similar_colour_region(x, y);
    if (!region) return;
    // Only the part of the region inside the selection is painted. The flood itself ran without
    // that limit, so it can reach selected pixels by way of unselected ones.
    if (tab->selection)
        region =
            raster::combine_selection(*tab->selection, *region, raster::SelectionOp::intersect);
    raster::Document doc = tab->document().shallow_clone();
    // The colour is passed in the document's own mode, and the target is the layer's mask instead
    // of its pixels while the mask is being edited.
    const auto r = ops::fill_layer_area(doc, *tab->active_layer, s_.host->mask_editing(), &*region,
                                        mode_colours().first, tool_settings_.brush_opacity);
    commit_tool_edit(std::string(l10n::draw_tools().step_fill), std::move(doc), r);
}

void CanvasTools::erase_similar_colour(double x, double y) {
    DocumentTab* tab = s_.editing.current_tab();
    if (!tab || !tab->active_layer) return;
    auto region = similar_colour_region(x, y);
    if (!region) return;
    raster::Document doc = tab->document().shallow_clone();
    const auto r = ops::clear_selected_pixels(doc, *tab->active_layer, false, &*region);
    commit_tool_edit(std::string(l10n::canvas_tools().step_erase), std::move(doc), r);
}

void CanvasTools::pick_colour_at(double x, double y, bool main) {
    DocumentTab* tab = s_.editing.current_tab();
    if (!tab) return;
    const raster::Document& doc = tab->document();
    const std::int32_t px = pixel_of(x), py = pixel_of(y);
    // The signs are tested first, because a negative number cast to unsigned would become a huge
    // one. A width of 100 accepts 0 to 99; a click outside the picture changes no colour.
    if (px < 0 || py < 0 || std::uint32_t(px) >= doc.width || std::uint32_t(py) >= doc.height)
        return;
    // Rects exclude their right and bottom edges, so this one holds exactly one pixel of the
    // composite of the layers.
    raster::FloatBuffer one = raster::composite_rect(doc, {px, py, px + 1, py + 1});
    const std::size_t c = one.channels;
    const std::size_t cc = raster::colour_channels(doc.mode);
    if (c == 0 || one.data.size() < c) return;
    std::vector<float> values(one.data.begin(), one.data.begin() + std::ptrdiff_t(c));
    // Alpha, when there is one, follows the colour channels. The composite's colours are
    // multiplied by it, so they are divided back: 0.2 at alpha 0.5 gives 0.4. A fully transparent
    // pixel gives 0 in each colour channel instead of dividing by zero.
    const float a = c > cc ? values[cc] : 1.0f;
    for (std::size_t i = 0; i < std::min(cc, c); ++i) values[i] = a > 0 ? values[i] / a : 0.0f;
    const auto rgb = ops::mode_colour_to_rgb(doc.profile, doc.mode, values);
    // The recent colours are in place before the chips hear of the new one.
    ui::push_recent_color({byte_of(rgb[0]), byte_of(rgb[1]), byte_of(rgb[2])});
    // The working colour keeps the float values; only the recent colours are rounded to bytes.
    set_working_colour(main, RgbColour{rgb[0], rgb[1], rgb[2]});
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
        // A text with no drawn pixels must be skipped before growing, or its empty bounds would
        // turn into a clickable box.
        if (b.empty()) continue;
        // Saturating sums, so that bounds near the 32-bit limits do not wrap around. Bounds of 10
        // to 20 grow to 6 to 24 and take the pixels 6 to 23.
        b = {raster::sat_add(b.x0, -4), raster::sat_add(b.y0, -4), raster::sat_add(b.x1, 4),
             raster::sat_add(b.y1, 4)};
        if (b.x0 <= x && x < b.x1 && b.y0 <= y && y < b.y1) return id;
    }
    return std::nullopt;
}

}  // namespace

// A click on or near an existing text opens that text and makes no step; elsewhere it commits a
// new text layer and opens it.
void CanvasTools::text_tool_click(double x, double y) {
    DocumentTab* tab = s_.editing.current_tab();
    if (!tab) return;
    if (auto hit = text_layer_at(tab->document(), pixel_of(x), pixel_of(y))) {
        // The layer is made active first, because open_text_editing is given no layer id.
        s_.host->set_active_layer(*hit);
        s_.host->open_text_editing(false);
        return;
    }
    records::TextSpec spec;
    spec.text = std::string(l10n::draw_tools().your_text);
    spec.font = tool_settings_.text_font;
    spec.size = tool_settings_.text_size;
    spec.color = triple(tool_state_.main_colour());
    spec.bold = tool_settings_.text_bold;
    spec.italic = tool_settings_.text_italic;
    // A stored number above 2 names no alignment, so it falls back to left rather than being cast
    // to an invalid value.
    spec.align = tool_settings_.text_align <= 2 ? records::TextAlign(tool_settings_.text_align)
                                                : records::TextAlign::left;
    spec.x = x;
    // The text starts half its size above the click: size 48 clicked at y 100 gives 76.
    spec.y = y - double(tool_settings_.text_size) / 2;
    raster::Document doc = tab->document().shallow_clone();
    const auto id = ops::add_text_layer(doc, tab->active_layer, spec);
    if (!id) return refuse_tool(s_.editing, ops::edit_refusal_text(id.error()));
    // The new layer becomes the active one with this commit, which has to come before the editing
    // opens on it.
    s_.editing.commit_document(std::string(l10n::draw_tools().step_text), std::move(doc),
                               {*id, tab->selection}, std::nullopt);
    s_.host->open_text_editing(true);
    shell::learn::report_lesson_event("text");
}

// Builds the shape from the tool options and the two drag points, which are passed on unsorted, so
// x1 may be larger than x2. A fill or stroke that is switched off stays unset in the spec.
records::ShapeSpec CanvasTools::shape_from_options(double x1, double y1, double x2,
                                                   double y2) const {
    records::ShapeSpec s;
    s.kind = tool_settings_.shape_kind <= 4 ? records::ShapeKind(tool_settings_.shape_kind)
                                            : records::ShapeKind::rect;
    s.x0 = x1, s.y0 = y1, s.x1 = x2, s.y1 = y2;
    s.radius = tool_settings_.shape_radius;
    s.stroke_width = tool_settings_.shape_stroke_width;
    s.sides = tool_settings_.shape_sides;
    if (tool_settings_.shape_fill) s.fill = triple(tool_state_.main_colour());
    if (tool_settings_.shape_stroke) s.stroke = triple(tool_state_.second_colour());
    s.dashed = tool_settings_.shape_dashed;
    return s;
}

void CanvasTools::commit_shape_drag(std::string label, records::ShapeSpec spec,
                                    std::optional<std::uint32_t> above) {
    DocumentTab* tab = s_.editing.current_tab();
    if (!tab) return;
    raster::Document doc = tab->document().shallow_clone();
    // Adding a shape gives back an id and no refusal, so the commit follows unconditionally and
    // makes the new layer active.
    const std::uint32_t id = ops::add_shape_layer(doc, above, spec);
    s_.editing.commit_document(std::move(label), std::move(doc), {id, tab->selection},
                               std::nullopt);
}

}  // namespace corvel_app::editor
