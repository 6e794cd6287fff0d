// The tile cache and its requests: a new picture's generations, the requests a frame hands the
// render pool and the results they bring back, and the refill a frame renders on the spot (the
// tiles the source can make at once and its first looks), side by side on the pool and the UI
// thread.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <tuple>
#include <unordered_set>
#include <utility>

#include "canvas/view/tile_canvas.h"

namespace canvas::view {

TileCanvas::TileCanvas() : maker(std::make_shared<BufferImageMaker>()) {}

void TileCanvas::use_pool(std::function<void(std::function<void()>)> post, std::size_t threads,
                          std::function<void(std::function<void()>)> post_ahead,
                          std::function<void(std::function<void()>)> post_behind) {
    post_ = std::move(post);
    post_ahead_ = post_ ? std::move(post_ahead) : nullptr;
    post_behind_ = post_ ? std::move(post_behind) : nullptr;
    pool_threads_ = post_ ? std::max<std::size_t>(threads, 1) : 0;
    pending_limit = post_ ? std::max<std::size_t>(threads, 1) * 2 : 64;
}

bool TileCanvas::post_behind(std::function<void()>& job) {
    if (!post_behind_) return false;
    post_behind_(std::move(job));
    return true;
}

void TileCanvas::retire(SharedTileImage image) {
    if (image) retired.push_back(std::move(image));
}

void TileCanvas::set_source(const Box& picture_rect, std::shared_ptr<const TileSource> new_source,
                            std::uint64_t generation, std::optional<Box> changed) {
    Box area{picture_rect.left - 4096, picture_rect.top - 4096, picture_rect.right + 4096,
             picture_rect.bottom + 4096};
    if (area.left > area.right) std::swap(area.left, area.right);
    if (area.top > area.bottom) std::swap(area.top, area.bottom);
    picture_area = area;
    source = std::move(new_source);
    const std::uint64_t old = content_generation;
    content_generation = generation;
    if (changed) {
        for (auto& [key, tile] : cache)
            if (tile.generation == old && tile_misses_rect(key, tile_side, *changed))
                tile.generation = generation;
        for (auto& [key, req] : pending)
            if (req.generation == old && tile_misses_rect(key, tile_side, *changed))
                req.generation = generation;
    }
    // The requests the new picture made stale are cancelled now rather than by the next frame:
    // their renders stop while the window is still busy with the change, so the render threads
    // are free by the time that frame refills the view.
    for (auto it = pending.begin(); it != pending.end();) {
        if (it->second.generation == content_generation) {
            ++it;
            continue;
        }
        it->second.cancel->store(true, std::memory_order_relaxed);
        it = pending.erase(it);
    }
}

SharedTileImage TileCanvas::lookup_tile(const TileKey& key) {
    ++use_clock;
    auto it = cache.find(key);
    if (it == cache.end()) return nullptr;
    it->second.last_use = use_clock;
    return it->second.image;
}

void TileCanvas::cancel_unwanted_requests(const std::vector<TileKey>& wanted) {
    std::unordered_set<TileKey, TileKeyHash> want(wanted.begin(), wanted.end());
    for (auto it = pending.begin(); it != pending.end();) {
        if (it->second.generation == content_generation && want.count(it->first)) {
            ++it;
            continue;
        }
        it->second.cancel->store(true, std::memory_order_relaxed);
        it = pending.erase(it);
    }
}

bool TileCanvas::cancel_one_off_screen(const std::vector<TileKey>& keys, std::size_t visible) {
    const auto shown_end = keys.begin() + std::ptrdiff_t(std::min(visible, keys.size()));
    for (auto it = pending.begin(); it != pending.end(); ++it) {
        if (std::find(keys.begin(), shown_end, it->first) != shown_end) continue;
        it->second.cancel->store(true, std::memory_order_relaxed);
        pending.erase(it);
        return true;
    }
    return false;
}

void TileCanvas::issue_requests(const std::vector<TileKey>& keys, std::size_t visible) {
    std::vector<std::function<void()>> on_screen, behind;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const TileKey& key = keys[i];
        if (auto it = cache.find(key); it != cache.end() && is_current(it->second)) {
            lookup_tile(key);
            continue;
        }
        if (pending.count(key)) continue;
        // The ring around the view and the coarser level fill the turns the screen leaves.
        if (pending.size() >= pending_limit &&
            (i >= visible || !cancel_one_off_screen(keys, visible)))
            break;
        TileJob job;
        job.request = {tile_matrix(key, tile_side), key, content_generation, tile_side,
                       ++request_counter};
        job.cancel = std::make_shared<std::atomic<bool>>(false);
        job.source = source;
        job.maker = maker;
        job.results = results;
        std::tie(job.shown_width, job.shown_height) = shown_size(key);
        pending[key] = {job.cancel, job.request.number, content_generation};
        const bool off_screen = i >= visible && post_behind_;
        std::function<void()> run = [job = std::move(job)] { run_tile_job(job); };
        if (!post_)
            run();
        else if (post_many_)
            (off_screen ? behind : on_screen).push_back(std::move(run));
        else
            (off_screen ? post_behind_ : post_)(std::move(run));
    }
    if (!on_screen.empty() || !behind.empty()) post_many_(std::move(on_screen), std::move(behind));
}

void TileCanvas::handle_tile_result(TileResult result) {
    if (auto it = pending.find(result.key);
        it != pending.end() && it->second.number == result.number) {
        result.generation = it->second.generation;
        pending.erase(it);
    }
    if (!result.image) return;
    auto it = cache.find(result.key);
    if (it != cache.end() && it->second.generation > result.generation) return;
    // A first look never takes the place of the tile's own picture of its generation.
    if (it != cache.end() && result.provisional && !it->second.provisional &&
        it->second.generation == result.generation)
        return;
    ++use_clock;
    if (it != cache.end()) {
        cache_bytes -= it->second.cost;
        retire(std::move(it->second.image));
        cache.erase(it);
    }
    while (cache_bytes + result.cost > cache_budget && !cache.empty()) {
        auto oldest = cache.begin();
        for (auto c = cache.begin(); c != cache.end(); ++c)
            if (c->second.last_use < oldest->second.last_use) oldest = c;
        cache_bytes -= oldest->second.cost;
        retire(std::move(oldest->second.image));
        cache.erase(oldest);
    }
    cache_bytes += result.cost;
    cache[result.key] = {std::move(result.image), result.generation, result.cost, use_clock,
                         result.provisional};
}

bool TileCanvas::is_current(const CachedTile& tile) const {
    return tile.generation == content_generation &&
           (!tile.provisional || (source && source->provisional()));
}

bool TileCanvas::take_results() {
    std::vector<TileResult> got = results->take_all();
    for (TileResult& r : got) handle_tile_result(std::move(r));
    return !got.empty();
}

bool TileCanvas::take_results_shown() {
    std::vector<TileResult> got = results->take_all();
    if (got.empty()) return false;
    // While the view is not whole every result repaints: a tile rendered off screen may have
    // made the level tiles a visible one needs, which the frame's refill then finishes at once.
    bool shown = !last_complete_ || !last_covered_ || last_generation_ != content_generation;
    if (!shown) {
        std::unordered_set<TileKey, TileKeyHash> visible(
            last_order_.begin(), last_order_.begin() + std::ptrdiff_t(last_visible_));
        for (const TileResult& r : got) shown = shown || visible.count(r.key) != 0;
    }
    for (TileResult& r : got) handle_tile_result(std::move(r));
    // The view is whole: the ring around it and the coarser level fill behind the screen, a
    // burst at a time.
    if (!shown) issue_requests(last_order_, last_visible_);
    return shown;
}

bool TileCanvas::refill_ready_tiles(const TileKey* keys, std::size_t count) {
    if (!source || !maker) return false;
    std::vector<TileRequest> reqs;
    for (std::size_t i = 0; i < count && reqs.size() < most_refill_tiles; ++i) {
        const TileKey& key = keys[i];
        if (auto it = cache.find(key); it != cache.end() && is_current(it->second)) continue;
        TileRequest r{tile_matrix(key, tile_side), key, content_generation, tile_side, 0};
        if (source->ready(r)) reqs.push_back(r);
    }
    if (reqs.empty()) return false;
    // A request still out for one of them would only bring the same picture again.
    for (const TileRequest& r : reqs)
        if (auto it = pending.find(r.key); it != pending.end()) {
            it->second.cancel->store(true, std::memory_order_relaxed);
            pending.erase(it);
        }
    return render_now(reqs, false);
}

bool TileCanvas::render_now(const std::vector<TileRequest>& reqs, bool first_looks) {
    const std::size_t want = std::size_t(tile_side) * tile_side * 4;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> shown(reqs.size());
    for (std::size_t i = 0; i < reqs.size(); ++i) shown[i] = shown_size(reqs[i].key);
    // A helper may finish after the frame: the job holds copies of all it reads.
    std::vector<SharedTileImage> images = make_side_by_side(
        reqs.size(),
        [src = source, make = maker, reqs, shown = std::move(shown), side = tile_side, want,
         first_looks](std::size_t i) -> SharedTileImage {
            std::optional<TileBuffer> buf =
                first_looks ? src->first_look(reqs[i]) : src->render_tile(reqs[i], {});
            if (!buf || buf->width != side || buf->height != side || buf->bytes.size() != want)
                return nullptr;
            return make->make_shown_image(std::move(buf->bytes), side, side, shown[i].first,
                                          shown[i].second);
        });
    bool any = false;
    for (std::size_t i = 0; i < reqs.size(); ++i) {
        if (!images[i]) continue;
        any = true;
        handle_tile_result({std::move(images[i]), want, 0, reqs[i].key, content_generation,
                            first_looks || source->provisional()});
    }
    return any;
}

bool TileCanvas::draw_first_looks(const TileKey* keys, std::size_t count) {
    if (!source || !maker || !post_) return false;
    std::vector<TileRequest> reqs;
    for (std::size_t i = 0; i < count; ++i) {
        if (auto it = cache.find(keys[i]);
            it != cache.end() && it->second.generation == content_generation)
            continue;
        reqs.push_back(
            {tile_matrix(keys[i], tile_side), keys[i], content_generation, tile_side, 0});
    }
    if (reqs.empty()) return false;
    const auto began = std::chrono::steady_clock::now();
    if (!source->prepare_first_look()) return false;
    if (on_step) on_step("first-look-picture", began, 0);
    const auto drawn = std::chrono::steady_clock::now();
    const bool any = render_now(reqs, true);
    if (on_step) on_step("first-look-tiles", drawn, reqs.size());
    return any;
}

void TileCanvas::ask_for_help(std::size_t helpers, const std::function<void()>& help) {
    // Each post wakes a render thread, and on a busy machine a woken thread may take this
    // thread's processor: one call posts every copy and wakes their threads at once.
    if (post_help_) return post_help_(helpers, help);
    for (std::size_t h = 0; h < helpers; ++h) (post_ahead_ ? post_ahead_ : post_)(help);
}

void TileCanvas::render_side_by_side(std::size_t n, const std::function<void(std::size_t)>& job) {
    const std::size_t helpers = post_ ? std::min(pool_threads_, n > 0 ? n - 1 : 0) : 0;
    if (helpers == 0) {
        for (std::size_t i = 0; i < n; ++i) job(i);
        return;
    }
    // Jobs are taken one at a time by this thread and by helpers on the render pool, so a
    // helper stuck behind queued tile requests only means this thread does more of them. A
    // helper that starts after the last job finds nothing and never touches `job`.
    struct Shared {
        std::atomic<std::size_t> next{0};
        std::mutex m;
        std::condition_variable cv;
        std::size_t done = 0;
    };
    auto shared = std::make_shared<Shared>();
    auto work = [shared, n, &job] {
        std::size_t finished = 0;
        for (std::size_t i; (i = shared->next.fetch_add(1)) < n; ++finished) job(i);
        if (finished == 0) return;
        std::lock_guard g(shared->m);
        shared->done += finished;
        if (shared->done == n) shared->cv.notify_all();
    };
    // The frame waits for its helpers: they go ahead of the queued tile requests when the pool
    // lets them.
    ask_for_help(helpers, work);
    work();
    std::unique_lock g(shared->m);
    shared->cv.wait(g, [&] { return shared->done == n; });
}

std::vector<SharedTileImage> TileCanvas::make_side_by_side(
    std::size_t n, std::function<SharedTileImage(std::size_t)> job) {
    std::vector<SharedTileImage> out(n);
    const std::size_t helpers = post_ ? std::min(pool_threads_, n > 0 ? n - 1 : 0) : 0;
    if (helpers == 0) {
        for (std::size_t i = 0; i < n; ++i) out[i] = job(i);
        return out;
    }
    // A helper pushed off its core would hold the frame back: once every job is taken, this
    // thread makes those still unfinished itself and the helper's late image is dropped. The
    // helpers reach nothing but this state, which outlives the call.
    enum : std::uint8_t { open, claimed, stored };
    struct Shared {
        Shared(std::size_t n, std::function<SharedTileImage(std::size_t)> j)
            : job(std::move(j)), slots(n), images(n) {}
        std::function<SharedTileImage(std::size_t)> job;
        std::atomic<std::size_t> next{0};
        std::vector<std::atomic<std::uint8_t>> slots;
        std::vector<SharedTileImage> images;  // a helper's, written by it only once claimed
    };
    auto shared = std::make_shared<Shared>(n, std::move(job));
    auto help = [shared, n] {
        for (std::size_t i; (i = shared->next.fetch_add(1)) < n;) {
            SharedTileImage image = shared->job(i);
            std::uint8_t was = open;
            if (!shared->slots[i].compare_exchange_strong(was, claimed, std::memory_order_acq_rel))
                continue;
            shared->images[i] = std::move(image);
            shared->slots[i].store(stored, std::memory_order_release);
        }
    };
    ask_for_help(helpers, help);
    std::vector<char> mine(n, 0);
    for (std::size_t i; (i = shared->next.fetch_add(1)) < n;) {
        out[i] = shared->job(i);
        mine[i] = 1;
    }
    // The jobs taken last have the most left to do; by the time this thread reaches the earlier
    // ones they have most likely come in.
    for (std::size_t i = n; i-- > 0;) {
        if (mine[i] || shared->slots[i].load(std::memory_order_acquire) == stored) continue;
        out[i] = shared->job(i);
        mine[i] = 1;
        // A helper that claimed it meanwhile made the same image; this one is kept either way.
        std::uint8_t was = open;
        shared->slots[i].compare_exchange_strong(was, claimed, std::memory_order_acq_rel);
    }
    for (std::size_t i = 0; i < n; ++i)
        if (!mine[i]) out[i] = std::move(shared->images[i]);
    return out;
}

void TileCanvas::drop_all_tiles() {
    drop_live_tiles();
    for (auto& [key, req] : pending) req.cancel->store(true, std::memory_order_relaxed);
    pending.clear();
    for (auto& [key, tile] : cache) retire(std::move(tile.image));
    cache.clear();
    cache_bytes = 0;
}

}  // namespace canvas::view
