// The selection tools' shapes turned into the document's selection, one step each.
#include <algorithm>
#include <cmath>
#include <utility>

#include "common/luma.h"
#include "corvel_app/editor/selection_paths_part.h"
#include "corvel_app/ops/tile_ops.h"
#include "l10n/canvas_tool_texts.h"
#include "raster/flood_fill.h"
#include "raster/morphology.h"
#include "raster/selection_shapes.h"
#include "raster/stroke_render.h"

namespace corvel_app::editor {

// Wand clicks and closed polygons become coverage planes that meet in commit_selection, which
// feathers and combines them, then in apply_selection_change, which turns an empty result into no
// selection and records the step. Select by painting takes another way: each dab grows from a seed
// into a live plane the caller holds, and the stroke's end makes a selection from the layer mask
// it painted. Planes are bounded by the shown document's rectangle, while steps go to the current
// tab, and the two can differ during a preview. The channel choices are kept per tab outside the
// history; view_channel changes them and load_choice reads them.
SelectionPathsPart::SelectionPathsPart(SelectionPathsServices services) : s_(std::move(services)) {}

const DocumentTab* SelectionPathsPart::shown_tab() const {
    return s_.documents.current_tab();
}

ChannelsPathsChoice* SelectionPathsPart::shown_choice() {
    const DocumentTab* tab = shown_tab();
    return tab ? &choices_.of(tab->id) : nullptr;
}

std::optional<unsigned> SelectionPathsPart::viewed_channel(std::uint32_t tab_id) const {
    return s_.view.tab_views().of(tab_id).viewed_channel;
}

std::optional<std::size_t> SelectionPathsPart::chosen_saved_channel(std::uint32_t tab_id) const {
    return choices_.of(tab_id).selected_saved_channel;
}

// An unset service counts as no document. The rectangle is half-open, so an 800 px wide picture
// has columns 0 to 799.
IntRect SelectionPathsPart::shown_picture_rect() const {
    const raster::Document* d = s_.shown_document ? s_.shown_document() : nullptr;
    if (!d) return {};
    return {0, 0, std::int32_t(d->width), std::int32_t(d->height)};
}

void SelectionPathsPart::apply_selection_change(std::string label,
                                                std::optional<Selection> selection) {
    // Nothing selected inside the picture is no selection; a plane that reads 1.0 where it
    // stores no tiles selects everything.
    if (selection) {
        const IntRect picture = shown_picture_rect();
        // A shape lying wholly at x 900 to 950 over an 800 px wide picture is reset here, so the
        // step deselects instead of keeping a selection nobody can see.
        if (ops::coverage_bounds(*selection, picture).intersect(picture).empty()) selection.reset();
    }
    if (DocumentTab* tab = s_.documents.current_tab())
        tab->replace_selection(std::move(label), std::move(selection), s_.documents.now());
    // Announced even without a tab or a new step, unlike replace_shown_selection, which compares
    // the change counter first.
    s_.documents.announce(Change{ChangeKind::selection | step_change_kinds, std::nullopt});
}

void SelectionPathsPart::replace_shown_selection(std::string label,
                                                 std::optional<Selection> selection,
                                                 bool announce_unchanged) {
    DocumentTab* tab = s_.documents.current_tab();
    if (!tab) return;
    // The counter is the only sign of whether the tab took a step, so it has to be read before the
    // call.
    const std::uint64_t changes = tab->change_count;
    tab->replace_selection(std::move(label), std::move(selection), s_.documents.now());
    if (tab->change_count == changes && !announce_unchanged) return;
    // The preview has to go before the refresh, which would otherwise take the preview as the
    // shown picture again. The early return above leaves it in place.
    s_.documents.drop_preview();
    // The canvas shows the tab's own picture again, outlined anew; the history has a new row.
    s_.refresh_canvas(ChangeKind::selection | step_change_kinds);
}

void SelectionPathsPart::commit_selection(Selection shape, std::uint8_t mode) {
    const IntRect picture = shown_picture_rect();
    // Feathering comes before combining, so only the new shape's edge softens and the existing
    // selection keeps its own. If feathering gives nothing, the shape goes on with its hard edge.
    if (s_.settings.feather_radius > 0 && tool_is(s_.tool_state.tool(), tools::kind::feathers))
        if (auto f = raster::feather_selection(shape, s_.settings.feather_radius, picture))
            shape = *f;
    DocumentTab* tab = s_.documents.current_tab();
    Selection result = std::move(shape);
    // Mode 0 replaces the selection; other values are cast straight to SelectionOp, so the tools'
    // mode numbers must match that enum. With no selection to combine with, the shape is taken as
    // it is. The old selection is the left operand, which matters for subtraction.
    if (mode != 0 && tab && tab->selection)
        result = raster::combine_selection(*tab->selection, result, raster::SelectionOp(mode));
    apply_selection_change(std::string(l10n::canvas_tools().step_select), std::move(result));
}

void SelectionPathsPart::wand_select_at(PicturePoint at, std::uint8_t mode) {
    std::optional<raster::TiledImage> src = s_.sample_source();
    if (!src) return;
    const IntRect picture = shown_picture_rect();
    if (picture.empty()) return;
    // Floor rather than a plain cast: a click at x = -0.5 belongs to column -1, outside the
    // picture, where truncation would give column 0.
    auto m = raster::flood_fill_select(*src, std::int32_t(std::floor(at.x)),
                                       std::int32_t(std::floor(at.y)), s_.settings.tolerance,
                                       s_.settings.contiguous, s_.settings.anti_alias, picture);
    if (!m) return;
    commit_selection(std::move(*m), mode);
}

namespace {

// One dab of Select by painting: the region around the centre that looks like its seed.
Selection selection_dab(const raster::TiledImage& src, const IntRect& picture, double brush_size,
                        PicturePoint at) {
    Selection out = raster::TiledImage::new_mask_filled(src.pool(), 0);
    const double r = std::max(brush_size * 0.5, 2.0);
    // A brush of 40 gives r = 20, a reach of 80 and a seed radius of 7; a brush of 2 gives the
    // minimums r = 2 and seed 1, with a reach of 8. The cap on the reach bounds the window read
    // and the buffers below.
    const double reach = std::min(4 * r, 2048.0), seed = std::max(0.35 * r, 1.0);
    // Must precede the casts below, since converting NaN or infinity to an integer is undefined.
    // The empty plane returned adds or subtracts nothing.
    if (!std::isfinite(at.x) || !std::isfinite(at.y)) return out;
    const std::int64_t cx = std::int64_t(std::floor(at.x)), cy = std::int64_t(std::floor(at.y));
    const std::int64_t cr = std::int64_t(std::ceil(reach));
    // Worked out in 64 bits so that centre plus reach cannot overflow; clamping to the picture
    // makes the narrowing to 32 bits below fit.
    const std::int64_t x0 = std::max<std::int64_t>(cx - cr, picture.x0),
                       y0 = std::max<std::int64_t>(cy - cr, picture.y0),
                       x1 = std::min<std::int64_t>(cx + cr + 1, picture.x1),
                       y1 = std::min<std::int64_t>(cy + cr + 1, picture.y1);
    // The centre itself must lie in the window, because the fill starts there and indexes the
    // buffers by it.
    if (x1 <= x0 || y1 <= y0 || cx < x0 || cx >= x1 || cy < y0 || cy >= y1) return out;
    const IntRect win{std::int32_t(x0), std::int32_t(y0), std::int32_t(x1), std::int32_t(y1)};
    const raster::FloatBuffer buf = src.read_rect(win);
    const std::size_t w = win.width(), h = win.height(), n = src.samples_per_pixel();
    const unsigned cc = raster::colour_channels(src.mode());
    std::vector<float> rgb(w * h * 3), lum(w * h);
    for (std::size_t i = 0; i < w * h; ++i) {
        const float* p = &buf.data[i * n];
        // With fewer than three colour channels the first stands for all three, so a grey
        // difference d measures d times the square root of 3 below: the 0.16 limit is then reached
        // at about 0.092.
        const float a = p[0], b = cc >= 3 ? p[1] : p[0], c = cc >= 3 ? p[2] : p[0];
        rgb[i * 3] = a, rgb[i * 3 + 1] = b, rgb[i * 3 + 2] = c;
        lum[i] = cc >= 3 ? common::rec709_luma(a, b, c) : a;
    }
    const std::size_t lx = std::size_t(cx - x0), ly = std::size_t(cy - y0);
    const std::int64_t half = std::int64_t(std::floor(seed));
    // The reference colour is the mean of a square around the centre, clipped to the window: a
    // seed radius of 7 averages up to 15 by 15 pixels, so one noisy pixel does not decide it.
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
    // Sobel gradient of the brightness, scaled so that a straight vertical or horizontal step of
    // height s returns s. It reads all eight neighbours, so it must not be called for a pixel on
    // the window's border.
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
    // Pixels are marked when pushed, not when popped, so each enters the stack at most once.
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
            // Inside the seed radius pixels join whatever their colour, so a dab on a busy spot
            // still selects something.
            bool joins = dist2 <= seed2;
            if (!joins) {
                double cd = 0;
                for (int k = 0; k < 3; ++k) cd += std::pow(rgb[j * 3 + k] - mean[k], 2);
                const bool border = nx == 0 || ny == 0 || nx + 1 == std::ptrdiff_t(w) ||
                                    ny + 1 == std::ptrdiff_t(h);
                // Beyond the seed a pixel must be close to the mean colour and not on an edge.
                // Border pixels lack the neighbours for the gradient and are judged by colour
                // alone.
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
            // Softens the hard region by averaging each pixel with its direct neighbours. Along a
            // straight side the last pixel inside gets 4/5 and the first outside 1/5; k counts
            // only neighbours within the window, so the picture's border does not fade.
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

void SelectionPathsPart::paint_selection_dab(Selection& live, bool shrink, PicturePoint at) {
    std::optional<raster::TiledImage> src = s_.sample_source();
    const IntRect picture = shown_picture_rect();
    if (!src || picture.empty()) return;
    const Selection dab = selection_dab(*src, picture, s_.settings.brush_size, at);
    // Only the caller's live plane changes; the tab's history is untouched until
    // commit_painted_selection.
    live = raster::combine_selection(
        live, dab, shrink ? raster::SelectionOp::subtract : raster::SelectionOp::add);
    // The selection being painted is outlined over the picture.
    s_.documents.announce(Change{ChangeKind::selection | ChangeKind::overlay, std::nullopt});
}

void SelectionPathsPart::commit_painted_selection(BrushStroke stroke) {
    if (s_.ports.canvas) s_.ports.canvas->drop_drawn_tiles();
    raster::Layer* l = stroke.working.layer_by_id_mut(stroke.layer_id);
    std::optional<Selection> next;
    if (l && l->mask) {
        (void)raster::finish_brush_stroke(l->mask->image, std::move(stroke.engine));
        // The red overlay marks what is not selected.
        next = raster::invert_mask_in_rect(
            l->mask->image,
            {0, 0, std::int32_t(stroke.working.width), std::int32_t(stroke.working.height)});
    }
    // A stroke whose layer or mask is not found leaves `next` empty, and the step then deselects.
    if (DocumentTab* tab = s_.documents.current_tab()) {
        tab->replace_selection(std::string(l10n::canvas_tools().step_paint_selection),
                               std::move(next), s_.documents.now());
        s_.documents.refresh_canvas(std::nullopt);
    }
}

void SelectionPathsPart::add_polygon_point(PicturePoint at, bool double_click) {
    const std::vector<PicturePoint>& points = held().polygon_points;
    if (!points.empty()) {
        const PicturePoint& first = points.front();
        // Measured in view pixels, so the closing distance feels the same at every zoom: 4 picture
        // pixels from the first corner is 8 at zoom 2 and closes, but 16 at zoom 4 and adds a
        // corner.
        const double screen = std::hypot(at.x - first.x, at.y - first.y) * s_.zoom();
        // Three corners must already be held; the closing click is not added as another. `points`
        // refers to the tools' own list, so it must not be read after the close takes the corners.
        if ((double_click || screen < 10) && points.size() > 2) {
            close_polygon_selection();
            return;
        }
    }
    s_.tools.add_polygon_corner(at);
}

void SelectionPathsPart::close_polygon_selection() {
    const std::vector<PicturePoint> pts = s_.tools.take_polygon_corners();
    // Fewer than three corners enclose no area, and the current selection stays as it is.
    if (pts.size() <= 2) return;
    std::vector<raster::PointF> poly;
    for (const PicturePoint& p : pts) poly.push_back({p.x, p.y});
    commit_selection(raster::mask_from_polygon(poly, s_.settings.anti_alias, s_.tile_pool(),
                                               shown_picture_rect()),
                     s_.settings.selection_mode);
}

void SelectionPathsPart::view_channel(std::optional<std::uint64_t> channel) {
    const DocumentTab* tab = shown_tab();
    if (!tab) return;
    const raster::ColourMode mode = tab->document().mode;
    std::optional<unsigned> shown;
    // Compared at full width before narrowing, so a huge index cannot wrap to a valid channel. In
    // an RGB picture 0 to 2 pass and 3 shows the whole picture.
    if (channel && mode != raster::ColourMode::gray && *channel < raster::colour_channels(mode))
        shown = unsigned(*channel);
    if (!s_.view.set_viewed_channel(tab->id, shown)) return;
    // load_choice prefers a saved selection to the viewed channel, so an old choice would hide the
    // channel just shown.
    choices_.of(tab->id).selected_saved_channel.reset();
    // The Channels list marks the channel shown.
    s_.refresh_canvas(ChangeKind::layers);
}

// The flag tells what the index counts: {true, 2} is the third saved selection, {false, 2} the
// third colour channel. The order of the checks is the order of preference.
std::optional<std::pair<bool, std::size_t>> SelectionPathsPart::load_choice() const {
    const DocumentTab* tab = shown_tab();
    if (!tab) return std::nullopt;
    if (const auto saved = chosen_saved_channel(tab->id)) return std::pair{true, *saved};
    if (const auto viewed = viewed_channel(tab->id)) return std::pair{false, std::size_t(*viewed)};
    if (tab->document().mode == raster::ColourMode::gray) return std::pair{false, std::size_t(0)};
    return std::nullopt;
}

}  // namespace corvel_app::editor
