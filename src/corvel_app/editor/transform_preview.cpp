#include "corvel_app/editor/transform_preview.h"

#include <algorithm>
#include <chrono>

#include "corvel_app/editor/editor.h"
#include "corvel_app/editor/refresh.h"
#include "corvel_app/ops/filters/preview_level.h"
#include "corvel_app/ops/layer_tree.h"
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

unsigned shown_level(const Editor& e, const raster::Document& doc) {
    if (!e.canvas_show().canvas) return 0;
    return std::min({e.canvas_show().canvas->shown_mip_level(), raster::top_view_level(doc),
                     ops::filters::deepest_preview_level});
}

void show_preview(Editor& editor, raster::Document doc) {
    editor.preview_part().document = std::move(doc);
    editor.refresh_canvas(std::nullopt);
}

// One request of the preview, as the workers see it.
struct TransformJob {
    ExecutorPort* executor;
    std::weak_ptr<Editor> editor;
    std::weak_ptr<TransformWork> work;
    std::shared_ptr<ReducedLayer> reduced;
    std::shared_ptr<const raster::Document> doc;
    raster::Matrix3 m;
    std::array<PicturePoint, 4> quad;
    std::uint32_t layer_id, tab_id;
    std::uint64_t generation, change_count;
    unsigned level;
    bool full;
    std::stop_token stop;
};
using Job = std::shared_ptr<const TransformJob>;

void warp_full(const Job& job);

// The full warp waits until the canvas has drawn the look whole (a second at most): started at
// once it would take the workers from the canvas's tiles, and the look would come late.
void warp_full_after_look(const Job& job, std::uint64_t frames_at_look, int waited_ms) {
    constexpr int step_ms = 8, longest_ms = 1000;
    job->executor->foreground_after(std::chrono::milliseconds(step_ms), [=] {
        auto e = job->editor.lock();
        if (!e || job->stop.stop_requested()) return;
        const canvas::view::TileCanvas* c = e->canvas_show().canvas;
        const bool drawn =
            !c || (c->frames_prepared() > frames_at_look && c->last_frame_complete());
        if (!drawn && waited_ms < longest_ms) {
            warp_full_after_look(job, frames_at_look, waited_ms + step_ms);
            return;
        }
        job->executor->background([job] { warp_full(job); });
    });
}

// A result reaches the canvas only while it answers the latest request of the transform that
// asked for it, on the tab it was made from.
void deliver(const Job& job, std::shared_ptr<raster::Document> doc, bool is_full) {
    job->executor->foreground([job, doc = std::move(doc), is_full] {
        auto e = job->editor.lock();
        auto w = job->work.lock();
        if (!e || !w || w->generation != job->generation || job->stop.stop_requested()) return;
        const Editor::Tab* tab = e->current_tab();
        const auto& t = e->canvas_tools_part().transform;
        if (!tab || tab->id != job->tab_id || !t || t->work != w) return;
        if (is_full) {
            w->full = doc->shallow_clone();
            w->full_quad = job->quad;
            w->full_tab = job->tab_id;
            w->full_change_count = job->change_count;
        } else if (w->full) {
            return;
        }
        show_preview(*e, std::move(*doc));
        if (is_full || !job->full) return;
        const canvas::view::TileCanvas* c = e->canvas_show().canvas;
        warp_full_after_look(job, c ? c->frames_prepared() : 0, 0);
    });
}

void warp_full(const Job& job) {
    if (job->stop.stop_requested()) return;
    auto doc = std::make_shared<raster::Document>(job->doc->shallow_clone());
    if (!ops::transform_layer(*doc, job->layer_id, job->m, job->stop)) return;
    if (!job->stop.stop_requested()) deliver(job, std::move(doc), true);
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
    if (!l || l->children() || !l->content_image() || l->locks.all || l->locks.position ||
        !std::holds_alternative<raster::PixelContent>(l->kind))
        return std::nullopt;
    if (const auto extra = records::read_layer_extra(l->kept_blocks); extra && extra->shape)
        return std::nullopt;
    const std::shared_ptr<const ReducedLayer::Planes> planes = reduced.at(*l, level);
    if (!planes || stop.stop_requested()) return std::nullopt;
    // The matrix between the reduced planes: the full one seen at 1 / 2^level.
    const double k = double(std::uint64_t(1) << level);
    const raster::Matrix3 mr{m[0], m[1], m[2] / k, m[3], m[4], m[5] / k, m[6] * k, m[7] * k, m[8]};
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

void request_transform_preview(Editor& editor, bool full) {
    Editor::Tab* tab = editor.current_tab();
    std::optional<TransformState>& state = editor.canvas_tools_part().transform;
    if (!state || !tab) return;
    const std::optional<raster::Matrix3> m = transform_matrix(*state);
    if (!m) return;
    ExecutorPort* executor = editor.services().executor;
    if (!executor) {
        if (!full) return;
        raster::Document doc = tab->document().shallow_clone();
        if (ops::transform_layer(doc, state->layer_id, *m)) show_preview(editor, std::move(doc));
        return;
    }
    if (!state->work) state->work = std::make_shared<TransformWork>();
    TransformWork& work = *state->work;
    work.stop.request_stop();
    work.stop = std::stop_source();
    work.full.reset();
    const std::uint64_t generation = ++work.generation;
    // The box and its handles, and the options bar's fields, answer in this very frame; the
    // pixels follow.
    editor.announce(ChangeKind::overlay | ChangeKind::window);

    auto job = std::make_shared<const TransformJob>(
        TransformJob{executor, editor.weak_from_this(), state->work, work.reduced,
                     std::make_shared<const raster::Document>(tab->document().shallow_clone()), *m,
                     state->quad, state->layer_id, tab->id, generation, tab->change_count,
                     shown_level(editor, tab->document()), full, work.stop.get_token()});
    executor->background([job] {
        if (job->level > 0)
            if (auto quick = transform_at_level(*job->doc, job->layer_id, job->m, job->level,
                                                *job->reduced, job->stop)) {
                deliver(job, std::make_shared<raster::Document>(std::move(*quick)), false);
                return;
            }
        if (job->full) warp_full(job);
    });
}

std::optional<raster::Document> take_full_transform(Editor& editor) {
    const Editor::Tab* tab = editor.current_tab();
    std::optional<TransformState>& t = editor.canvas_tools_part().transform;
    if (!tab || !t || !t->work || !t->work->full) return std::nullopt;
    TransformWork& w = *t->work;
    if (w.full_quad != t->quad || w.full_tab != tab->id || w.full_change_count != tab->change_count)
        return std::nullopt;
    std::optional<raster::Document> out = std::move(w.full);
    w.full.reset();
    return out;
}

bool transform_preview_settled(const Editor& editor) {
    const auto& t = editor.canvas_tools_part().transform;
    return t && t->work && t->work->full && t->work->full_quad == t->quad;
}

}  // namespace corvel_app::editor
