/*
 * Checks tile caching in the sampler, then the mesh warp from its bare displacement maths up to an
 * edit on a document layer. The planes come from a fixed pattern, so expected values are read back
 * from the same plane rather than stored as reference data. The warp tests share one path: make a
 * zero mesh, set node displacements, warp a region and compare it with shifted or mixed source
 * pixels. The final test sends the same warp through a document and checks which layers refuse it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "corvel_app/ops/filters/liquify.h"
#include "corvel_app/ops/filters/sampler.h"
#include "records/layer_extra.h"
#include "support.h"

namespace sampler_liquify_test {

namespace cf = corvel_app::ops::filters;
using namespace filters_test;

TEST(LruTileSampler, KeepsRecentTilesWhenReadsStraddleABorder) {
    // Five stored tiles; a capacity of 4 holds the four most recently used.
    const TiledImage img = layer_plane(ColourMode::rgb, SampleDepth::u8, Rect{0, 0, 1280, 256});
    cf::LruTileSampler s(img, 4, false);
    // Reads x = 1, 257, 513 and 769, one in each of tiles 0 to 3, so the cache is full with tile 0
    // the oldest.
    for (int t = 0; t < 4; ++t) s.pixel(t * 256 + 1, 1);
    EXPECT_EQ(s.decodes(), 4u);
    // Alternating across the border of tiles 3 and 4 evicts tile 0 once, then hits.
    for (int i = 0; i < 100; ++i) {
        s.pixel(1023, 10);
        s.pixel(1024, 10);
    }
    EXPECT_EQ(s.decodes(), 5u);
    EXPECT_EQ(s.cached_tiles(), 4u);
    // Values are those of the plane, premultiplied when asked.
    cf::LruTileSampler p(img, 4, true);
    const FloatBuffer b = read(img, Rect{0, 0, 1280, 256});
    // The order crosses a tile border, comes back to tile 0 and touches all five tiles with room
    // for four, so values must also hold after an eviction.
    for (int x : {0, 255, 256, 700, 1279, 3, 900}) {
        const float* got = p.pixel(x, 100);
        const float* want = b.pixel(std::size_t(x), 100);
        for (int c = 0; c < 3; ++c) ASSERT_EQ(got[c], want[c] * want[3]);
        ASSERT_EQ(got[3], want[3]);
    }
    // Absent tiles read the default pixel and are not cached.
    cf::LruTileSampler e(img, 4, false);
    EXPECT_EQ(e.pixel(-1, 0)[3], 0.0f);
    EXPECT_EQ(e.cached_tiles(), 0u);
}

namespace {

struct Warp {
    TiledImage plane;
    cf::LiquifyMesh mesh;
};
// The mesh is dereferenced unchecked, so the size must be one that create accepts.
Warp make_warp(std::uint32_t w, std::uint32_t h) {
    auto mesh = cf::LiquifyMesh::create(w, h);
    return {layer_plane(ColourMode::rgb, SampleDepth::f32,
                        Rect{0, 0, std::int32_t(w), std::int32_t(h)}),
            *mesh};
}

}  // namespace

TEST(Liquify, ZeroMeshReturnsThePixels) {
    Warp w = make_warp(100, 70);
    // Nodes sit 6 pixels apart and run past the far edges: the last column is at 18 * 6 = 108 for
    // a width of 100, the last row at 13 * 6 = 78 for a height of 70.
    EXPECT_EQ(w.mesh.cols, 19u);
    EXPECT_EQ(w.mesh.rows, 14u);
    const Rect r{7, 3, 93, 70};
    EXPECT_EQ(cf::warp_region_by_displacement(w.plane, w.mesh, r), read(w.plane, r));
    EXPECT_EQ(w.mesh.moved_rect(), Rect{});
}

TEST(Liquify, UniformDisplacementReadsThatFarAwayAndRepeatsTheEdge) {
    Warp w = make_warp(100, 70);
    // A displacement says where to read from, so a positive dx moves the content left. Output x =
    // 98 asks for 101 and gets column 99.
    for (auto& n : w.mesh.nodes) n.dx = 3;
    const Rect all{0, 0, 100, 70};
    const FloatBuffer out = cf::warp_region_by_displacement(w.plane, w.mesh, all);
    const FloatBuffer src = read(w.plane, all);
    for (int y = 0; y < 70; ++y)
        for (int x = 0; x < 100; ++x)
            for (int c = 0; c < 4; ++c)
                ASSERT_EQ(out.pixel(x, y)[c], src.pixel(std::min(x + 3, 99), y)[c]);
    // Half a pixel mixes each pixel with its right neighbour, alpha included.
    for (auto& n : w.mesh.nodes) n.dx = 0.5f;
    const FloatBuffer half = cf::warp_region_by_displacement(w.plane, w.mesh, all);
    for (int c = 0; c < 4; ++c)
        EXPECT_FLOAT_EQ(
            half.pixel(40, 20)[c],
            src.pixel(40, 20)[c] + (src.pixel(41, 20)[c] - src.pixel(40, 20)[c]) * 0.5f);
}

TEST(Liquify, HostileMeshesStayBoundedAndFinite) {
    EXPECT_FALSE(cf::LiquifyMesh::create(4'000'000'000u, 4'000'000'000u));
    // At 6 pixels a node this would need about 25 million nodes, against about 11 million for the
    // accepted 20000 square.
    EXPECT_FALSE(cf::LiquifyMesh::create(30000, 30000));
    EXPECT_TRUE(cf::LiquifyMesh::create(20000, 20000));
    Warp w = make_warp(100, 70);
    const float bad[] = {std::numeric_limits<float>::quiet_NaN(),
                         std::numeric_limits<float>::infinity(), 1e30f, -1e30f};
    // Both components cycle through the bad values. A row has 19 nodes, not a multiple of 4, so
    // neighbours differ downwards as well as across.
    for (std::size_t i = 0; i < w.mesh.nodes.size(); ++i)
        w.mesh.nodes[i] = {bad[i % 4], bad[(i + 1) % 4]};
    const FloatBuffer out = cf::warp_region_by_displacement(w.plane, w.mesh, Rect{0, 0, 100, 70});
    for (float v : out.data) ASSERT_TRUE(std::isfinite(v));
    // A node far out of range reads the clamped edge, as a displacement just past it would.
    Warp a = make_warp(100, 70), b = make_warp(100, 70);
    // Equality needs the node's value limited before it is blended with its neighbours. Clamping
    // just the final read position would send partly weighted pixels to the edge here but not in
    // b.
    a.mesh.at(5, 5).dx = 1e30f;
    b.mesh.at(5, 5).dx = 104;
    EXPECT_EQ(cf::warp_region_by_displacement(a.plane, a.mesh, Rect{0, 0, 100, 70}),
              cf::warp_region_by_displacement(b.plane, b.mesh, Rect{0, 0, 100, 70}));
}

TEST(Liquify, MovedRectCoversTheNodesReach) {
    Warp w = make_warp(100, 70);
    w.mesh.at(4, 3).dx = 2;
    w.mesh.at(6, 5).dy = std::numeric_limits<float>::quiet_NaN();  // counts as moved
    // Each node reaches one spacing either way: node (4, 3) at (24, 18) gives the left and top, 18
    // and 12, and node (6, 5) at (36, 30) gives the right and bottom, 42 and 36.
    EXPECT_EQ(w.mesh.moved_rect(), (Rect{18, 12, 42, 36}));
    // This node lies at (108, 78), outside the picture, so the joined rectangle is cut to 100 by
    // 70.
    w.mesh.at(18, 13).dx = 1;
    EXPECT_EQ(w.mesh.moved_rect(), (Rect{18, 12, 100, 70}));
}

TEST(Liquify, ApplyGoesThroughThePaintTarget) {
    using R = corvel_app::ops::EditRefusal;
    auto mesh = *cf::LiquifyMesh::create(64, 48);
    for (auto& n : mesh.nodes) n.dx = 2;
    const Rect all{0, 0, 64, 48};
    struct Case {
        const char* name;
        std::uint32_t id;
        void (*setup)(raster::Layer&);
        bool ok;
        // Compared just for refused rows; the value in the accepted row has no effect.
        R refusal;
    } cases[] = {
        {"pixels", 1, [](raster::Layer&) {}, true, R::layer_locked},
        {"missing", 4, [](raster::Layer&) {}, false, R::choose_layer_first},
        {"locked", 1, [](raster::Layer& l) { l.locks.pixels = true; }, false, R::layer_locked},
        {"text", 1, [](raster::Layer& l) { l.kind = raster::TextContent{}; }, false,
         R::drawn_from_settings},
        {"group", 1, [](raster::Layer& l) { l.kind = raster::GroupContent{}; }, false,
         R::group_has_no_pixels},
        {"shape", 1,
         [](raster::Layer& l) {
             // The layer's kind stays pixel content here, so the refusal has to come from the
             // shape in the extra record.
             records::LayerExtra extra;
             extra.shape = records::ShapeSpec{};
             records::write_layer_extra(l, extra);
         },
         false, R::drawn_from_settings},
    };
    for (const Case& c : cases) {
        raster::Document doc =
            document(ColourMode::rgb, 64, 48, layer_plane(ColourMode::rgb, SampleDepth::f32, all));
        c.setup(doc.layers[0]);
        // Copied after setup and before the edit, because apply_liquify changes doc in place and
        // the expected result needs the old pixels.
        const raster::Document before = doc;
        auto r = cf::apply_liquify(doc, c.id, mesh, all);
        ASSERT_EQ(r.ok(), c.ok) << c.name;
        if (!c.ok) {
            EXPECT_EQ(r.error(), c.refusal) << c.name;
            continue;
        }
        const TiledImage& old = std::get<raster::PixelContent>(before.layers[0].kind).image;
        EXPECT_EQ(read(pixels(doc), all), cf::warp_region_by_displacement(old, mesh, all));
    }
}

}  // namespace sampler_liquify_test
