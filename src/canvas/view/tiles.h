#pragma once
// What the canvas draws: tile images made from rendered pixel buffers, the requests that ask a
// picture source for them and the results that bring them back. The source and the image maker
// are shared with the render threads and never change once made; a result travels back through
// a locked queue that wakes the UI thread once per burst.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "canvas/view/view_state.h"

namespace canvas::view {

// One canvas tile: the square (N c, N r) to (N c + N, N r + N) of level space, where level space
// is 2^level * R(rotation) * p for a picture point p.
struct TileKey {
    double rotation = 0;
    std::int32_t level = 0;
    std::int32_t col = 0, row = 0;
    // Rotations compare by bit pattern, so a key always equals itself.
    friend bool operator==(const TileKey& l, const TileKey& r);
};
struct TileKeyHash {
    std::size_t operator()(const TileKey& k) const noexcept;
};

// A drawable picture of one tile. The canvas only keeps and hands these on; what is inside is
// the image maker's business (a plain buffer here, a QImage in the Qt view).
class TileImage {
  public:
    virtual ~TileImage() = default;
    std::uint64_t id() const { return id_; }
    std::uint32_t width() const { return width_; }
    std::uint32_t height() const { return height_; }

  protected:
    TileImage(std::uint32_t width, std::uint32_t height);

  private:
    std::uint64_t id_;
    std::uint32_t width_, height_;
};
using SharedTileImage = std::shared_ptr<const TileImage>;

// The plain image: the bytes as they came.
class BufferImage final : public TileImage {
  public:
    BufferImage(std::vector<std::uint8_t> bytes, std::uint32_t width, std::uint32_t height)
        : TileImage(width, height), bytes(std::move(bytes)) {}
    std::vector<std::uint8_t> bytes;
};

// width x height pixels of four bytes in the renderer's order, row by row.
struct TileBuffer {
    std::vector<std::uint8_t> bytes;
    std::uint32_t width = 0, height = 0;
};

// Checks a buffer for an image: at least width x height x 4 bytes are used as they are; a
// shorter buffer, or a size whose byte count overflows, gives a transparent image of at least
// 1 x 1 instead.
TileBuffer checked_image_buffer(std::vector<std::uint8_t> bytes, std::uint32_t width,
                                std::uint32_t height);
SharedTileImage rgba8_to_image_buffer(std::vector<std::uint8_t> bytes, std::uint32_t width,
                                      std::uint32_t height);

class TileImageMaker {
  public:
    virtual ~TileImageMaker() = default;
    virtual SharedTileImage make_image(std::vector<std::uint8_t> bytes, std::uint32_t width,
                                       std::uint32_t height) const = 0;
    // The same, for a tile to be shown at `shown_width` x `shown_height` device pixels (0: not
    // known): a maker whose images are drawn from copies at that size makes the copy here, on
    // the thread that rendered the tile.
    virtual SharedTileImage make_shown_image(std::vector<std::uint8_t> bytes, std::uint32_t width,
                                             std::uint32_t height, std::uint32_t shown_width,
                                             std::uint32_t shown_height) const {
        (void)shown_width, (void)shown_height;
        return make_image(std::move(bytes), width, height);
    }
};
class BufferImageMaker final : public TileImageMaker {
  public:
    SharedTileImage make_image(std::vector<std::uint8_t> bytes, std::uint32_t width,
                               std::uint32_t height) const override {
        return rgba8_to_image_buffer(std::move(bytes), width, height);
    }
};

struct TileRequest {
    Affine transform;  // picture coordinates to the tile's pixels
    TileKey key;
    std::uint64_t generation = 0;
    std::uint32_t tile_side = 256;
    std::uint64_t number = 0;
};

// The picture the canvas shows. Called from render threads while the UI thread goes on, so an
// implementation must be immutable once handed over.
class TileSource {
  public:
    virtual ~TileSource() = default;
    // None when cancelled (it may check `cancelled` while it works) or when it cannot render.
    virtual std::optional<TileBuffer> render_tile(const TileRequest& request,
                                                  const std::function<bool()>& cancelled) const = 0;
    // True when render_tile would only resample pictures made already, so cheaply that the
    // frame may render the tile on the spot rather than show the backdrop or an old tile.
    virtual bool ready(const TileRequest&) const { return false; }
    // A first look at the tile, drawn from the level the view shows the picture at and far
    // cheaper than render_tile, shown until render_tile's picture replaces it; none when the
    // source gives none. Called after prepare_first_look, from several threads at once.
    virtual std::optional<TileBuffer> first_look(const TileRequest&) const { return std::nullopt; }
    // Makes what first_look reads (once; later calls only answer); true when it gives first
    // looks. The frame calls it on the UI thread before it asks for its first looks.
    virtual bool prepare_first_look() const { return false; }
    // True when every picture render_tile gives is itself a first look (a sheet's, before its
    // full-resolution preview is done): a frame of its tiles is never complete.
    virtual bool provisional() const { return false; }
};

struct TileResult {
    SharedTileImage image;  // none: nothing to show, ask again later
    std::uint64_t cost = 0;
    std::uint64_t number = 0;
    TileKey key;
    std::uint64_t generation = 0;
    bool provisional = false;  // a first look, to be replaced by the tile's own picture
};

// Unbounded, many writers and one reader. The first result after the reader last emptied it
// calls the notifier once (from the writer's thread); later ones wait for that reader.
class TileResultQueue {
  public:
    void push(TileResult result);
    // Everything waiting, and the next push notifies again.
    std::vector<TileResult> take_all();
    // Thread-safe; runs on whichever thread pushes.
    void set_notifier(std::function<void()> notifier);
    std::size_t size() const;

  private:
    mutable std::mutex lock_;
    std::vector<TileResult> results_;
    bool notify_pending_ = false;
    std::shared_ptr<const std::function<void()>> notifier_;
};

// One render: runs on a pool thread (or at once without a pool).
struct TileJob {
    TileRequest request;
    std::shared_ptr<std::atomic<bool>> cancel;
    std::shared_ptr<const TileSource> source;
    std::shared_ptr<const TileImageMaker> maker;
    std::shared_ptr<TileResultQueue> results;
    // The device pixels the tile spans on screen when it was asked for; 0 when not shown.
    std::uint32_t shown_width = 0, shown_height = 0;
};
void run_tile_job(const TileJob& job);

}  // namespace canvas::view
