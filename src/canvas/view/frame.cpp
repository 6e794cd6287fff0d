// The frame: which tiles a view wants, in which order, and what is painted while they are on
// their way (the draw lists, the fallback levels and the live tiles of a stroke); the view's
// animation and its size.
#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <memory>
#include <tuple>
#include <utility>

#include "canvas/view/tile_canvas.h"

namespace canvas::view {

namespace {

constexpr double range_min = -1'073'741'824.0;
constexpr double range_max = 1'073'741'823.0;

std::int32_t clamp_index(double v) {
    if (std::isnan(v)) return 0;
    return std::int32_t(std::clamp(v, range_min, range_max));
}

bool same_rotation(double a, double b) {
    return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

double nearest(double v) {
    return std::round(v);  // halves away from zero
}

// The box of level space around a picture box: 2^level * R(rotation) * corners.
Box level_box(const Box& b, std::int32_t level, double rotation) {
    const double k = std::ldexp(1.0, level);
    const double cs = k * std::cos(rotation), sn = k * std::sin(rotation);
    const Point pts[4] = {
        {b.left, b.top}, {b.right, b.top}, {b.left, b.bottom}, {b.right, b.bottom}};
    Box out{std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity(),
            -std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()};
    for (const Point& p : pts) {
        const double x = p.x * cs - p.y * sn, y = p.x * sn + p.y * cs;
        out.left = std::min(out.left, x);
        out.top = std::min(out.top, y);
        out.right = std::max(out.right, x);
        out.bottom = std::max(out.bottom, y);
    }
    return out;
}

// Tile columns and rows under a level-space box; none when empty or not finite.
std::optional<TileRange> range_of(const Box& b, double n) {
    if (!(b.right > b.left) || !(b.bottom > b.top) || !std::isfinite(b.left) ||
        !std::isfinite(b.top))
        return std::nullopt;
    TileRange r;
    r.col0 = clamp_index(std::floor(b.left / n));
    r.row0 = clamp_index(std::floor(b.top / n));
    r.col1 = std::max(clamp_index(std::ceil(b.right / n) - 1), r.col0);
    r.row1 = std::max(clamp_index(std::ceil(b.bottom / n) - 1), r.row0);
    return r;
}

Box intersect(const Box& a, const Box& b) {
    return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
            std::min(a.bottom, b.bottom)};
}

std::int32_t sat_add(std::int32_t v, std::int32_t d) {
    return std::int32_t(std::clamp<std::int64_t>(std::int64_t(v) + d,
                                                 std::numeric_limits<std::int32_t>::min(),
                                                 std::numeric_limits<std::int32_t>::max()));
}

double seconds(std::uint64_t s, std::uint32_t ns) {
    return double(s) + double(ns) / 1e9;
}

// Progress along a cubic Bezier timing curve at time fraction t.
double eased(const Easing& e, double t) {
    auto bx = [&](double u) {
        const double v = 1 - u;
        return 3 * v * v * u * e.x1 + 3 * v * u * u * e.x2 + u * u * u;
    };
    auto by = [&](double u) {
        const double v = 1 - u;
        return 3 * v * v * u * e.y1 + 3 * v * u * u * e.y2 + u * u * u;
    };
    double u = t;
    for (int i = 0; i < 8; ++i) {
        const double v = 1 - u;
        const double slope = 3 * v * v * e.x1 + 6 * v * u * (e.x2 - e.x1) + 3 * u * u * (1 - e.x2);
        if (std::abs(slope) < 1e-6) break;
        u = std::clamp(u - (bx(u) - t) / slope, 0.0, 1.0);
    }
    double lo = 0, hi = 1;
    for (int i = 0; i < 30; ++i) {
        const double x = bx(u);
        if (std::abs(x - t) < 1e-7) break;
        if (x < t)
            lo = u;
        else
            hi = u;
        u = (lo + hi) / 2;
    }
    return by(u);
}

double wrap_angle(double a) {
    a = std::fmod(a, two_pi);
    if (a < 0) a += two_pi;
    if (a > pi) a -= two_pi;
    return a;
}

// Moves the view, and an animation under way with it, by (dx, dy) screen points.
void pan_by(CanvasViewState& view, double dx, double dy) {
    view.transform.pan_x += dx;
    view.transform.pan_y += dy;
    if (view.animation.kind != ViewAnimationKind::idle) {
        view.animation.from.pan_x += dx;
        view.animation.from.pan_y += dy;
        view.animation.to.pan_x += dx;
        view.animation.to.pan_y += dy;
    }
}

}  // namespace

std::pair<std::uint32_t, std::uint32_t> TileCanvas::shown_size(const TileKey& key) const {
    if (key.level != frame_level() || !same_rotation(key.rotation, view.transform.rotation))
        return {0, 0};
    // The ring around the view may never be drawn: its copies wait until it is.
    if (const std::optional<TileRange> vis = visible_tile_range(key.level);
        !vis || !vis->contains(key.col, key.row))
        return {0, 0};
    const Box r = tile_rect(key.level, key.col, key.row);
    const double f = view.scale_factor, w = (r.right - r.left) * f, h = (r.bottom - r.top) * f;
    if (!(w >= 1 && w <= 4 * tile_side && h >= 1 && h <= 4 * tile_side)) return {0, 0};
    return {std::uint32_t(std::lround(w)), std::uint32_t(std::lround(h))};
}

bool TileCanvas::hidden_by_level(const Box& r, std::int32_t level, const TileRange& vis,
                                 bool current_only) const {
    const ViewTransform& t = view.transform;
    const double side = t.zoom / std::ldexp(1.0, level) * tile_side;
    const double x0 = std::max(r.left, 0.0), x1 = std::min(r.right, view.view_width);
    const double y0 = std::max(r.top, 0.0), y1 = std::min(r.bottom, view.view_height);
    if (!(side > 0) || !(x1 > x0) || !(y1 > y0)) return false;
    const double c0 = std::floor((x0 - t.pan_x) / side), c1 = std::ceil((x1 - t.pan_x) / side);
    const double r0 = std::floor((y0 - t.pan_y) / side), r1 = std::ceil((y1 - t.pan_y) / side);
    if (!(c0 >= vis.col0 && c1 - 1 <= vis.col1 && r0 >= vis.row0 && r1 - 1 <= vis.row1 && c1 > c0 &&
          r1 > r0))
        return false;
    // The tiles are drawn at edges snapped to device pixels: those decide.
    const Box first = tile_rect(level, std::int32_t(c0), std::int32_t(r0));
    const Box last = tile_rect(level, std::int32_t(c1) - 1, std::int32_t(r1) - 1);
    if (first.left > x0 || first.top > y0 || last.right < x1 || last.bottom < y1) return false;
    for (std::int32_t row = std::int32_t(r0); row < std::int32_t(r1); ++row)
        for (std::int32_t col = std::int32_t(c0); col < std::int32_t(c1); ++col) {
            auto it = cache.find({t.rotation, level, col, row});
            if (it == cache.end() || !it->second.image ||
                (current_only && it->second.generation != content_generation))
                return false;
        }
    return true;
}

void TileCanvas::add_fallbacks(std::int32_t level, CanvasFrame& frame) const {
    const double theta = view.transform.rotation;
    const double w = view.view_width, h = view.view_height;
    struct Fallback {
        bool current;
        TileKey key;
        SharedTileImage image;
    };
    std::vector<Fallback> fb;
    for (const auto& [key, tile] : cache) {
        const std::int64_t dl = std::abs(std::int64_t(key.level) - level);
        if (!same_rotation(key.rotation, theta) || dl < 1 || dl > 6) continue;
        fb.push_back({tile.generation == content_generation, key, tile.image});
    }
    std::sort(fb.begin(), fb.end(), [](const Fallback& a, const Fallback& b) {
        if (a.current != b.current) return !a.current;
        if (a.key.level != b.key.level) return a.key.level < b.key.level;
        if (a.key.col != b.key.col) return a.key.col < b.key.col;
        return a.key.row < b.key.row;
    });
    const std::optional<TileRange> vis = visible_tile_range(level);
    // The finer levels of stand-ins between one of a coarser level and the frame's own, which
    // are drawn over it: where they cover it whole, it would never be seen, and a screenful of
    // each level's stand-ins drawn enlarged, one over the other, cost several frames a paint.
    std::vector<std::optional<TileRange>> finer(6);
    for (std::int32_t m = 1; m <= 6; ++m)
        if (level - m >= -20) finer[std::size_t(m - 1)] = visible_tile_range(level - m);
    const auto under_finer = [&](const Box& r, const Fallback& f) {
        for (std::int32_t m = f.key.level + 1; m < level; ++m) {
            const std::optional<TileRange>& range = finer[std::size_t(level - m - 1)];
            // Drawn after it: a current stand-in goes over stale ones of every level.
            if (range && hidden_by_level(r, m, *range, f.current)) return true;
        }
        return false;
    };
    for (Fallback& f : fb) {
        const Box r = tile_rect(f.key.level, f.key.col, f.key.row);
        if (!(r.left < w && r.right > 0 && r.top < h && r.bottom > 0) ||
            (vis && hidden_by_level(r, level, *vis)) || under_finer(r, f))
            continue;
        if (f.current) frame.newest_generation = content_generation;
        frame.draws.push_back({r, std::move(f.image)});
    }
}

std::int32_t TileCanvas::frame_level() const {
    const double l = std::ceil(std::log2(view.transform.zoom * view.scale_factor) - 0.01);
    if (std::isnan(l)) return 0;
    return std::int32_t(std::clamp(l, -20.0, 12.0));
}

std::uint32_t TileCanvas::shown_mip_level() const {
    const std::int32_t l = frame_level();
    return l < 0 ? std::uint32_t(-l) : 0;
}

std::optional<TileRange> TileCanvas::visible_tile_range(std::int32_t level) const {
    const ViewTransform& t = view.transform;
    const double d = t.zoom / std::ldexp(1.0, level);
    double x0 = -t.pan_x / d, x1 = (view.view_width - t.pan_x) / d;
    double y0 = -t.pan_y / d, y1 = (view.view_height - t.pan_y) / d;
    if (x0 > x1) std::swap(x0, x1);
    if (y0 > y1) std::swap(y0, y1);
    Box b{x0, y0, x1, y1};
    if (picture_area) b = intersect(b, level_box(*picture_area, level, t.rotation));
    std::optional<TileRange> r = range_of(b, tile_side);
    if (r && r->count() > most_range_tiles) return std::nullopt;
    return r;
}

Box TileCanvas::tile_rect(std::int32_t level, std::int32_t col, std::int32_t row) const {
    const ViewTransform& t = view.transform;
    const double s = t.zoom / std::ldexp(1.0, level) * tile_side;
    const double f = view.scale_factor;
    double x0 = nearest((s * col + t.pan_x) * f) / f,
           x1 = nearest((s * (col + 1.0) + t.pan_x) * f) / f;
    double y0 = nearest((s * row + t.pan_y) * f) / f,
           y1 = nearest((s * (row + 1.0) + t.pan_y) * f) / f;
    if (x0 > x1) std::swap(x0, x1);
    if (y0 > y1) std::swap(y0, y1);
    return {x0, y0, x1, y1};
}

void TileCanvas::take_bounds(double window_scale_factor) {
    const double f = window_scale_factor > 0 && std::isnormal(window_scale_factor) &&
                             std::isfinite(window_scale_factor)
                         ? window_scale_factor
                         : 1.0;
    double w = view.view_width, h = view.view_height;
    if (bounds && *bounds) {
        w = std::max(double((*bounds)->width), 1.0);
        h = std::max(double((*bounds)->height), 1.0);
        if (std::isnan(w)) w = 1;
        if (std::isnan(h)) h = 1;
    }
    if (w == view.view_width && h == view.view_height && f == view.scale_factor) return;
    // The picture point in the middle of the view stays there.
    const double dx = (w - view.view_width) / 2, dy = (h - view.view_height) / 2;
    pan_by(view, dx, dy);
    view.view_width = w;
    view.view_height = h;
    view.scale_factor = f;
}

void TileCanvas::step_animation(MonoTime now, bool& another) {
    ViewAnimation& a = view.animation;
    if (a.kind == ViewAnimationKind::idle) return;
    MonoDuration elapsed{};
    if (now > a.start) {
        std::uint64_t s = now.seconds - a.start.seconds;
        std::int64_t ns = std::int64_t(now.nanos) - std::int64_t(a.start.nanos);
        if (ns < 0) {
            ns += 1'000'000'000;
            --s;
        }
        elapsed = {s, std::uint32_t(ns)};
    }
    if (elapsed >= a.duration) {
        view.transform = a.to;
        a.kind = ViewAnimationKind::idle;
        return;
    }
    const double dur = seconds(a.duration.seconds, a.duration.nanos);
    const double t = std::min(seconds(elapsed.seconds, elapsed.nanos) / dur, 1.0);
    const double e = eased(a.easing, t);
    const double z =
        std::exp(std::log(a.from.zoom) + e * (std::log(a.to.zoom) - std::log(a.from.zoom)));
    const double delta = wrap_angle(a.to.rotation - a.from.rotation);
    const double rot = wrap_angle(a.from.rotation + e * delta);
    Point c, p;
    if (a.kind == ViewAnimationKind::about_anchor) {
        c = a.anchor;
        p = view_matrix(a.from).inverse().apply(c);
    } else {
        c = {view.view_width / 2, view.view_height / 2};
        const Point pf = view_matrix(a.from).inverse().apply(c);
        const Point pt = view_matrix(a.to).inverse().apply(c);
        p = {pf.x + e * (pt.x - pf.x), pf.y + e * (pt.y - pf.y)};
    }
    const double cs = std::cos(rot), sn = std::sin(rot);
    view.transform = {c.x - z * (p.x * cs - p.y * sn), c.y - z * (p.x * sn + p.y * cs), z, rot};
    another = true;
}

// The tiles a frame wants, in the order they are wanted: the visible ones nearest the middle
// first (the first `visible_count`), then the ring around them for panning, then the coarser
// level for zooming out.
std::vector<TileKey> TileCanvas::tile_order(std::int32_t level, std::size_t& visible_count) const {
    const ViewTransform& t = view.transform;
    const double theta = t.rotation;
    const double n = tile_side;
    const double w = view.view_width, h = view.view_height;
    const double s_l = t.zoom / std::ldexp(1.0, level);

    std::vector<TileKey> order;
    const std::optional<TileRange> vis = visible_tile_range(level);
    visible_count = 0;
    if (vis) {
        struct Near {
            double dist;
            TileKey key;
        };
        std::vector<Near> near;
        near.reserve(std::size_t(vis->count()));
        for (std::int32_t r = vis->row0; r <= vis->row1; ++r)
            for (std::int32_t c = vis->col0; c <= vis->col1; ++c)
                near.push_back({std::hypot(s_l * n * (c + 0.5) + t.pan_x - w / 2,
                                           s_l * n * (r + 0.5) + t.pan_y - h / 2),
                                {theta, level, c, r}});
        std::stable_sort(near.begin(), near.end(),
                         [](const Near& a, const Near& b) { return a.dist < b.dist; });
        for (const Near& x : near) order.push_back(x.key);
        visible_count = order.size();

        TileRange ring{sat_add(vis->col0, -1), sat_add(vis->col1, 1), sat_add(vis->row0, -1),
                       sat_add(vis->row1, 1)};
        bool ring_ok = true;
        if (picture_area) {
            const std::optional<TileRange> area =
                range_of(level_box(*picture_area, level, theta), n);
            if (!area) {
                ring_ok = false;
            } else {
                ring = {std::max(ring.col0, area->col0), std::min(ring.col1, area->col1),
                        std::max(ring.row0, area->row0), std::min(ring.row1, area->row1)};
                ring_ok = ring.col0 <= ring.col1 && ring.row0 <= ring.row1;
            }
        }
        if (ring_ok && ring.count() <= most_range_tiles)
            for (std::int32_t r = ring.row0; r <= ring.row1; ++r)
                for (std::int32_t c = ring.col0; c <= ring.col1; ++c)
                    if (!vis->contains(c, r)) order.push_back({theta, level, c, r});
        if (level > -20)
            if (const std::optional<TileRange> coarse = visible_tile_range(level - 1))
                for (std::int32_t r = coarse->row0; r <= coarse->row1; ++r)
                    for (std::int32_t c = coarse->col0; c <= coarse->col1; ++c)
                        order.push_back({theta, level - 1, c, r});
    }
    return order;
}

CanvasFrame TileCanvas::prepare_frame(double window_scale_factor, MonoTime now) {
    CanvasFrame frame;
    take_bounds(window_scale_factor);
    step_animation(now, frame.wants_another_frame);
    take_results();

    const std::int32_t level = frame_level();
    const double theta = view.transform.rotation;
    std::size_t visible_count = 0;
    std::vector<TileKey> order = tile_order(level, visible_count);

    auto not_current = [&] {
        std::size_t n = 0;
        for (std::size_t i = 0; i < visible_count; ++i) {
            auto it = cache.find(order[i]);
            n += it == cache.end() || it->second.generation != content_generation ||
                 it->second.provisional;
        }
        return n;
    };
    const std::size_t wanted_before = not_current();
    bool complete = wanted_before == 0;
    // Cancelled first, so that the pool's threads are free to help with the refill.
    cancel_unwanted_requests(order);
    // A switched-back tab, a turned view or a dismissed preview whose pictures the source holds
    // already is shown whole in this very frame, never as the backdrop or the old tiles.
    auto began = std::chrono::steady_clock::now();
    if (!complete && refill_ready_tiles(order.data(), visible_count)) {
        const std::size_t wanted = not_current();
        complete = wanted == 0;
        if (on_step) on_step("refill", began, wanted_before - wanted);
    }
    // A change of the whole picture shows in this frame at the level it is seen, while its
    // full-resolution tiles are asked for below.
    if (!complete) draw_first_looks(order.data(), visible_count);
    began = std::chrono::steady_clock::now();
    const std::size_t asked = pending.size();
    issue_requests(order, visible_count);
    if (on_step && pending.size() > asked) on_step("requests", began, pending.size() - asked);

    std::vector<TileDraw>& draws = frame.draws;
    // Every visible tile with a picture at this level, current or not yet (first looks, the
    // picture before a change), covers the view: a tile of another level drawn under it would
    // never be seen, and a screenful of them drawn scaled costs more than the frame.
    bool covered = true;
    for (std::size_t i = 0; i < visible_count && covered; ++i) {
        auto it = cache.find(order[i]);
        covered = it != cache.end() && it->second.image;
    }
    if (!complete && !covered && !cache.empty()) add_fallbacks(level, frame);
    // Live tiles: sealed ones give way to the cache; dirty ones get a fresh image.
    for (auto it = live.begin(); it != live.end();) {
        const LiveTile& lt = it->second;
        bool drop = false;
        if (lt.seal) {
            auto c = cache.find(it->first);
            drop = !same_rotation(it->first.rotation, theta) ||
                   (c != cache.end() && c->second.generation >= *lt.seal) ||
                   (it->first.level != level && complete);
        }
        if (drop) {
            retire(it->second.image);
            it = live.erase(it);
        } else {
            ++it;
        }
    }
    // A cached tile under a live tile the stroke covers whole is not drawn, for nothing of it
    // would show; a live tile it reaches nowhere is not drawn either.
    for (std::size_t i = 0; i < visible_count; ++i) {
        ++use_clock;
        auto it = cache.find(order[i]);
        if (it == cache.end()) continue;
        it->second.last_use = use_clock;
        if (!it->second.image) continue;
        frame.newest_generation = std::max(frame.newest_generation, it->second.generation);
        if (auto l = live.find(order[i]); l != live.end() && l->second.opaque && l->second.image)
            continue;
        draws.push_back({tile_rect(level, order[i].col, order[i].row), it->second.image});
    }
    std::vector<std::pair<TileKey, SharedTileImage>> lives;
    bool any_live = false;
    for (auto& [key, lt] : live) {
        if (lt.dirty) {
            lt.dirty = false;
            retire(std::exchange(lt.image, maker->make_image(lt.pixels, lt.width, lt.height)));
        }
        if (!same_rotation(key.rotation, theta) || !lt.image) continue;
        any_live = true;
        if (!lt.clear) lives.emplace_back(key, lt.image);
    }
    std::sort(lives.begin(), lives.end(), [](const auto& a, const auto& b) {
        if (a.first.level != b.first.level) return a.first.level < b.first.level;
        if (a.first.col != b.first.col) return a.first.col < b.first.col;
        return a.first.row < b.first.row;
    });
    for (auto& [key, img] : lives) draws.push_back({tile_rect(key.level, key.col, key.row), img});
    if (any_live) frame.live_epoch = live_epoch;

    if (on_step && !complete)
        on_step("incomplete", std::chrono::steady_clock::now(), not_current());
    // Images leave here: Qt frees an image's pixels when the last QImage goes, so releasing
    // them is dropping the references on the UI thread.
    retired.clear();
    last_order_ = std::move(order);
    last_visible_ = visible_count;
    last_covered_ = covered;
    last_generation_ = content_generation;
    last_complete_ = complete;
    ++frames_;
    frame.bounds = bounds;
    return frame;
}

bool TileCanvas::refresh_live_tiles(const Box& changed, const LiveTileRenderer& renderer) {
    if (!(changed.right > changed.left) || !(changed.bottom > changed.top)) return true;
    const std::int32_t level = frame_level();
    const double theta = view.transform.rotation;
    Box b = level_box(changed, level, theta);
    if (picture_area) b = intersect(b, level_box(*picture_area, level, theta));
    const std::optional<TileRange> r = range_of(b, tile_side);
    if (!r) return true;
    if (r->count() > live_tile_limit) return false;
    // The tiles that get a live tile: those that have one, and new ones while there is room.
    std::vector<TileRequest> reqs;
    std::size_t room = live_tile_limit - std::min(live.size(), live_tile_limit);
    bool whole = true;
    for (std::int32_t row = r->row0; row <= r->row1; ++row)
        for (std::int32_t col = r->col0; col <= r->col1; ++col) {
            const TileKey key{theta, level, col, row};
            if (!live.count(key)) {
                if (room == 0) {
                    whole = false;
                    continue;
                }
                --room;
            }
            reqs.push_back({tile_matrix(key, tile_side), key, content_generation, tile_side, 0});
        }
    std::vector<std::optional<TileBuffer>> bufs(reqs.size());
    if (!reqs.empty()) ++live_epoch;
    // Each tile's image is made beside its render, with its copy at the size it is shown, so
    // that the frame that shows the stroke copies and resamples none of them on the UI thread.
    const std::size_t want = std::size_t(tile_side) * tile_side * 4;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> shown(reqs.size());
    for (std::size_t i = 0; i < reqs.size(); ++i) shown[i] = shown_size(reqs[i].key);
    std::vector<SharedTileImage> images(reqs.size());
    const std::shared_ptr<const TileImageMaker> make = maker;
    // Whether each holds no pixel of the stroke, or the stroke in every pixel.
    std::vector<std::pair<bool, bool>> clear_opaque(reqs.size(), {false, false});
    render_side_by_side(reqs.size(), [&](std::size_t i) {
        bufs[i] = renderer(reqs[i]);
        if (!bufs[i] || bufs[i]->bytes.size() != want) return;
        const std::uint8_t* p = bufs[i]->bytes.data();
        std::uint8_t lowest = 255, highest = 0;
        for (std::size_t k = 3; k < want; k += 4) {
            lowest = std::min(lowest, p[k]);
            highest = std::max(highest, p[k]);
        }
        clear_opaque[i] = {highest == 0, lowest == 255};
        if (make)
            images[i] = make->make_shown_image(bufs[i]->bytes, tile_side, tile_side, shown[i].first,
                                               shown[i].second);
    });
    for (std::size_t i = 0; i < reqs.size(); ++i) {
        auto it = live.find(reqs[i].key);
        if (bufs[i] && bufs[i]->bytes.empty()) {
            // Left as it was; a tile the canvas no longer holds leaves the stroke not whole.
            if (it == live.end()) whole = false;
            continue;
        }
        if (it == live.end()) {
            LiveTile lt;
            lt.pixels.assign(want, 0);
            lt.width = lt.height = tile_side;
            it = live.emplace(reqs[i].key, std::move(lt)).first;
        }
        LiveTile& lt = it->second;
        lt.seal.reset();
        if (bufs[i] && bufs[i]->bytes.size() == lt.pixels.size()) {
            lt.pixels = std::move(bufs[i]->bytes);
            std::tie(lt.clear, lt.opaque) = clear_opaque[i];
        }
        if (images[i]) {
            retire(std::exchange(lt.image, std::move(images[i])));
            lt.dirty = false;
        } else {
            lt.dirty = true;
        }
    }
    return whole;
}

std::vector<TileKey> TileCanvas::live_keys_near(Point picture_point) const {
    std::vector<TileKey> keys;
    const std::int32_t level = frame_level();
    const std::optional<TileRange> r = visible_tile_range(level);
    if (!r || !std::isfinite(picture_point.x) || !std::isfinite(picture_point.y)) return keys;
    const double theta = view.transform.rotation;
    const Box at = level_box({picture_point.x, picture_point.y, picture_point.x, picture_point.y},
                             level, theta);
    std::vector<std::pair<double, TileKey>> by_distance;
    for (std::int32_t row = r->row0; row <= r->row1; ++row)
        for (std::int32_t col = r->col0; col <= r->col1; ++col) {
            const double dx = (col + 0.5) * tile_side - at.left;
            const double dy = (row + 0.5) * tile_side - at.top;
            by_distance.push_back({dx * dx + dy * dy, TileKey{theta, level, col, row}});
        }
    std::sort(by_distance.begin(), by_distance.end(), [](const auto& a, const auto& b) {
        if (a.first != b.first) return a.first < b.first;
        return a.second.row != b.second.row ? a.second.row < b.second.row
                                            : a.second.col < b.second.col;
    });
    for (std::size_t i = 0; i < by_distance.size() && i < live_tile_limit; ++i)
        keys.push_back(by_distance[i].second);
    return keys;
}

void TileCanvas::seal_live_tiles(std::uint64_t generation) {
    for (auto& [key, lt] : live)
        if (!lt.seal) lt.seal = generation;
}

void TileCanvas::drop_live_tiles() {
    for (auto& [key, lt] : live) retire(std::move(lt.image));
    live.clear();
}

void TileCanvas::fit_first(double width, double height, double scale_factor, double picture_width,
                           double picture_height) {
    const double w = std::isnan(width) ? 1 : std::max(width, 1.0);
    const double h = std::isnan(height) ? 1 : std::max(height, 1.0);
    const double dx = (w - view.view_width) / 2, dy = (h - view.view_height) / 2;
    pan_by(view, dx, dy);
    view.view_width = w;
    view.view_height = h;
    view.scale_factor =
        scale_factor > 0 && std::isnormal(scale_factor) && std::isfinite(scale_factor)
            ? scale_factor
            : 1.0;
    fit_to_view({0, 0, picture_width, picture_height}, 56, std::nullopt);
    if (view.transform.zoom > 1)
        change_view(zoom_about_point(1, w / 2, h / 2), std::nullopt, std::nullopt);
}

void TileCanvas::center_on_picture_point(double x, double y) {
    const ViewTransform& t = view.transform;
    const double cs = std::cos(t.rotation), sn = std::sin(t.rotation);
    const double px = view.view_width / 2 - t.zoom * (x * cs - y * sn);
    const double py = view.view_height / 2 - t.zoom * (x * sn + y * cs);
    view.animation.kind = ViewAnimationKind::idle;
    if (std::isfinite(px) && std::isfinite(py)) {
        view.transform.pan_x = px;
        view.transform.pan_y = py;
    }
}

}  // namespace canvas::view
