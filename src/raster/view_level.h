#pragma once
// The picture drawn at the level the view shows it, from that level's own pixels: a document
// whose layers are reduced to the view's mip level (each pixel the box average of a 2^level
// square, as the view's levels are made), composited at that size. At fit a 24 MP photo shows
// about 1.5 MP, so a change of opacity, blend, visibility or an adjustment composites a
// sixteenth of the pixels for its first look; the full-resolution tiles replace it behind.
// The reduced copies of the layers' tiles are kept by tile, so a second change of a layer
// whose pixels stay the same reads them again instead of reducing the layer again.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <vector>

#include "raster/document.h"
#include "raster/view_render.h"

namespace raster {

// A tile's side: a full tile reduces to a pixel. The view's level grows with the picture, so
// the reduced picture a first look works on stays the view's size however big the picture;
// a finer cap would have a huge picture's first look composite many times what it shows.
inline constexpr std::uint32_t deepest_reduced_level = 8;
static_assert(std::uint32_t(tile_size) >> deepest_reduced_level == 1);

// Reduced copies of 8-bit tiles by tile, under a byte budget; safe on many threads at once.
class LevelReductions {
  public:
    static constexpr std::uint64_t default_budget = 64ull << 20;
    explicit LevelReductions(std::uint64_t budget = default_budget);

    using Block = std::shared_ptr<const std::vector<std::uint8_t>>;
    // The tile's (256 >> level)^2 pixels of `spp` bytes each, reduced; the last sample weighs
    // the colours when `alpha`. None when the tile is not 8-bit.
    Block reduced(const TileRef& tile, std::uint32_t level, unsigned spp, bool alpha);
    // Whether the tile's reduction to `level` is kept, without making it.
    bool holds(const TileRef& tile, std::uint32_t level, unsigned spp) const;
    std::uint64_t bytes_in_use() const;
    std::uint64_t budget() const { return budget_; }
    // Reductions made so far (not found kept).
    std::uint64_t made() const;
    // Tiles looked up one by one so far (made, found kept, or asked whether kept).
    std::uint64_t tiles_looked_up() const;

    // The image reduced whole to `level` from the very tiles `image` holds, when kept; or
    // keeps `reduced` as that. A picture's next change over the same pixels then puts its
    // reduced picture together without looking at each of its tiles, whose count grows with
    // the picture while the reduced picture's stays that of the view.
    std::optional<TiledImage> whole(const TiledImage& image, std::uint32_t level) const;
    // The image reduced whole to `level` or, when that is not kept, to the nearest finer level
    // kept, with its level: `level` is cut from it, the same bytes as from the full-size tiles,
    // since each level is the same 2 x 2 box over the one before.
    struct KeptWhole {
        TiledImage reduced;
        std::uint32_t level = 0;
    };
    std::optional<KeptWhole> whole_at_most(const TiledImage& image, std::uint32_t level) const;
    void keep_whole(const TiledImage& image, std::uint32_t level, const TiledImage& reduced);
    // Off: the baseline, every reduced picture put together tile by tile.
    void keep_whole_images(bool on);

  private:
    struct Entry {
        std::weak_ptr<const Tile> tile;
        std::uint32_t level = 0;
        Block block;
        std::uint64_t last_use = 0;
    };
    // A share of the image's tiles keeps them as they are: a writer that holds a map alone
    // changes it in place, one that shares it copies it first.
    struct Whole {
        TiledImage source, reduced;
        std::uint32_t level = 0;
        std::uint64_t last_use = 0;
    };
    // Kept besides the reduced tiles, within a quarter of the budget: a few layers' worth.
    static constexpr std::size_t most_whole = 8;
    mutable std::mutex lock_;
    std::unordered_map<const Tile*, Entry> kept_;
    mutable std::vector<Whole> whole_;
    std::uint64_t budget_, bytes_ = 0, made_ = 0, whole_bytes_ = 0;
    mutable std::uint64_t clock_ = 0, looked_up_ = 0;
    bool keeps_whole_ = true;
};

// A tile's 8-bit square of `spp` samples a pixel reduced by 2^level on each side, a 2 x 2 box a
// level (colours weighted by the last sample when `alpha`), into (256 >> level)^2 pixels.
std::vector<std::uint8_t> reduce_tile_samples(const std::uint8_t* square, std::uint32_t level,
                                              unsigned spp, bool alpha);

// The image reduced to `level` (1 to deepest_reduced_level) as reduced_document reduces a
// layer's: its tiles' 2^level squares averaged, the last sample weighing the colours when it
// is an alpha. None when it is not of 8 bits or holds more than one extra channel.
std::optional<TiledImage> reduced_image(const TiledImage& image, std::uint32_t level,
                                        LevelReductions* kept);

// `doc` with every layer's pixels and mask reduced to `level` (1 to deepest_reduced_level)
// and its size divided by 2^level, rounded up: what the view shows at that level, to be
// composited as it stands. None where the reduction would not show the same picture: a layer
// or mask not of 8 bits, a vector mask, a gradient or pattern fill, an adjustment that reads
// around each pixel, or a level out of range. With `kept`, reduced tiles come from it.
std::optional<Document> reduced_document(const Document& doc, std::uint32_t level,
                                         LevelReductions* kept);

// Whether `kept` holds the reduction to `level` of every tile reduced_document would read.
bool reductions_kept(const Document& doc, std::uint32_t level, const LevelReductions& kept);

// Makes in `kept` the reductions to `level` of every tile reduced_document would read, on the
// workers, asking `stopped` between tiles. False when it stopped, when the level is out of
// range, or when they would not all fit in the budget (the first ones made would be dropped
// for the last ones).
bool keep_reductions(const Document& doc, std::uint32_t level, LevelReductions& kept,
                     const std::function<bool()>& stopped);

// Keeps in `into`, reduced whole to `level` (1 to deepest_reduced_level), the one layer of a
// picture the view shows as it stands (one visible pixel layer of 8-bit RGB with alpha, normal,
// at full opacity, without a mask, its colours going to the screen untransformed, the composite
// shown rather than a channel), taken from the level tiles `cache` holds current of `doc` at
// `level`, or else at the level below, shrunk by the same box: those tiles are the layer's
// colours premultiplied by its coverage, boxed level by level as its reductions are, so an
// opaque layer's come to the very bytes, and a part covered one's to within the rounding of
// its premultiplied colours (coarse where the coverage is faint). `into` is given room for
// the reduced layer whole, a quarter of its budget (LevelReductions::keep_whole). A huge
// picture just opened, whose reductions are not made yet, so gets a first look from the view's
// few tiles at once. False, keeping nothing, where the picture is not of that kind, where one
// of its tiles at those levels is missing or stale, or where the whole would not be kept.
bool keep_view_reduction(ViewCache& cache, const Document& doc, std::uint32_t level,
                         const ViewRenderOptions& options, LevelReductions& into);

// render_view_mipmapped of the full picture under `view`, drawn from `reduced` (made by
// reduced_document at `level`) into `cache`, a view cache of the reduced picture's own.
std::vector<std::uint8_t> render_reduced_view(ViewCache& cache, const Document& reduced,
                                              std::uint32_t level, std::uint64_t stamp,
                                              const ViewTransform& view, std::uint32_t width,
                                              std::uint32_t height,
                                              const ViewRenderOptions& options);

// The whole picture drawn small under `view` (a scale), `width` x `height`, as
// render_view_mipmapped draws it into a fresh cache of `budget` bytes, but from the picture
// reduced to the level that draw reads, through `kept`: a navigator's picture of a huge picture
// then cuts the level from the reduced picture the view keeps rather than reading every
// full-size tile after each change. The full road where the picture cannot be reduced.
std::vector<std::uint8_t> render_small_picture(const Document& doc, const ViewTransform& view,
                                               std::uint32_t width, std::uint32_t height,
                                               const ViewRenderOptions& options,
                                               LevelReductions* kept, std::uint64_t budget);

}  // namespace raster
