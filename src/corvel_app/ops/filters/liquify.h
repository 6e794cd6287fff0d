#pragma once
// The liquify warp: a grid of displacements, one node every 6 pixels, resampled into pixels.
#include <cstdint>
#include <optional>
#include <vector>

#include "common/result.h"
#include "corvel_app/ops/refusal.h"
#include "raster/document.h"

namespace corvel_app::ops::filters {

struct LiquifyMesh {
    struct Node {
        float dx = 0, dy = 0;
    };
    std::vector<Node> nodes;  // row by row: node (i, j) at j * cols + i
    std::uint64_t cols = 0, rows = 0;
    std::uint32_t width = 0, height = 0;

    // At most this many nodes (128 MiB): the mesh of a picture of about 24,000 x 24,000 pixels.
    static constexpr std::uint64_t max_nodes = std::uint64_t(1) << 24;

    // All-zero mesh of ceil(W / 6) + 2 by ceil(H / 6) + 2 nodes; none when that exceeds
    // max_nodes.
    static std::optional<LiquifyMesh> create(std::uint32_t width, std::uint32_t height);

    Node& at(std::uint64_t i, std::uint64_t j) { return nodes[j * cols + i]; }
    const Node& at(std::uint64_t i, std::uint64_t j) const { return nodes[j * cols + i]; }
    // The rectangle of pixels that the moved nodes reach (all 0 when no node moved).
    raster::Rect moved_rect() const;
};

// The warped pixels of `rect` (inside the picture): each pixel takes the colour the mesh
// displaces it to in `plane`, bilinearly in straight alpha. Displacements that are not finite
// count as 0, and each is limited to the picture's size (beyond it every read lands on the
// clamped edge anyway), so the read stays bounded whatever the mesh holds.
raster::FloatBuffer warp_region_by_displacement(const raster::TiledImage& plane,
                                                const LiquifyMesh& mesh, const raster::Rect& rect);

// The "Liquify" step: warps `rect` of the layer's pixels tile part by tile part from an unwarped
// copy. Refused as painting on the layer would be; a mesh of another size than the picture
// changes nothing. Returns the rectangle written.
common::Result<raster::Rect, EditRefusal> apply_liquify(raster::Document& doc,
                                                        std::uint32_t layer_id,
                                                        const LiquifyMesh& mesh,
                                                        const raster::Rect& rect);

}  // namespace corvel_app::ops::filters
