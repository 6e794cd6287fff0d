// Files we write, read by ag-psd (an independent reader): the tree and every layer's pixels.
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "common/json.h"
#include "psd/writer_document.h"
#include "support/corpus.h"

namespace fs = std::filesystem;

namespace {

using Row = std::vector<std::uint8_t>;

// One unlimited pool for the whole run, made at first use and shared by the layers and the mask.
std::shared_ptr<raster::TilePool> pool() {
    static auto p = raster::TilePool::create(raster::TilePool::unlimited);
    return p;
}

// Each pixel depends on its position, its channel and the seed, so swapped channels, shifted rows
// or mixed-up layers give other bytes. With seed 1 the pixel at (2, 1) has green 14 + 3 + 1 = 18.
// Alpha stays between 128 and 255, so no pixel is fully transparent. All samples are whole 255ths
// and fit 8 bits exactly.
raster::TiledImage pixels(raster::Rect r, unsigned seed) {
    auto img = raster::TiledImage::new_layer_image(pool(), raster::ColourMode::rgb,
                                                   raster::SampleDepth::u8);
    auto buf = raster::FloatBuffer::filled(r.width(), r.height(), 4, 0.0f);
    for (std::size_t y = 0; y < buf.height; ++y)
        for (std::size_t x = 0; x < buf.width; ++x)
            for (unsigned c = 0; c < 4; ++c)
                buf.pixel(x, y)[c] =
                    float(c == 3 ? 128 + (x + y + seed) % 128 : (x * 7 + y * 3 + c * seed) % 256) /
                    255.0f;
    img.write_buffer(r.x0, r.y0, buf);
    return img;
}

// A file that cannot be opened gives an empty row, which then fails the parse or the size check of
// the caller.
Row slurp(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return Row((std::istreambuf_iterator<char>(f)), {});
}

TEST(PsdWriteOracle, AgPsdReadsTreeAndPixels) {
    const fs::path modules = test_support::source_dir() / ".deps" / "node-psd" / "node_modules";
    if (!fs::is_directory(modules / "ag-psd")) GTEST_SKIP() << "ag-psd is not installed";
    // The process id keeps runs at the same time apart, and a folder left under the same name is
    // cleared so that no old output can be read as new.
    const fs::path dir = fs::temp_directory_path() / ("lumara-psdw-ag-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);

    raster::Document doc;
    doc.pool = pool();
    doc.width = 64;
    doc.height = 40;
    auto a = raster::Layer::make(1, "Bottom", raster::PixelContent{pixels({0, 0, 64, 40}, 1)});
    auto b = raster::Layer::make(2, "Inside é", raster::PixelContent{pixels({5, 7, 30, 19}, 2)});
    // Stored as a byte, 0.5 * 255 = 127.5 rounds to 128, so the reader is expected to report 128 /
    // 255 and not 0.5.
    b.opacity = 0.5f;
    b.blend = raster::BlendMode::multiply;
    b.visible = false;
    auto c = raster::Layer::make(3, "Clipped", raster::PixelContent{pixels({1, 2, 3, 4}, 3)});
    c.clipped = true;
    c.mask = raster::Mask::create(pool(), true);
    auto m = raster::FloatBuffer::filled(4, 3, 1, 0.25f);
    // The mask covers x 10 to 14 and y 11 to 14, wholly outside its layer's pixels at {1, 2, 3,
    // 4}, so its rectangle has to be written independently of the layer's.
    c.mask->image.write_buffer(10, 11, m);
    c.mask->enabled = false;
    auto g = raster::Layer::make(4, "Group", raster::GroupContent{});
    g.children()->push_back(std::move(b));
    g.children()->push_back(std::move(c));
    // The layers are moved from here on, so later checks must reach them through the document.
    doc.layers.push_back(std::move(a));
    doc.layers.push_back(std::move(g));

    psd::PsdMemorySink sink;
    ASSERT_TRUE(psd::write_psd_document(doc, sink).ok());
    {
        // The inner scope closes the stream, so the whole file is on disk before the script opens
        // it.
        std::ofstream f(dir / "doc.psd", std::ios::binary);
        f.write(reinterpret_cast<const char*>(sink.bytes().data()),
                std::streamsize(sink.bytes().size()));
    }
    const fs::path script = test_support::source_dir() / "tests" / "psd_write" / "agpsd_read.js";
    const std::string cmd = "node '" + script.string() + "' '" + modules.string() + "' '" +
                            (dir / "doc.psd").string() + "' '" + dir.string() + "' 2>'" + (dir / "err.txt").string() + "'";
    // The script's error output was sent to a file, and a non-zero exit makes that text the
    // failure message.
    if (std::system(cmd.c_str()) != 0) {
        const Row err = slurp(dir / "err.txt");
        FAIL() << std::string(err.begin(), err.end());
    }
    const Row json = slurp(dir / "tree.json");
    auto tree = common::parse_json_strict(std::string(json.begin(), json.end()));
    ASSERT_TRUE(tree.ok());
    const auto& t = *tree;
    EXPECT_EQ(t["width"], 64);
    ASSERT_EQ(t["layers"].size(), 2u);
    EXPECT_EQ(t["layers"][0]["name"], "Bottom");
    const auto& grp = t["layers"][1];
    EXPECT_EQ(grp["name"], "Group");
    EXPECT_EQ(grp["blend"], "pass through");
    ASSERT_EQ(grp["children"].size(), 2u);
    const auto& jb = grp["children"][0];
    EXPECT_EQ(jb["name"], "Inside é");
    EXPECT_EQ(jb["hidden"], true);
    EXPECT_EQ(jb["blend"], "multiply");
    EXPECT_NEAR(jb["opacity"].get<double>(), 128.0 / 255, 1e-6);
    EXPECT_EQ(jb["left"], 5);
    EXPECT_EQ(jb["bottom"], 19);
    const auto& jc = grp["children"][1];
    EXPECT_EQ(jc["clipping"], true);
    ASSERT_TRUE(jc.contains("mask"));
    EXPECT_EQ(jc["mask"]["left"], 10);
    EXPECT_EQ(jc["mask"]["bottom"], 14);
    EXPECT_EQ(jc["mask"]["disabled"], true);

    // The order must match the numbers in the script's output names: pixel layers from the bottom
    // up, with the group left out since it has no image.
    const raster::Layer* ours[] = {&doc.layers[0], &(*doc.layers[1].children())[0],
                                   &(*doc.layers[1].children())[1]};
    for (int n = 0; n < 3; ++n) {
        const raster::TiledImage& img = *ours[n]->content_image();
        const raster::Rect r = img.content_bounds();
        const Row got = slurp(dir / ("layer_" + std::to_string(n) + ".rgba"));
        auto want = img.read_rect(r);
        ASSERT_EQ(got.size(), want.data.size()) << n;
        // Adding 0.5 before the cast rounds to the nearest byte; plain truncation could land one
        // too low after the float division.
        for (std::size_t i = 0; i < got.size(); ++i)
            ASSERT_EQ(got[i], std::uint8_t(want.data[i] * 255.0f + 0.5f)) << n << " at " << i;
    }
    // Reached only if no ASSERT has returned earlier, so a failed run leaves its files in place.
    fs::remove_all(dir);
}

}  // namespace
