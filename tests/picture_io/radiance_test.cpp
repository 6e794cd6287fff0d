// Radiance pictures: ImageMagick's files read as ImageMagick reads them, every orientation and
// scanline encoding gives the same picture, and damaged or cut files end with a damage error.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "helpers.h"

namespace {

using namespace pio_test;
using picture_io::PictureKind;
using raster::ImageWriteError;

// Copies by the string's own length, not up to a terminator, so zero bytes inside the hand-written
// scanlines reach the decoder.
std::vector<std::uint8_t> bytes_of(const std::string& s) {
    return {s.begin(), s.end()};
}

// The kind is given rather than sniffed, so data without a valid signature still reaches the
// Radiance reader and its own error can be checked.
auto decode(const std::vector<std::uint8_t>& b) {
    return picture_io::decode_flat_picture(b, PictureKind::radiance_hdr,
                                           raster::DecodeLimits::opening());
}

// ImageMagick's reading as 32-bit floats, as stored (it would otherwise take them for linear
// light and encode them for sRGB on the way out).
std::vector<float> magick_floats(const fs::path& file) {
    const fs::path raw = file.string() + ".f32";
    // Setting the colour space changes the label without converting the values, and RGB: writes
    // bare interleaved triples with no header to skip.
    run("convert " + q(file) +
        " -set colorspace sRGB -depth 32 -define quantum:format=floating-point RGB:" + q(raw));
    const auto b = read_file(raw);
    std::vector<float> out(b.size() / 4);
    std::memcpy(out.data(), b.data(), out.size() * 4);
    return out;
}

TEST(RadianceHdr, ImageMagickFilesReadAsImageMagickReadsThem) {
    const fs::path dir = scratch() / "hdr";
    fs::create_directories(dir);
    struct Row {
        const char* name;
        std::string make;
        std::uint32_t w, h;
    } rows[] = {
        // 40 wide: new-style runs; 6 wide is too narrow for them and is stored flat.
        {"run-length", "-size 40x12 gradient:red-blue -seed 3 -attenuate 0.3 +noise uniform", 40,
         12},
        {"flat", "-size 6x5 gradient:yellow-navy", 6, 5},
        {"bright", "-size 20x3 xc:white -evaluate multiply 40", 20, 3},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const fs::path f = dir / (std::string(r.name) + ".hdr");
        ASSERT_EQ(run("convert " + r.make + " " + q(f)).status, 0);
        auto d = decode(read_file(f));
        ASSERT_TRUE(d.ok()) << d.error().message();
        const raster::FlatPicture& p = d->picture;
        ASSERT_EQ(p.width, r.w);
        ASSERT_EQ(p.height, r.h);
        ASSERT_EQ(p.samples.depth(), raster::SampleDepth::f32);
        const auto theirs = magick_floats(f);
        ASSERT_EQ(theirs.size(), p.samples.size());
        // The tolerance is 1/255 up to a value of 1 and grows in proportion above it, because the
        // shared exponent makes the steps coarser as a pixel gets brighter: at 40 it is about
        // 0.157.
        for (std::size_t i = 0; i < theirs.size(); ++i)
            ASSERT_NEAR(p.samples.get_f32(i), theirs[i], 1.0f / 255 * std::max(1.0f, theirs[i]))
                << i;
    }
}

// The 3 by 2 picture whose pixel (x, y) has mantissas (10x + 1, 10y + 2, 7) and exponent 129.
std::array<std::uint8_t, 4> rgbe(std::uint32_t x, std::uint32_t y) {
    // Both coordinates can be read from the bytes, so a mirrored or swapped axis changes the
    // result: pixel (2, 1) is (21, 12, 7, 129).
    return {std::uint8_t(10 * x + 1), std::uint8_t(10 * y + 2), 7, 129};
}
float expected(std::uint32_t x, std::uint32_t y, int k) {
    // The exponent is biased by 128 and the mantissa is an 8-bit fraction, which makes 136 in all;
    // here the scale is 1/128, so a red byte of 21 stands for 0.1640625.
    return float(rgbe(x, y)[std::size_t(k)]) * std::ldexp(1.0f, 129 - 136);
}

// The picture stored flat under the resolution line `res`: each scanline walks the minor axis.
std::string stored(const std::string& res) {
    const char major_sign = res[0], major = res[1];
    const std::size_t second = res.find_first_of("+-", 2);
    const char minor_sign = res[second];
    const std::uint32_t w = 3, h = 2;
    std::string s = "#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n" + res + "\n";
    // The axis named first counts the scanlines: with Y first there are 2 of 3 pixels, with X
    // first 3 of 2, each holding a column.
    const std::uint32_t lines = major == 'Y' ? h : w, n = major == 'Y' ? w : h;
    for (std::uint32_t a = 0; a < lines; ++a)
        for (std::uint32_t b = 0; b < n; ++b) {
            std::uint32_t x, y;
            if (major == 'Y') {
                // Minus Y runs downwards from the top row, so the scanline number is y itself;
                // plus Y begins at the bottom, and scanline 0 becomes y = 1.
                y = major_sign == '-' ? a : h - 1 - a;
                x = minor_sign == '+' ? b : w - 1 - b;
            } else {
                x = major_sign == '+' ? a : w - 1 - a;
                y = minor_sign == '-' ? b : h - 1 - b;
            }
            for (std::uint8_t v : rgbe(x, y)) s += char(v);
        }
    return s;
}

TEST(RadianceHdr, EveryOrientationGivesTheSamePicture) {
    for (const char* res : {"-Y 2 +X 3", "-Y 2 -X 3", "+Y 2 +X 3", "+Y 2 -X 3", "+X 3 -Y 2",
                            "+X 3 +Y 2", "-X 3 -Y 2", "-X 3 +Y 2"}) {
        SCOPED_TRACE(res);
        auto d = decode(bytes_of(stored(res)));
        ASSERT_TRUE(d.ok()) << d.error().message();
        ASSERT_EQ(d->picture.width, 3u);
        ASSERT_EQ(d->picture.height, 2u);
        for (std::uint32_t y = 0; y < 2; ++y)
            for (std::uint32_t x = 0; x < 3; ++x)
                for (int k = 0; k < 3; ++k)
                    EXPECT_FLOAT_EQ(d->picture.samples.get_f32((y * 3 + x) * 3 + std::size_t(k)),
                                    expected(x, y, k));
    }
}

// The blank line that ends the header is part of this string. FORMAT is left out, which the
// decoder has to accept, and the samples expected from it are the stored ones, not divided by the
// exposure of 2.
const std::string header = "#?RGBE\nEXPOSURE=2.0\n\n";

// One 8-pixel scanline in each encoding; all give pixels 0..3 = (5,6,7,130), 4..7 = (9,9,9,128).
TEST(RadianceHdr, ScanlineEncodingsAgree) {
    std::string flat_pixels;
    for (int i = 0; i < 4; ++i) flat_pixels += "\x05\x06\x07\x82";
    for (int i = 0; i < 4; ++i) flat_pixels += "\x09\x09\x09\x80";
    // A pixel of (1, 1, 1, n) repeats the one before it n times, so one literal pixel and a repeat
    // of 3 cover four pixels.
    const std::string old_runs = std::string("\x05\x06\x07\x82\x01\x01\x01\x03", 8) +
                                 std::string("\x09\x09\x09\x80\x01\x01\x01\x03", 8);
    // New style: runs for red, green and exponent, literals for blue.
    const std::string new_runs =
        std::string("\x02\x02\x00\x08", 4) + "\x84\x05\x84\x09" + "\x84\x06\x84\x09" +
        std::string("\x08\x07\x07\x07\x07\x09\x09\x09\x09", 9) + "\x84\x82\x84\x80";
    // The new-style data starts with 2, 2 and the width in two bytes, high byte first, then holds
    // the four channels one after another. A count above 128 is a run of count minus 128, so 0x84
    // repeats the next byte 4 times; 0x08 is followed by 8 literal bytes.
    for (const auto& [name, data] : {std::pair<const char*, std::string>{"flat", flat_pixels},
                                     {"old-style runs", old_runs},
                                     {"new-style runs", new_runs}}) {
        SCOPED_TRACE(name);
        auto d = decode(bytes_of(header + "-Y 1 +X 8\n" + data));
        ASSERT_TRUE(d.ok()) << d.error().message();
        for (std::size_t i = 0; i < 8; ++i) {
            const bool first = i < 4;
            const float scale = std::ldexp(1.0f, first ? 130 - 136 : 128 - 136);
            // In the new style red comes from runs and blue from literals, so checking these two
            // covers both branches; the first four pixels give 5/64 and 7/64, the last four 9/256.
            EXPECT_FLOAT_EQ(d->picture.samples.get_f32(i * 3), (first ? 5 : 9) * scale);
            EXPECT_FLOAT_EQ(d->picture.samples.get_f32(i * 3 + 2), (first ? 7 : 9) * scale);
        }
    }
}

TEST(RadianceHdr, DamageIsReportedNeverWaitedOn) {
    const std::string res = "-Y 1 +X 8\n";
    // Scanline data with zero bytes in it is given an explicit length, since a plain literal would
    // stop at the first zero. The 49 in the first row is 35 header bytes, 10 for the resolution
    // line and the 4-byte scanline start, which leaves nothing after it.
    struct Row {
        const char* name;
        std::string file;
        ImageWriteError expected;
    } rows[] = {
        {"a run count of 0 at the end of the input",
         std::string("#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y 1 +X 8\n\x02\x02\x00\x08", 49),
         ImageWriteError::damaged("the file ends early")},
        {"a run count of 0 inside the data",
         header + res + std::string("\x02\x02\x00\x08\x00\x00\x00\x00", 8),
         ImageWriteError::damaged("a run of no pixels")},
        {"a run past the row", header + res + std::string("\x02\x02\x00\x08\x89\x01", 6),
         ImageWriteError::damaged("a run is longer than the row")},
        {"literals past the row",
         header + res + std::string("\x02\x02\x00\x08\x09", 5) + std::string(9, '\x01'),
         ImageWriteError::damaged("a run is longer than the row")},
        {"a scanline of the wrong length",
         header + res + std::string("\x02\x02\x00\x09", 4) + std::string(64, '\x01'),
         ImageWriteError::damaged("a scanline has the wrong length")},
        {"an old-style repeat first", header + res + std::string("\x01\x01\x01\x08", 4),
         ImageWriteError::damaged("a repeat before the first pixel")},
        {"an old-style repeat past the row",
         header + res + std::string("\x05\x05\x05\x80\x01\x01\x01\x08", 8),
         ImageWriteError::damaged("a run is longer than the row")},
        {"no blank line after the header", "#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n",
         ImageWriteError::damaged("the header does not end")},
        {"no resolution line", header + "Y 1 X 8\n",
         ImageWriteError::damaged("the resolution line could not be read")},
        {"one axis twice", header + "-Y 1 +Y 8\n",
         ImageWriteError::damaged("the resolution line could not be read")},
        {"not Radiance at all", "RADIANCE\n\n-Y 1 +X 1\n",
         ImageWriteError::damaged("not a Radiance picture")},
        {"no pixels", header + "-Y 0 +X 8\n", ImageWriteError::damaged("the image has no pixels")},
        {"fewer scanlines than stated",
         header + "-Y 3000 +X 8\n" +
             std::string("\x02\x02\x00\x08\x88\x01\x88\x01\x88\x01\x88\x01", 12),
         ImageWriteError::damaged("the file ends early")},
        {"XYZ samples", "#?RADIANCE\nFORMAT=32-bit_rle_xyze\n\n-Y 1 +X 1\n\x01\x01\x01\x80",
         ImageWriteError::unsupported()},
    };
    // A run count of 0x89 covers 9 pixels, and so does one old-style pixel followed by a repeat of
    // 8; both go one past the row of 8.
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        auto d = decode(bytes_of(r.file));
        ASSERT_FALSE(d.ok());
        EXPECT_EQ(d.error(), r.expected) << d.error().message();
    }
}

// Every cut of a real run-length file is damage, from inside the header to the last byte.
TEST(RadianceHdr, EveryCutOfARunLengthFileIsDamaged) {
    const fs::path dir = scratch() / "hdr-cut";
    fs::create_directories(dir);
    const fs::path f = dir / "whole.hdr";
    ASSERT_EQ(
        run("convert -size 64x16 gradient:red-blue -seed 5 -attenuate 0.5 +noise uniform " + q(f))
            .status,
        0);
    const auto whole = read_file(f);
    ASSERT_TRUE(decode(whole).ok());
    for (int percent = 1; percent <= 99; ++percent) {
        SCOPED_TRACE(percent);
        // Multiplying before dividing keeps the percentage from rounding down to 0, and as the top
        // is 99 the cut is shorter than the whole.
        const std::vector<std::uint8_t> cut(
            whole.begin(),
            whole.begin() + std::ptrdiff_t(whole.size() * std::size_t(percent) / 100));
        auto d = decode(cut);
        ASSERT_FALSE(d.ok());
        EXPECT_EQ(d.error().kind, ImageWriteError::Kind::damaged) << d.error().message();
    }
    // Even 99 percent leaves out 40 bytes of a 4000-byte file, so the smallest possible cut is
    // tried separately.
    const std::vector<std::uint8_t> last_byte_missing(whole.begin(), whole.end() - 1);
    EXPECT_FALSE(decode(last_byte_missing).ok());
}

}  // namespace
