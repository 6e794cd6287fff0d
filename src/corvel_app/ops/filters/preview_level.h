#pragma once
// A filter worked on the picture reduced to one of the view's mip levels, for a first look at
// a filter on a big picture long before the full-resolution result is ready. Level l keeps one
// pixel of every 2^l x 2^l block, the block's average, on the grid the view's mip levels use,
// so the reduced result, spread back over its blocks, shows at that level as it was worked.
// The settings that are distances in pixels shrink with the picture (a blur of 10 px at level
// 3 is one of 1.25 px); settings in percent of the picture or in degrees stay as they are.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <future>
#include <mutex>
#include <optional>
#include <vector>

#include "common/result.h"
#include "corvel_app/ops/filters/catalogue.h"
#include "corvel_app/ops/filters/engine.h"
#include "corvel_app/ops/refusal.h"
#include "raster/document.h"

namespace corvel_app::ops::filters {

// The deepest level worked: past it a reduced tile stands for more full tiles than a first
// look gains from.
inline constexpr unsigned deepest_preview_level = 6;

struct LevelFilter {
    unsigned level = 0;  // 1 to deepest_preview_level
    AnyFilter filter;    // the values for the reduced picture
};

// The filter for the picture reduced to `level` (held to deepest_preview_level) or to the
// deepest level above it where every distance keeps its meaning: it stays inside its setting's
// range, and a whole-pixel distance is rounded by at most a quarter of itself (a zero stays
// zero). None for the kinds whose look is made of the picture's own pixels (noise, edges,
// emboss, comic outlines, solarize, glass, cells, dots, halftone screens, clouds), for level 0,
// and when no level above 0 keeps the distances. The values are repaired first
// (clamp_filter_values).
std::optional<LevelFilter> filter_at_level(const AnyFilter& filter, unsigned level);

// Pictures of at most this many pixels (2048 x 2048) get no first look: the full preview of a
// blur of σ 10 on one is on screen within 100 ms of the change, the pause included (85 ms in a
// release build on 7 cores, the blur about 6 ms a megapixel), so a first look in front of it
// would only be a coarse frame replaced at once. The sheets benchmark measures both by size.
inline constexpr std::uint64_t first_look_most_pixels = std::uint64_t(1) << 22;

// The first look of `filter` on a picture of width x height the canvas shows at mip level
// `shown_level`, where one pays: the picture shown reduced (level 1 or deeper) and larger than
// first_look_most_pixels, and the filter keeping its look at a level (filter_at_level). None
// elsewhere: the full preview alone comes, as quickly.
std::optional<LevelFilter> first_look_filter(const AnyFilter& filter, std::uint32_t width,
                                             std::uint32_t height, unsigned shown_level);

// Whether the part of a picture of width x height on screen (`shown`, in picture pixels) pays
// to be worked at full resolution before the rest, when the filter has no first look at the
// shown level: the picture larger than first_look_most_pixels and at least half of it off
// screen (zoomed in), so that the part is on screen in a fraction of the whole time.
bool first_look_of_part(std::uint32_t width, std::uint32_t height, const raster::Rect& shown);

// The plane reduced to `level` (held to deepest_preview_level): each pixel the average of its
// 2^level x 2^level block, colours weighted by their alpha on a plane with an alpha channel (the
// last one); the same mode, depth, channels and default. Level 0 gives the plane itself.
raster::TiledImage reduce_plane(const raster::TiledImage& plane, unsigned level);

// Writes into `plane` every full tile under each reduced tile that `after` stores differently
// from `before` (both reduced to `level` from `plane`), each reduced pixel spread over its
// block. Full tiles under reduced tiles that did not change stay as they are.
void expand_changed_tiles(raster::TiledImage& plane, const raster::TiledImage& before,
                          const raster::TiledImage& after, unsigned level);

// Reduced planes kept between the first looks of one sheet: a plane is reduced once and the
// reduction reused while the plane asked for shares its tiles with the one reduced (the user
// moves a slider; the picture stays). Safe on several threads at once: a caller asking for a
// reduction another one is making waits for it instead of making it again, so a value changed
// while the opening reduction runs costs no second pass over the picture. A reduction that
// failed (out of memory) is not kept: its callers get the failure, the next one tries again.
class ReducedPlanes {
  public:
    using Reducer = std::function<raster::TiledImage(const raster::TiledImage&, unsigned)>;
    // `reduce` makes a reduction (reduce_plane unless a test watches them).
    explicit ReducedPlanes(Reducer reduce = reduce_plane);

    raster::TiledImage reduced(const raster::TiledImage& plane, unsigned level);
    // How many reductions were started (not reused or awaited) so far.
    std::size_t reductions() const;
    // Makes the later reductions with `reduce` (a test watching them); none: reduce_plane.
    void reduce_with(Reducer reduce);

  private:
    struct Entry {
        raster::TiledImage source;
        unsigned level = 0;
        std::uint64_t id = 0;
        std::shared_future<raster::TiledImage> reduced;  // ready, or being made
    };
    Reducer reduce_;
    mutable std::mutex lock_;
    std::vector<Entry> kept_;  // the layer's plane and the selection: a few at most
    std::uint64_t made_ = 0;
};

// apply_filter_to_layer worked at the level: the layer's plane (its mask with `edit_mask`) and
// the selection reduced, the level's filter run on them (keeping the alpha of a layer whose
// transparency is locked), and the changed part spread back into the layer's plane. The same
// refusals as apply_filter_to_layer. With `kept`, the reductions come from it. `limits.within`
// (in the picture's own pixels) narrows the filter to the part on screen. Once `limits.stop` is
// asked (a newer first look supersedes this one), the work left is skipped and the layer stays
// as it is: it is asked for before the reductions, after them, between the filter's tiles and
// after the filter.
common::Status<EditRefusal> apply_filter_at_level(
    raster::Document& doc, std::uint32_t layer_id, bool edit_mask,
    const raster::TiledImage* selection, const LevelFilter& filter, const FilterColours& colours,
    ReducedPlanes* kept = nullptr, const raster::TileRunLimits& limits = {});

// `rect` in the pixels of the picture reduced to `level`: every reduced pixel a pixel of `rect`
// falls into.
raster::Rect rect_at_level(const raster::Rect& rect, unsigned level);

}  // namespace corvel_app::ops::filters
