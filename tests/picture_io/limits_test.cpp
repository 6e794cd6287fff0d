// Every size limit gives its error and detail on the announced size, before the pixel buffer
// exists: the peak resident memory of the decode stays far below what the header asks for.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>

#include "helpers.h"
#include "support/largest_allocation.h"

namespace {

using namespace pio_test;
using picture_io::PictureKind;
using raster::DecodeLimits;
using raster::ImageWriteError;

std::uint32_t crc32(const std::uint8_t* p, std::size_t n) {
    std::uint32_t c = 0xffffffffu;
    for (std::size_t i = 0; i < n; ++i) {
        c ^= p[i];
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xedb88320u & (0u - (c & 1)));
    }
    return ~c;
}

void put_be32(std::vector<std::uint8_t>& o, std::uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) o.push_back(std::uint8_t(v >> s));
}

// A PNG of only its signature and header: whatever passes the checks fails later as damaged.
std::vector<std::uint8_t> png_header(std::uint32_t w, std::uint32_t h, std::uint8_t colour,
                                     std::uint8_t depth) {
    std::vector<std::uint8_t> o = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    put_be32(o, 13);
    const std::size_t start = o.size();
    o.insert(o.end(), {'I', 'H', 'D', 'R'});
    put_be32(o, w);
    put_be32(o, h);
    o.insert(o.end(), {depth, colour, 0, 0, 0});
    put_be32(o, crc32(o.data() + start, o.size() - start));
    // An empty IDAT ends the header chunks; the pixel data is missing.
    for (const char* tag : {"IDAT", "IEND"}) {
        put_be32(o, 0);
        const std::size_t at = o.size();
        o.insert(o.end(), tag, tag + 4);
        put_be32(o, crc32(o.data() + at, 4));
    }
    return o;
}

// Peak resident memory since the last reset, in bytes.
void reset_peak() {
    std::ofstream("/proc/self/clear_refs") << "5";
}
std::uint64_t peak_rss() {
    std::ifstream f("/proc/self/status");
    for (std::string line; std::getline(f, line);)
        if (line.rfind("VmHWM:", 0) == 0) return std::stoull(line.substr(6)) * 1024;
    return 0;
}
std::uint64_t current_rss() {
    std::ifstream f("/proc/self/status");
    for (std::string line; std::getline(f, line);)
        if (line.rfind("VmRSS:", 0) == 0) return std::stoull(line.substr(6)) * 1024;
    return 0;
}

DecodeLimits with_bytes(DecodeLimits l, std::uint64_t bytes) {
    l.max_decoded_bytes = bytes;
    return l;
}

struct LimitCase {
    const char* name;
    std::uint32_t w, h;
    std::uint8_t colour, depth;  // PNG colour type and bit depth
    DecodeLimits limits;
    ImageWriteError expected;
};

const ImageWriteError side = ImageWriteError::too_large("one side is longer than allowed");
const ImageWriteError area = ImageWriteError::too_large("more pixels than allowed");
const ImageWriteError memory = ImageWriteError::too_large("decoded pixels exceed the memory limit");

TEST(DecodeLimits, EdgeCasesFailOnTheAnnouncedSize) {
    const DecodeLimits open = DecodeLimits::opening(), preview = DecodeLimits::preview();
    // A memory limit of 1 byte shows that the side and area checks before it passed.
    const LimitCase cases[] = {
        {"zero width", 0, 5, 2, 8, open, ImageWriteError::damaged("the image has no pixels")},
        {"zero height", 5, 0, 2, 8, open, ImageWriteError::damaged("the image has no pixels")},
        {"300,001 wide", 300001, 1, 2, 8, open, side},
        {"300,001 high", 1, 300001, 2, 8, open, side},
        {"300,000 by 6,666 passes side and area", 300000, 6666, 2, 8, with_bytes(open, 1), memory},
        {"2,000,050,000 pixels", 50000, 40001, 2, 8, open, area},
        {"2,000,000,000 pixels pass", 50000, 40000, 2, 8, with_bytes(open, 1), memory},
        {"16-bit RGBA 9.6 GB over its limit", 40000, 30000, 6, 16,
         with_bytes(open, 9'599'999'999ULL), memory},
        {"preview 4,097 wide", 4097, 10, 2, 8, preview, side},
        {"preview 4,096 by 977", 4096, 977, 2, 8, preview, area},
        {"preview 4,096 by 976 passes", 4096, 976, 2, 8, with_bytes(preview, 1), memory},
    };
    for (const LimitCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto bytes = png_header(c.w, c.h, c.colour, c.depth);
        const std::uint64_t before = current_rss();
        reset_peak();
        auto r = picture_io::decode_flat_picture(bytes, picture_io::PictureKind::png, c.limits);
        const std::uint64_t grown = peak_rss() - std::min(peak_rss(), before);
        ASSERT_FALSE(r.ok());
        EXPECT_EQ(r.error(), c.expected) << r.error().message();
        EXPECT_LT(grown, 32u << 20);
    }
}

TEST(DecodeLimits, PassingAnnouncedSizeOfTruncatedFileIsDamaged) {
    auto r = picture_io::decode_flat_picture(png_header(4096, 976, 2, 8),
                                             picture_io::PictureKind::png, DecodeLimits::preview());
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().kind, ImageWriteError::Kind::damaged);
}

// The same limits hold on every road; the files are small, their headers are not.
TEST(DecodeLimits, EveryFormatChecksItsHeader) {
    const fs::path dir = scratch() / "limits";
    fs::create_directories(dir);
    const char* exts[] = {"png", "jpg", "tif", "webp", "gif", "bmp", "tga", "exr", "hdr"};
    for (const char* ext : exts) {
        SCOPED_TRACE(ext);
        const fs::path wide = dir / (std::string("wide.") + ext),
                       tall = dir / (std::string("tall.") + ext);
        ASSERT_EQ(run("convert -size 4097x1 xc:gray " + q(wide)).status, 0);
        ASSERT_EQ(run("convert -size 1x4097 xc:gray " + q(tall)).status, 0);
        for (const fs::path& f : {wide, tall}) {
            auto r = decode_file(f, DecodeLimits::preview());
            ASSERT_FALSE(r.ok());
            EXPECT_EQ(r.error(), side) << r.error().message();
            EXPECT_TRUE(decode_file(f, DecodeLimits::opening()).ok());
        }
        const fs::path square = dir / (std::string("square.") + ext);
        ASSERT_EQ(run("convert -size 2001x2000 xc:gray " + q(square)).status, 0);
        auto r = decode_file(square, DecodeLimits::preview());
        ASSERT_FALSE(r.ok());
        EXPECT_EQ(r.error(), area) << r.error().message();
    }
    const fs::path heic = dir / "wide.heic";
    ASSERT_EQ(run("convert -size 4098x2 xc:gray " + q(dir / "wide-src.png")).status, 0);
    ASSERT_EQ(run("heif-enc " + q(dir / "wide-src.png") + " -o " + q(heic) + " >/dev/null").status,
              0);
    auto r = decode_file(heic, DecodeLimits::preview());
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().kind, ImageWriteError::Kind::too_large) << r.error().message();
}

// A float RGBA header of 40,000 by 30,000 needs 19.2 GB and is refused at opening; the same
// size at 8 bits (4.8 GB) passes the memory check.
TEST(DecodeLimits, FloatRgbaCountsSixteenBytesAPixel) {
    const fs::path dir = scratch() / "limits";
    fs::create_directories(dir);
    const fs::path exr = dir / "float.exr";
    ASSERT_EQ(run("convert -size 4x4 xc:gray -alpha on " + q(exr)).status, 0);
    auto bytes = read_file(exr);
    const std::string key("dataWindow\0box2i\0", 17);
    auto at = std::search(bytes.begin(), bytes.end(), key.begin(), key.end());
    ASSERT_NE(at, bytes.end());
    std::size_t pos = std::size_t(at - bytes.begin()) + key.size() + 4;
    const std::int32_t window[4] = {0, 0, 39999, 29999};
    std::memcpy(&bytes[pos], window, 16);
    reset_peak();
    const std::uint64_t before = current_rss();
    auto r = picture_io::decode_flat_picture(bytes, picture_io::PictureKind::openexr,
                                             DecodeLimits::opening());
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error(), memory) << r.error().message();
    EXPECT_LT(peak_rss() - std::min(peak_rss(), before), 32u << 20);
    EXPECT_TRUE(raster::check_decode_limits(DecodeLimits::opening(), 40000, 30000, 4).ok());
}

std::string le32(std::uint32_t v) {
    return {char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
}
std::string be32(std::uint32_t v) {
    return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
}
// One OpenEXR header attribute, its size the value's.
std::string exr_attribute(const std::string& name, const std::string& type,
                          const std::string& value) {
    return name + '\0' + type + '\0' + le32(std::uint32_t(value.size())) + value;
}
std::string exr(const std::string& attributes) {
    return std::string("v/1\x01\x02\0\0\0", 8) + attributes + '\0';
}
std::string png_chunk(const std::string& type, const std::string& data) {
    const std::string body = type + data;
    return be32(std::uint32_t(data.size())) + body +
           be32(crc32(reinterpret_cast<const std::uint8_t*>(body.data()), body.size()));
}
// A one-pixel grey PNG whose chunks after the header are the caller's.
std::string png(const std::string& chunks) {
    const std::string ihdr = be32(1) + be32(1) + std::string("\x08\0\0\0\0", 5);
    return std::string("\x89PNG\r\n\x1a\n", 8) + png_chunk("IHDR", ihdr) + chunks;
}

// Each file states a size that only a library trusting it would allocate: a PNG chunk longer
// than the file, OpenEXR attributes whose values disagree with their sizes (the library reads
// most by their own layout and then meets the next size at the wrong place).
TEST(DecodeLimits, StatedSizesPastTheBytesAreDamagedBeforeAnyAllocation) {
    const std::string huge = std::string("x\0blob\0", 7) + le32(0x60000000);
    const std::string text = be32(0x30000025) + "tEXtdate";
    const ImageWriteError chunk = ImageWriteError::damaged("a chunk is longer than the file");
    const ImageWriteError header = ImageWriteError::damaged("the header is damaged");
    struct Row {
        const char* name;
        PictureKind kind;
        std::string file;
        ImageWriteError expected;
    } rows[] = {
        {"png text before the pixels", PictureKind::png, png(text), chunk},
        {"png text after the pixels", PictureKind::png,
         png(png_chunk("IDAT", std::string("\x78\x9c\x63\xa8\x07\x00\x00\x81\x00\x80", 10)) + text),
         chunk},
        {"exr channel list shorter than its size", PictureKind::openexr,
         exr(exr_attribute("channels", "chlist", '\0' + huge)), header},
        {"exr int longer than four bytes", PictureKind::openexr,
         exr(exr_attribute("n", "int", le32(0) + huge)), header},
        {"exr size past the end", PictureKind::openexr, exr(huge), header},
        // Nothing after an ID manifest can be checked: not opened, and said so as unsupported.
        {"exr id manifest read past its size", PictureKind::openexr,
         exr(exr_attribute("w", "idmanifest", le32(0)) + std::string(4, '\0') + huge),
         ImageWriteError::unsupported()},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const std::vector<std::uint8_t> bytes(row.file.begin(), row.file.end());
        test_support::reset_largest_allocation();
        auto r = picture_io::decode_flat_picture(bytes, row.kind, DecodeLimits::opening());
        ASSERT_FALSE(r.ok());
        EXPECT_EQ(r.error(), row.expected) << r.error().message();
        if (test_support::allocations_measured()) {
            EXPECT_LT(test_support::largest_allocation(), 32u << 20);
        }
    }
}

TEST(DecodeLimits, UnknownAndPsdWithoutReaderAreUnsupported) {
    const std::vector<std::uint8_t> bytes = {'8', 'B', 'P', 'S', 0, 1};
    for (auto kind : {picture_io::PictureKind::unknown, picture_io::PictureKind::psd}) {
        auto r = picture_io::decode_flat_picture(bytes, kind, DecodeLimits::opening());
        ASSERT_FALSE(r.ok());
        EXPECT_EQ(r.error(), ImageWriteError::unsupported());
    }
}

}  // namespace
