#pragma once
// Small documents and file checks shared by the file task tests.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <set>
#include <string>

#include "raster/document.h"
#include "support/same_pixels.h"
#include "support/temp_folder.h"

namespace tasks_test {

namespace fs = std::filesystem;

inline std::shared_ptr<raster::TilePool> pool() {
    static auto p = raster::TilePool::create(raster::TilePool::unlimited);
    return p;
}

// Exact 8-bit levels, different per layer, channel and place, with partly covered alpha.
inline raster::TiledImage pattern(const std::shared_ptr<raster::TilePool>& p, raster::Rect r,
                                  unsigned seed) {
    auto img =
        raster::TiledImage::new_layer_image(p, raster::ColourMode::rgb, raster::SampleDepth::u8);
    auto buf = raster::FloatBuffer::filled(r.width(), r.height(), 4, 0.0f);
    for (std::size_t y = 0; y < buf.height; ++y)
        for (std::size_t x = 0; x < buf.width; ++x)
            for (unsigned c = 0; c < 4; ++c) {
                unsigned v = (seed * 31 + unsigned(x) * 7 + unsigned(y) * 13 + c * 59) % 256;
                buf.pixel(x, y)[c] = float(c == 3 ? 128 + v % 128 : v) / 255.0f;
            }
    img.write_buffer(r.x0, r.y0, buf);
    return img;
}

// Two pixel layers, one inside a group, on a canvas of more than one tile.
inline raster::Document sample_document(std::uint32_t w = 300, std::uint32_t h = 260,
                                        std::shared_ptr<raster::TilePool> p = pool()) {
    raster::Document doc;
    doc.pool = p;
    doc.width = w;
    doc.height = h;
    doc.resolution = 240;
    const std::int32_t W = std::int32_t(w), H = std::int32_t(h);
    doc.layers.push_back(
        raster::Layer::make(1, "Base", raster::PixelContent{pattern(p, {0, 0, W, H}, 1)}));
    auto inner = raster::Layer::make(
        2, "Inner", raster::PixelContent{pattern(p, {W / 4, H / 4, W / 2, H / 2}, 2)});
    inner.opacity = 0.6f;
    inner.blend = raster::BlendMode::multiply;
    auto g = raster::Layer::make(3, "Group", raster::GroupContent{});
    g.children()->push_back(std::move(inner));
    doc.layers.push_back(std::move(g));
    doc.next_layer_id = 4;
    return doc;
}

using test_support::expect_same_pixels;

// The layer trees agree in structure, names, blending and every pixel of the canvas.
inline void expect_same_layers(const raster::LayerList& want, const raster::LayerList& got,
                               raster::Rect canvas) {
    ASSERT_EQ(want.size(), got.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        const raster::Layer &a = want[i], &b = got[i];
        SCOPED_TRACE(a.name);
        EXPECT_EQ(a.name, b.name);
        EXPECT_EQ(a.blend, b.blend);
        EXPECT_NEAR(a.opacity, b.opacity, 0.5f / 255);
        EXPECT_EQ(a.visible, b.visible);
        ASSERT_EQ(a.is_group(), b.is_group());
        if (a.is_group()) {
            expect_same_layers(*a.children(), *b.children(), canvas);
        } else {
            ASSERT_NE(a.content_image(), nullptr);
            ASSERT_NE(b.content_image(), nullptr);
            expect_same_pixels(*a.content_image(), *b.content_image(), canvas, a.name);
        }
    }
}

// The names in a folder, links and temporaries included.
inline std::set<std::string> names_in(const fs::path& folder) {
    std::set<std::string> out;
    for (const auto& e : fs::directory_iterator(folder)) out.insert(e.path().filename().string());
    return out;
}

inline bool is_psd_bytes(const std::string& b) {
    return b.size() > 26 && b.compare(0, 4, "8BPS") == 0;
}

// Runs with the current folder set to `folder` and restores it.
struct CurrentFolder {
    fs::path before;
    explicit CurrentFolder(const fs::path& folder) : before(fs::current_path()) {
        fs::current_path(folder);
    }
    ~CurrentFolder() { fs::current_path(before); }
};

}  // namespace tasks_test
