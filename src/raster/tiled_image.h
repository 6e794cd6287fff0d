#pragma once
// An unbounded picture plane cut into 256 x 256 tiles, of which only those that differ from the
// default are stored. Copies share the tile map until one of them changes (copy on write), and
// tiles themselves never change: writing makes new tiles.
//
// An offset moves nothing at once: the image keeps the source's map and the shift. A move by
// whole tiles hands out the source's tiles under moved keys; a move by part of a tile makes each
// moved tile when something first reads it (once, shared by every copy, safe from many threads).
// Whatever reads the whole map (tiles(), tile_coords(), tile_count()) or changes the image makes
// the rest first, so every reader sees exactly the tiles an offset made at once would hold.
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <unordered_map>
#include <utility>
#include <vector>

#include "raster/flat_picture.h"
#include "raster/float_buffer.h"
#include "raster/pixel_layout.h"
#include "raster/tile_pool.h"

namespace raster {

struct ShiftedImage;

// Half a step of 16-bit samples: the tolerance of "equals the default".
inline constexpr float default_tolerance = 7.629511e-6f;

class TiledImage {
  public:
    using TileMap = std::unordered_map<TileKey, TileRef, TileKeyHash>;

    TiledImage() = default;
    // An empty image; the pool is shared, not copied.
    TiledImage(std::shared_ptr<TilePool> pool, ColourMode mode, SampleDepth depth,
               std::uint8_t extra_channels, float default_value);

    // Mode and depth with one alpha channel, default 0 (transparent).
    static TiledImage new_layer_image(std::shared_ptr<TilePool> pool, ColourMode mode,
                                      SampleDepth depth);
    // Gray, 8-bit, no extra channel, default 0.
    static TiledImage new_mask(std::shared_ptr<TilePool> pool);
    // As new_mask, reading as `value` everywhere without storing a tile.
    static TiledImage new_mask_filled(std::shared_ptr<TilePool> pool, float value);
    static TiledImage mask_from_buffer(std::shared_ptr<TilePool> pool, std::int32_t x,
                                       std::int32_t y, const FloatBuffer& buffer);
    // A selection: gray, 8-bit, default 0; 1.0 is fully selected.
    static TiledImage new_selection(std::shared_ptr<TilePool> pool) {
        return new_mask(std::move(pool));
    }

    const std::shared_ptr<TilePool>& pool() const { return pool_; }
    ColourMode mode() const { return mode_; }
    SampleDepth depth() const { return depth_; }
    std::uint8_t extra_channels() const { return extra_; }
    float default_value() const { return default_; }
    unsigned samples_per_pixel() const { return colour_channels(mode_) + extra_; }
    std::size_t tile_sample_count() const { return tile_pixels * samples_per_pixel(); }

    // Tile keys covering `rect`, row by row from the top, each row from the left; stored or not.
    static std::vector<TileKey> tiles_in_rect(const Rect& rect);
    // Keys of the stored tiles, by row, then column.
    std::vector<TileKey> tile_coords() const;
    std::size_t tile_count() const;
    TileRef tile(TileKey key) const;
    const TileMap& tiles() const;
    // The map for change: copied first (tile references only) unless this image holds it alone.
    TileMap& tiles_mut();
    bool shares_tiles_with(const TiledImage& other) const {
        return (tiles_ && tiles_ == other.tiles_) || (shift_ && shift_ == other.shift_);
    }

    // Whether this image is another moved, its moved tiles found or made when read.
    bool has_pending_shift() const { return shift_ != nullptr; }
    // tile_count() without making a tile: for a pending shift, as many as it holds once made if
    // that is known, else the source's count (a move by part of a tile holds about as many).
    std::size_t expected_tile_count() const;
    // For a pending shift whose tiles keep every sample that tells content from the default
    // (by whole tiles, or at every depth but 32-bit float, whose near-zero samples a made tile
    // may drop): the source and the shift, so that readers of bounds can ask the source and
    // move the answer along.
    // None once every moved tile is made (the made tiles answer as fast).
    std::optional<ShiftedImage> shifted_from() const;

    // Stores one whole tile of float samples (tile_sample_count() of them), or removes the key
    // when the tile equals the default.
    void put_tile(std::int32_t col, std::int32_t row, std::span<const float> samples);
    // put_tile in two steps, so that workers can quantise their tiles side by side and one
    // thread only hands over the references: the tile put_tile would store (none when the
    // samples equal the default), safe on many threads at once; then storing it under `key`.
    TileRef make_tile(std::span<const float> samples) const;
    // Whether `rows` whole rows of a tile (tile_size pixels each, `stride` floats apart) all
    // equal the default as make_tile judges them: one who quantises a tile a band at a time,
    // straight into its samples, stores it only when some band is not.
    bool tile_rows_default(const float* base, std::size_t stride, std::size_t rows) const;
    void set_tile(TileKey key, TileRef tile) { replace_tile(key, std::move(tile)); }

    // Smallest rect holding every pixel that differs from empty; (0, 0, 0, 0) when none.
    Rect content_bounds() const;
    // The rect of the stored tiles, outside which every sample is the default; (0, 0, 0, 0)
    // when none is stored. Known at once on a second ask, and for a pending shift without
    // making a tile, so that a gesture can tell the canvas what it changed on every event.
    Rect stored_extent() const;
    // A new mask in the same pool holding this image's alpha (1.0 in stored tiles without alpha).
    TiledImage alpha_mask() const;
    // Pixel (x + dx, y + dy) of the result is pixel (x, y) of this image.
    TiledImage offset_copy(std::int32_t dx, std::int32_t dy) const;

    // A new buffer of the rect's size filled with this image's samples (default where absent).
    FloatBuffer read_rect(const Rect& rect) const;
    // Writes `buffer` with its top-left pixel at (x, y).
    void write_buffer(std::int32_t x, std::int32_t y, const FloatBuffer& buffer);
    // write_buffer in two steps, as make_tile and set_tile: the tiles it would store, each under
    // its key (none where the tile would equal the default), made from the image as it stands
    // and safe on many threads at once while nobody changes the image; then set_tile for each.
    // Callers that make tiles on workers store them afterwards on one thread, in order, and
    // hold no lock while making them (making may run parallel work of its own). With
    // `colour_when_opaque`, a new tile whose alpha (the last sample, with one extra channel) is
    // opaque throughout keeps its colour samples alone: a layer read from a file costs no more
    // than its colour where it covers.
    std::vector<std::pair<TileKey, TileRef>> make_tiles(std::int32_t x, std::int32_t y,
                                                        const FloatBuffer& buffer,
                                                        bool colour_when_opaque = false) const;
    // The tile make_tiles makes for `part` of the whole tile `key` where none is stored, from
    // samples already at this image's 8-bit depth: part.width() x part.height() pixels of
    // samples_per_pixel() bytes, row after row, taken over as the tile's own. A decoder of 8-bit
    // files writes its rows straight into them: no float copy, no second buffer. Only for an
    // 8-bit image; safe on many threads at once while nobody changes the image.
    TileRef make_tile_u8(TileKey key, const Rect& part, std::vector<std::uint8_t>&& samples,
                         bool colour_when_opaque = false) const;

    static TiledImage from_picture(std::shared_ptr<TilePool> pool, const FlatPicture& picture,
                                   const PlaneLayout& layout);
    // As from_picture, bottom band first, giving back the picture's storage as it goes.
    static TiledImage from_samples(std::shared_ptr<TilePool> pool, FlatPicture&& picture,
                                   const PlaneLayout& layout);
    // The rect's samples at `depth` (this image's own when none), read a tile at a time so
    // that no float copy of the rect is held beside the samples.
    FlatPicture export_samples(const Rect& rect,
                               std::optional<SampleDepth> depth = std::nullopt) const;

    // Whether a stored tile is marked lost, or the image carries a loss: it was made or written
    // from what a lost tile read, or a lost tile was written over. A loss stays with the image
    // and its copies for good (a save refuses them); only an image from before it is clear.
    bool has_lost_tile() const;
    // Leaves `source`'s loss on this image, for whatever made or wrote this image from what it
    // read of `source`. Call it after the reads: a read may be what loses a tile.
    void carry_loss_from(const TiledImage& source);
    // Marks this image as carrying a loss.
    void carry_loss() { carries_loss_ = true; }
    // Whether what was read of `rect` holds a lost tile's zeros: a tile the rect touches is
    // marked lost, or the image carries a loss it cannot place (made from what a lost tile
    // read). Ask after the read: reading is what loses a tile.
    bool read_lost_pixels(const Rect& rect) const;

  private:
    friend void read_tiles_into_buffer(FloatBuffer&, const TiledImage&, const Rect&);
    // Stores the tile whose 256 rows start at base + r * stride floats.
    void put_tile_rows(TileKey key, const float* base, std::size_t stride);
    // The tile for those rows, or none when they equal the default.
    TileRef make_tile_rows(const float* base, std::size_t stride,
                           bool colour_when_opaque = false) const;
    // A tile storing only `part` (inside one whole tile) of the rows from `base`, the default
    // elsewhere; none when the part equals the default.
    TileRef make_part_tile(TileKey key, const Rect& part, const float* base, std::size_t stride,
                           bool colour_when_opaque = false) const;
    // Whether `height` rows of `width` pixels from `base` all hold an alpha stored as opaque.
    bool alpha_opaque(const float* base, std::size_t stride, std::size_t width,
                      std::size_t height) const;
    // Stores `tile` under `key`, or removes the key when `tile` is none.
    void replace_tile(TileKey key, TileRef tile);
    bool rows_empty(const float* base, std::size_t stride) const;
    // Whether one row of a tile (tile_size pixels) equals the default.
    bool row_empty(const float* row) const;
    // The moved tile under `key` of a pending shift, made now (none when it equals the default).
    TileRef make_shifted_tile(const TiledImage& source, TileKey key) const;
    // Every tile of a pending shift, made and kept in the shift (its map then answers readers).
    const TileMap& settled_map() const;
    // Turns a pending shift into a map of this image's own, before a change.
    void settle();

    // The extent of the stored keys, found once per map and shared by every copy holding that
    // map, so that an offset checks the plane's ends without walking the tiles each time.
    struct KeyBounds {
        std::int32_t col0 = 0, row0 = 0, col1 = -1, row1 = -1;  // inclusive; empty when col1 < col0
    };
    KeyBounds key_bounds() const;
    // The image whose stored keys, moved by (dx, dy), are this one's: a pending shift's source
    // and its move, or, once every moved tile is made, the made map; this image and (0, 0)
    // otherwise.
    TiledImage unshifted(std::int64_t& dx, std::int64_t& dy) const;

    struct Shift;
    struct KeyBoundsCache;
    std::shared_ptr<TileMap> tiles_;  // none while a shift is pending
    std::shared_ptr<Shift> shift_;
    // Beside tiles_: made anew (or cleared when held alone) whenever the map is changed.
    std::shared_ptr<KeyBoundsCache> bounds_;
    std::shared_ptr<TilePool> pool_;
    float default_ = 0.0f;
    std::uint8_t extra_ = 0;
    ColourMode mode_ = ColourMode::rgb;
    SampleDepth depth_ = SampleDepth::u8;
    bool carries_loss_ = false;
};

// An image moved by (dx, dy) from `source`, which stores its own tiles.
struct ShiftedImage {
    TiledImage source;
    std::int32_t dx = 0, dy = 0;
};

// The union of the rects of the tiles `image` stores; (0, 0, 0, 0) when it stores none.
Rect stored_tiles_rect(const TiledImage& image);

// Copies the rect's samples into `buffer` (pixel (0, 0) = the rect's top-left); absent tiles give
// the default. The buffer must have the image's samples per pixel and at least the rect's size.
void read_tiles_into_buffer(FloatBuffer& buffer, const TiledImage& image, const Rect& rect);

// `count` rows of the picture from `first_row` in the layout's channels.
FloatBuffer picture_rows_to_floats(const FlatPicture& picture, std::uint32_t first_row,
                                   std::uint32_t count, const PlaneLayout& layout);

// A layer mask.
struct Mask {
    TiledImage image;
    float density = 1.0f;
    bool enabled = true;
    bool linked = true;

    // Reads 1.0 everywhere when `reveal`, else 0.0.
    static Mask create(std::shared_ptr<TilePool> pool, bool reveal);
};

}  // namespace raster
