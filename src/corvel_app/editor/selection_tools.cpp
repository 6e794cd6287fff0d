// The selection tools' shapes turned into the document's selection, one step each.
#include <algorithm>
#include <cmath>

#include "common/luma.h"
#include "corvel_app/editor/canvas_tools.h"
#include "corvel_app/editor/editor.h"
#include "corvel_app/editor/guides_snapping.h"
#include "corvel_app/editor/refresh.h"
#include "corvel_app/editor/selection_tools.h"
#include "corvel_app/ops/tile_ops.h"
#include "l10n/canvas_tool_texts.h"
#include "raster/flood_fill.h"
#include "raster/morphology.h"
#include "raster/selection_shapes.h"
#include "raster/stroke_render.h"

namespace corvel_app::editor {

IntRect shown_picture_rect(const Editor& editor) {
    const raster::Document* d = editor.shown_document();
    if (!d) return {};
    return {0, 0, std::int32_t(d->width), std::int32_t(d->height)};
}

void apply_selection_change(Editor& editor, std::string label, std::optional<Selection> selection) {
    // Nothing selected inside the picture is no selection; a plane that reads 1.0 where it
    // stores no tiles selects everything.
    if (selection) {
        const IntRect picture = shown_picture_rect(editor);
        if (ops::coverage_bounds(*selection, picture).intersect(picture).empty()) selection.reset();
    }
    if (Editor::Tab* tab = editor.current_tab())
        tab->replace_selection(std::move(label), std::move(selection), editor.now());
    editor.announce(ChangeKind::selection | ChangeKind::window);
}

void commit_selection(Editor& editor, Selection shape, std::uint8_t mode) {
    const IntRect picture = shown_picture_rect(editor);
    if (editor.tool_settings().feather_radius > 0 &&
        tool_is(editor.tool_state().tool(), tools::kind::feathers))
        if (auto f =
                raster::feather_selection(shape, editor.tool_settings().feather_radius, picture))
            shape = *f;
    Editor::Tab* tab = editor.current_tab();
    Selection result = std::move(shape);
    if (mode != 0 && tab && tab->selection)
        result = raster::combine_selection(*tab->selection, result, raster::SelectionOp(mode));
    apply_selection_change(editor, std::string(l10n::canvas_tools().step_select),
                           std::move(result));
}

void wand_select_at(Editor& editor, PicturePoint at, std::uint8_t mode) {
    std::optional<raster::TiledImage> src = editor.canvas_tools().sample_source();
    if (!src) return;
    const IntRect picture = shown_picture_rect(editor);
    if (picture.empty()) return;
    auto m = raster::flood_fill_select(
        *src, std::int32_t(std::floor(at.x)), std::int32_t(std::floor(at.y)),
        editor.tool_settings().tolerance, editor.tool_settings().contiguous,
        editor.tool_settings().anti_alias, picture);
    if (!m) return;
    commit_selection(editor, std::move(*m), mode);
}

namespace {

// One dab of Select by painting: the region around the centre that looks like its seed.
Selection selection_dab(const raster::TiledImage& src, const IntRect& picture, double brush_size,
                        PicturePoint at) {
    Selection out = raster::TiledImage::new_mask_filled(src.pool(), 0);
    const double r = std::max(brush_size * 0.5, 2.0);
    const double reach = std::min(4 * r, 2048.0), seed = std::max(0.35 * r, 1.0);
    if (!std::isfinite(at.x) || !std::isfinite(at.y)) return out;
    const std::int64_t cx = std::int64_t(std::floor(at.x)), cy = std::int64_t(std::floor(at.y));
    const std::int64_t cr = std::int64_t(std::ceil(reach));
    const std::int64_t x0 = std::max<std::int64_t>(cx - cr, picture.x0),
                       y0 = std::max<std::int64_t>(cy - cr, picture.y0),
                       x1 = std::min<std::int64_t>(cx + cr + 1, picture.x1),
                       y1 = std::min<std::int64_t>(cy + cr + 1, picture.y1);
    if (x1 <= x0 || y1 <= y0 || cx < x0 || cx >= x1 || cy < y0 || cy >= y1) return out;
    const IntRect win{std::int32_t(x0), std::int32_t(y0), std::int32_t(x1), std::int32_t(y1)};
    const raster::FloatBuffer buf = src.read_rect(win);
    const std::size_t w = win.width(), h = win.height(), n = src.samples_per_pixel();
    const unsigned cc = raster::colour_channels(src.mode());
    std::vector<float> rgb(w * h * 3), lum(w * h);
    for (std::size_t i = 0; i < w * h; ++i) {
        const float* p = &buf.data[i * n];
        const float a = p[0], b = cc >= 3 ? p[1] : p[0], c = cc >= 3 ? p[2] : p[0];
        rgb[i * 3] = a, rgb[i * 3 + 1] = b, rgb[i * 3 + 2] = c;
        lum[i] = cc >= 3 ? common::rec709_luma(a, b, c) : a;
    }
    const std::size_t lx = std::size_t(cx - x0), ly = std::size_t(cy - y0);
    const std::int64_t half = std::int64_t(std::floor(seed));
    double mean[3] = {0, 0, 0};
    std::size_t count = 0;
    for (std::int64_t y = std::int64_t(ly) - half; y <= std::int64_t(ly) + half; ++y)
        for (std::int64_t x = std::int64_t(lx) - half; x <= std::int64_t(lx) + half; ++x) {
            if (x < 0 || y < 0 || x >= std::int64_t(w) || y >= std::int64_t(h)) continue;
            for (int k = 0; k < 3; ++k)
                mean[k] += rgb[(std::size_t(y) * w + std::size_t(x)) * 3 + k];
            ++count;
        }
    for (double& m : mean) m /= double(std::max<std::size_t>(count, 1));
    auto edge = [&](std::size_t x, std::size_t y) {
        auto L = [&](std::size_t xx, std::size_t yy) { return lum[yy * w + xx]; };
        const float gx = (L(x + 1, y - 1) + 2 * L(x + 1, y) + L(x + 1, y + 1)) -
                         (L(x - 1, y - 1) + 2 * L(x - 1, y) + L(x - 1, y + 1));
        const float gy = (L(x - 1, y + 1) + 2 * L(x, y + 1) + L(x + 1, y + 1)) -
                         (L(x - 1, y - 1) + 2 * L(x, y - 1) + L(x + 1, y - 1));
        return std::sqrt(gx * gx + gy * gy) / 4;
    };
    std::vector<std::uint8_t> in(w * h, 0);
    std::vector<std::size_t> stack{ly * w + lx};
    in[ly * w + lx] = 1;
    const double reach2 = reach * reach, seed2 = seed * seed;
    while (!stack.empty()) {
        const std::size_t i = stack.back();
        stack.pop_back();
        const std::size_t x = i % w, y = i / w;
        const std::ptrdiff_t nb[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
        for (const auto& d : nb) {
            const std::ptrdiff_t nx = std::ptrdiff_t(x) + d[0], ny = std::ptrdiff_t(y) + d[1];
            if (nx < 0 || ny < 0 || nx >= std::ptrdiff_t(w) || ny >= std::ptrdiff_t(h)) continue;
            const std::size_t j = std::size_t(ny) * w + std::size_t(nx);
            if (in[j]) continue;
            const double ddx = double(x0 + nx - cx), ddy = double(y0 + ny - cy);
            const double dist2 = ddx * ddx + ddy * ddy;
            if (dist2 > reach2) continue;
            bool joins = dist2 <= seed2;
            if (!joins) {
                double cd = 0;
                for (int k = 0; k < 3; ++k) cd += std::pow(rgb[j * 3 + k] - mean[k], 2);
                const bool border = nx == 0 || ny == 0 || nx + 1 == std::ptrdiff_t(w) ||
                                    ny + 1 == std::ptrdiff_t(h);
                joins = std::sqrt(cd) < 0.16 &&
                        (border || edge(std::size_t(nx), std::size_t(ny)) < 0.12f);
            }
            if (!joins) continue;
            in[j] = 1;
            stack.push_back(j);
        }
    }
    raster::FloatBuffer soft = raster::FloatBuffer::filled(w, h, 1, 0);
    for (std::size_t y = 0; y < h; ++y)
        for (std::size_t x = 0; x < w; ++x) {
            float sum = in[y * w + x];
            int k = 1;
            if (x > 0) sum += in[y * w + x - 1], ++k;
            if (x + 1 < w) sum += in[y * w + x + 1], ++k;
            if (y > 0) sum += in[(y - 1) * w + x], ++k;
            if (y + 1 < h) sum += in[(y + 1) * w + x], ++k;
            soft.data[y * w + x] = sum / float(k);
        }
    out.write_buffer(win.x0, win.y0, soft);
    // Grown over or stopped by a lost tile's zeros, the dab is not what the pixels hold.
    if (src.read_lost_pixels(win)) out.carry_loss();
    return out;
}

}  // namespace

void paint_selection_dab(Editor& e, PicturePoint at) {
    auto* drag = e.canvas_tools_part().gesture
                     ? std::get_if<SelectionPaintDrag>(&*e.canvas_tools_part().gesture)
                     : nullptr;
    if (!drag) return;
    std::optional<raster::TiledImage> src = e.canvas_tools().sample_source();
    const IntRect picture = shown_picture_rect(e);
    if (!src || picture.empty()) return;
    const Selection dab = selection_dab(*src, picture, e.tool_settings().brush_size, at);
    drag->live = raster::combine_selection(
        drag->live, dab, drag->shrink ? raster::SelectionOp::subtract : raster::SelectionOp::add);
    // The selection being painted is outlined over the picture.
    e.announce(ChangeKind::selection | ChangeKind::overlay);
}

void commit_painted_selection(Editor& e, BrushStroke stroke) {
    if (e.services().canvas) e.services().canvas->drop_drawn_tiles();
    raster::Layer* l = stroke.working.layer_by_id_mut(stroke.layer_id);
    std::optional<Selection> next;
    if (l && l->mask) {
        (void)raster::finish_brush_stroke(l->mask->image, std::move(stroke.engine));
        // The red overlay marks what is not selected.
        next = raster::invert_mask_in_rect(
            l->mask->image,
            {0, 0, std::int32_t(stroke.working.width), std::int32_t(stroke.working.height)});
    }
    if (Editor::Tab* tab = e.current_tab()) {
        tab->replace_selection(std::string(l10n::canvas_tools().step_paint_selection),
                               std::move(next), e.now());
        e.refresh_canvas(std::nullopt);
    }
}

void add_polygon_point(Editor& editor, PicturePoint at, bool double_click) {
    if (!editor.canvas_tools_part().polygon_points.empty()) {
        const PicturePoint& first = editor.canvas_tools_part().polygon_points.front();
        const double screen = std::hypot(at.x - first.x, at.y - first.y) * canvas_zoom(editor);
        if ((double_click || screen < 10) && editor.canvas_tools_part().polygon_points.size() > 2) {
            close_polygon_selection(editor);
            return;
        }
    }
    editor.canvas_tools_part().polygon_points.push_back(at);
    // The polygon drawn so far.
    editor.announce(ChangeKind::overlay);
}

void close_polygon_selection(Editor& editor) {
    std::vector<PicturePoint> pts = std::move(editor.canvas_tools_part().polygon_points);
    editor.canvas_tools_part().polygon_points.clear();
    if (pts.size() <= 2) return;
    std::vector<raster::PointF> poly;
    for (const PicturePoint& p : pts) poly.push_back({p.x, p.y});
    commit_selection(editor,
                     raster::mask_from_polygon(poly, editor.tool_settings().anti_alias,
                                               editor.tile_pool, shown_picture_rect(editor)),
                     editor.tool_settings().selection_mode);
}

}  // namespace corvel_app::editor
