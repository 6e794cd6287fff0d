// A JPEG whose scan data is cut short or broken is refused as damaged, never decoded into a
// picture whose missing part the codec made up; an intact file of the same bytes decodes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "helpers.h"
#include "picture_io/export.h"
#include "support/oracle.h"

namespace {

using namespace pio_test;
using picture_io::PictureKind;
using raster::ImageWriteError;
using Bytes = std::vector<std::uint8_t>;

// Noise, so the scan data is long and every byte of it matters.
Bytes photo_bytes() {
    raster::FlatPicture p;
    p.width = 96;
    p.height = 64;
    p.mode = raster::ColourMode::rgb;
    p.samples = raster::SampleBuffer(raster::SampleDepth::u8, std::size_t(96) * 64 * 3);
    std::uint32_t s = 12345;
    for (std::size_t i = 0; i < std::size_t(96) * 64 * 3; ++i) {
        s = s * 1103515245u + 12345u;
        p.samples.set_f32(i, float((s >> 16) & 255) / 255.0f);
    }
    picture_io::EncodeOptions o;
    o.quality = 92;
    auto bytes = picture_io::encode_export_picture(p, PictureKind::jpeg, o);
    EXPECT_TRUE(bytes.ok());
    return bytes.ok() ? *bytes : Bytes{};
}

// Where the scan data starts: after the start-of-scan segment.
std::size_t scan_start(const Bytes& b) {
    for (std::size_t i = 2; i + 4 < b.size(); ++i)
        if (b[i] == 0xFF && b[i + 1] == 0xDA)
            return i + 2 + (std::size_t(b[i + 2]) << 8 | b[i + 3]);
    return 0;
}

raster::ImageWriteError::Kind decode_kind(const Bytes& b, bool& decoded) {
    auto r = picture_io::decode_flat_picture(b, PictureKind::jpeg, raster::DecodeLimits::opening());
    decoded = r.ok();
    return r.ok() ? ImageWriteError::Kind::other : r.error().kind;
}

TEST(JpegDamage, IntactFileDecodes) {
    const Bytes b = photo_bytes();
    ASSERT_GT(scan_start(b), 0u);
    bool decoded = false;
    decode_kind(b, decoded);
    EXPECT_TRUE(decoded);
}

TEST(JpegDamage, CutFilesAreRefusedAsDamaged) {
    const Bytes whole = photo_bytes();
    const std::size_t scan = scan_start(whole);
    ASSERT_GT(scan, 0u);
    // Inside the header segments, at the start of the scan, in its middle, and just short of
    // the end-of-image marker.
    const std::size_t cuts[] = {scan / 2,
                                scan + 1,
                                scan + (whole.size() - scan) / 3,
                                scan + (whole.size() - scan) / 2,
                                whole.size() - 40,
                                whole.size() - 2};
    for (std::size_t n : cuts) {
        SCOPED_TRACE(n);
        const Bytes cut(whole.begin(), whole.begin() + std::ptrdiff_t(n));
        bool decoded = true;
        const auto kind = decode_kind(cut, decoded);
        EXPECT_FALSE(decoded);
        EXPECT_EQ(kind, ImageWriteError::Kind::damaged);
    }
}

TEST(JpegDamage, BrokenScanDataIsRefusedAsDamaged) {
    const Bytes whole = photo_bytes();
    const std::size_t scan = scan_start(whole);
    ASSERT_GT(scan, 0u);
    const std::size_t length = whole.size() - 2 - scan;  // the scan data, before the end marker
    struct Case {
        const char* what;
        std::size_t at;  // offset into the scan data
        Bytes put;       // bytes written there
        bool xor_them;   // flip the bits of the bytes there instead
    } cases[] = {
        {"a marker inside the data", length / 3, {0xFF, 0xC4}, false},
        {"an end-of-image marker half way", length / 2, {0xFF, 0xD9}, false},
        {"a run of bytes flipped", length / 4, Bytes(24, 0xFF), true},
        {"a run of bytes zeroed", length / 2, Bytes(64, 0x00), false},
        {"a restart marker that was never announced", length / 5, {0xFF, 0xD3}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes b = whole;
        for (std::size_t k = 0; k < c.put.size(); ++k) {
            std::uint8_t& at = b[scan + c.at + k];
            at = c.xor_them ? std::uint8_t(at ^ c.put[k]) : c.put[k];
        }
        bool decoded = true;
        const auto kind = decode_kind(b, decoded);
        EXPECT_FALSE(decoded);
        EXPECT_EQ(kind, ImageWriteError::Kind::damaged);
    }
}

// Bytes between the segments before the scan, and zero bytes between the last scan's data and
// the end marker, change no pixel and are passed over: the file decodes to the pixels of the
// file without them. A scan cut short stays damage, padded or not, and so do bytes left over
// after the scan that are not zeros.
TEST(JpegDamage, PaddingIsPassedOverOnlyWhereNoScanIsCut) {
    const Bytes whole = photo_bytes();
    const std::size_t scan = scan_start(whole);
    ASSERT_GT(scan, 0u);
    auto plain =
        picture_io::decode_flat_picture(whole, PictureKind::jpeg, raster::DecodeLimits::opening());
    ASSERT_TRUE(plain.ok());
    // `b` with `n` bytes of `value` put in `before_end` bytes before its end.
    const auto padded = [](Bytes b, std::size_t before_end, std::size_t n, std::uint8_t value) {
        b.insert(b.end() - std::ptrdiff_t(before_end), n, value);
        return b;
    };
    Bytes cut_scan(whole.begin(), whole.begin() + std::ptrdiff_t(scan + (whole.size() - scan) / 2));
    cut_scan.insert(cut_scan.end(), {0xFF, 0xD9});
    Bytes after_start = whole;
    after_start.insert(after_start.begin() + 2, {0x00, 0x00, 0x00, 0x00});
    struct Case {
        const char* what;
        Bytes bytes;
        bool decodes;
    } cases[] = {
        {"4 zero bytes after the start marker", after_start, true},
        {"16 zero bytes before the end marker", padded(whole, 2, 16, 0x00), true},
        {"one zero byte before the end marker", padded(whole, 2, 1, 0x00), true},
        {"16 bytes that are not zeros before the end marker", padded(whole, 2, 16, 0x55), false},
        {"a scan cut in its middle, then 16 zero bytes and the end marker",
         padded(cut_scan, 2, 16, 0x00), false},
        {"a scan cut in its middle, then the end marker", cut_scan, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto r = picture_io::decode_flat_picture(c.bytes, PictureKind::jpeg,
                                                 raster::DecodeLimits::opening());
        ASSERT_EQ(r.ok(), c.decodes) << (r.ok() ? "" : r.error().message());
        if (!c.decodes) {
            EXPECT_EQ(r.error().kind, ImageWriteError::Kind::damaged);
            continue;
        }
        EXPECT_EQ(r->picture.width, plain->picture.width);
        EXPECT_EQ(r->picture.height, plain->picture.height);
        EXPECT_TRUE(r->picture.samples == plain->picture.samples);
    }
}

// Another program's reader (Pillow) gives the padded file the pixels this decoder gives it.
TEST(JpegDamage, PillowReadsThePaddedFileToTheSamePixels) {
    LUMARA_SKIP_WITHOUT_ORACLE(
        std::system("/usr/bin/python3 -c 'import PIL.Image' >/dev/null 2>&1") != 0, "Pillow");
    Bytes padded = photo_bytes();
    padded.insert(padded.end() - 2, 16, 0x00);
    auto ours =
        picture_io::decode_flat_picture(padded, PictureKind::jpeg, raster::DecodeLimits::opening());
    ASSERT_TRUE(ours.ok()) << ours.error().message();
    const std::string stem = "/tmp/lumara-jpeg-pillow-" + std::to_string(::getpid());
    {
        std::ofstream out(stem + ".jpg", std::ios::binary);
        out.write(reinterpret_cast<const char*>(padded.data()), std::streamsize(padded.size()));
    }
    const std::string cmd =
        "/usr/bin/python3 -c 'import sys, PIL.Image; "
        "open(sys.argv[2], \"wb\").write(PIL.Image.open(sys.argv[1])"
        ".convert(\"RGB\").tobytes())' " +
        stem + ".jpg " + stem + ".rgb 2>/dev/null";
    const int ran = std::system(cmd.c_str());
    std::ifstream in(stem + ".rgb", std::ios::binary);
    const Bytes theirs((std::istreambuf_iterator<char>(in)), {});
    std::remove((stem + ".jpg").c_str());
    std::remove((stem + ".rgb").c_str());
    ASSERT_EQ(ran, 0);
    EXPECT_TRUE(Bytes(ours->picture.samples.u8().begin(), ours->picture.samples.u8().end()) ==
                theirs);
}

// A progressive file has many scans: padding after the last one is not damage either, and it
// decodes to the pixels of the file without it.
TEST(JpegDamage, PaddingAfterTheLastOfManyScansIsPassedOver) {
    LUMARA_SKIP_WITHOUT_ORACLE(std::system("command -v convert >/dev/null 2>&1") != 0,
                               "ImageMagick");
    const std::string path = "/tmp/lumara-jpeg-padding-" + std::to_string(::getpid()) + ".jpg";
    const std::string cmd =
        "convert -seed 3 -size 96x64 plasma: -interlace JPEG -quality 90 " + path + " 2>/dev/null";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    std::ifstream f(path, std::ios::binary);
    const Bytes progressive((std::istreambuf_iterator<char>(f)), {});
    std::remove(path.c_str());
    std::size_t scans = 0;
    for (std::size_t i = 0; i + 1 < progressive.size(); ++i)
        scans += progressive[i] == 0xFF && progressive[i + 1] == 0xDA;
    ASSERT_GT(scans, 1u);
    auto plain = picture_io::decode_flat_picture(progressive, PictureKind::jpeg,
                                                 raster::DecodeLimits::opening());
    ASSERT_TRUE(plain.ok());
    Bytes padded = progressive;
    padded.insert(padded.end() - 2, 16, 0x00);
    auto r =
        picture_io::decode_flat_picture(padded, PictureKind::jpeg, raster::DecodeLimits::opening());
    ASSERT_TRUE(r.ok()) << r.error().message();
    EXPECT_TRUE(r->picture.samples == plain->picture.samples);
}

}  // namespace
