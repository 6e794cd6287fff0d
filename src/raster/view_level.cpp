#include "raster/view_level.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <unordered_set>

#include "common/pool.h"
#include "raster/composite.h"
#include "raster/fill.h"
#include "raster/view_render_internal.h"

namespace raster {

namespace {

// One 2 x 2 box step of a square of `side` pixels, `spp` bytes each, in place of the first
// (side / 2)^2 pixels. With `alpha` the colours are weighted by the last sample, as the
// compositor's premultiplied colours would average.
void halve_samples(std::uint8_t* p, std::size_t side, unsigned spp, bool alpha) {
    const std::size_t half = side / 2;
    for (std::size_t y = 0; y < half; ++y)
        for (std::size_t x = 0; x < half; ++x) {
            const std::uint8_t* q[4] = {
                p + ((2 * y) * side + 2 * x) * spp, p + ((2 * y) * side + 2 * x + 1) * spp,
                p + ((2 * y + 1) * side + 2 * x) * spp, p + ((2 * y + 1) * side + 2 * x + 1) * spp};
            std::uint8_t out[8];
            const unsigned a_at = spp - 1;
            std::uint32_t A = 0;
            if (alpha)
                for (const std::uint8_t* s : q) A += s[a_at];
            for (unsigned c = 0; c < spp; ++c) {
                if (alpha && c == a_at) {
                    out[c] = std::uint8_t((A + 2) / 4);
                } else if (alpha && A != 255 * 4) {
                    std::uint32_t s = 0;
                    for (const std::uint8_t* v : q) s += std::uint32_t(v[c]) * v[a_at];
                    out[c] = A ? std::uint8_t((s + A / 2) / A) : 0;
                } else {
                    out[c] = std::uint8_t((q[0][c] + q[1][c] + q[2][c] + q[3][c] + 2) / 4);
                }
            }
            // The written pixel lies at or before every pixel still to be read.
            std::memcpy(p + (y * half + x) * spp, out, spp);
        }
}

bool all_opaque(const std::uint8_t* p, std::size_t pixels) {
    for (std::size_t i = 0; i < pixels; ++i)
        if (p[i * 4 + 3] != 255) return false;
    return true;
}

}  // namespace

std::vector<std::uint8_t> reduce_tile_samples(const std::uint8_t* square, std::uint32_t level,
                                              unsigned spp, bool alpha) {
    level = std::min(level, 8u);
    const std::size_t side = std::size_t(tile_size) >> level;
    std::vector<std::uint8_t> out(side * side * spp);
    if (level == 0 || spp == 0 || spp > 8) {
        if (level == 0) std::memcpy(out.data(), square, out.size());
        return out;
    }
    // Opaque RGBA, a photo's own: the view's box, the same bytes its levels are made of.
    if (spp == 4 && (!alpha || all_opaque(square, tile_pixels)) && level <= 6) {
        std::vector<std::uint8_t> a(std::size_t(128) * 128 * 4), b;
        shrink_view_box(square, 256, 256, a.data(), 128);
        for (std::uint32_t l = 1; l < level; ++l) {
            const std::size_t s = std::size_t(tile_size) >> l;
            b.assign(s / 2 * (s / 2) * 4, 0);
            shrink_view_box(a.data(), s, s, b.data(), s / 2);
            a.swap(b);
        }
        std::memcpy(out.data(), a.data(), out.size());
        return out;
    }
    std::vector<std::uint8_t> work(square, square + tile_pixels * spp);
    std::size_t s = tile_size;
    for (std::uint32_t l = 0; l < level; ++l, s /= 2) halve_samples(work.data(), s, spp, alpha);
    std::memcpy(out.data(), work.data(), out.size());
    return out;
}

namespace {

// A tile's reduction of `side` x `side` pixels reduced `levels` further, a 2 x 2 box a level as
// reduce_tile_samples takes them: to the byte what reducing the tile to the coarser level gives.
std::vector<std::uint8_t> reduce_further(const std::vector<std::uint8_t>& block, std::size_t side,
                                         std::uint32_t levels, unsigned spp, bool alpha) {
    std::vector<std::uint8_t> work = block;
    for (std::uint32_t l = 0; l < levels && side > 1; ++l, side /= 2)
        halve_samples(work.data(), side, spp, alpha);
    work.resize(side * side * spp);
    return work;
}

}  // namespace

LevelReductions::LevelReductions(std::uint64_t budget) : budget_(budget) {}

namespace {

std::size_t reduced_bytes(std::uint32_t level, unsigned spp) {
    return (std::size_t(tile_size) >> level) * (std::size_t(tile_size) >> level) * spp;
}

}  // namespace

bool LevelReductions::holds(const TileRef& tile, std::uint32_t level, unsigned spp) const {
    if (!tile) return false;
    std::lock_guard g(lock_);
    ++looked_up_;
    const auto it = kept_.find(tile.get());
    if (it == kept_.end()) return false;
    const Entry& e = it->second;
    return !e.tile.owner_before(tile) && !tile.owner_before(e.tile) && e.level == level &&
           e.block->size() == reduced_bytes(level, spp);
}

LevelReductions::Block LevelReductions::reduced(const TileRef& tile, std::uint32_t level,
                                                unsigned spp, bool alpha) {
    if (!tile || tile->depth() != SampleDepth::u8) return nullptr;
    Block finer;
    std::uint32_t finer_level = 0;
    {
        std::lock_guard g(lock_);
        ++looked_up_;
        if (auto it = kept_.find(tile.get()); it != kept_.end()) {
            const Entry& e = it->second;
            // The same tile, not another one made at a freed one's address.
            const bool same = !e.tile.owner_before(tile) && !tile.owner_before(e.tile);
            if (same && e.level <= level && e.block->size() == reduced_bytes(e.level, spp)) {
                it->second.last_use = ++clock_;
                if (e.level == level) return e.block;
                finer = e.block;
                finer_level = e.level;
            }
        }
    }
    // A finer reduction kept gives the coarser one without reading the tile, and stays kept:
    // the level tiles above a first look's level ask for these.
    if (finer)
        return std::make_shared<const std::vector<std::uint8_t>>(reduce_further(
            *finer, std::size_t(tile_size) >> finer_level, level - finer_level, spp, alpha));
    const std::shared_ptr<const SampleBuffer> samples = tile->load();
    if (!samples || samples->depth() != SampleDepth::u8 || samples->size() != tile_pixels * spp)
        return nullptr;
    Block block = std::make_shared<const std::vector<std::uint8_t>>(
        reduce_tile_samples(samples->u8().data(), level, spp, alpha));
    std::vector<Block> dropped;  // released after the lock
    std::lock_guard g(lock_);
    ++made_;
    if (auto it = kept_.find(tile.get()); it != kept_.end()) {
        bytes_ -= it->second.block->size();
        dropped.push_back(std::move(it->second.block));
        kept_.erase(it);
    }
    bytes_ += block->size();
    kept_[tile.get()] = Entry{tile, level, block, ++clock_};
    if (bytes_ > budget_) {
        std::vector<std::pair<std::uint64_t, const Tile*>> order;
        order.reserve(kept_.size());
        for (const auto& [key, e] : kept_) order.push_back({e.last_use, key});
        std::sort(order.begin(), order.end());
        for (const auto& [use, key] : order) {
            if (bytes_ <= budget_ / 4 * 3) break;
            auto it = kept_.find(key);
            bytes_ -= it->second.block->size();
            dropped.push_back(std::move(it->second.block));
            kept_.erase(it);
        }
    }
    return block;
}

std::uint64_t LevelReductions::bytes_in_use() const {
    std::lock_guard g(lock_);
    return bytes_;
}

std::uint64_t LevelReductions::made() const {
    std::lock_guard g(lock_);
    return made_;
}

std::uint64_t LevelReductions::tiles_looked_up() const {
    std::lock_guard g(lock_);
    return looked_up_;
}

namespace {

bool same_layout(const TiledImage& a, const TiledImage& b) {
    return a.pool() == b.pool() && a.mode() == b.mode() && a.depth() == b.depth() &&
           a.extra_channels() == b.extra_channels() && a.default_value() == b.default_value();
}

}  // namespace

void LevelReductions::keep_whole_images(bool on) {
    std::vector<Whole> dropped;
    std::lock_guard g(lock_);
    keeps_whole_ = on;
    if (on) return;
    dropped.swap(whole_);
    whole_bytes_ = 0;
}

std::optional<TiledImage> LevelReductions::whole(const TiledImage& image,
                                                 std::uint32_t level) const {
    std::optional<KeptWhole> w = whole_at_most(image, level);
    if (!w || w->level != level) return std::nullopt;
    return std::move(w->reduced);
}

std::optional<LevelReductions::KeptWhole> LevelReductions::whole_at_most(
    const TiledImage& image, std::uint32_t level) const {
    std::lock_guard g(lock_);
    if (!keeps_whole_) return std::nullopt;
    Whole* nearest = nullptr;
    for (Whole& w : whole_)
        if (w.level <= level && (!nearest || w.level > nearest->level) &&
            w.source.shares_tiles_with(image) && same_layout(w.source, image))
            nearest = &w;
    if (!nearest) return std::nullopt;
    nearest->last_use = ++clock_;
    return KeptWhole{nearest->reduced, nearest->level};
}

void LevelReductions::keep_whole(const TiledImage& image, std::uint32_t level,
                                 const TiledImage& reduced) {
    const std::uint64_t bytes = std::uint64_t(reduced.tile_count()) * reduced.tile_sample_count();
    if (bytes > budget_ / 4) return;
    std::vector<Whole> dropped;  // released after the lock
    std::lock_guard g(lock_);
    if (!keeps_whole_) return;
    for (auto it = whole_.begin(); it != whole_.end(); ++it)
        if (it->level == level && it->source.shares_tiles_with(image) &&
            same_layout(it->source, image)) {
            whole_bytes_ -=
                std::uint64_t(it->reduced.tile_count()) * it->reduced.tile_sample_count();
            dropped.push_back(std::move(*it));
            whole_.erase(it);
            break;
        }
    whole_.push_back({image, reduced, level, ++clock_});
    whole_bytes_ += bytes;
    while (whole_.size() > most_whole || whole_bytes_ > budget_ / 4) {
        auto oldest = std::min_element(
            whole_.begin(), whole_.end(),
            [](const Whole& a, const Whole& b) { return a.last_use < b.last_use; });
        whole_bytes_ -=
            std::uint64_t(oldest->reduced.tile_count()) * oldest->reduced.tile_sample_count();
        dropped.push_back(std::move(*oldest));
        whole_.erase(oldest);
    }
}

namespace {

struct Reducer {
    std::uint32_t level;
    LevelReductions* kept;
    // With `only`, the one reduced tile it names, and of it only the quarters whose bit is set
    // in `quarters` (quarter i at column i & 1, row i >> 1); the rest keeps the image's fill.
    const TileKey* only = nullptr;
    std::uint8_t quarters = 0xF;
    // `kept` lends its images reduced whole alone: the others are reduced here, not kept.
    bool whole_only = false;

    // `img` replaced by its reduction; false when it cannot be reduced.
    bool image(TiledImage& img) const {
        if (img.depth() != SampleDepth::u8 || img.extra_channels() > 1) return false;
        if (kept)
            if (std::optional<LevelReductions::KeptWhole> w = kept->whole_at_most(img, level)) {
                // A finer level kept whole is reduced the rest of the way: a huge picture's
                // coarse level tiles read the view's few pixels, not the picture's.
                if (w->level < level) {
                    const Reducer rest{level - w->level, nullptr, only, quarters};
                    if (!rest.image(w->reduced)) return false;
                    if (!only) kept->keep_whole(img, level, w->reduced);
                }
                img = std::move(w->reduced);
                return true;
            }
        const unsigned spp = img.samples_per_pixel();
        const bool alpha = img.extra_channels() == 1 && spp >= 2;
        const std::int32_t f = std::int32_t(1) << level;
        const std::size_t side = std::size_t(tile_size) >> level;
        std::vector<TileKey> keys;
        if (only) {
            keys.push_back(*only);
        } else {
            std::unordered_set<TileKey, TileKeyHash> seen;
            for (const auto& [key, tile] : img.tiles())
                if (seen.insert({key.col >> level, key.row >> level}).second)
                    keys.push_back({key.col >> level, key.row >> level});
        }
        const std::uint8_t fill = float_to_u8(img.default_value());
        std::vector<TileRef> made(keys.size());
        common::parallel_for(keys.size(), [&](std::size_t k) {
            SampleBuffer samples(SampleDepth::u8, tile_pixels * spp);
            std::vector<std::uint8_t>& out = samples.u8();
            std::fill(out.begin(), out.end(), fill);
            for (std::int32_t j = 0; j < f; ++j)
                for (std::int32_t i = 0; i < f; ++i) {
                    const unsigned quarter = (j >= f / 2 ? 2u : 0u) + (i >= f / 2 ? 1u : 0u);
                    if (!((quarters >> quarter) & 1)) continue;
                    const TileRef t = img.tile({keys[k].col * f + i, keys[k].row * f + j});
                    if (!t) continue;
                    LevelReductions::Block b;
                    if (kept && !whole_only) {
                        b = kept->reduced(t, level, spp, alpha);
                    } else if (auto s = t->load(); s && s->depth() == SampleDepth::u8 &&
                                                   s->size() == tile_pixels * spp) {
                        b = std::make_shared<const std::vector<std::uint8_t>>(
                            reduce_tile_samples(s->u8().data(), level, spp, alpha));
                    }
                    if (!b) continue;
                    for (std::size_t y = 0; y < side; ++y)
                        std::memcpy(
                            &out[((std::size_t(j) * side + y) * tile_size + std::size_t(i) * side) *
                                 spp],
                            b->data() + y * side * spp, side * spp);
                }
            made[k] = Tile::make(img.pool(), std::move(samples));
        });
        TiledImage reduced(img.pool(), img.mode(), img.depth(), img.extra_channels(),
                           img.default_value());
        for (std::size_t k = 0; k < keys.size(); ++k) reduced.set_tile(keys[k], std::move(made[k]));
        if (kept && !only) kept->keep_whole(img, level, reduced);
        img = std::move(reduced);
        return true;
    }

    bool layers(LayerList& list) const {
        for (std::size_t i = 0; i < list.size(); ++i) {
            // A hidden layer is not drawn: it stays as it is, unread.
            if (!std::as_const(list)[i].visible) continue;
            Layer& l = list[i];
            if (l.vector_mask || is_shadows_highlights(l)) return false;
            if (l.mask && !image(l.mask->image)) return false;
            if (auto* g = std::get_if<GroupContent>(&l.kind)) {
                if (!layers(g->children)) return false;
            } else if (const auto* fill = std::get_if<FillContent>(&l.kind)) {
                if (!fill->fill || !std::holds_alternative<SolidFill>(*fill->fill)) return false;
            } else if (TiledImage* img = l.content_image()) {
                if (!image(*img)) return false;
            }
        }
        return true;
    }
};

}  // namespace

namespace {

// Calls `f` with each image reduced_document reduces: the seen layers' pixels and masks, in
// groups too.
template <class F>
void for_each_reduced_image(const LayerList& list, F& f) {
    for (const Layer& l : list) {
        if (!l.visible) continue;
        if (l.mask) f(l.mask->image);
        if (const auto* g = std::get_if<GroupContent>(&l.kind)) {
            for_each_reduced_image(g->children, f);
        } else if (!std::holds_alternative<FillContent>(l.kind)) {
            if (const TiledImage* img = l.content_image()) f(*img);
        }
    }
}

struct ReducedTile {
    TileRef tile;
    unsigned spp = 0;
    bool alpha = false;
};

// The tiles reduced_document reads, each once, with their layout; those of images it cannot
// reduce are left out, and with `kept`, those of images it holds reduced whole.
std::vector<ReducedTile> tiles_reduced(const Document& doc, std::uint32_t level,
                                       const LevelReductions* kept) {
    std::vector<ReducedTile> out;
    std::unordered_set<const Tile*> seen;
    auto add = [&](const TiledImage& img) {
        if (img.depth() != SampleDepth::u8 || img.extra_channels() > 1) return;
        if (kept && kept->whole_at_most(img, level)) return;
        const unsigned spp = img.samples_per_pixel();
        const bool alpha = img.extra_channels() == 1 && spp >= 2;
        for (const auto& [key, tile] : img.tiles())
            if (tile && seen.insert(tile.get()).second) out.push_back({tile, spp, alpha});
    };
    for_each_reduced_image(doc.layers, add);
    return out;
}

}  // namespace

bool reductions_kept(const Document& doc, std::uint32_t level, const LevelReductions& kept) {
    if (level == 0 || level > deepest_reduced_level) return false;
    // Asked on the window's thread before a first look: the first tile not kept answers, and
    // no list of a huge picture's tiles is made for it (a tile shared by two images is only
    // asked twice).
    bool all = true;
    auto check = [&](const TiledImage& img) {
        if (!all || img.depth() != SampleDepth::u8 || img.extra_channels() > 1) return;
        if (kept.whole_at_most(img, level)) return;
        const unsigned spp = img.samples_per_pixel();
        for (const auto& [key, tile] : img.tiles())
            if (tile && !kept.holds(tile, level, spp)) {
                all = false;
                return;
            }
    };
    for_each_reduced_image(doc.layers, check);
    return all;
}

bool keep_reductions(const Document& doc, std::uint32_t level, LevelReductions& kept,
                     const std::function<bool()>& stopped) {
    if (level == 0 || level > deepest_reduced_level) return false;
    const std::vector<ReducedTile> tiles = tiles_reduced(doc, level, &kept);
    std::uint64_t bytes = 0;
    for (const ReducedTile& t : tiles) bytes += reduced_bytes(level, t.spp);
    if (bytes > kept.budget() / 4 * 3) return false;
    std::atomic<bool> stop{false};
    common::parallel_for(tiles.size(), [&](std::size_t i) {
        if (stop.load(std::memory_order_relaxed)) return;
        if (stopped()) {
            stop.store(true);
            return;
        }
        kept.reduced(tiles[i].tile, level, tiles[i].spp, tiles[i].alpha);
    });
    return !stop.load();
}

std::optional<TiledImage> reduced_image(const TiledImage& image, std::uint32_t level,
                                        LevelReductions* kept) {
    if (level == 0 || level > deepest_reduced_level) return std::nullopt;
    TiledImage out = image;
    if (!Reducer{level, kept}.image(out)) return std::nullopt;
    return out;
}

namespace {

// `doc` at the reducer's level: its size divided by 2^level, rounded up, and its layers reduced.
std::optional<Document> reduced_by(const Document& doc, const Reducer& reducer) {
    if (reducer.level == 0 || reducer.level > deepest_reduced_level) return std::nullopt;
    Document r = doc.shallow_clone();
    const std::uint64_t f = std::uint64_t(1) << reducer.level;
    r.width = std::uint32_t((std::uint64_t(doc.width) + f - 1) >> reducer.level);
    r.height = std::uint32_t((std::uint64_t(doc.height) + f - 1) >> reducer.level);
    if (!reducer.layers(r.layers)) return std::nullopt;
    return r;
}

}  // namespace

std::optional<Document> reduced_document(const Document& doc, std::uint32_t level,
                                         LevelReductions* kept) {
    return reduced_by(doc, Reducer{level, kept});
}

namespace view_detail {

std::optional<Document> reduced_document_tile(const Document& doc, std::uint32_t level, TileKey key,
                                              std::uint8_t quarters, LevelReductions* kept,
                                              bool whole_only) {
    return reduced_by(doc, Reducer{level, kept, &key, quarters, whole_only});
}

}  // namespace view_detail

namespace {

// The layer of a picture the view shows as its bytes: the one visible layer, of pixels, at full
// opacity and normal, without a mask. Null otherwise.
const TiledImage* lone_shown_image(const Document& doc) {
    if (doc.mode != ColourMode::rgb) return nullptr;
    const Layer* shown = nullptr;
    for (const Layer& l : doc.layers) {
        if (!l.visible) continue;
        if (shown) return nullptr;
        shown = &l;
    }
    if (!shown || !std::holds_alternative<PixelContent>(shown->kind) || shown->clipped ||
        shown->opacity != 1.0f || shown->fill_opacity != 1.0f ||
        shown->blend != BlendMode::normal || shown->mask || shown->vector_mask)
        return nullptr;
    const TiledImage* img = shown->content_image();
    if (!img || img->depth() != SampleDepth::u8 || img->mode() != ColourMode::rgb ||
        img->extra_channels() != 1)
        return nullptr;
    return img;
}

// The level tile at `k` as the view holds it current: cached at its level, or put together
// from the four tiles of the level below by the levels' box. Null when one is missing.
ViewTile current_level_tile(const ViewCache& cache, const Document& doc, const ViewTileKey& k,
                            bool finer) {
    if (ViewTile t = cache.current(k)) return t;
    if (!finer || k.level == 0) return nullptr;
    auto out = std::make_shared<std::vector<std::uint8_t>>(view_tile_bytes, 0);
    const std::int64_t below = std::int64_t(256) << (k.level - 1);
    for (std::uint32_t i = 0; i < 4; ++i) {
        const ViewTileKey q{k.level - 1, 2 * k.col + std::int32_t(i & 1),
                            2 * k.row + std::int32_t(i >> 1)};
        // Past the picture's right or bottom edge the view holds nothing: the composite is
        // empty there.
        if (std::int64_t(q.col) * below >= std::int64_t(doc.width) ||
            std::int64_t(q.row) * below >= std::int64_t(doc.height))
            continue;
        const ViewTile t = cache.current(q);
        if (!t) return nullptr;
        shrink_view_quarter(t->data(), out->data() + ((i >> 1) * 128 * 256 + (i & 1) * 128) * 4,
                            256);
    }
    return out;
}

}  // namespace

bool keep_view_reduction(ViewCache& cache, const Document& doc, std::uint32_t level,
                         const ViewRenderOptions& options, LevelReductions& into) {
    if (level == 0 || level > deepest_reduced_level || options.channel) return false;
    const TiledImage* img = lone_shown_image(doc);
    if (!img) return false;
    if ((doc.profile || options.display_profile) &&
        display_transform(cache, doc.profile, doc.mode, options))
        return false;
    const std::int64_t side = std::int64_t(256) << level;
    const std::int64_t cols = (std::int64_t(doc.width) + side - 1) / side;
    const std::int64_t rows = (std::int64_t(doc.height) + side - 1) / side;
    // More than LevelReductions keeps whole: the view is not near fit, and the level's tiles
    // are not all at hand anyway.
    if (cols <= 0 || rows <= 0 || std::uint64_t(cols * rows) * view_tile_bytes > into.budget() / 4)
        return false;
    std::vector<ViewTile> tiles(std::size_t(cols * rows));
    for (std::int64_t r = 0; r < rows; ++r)
        for (std::int64_t c = 0; c < cols; ++c) {
            const ViewTileKey k{level, std::int32_t(c), std::int32_t(r)};
            // A current tile at the level wins over its quarters below, which may be older.
            ViewTile t = current_level_tile(cache, doc, k, true);
            if (!t || t->size() != view_tile_bytes) return false;
            tiles[std::size_t(r * cols + c)] = std::move(t);
        }
    TiledImage reduced(img->pool(), img->mode(), img->depth(), img->extra_channels(),
                       img->default_value());
    for (std::int64_t r = 0; r < rows; ++r)
        for (std::int64_t c = 0; c < cols; ++c) {
            const std::uint8_t* p = tiles[std::size_t(r * cols + c)]->data();
            SampleBuffer samples(SampleDepth::u8, tile_pixels * 4);
            std::uint8_t* o = samples.u8().data();
            // Straight colours again, as the layer holds them.
            for (std::size_t i = 0; i < tile_pixels; ++i, p += 4, o += 4) {
                const std::uint32_t a = p[3];
                if (a == 255) {
                    std::memcpy(o, p, 4);
                    continue;
                }
                for (unsigned ch = 0; ch < 3; ++ch)
                    o[ch] = a ? std::uint8_t(std::min<std::uint32_t>(
                                    255, (std::uint32_t(p[ch]) * 255 + a / 2) / a))
                              : 0;
                o[3] = std::uint8_t(a);
            }
            reduced.set_tile({std::int32_t(c), std::int32_t(r)},
                             Tile::make(img->pool(), std::move(samples)));
        }
    into.keep_whole(*img, level, reduced);
    return into.whole(*img, level).has_value();
}

std::vector<std::uint8_t> render_reduced_view(ViewCache& cache, const Document& reduced,
                                              std::uint32_t level, std::uint64_t stamp,
                                              const ViewTransform& view, std::uint32_t width,
                                              std::uint32_t height,
                                              const ViewRenderOptions& options) {
    // A pixel (x, y) of the reduced picture stands for (2^level x, 2^level y) of the full one.
    const double k = double(std::uint64_t(1) << level);
    const ViewTransform v{view.a * k, view.b * k, view.c * k, view.d * k, view.e, view.f};
    return render_view_mipmapped(cache, reduced, stamp, v, width, height, options);
}

std::vector<std::uint8_t> render_small_picture(const Document& doc, const ViewTransform& view,
                                               std::uint32_t width, std::uint32_t height,
                                               const ViewRenderOptions& options,
                                               LevelReductions* kept, std::uint64_t budget) {
    ViewCache cache(budget);
    // The level render_view_mipmapped reads at this scale.
    const double s = view.scale();
    std::uint32_t level = 0;
    if (s > 0 && s < 1)
        level =
            std::uint32_t(std::clamp(std::floor(std::log2(1.0 / s)), 0.0,
                                     double(std::min(top_view_level(doc), deepest_reduced_level))));
    if (level > 0 && kept)
        if (const std::optional<Document> reduced = reduced_document(doc, level, kept))
            return render_reduced_view(cache, *reduced, level, 1, view, width, height, options);
    return render_view_mipmapped(cache, doc, 1, view, width, height, options);
}

}  // namespace raster
