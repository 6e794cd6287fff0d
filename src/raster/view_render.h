#pragma once
// The view renderer: the 8-bit picture of a document at any zoom and rotation, from view tiles
// of 256 x 256 on a pyramid of mip levels kept in a ViewCache under a byte budget. A render
// carries a stamp (render generation); a tile rendered before a newer invalidation of its area
// is used by that render but never cached.
#include <array>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "raster/colour_mode.h"
#include "raster/document.h"

namespace raster {

inline constexpr std::uint32_t view_levels = 21;
inline constexpr std::size_t view_tile_bytes = 256 * 256 * 4;

// 256 x 256 premultiplied R, G, B, A bytes, row-major; never changed once made.
using ViewTile = std::shared_ptr<const std::vector<std::uint8_t>>;

struct ViewRenderOptions {
    std::optional<unsigned> channel;  // one colour channel shown alone as grey
    SharedProfile display_profile;    // none: sRGB
    RenderingIntent intent = RenderingIntent::relative_colorimetric;
    bool bpc = true;
    enum class Background : std::uint8_t { checkerboard = 0, solid = 1, none = 2 };
    Background background = Background::checkerboard;
    std::array<std::array<std::uint8_t, 3>, 2> colours{{{255, 255, 255}, {214, 214, 220}}};
    std::uint32_t square = 8;  // checker square in output pixels; 0 counts as 1
    std::array<std::uint8_t, 4> outside{0, 0, 0, 0};  // bytes written as they are
    bool smooth = false;                              // bilinear when magnified
};

// Maps document (x, y) to output (a x + c y + e, b x + d y + f).
struct ViewTransform {
    double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
    double scale() const;
    static ViewTransform scaled(double s) { return {s, 0, 0, s, 0, 0}; }
};

struct ViewTileKey {
    std::uint32_t level = 0;
    std::int32_t col = 0, row = 0;
    friend bool operator==(const ViewTileKey&, const ViewTileKey&) = default;
};
struct ViewTileKeyHash {
    std::size_t operator()(const ViewTileKey& k) const noexcept;
};

struct LevelTileFetch;
class LevelReductions;

// Asked by a render between the level tiles it makes (from any of the workers that make them):
// true when nobody wants the render any more. Empty: never.
using RenderCancelled = std::function<bool()>;

class ViewCache {
  public:
    static constexpr std::uint64_t tab_budget = 256ull << 20;
    static constexpr std::uint64_t preview_budget = 64ull << 20;
    static constexpr std::uint64_t thumbnail_budget = 32ull << 20;
    static constexpr std::uint64_t startup_budget = 1ull << 20;

    explicit ViewCache(std::uint64_t budget);

    void invalidate_rect(const Rect& rect, std::uint64_t stamp);
    void invalidate_all(std::uint64_t stamp);
    std::uint64_t dirty_stamp(std::uint32_t level, std::int32_t col, std::int32_t row) const;

    std::uint64_t bytes_in_use() const;
    std::size_t cached_tiles() const;
    bool is_cached(std::uint32_t level, std::int32_t col, std::int32_t row) const;
    // True when every tile of the range (inclusive) at the level is cached and not made stale
    // by an invalidation since.
    bool holds_current(std::uint32_t level, std::int64_t col0, std::int64_t row0, std::int64_t col1,
                       std::int64_t row1) const;
    // The tile cached at `k` unless an invalidation since made it stale; null otherwise. Read
    // as it stands: the reading does not keep it any longer.
    ViewTile current(const ViewTileKey& k) const;
    // Tiles rendered into this cache so far, at every level (a tile made twice counts twice).
    std::uint64_t tiles_rendered() const;
    const ViewTile& blank_tile() const { return blank_; }
    // The pictures reduced whole that the level tiles of a picture whose colours the screen
    // bends are cut from when they hold the tile's level (a first look's, kept for the picture
    // it shows): the full-size tiles behind a huge picture's first look then read the view's
    // few reduced pixels rather than all of the picture's. Until the picture is kept whole its
    // tiles' reductions are taken from and kept in `reductions` as the first look's are, so that
    // the two read each full-size tile once between them; with `tile_by_tile` false (a
    // benchmark's baseline) they are reduced apart. Set before the cache is shared.
    void cut_from(std::shared_ptr<LevelReductions> reductions, bool tile_by_tile = true) {
        reductions_ = std::move(reductions);
        cuts_tile_by_tile_ = tile_by_tile;
    }
    LevelReductions* reductions() const { return reductions_.get(); }
    bool cuts_tile_by_tile() const { return cuts_tile_by_tile_; }

    // A table of each view byte (R, G, B, A) by the byte of the picture's one layer below it,
    // made by `make` once for `key` (what the table stands for) and kept until another key
    // asks; none when `make` gives none. Shown through a transform that mixes the channels,
    // each channel's byte gives instead the linear light the screen's road reads for it, and
    // every pixel has the coverage `alpha`.
    struct ChannelLut : std::array<std::array<std::uint8_t, 256>, 4> {
        std::optional<std::array<std::array<float, 256>, 3>> linear;
        float alpha = 1.0f;
    };
    std::shared_ptr<const ChannelLut> channel_lut(
        const std::vector<std::uintptr_t>& key,
        const std::function<std::optional<ChannelLut>()>& make);

  private:
    std::shared_ptr<LevelReductions> reductions_;
    bool cuts_tile_by_tile_ = true;
    friend struct LevelTileFetch;

    // Asked by a render between the level tiles it makes (from any of the workers that make them):
    // true when nobody wants the render any more. Empty: never.
    using RenderCancelled = std::function<bool()>;
    friend std::vector<std::uint8_t> render_view_mipmapped(ViewCache&, const Document&,
                                                           std::uint64_t, const ViewTransform&,
                                                           std::uint32_t, std::uint32_t,
                                                           const ViewRenderOptions&,
                                                           const RenderCancelled&);
    friend ViewTile render_view_tile(ViewCache&, const Document&, std::uint64_t, std::uint32_t,
                                     std::int32_t, std::int32_t, const ViewRenderOptions&);
    friend std::optional<ColourTransform> display_transform(ViewCache&, const SharedProfile&,
                                                            ColourMode, const ViewRenderOptions&);
    struct Entry {
        ViewTile tile;
        std::uint64_t stamp = 0;
        std::uint64_t last_use = 0;
    };
    std::uint64_t dirty_stamp_locked(const ViewTileKey& k) const;
    std::optional<ViewTile> lookup(const ViewTileKey& k);
    void store(const ViewTileKey& k, ViewTile tile, std::uint64_t stamp);
    // Marks a tile a render has just used as the most recent one, putting it back when the
    // render's own later stores pushed it out.
    void retain(const ViewTileKey& k, const ViewTile& tile, std::uint64_t stamp);
    void evict_locked(std::vector<ViewTile>& dropped);
    // A tile of a level above the first that a change invalidated, as it was: the quarters
    // the change did not touch are taken from it instead of being drawn again from below.
    struct Stale {
        ViewTile tile;
        std::uint64_t stamp = 0;
        std::uint8_t clean = 0;  // bit i: quarter i is as the tile shows it
    };
    std::optional<Stale> take_stale(const ViewTileKey& k);
    // A taken stale tile given back by a render that stopped before it made the tile anew,
    // unless the tile was made or a newer stale copy came meanwhile.
    void put_back_stale(const ViewTileKey& k, Stale s);
    // A tile one render has undertaken to make: the others that want it wait for it rather
    // than make it again. Only a thread outside the worker arena waits, and a maker never
    // waits for anything but its own workers, so no wait closes a cycle.
    enum class Claim : std::uint8_t { cached, mine, theirs };
    Claim claim(const ViewTileKey& k, ViewTile& cached);
    void release(const ViewTileKey& k);
    void count_render();
    void wait_until_made(const ViewTileKey& k);

    ViewTile blank_;
    mutable std::mutex lock_;
    std::unordered_map<ViewTileKey, Entry, ViewTileKeyHash> tiles_;
    std::unordered_map<ViewTileKey, std::uint64_t, ViewTileKeyHash> dirty_;
    // Counted in bytes_ and evicted first.
    std::unordered_map<ViewTileKey, Entry, ViewTileKeyHash> stale_;
    std::unordered_set<ViewTileKey, ViewTileKeyHash> making_;
    std::condition_variable made_;
    std::uint64_t bytes_ = 0;
    std::uint64_t clock_ = 0;
    std::uint64_t rendered_ = 0;
    std::uint64_t budget_;

    std::mutex lut_lock_;
    std::optional<std::vector<std::uintptr_t>> lut_key_;
    std::shared_ptr<const ChannelLut> lut_;

    std::mutex transform_lock_;
    struct TransformEntry {
        ColourMode mode;
        SharedProfile source, target;
        std::optional<ColourTransform> transform;
    };
    std::optional<TransformEntry> transform_;
};

// How a frame gets its level tiles (inside the renderer).
struct LevelTileFetch {
    // The tile, stored in the cache when its level is `keep_from` or above. Null when
    // `cancelled` said so before the tile was whole: nothing half made is stored, while the
    // tiles below it that were finished are kept as usual.
    static ViewTile make(ViewCache& cache, const Document& doc, std::uint64_t stamp,
                         std::uint32_t level, std::int32_t col, std::int32_t row,
                         const ViewRenderOptions& options, std::uint32_t keep_from,
                         const RenderCancelled* cancelled = nullptr);
    // False when cancelled before every tile was there.
    static bool fetch(ViewCache& cache, const Document& doc, std::uint64_t stamp,
                      std::uint32_t level, std::int64_t col0, std::int64_t row0, std::int64_t cols,
                      std::vector<ViewTile>& tiles, const ViewRenderOptions& options,
                      const RenderCancelled* cancelled = nullptr);
};

// A 256 x 256 RGBA view tile shrunk by the levels' 2 x 2 box into 128 x 128 pixels at `out`,
// rows `out_stride` pixels apart: a quarter of the tile one level up.
void shrink_view_quarter(const std::uint8_t* tile, std::uint8_t* out, std::size_t out_stride);
// The levels' 2 x 2 box over a square of `side` x `side` RGBA pixels (side a multiple of 8),
// rows `stride` pixels apart, into side / 2 x side / 2 pixels at `out`, rows `out_stride` apart.
void shrink_view_box(const std::uint8_t* square, std::size_t side, std::size_t stride,
                     std::uint8_t* out, std::size_t out_stride);

// The smallest level whose tile side reaches the document's larger side (at most 20).
std::uint32_t top_view_level(const Document& doc);

// width x height pixels of B, G, R, A bytes. Empty when `cancelled` said so before the frame
// was whole: a render nobody wants stops between the level tiles it makes, so a thread drawing
// a superseded or no longer shown tile is soon free; what it finished stays in the cache.
std::vector<std::uint8_t> render_view_mipmapped(ViewCache& cache, const Document& doc,
                                                std::uint64_t stamp, const ViewTransform& view,
                                                std::uint32_t width, std::uint32_t height,
                                                const ViewRenderOptions& options,
                                                const RenderCancelled& cancelled = {});
// True when render_view_mipmapped of this view would find every level tile it samples cached
// and current, so that it only resamples them.
bool view_tiles_made(const ViewCache& cache, const Document& doc, const ViewTransform& view,
                     std::uint32_t width, std::uint32_t height);
ViewTile render_view_tile(ViewCache& cache, const Document& doc, std::uint64_t stamp,
                          std::uint32_t level, std::int32_t col, std::int32_t row,
                          const ViewRenderOptions& options);
// None when the document's colours go to the screen as they are: no profile asks for a
// transform, or the transform moves no colour by more than kept_difference (an sRGB profile of
// another maker on an sRGB screen, whose transform lifts the deepest shadows by a level or so
// through the black points' rounding and changes nothing else). Such a picture shows exactly
// as the same picture without a profile.
std::optional<ColourTransform> display_transform(ViewCache& cache,
                                                 const SharedProfile& document_profile,
                                                 ColourMode mode, const ViewRenderOptions& options);
inline constexpr float kept_difference = 1.5f / 255.0f;
// True when `t` (from `mode`, RGB or grey, to RGB) changes no colour of a lattice over the
// cube, nor any grey, by more than kept_difference.
bool leaves_colours_as_they_are(const ColourTransform& t, ColourMode mode);

}  // namespace raster
