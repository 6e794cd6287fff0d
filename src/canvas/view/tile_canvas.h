#pragma once
// The canvas entity: its view operations, its tile cache and its frames.
//
// View operations: mapping between view and picture points, zooming about a
// point, zoom steps through the presets, turning, fitting a rectangle into the view, and the
// picture footprint of a canvas tile. They run on the UI thread, allocate nothing and never
// fail: an unusable input leaves the view as it is.
#include <chrono>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "canvas/view/tiles.h"
#include "canvas/view/view_state.h"

namespace canvas::view {

// Affine of level-space tile coordinates: 2^level * R(rotation) * p - (N c, N r).
Affine tile_matrix(const TileKey& key, std::uint32_t tile_side);

// The canvas element's place in the window, logical pixels; written by the element when it is
// laid out, read by every frame.
struct CanvasBounds {
    float x = 0, y = 0, width = 0, height = 0;
    friend bool operator==(const CanvasBounds&, const CanvasBounds&) = default;
};
using BoundsCell = std::shared_ptr<std::optional<CanvasBounds>>;

struct CachedTile {
    SharedTileImage image;
    std::uint64_t generation = 0;
    std::uint64_t cost = 0;
    std::uint64_t last_use = 0;
    // A first look of its generation: drawn, but the tile's own picture is still wanted.
    bool provisional = false;
};
struct PendingTile {
    std::shared_ptr<std::atomic<bool>> cancel;
    std::uint64_t number = 0;
    std::uint64_t generation = 0;
};
struct LiveTile {
    std::optional<std::uint64_t> seal;  // none while its stroke goes on
    std::vector<std::uint8_t> pixels;
    std::uint32_t width = 0, height = 0;
    SharedTileImage image;
    bool dirty = false;
    // No pixel of the stroke (not drawn), or the stroke whole in every pixel (the cached tile
    // under it is not drawn).
    bool clear = false, opaque = false;
};

// Columns and rows, inclusive; never empty.
struct TileRange {
    std::int32_t col0 = 0, col1 = 0, row0 = 0, row1 = 0;
    std::uint64_t count() const {
        return std::uint64_t(std::int64_t(col1) - col0 + 1) *
               std::uint64_t(std::int64_t(row1) - row0 + 1);
    }
    bool contains(std::int32_t c, std::int32_t r) const {
        return c >= col0 && c <= col1 && r >= row0 && r <= row1;
    }
};

// One image of a frame at its place: logical pixels from the element's top-left corner.
struct TileDraw {
    Box rect;
    SharedTileImage image;
};
struct CanvasFrame {
    std::vector<TileDraw> draws;  // in paint order
    BoundsCell bounds;
    bool wants_another_frame = false;  // an animation runs
    // What the frame shows of the picture's changes: the newest generation among the cached
    // tiles it draws, and the live-tile epoch when it draws live tiles (0 when none).
    std::uint64_t newest_generation = 0;
    std::uint64_t live_epoch = 0;
};

// Renders one tile of a stroke on the spot (the live tiles). A buffer of no bytes for a tile
// that has a live tile: it stays as it was.
using LiveTileRenderer = std::function<std::optional<TileBuffer>(const TileRequest&)>;

class TileCanvas {
  public:
    static constexpr std::uint32_t default_tile_side = 256;
    // The angle of one Rotate Left or Rotate Right.
    static constexpr double turn_step_angle = pi / 8;

    static constexpr std::uint64_t default_cache_budget = 512ull << 20;
    static constexpr std::size_t live_tile_limit = 64;
    static constexpr std::uint64_t most_range_tiles = 16'384;
    // Visible tiles a frame renders on the spot when its source has their pictures made.
    static constexpr std::size_t most_refill_tiles = 96;

    TileCanvas();

    CanvasViewState view;
    std::uint32_t tile_side = default_tile_side;

    // The tile cache and its requests.
    std::optional<Box> picture_area;  // tiles are only asked for inside it
    std::shared_ptr<const TileSource> source;
    std::shared_ptr<const TileImageMaker> maker;
    std::unordered_map<TileKey, CachedTile, TileKeyHash> cache;
    std::uint64_t cache_budget = default_cache_budget;
    std::uint64_t cache_bytes = 0;
    std::uint64_t use_clock = 0;
    std::unordered_map<TileKey, PendingTile, TileKeyHash> pending;
    std::size_t pending_limit = 64;
    std::uint64_t request_counter = 0;
    std::uint64_t content_generation = 1;
    std::shared_ptr<TileResultQueue> results = std::make_shared<TileResultQueue>();
    std::vector<SharedTileImage> retired;
    std::unordered_map<TileKey, LiveTile, TileKeyHash> live;
    // Raised by every refresh of the live tiles that rendered one.
    std::uint64_t live_epoch = 0;
    BoundsCell bounds = std::make_shared<std::optional<CanvasBounds>>();
    // Told of each step of a frame's preparation that did something (the refill, the first
    // looks' picture, the first looks' tiles, the requests) with the time it began and the tiles
    // it handled; a paint trace listens, nothing else.
    std::function<void(const char*, std::chrono::steady_clock::time_point, std::size_t)> on_step;

    // Hands jobs to a pool of `threads` threads (two requests in flight per thread). Without a
    // pool every request renders at once on the calling thread and 64 may be pending. With
    // `post_ahead`, the help a frame waits for goes ahead of the requests queued on the pool;
    // with `post_behind`, the requests for tiles off screen wait behind those on it.
    void use_pool(std::function<void(std::function<void()>)> post, std::size_t threads,
                  std::function<void(std::function<void()>)> post_ahead = nullptr,
                  std::function<void(std::function<void()>)> post_behind = nullptr);
    // With a pool: the requests one issue_requests hands out go to it in one call, those on
    // screen first and those `post_behind` would take second, instead of one post a request.
    using PostMany = std::function<void(std::vector<std::function<void()>> on_screen,
                                        std::vector<std::function<void()>> behind)>;
    void post_requests_together(PostMany post_many) { post_many_ = std::move(post_many); }
    // With a pool: the helpers a frame asks for go to it in one call, `n` runs of one job ahead
    // of the requests, instead of one post a helper.
    using PostAheadCopies = std::function<void(std::size_t n, const std::function<void()>& job)>;
    void post_help_together(PostAheadCopies post) { post_help_ = std::move(post); }
    bool has_pool() const { return bool(post_); }
    // Hands `job` to the pool behind every job of the other lanes, for work nobody waits for
    // (letting go of a picture's last tiles); false, leaving `job` as it is, when the canvas has
    // no such lane.
    bool post_behind(std::function<void()>& job);
    // Runs job(0) .. job(n - 1) on this thread and the pool's, returning when all are done;
    // all on this thread without a pool.
    void run_side_by_side(std::size_t n, const std::function<void(std::size_t)>& job) {
        render_side_by_side(n, job);
    }

    Point view_to_picture_point(double x, double y) const;
    Point picture_to_view_point(double x, double y) const;
    // The picture box around the whole view; larger than what is shown when the view is turned
    // by other than a multiple of pi/2.
    Box visible_picture_rect() const;

    // The transform at the given zoom (clamped to the limits; not finite keeps the current one)
    // that keeps the picture point under (x, y) there. The caller applies it.
    ViewTransform zoom_about_point(double zoom, double x, double y) const;
    // The transform at the given rotation (brought into (-pi, pi]; not finite keeps the current
    // one) that keeps the picture point under (x, y) there. The caller applies it.
    ViewTransform rotate_about_point(double rotation, double x, double y) const;

    // Applies the transform at once without a start time, or when it is the current one;
    // otherwise animates towards it from `start`, about `anchor` or about the view's middle.
    void change_view(const ViewTransform& to, std::optional<MonoTime> start,
                     std::optional<Point> anchor);
    // Next zoom preset in (direction > 0) or out about (x, y); nothing beyond the last preset.
    void zoom_step(int direction, double x, double y, std::optional<MonoTime> start);
    // Turns by one step clockwise (direction > 0) or anticlockwise about (x, y).
    void turn_step(int direction, double x, double y, std::optional<MonoTime> start);
    // Shows the picture box as large as fits with `margin` view pixels free on every side, at
    // the current rotation, centred. The zoom is not snapped to a preset.
    void fit_to_view(const Box& rect, double margin, std::optional<MonoTime> start);

    // True when the tile's picture footprint does not overlap the rectangle; touching edges do
    // not overlap.
    static bool tile_misses_rect(const TileKey& key, std::uint32_t tile_side, const Box& rect);

    // The first view of a document: the view takes the element's size and scale factor, the
    // picture is fitted with a 56-pixel margin and never shown above 100 %.
    void fit_first(double width, double height, double scale_factor, double picture_width,
                   double picture_height);
    // Stops any animation and puts the picture point at the middle of the view.
    void center_on_picture_point(double x, double y);

    // A new picture (and its generation). Tiles that were current and miss `changed` stay
    // current; all others go stale and are drawn until their replacement arrives. None: the
    // whole picture changed. Requests that go stale are cancelled at once.
    void set_source(const Box& picture_rect, std::shared_ptr<const TileSource> new_source,
                    std::uint64_t generation, std::optional<Box> changed);
    SharedTileImage lookup_tile(const TileKey& key);
    void cancel_unwanted_requests(const std::vector<TileKey>& wanted);
    // Requests the keys, in order, that have no current picture and none on its way, while
    // fewer than pending_limit are pending. The first `visible` keys are on screen: one of them
    // takes the place of a pending request for a key off screen when there is no room.
    void issue_requests(const std::vector<TileKey>& keys,
                        std::size_t visible = std::numeric_limits<std::size_t>::max());
    void handle_tile_result(TileResult result);
    // Handles every result already waiting; true when there was one.
    bool take_results();
    // The same between frames, for the window: true unless the last frame was complete and
    // drew none of the results (the ring around the view, the coarser level). Then the screen,
    // showing nothing new, needs no paint, and the requests that frame could not hand out yet
    // go out now.
    bool take_results_shown();

    // Stroke tiles rendered now for the picture rectangle that a stroke has just changed;
    // nothing when the change would need more than 64 tiles. With a pool the tiles render side
    // by side on it and on this thread, so `renderer` may run on several threads at once; the
    // call returns when all are done. False when some tile of the change got no live tile
    // (there were too many).
    bool refresh_live_tiles(const Box& changed, const LiveTileRenderer& renderer);
    // The keys of the visible tiles at the frame level, which live tiles of a stroke take, the
    // nearest to the picture point first, at most live_tile_limit: what a stroke begun there
    // may reach first.
    std::vector<TileKey> live_keys_near(Point picture_point) const;
    // The stroke is committed under `generation`: its live tiles give way once the cache holds
    // their keys at that generation.
    void seal_live_tiles(std::uint64_t generation);
    void drop_live_tiles();
    // Forgets every tile (another document is shown now).
    void drop_all_tiles();

    // The frame level for the current zoom and scale factor: ceil(log2(zoom * f) - 0.01) in
    // -20 ... 12.
    std::int32_t frame_level() const;
    // The picture's mip level the frames sample: 0 at 100 % and above, 1 from 50 %, 2 from
    // 25 % and so on (the frame level below 0, turned round).
    std::uint32_t shown_mip_level() const;
    std::optional<TileRange> visible_tile_range(std::int32_t level) const;
    // The tiles a frame wants, most wanted first; the first `visible_count` are the visible ones.
    std::vector<TileKey> tile_order(std::int32_t level, std::size_t& visible_count) const;
    // The view rectangle of a tile, snapped to device pixels.
    Box tile_rect(std::int32_t level, std::int32_t col, std::int32_t row) const;
    // One frame at `now` with the window's scale factor: takes the element's size, steps the
    // animation, takes in arrived tiles, requests what the view wants and lists what to paint.
    CanvasFrame prepare_frame(double window_scale_factor, MonoTime now);
    // The keys of the last frame in request order (visible, ring, coarser level).
    const std::vector<TileKey>& last_request_order() const { return last_order_; }
    bool last_frame_complete() const { return last_complete_; }
    // The picture generation the last frame showed.
    std::uint64_t last_frame_generation() const { return last_generation_; }
    // Frames prepared so far: with last_frame_complete, whether a frame since a change was whole.
    std::uint64_t frames_prepared() const { return frames_; }

  private:
    void retire(SharedTileImage image);
    void take_bounds(double window_scale_factor);
    void step_animation(MonoTime now, bool& another);
    // Renders now, side by side on the pool and this thread, the first `count` keys that are
    // missing or outdated and that the source can make from pictures it holds already; true
    // when it rendered one.
    bool refill_ready_tiles(const TileKey* keys, std::size_t count);
    // Draws now, side by side, the source's first looks of the first `count` keys that have no
    // picture of the current generation; true when it drew one.
    bool draw_first_looks(const TileKey* keys, std::size_t count);
    // Renders the requests side by side now, as the source's first looks or its own pictures,
    // and takes them in; true when one came.
    bool render_now(const std::vector<TileRequest>& reqs, bool first_looks);
    // The device pixels a tile spans on screen in the current view; 0 x 0 for one not drawn at
    // the frame's level and rotation or out of the view.
    std::pair<std::uint32_t, std::uint32_t> shown_size(const TileKey& key) const;
    // Whether the part of the view rectangle `r` inside the view lies wholly on tiles of `vis`
    // at `level` that have a picture: a tile of another level drawn there would never be seen.
    // With `current_only`, only tiles of the current generation count.
    bool hidden_by_level(const Box& r, std::int32_t level, const TileRange& vis,
                         bool current_only = false) const;
    // The tiles of other levels a frame at `level` that is not complete draws under its own:
    // stale ones first, then current ones, coarser before finer; none that the frame's own
    // tiles or finer ones drawn after it cover whole.
    void add_fallbacks(std::int32_t level, CanvasFrame& frame) const;
    // Whether the tile's picture stands for the current generation as the source will give it.
    bool is_current(const CachedTile& tile) const;

    std::function<void(std::function<void()>)> post_, post_ahead_, post_behind_;
    PostMany post_many_;
    PostAheadCopies post_help_;
    // Hands `helpers` runs of `help` to the pool, ahead of the queued tile requests when it lets
    // them.
    void ask_for_help(std::size_t helpers, const std::function<void()>& help);
    // Cancels one pending request for none of the first `visible` keys; false when there is none.
    bool cancel_one_off_screen(const std::vector<TileKey>& keys, std::size_t visible);
    std::size_t pool_threads_ = 0;
    // Runs job(0) .. job(n - 1) on this thread and the pool's, returning when all are done.
    // For jobs that may run only once each and only during the call, such as the live tiles'
    // renders, which add the stroke's dabs to the overlay's masks.
    void render_side_by_side(std::size_t n, const std::function<void(std::size_t)>& job);
    // The images job(0) .. job(n - 1) make, on this thread and the pool's, without waiting for
    // a helper: a job a helper has not finished when none is left to take is made again here.
    // So a job may run twice and after the call: it owns or shares all it reads, and gives
    // the same image each time.
    std::vector<SharedTileImage> make_side_by_side(std::size_t n,
                                                   std::function<SharedTileImage(std::size_t)> job);
    std::vector<TileKey> last_order_;
    std::size_t last_visible_ = 0;  // the first keys of last_order_ are the visible ones
    bool last_covered_ = false;     // the last frame drew no tile of another level
    std::uint64_t last_generation_ = 0;
    bool last_complete_ = true;
    std::uint64_t frames_ = 0;
};

}  // namespace canvas::view
