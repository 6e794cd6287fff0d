#pragma once
// One picture in memory: canvas, mode and depth, profile and metadata, and the layer tree whose
// planes live in one tile pool. A Document is a value; copying it shares the layer images.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "common/result.h"
#include "raster/blend_mode.h"
#include "raster/fill.h"
#include "raster/float_buffer.h"
#include "raster/image_write_error.h"
#include "raster/tiled_image.h"

// Defined by the colour library and the adjustment records; held here only by shared handle.
// Both must stay class types (not aliases) for these declarations to hold.
namespace picture_io::colour {
class ColourProfile;
}
namespace records {
struct Adjustment;
}

namespace raster {

using SharedBytes = std::shared_ptr<const std::vector<std::uint8_t>>;

// One metadata block, shared by every copy of the document that holds it (history steps,
// snapshots of background tasks): a copy takes a handle, not the bytes, which can reach
// 64 MiB. Reads like an optional byte vector; the bytes never change once made.
class SharedBlock {
  public:
    using Bytes = std::vector<std::uint8_t>;
    SharedBlock() = default;
    SharedBlock(std::nullopt_t) {}
    SharedBlock(Bytes bytes) : p_(std::make_shared<const Bytes>(std::move(bytes))) {}
    SharedBlock(std::optional<Bytes> bytes) {
        if (bytes) p_ = std::make_shared<const Bytes>(std::move(*bytes));
    }
    SharedBlock(std::shared_ptr<const Bytes> bytes) : p_(std::move(bytes)) {}
    SharedBlock& operator=(std::nullopt_t) {
        p_.reset();
        return *this;
    }
    bool has_value() const { return p_ != nullptr; }
    explicit operator bool() const { return has_value(); }
    const Bytes& operator*() const { return *p_; }
    const Bytes* operator->() const { return p_.get(); }
    void reset() { p_.reset(); }
    const std::shared_ptr<const Bytes>& shared() const { return p_; }
    // Whether two copies hold the very same bytes (not merely equal ones).
    bool shares_with(const SharedBlock& o) const { return p_ && p_ == o.p_; }
    friend bool operator==(const SharedBlock& a, const SharedBlock& b) {
        if (!a.p_ || !b.p_) return !a.p_ && !b.p_;
        return a.p_ == b.p_ || *a.p_ == *b.p_;
    }
    friend bool operator==(const SharedBlock& a, std::nullopt_t) { return !a.p_; }
    friend bool operator==(const SharedBlock& a, const Bytes& b) { return a.p_ && *a.p_ == b; }
    friend bool operator==(const SharedBlock& a, const std::optional<Bytes>& b) {
        return b ? a == *b : !a.p_;
    }

  private:
    std::shared_ptr<const Bytes> p_;
};

struct PictureMetadata {
    std::optional<double> resolution;  // pixels per inch, as the file gave it
    SharedBlock icc;
    SharedBlock exif;
    SharedBlock iptc;
    SharedBlock xmp;
    friend bool operator==(const PictureMetadata&, const PictureMetadata&) = default;
};

struct PointF {
    double x = 0, y = 0;
    friend bool operator==(const PointF&, const PointF&) = default;
};

struct PathElement {
    enum class Kind : std::uint8_t { move, line, quad, cubic, close };
    Kind kind = Kind::move;
    std::array<PointF, 3> pts{};  // move/line: [0]; quad: control, end; cubic: c1, c2, end
    friend bool operator==(const PathElement&, const PathElement&) = default;
};

enum class FillRule : std::uint8_t { nonzero = 0, even_odd = 1 };

struct VectorMask {
    std::vector<PathElement> path;  // points in document pixels
    FillRule fill_rule = FillRule::nonzero;
    bool enabled = true;
    bool inverted = false;
    void translate(double dx, double dy);
    friend bool operator==(const VectorMask&, const VectorMask&) = default;
};

struct KeptBlock {
    std::array<char, 4> key{};
    SharedBytes bytes;
};

struct LayerLocks {
    bool transparency = false, pixels = false, position = false, all = false;
    friend bool operator==(const LayerLocks&, const LayerLocks&) = default;
};

struct Layer;

struct PixelContent {
    TiledImage image;
};
struct GroupContent {
    std::vector<Layer> children;  // index 0 the lowest
    bool open = true;
};
struct AdjustmentContent {
    std::shared_ptr<const records::Adjustment> adjustment;
    std::uint8_t kind = 0;  // the adjustment's kind number
    static constexpr std::uint8_t shadows_highlights_kind = 16;
};
struct FillContent {
    std::shared_ptr<const Fill> fill;
};
struct TextContent {
    TiledImage image;  // the rendered text
    std::string text;  // UTF-8
    SharedBytes kept_tysh;
};
struct SmartContent {
    TiledImage image;  // the rendered source
    struct Embedded {
        std::string name;
        SharedBytes bytes;
    };
    struct Linked {
        std::string path;
    };
    std::variant<Embedded, Linked> source;
};
struct KeptAdjustmentContent {
    std::array<char, 4> key{};
    SharedBytes bytes;
};

// In this order: Pixel, Group, Adjustment, Fill, Text, Smart, KeptAdjustment.
using LayerKind = std::variant<PixelContent, GroupContent, AdjustmentContent, FillContent,
                               TextContent, SmartContent, KeptAdjustmentContent>;

struct Layer {
    std::string name;
    std::vector<KeptBlock> kept_blocks;
    std::optional<VectorMask> vector_mask;
    LayerKind kind;
    std::optional<Mask> mask;
    LayerLocks locks;
    std::uint32_t id = 0;
    float opacity = 1.0f;
    float fill_opacity = 1.0f;
    bool visible = true;
    bool clipped = false;
    BlendMode blend = BlendMode::normal;

    // Opacities 1, visible, not clipped, pass-through for a group and normal otherwise.
    static Layer make(std::uint32_t id, std::string name, LayerKind kind);

    // A copy of the record whose images share their tiles with this one's.
    Layer clone() const { return *this; }

    bool is_group() const { return std::holds_alternative<GroupContent>(kind); }
    std::vector<Layer>* children();
    const std::vector<Layer>* children() const;
    // The image of a Pixel, Text or Smart layer.
    TiledImage* content_image();
    const TiledImage* content_image() const;
    // Whether a tile of any image this layer holds itself (not its children) is lost.
    bool holds_lost_tile() const;
};

using LayerPath = std::vector<std::size_t>;

struct ImageResource {
    std::uint16_t id = 0;
    SharedBytes bytes;
};

struct Document {
    PictureMetadata metadata;
    std::vector<Layer> layers;  // top level, index 0 the lowest
    std::vector<ImageResource> kept_resources;
    std::shared_ptr<TilePool> pool;
    std::shared_ptr<const picture_io::colour::ColourProfile>
        profile;  // none: the standard profile of the mode
    double resolution = 72.0;
    std::uint32_t width = 0, height = 0;
    std::uint32_t next_layer_id = 1;
    ColourMode mode = ColourMode::rgb;
    SampleDepth depth = SampleDepth::u8;

    Layer* layer_by_id_mut(std::uint32_t id);
    void refresh_next_layer_id();
    bool move_layer(std::uint32_t id, std::int64_t delta);
    bool insert_layer_at(bool into_group, std::uint32_t group_id, std::size_t index, Layer layer);
    std::optional<Layer> remove_layer(std::uint32_t id);
    void resize_canvas(std::uint32_t new_width, std::uint32_t new_height, float anchor_x,
                       float anchor_y);
    FloatBuffer blank_rect_buffer(const Rect& rect) const;
    // A copy whose layers share their tile stores; metadata blocks, kept resources, the profile
    // and the pool are shared too (all of them immutable once made).
    Document shallow_clone() const;
    // After the canvas changed geometry: kept foreign resources that describe positions or show
    // the old picture (thumbnails, guides, slices, paths, counts) would be wrong in a saved file.
    void drop_geometry_resources();
};

// Whether a kept image resource describes positions on the canvas or shows the picture.
bool is_geometry_resource(std::uint16_t id);
// How far the old canvas moves in a new size: `anchor` (0 to 1, NaN as 0) of the added or
// removed space, rounded half away from zero, saturating in 32 bits.
std::int32_t anchor_offset(float anchor, std::uint32_t new_size, std::uint32_t old_size);

std::optional<LayerPath> find_layer_path(const std::vector<Layer>& layers, std::uint32_t id);
inline std::optional<LayerPath> layer_path_by_id(const std::vector<Layer>& layers,
                                                 std::uint32_t id) {
    return find_layer_path(layers, id);
}
const Layer* find_layer_by_id(const Document& doc, std::uint32_t id);
const Layer* layer_at_path(const std::vector<Layer>& layers, const LayerPath& path);
Layer* layer_at_path(std::vector<Layer>& layers, const LayerPath& path);
void append_layer_ids(const std::vector<Layer>& layers, std::vector<std::uint32_t>& out);
std::uint32_t max_layer_id(const std::vector<Layer>& layers, std::uint32_t running = 0);
std::uint32_t adjustment_render_margin(const std::vector<Layer>& layers, std::uint32_t running = 0);
void renumber_layer_ids(std::vector<Layer>& layers, std::uint32_t& counter);

using StoreOp = std::function<TiledImage(const TiledImage&)>;
using VectorMaskOp = std::function<void(VectorMask&)>;
// Depth first: each pixel store (content image, then mask image) is replaced by the store op's
// result; each vector mask is handed to the vector-mask op.
void visit_layer_stores(std::vector<Layer>& layers, const StoreOp& store,
                        const VectorMaskOp& vector_mask);

// A copy of `store` in which every sample outside `rect` is the default.
TiledImage clear_outside_rect(const TiledImage& store, const Rect& rect);

// Nothing when no layer of the document holds a lost tile; otherwise the lost-pixels error with
// the names of the layers that do, depth first (a group's own stores before its children).
common::Status<ImageWriteError> list_layers_with_lost_tiles(const Document& doc);

}  // namespace raster
