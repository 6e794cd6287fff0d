#pragma once
// A filter worked on the picture reduced to one of the view's mip levels, for a first look at
// a filter on a big picture long before the full-resolution result is ready. Level l keeps one
// pixel of every 2^l x 2^l block, the block's average, on the grid the view's mip levels use,
// so the reduced result, spread back over its blocks, shows at that level as it was worked.
// The settings that are distances in pixels shrink with the picture (a blur of 10 px at level
// 3 is one of 1.25 px); settings in percent of the picture or in degrees stay as they are.
#include <cstdint>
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
// moves a slider; the picture stays). Safe on several threads at once.
class ReducedPlanes {
  public:
    raster::TiledImage reduced(const raster::TiledImage& plane, unsigned level);

  private:
    struct Entry {
        raster::TiledImage source;
        unsigned level = 0;
        raster::TiledImage reduced;
    };
    std::mutex lock_;
    std::vector<Entry> kept_;  // the layer's plane and the selection: a few at most
};

// apply_filter_to_layer worked at the level: the layer's plane (its mask with `edit_mask`) and
// the selection reduced, the level's filter run on them (keeping the alpha of a layer whose
// transparency is locked), and the changed part spread back into the layer's plane. The same
// refusals as apply_filter_to_layer. With `kept`, the reductions come from it.
common::Status<EditRefusal> apply_filter_at_level(raster::Document& doc, std::uint32_t layer_id,
                                                  bool edit_mask,
                                                  const raster::TiledImage* selection,
                                                  const LevelFilter& filter,
                                                  const FilterColours& colours,
                                                  ReducedPlanes* kept = nullptr);

}  // namespace corvel_app::ops::filters
