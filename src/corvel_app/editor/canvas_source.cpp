// The shown document as the canvas's tile source: its tiles rendered at full size or at the
// level shown, the first looks of a change worked on the picture's reductions, and a sheet's
// first look over the reduced picture (editor/refresh.h).
#include "corvel_app/editor/refresh.h"

#include "common/pool.h"
#include "raster/view_render_wait.h"

#include <condition_variable>
#include <functional>
#include <mutex>
#include <semaphore>
#include <thread>
#include <utility>

namespace corvel_app::editor {

CanvasSource::CanvasSource(raster::Document document, raster::ViewRenderOptions options,
                           std::shared_ptr<raster::ViewCache> cache, std::uint64_t generation)
    : CanvasSource(std::make_shared<const raster::Document>(std::move(document)),
                   std::move(options), std::move(cache), generation) {}

CanvasSource::CanvasSource(std::shared_ptr<const raster::Document> document,
                           raster::ViewRenderOptions options,
                           std::shared_ptr<raster::ViewCache> cache, std::uint64_t generation)
    : document_(std::move(document)),
      options_(std::move(options)),
      cache_(std::move(cache)),
      generation_(generation) {}

namespace {

// After a change of the whole picture every tile needs its share of the picture composited
// again at full size. Rendered all at once, the tiles finish together, late; two at a time,
// each spreading its level tiles over the whole worker arena, the tile nearest the middle of
// the view shows within a fraction of that time, and the whole view no later.
std::counting_semaphore<2> render_turns(2);

}  // namespace

bool CanvasSource::on_window_thread() const {
    return window_makes_ && std::this_thread::get_id() == window_thread_;
}

std::optional<canvas::view::TileBuffer> CanvasSource::render_tile(
    const canvas::view::TileRequest& request, const std::function<bool()>& cancelled) const {
    if (cancelled && cancelled()) return std::nullopt;
    // A frame's refill on the window's thread: a render thread that took a level tile it needs
    // may be waiting for a processor on a loaded machine.
    const raster::MakeRatherThanWait own(on_window_thread());
    // A tile drawn on the spot (a frame's refill) never waits for the workers' reduction.
    if (drawn_at_shown_level(request, cancelled ? &cancelled : nullptr)) return first_look(request);
    if (cancelled && cancelled()) return std::nullopt;
    // The full-size tiles behind a picture shown settled at its level are work nobody waits
    // for: they take no turn from the tiles of the next change, and their parallel work gives
    // the workers to the window's first.
    const common::PriorityScope priority(behind_ ? common::Priority::background
                                                 : common::current_priority());
    // A tile whose level tiles are made only resamples them: it takes no turn, so a frame that
    // refills it never waits behind the tiles that composite the picture anew.
    const bool cheap = behind_ || ready(request);
    // A request cancelled while it waits for its turn gives its thread back within a few
    // milliseconds, rather than holding it until a turn comes.
    if (!cheap) {
        while (!render_turns.try_acquire_for(std::chrono::milliseconds(2))) {
            if (cancelled && cancelled()) return std::nullopt;
        }
    }
    struct Turn {
        bool held;
        ~Turn() {
            if (held) render_turns.release();
        }
    } turn{!cheap};
    // A request cancelled while it waited for its turn is dropped.
    if (cancelled && cancelled()) return std::nullopt;
    const canvas::view::Affine& m = request.transform;
    const raster::ViewTransform vt{m.a, m.b, m.c, m.d, m.e, m.f};
    const std::uint32_t n = request.tile_side;
    canvas::view::TileBuffer out;
    out.bytes = raster::render_view_mipmapped(*cache_, *document_, generation_, vt, n, n, options_,
                                              cancelled);
    // Stopped between its level tiles: nobody wants the tile any more.
    if (out.bytes.empty() && n > 0) return std::nullopt;
    out.width = out.height = n;
    return out;
}

bool CanvasSource::ready(const canvas::view::TileRequest& request) const {
    if (drawn_at_shown_level(request)) return true;
    const canvas::view::Affine& m = request.transform;
    return raster::view_tiles_made(*cache_, *document_, {m.a, m.b, m.c, m.d, m.e, m.f},
                                   request.tile_side, request.tile_side);
}

struct CanvasSource::FirstLook {
    std::uint32_t level = 0;
    std::shared_ptr<raster::LevelReductions> kept;
    std::mutex lock;
    std::condition_variable landed;
    bool tried = false;     // made, or being made on the workers
    bool done = false;      // `reduced` holds what was made
    bool stood_in = false;  // `reduced` was made from a stand-in, the workers keep the rest
    std::optional<raster::Document> reduced;
    raster::ViewCache cache{raster::ViewCache::preview_budget};
};

void CanvasSource::give_first_looks(std::uint32_t level,
                                    std::shared_ptr<raster::LevelReductions> kept,
                                    ExecutorPort* workers,
                                    std::shared_ptr<raster::LevelReductions> stand_in) {
    if (level == 0) return;
    first_look_ = std::make_shared<FirstLook>();
    first_look_->level = level;
    first_look_->kept = std::move(kept);
    // Reductions kept are only put together; the others (the step an undo or a redo goes to,
    // a layer's first change since the open) would hold the frame for as long as the whole
    // picture takes to shrink.
    // A stand-in is only given for reductions not all kept.
    if (!workers || !first_look_->kept ||
        (!stand_in && raster::reductions_kept(*document_, level, *first_look_->kept)))
        return;
    first_look_->tried = true;
    // The view's own level tiles of the layer stand in for its reductions: put together from
    // them the reduced picture is the view's few tiles, made here at once, and the workers
    // only keep the reductions for the next change.
    if (stand_in && raster::reductions_kept(*document_, level, *stand_in))
        if (std::optional<raster::Document> r =
                raster::reduced_document(*document_, level, stand_in.get())) {
            first_look_->reduced = std::move(r);
            first_look_->done = first_look_->stood_in = true;
        }
    workers->background([weak = std::weak_ptr<FirstLook>(first_look_), doc = document_, level,
                         kept = first_look_->kept, stood_in = first_look_->stood_in] {
        // Nobody waits for a picture replaced meanwhile: its reductions stop between tiles,
        // and those made stay kept for the next.
        raster::keep_reductions(*doc, level, *kept, [&] { return weak.expired(); });
        const std::shared_ptr<FirstLook> f = weak.lock();
        if (!f || stood_in) return;
        std::optional<raster::Document> reduced = raster::reduced_document(*doc, level, kept.get());
        {
            std::lock_guard g(f->lock);
            f->reduced = std::move(reduced);
            f->done = true;
        }
        f->landed.notify_all();
    });
}

bool CanvasSource::looks_stood_in() const {
    if (!first_look_) return false;
    std::lock_guard g(first_look_->lock);
    return first_look_->stood_in;
}

void CanvasSource::settle_at_shown_level() {
    at_shown_level_ = first_look_ != nullptr;
}

bool CanvasSource::settles_at_shown_level() const {
    if (!at_shown_level_) return false;
    {
        std::lock_guard g(first_look_->lock);
        if (first_look_->tried && !first_look_->done) return true;
    }
    return prepare_first_look();
}

std::shared_ptr<const CanvasSource> CanvasSource::full_size_behind(std::uint64_t generation) const {
    auto out = std::make_shared<CanvasSource>(document_, options_, cache_, generation);
    out->behind_ = true;
    out->window_thread_ = window_thread_;
    out->window_makes_ = window_makes_;
    return out;
}

bool CanvasSource::drawn_at_shown_level(const canvas::view::TileRequest& request,
                                        const std::function<bool()>* cancelled) const {
    if (!at_shown_level_) return false;
    // A tile finer than the level would magnify its picture.
    const canvas::view::Affine& m = request.transform;
    const double scale = raster::ViewTransform{m.a, m.b, m.c, m.d, m.e, m.f}.scale();
    if (!(scale * double(std::uint64_t(1) << first_look_->level) <= 1.0 + 1e-9)) return false;
    if (!cancelled) return prepare_first_look();
    FirstLook& f = *first_look_;
    std::unique_lock g(f.lock);
    // Made by the frame's thread, or it has begun on the workers.
    if (!f.tried) {
        g.unlock();
        return prepare_first_look();
    }
    // Composited at full size meanwhile, the tile would take the workers from the reduction,
    // which makes it and every other tile of the view sooner.
    while (!f.done) {
        if (*cancelled && (*cancelled)()) return false;
        f.landed.wait_for(g, std::chrono::milliseconds(2));
    }
    return f.reduced.has_value();
}

bool CanvasSource::prepare_first_look() const {
    if (!first_look_) return false;
    FirstLook& f = *first_look_;
    std::lock_guard g(f.lock);
    if (!f.tried) {
        f.tried = true;
        f.reduced = raster::reduced_document(*document_, f.level, f.kept.get());
        f.done = true;
    }
    // Still made on the workers: the frame draws what it has.
    return f.done && f.reduced.has_value();
}

std::optional<canvas::view::TileBuffer> CanvasSource::first_look(
    const canvas::view::TileRequest& request) const {
    // Read only after prepare_first_look made it, on the frame's thread, before this call.
    if (!first_look_ || !first_look_->reduced) return std::nullopt;
    // Every render of a first look makes a level tile another is making rather than wait for
    // it, the render threads beside the frame too: each is the reduced picture's own tile, one
    // composite of a tile's pixels, and a render that waits for it sleeps on the cache's
    // signal, which holds up the next maker's signal (the window's, in a frame) until the
    // sleeper has had a turn of a busy machine's processors.
    const raster::MakeRatherThanWait own(window_makes_);
    const canvas::view::Affine& m = request.transform;
    const std::uint32_t n = request.tile_side;
    canvas::view::TileBuffer out;
    out.bytes =
        raster::render_reduced_view(first_look_->cache, *first_look_->reduced, first_look_->level,
                                    generation_, {m.a, m.b, m.c, m.d, m.e, m.f}, n, n, options_);
    out.width = out.height = n;
    return out;
}

FirstLookSource::FirstLookSource(std::shared_ptr<const raster::Document> reduced,
                                 std::uint32_t level, raster::ViewRenderOptions options,
                                 std::uint64_t generation)
    : reduced_(std::move(reduced)),
      level_(level),
      options_(std::move(options)),
      cache_(std::make_shared<raster::ViewCache>(raster::ViewCache::preview_budget)),
      generation_(generation) {}

std::optional<canvas::view::TileBuffer> FirstLookSource::render_tile(
    const canvas::view::TileRequest& request, const std::function<bool()>& cancelled) const {
    if (cancelled && cancelled()) return std::nullopt;
    const canvas::view::Affine& m = request.transform;
    const std::uint32_t n = request.tile_side;
    canvas::view::TileBuffer out;
    out.bytes = raster::render_reduced_view(*cache_, *reduced_, level_, generation_,
                                            {m.a, m.b, m.c, m.d, m.e, m.f}, n, n, options_);
    out.width = out.height = n;
    return out;
}

}  // namespace corvel_app::editor
