/*
 * Holds the plain records that stand between the JSON and the finished document, with the limits
 * both steps keep. Reading fills a DocRec from the JSON alone, so chunk ids in it are only names
 * until building looks them up in the BuildContext. Modes and depths likewise stay text until
 * then. One BuildContext serves a whole document, which is how the layer count adds up across
 * nested groups.
 */
#pragma once
// What the three parts of the document's JSON form share: document_json_read.cpp reads the
// records below (shape only), document_json_build.cpp checks them and builds the document,
// document_json_write.cpp writes a document back. Only those three include this header.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "records/adjust/adjustment.h"
#include "records/document_json.h"
#include "records/json_map.h"

namespace records::document_json_detail {

using namespace map;
using raster::ColourMode;
using raster::Layer;
using raster::SampleDepth;
using raster::TiledImage;

// The order must match raster::GradientKind, because the reader casts the position in this list to
// the enum.
inline constexpr const char* kGradientNames[] = {"linear", "radial", "angle", "reflected",
                                                 "diamond"};

// Counts groups and their children alike, over the whole document.
inline constexpr std::size_t kMaxLayers = 10'000;
inline constexpr std::uint64_t kMaxNesting = 64;
// Counted in tiles, not pixels, either way from the origin; the limit itself is allowed.
inline constexpr std::int64_t kTileReach = 1'048'576;
inline constexpr std::size_t kMaxVectorPath = 4'194'304;

// ---- records read from JSON (shape only; checks come when building) ---------------------------

struct ImageRec {
    std::string mode, depth;
    bool alpha = false;
    float def = 0;
    // Column, row, and the chunk that holds the tile's samples.
    std::vector<std::tuple<std::int32_t, std::int32_t, ChunkId>> tiles;
};

struct MaskRec {
    ImageRec image;
    bool enabled = true, linked = true;
    float density = 1;
};

struct VectorMaskRec {
    std::string path;
    raster::FillRule rule = raster::FillRule::nonzero;
    bool enabled = true, invert = false;
};

struct GradientRec {
    raster::GradientKind kind = raster::GradientKind::linear;
    float angle = 0, scale = 1;
    bool reverse = false;
    // Each stop is a position and its colour, of any length until the build fits it to the mode.
    std::vector<std::pair<float, std::vector<float>>> stops;
    std::vector<std::pair<float, float>> opacity;
    float ox = 0, oy = 0;
};

struct FillRec {
    int variant = 0;  // solid, gradient, pattern
    std::vector<float> color;
    GradientRec gradient;
    ImageRec pattern;
    std::uint32_t width = 0, height = 0;
    float scale = 1;
};

struct SourceRec {
    bool embedded = true;
    std::string name;
    ChunkId bytes;
    std::string path;
};

// The fields down to `kept` belong to every layer; which of the later ones are filled depends on
// `kind`, and the others keep their defaults.
struct LayerRec {
    std::uint32_t id = 0;
    std::string name;
    bool visible = true, clipped = false;
    float opacity = 1, fill_opacity = 1;
    raster::BlendMode blend = raster::BlendMode::normal;
    raster::LayerLocks locks;
    std::optional<MaskRec> mask;
    std::optional<VectorMaskRec> vector_mask;
    std::vector<std::pair<std::string, ChunkId>> kept;

    int kind = 0;
    ImageRec image;
    std::vector<LayerRec> children;
    bool open = true;
    std::shared_ptr<const Adjustment> adjustment;
    FillRec fill;
    std::string text;
    // Optional for a text layer, required for a kept adjustment.
    std::optional<ChunkId> data;
    SourceRec source;
    std::string key;
};

struct DocRec {
    std::uint32_t width = 0, height = 0;
    std::string mode, depth;
    double resolution = 72;
    std::optional<ChunkId> profile;
    // In the order icc, exif, xmp, iptc.
    std::array<std::optional<ChunkId>, 4> meta;
    std::vector<std::pair<std::uint16_t, ChunkId>> resources;
    std::vector<LayerRec> layers;
    std::optional<std::uint32_t> active;
    std::optional<ImageRec> selection;
};

R<DocRec> read_doc_rec(const Json& v);

// ---- building -------------------------------------------------------------------------------

struct Expected {
    // While this is true the other three fields are ignored, so Expected{} accepts every format.
    bool any = true;
    bool alpha = false;
    ColourMode mode = ColourMode::gray;
    SampleDepth depth = SampleDepth::u8;
};

struct BuildContext {
    // Held by reference, so the chunk set must outlive the context.
    const ChunkSet& chunks;
    std::shared_ptr<raster::TilePool> pool;
    std::size_t layers = 0;
    // A limit for each single image, not for their sum.
    std::uint64_t max_tiles = 0;
};

R<TiledImage> build_image(const BuildContext& ctx, const ImageRec& rec, const Expected& expected);
R<Layer> build_layer(BuildContext& ctx, const LayerRec& rec, ColourMode mode, SampleDepth depth,
                     std::uint64_t nesting);

}  // namespace records::document_json_detail
