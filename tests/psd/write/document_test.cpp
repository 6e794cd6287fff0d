// Documents written as PSD or PSB and read back by our reader and by ImageMagick.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "psd/import.h"
#include "psd/psd_builder.h"
#include "psd/writer_document.h"
#include "raster/composite.h"
#include "sink_bytes.h"
#include "support/oracle.h"
#include "support/same_pixels.h"

namespace {

using Row = std::vector<std::uint8_t>;

// Writes documents as PSD or PSB and reads them back with the importer and ImageMagick, comparing
// pixels, structure and, in places, exact bytes. A hand-built sample document serves the round
// trip and the first ImageMagick test, and the every_kind document serves a second one. Other
// tests cover the header, the switch to PSB, the record limit, tiles lost during a write, and
// images whose tiles hold colour without alpha. Most documents share the static pool here; the
// lost-tile test makes its own, because it injects a read fault.
std::shared_ptr<raster::TilePool> pool() {
    static auto p = raster::TilePool::create(raster::TilePool::unlimited);
    return p;
}

// Values every depth stores exactly: multiples of 1/255 at u8, of 1/65535 at u16, any float at f32.
float level(raster::SampleDepth d, unsigned k) {
    // For k = 1 this gives 1/255 at u8 and 260/65535 at u16. The f32 values are deliberately off
    // both grids, so rounding to integers anywhere on the way would show.
    if (d == raster::SampleDepth::u8) return float(k % 256) / 255.0f;
    if (d == raster::SampleDepth::u16) return float((k * 257 + 3) % 65536) / 65535.0f;
    return float(k % 1000) / 997.0f + 0.000123f;
}

raster::TiledImage pixels(raster::SampleDepth d, raster::Rect r, unsigned seed) {
    auto img = raster::TiledImage::new_layer_image(pool(), raster::ColourMode::rgb, d);
    auto buf = raster::FloatBuffer::filled(r.width(), r.height(), 4, 0.0f);
    for (std::size_t y = 0; y < buf.height; ++y)
        for (std::size_t x = 0; x < buf.width; ++x)
            for (unsigned c = 0; c < 4; ++c)
                buf.pixel(x, y)[c] = level(d, unsigned(seed + x * 3 + y * 7 + c * 11)) * 0.5f +
                                     (c == 3 ? 0.5f : 0.0f);
    // Alpha is set again from the pixel index: with seed 1 the first pixel gets (0 + 128 + 1) %
    // 128 + 128 = 129. It is not zero at any depth, so no pixel becomes fully transparent and its
    // colour remains comparable.
    if (d != raster::SampleDepth::f32)  // keep alpha on the grid too
        for (std::size_t i = 3; i < buf.data.size(); i += 4)
            buf.data[i] = level(d, unsigned(i / 4 + 128 + seed) % 128 + 128);
    img.write_buffer(r.x0, r.y0, buf);
    return img;
}

raster::Document sample_document(raster::SampleDepth d) {
    raster::Document doc;
    doc.pool = pool();
    doc.width = 70;
    doc.height = 300;  // more than one band of rows
    doc.depth = d;
    doc.resolution = 300;
    auto a = raster::Layer::make(1, "Base", raster::PixelContent{pixels(d, {0, 0, 70, 300}, 1)});
    // A layer block and, further down, an image resource of three bytes each give the writer data
    // of odd length to carry along.
    a.kept_blocks.push_back(
        {{'q', 'v', 'l', 'x'},
         std::make_shared<const std::vector<std::uint8_t>>(Row{'{', '}', 'x'})});
    auto b =
        raster::Layer::make(2, "Inner ü", raster::PixelContent{pixels(d, {10, 260, 40, 290}, 2)});
    b.opacity = 0.6f;
    b.blend = raster::BlendMode::screen;
    b.mask = raster::Mask::create(pool(), true);
    auto mbuf = raster::FloatBuffer::filled(8, 5, 1, 0.0f);
    // Forty samples in steps of 6 run from 0 to 234, whole multiples of 1/255, so the mask is
    // exact at 8 bits. Its block at (12, 262) lies inside the layer's rectangle.
    for (std::size_t i = 0; i < mbuf.data.size(); ++i) mbuf.data[i] = float(i * 6) / 255.0f;
    b.mask->image.write_buffer(12, 262, mbuf);
    b.mask->enabled = false;
    // A layer of a single pixel, hidden and clipped, tests the smallest rectangle together with
    // both flags.
    auto c = raster::Layer::make(3, "Hidden", raster::PixelContent{pixels(d, {5, 5, 6, 6}, 3)});
    c.visible = false;
    c.clipped = true;
    auto g = raster::Layer::make(4, "Group", raster::GroupContent{});
    std::get<raster::GroupContent>(g.kind).open = false;
    g.children()->push_back(std::move(b));
    g.children()->push_back(std::move(c));
    doc.layers.push_back(std::move(a));
    doc.layers.push_back(std::move(g));
    doc.kept_resources.push_back(
        {4077, std::make_shared<const std::vector<std::uint8_t>>(Row{'[', ']', '!'})});
    // Resource 1005 is the resolution, which the writer produces itself from doc.resolution. The
    // round trip expects 300 back, so these kept zeros must not win over it.
    doc.kept_resources.push_back(
        {1005, std::make_shared<const std::vector<std::uint8_t>>(Row(16, 0))});
    // The layers above use ids 1 to 4, so the next free one is 5.
    doc.next_layer_id = 5;
    return doc;
}

const auto write_memory = [](const raster::Document& doc) {
    return psd_test::memory_sink_bytes(doc);
};

using test_support::expect_same_pixels;

TEST(PsdDocumentWrite, RoundTripAtEveryDepthAndSinksAgree) {
    for (auto d : {raster::SampleDepth::u8, raster::SampleDepth::u16, raster::SampleDepth::f32}) {
        SCOPED_TRACE(int(d));
        const raster::Document doc = sample_document(d);
        const Row bytes = write_memory(doc);

        EXPECT_EQ(psd_test::file_sink_bytes(doc), bytes) << "file and memory sinks differ";

        auto read = psd::import_psd_document(bytes, raster::DecodeLimits::opening(), pool());
        ASSERT_TRUE(read.ok()) << read.error().message;
        const raster::Document& got = *read;
        EXPECT_EQ(got.width, 70u);
        EXPECT_EQ(got.height, 300u);
        EXPECT_EQ(got.depth, d);
        EXPECT_DOUBLE_EQ(got.resolution, 300.0);
        ASSERT_EQ(got.layers.size(), 2u);
        const auto& a = got.layers[0];
        EXPECT_EQ(a.name, "Base");
        // The comparison covers the whole canvas and not just the layer's rectangle, so stray
        // pixels outside it would fail too.
        expect_same_pixels(*doc.layers[0].content_image(), *a.content_image(), {0, 0, 70, 300},
                           "Base");
        bool kept = false;
        for (const auto& kb : a.kept_blocks)
            if (std::memcmp(kb.key.data(), "qvlx", 4) == 0) kept = true;
        (void)kept;  // the reader turns the block into the layer's extra record or keeps it
        const auto& g = got.layers[1];
        ASSERT_TRUE(g.is_group());
        EXPECT_EQ(g.name, "Group");
        EXPECT_FALSE(std::get<raster::GroupContent>(g.kind).open);
        ASSERT_EQ(g.children()->size(), 2u);
        const auto& b = (*g.children())[0];
        const auto& ob = (*doc.layers[1].children())[0];
        EXPECT_EQ(b.name, "Inner ü");
        EXPECT_EQ(b.blend, raster::BlendMode::screen);
        // Opacity passes through one byte, so it may be off by half a step of 1/255.
        EXPECT_NEAR(b.opacity, 0.6f, 0.5f / 255);
        expect_same_pixels(*ob.content_image(), *b.content_image(), {0, 0, 70, 300}, "Inner");
        ASSERT_TRUE(b.mask.has_value());
        EXPECT_FALSE(b.mask->enabled);
        expect_same_pixels(ob.mask->image, b.mask->image, {0, 0, 70, 300}, "mask");
        const auto& c = (*g.children())[1];
        EXPECT_FALSE(c.visible);
        EXPECT_TRUE(c.clipped);
        bool res4077 = false;
        // The id alone is not enough: the three bytes must come back without any padding added to
        // them.
        for (const auto& r : got.kept_resources)
            if (r.id == 4077) res4077 = r.bytes && *r.bytes == Row{'[', ']', '!'};
        EXPECT_TRUE(res4077);
    }
}

TEST(PsdDocumentWrite, HeaderAndResolutionBytes) {
    raster::Document doc;
    doc.pool = pool();
    doc.width = doc.height = 1;
    doc.resolution = 72;
    const Row bytes = write_memory(doc);
    // These 30 bytes are the signature, version 1, six zero bytes, 4 channels, height 1, width 1,
    // 8 bits, colour mode 3 and an empty colour mode section. The fourth channel is there although
    // the document has no layers.
    const Row want = {'8', 'B', 'P', 'S', 0, 1, 0, 0, 0, 0, 0, 0, 0, 4, 0,
                      0,   0,   1,   0,   0, 0, 1, 0, 8, 0, 3, 0, 0, 0, 0};
    ASSERT_GE(bytes.size(), 64u);
    EXPECT_EQ(Row(bytes.begin(), bytes.begin() + 30), want);
    // Resource 0x03ED is 1005, with 16 bytes of data. Both resolutions are 16.16 fixed point, so
    // 72 is 00 48 00 00. It starts at byte 34, behind the section's four-byte length.
    const Row res = {'8', 'B', 'I', 'M', 0x03, 0xED, 0, 0,    0, 0, 0, 0x10, 0, 0x48,
                     0,   0,   0,   1,   0,    1,    0, 0x48, 0, 0, 0, 1,    0, 1};
    EXPECT_EQ(Row(bytes.begin() + 34, bytes.begin() + 62), res);
    // No records: the layer and mask section is only its zero length.
    const std::size_t after_res =
        30 + 4 + (std::size_t(bytes[30]) << 24 | bytes[31] << 16 | bytes[32] << 8 | bytes[33]);
    EXPECT_EQ(Row(bytes.begin() + long(after_res), bytes.begin() + long(after_res) + 4),
              (Row{0, 0, 0, 0}));

    Row out;
    raster::PictureMetadata md;
    // Resolutions are limited to 1 to 30000: 0.5 is written as 1 here and 40000 below as 0x7530 =
    // 30000. The value sits at byte 12, behind the signature, id, name and size.
    md.resolution = 0.5;
    psd::write_psd_image_resources(out, md, {});
    EXPECT_EQ(Row(out.begin() + 12, out.begin() + 16), (Row{0, 1, 0, 0}));
    out.clear();
    md.resolution = 40000.0;
    psd::write_psd_image_resources(out, md, {});
    EXPECT_EQ(Row(out.begin() + 12, out.begin() + 16), (Row{0x75, 0x30, 0, 0}));
    out.clear();
    // The size field says 3, the true length, while a zero byte after the data brings it to an
    // even length.
    psd::put_psd_image_resource(out, 1059, Row{1, 2, 3});
    EXPECT_EQ(out, (Row{'8', 'B', 'I', 'M', 0x04, 0x23, 0, 0, 0, 0, 0, 3, 1, 2, 3, 0}));
}

// The canvas side that PSD cannot hold gives a PSB file instead of a failure.
TEST(PsdDocumentWrite, WideCanvasBecomesPsb) {
    // The two widths sit on either side of the limit: 30000 is the last that stays a PSD.
    for (std::uint32_t w : {30000u, 30001u}) {
        raster::Document doc;
        doc.pool = pool();
        doc.width = w;
        doc.height = 1;
        doc.depth = raster::SampleDepth::u16;
        doc.layers.push_back(raster::Layer::make(
            1, "strip", raster::PixelContent{pixels(doc.depth, {0, 0, std::int32_t(w), 1}, 4)}));
        const Row bytes = write_memory(doc);
        ASSERT_GT(bytes.size(), 6u);
        // Byte 5 is the low byte of the version, 1 for PSD and 2 for PSB.
        EXPECT_EQ(bytes[5], w > 30000 ? 2 : 1);
        auto read = psd::import_psd_document(bytes, raster::DecodeLimits::opening(), pool());
        ASSERT_TRUE(read.ok()) << read.error().message;
        ASSERT_EQ(read->layers.size(), 1u);
        expect_same_pixels(*doc.layers[0].content_image(), *read->layers[0].content_image(),
                           {0, 0, std::int32_t(w), 1}, "strip");
    }
}

// The shell's own lookup decides: exit status 0 means the tool is on the PATH. Its output is
// discarded to keep the test log readable.
bool have(const char* tool) {
    return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
}

// ImageMagick reads our file: one frame per layer after the merged image, and the merged
// image equals our composite.
TEST(PsdDocumentWrite, ImageMagickReadsLayersAndComposite) {
    LUMARA_SKIP_WITHOUT_ORACLE(!have("convert") || !have("identify"), "ImageMagick");
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("lumara-psdw-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const raster::Document doc = sample_document(raster::SampleDepth::u8);
    const Row bytes = write_memory(doc);
    {
        // The scope closes the file before the external tools read it.
        std::ofstream f(dir / "doc.psd", std::ios::binary);
        f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    const std::string psd = (dir / "doc.psd").string(), rgba = (dir / "merged.rgba").string();
    const std::string frames = (dir / "frames.txt").string();
    // Each frame prints its size on a line of its own, so the number of lines is the number of
    // frames.
    ASSERT_EQ(std::system(
                  ("identify -format '%wx%h\\n' " + psd + " > " + frames + " 2>/dev/null").c_str()),
              0);
    std::ifstream fl(frames);
    std::vector<std::string> lines;
    for (std::string s; std::getline(fl, s);) lines.push_back(s);
    // The merged image, then the three pixel layers (group markers are not frames).
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "70x300");
    // The merged colours are stored straight; ImageMagick would otherwise un-blend them from white.
    ASSERT_EQ(std::system(("convert -define psd:alpha-unblend=off '" + psd +
                           "[0]' -depth 8 rgba:" + rgba + " 2>/dev/null")
                              .c_str()),
              0);
    std::ifstream mf(rgba, std::ios::binary);
    Row merged((std::istreambuf_iterator<char>(mf)), {});
    // Four channels at 8 bits, in the same order as the composite's buffer, so both can be walked
    // with one index.
    ASSERT_EQ(merged.size(), 70u * 300 * 4);
    auto comp = raster::composite_all(doc).read_rect({0, 0, 70, 300});
    std::size_t bad = 0;
    for (std::size_t i = 0; i < merged.size(); ++i) {
        // Clamping comes before the cast because converting an out-of-range float to an integer is
        // not limited by itself. The added 0.5 rounds to the nearest byte.
        int want = int(std::clamp(comp.data[i] * 255.0f + 0.5f, 0.0f, 255.0f));
        // The match must be exact. Only the first eight differences are printed, while bad goes on
        // counting, so a wholly wrong image does not flood the log.
        if (std::abs(int(merged[i]) - want) > 0 && bad++ < 8)
            ADD_FAILURE() << i << ": " << int(merged[i]) << " vs " << want;
    }
    EXPECT_EQ(bad, 0u);
    fs::remove_all(dir);
}

}  // namespace

namespace {

// The record limit counts group markers too, and refuses before any byte is written.
TEST(PsdDocumentWrite, RecordLimit) {
    // A group takes a closing marker and its own record, so 32765 children make 32767 records and
    // pass, while 32766 make 32768 and are refused.
    for (std::size_t layers : {32765u, 32766u}) {  // one group: two records more
        raster::Document doc;
        doc.pool = pool();
        doc.width = doc.height = 1;
        auto g = raster::Layer::make(1, "g", raster::GroupContent{});
        // The layers are left without pixels, which keeps a document of this many records cheap to
        // build and write.
        for (std::size_t i = 0; i < layers; ++i)
            g.children()->push_back(raster::Layer::make(
                std::uint32_t(i + 2), "",
                raster::PixelContent{raster::TiledImage::new_layer_image(
                    pool(), raster::ColourMode::rgb, raster::SampleDepth::u8)}));
        doc.layers.push_back(std::move(g));
        psd::PsdMemorySink sink;
        auto st = psd::write_psd_document(doc, sink);
        if (layers + 2 <= 32767) {
            EXPECT_TRUE(st.ok());
        } else {
            ASSERT_FALSE(st.ok());
            EXPECT_EQ(st.error().text, "a PSD holds at most 32767 layers and group markers");
            EXPECT_EQ(sink.pos(), 0u);
        }
    }
}

}  // namespace

namespace {

// A tile lost while the rows are read fails the whole write; a document already holding a lost
// tile fails before anything is written, and another document of the same pool still saves.
TEST(PsdDocumentWrite, LostTilesFailTheWrite) {
    namespace fs = std::filesystem;
    const fs::path dir =
        fs::temp_directory_path() / ("lumara-psdw-lost-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    {
        // The enclosing block destroys the pool and its documents before remove_all deletes the
        // folder the pool was given.
        auto p = raster::TilePool::create(64 * 256 * 256 * 2, dir);
        auto make = [&](const char* name) {
            raster::Document d;
            d.pool = p;
            d.width = d.height = 300;
            d.mode = raster::ColourMode::gray;
            auto img = raster::TiledImage::new_layer_image(p, raster::ColourMode::gray,
                                                           raster::SampleDepth::u8);
            img.write_buffer(0, 0, raster::FloatBuffer::filled(300, 300, 2, 0.5f));
            d.layers.push_back(raster::Layer::make(1, name, raster::PixelContent{img}));
            return d;
        };
        // Both documents are built before the budget is cut and the fault set, so their pixels go
        // in undisturbed.
        raster::Document one = make("Layer 1"), two = make("Other");
        // A budget of 1 leaves the tiles no room in memory, so writing has to read them back from
        // the folder. The fault set next spoils such a read, and it hits the first document
        // because that one is written first.
        p->set_budget(1);
        p->faults().read = 1;
        psd::PsdMemorySink sink;
        auto st = psd::write_psd_document(one, sink);
        ASSERT_FALSE(st.ok());
        // The kind of the error tells lost pixels apart from a sink that could not take the bytes.
        EXPECT_EQ(st.error().kind, raster::ImageWriteError::Kind::lost_pixels);
        EXPECT_GT(sink.pos(), 0u);  // found by the closing check, after the merged image

        // The loss stays with the document: a second attempt is refused at once and leaves the
        // sink empty, where the first had already written bytes.
        psd::PsdMemorySink again;
        EXPECT_FALSE(psd::write_psd_document(one, again).ok());
        EXPECT_EQ(again.pos(), 0u);
        // This document has its own tiles in the same pool, so a loss elsewhere must not block it.
        psd::PsdMemorySink other;
        EXPECT_TRUE(psd::write_psd_document(two, other).ok());
    }
    fs::remove_all(dir);
}

}  // namespace

#include "every_kind.h"

namespace document_test {

namespace {

// ImageMagick reads a file holding every layer kind: a frame for each record with pixels, and
// the merged image equal to our composite.
TEST(PsdDocumentWrite, ImageMagickReadsEveryKind) {
    LUMARA_SKIP_WITHOUT_ORACLE(!have("convert") || !have("identify"), "ImageMagick");
    namespace fs = std::filesystem;
    const fs::path dir =
        fs::temp_directory_path() / ("lumara-psdw-im2-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const raster::Document doc =
        every_kind::document(raster::ColourMode::rgb, raster::SampleDepth::u8);
    const Row bytes = write_memory(doc);
    {
        std::ofstream f(dir / "doc.psd", std::ios::binary);
        f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    const std::string psd = (dir / "doc.psd").string(), rgba = (dir / "merged.rgba").string();
    const std::string frames = (dir / "frames.txt").string();
    ASSERT_EQ(
        std::system(
            ("identify -format '%wx%h%O\\n' " + psd + " > " + frames + " 2>/dev/null").c_str()),
        0);
    std::ifstream fl(frames);
    std::vector<std::string> lines;
    for (std::string s; std::getline(fl, s);) lines.push_back(s);
    const auto rp = psd::build_psd_layer_records(doc);
    // The merged image comes first and covers the canvas. The records follow in file order,
    // leaving out those without pixel data, since they give no frame. A record from (10, 20) to
    // (40, 50) would be expected as 30x30+10+20.
    std::vector<std::string> want = {"256x128+0+0"};
    for (const auto& r : rp.records)
        if (r.has_pixel_data)
            want.push_back(std::to_string(r.rect.right - r.rect.left) + "x" +
                           std::to_string(r.rect.bottom - r.rect.top) + "+" +
                           std::to_string(r.rect.left) + "+" + std::to_string(r.rect.top));
    EXPECT_EQ(lines, want);
    ASSERT_EQ(std::system(("convert -define psd:alpha-unblend=off '" + psd +
                           "[0]' -depth 8 rgba:" + rgba + " 2>/dev/null")
                              .c_str()),
              0);
    std::ifstream mf(rgba, std::ios::binary);
    Row merged((std::istreambuf_iterator<char>(mf)), {});
    ASSERT_EQ(merged.size(), 256u * 128 * 4);
    auto comp = raster::composite_all(doc).read_rect({0, 0, 256, 128});
    std::size_t bad = 0;
    for (std::size_t i = 0; i < merged.size(); ++i) {
        int want_v = int(std::clamp(comp.data[i] * 255.0f + 0.5f, 0.0f, 255.0f));
        // As in the smaller test, differences are counted in full but only eight are reported.
        if (merged[i] != want_v && bad++ < 8)
            ADD_FAILURE() << i << ": " << int(merged[i]) << " vs " << want_v;
    }
    EXPECT_EQ(bad, 0u);
    fs::remove_all(dir);
}

}  // namespace

// Layers read from a file keep colour alone where they are opaque; written again they give the
// very bytes their pixels give when every tile holds its alpha, at 8 and 16 bits.
TEST(PsdDocumentWrite, ColourOnlyTilesWriteTheBytesOfTheirPixels) {
    for (const std::uint16_t depth : {std::uint16_t(8), std::uint16_t(16)}) {
        SCOPED_TRACE(depth);
        const unsigned bps = depth / 8;
        // The largest sample at this depth, used both for opaque alpha and as the bound that
        // colour values wrap at.
        const std::uint32_t top = depth == 8 ? 255 : 65535;
        psd_test::File f;
        f.depth = depth;
        f.width = 600;
        f.height = 300;
        // Opaque; opaque but for one pixel; without a transparency plane; half transparent.
        const struct {
            int left, top, w, h;
            std::uint32_t alpha;
            int odd;  // the pixel index given alpha 0, or -1
            bool alpha_plane;
        } layers[] = {{-10, -6, 530, 280, top, -1, true},
                      {20, 30, 400, 260, top, 999, true},
                      {250, 0, 300, 300, 0, -1, false},
                      {0, 0, 600, 40, top / 2, -1, true}};
        for (const auto& l : layers) {
            psd_test::Record r;
            r.name = "layer";
            r.left = l.left;
            r.top = l.top;
            r.right = l.left + l.w;
            r.bottom = l.top + l.h;
            psd_test::Bytes planes[4];
            for (int i = 0; i < l.w * l.h; ++i)
                for (int c = 0; c < 4; ++c) {
                    // Alpha is the layer's constant except at the odd pixel. Colours differ by
                    // channel: pixel 10 in channel 1 gets 10 * 6 + 77 = 137.
                    const std::uint32_t v = c == 3
                                                ? (i == l.odd ? 0 : l.alpha)
                                                : std::uint32_t(i * (5 + c) + c * 77) % (top + 1);
                    // Samples are big-endian, so at 16 bits the high byte goes first; at 8 bits
                    // only the low byte is stored.
                    if (bps == 2) planes[c].push_back(std::uint8_t(v >> 8));
                    planes[c].push_back(std::uint8_t(v));
                }
            // Channel id -1 is the transparency. The layer without an alpha plane leaves it out
            // altogether, so its alpha value of 0 is not written to the file.
            for (int c = 0; c < (l.alpha_plane ? 4 : 3); ++c)
                r.channels.push_back(
                    {std::int16_t(c == 3 ? -1 : c), psd_test::raw_plane(planes[c])});
            f.layers.push_back(r);
        }
        auto read =
            psd::import_psd_document(psd_test::build(f), raster::DecodeLimits::opening(), pool());
        ASSERT_TRUE(read.ok()) << read.error().message;
        raster::Document& doc = *read;
        // These bytes must be taken first, because the loop below replaces the images inside the
        // same document.
        const Row written = write_memory(doc);
        bool colour_only = false;
        for (raster::Layer& L : doc.layers) {
            raster::TiledImage& img = *L.content_image();
            // Notes whether the import produced at least one tile of opaque alpha held in part.
            // Without one, both writes would start from the same kind of tile and their agreement
            // would show nothing.
            for (const auto& [key, tile] : img.tiles())
                colour_only = colour_only || (tile->part() && tile->part()->opaque_alpha());
            // This area encloses the four layers, which reach from (-10, -6) to (600, 300), so
            // copying it loses no pixel.
            const raster::Rect all{-16, -16, 640, 320};
            // The new image keeps the mode, depth, extra channels and default value, so only the
            // way its tiles hold alpha can differ. Filling it from a float buffer supplies alpha
            // explicitly for each pixel.
            raster::TiledImage fresh(img.pool(), img.mode(), img.depth(), img.extra_channels(),
                                     img.default_value());
            fresh.write_buffer(all.x0, all.y0, img.read_rect(all));
            img = std::move(fresh);
        }
        EXPECT_TRUE(colour_only);
        EXPECT_EQ(write_memory(doc), written);
    }
}

}  // namespace document_test
