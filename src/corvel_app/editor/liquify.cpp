// Liquify: a coarse mesh of displacements that each dab of the brush reshapes, rendered by
// one background job at a time for the live picture and applied as the step "Liquify".
#include <algorithm>
#include <cmath>
#include <utility>

#include "corvel_app/editor/canvas_tools.h"
#include "corvel_app/editor/liquify.h"
#include "corvel_app/editor/refresh.h"
#include "corvel_app/ops/layer_tree.h"
#include "l10n/canvas_tool_texts.h"
#include "l10n/edit_texts.h"
#include "l10n/l10n.h"

namespace corvel_app::editor {

namespace filters = ops::filters;

namespace {

// Distance between mesh nodes in picture pixels. Dividing a position by it gives grid coordinates;
// node_range_rect repeats it as a whole 6, so the two have to change together.
constexpr double node_step = 6;

// Reads the displacement at a point between nodes, given in node units, by mixing the four nodes
// around it. At gx 2.25 column 2 counts for three quarters and column 3 for one. A point outside
// the grid reads its edge. The grid must have a column and a row, since cols - 1 would wrap round
// at zero; liquify_dab returns early on an empty mesh.
filters::LiquifyMesh::Node sample_mesh(const std::vector<filters::LiquifyMesh::Node>& field,
                                       std::uint64_t cols, std::uint64_t rows, double gx,
                                       double gy) {
    gx = std::clamp(gx, 0.0, double(cols - 1));
    gy = std::clamp(gy, 0.0, double(rows - 1));
    const std::uint64_t x0 = std::uint64_t(std::floor(gx)), y0 = std::uint64_t(std::floor(gy));
    // On the last column or row both neighbours are the same node, so the read stays inside the
    // field.
    const std::uint64_t x1 = std::min(x0 + 1, cols - 1), y1 = std::min(y0 + 1, rows - 1);
    const double fx = gx - double(x0), fy = gy - double(y0);
    auto at = [&](std::uint64_t i, std::uint64_t j) { return field[j * cols + i]; };
    auto mix = [&](float a, float b, float c, float d) {
        return float((a * (1 - fx) + b * fx) * (1 - fy) + (c * (1 - fx) + d * fx) * fy);
    };
    return {mix(at(x0, y0).dx, at(x1, y0).dx, at(x0, y1).dx, at(x1, y1).dx),
            mix(at(x0, y0).dy, at(x1, y0).dy, at(x0, y1).dy, at(x1, y1).dy)};
}

// The picture area that a change to nodes c0..c1 and r0..r1 can touch. It reaches one node further
// on each side, because pixels between a changed node and its unchanged neighbour mix both.
// Columns 2 to 4 give x from 6 to 30, before the cut to the picture.
IntRect node_range_rect(std::uint64_t c0, std::uint64_t c1, std::uint64_t r0, std::uint64_t r1,
                        std::uint32_t w, std::uint32_t h) {
    auto px = [](std::uint64_t n) {
        return std::int32_t(std::min<std::uint64_t>(n * 6, 2147483647));
    };
    const IntRect r{px(c0 > 0 ? c0 - 1 : 0), px(r0 > 0 ? r0 - 1 : 0), px(c1 + 1), px(r1 + 1)};
    return r.intersect({0, 0, std::int32_t(w), std::int32_t(h)});
}

}  // namespace

// Starts a session on the active layer, or returns false with nothing changed when there is no
// such layer, it holds no pixels or the mesh can't be made. `source` keeps the unwarped pixels
// that every render reads, while `working` takes the results, so one warp is never drawn from
// another's output.
bool CanvasTools::begin_liquify() {
    DocumentTab* tab = s_.editing.current_tab();
    if (!tab || !tab->active_layer) return false;
    const raster::Document& d = tab->document();
    const raster::Layer* l = raster::find_layer_by_id(d, *tab->active_layer);
    if (!l || !std::holds_alternative<raster::PixelContent>(l->kind)) return false;
    std::optional<filters::LiquifyMesh> mesh = filters::LiquifyMesh::create(d.width, d.height);
    if (!mesh) return false;
    LiquifyState s;
    s.working = d.shallow_clone();
    s.mesh = std::move(*mesh);
    s.source = *l->content_image();
    s.tab_id = tab->id;
    s.layer_id = *tab->active_layer;
    // A fresh id lets finish_liquify_preview tell this session's renders from those of an earlier
    // one.
    s.liquify_id = next_liquify_id_++;
    // Starting again while a session is held keeps its brush; otherwise the tool's size is used,
    // raised to at least 40.
    s.brush_size =
        held_.liquify ? held_.liquify->brush_size : std::max(tool_settings_.brush_size, 40.0f);
    s.strength = held_.liquify ? held_.liquify->strength : 50;
    held_.liquify = std::move(s);
    s_.preview.show(d.shallow_clone());
    s_.editing.refresh_canvas(std::nullopt);
    return true;
}

// Forgetting the last pointer place makes the first dab's motion zero: mode 0 moves nothing until
// the pointer does, while the other modes act at once.
void CanvasTools::start_liquify_dabs(PicturePoint at) {
    if (!held_.liquify) return;
    held_.liquify->pointer_down = false;
    liquify_dab(at);
}

// Reshapes the nodes under the brush. For each one it picks a point q to draw from, reads the old
// displacement there and adds the way from the node to q, so the new warp builds on the earlier
// ones instead of replacing them. The changed area then goes to the preview.
void CanvasTools::liquify_dab(PicturePoint p) {
    if (!held_.liquify) return;
    LiquifyState& s = *held_.liquify;
    filters::LiquifyMesh& m = s.mesh;
    const double R = std::max(double(s.brush_size) * 0.5, 1.0);
    const double strength = std::clamp(double(s.strength) / 100, 0.0, 1.0);
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || m.cols == 0 || m.rows == 0) return;
    // The range is worked out in doubles and tested before the casts, since a negative value has
    // no unsigned form. A brush wholly left of the picture gives c1f below zero, one wholly right
    // gives c0f past the last column; both end at the c1f < c0f test.
    const double c0f = std::floor(std::max((p.x - R) / node_step, 0.0));
    const double c1f = std::min(std::ceil((p.x + R) / node_step), double(m.cols - 1));
    const double r0f = std::floor(std::max((p.y - R) / node_step, 0.0));
    const double r1f = std::min(std::ceil((p.y + R) / node_step), double(m.rows - 1));
    // Noted before the early return, so a stroke that leaves the picture and comes back measures
    // its motion from the latest place outside, not from where it left.
    const PicturePoint last = s.pointer_down ? s.last : p;
    s.last = p;
    s.pointer_down = true;
    if (c1f < c0f || r1f < r0f) return;
    const auto c0 = std::uint64_t(c0f), c1 = std::uint64_t(c1f), r0 = std::uint64_t(r0f),
               r1 = std::uint64_t(r1f);
    const double ddx = p.x - last.x, ddy = p.y - last.y;
    // The nodes are read from a copy: reading the mesh while writing it would mix in neighbours
    // this dab has already moved, and the result would depend on the loop's order.
    const std::vector<filters::LiquifyMesh::Node> old = m.nodes;
    for (std::uint64_t j = r0; j <= r1; ++j)
        for (std::uint64_t i = c0; i <= c1; ++i) {
            const double nx = double(i) * node_step, ny = double(j) * node_step;
            const double vx = nx - p.x, vy = ny - p.y;
            const double d = std::hypot(vx, vy);
            if (d >= R) continue;
            // The weight is the full strength at the centre and falls smoothly to zero at the rim.
            // At strength 50 and half the radius, k is 0.75 and w is 0.5 * 0.5625, about 0.28.
            const double k = 1 - (d / R) * (d / R);
            const double w = strength * k * k;
            filters::LiquifyMesh::Node& out = m.at(i, j);
            // Mode 4 undoes: it shrinks the node's own displacement towards zero, so it samples no
            // other point. Weight 1 clears it at once, less takes repeated dabs.
            if (s.mode == 4) {
                out.dx = float(old[j * m.cols + i].dx * (1 - w));
                out.dy = float(old[j * m.cols + i].dy * (1 - w));
                continue;
            }
            double qx = nx, qy = ny;
            switch (s.mode) {
                case 0:
                    // Draws from behind the motion, so the picture follows the pointer: after 10
                    // pixels to the right, a node of weight 0.5 reads from 5 pixels to its left.
                    qx = nx - w * ddx, qy = ny - w * ddy;
                    break;
                case 1: {
                    // A turn about the pointer, by at most a quarter of a radian for each dab.
                    const double a = -0.25 * w, co = std::cos(a), si = std::sin(a);
                    qx = p.x + vx * co - vy * si, qy = p.y + vx * si + vy * co;
                    break;
                }
                case 2:
                    // Reading from further out draws the picture in towards the pointer, and the
                    // default case's reading from nearer swells it. At weight 1 a node 20 pixels
                    // away reads from 23 here and from 17 there.
                    qx = p.x + vx * (1 + 0.15 * w), qy = p.y + vy * (1 + 0.15 * w);
                    break;
                default:
                    qx = p.x + vx * (1 - 0.15 * w), qy = p.y + vy * (1 - 0.15 * w);
                    break;
            }
            const filters::LiquifyMesh::Node at =
                sample_mesh(old, m.cols, m.rows, qx / node_step, qy / node_step);
            out.dx = float(std::clamp(double(at.dx) + (qx - nx), -4000.0, 4000.0));
            out.dy = float(std::clamp(double(at.dy) + (qy - ny), -4000.0, 4000.0));
        }
    const IntRect changed = node_range_rect(c0, c1, r0, r1, m.width, m.height);
    if (changed.empty()) return;
    // Dabs made while a render runs gather into one rectangle, which the next render covers in one
    // go.
    s.pending = s.pending ? s.pending->united(changed) : changed;
    start_liquify_preview();
}

// Starts a render of the pending area unless one is running, so at most one runs for a session.
// The mesh is copied for the job, since dabs go on changing the held one meanwhile.
void CanvasTools::start_liquify_preview() {
    if (!held_.liquify || held_.liquify->preview_running || !held_.liquify->pending) return;
    const IntRect rect = *held_.liquify->pending;
    held_.liquify->pending.reset();
    ExecutorPort* ex = s_.ports.executor;
    held_.liquify->preview_running = true;
    auto mesh = std::make_shared<const filters::LiquifyMesh>(held_.liquify->mesh);
    const raster::TiledImage source = held_.liquify->source;
    const std::uint32_t id = held_.liquify->liquify_id;
    std::weak_ptr<const bool> alive = alive_;
    auto job = [mesh, source, rect] {
        return filters::warp_region_by_displacement(source, *mesh, rect);
    };
    // Without an executor the render runs here. finish_liquify_preview clears the running flag and
    // calls back into this method, which stops there because `pending` is already empty.
    if (!ex) {
        finish_liquify_preview(id, rect, job());
        return;
    }
    // The background part works on its own copies; `tools` is used only back in the foreground,
    // and only while `alive_` still exists.
    ex->background([ex, alive, tools = this, id, rect, job] {
        auto pixels = std::make_shared<raster::FloatBuffer>(job());
        ex->foreground([alive, tools, id, rect, pixels] {
            if (alive.lock()) tools->finish_liquify_preview(id, rect, std::move(*pixels));
        });
    });
}

void CanvasTools::finish_liquify_preview(std::uint32_t liquify_id, IntRect rect,
                                         raster::FloatBuffer pixels) {
    // A result from a session that ended or was reset is dropped, leaving preview_running alone,
    // as that flag now belongs to the newer session.
    if (!held_.liquify || held_.liquify->liquify_id != liquify_id) return;
    held_.liquify->preview_running = false;
    if (raster::Layer* l = held_.liquify->working.layer_by_id_mut(held_.liquify->layer_id))
        if (raster::TiledImage* img = l->content_image())
            img->write_buffer(rect.x0, rect.y0, pixels);
    s_.preview.show(held_.liquify->working.shallow_clone());
    s_.editing.refresh_canvas(rect);
    // Picks up the dabs that came in during this render.
    start_liquify_preview();
}

void CanvasTools::reset_liquify() {
    DocumentTab* tab = s_.editing.current_tab();
    if (!tab || !held_.liquify) return;
    const raster::Document& d = tab->document();
    std::optional<filters::LiquifyMesh> mesh = filters::LiquifyMesh::create(d.width, d.height);
    if (!mesh) return;
    held_.liquify->mesh = std::move(*mesh);
    held_.liquify->working = d.shallow_clone();
    if (const raster::Layer* l = raster::find_layer_by_id(d, held_.liquify->layer_id))
        if (const raster::TiledImage* img = l->content_image()) held_.liquify->source = *img;
    held_.liquify->pending.reset();
    held_.liquify->pointer_down = false;
    // A render under way was made from the old mesh: its result must not land.
    held_.liquify->liquify_id = next_liquify_id_++;
    // The outdated render no longer matches the id and won't clear this flag; left set, it would
    // keep every later preview from starting.
    held_.liquify->preview_running = false;
    s_.preview.show(d.shallow_clone());
    s_.host->refresh_canvas(std::nullopt, ChangeKind::tool);
}

// Warps the layer inside `doc`, which the caller passes as a clone. The layer is looked up again
// because the document may have changed since the session began; a missing layer gets the same
// refusal as one without pixels.
ops::EditResult<IntRect> run_liquify_apply(raster::Document& doc, std::uint32_t layer_id,
                                           const filters::LiquifyMesh& mesh, const IntRect& rect) {
    const raster::Layer* l = raster::find_layer_by_id(doc, layer_id);
    if (!l || !std::holds_alternative<raster::PixelContent>(l->kind))
        return common::err(ops::EditRefusal::drawn_from_settings);
    return filters::apply_liquify(doc, layer_id, mesh, rect);
}

namespace {

// Whether the canvas still shows `look`: the preview's warped layer is the look's own record.
bool shows_look(const PreviewPart& preview, const raster::Document& look, std::uint32_t layer_id) {
    const std::optional<raster::Document>& shown = preview.document();
    if (!shown) return false;
    const raster::Layer* warped = raster::find_layer_by_id(look, layer_id);
    // Compared by address, as shallow clones share the records they haven't changed. The test of
    // `warped` keeps a layer missing from both documents from counting as a match.
    return warped && raster::find_layer_by_id(*shown, layer_id) == warped;
}

}  // namespace

// Ends the session and commits its warp, through the launched job when there is one, else right
// here. The state is taken out of held_ first, so a preview render still under way finds no
// session and is dropped.
void CanvasTools::apply_liquify() {
    std::optional<LiquifyState> s = std::move(held_.liquify);
    held_.liquify.reset();
    if (!s) return;
    // Taken before the mesh is moved into its shared pointer below.
    const IntRect rect = s->mesh.moved_rect();
    const bool behind = !rect.empty() && launch_liquify_job_;
    // Worked behind, the warped look stays on the canvas until the step lands in its place.
    std::shared_ptr<const raster::Document> look;
    if (behind && s_.preview.document())
        look = std::make_shared<const raster::Document>(s_.preview.document()->shallow_clone());
    // The options bar's Liquify buttons go with the picture shown again.
    if (!look) {
        s_.preview.drop();
        s_.host->refresh_canvas(std::nullopt, ChangeKind::tool);
    } else {
        s_.changes.announce(ChangeKind::tool);
    }
    // An unmoved mesh leaves no history step; the preview is already gone by now.
    if (rect.empty()) return;
    const std::string label(l10n::canvas_tools().step_liquify);
    auto applied = s_.editing.progress_notice(
        l10n::fill_placeholders(l10n::canvas_tools().applying, {{"step", label}}));
    auto mesh = std::make_shared<const filters::LiquifyMesh>(std::move(s->mesh));
    if (behind) {
        // The step's commit drops the look; a job that ends without one (refused, the tab
        // closed) takes it away here, unless another preview has taken its place meanwhile.
        auto ended = [applied = std::move(applied), alive = std::weak_ptr(alive_), tools = this,
                      look, layer_id = s->layer_id] {
            if (applied) applied();
            if (!alive.lock() || !look || !shows_look(tools->s_.preview, *look, layer_id)) return;
            tools->s_.preview.drop();
            tools->s_.editing.refresh_canvas(std::nullopt);
        };
        launch_liquify_job_(s->tab_id, label, mesh, rect, s->layer_id, std::move(ended));
        return;
    }
    // Without the step jobs the warp runs here, and its notice goes at once.
    if (applied) applied();
    DocumentTab* tab = s_.host->tab_by_id(s->tab_id);
    // commit_document is given no tab, so the warp is committed only while its own tab is the
    // shown one.
    if (!tab || tab != s_.editing.current_tab()) return;
    // Warping a clone leaves the tab's document as it was when the warp is refused.
    raster::Document doc = tab->document().shallow_clone();
    auto r = run_liquify_apply(doc, s->layer_id, *mesh, rect);
    if (!r) {
        refuse_tool(s_.editing, ops::edit_refusal_text(r.error()));
        return;
    }
    s_.editing.commit_document(label, std::move(doc), {tab->active_layer, tab->selection}, *r);
}

// Dropping the state and the preview is enough: the dabs changed only the session's mesh and
// working copy, never the tab's document.
void CanvasTools::cancel_liquify() {
    if (!held_.liquify) return;
    held_.liquify.reset();
    s_.preview.drop();
    s_.host->refresh_canvas(std::nullopt, ChangeKind::tool);
}

}  // namespace corvel_app::editor
