#include "corvel_app/editor/transform_preview.h"

#include <algorithm>
#include <chrono>

#include "corvel_app/editor/canvas_tools.h"
#include "corvel_app/editor/refresh.h"
#include "corvel_app/ops/filters/preview_level.h"
#include "corvel_app/ops/layer_tree.h"
#include "l10n/canvas_tool_texts.h"
#include "l10n/l10n.h"
#include "raster/view_render.h"
#include "records/layer_extra.h"

namespace corvel_app::editor {

namespace {

bool same_pixels(const raster::TiledImage& a, const raster::TiledImage& b) {
    return a.shares_tiles_with(b) && a.tile_count() == b.tile_count();
}

const raster::TiledImage* linked_mask(const raster::Layer& l) {
    return l.mask && l.mask->linked ? &l.mask->image : nullptr;
}

raster::TiledImage empty_like(const raster::TiledImage& s) {
    return raster::TiledImage(s.pool(), s.mode(), s.depth(), s.extra_channels(), s.default_value());
}

// `source` warped from its reduced flat picture and spread back over full-size tiles.
std::optional<raster::TiledImage> spread_warp(const raster::TiledImage& source,
                                              const raster::FlatSource& reduced,
                                              const raster::Matrix3& m, unsigned level,
                                              const std::stop_token& stop) {
    auto warped = raster::warp_flat(source, reduced, m, stop);
    if (!warped || stop.stop_requested()) return std::nullopt;
    raster::TiledImage plane = empty_like(source);
    ops::filters::expand_changed_tiles(plane, empty_like(source), *warped, level);
    if (stop.stop_requested()) return std::nullopt;
    return plane;
}

// Plain pixels that may move: groups, text, shapes and locked layers get no look.
bool gets_look(const raster::Layer& l) {
    if (l.children() || !l.content_image() || l.locks.all || l.locks.position ||
        !std::holds_alternative<raster::PixelContent>(l.kind))
        return false;
    const auto extra = records::read_layer_extra(l.kept_blocks);
    return !(extra && extra->shape);
}

// The matrix between the planes reduced to `level`: the full one seen at 1 / 2^level.
raster::Matrix3 matrix_at_level(const raster::Matrix3& m, unsigned level) {
    const double k = double(std::uint64_t(1) << level);
    return {m[0], m[1], m[2] / k, m[3], m[4], m[5] / k, m[6] * k, m[7] * k, m[8]};
}

// `doc` without the pixels of layer `id` and its linked mask: the look warps those from the
// layer's own planes at the level, so the reduction of the rest of the picture skips them.
raster::Document rest_of(const raster::Document& doc, std::uint32_t id) {
    raster::Document rest = doc.shallow_clone();
    raster::Layer* l = rest.layer_by_id_mut(id);
    if (!l || !l->content_image()) return rest;
    *l->content_image() = empty_like(*l->content_image());
    if (linked_mask(*l)) l->mask->image = empty_like(l->mask->image);
    return rest;
}

// What the preview's jobs reach of the canvas tools that asked for them, while they live.
struct ToolsSide {
    CanvasToolsServices* s = nullptr;
    CanvasToolsState* held = nullptr;
    std::weak_ptr<const bool> alive;
};

unsigned shown_level(const CanvasShowState& show, const raster::Document& doc) {
    if (!show.canvas) return 0;
    return std::min({show.canvas->shown_mip_level(), raster::top_view_level(doc),
                     ops::filters::deepest_preview_level});
}

void show_preview(const ToolsSide& t, raster::Document doc) {
    t.s->host->drop_first_look();
    t.s->preview.show(std::move(doc));
    t.s->editing.refresh_canvas(std::nullopt);
}

// One request of the preview, as the workers see it.
struct TransformJob {
    ExecutorPort* executor;
    ToolsSide tools;
    std::weak_ptr<TransformWork> work;
    std::shared_ptr<ReducedLayer> reduced;
    std::shared_ptr<raster::LevelReductions> kept;  // the tab's, for a look at `look_level`
    std::shared_ptr<const raster::Document> doc;
    raster::Matrix3 m;
    std::array<PicturePoint, 4> quad;
    std::uint32_t layer_id, tab_id;
    std::uint64_t generation, change_count;
    unsigned look_level;  // the look handed to the canvas at its level; 0: none
    unsigned level;       // the look spread over full-size tiles where there is none; 0: none
    bool full;
    std::stop_token stop;
};
using Job = std::shared_ptr<const TransformJob>;

void warp_full(const Job& job);
void finish_apply(const ToolsSide& t, const std::shared_ptr<TransformWork>& w, const Job& job,
                  std::shared_ptr<raster::Document> doc, std::optional<ops::EditRefusal> refused);

// The full warp waits until the canvas has drawn the look whole (a second at most): started at
// once it would take the workers from the canvas's tiles, and the look would come late. An
// Apply waits for nothing.
void warp_full_after_look(const Job& job, std::uint64_t frames_at_look,
                          std::uint64_t generation_before, int waited_ms) {
    constexpr int step_ms = 8, longest_ms = 1000;
    job->executor->foreground_after(std::chrono::milliseconds(step_ms), [=] {
        auto alive = job->tools.alive.lock();
        auto w = job->work.lock();
        if (!alive || !w || job->stop.stop_requested()) return;
        const canvas::view::TileCanvas* c = job->tools.s->show.canvas;
        const bool drawn = !c || w->applying ||
                           (c->frames_prepared() > frames_at_look && c->last_frame_complete()) ||
                           shows_newer_whole(*c, generation_before);
        if (!drawn && waited_ms < longest_ms) {
            warp_full_after_look(job, frames_at_look, generation_before, waited_ms + step_ms);
            return;
        }
        job->executor->background([job] { warp_full(job); });
    });
}

// Whether a result of `job` answers the latest request of the transform that asked for it: the
// transform still on the canvas, or its Apply waiting.
bool answers_latest(const CanvasToolsState& held, const std::shared_ptr<TransformWork>& w,
                    const Job& job) {
    if (w->generation != job->generation || job->stop.stop_requested()) return false;
    if (held.transform_applying == w) return true;
    const auto& t = held.transform;
    return t && t->work == w;
}

// A look reaches the canvas only while it answers the latest request, on the tab it was made
// from, and no full result shows already; the full warp follows once it is drawn.
void deliver_look(const Job& job, std::shared_ptr<raster::Document> doc, bool at_level) {
    job->executor->foreground([job, doc = std::move(doc), at_level] {
        auto alive = job->tools.alive.lock();
        auto w = job->work.lock();
        if (!alive || !w || !answers_latest(*job->tools.held, w, job) || w->full) return;
        const ToolsSide& t = job->tools;
        const DocumentTab* tab = t.s->editing.current_tab();
        if (!tab || tab->id != job->tab_id) return;
        const canvas::view::TileCanvas* c = t.s->show.canvas;
        const std::uint64_t before = c ? c->content_generation : 0;
        if (at_level) {
            t.s->host->show_first_look(std::move(*doc), job->look_level);
            if (auto& look = t.s->show.sheet_look) look->transform = true;
        } else {
            show_preview(t, std::move(*doc));
        }
        if (!job->full) return;
        warp_full_after_look(job, c ? c->frames_prepared() : 0, before, 0);
    });
}

// The full warp (none: refused) comes back: an Apply waiting takes it; otherwise it is kept for
// Apply and shown while the transform on the tab it was made from asks for it.
void deliver_full(const Job& job, std::shared_ptr<raster::Document> doc,
                  std::optional<ops::EditRefusal> refused) {
    job->executor->foreground([job, doc = std::move(doc), refused]() mutable {
        auto alive = job->tools.alive.lock();
        auto w = job->work.lock();
        if (!alive || !w || !answers_latest(*job->tools.held, w, job)) return;
        w->full_pending = false;
        if (w->applying) return finish_apply(job->tools, w, job, std::move(doc), refused);
        const DocumentTab* tab = job->tools.s->editing.current_tab();
        if (!doc || !tab || tab->id != job->tab_id) return;
        w->full = doc->shallow_clone();
        w->full_quad = job->quad;
        w->full_tab = job->tab_id;
        w->full_change_count = job->change_count;
        show_preview(job->tools, std::move(*doc));
    });
}

void warp_full(const Job& job) {
    if (job->stop.stop_requested()) return;
    auto doc = std::make_shared<raster::Document>(job->doc->shallow_clone());
    const auto r = ops::transform_layer(*doc, job->layer_id, job->m, job->stop);
    if (job->stop.stop_requested()) return;
    if (!r)
        deliver_full(job, nullptr, r.error());
    else
        deliver_full(job, std::move(doc), std::nullopt);
}

// Starts request `generation` of `work` on the workers: the look at the levels given (none at 0),
// then with `full` the full-resolution warp.
void launch(const ToolsSide& t, const DocumentTab& tab, const std::shared_ptr<TransformWork>& work,
            const raster::Matrix3& m, const std::array<PicturePoint, 4>& quad,
            std::uint32_t layer_id, unsigned look_level, unsigned level, bool full) {
    TransformWork& w = *work;
    w.stop.request_stop();
    w.stop = std::stop_source();
    w.full.reset();
    w.full_pending = full;
    w.pending_quad = quad;
    w.pending_tab = tab.id;
    w.pending_change_count = tab.change_count;
    auto job = std::make_shared<const TransformJob>(TransformJob{
        t.s->ports.executor, t, work, w.reduced,
        look_level ? tab_reductions(t.s->show, tab.id) : nullptr,
        std::make_shared<const raster::Document>(tab.document().shallow_clone()), m, quad, layer_id,
        tab.id, ++w.generation, tab.change_count, look_level, level, full, w.stop.get_token()});
    job->executor->background([job] {
        if (job->look_level > 0)
            if (auto look = transform_look(*job->doc, job->layer_id, job->m, job->look_level,
                                           *job->reduced, job->kept.get(), job->stop)) {
                deliver_look(job, std::make_shared<raster::Document>(std::move(*look)), true);
                return;
            }
        if (job->level > 0)
            if (auto quick = transform_at_level(*job->doc, job->layer_id, job->m, job->level,
                                                *job->reduced, job->stop)) {
                deliver_look(job, std::make_shared<raster::Document>(std::move(*quick)), false);
                return;
            }
        if (job->full) warp_full(job);
    });
}

// The Apply's end: its notice goes, and the warp made on the state the tab is still in becomes
// the tab's step. A tab changed meanwhile (another edit) is warped again as it is now; a closed
// one takes nothing.
void finish_apply(const ToolsSide& t, const std::shared_ptr<TransformWork>& w, const Job& job,
                  std::shared_ptr<raster::Document> doc, std::optional<ops::EditRefusal> refused) {
    DocumentTab* tab = t.s->host->tab_by_id(job->tab_id);
    if (tab && tab->change_count != job->change_count) {
        launch(t, *tab, w, job->m, job->quad, job->layer_id, 0, 0, true);
        return;
    }
    TransformWork::Applying applying = std::move(*w->applying);
    w->applying.reset();
    t.held->transform_applying.reset();
    if (applying.done) applying.done();
    if (!tab) return;
    if (!doc) {
        if (tab == t.s->editing.current_tab()) {
            t.s->host->drop_first_look();
            t.s->preview.drop();
            t.s->editing.refresh_canvas(std::nullopt);
        }
        if (refused) sticky_refusal(t.s->editing, ops::edit_refusal_text(*refused));
        return;
    }
    if (tab == t.s->editing.current_tab()) {
        t.s->host->drop_first_look();
        t.s->editing.commit_document(std::move(applying.label), std::move(*doc),
                                     {tab->active_layer, tab->selection}, std::nullopt);
        return;
    }
    const LayerAndSelection kept{tab->active_layer, tab->selection};
    tab->coalesce_time.reset();
    tab->push_step(std::move(applying.label), std::move(*doc), kept, kept);
    tab->note_change(std::nullopt, t.s->editing.now());
    t.s->host->step_job_committed(tab->id);
}

}  // namespace

std::optional<raster::Matrix3> transform_matrix(const TransformState& t) {
    const std::array<raster::PointF, 4> from{{{t.source_min.x, t.source_min.y},
                                              {t.source_max.x, t.source_min.y},
                                              {t.source_max.x, t.source_max.y},
                                              {t.source_min.x, t.source_max.y}}};
    std::array<raster::PointF, 4> to;
    for (std::size_t i = 0; i < 4; ++i) to[i] = {t.quad[i].x, t.quad[i].y};
    return raster::solve_perspective_transform(from, to);
}

std::shared_ptr<const ReducedLayer::Planes> ReducedLayer::at(const raster::Layer& layer,
                                                             unsigned level) {
    const raster::TiledImage* content = layer.content_image();
    if (!content) return nullptr;
    const raster::TiledImage* mask = linked_mask(layer);
    // Made under the lock: a second look asked for while the first reduces waits for it
    // rather than reducing the same layer again.
    std::lock_guard g(lock_);
    if (kept_ && kept_->level == level && same_pixels(kept_->content_from, *content) &&
        (mask ? kept_->mask && same_pixels(kept_->mask_from, *mask) : !kept_->mask))
        return kept_;
    auto p = std::make_shared<Planes>();
    p->level = level;
    p->content_from = *content;
    p->content = std::make_shared<const raster::FlatSource>(
        raster::flat_source(ops::filters::reduce_plane(*content, level)));
    if (mask) {
        p->mask_from = *mask;
        p->mask = std::make_shared<const raster::FlatSource>(
            raster::flat_source(ops::filters::reduce_plane(*mask, level)));
    }
    kept_ = p;
    return kept_;
}

std::optional<raster::Document> transform_at_level(const raster::Document& doc, std::uint32_t id,
                                                   const raster::Matrix3& m, unsigned level,
                                                   ReducedLayer& reduced, std::stop_token stop) {
    if (level == 0) return std::nullopt;
    raster::Document out = doc.shallow_clone();
    raster::Layer* l = out.layer_by_id_mut(id);
    if (!l || !gets_look(*l)) return std::nullopt;
    const std::shared_ptr<const ReducedLayer::Planes> planes = reduced.at(*l, level);
    if (!planes || stop.stop_requested()) return std::nullopt;
    const raster::Matrix3 mr = matrix_at_level(m, level);
    auto content = spread_warp(*l->content_image(), *planes->content, mr, level, stop);
    if (!content) return std::nullopt;
    *l->content_image() = std::move(*content);
    if (planes->mask && l->mask) {
        auto mask = spread_warp(l->mask->image, *planes->mask, mr, level, stop);
        if (!mask) return std::nullopt;
        l->mask->image = std::move(*mask);
    }
    if (l->vector_mask) ops::transform_vector_mask(*l->vector_mask, m);
    return out;
}

std::optional<raster::Document> transform_look(const raster::Document& doc, std::uint32_t id,
                                               const raster::Matrix3& m, unsigned level,
                                               ReducedLayer& reduced, raster::LevelReductions* kept,
                                               std::stop_token stop) {
    if (level == 0 || level > raster::deepest_reduced_level) return std::nullopt;
    const raster::Layer* l = raster::find_layer_by_id(doc, id);
    if (!l || !gets_look(*l) || l->vector_mask) return std::nullopt;
    const bool mask_moves = linked_mask(*l) != nullptr;
    std::optional<raster::Document> out = raster::reduced_document(rest_of(doc, id), level, kept);
    if (!out || stop.stop_requested()) return std::nullopt;
    raster::Layer* at = out->layer_by_id_mut(id);
    const std::shared_ptr<const ReducedLayer::Planes> planes = reduced.at(*l, level);
    if (!at || !at->content_image() || !planes) return std::nullopt;
    const raster::Matrix3 mr = matrix_at_level(m, level);
    auto content = raster::warp_flat(*l->content_image(), *planes->content, mr, stop);
    if (!content || stop.stop_requested()) return std::nullopt;
    *at->content_image() = std::move(content).value();
    if (mask_moves && planes->mask && at->mask) {
        auto mask = raster::warp_flat(l->mask->image, *planes->mask, mr, stop);
        if (!mask || stop.stop_requested()) return std::nullopt;
        at->mask->image = std::move(mask).value();
    }
    return out;
}

void CanvasTools::request_transform_preview(bool full) {
    DocumentTab* tab = s_.editing.current_tab();
    std::optional<TransformState>& state = held_.transform;
    if (!state || !tab) return;
    const std::optional<raster::Matrix3> m = transform_matrix(*state);
    if (!m) return;
    if (!s_.ports.executor) {
        if (!full) return;
        raster::Document doc = tab->document().shallow_clone();
        if (ops::transform_layer(doc, state->layer_id, *m))
            show_preview(ToolsSide{&s_, &held_, alive_}, std::move(doc));
        return;
    }
    if (!state->work) state->work = std::make_shared<TransformWork>();
    // The box and its handles, and the options bar's fields, answer in this very frame; the
    // pixels follow.
    s_.changes.announce(ChangeKind::overlay | ChangeKind::tool);
    launch(ToolsSide{&s_, &held_, alive_}, *tab, state->work, *m, state->quad, state->layer_id,
           s_.host->first_look_level(), shown_level(s_.show, tab->document()), full);
}

void CanvasTools::prepare_transform_preview() {
    DocumentTab* tab = s_.editing.current_tab();
    std::optional<TransformState>& state = held_.transform;
    ExecutorPort* executor = s_.ports.executor;
    if (!state || !tab || !executor) return;
    const unsigned look_level = s_.host->first_look_level();
    const unsigned level = look_level ? look_level : shown_level(s_.show, tab->document());
    if (level == 0) return;
    if (!state->work) state->work = std::make_shared<TransformWork>();
    auto doc = std::make_shared<const raster::Document>(tab->document().shallow_clone());
    std::shared_ptr<raster::LevelReductions> kept =
        look_level ? tab_reductions(s_.show, tab->id) : nullptr;
    executor->background([doc, kept, level, reduced = state->work->reduced, id = state->layer_id,
                          stop = state->work->stop.get_token()] {
        const raster::Layer* l = raster::find_layer_by_id(*doc, id);
        if (!l || !gets_look(*l) || stop.stop_requested()) return;
        reduced->at(*l, level);
        if (kept && !stop.stop_requested())
            raster::reduced_document(rest_of(*doc, id), level, kept.get());
    });
}

std::optional<raster::Document> CanvasTools::take_full_transform() {
    const DocumentTab* tab = s_.editing.current_tab();
    std::optional<TransformState>& t = held_.transform;
    if (!tab || !t || !t->work || !t->work->full) return std::nullopt;
    TransformWork& w = *t->work;
    if (w.full_quad != t->quad || w.full_tab != tab->id || w.full_change_count != tab->change_count)
        return std::nullopt;
    std::optional<raster::Document> out = std::move(w.full);
    w.full.reset();
    return out;
}

bool CanvasTools::transform_preview_settled() const {
    const auto& t = held_.transform;
    return t && t->work && t->work->full && t->work->full_quad == t->quad;
}

bool CanvasTools::apply_transform_when_warped(TransformState t, const raster::Matrix3& m) {
    DocumentTab* tab = s_.editing.current_tab();
    // One Apply waits at a time: a second one (on another tab) warps on the spot.
    if (!s_.ports.executor || !tab || held_.transform_applying) return false;
    if (!t.work) t.work = std::make_shared<TransformWork>();
    TransformWork& w = *t.work;
    const std::string label(l10n::canvas_tools().step_transform);
    w.applying = TransformWork::Applying{label,
                                         s_.editing.progress_notice(l10n::fill_placeholders(
                                             l10n::canvas_tools().applying, {{"step", label}})),
                                         tab->id};
    held_.transform_applying = t.work;
    // The warp under way for this very quad is the one to wait for; a drag's look has none.
    const bool under_way = w.full_pending && w.pending_quad == t.quad && w.pending_tab == tab->id &&
                           w.pending_change_count == tab->change_count;
    if (!under_way)
        launch(ToolsSide{&s_, &held_, alive_}, *tab, t.work, m, t.quad, t.layer_id, 0, 0, true);
    // The box goes; the look stays until the step comes.
    s_.changes.announce(ChangeKind::overlay | ChangeKind::tool);
    return true;
}

bool CanvasTools::transform_apply_pending() {
    const auto& w = held_.transform_applying;
    const DocumentTab* tab = s_.editing.current_tab();
    return w && w->applying && tab && w->applying->tab == tab->id;
}

bool CanvasTools::take_back_transform_apply() {
    if (!transform_apply_pending()) return false;
    std::shared_ptr<TransformWork> w = std::move(held_.transform_applying);
    held_.transform_applying.reset();
    w->stop.request_stop();
    if (w->applying->done) w->applying->done();
    w->applying.reset();
    s_.host->drop_first_look();
    s_.preview.drop();
    s_.host->refresh_canvas(std::nullopt, ChangeKind::tool | ChangeKind::status);
    return true;
}

}  // namespace corvel_app::editor
