// Files we write, read by ag-psd (an independent reader): the tree and every layer's pixels.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>

#include <gtest/gtest.h>

#include "common/json.h"
#include "every_kind.h"
#include "psd/writer_document.h"
#include "psd/writer_records.h"
#include "raster/fill_render.h"
#include "support/corpus.h"
#include "support/oracle.h"

namespace agpsd_test {

namespace fs = std::filesystem;

namespace {

using Row = std::vector<std::uint8_t>;

// Writes documents with the PSD writer, has a Node script read the result through ag-psd, and
// compares the script's JSON tree and raw pixel dumps with the source document. The first test
// builds a small layer tree by hand; the second takes the shared every_kind document and goes
// through agpsd_tree and expect_agpsd_pixels. Test and script meet in a folder named after the
// process: doc.psd goes in, and tree.json, layer_N.rgba, mask_N.gray and err.txt come out. The
// dumps must therefore be read before the folder is removed. Layers built here take their tiles
// from one static pool.
std::shared_ptr<raster::TilePool> pool() {
    static auto p = raster::TilePool::create(raster::TilePool::unlimited);
    return p;
}

// Alpha stays within 128 to 255, so no pixel is fully transparent and the content bounds equal r.
// Each value is a whole number over 255, which 8-bit storage gives back exactly. With seed 1,
// pixel (2, 1) gets red 14 + 3 = 17, green 18 and alpha 128 + 4 = 132.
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

// A file that cannot be opened yields an empty row instead of an error, so an absent dump shows up
// later as a size mismatch or a JSON parse failure.
Row slurp(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return Row((std::istreambuf_iterator<char>(f)), {});
}

TEST(PsdWriteOracle, AgPsdReadsTreeAndPixels) {
    const fs::path modules = test_support::source_dir() / ".deps" / "node-psd" / "node_modules";
    LUMARA_SKIP_WITHOUT_ORACLE(!fs::is_directory(modules / "ag-psd"),
                               "ag-psd (scripts/setup.d/ag-psd.sh)");
    const fs::path dir =
        fs::temp_directory_path() / ("lumara-psdw-ag-" + std::to_string(::getpid()));
    // The process id keeps parallel runs apart. Clearing the folder first stops dumps left by an
    // earlier process with the same id from satisfying the checks.
    fs::remove_all(dir);
    fs::create_directories(dir);

    raster::Document doc;
    doc.pool = pool();
    doc.width = 64;
    doc.height = 40;
    auto a = raster::Layer::make(1, "Bottom", raster::PixelContent{pixels({0, 0, 64, 40}, 1)});
    // Rectangles are given as left, top, right, bottom with the last two exclusive, so this layer
    // is 25 by 12 pixels; the tree checks below look for its left 5 and bottom 19.
    auto b = raster::Layer::make(2, "Inside é", raster::PixelContent{pixels({5, 7, 30, 19}, 2)});
    // In 8 bits this is 0.5 * 255 = 127.5, which rounds up to 128; hence the 128 / 255 expected
    // below and not 0.5.
    b.opacity = 0.5f;
    b.blend = raster::BlendMode::multiply;
    b.visible = false;
    auto c = raster::Layer::make(3, "Clipped", raster::PixelContent{pixels({1, 2, 3, 4}, 3)});
    c.clipped = true;
    c.mask = raster::Mask::create(pool(), true);
    // Four by three samples written at (10, 11) end at (14, 14), which is the mask rectangle
    // expected from ag-psd. Outside it the mask keeps its default, read back as 255.
    auto m = raster::FloatBuffer::filled(4, 3, 1, 0.25f);
    c.mask->image.write_buffer(10, 11, m);
    c.mask->enabled = false;
    auto g = raster::Layer::make(4, "Group", raster::GroupContent{});
    // The children are moved into the group and the group into the document, so from here on they
    // can only be reached through doc.layers.
    g.children()->push_back(std::move(b));
    g.children()->push_back(std::move(c));
    doc.layers.push_back(std::move(a));
    doc.layers.push_back(std::move(g));

    psd::PsdMemorySink sink;
    ASSERT_TRUE(psd::write_psd_document(doc, sink).ok());
    {
        // The inner scope closes the stream, so the whole file is on disk before node opens it.
        std::ofstream f(dir / "doc.psd", std::ios::binary);
        f.write(reinterpret_cast<const char*>(sink.bytes().data()),
                std::streamsize(sink.bytes().size()));
    }
    const fs::path script =
        test_support::source_dir() / "tests" / "psd" / "write" / "agpsd_read.js";
    // The script receives the modules folder, the PSD file and the output folder in that order.
    // Single quotes keep paths with spaces whole, and stderr is redirected so that a failure can
    // quote the script's own message.
    const std::string cmd = "node '" + script.string() + "' '" + modules.string() + "' '" +
                            (dir / "doc.psd").string() + "' '" + dir.string() + "' 2>'" +
                            (dir / "err.txt").string() + "'";
    // A non-zero status covers both a script that fails and a shell that cannot start node. FAIL
    // returns from the test, so the temporary folder stays behind in that case.
    if (std::system(cmd.c_str()) != 0) {
        const Row err = slurp(dir / "err.txt");
        FAIL() << std::string(err.begin(), err.end());
    }
    const Row json = slurp(dir / "tree.json");
    auto tree = common::parse_json_strict(std::string(json.begin(), json.end()));
    ASSERT_TRUE(tree.ok());
    const auto& t = *tree;
    EXPECT_EQ(t["width"], 64);
    // Sizes are checked with ASSERT because the lines after them index into the array.
    ASSERT_EQ(t["layers"].size(), 2u);
    EXPECT_EQ(t["layers"][0]["name"], "Bottom");
    const auto& grp = t["layers"][1];
    EXPECT_EQ(grp["name"], "Group");
    // The group was given no blend mode, so pass through is what a fresh group is written with.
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
    // The mask's rectangle is where it differs from its default, and its pixels are ours.
    EXPECT_EQ(jc["mask"]["left"], 10);
    EXPECT_EQ(jc["mask"]["top"], 11);
    EXPECT_EQ(jc["mask"]["right"], 14);
    EXPECT_EQ(jc["mask"]["bottom"], 14);
    EXPECT_EQ(jc["mask"]["default"], 255);
    EXPECT_EQ(jc["mask"]["disabled"], true);
    ASSERT_TRUE(jc["mask"].contains("pixels"));
    // The script stores a number under "pixels" that names the dump: 2 would mean mask_2.gray.
    const Row mask_got =
        slurp(dir / ("mask_" + std::to_string(jc["mask"]["pixels"].get<int>()) + ".gray"));
    // Twelve samples for the 4 by 3 block, each 0.25 * 255 + 0.5 = 64.25, cut to 64.
    EXPECT_EQ(mask_got, Row(12, std::uint8_t(0.25f * 255.0f + 0.5f)));

    // This order must match the script's numbering of the dumps: bottom to top, going into the
    // group, with the group itself taking no number. So Bottom is 0, Inside é is 1 and Clipped is
    // 2.
    const raster::Layer* ours[] = {&doc.layers[0], &(*doc.layers[1].children())[0],
                                   &(*doc.layers[1].children())[1]};
    for (int n = 0; n < 3; ++n) {
        const raster::TiledImage& img = *ours[n]->content_image();
        const raster::Rect r = img.content_bounds();
        const Row got = slurp(dir / ("layer_" + std::to_string(n) + ".rgba"));
        auto want = img.read_rect(r);
        // The size check comes first because the loop indexes want by the length of got. For
        // Clipped, 2 by 2 pixels of four channels make 16 bytes.
        ASSERT_EQ(got.size(), want.data.size()) << n;
        for (std::size_t i = 0; i < got.size(); ++i)
            ASSERT_EQ(got[i], std::uint8_t(want.data[i] * 255.0f + 0.5f)) << n << " at " << i;
    }
    fs::remove_all(dir);
}

// Runs the reader script on the bytes; the tree, or a failure with the script's error.
std::optional<common::Json> agpsd_tree(const Row& bytes, const fs::path& dir) {
    // The folder must already exist. The dumps the script leaves in it are what
    // expect_agpsd_pixels reads afterwards, so the caller removes the folder only when it has
    // finished comparing.
    const fs::path modules = test_support::source_dir() / ".deps" / "node-psd" / "node_modules";
    {
        std::ofstream f(dir / "doc.psd", std::ios::binary);
        f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    const fs::path script =
        test_support::source_dir() / "tests" / "psd" / "write" / "agpsd_read.js";
    const std::string cmd = "node '" + script.string() + "' '" + modules.string() + "' '" +
                            (dir / "doc.psd").string() + "' '" + dir.string() + "' 2>'" +
                            (dir / "err.txt").string() + "'";
    if (std::system(cmd.c_str()) != 0) {
        const Row err = slurp(dir / "err.txt");
        // FAIL would not compile here, since it returns without a value from a function that has a
        // result. ADD_FAILURE records the error and lets the function return nullopt itself.
        ADD_FAILURE() << std::string(err.begin(), err.end());
        return std::nullopt;
    }
    const Row json = slurp(dir / "tree.json");
    auto tree = common::parse_json_strict(std::string(json.begin(), json.end()));
    // Bad JSON is not reported here; the caller's ASSERT on the returned optional turns it into a
    // failure.
    if (!tree.ok()) return std::nullopt;
    return *tree;
}

// Compares one layer's rectangle and its RGBA dump with the same area of img, rounding the floats
// to 8 bits as v * 255 + 0.5. It needs an earlier agpsd_tree call on the same folder. Its ASSERTs
// leave only this function, so the calling test goes on to its next layer.
void expect_agpsd_pixels(const fs::path& dir, const common::Json& layer,
                         const raster::TiledImage& img, const raster::Rect& r) {
    ASSERT_TRUE(layer.contains("pixels")) << layer.dump();
    EXPECT_EQ(layer["left"], r.x0);
    EXPECT_EQ(layer["top"], r.y0);
    EXPECT_EQ(layer["right"], r.x1);
    EXPECT_EQ(layer["bottom"], r.y1);
    const Row got = slurp(dir / ("layer_" + std::to_string(layer["pixels"].get<int>()) + ".rgba"));
    const auto want = img.read_rect(r);
    ASSERT_EQ(got.size(), want.data.size());
    for (std::size_t i = 0; i < got.size(); ++i)
        ASSERT_EQ(got[i], std::uint8_t(want.data[i] * 255.0f + 0.5f)) << i;
}

// ag-psd sees our adjustment layers as the matching adjustments, our fills as fills, the mask
// density, locks and vector masks, and the pixels we render for what PSD cannot express.
TEST(PsdWriteOracle, AgPsdReadsEveryKind) {
    const fs::path modules = test_support::source_dir() / ".deps" / "node-psd" / "node_modules";
    LUMARA_SKIP_WITHOUT_ORACLE(!fs::is_directory(modules / "ag-psd"),
                               "ag-psd (scripts/setup.d/ag-psd.sh)");
    const fs::path dir =
        fs::temp_directory_path() / ("lumara-psdw-ag2-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const raster::Document doc =
        every_kind::document(raster::ColourMode::rgb, raster::SampleDepth::u8);
    psd::PsdMemorySink sink;
    ASSERT_TRUE(psd::write_psd_document(doc, sink).ok());
    const auto tree = agpsd_tree(sink.take(), dir);
    ASSERT_TRUE(tree);
    const auto& top = (*tree)["layers"];
    ASSERT_EQ(top.size(), doc.layers.size());
    for (std::size_t i = 0; i < doc.layers.size(); ++i)
        EXPECT_EQ(top[i]["name"], doc.layers[i].name);
    EXPECT_EQ(top[0]["locks"]["transparency"], true);
    EXPECT_EQ(top[0]["locks"]["position"], true);
    EXPECT_EQ(top[0]["locks"]["composite"], false);

    // Selective colour, the pattern and shadows-highlights as the pixels they show.
    const auto rp = psd::build_psd_layer_records(doc);
    std::vector<std::size_t> top_records;  // the record of each top-level layer
    {
        // Records run bottom to top, so a group_end marker comes before the group's children and
        // the group's own record after them. The depth is lowered before the test, so that the own
        // record counts as top-level. For a layer followed by a group of two, the depths are 0, 1,
        // 1, 1, 0 and the records kept are 0 and 4.
        int depth = 0;
        for (std::size_t i = 0; i < rp.records.size(); ++i) {
            const auto s = rp.records[i].section;
            if (s == psd::PsdSection::group_end) ++depth;
            if (s == psd::PsdSection::open_group || s == psd::PsdSection::closed_group) --depth;
            if (depth == 0 && s != psd::PsdSection::group_end) top_records.push_back(i);
        }
    }
    // One record for each top-level layer; without this the lookups below would pair a layer with
    // another one's plane.
    ASSERT_EQ(top_records.size(), doc.layers.size());
    for (std::size_t i : {1u, 5u, 7u}) {
        SCOPED_TRACE(doc.layers[i].name);
        const auto& plane = rp.pixels[top_records[i]];
        ASSERT_TRUE(plane);
        expect_agpsd_pixels(dir, top[i], plane->image, plane->rect);
    }
    EXPECT_FALSE(top[1].contains("adjustment"));
    EXPECT_TRUE(top[7].contains("mask"));

    const auto& open = top[2]["children"];
    ASSERT_EQ(open.size(), 7u);
    const auto& shape = open[2];
    ASSERT_TRUE(shape.contains("vectorMask"));
    EXPECT_EQ(shape["vectorMask"]["invert"], false);
    EXPECT_EQ(shape["vectorMask"]["disable"], false);
    ASSERT_EQ(shape["vectorMask"]["paths"].size(), 2u);
    // The shape has a closed path of three knots and an open one of two, so a writer that mixed up
    // the two path kinds or miscounted knots would show here.
    EXPECT_EQ(shape["vectorMask"]["paths"][0]["open"], false);
    EXPECT_EQ(shape["vectorMask"]["paths"][0]["knots"], 3);
    EXPECT_EQ(shape["vectorMask"]["paths"][1]["open"], true);
    EXPECT_EQ(shape["vectorMask"]["paths"][1]["knots"], 2);
    const auto& masked = open[4];
    // Density is stored in a byte: 153 / 255 is 0.6.
    EXPECT_NEAR(masked["mask"]["density"].get<double>(), 153.0 / 255, 1e-9);
    EXPECT_EQ(masked["mask"]["disabled"], false);
    EXPECT_EQ(masked["blend"], "overlay");
    const auto& hidden = open[5];
    EXPECT_EQ(hidden["hidden"], true);
    EXPECT_EQ(hidden["mask"]["disabled"], true);
    EXPECT_EQ(hidden["mask"]["density"], 1);
    EXPECT_EQ(hidden["vectorMask"]["invert"], true);
    EXPECT_EQ(hidden["vectorMask"]["disable"], true);
    EXPECT_FALSE(open[6].contains("adjustment"));  // replace colour inside a group: no pixels
    EXPECT_FALSE(open[6].contains("pixels"));

    const auto& closed = top[3];
    EXPECT_EQ(closed["opened"], false);
    EXPECT_EQ(closed["blend"], "multiply");
    const auto& kids = closed["children"];
    // Two fills, seventeen adjustments and one more layer make 20 children. The adjustments sit at
    // indexes 2 to 18, so k below is always offset by 2.
    ASSERT_EQ(kids.size(), 2u + 17 + 1);
    EXPECT_EQ(kids[0]["fill"], "color");
    EXPECT_EQ(kids[1]["fillStyle"], "radial");
    EXPECT_TRUE(kids[1].contains("mask"));
    const char* types[] = {"levels",       "curves",        "brightness/contrast", "hue/saturation",
                           "vibrance",     "color balance", "black & white",       "exposure",
                           "invert",       "threshold",     "posterize",           "gradient map",
                           "photo filter", "channel mixer"};
    for (std::size_t k = 0; k < 14; ++k) EXPECT_EQ(kids[2 + k]["adjustment"], types[k]) << k;
    // The last three adjustments, children 16 to 18, must reach ag-psd with neither an adjustment
    // nor pixels.
    for (std::size_t k = 14; k < 17; ++k) {
        EXPECT_FALSE(kids[2 + k].contains("adjustment")) << k;
        EXPECT_FALSE(kids[2 + k].contains("pixels")) << k;
    }
    fs::remove_all(dir);
}

}  // namespace
}  // namespace agpsd_test
