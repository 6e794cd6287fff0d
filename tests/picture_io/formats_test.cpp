// Valid files the codec libraries alone refuse: a Targa with an unused colour map, a GIF with no
// colour table, an animated WebP, a multi-part OpenEXR, HEIF pictures without alpha; and
// damaged WebP and HEIF files reported as damage before any picture is made.
#include <gtest/gtest.h>

#include <cstring>

#include <ImfChannelList.h>
#include <ImfFrameBuffer.h>
#include <ImfHeader.h>
#include <ImfOutputFile.h>

#include "helpers.h"
#include "support/largest_allocation.h"

namespace {

using namespace pio_test;
using picture_io::PictureKind;
using raster::DecodeLimits;
using raster::ImageWriteError;

// Decodes from memory and under the same limits in each test. Failures come back as a value, so
// the tests can check the kind of error as well as the fact of one.
auto decode(const std::vector<std::uint8_t>& b, PictureKind kind) {
    return picture_io::decode_flat_picture(b, kind, DecodeLimits::opening());
}

// A folder for each test, so that plain file names such as a.png or rgb.png do not meet. Calling
// it for a folder that already exists does no harm.
fs::path folder(const char* name) {
    const fs::path d = scratch() / name;
    fs::create_directories(d);
    return d;
}

// ---- Targa ----

// A 5 by 3 true-colour Targa (plain or with runs) with an image id and, when `map`, a colour map
// of 4 entries it does not use.
std::vector<std::uint8_t> targa(bool runs, bool map) {
    // An 18-byte header, its first byte giving the length of the image id. The id, the colour map
    // and the pixels follow in that order, so a reader has to skip both the id and the map to find
    // the first pixel.
    std::vector<std::uint8_t> o = {3,
                                   std::uint8_t(map ? 1 : 0),
                                   std::uint8_t(runs ? 10 : 2),
                                   0,
                                   0,
                                   std::uint8_t(map ? 4 : 0),
                                   0,
                                   std::uint8_t(map ? 24 : 0),
                                   0,
                                   0,
                                   0,
                                   0,
                                   5,
                                   0,
                                   3,
                                   0,
                                   24,
                                   0x20};
    o.insert(o.end(), {'i', 'd', '!'});
    if (map)
        for (int i = 0; i < 4 * 3; ++i) o.push_back(std::uint8_t(200 - i));
    for (int y = 0; y < 3; ++y) {
        if (runs) {
            // In a run packet the low 7 bits hold the count less one, so 1 means two pixels. The
            // plain count of 2 below likewise means three pixels, and 2 + 3 fills the row of 5.
            // The two leading pixels differ from those of the plain picture, so each form needs
            // its own reference file.
            o.push_back(0x80 | 1);  // two pixels of one colour, then three as they are
            o.insert(o.end(), {std::uint8_t(10 * y), 90, 250});
            o.push_back(2);
            for (int x = 2; x < 5; ++x)
                o.insert(o.end(), {std::uint8_t(40 * x), std::uint8_t(30 * y), 70});
        } else {
            // Targa stores blue first, so 40 * x is the blue, 30 * y the green and 70 the red. A
            // reader that swapped red and blue would fail the comparison.
            for (int x = 0; x < 5; ++x)
                o.insert(o.end(), {std::uint8_t(40 * x), std::uint8_t(30 * y), 70});
        }
    }
    return o;
}

// ImageMagick misreads the file with the map (it starts the pixels inside the map), so the
// oracle is its reading of the same picture without one.
TEST(Formats, TargaWithAnUnusedColourMapReadsAsWithout) {
    const fs::path dir = folder("tga");
    for (bool runs : {false, true}) {
        SCOPED_TRACE(runs ? "runs" : "plain");
        const fs::path f = dir / (runs ? "runs.tga" : "plain.tga");
        // The file on disk has no map, while the bytes decoded next do. The two must give the same
        // picture.
        write_file(f, targa(runs, false));
        auto d = decode(targa(runs, true), PictureKind::targa);
        ASSERT_TRUE(d.ok()) << d.error().message();
        EXPECT_EQ(d->picture.width, 5u);
        EXPECT_EQ(d->picture.height, 3u);
        const auto theirs = magick_rgba8(f, "-auto-orient");
        // The comparison below needs two buffers of equal length, so a tool that failed or gave
        // another size stops the test here.
        ASSERT_EQ(theirs.size(), 5u * 3 * 4);
        EXPECT_LE(max_difference(as_rgba8(d->picture), theirs), 1);
    }
    auto cut = targa(false, true);
    // The map would take bytes 21 to 32, after 18 of header and 3 of id. With 25 bytes left, only
    // 4 of its 12 are there.
    cut.resize(25);
    auto long_id = targa(false, true);
    // The id now claims 200 bytes, which would put the map at byte 218 of a file cut to 40. The
    // offset has to be checked against the file's length before the map is skipped, and the error
    // is the same as for the cut map.
    long_id[0] = 200;
    long_id.resize(40);
    for (const auto& bytes : {cut, long_id}) {
        auto r = decode(bytes, PictureKind::targa);
        ASSERT_FALSE(r.ok());
        EXPECT_EQ(r.error(), ImageWriteError::damaged("the colour map is cut off"));
    }
}

// ---- GIF ----

// A GIF with no colour table at all, or with a global one of black and white. The LZW codes
// stay 3 bits wide because a clear code follows every two pixels.
std::vector<std::uint8_t> gif(std::uint16_t w, std::uint16_t h,
                              const std::vector<std::uint8_t>& pixels, bool table) {
    // The pixels must be 0 or 1, the two entries of the table. A value of 4 or 5 would be taken as
    // a control code.
    std::vector<std::uint8_t> o = {'G',
                                   'I',
                                   'F',
                                   '8',
                                   '9',
                                   'a',
                                   std::uint8_t(w),
                                   std::uint8_t(w >> 8),
                                   std::uint8_t(h),
                                   std::uint8_t(h >> 8),
                                   std::uint8_t(table ? 0x80 : 0),
                                   0,
                                   0};
    if (table) o.insert(o.end(), {0, 0, 0, 255, 255, 255});
    o.insert(o.end(), {0x2c, 0, 0, 0, 0, std::uint8_t(w), std::uint8_t(w >> 8), std::uint8_t(h),
                       std::uint8_t(h >> 8), 0, 2});
    std::vector<unsigned> codes;
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        // Code 4 clears the dictionary and 5 ends the data, given the smallest code size of 2
        // written just above. Pixels 0, 1, 1, 0 become 4, 0, 1, 4, 1, 0, 5. Without the clears the
        // dictionary would grow and a reader would move on to 4-bit codes.
        if (i % 2 == 0) codes.push_back(4);
        codes.push_back(pixels[i]);
    }
    codes.push_back(5);
    std::vector<std::uint8_t> data;
    unsigned acc = 0, bits = 0;
    // Codes are packed from the lowest bit up. After 4, 0 and 1 the accumulator holds 4 + (1 << 6)
    // = 68, so the first byte is 68 and one bit is carried over. At most 7 bits wait when a code
    // is added, so the accumulator cannot overflow.
    for (unsigned c : codes) {
        acc |= c << bits;
        bits += 3;
        while (bits >= 8) data.push_back(std::uint8_t(acc)), acc >>= 8, bits -= 8;
    }
    // The last bits go out as a byte padded with zeros. 12 pixels make 19 codes or 57 bits, so
    // seven full bytes and one with a single bit in it.
    if (bits) data.push_back(std::uint8_t(acc));
    // GIF data comes in blocks with a one-byte length, so each holds at most 255 bytes. A block of
    // length 0 ends the data, which is why an empty one must not be written in this loop.
    for (std::size_t at = 0; at < data.size(); at += 255) {
        const std::size_t n = std::min<std::size_t>(255, data.size() - at);
        o.push_back(std::uint8_t(n));
        o.insert(o.end(), data.begin() + std::ptrdiff_t(at), data.begin() + std::ptrdiff_t(at + n));
    }
    o.insert(o.end(), {0, 0x3b});
    return o;
}

TEST(Formats, GifWithoutColourTableIsBlackAndWhite) {
    const std::vector<std::uint8_t> pixels = {0, 1, 1, 0, 1, 1, 0, 0, 1, 0, 0, 1};
    const auto bytes = gif(4, 3, pixels, false);
    auto d = decode(bytes, PictureKind::gif);
    ASSERT_TRUE(d.ok()) << d.error().message();
    const auto rgba = as_rgba8(d->picture);
    ASSERT_EQ(rgba.size(), pixels.size() * 4);
    // Index 0 must come out black and index 1 white, both opaque, which is the table the decoder
    // has to supply by itself.
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        const std::uint8_t v = pixels[i] ? 255 : 0;
        EXPECT_EQ(rgba[i * 4], v) << i;
        EXPECT_EQ(rgba[i * 4 + 1], v) << i;
        EXPECT_EQ(rgba[i * 4 + 2], v) << i;
        EXPECT_EQ(rgba[i * 4 + 3], 255) << i;
    }
    // ImageMagick reads no table as all black; with the black and white table written out it
    // sees the picture browsers show.
    const fs::path f = folder("gif") / "table.gif";
    write_file(f, gif(4, 3, pixels, true));
    const auto theirs = magick_rgba8(f);
    ASSERT_EQ(theirs.size(), rgba.size());
    EXPECT_LE(max_difference(rgba, theirs), 1);
}

// ---- WebP ----

TEST(Formats, AnimatedWebpOpensAsItsFirstFrame) {
    const fs::path dir = folder("webp-anim");
    const fs::path a = dir / "a.png", b = dir / "b.png", small = dir / "small.png";
    // The alpha rises from 0 at the left to 15/16 at the right, so the first frame has both clear
    // and partly clear pixels. The PNG colour type is forced, so the tool cannot choose one
    // without alpha.
    ASSERT_EQ(run("convert -size 16x8 gradient:red-yellow -alpha on -channel A -fx 'i/16' +channel "
                  "-define png:color-type=6 " +
                  q(a))
                  .status,
              0);
    // A plain blue second frame, so that opening the wrong frame, or blending the two, gives an
    // unmistakable difference.
    ASSERT_EQ(run("convert -size 16x8 xc:blue " + q(b)).status, 0);
    ASSERT_EQ(
        run("convert -size 8x4 gradient:lime-purple -define png:color-type=6 " + q(small)).status,
        0);
    const fs::path anim = dir / "anim.webp";
    ASSERT_EQ(run("img2webp -lossless " + q(a) + " " + q(b) + " -o " + q(anim)).status, 0);
    auto d = decode(read_file(anim), PictureKind::webp);
    ASSERT_TRUE(d.ok()) << d.error().message();
    EXPECT_EQ(d->picture.extra_channels, 1);
    EXPECT_LE(max_difference(as_rgba8(d->picture), magick_rgba8(a)), 1);

    // A first frame smaller than the canvas sits at its offset on transparent pixels.
    const fs::path fa = dir / "small.webp", fb = dir / "b.webp", placed = dir / "placed.webp";
    ASSERT_EQ(run("cwebp -quiet -lossless -exact " + q(small) + " -o " + q(fa)).status, 0);
    ASSERT_EQ(run("cwebp -quiet -lossless " + q(b) + " -o " + q(fb)).status, 0);
    // The first frame lies 4 pixels right and 2 down, the second covers the canvas from its
    // corner. The first ends at column 12 and row 6, so it is the second that makes the canvas 16
    // by 8.
    ASSERT_EQ(run("webpmux -frame " + q(fa) + " +100+4+2 -frame " + q(fb) +
                  " +100+0+0 -loop 0 -bgcolor 0,0,0,0 -o " + q(placed))
                  .status,
              0);
    auto p = decode(read_file(placed), PictureKind::webp);
    ASSERT_TRUE(p.ok()) << p.error().message();
    ASSERT_EQ(p->picture.width, 16u);
    ASSERT_EQ(p->picture.height, 8u);
    const auto ours = as_rgba8(p->picture), frame = magick_rgba8(small);
    ASSERT_EQ(frame.size(), 8u * 4 * 4);
    for (std::size_t y = 0; y < 8; ++y)
        for (std::size_t x = 0; x < 16; ++x) {
            const std::uint8_t* o = &ours[(y * 16 + x) * 4];
            // The frame covers columns 4 to 11 and rows 2 to 5. Outside it only the alpha is
            // checked, as the colour under a transparent pixel does not show.
            const bool inside = x >= 4 && x < 12 && y >= 2 && y < 6;
            if (!inside) {
                EXPECT_EQ(o[3], 0) << x << "," << y;
                continue;
            }
            // Moves from canvas to frame coordinates: canvas pixel (4, 2) is pixel (0, 0) of the
            // frame, whose rows are 8 pixels long and not 16.
            const std::uint8_t* e = &frame[((y - 2) * 8 + (x - 4)) * 4];
            for (int k = 0; k < 4; ++k) EXPECT_NEAR(o[k], e[k], 1) << x << "," << y;
        }
}

// A lossless header claiming 16384 by 16384 with alpha, and 21 bytes of codes that do not parse.
std::vector<std::uint8_t> webp_claiming_16384() {
    std::vector<std::uint8_t> o = {'R', 'I', 'F', 'F', 33,  0,  0, 0, 'W', 'E', 'B',
                                   'P', 'V', 'P', '8', 'L', 21, 0, 0, 0,   0x2f};
    // The lossless header stores each side less one in 14 bits, then one bit for alpha, so 16383
    // is the largest value that fits. The bits are then written low byte first by shifting, which
    // does not depend on the machine's byte order.
    const std::uint32_t bits = 16383u | 16383u << 14 | 1u << 28;
    for (int k = 0; k < 4; ++k) o.push_back(std::uint8_t(bits >> (8 * k)));
    // 16 bytes, which with the signature byte and the 4 of size make the 21 that the chunk claims.
    // The lengths in the headers are thus true, and only the content is bad.
    for (int i = 0; i < 16; ++i) o.push_back(0xff);
    return o;
}

TEST(Formats, DamagedWebpIsRefusedBeforeThePictureExists) {
    const fs::path dir = folder("webp-cut");
    const fs::path png = dir / "noise.png", webp = dir / "noise.webp", lossy = dir / "lossy.webp";
    // Noise hardly compresses, so the files are long and a cut in the middle falls within the
    // coded pixels.
    ASSERT_EQ(run("convert -size 600x400 xc:gray +noise random " + q(png)).status, 0);
    ASSERT_EQ(run("cwebp -quiet -lossless " + q(png) + " -o " + q(webp)).status, 0);
    ASSERT_EQ(run("cwebp -quiet -q 80 " + q(png) + " -o " + q(lossy)).status, 0);
    const auto whole = read_file(webp), whole_lossy = read_file(lossy);
    // The whole file has to open first, so that a refusal of its shortened forms can be put down
    // to the cut.
    ASSERT_TRUE(decode(whole, PictureKind::webp).ok());
    const auto cut = [](const std::vector<std::uint8_t>& b, std::size_t n) {
        return std::vector<std::uint8_t>(b.begin(), b.begin() + std::ptrdiff_t(n));
    };
    struct Row {
        const char* name;
        std::vector<std::uint8_t> bytes;
    } rows[] = {
        {"41 bytes claiming 16384 by 16384", webp_claiming_16384()},
        {"lossless cut to 41 bytes", cut(whole, 41)},
        {"lossless cut in half", cut(whole, whole.size() / 2)},
        {"lossy cut to 41 bytes", cut(whole_lossy, 41)},
        {"lossy cut in half", cut(whole_lossy, whole_lossy.size() / 2)},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // The record is cleared right before decoding, so that the files read and built above do
        // not count.
        test_support::reset_largest_allocation();
        auto d = decode(r.bytes, PictureKind::webp);
        ASSERT_FALSE(d.ok());
        EXPECT_EQ(d.error().kind, ImageWriteError::Kind::damaged) << d.error().message();
        if (test_support::allocations_measured()) {
            // At four bytes a pixel the claimed 16384 by 16384 picture would take 1 GiB. Staying
            // under 4 MiB shows that the data was found bad before a buffer of the claimed size
            // was asked for. Builds that do not measure allocations skip this check.
            EXPECT_LT(test_support::largest_allocation(), 4u << 20);
        }
    }
}

// ---- OpenEXR ----

// A single-part file with one depth channel "Z" only.
void write_depth_only(const fs::path& f, int w, int h) {
    Imf::Header header(w, h);
    header.channels().insert("Z", Imf::Channel(Imf::FLOAT));
    std::vector<float> z(std::size_t(w) * std::size_t(h), 3.0f);
    Imf::OutputFile out(f.c_str(), header);
    Imf::FrameBuffer fb;
    // OpenEXR takes a base pointer and strides in bytes: 4 from one pixel to the next and 4 * w
    // from row to row, 52 for a width of 13. It reads the values through this pointer during
    // writePixels, so z must stay alive until then.
    fb.insert("Z", Imf::Slice(Imf::FLOAT, reinterpret_cast<char*>(z.data()), sizeof(float),
                              sizeof(float) * std::size_t(w)));
    out.setFrameBuffer(fb);
    // The file is complete only when the output object is destroyed at the end of this function,
    // so the tools must not be run on it earlier.
    out.writePixels(h);
}

TEST(Formats, MultiPartOpenExrOpensItsFirstColourPart) {
    const fs::path dir = folder("exr-parts");
    const fs::path rgba = dir / "rgba.exr", rgb = dir / "rgb.exr", grey = dir / "grey.exr",
                   depth = dir / "depth.exr";
    ASSERT_EQ(run("convert -size 13x7 gradient:red-blue -alpha on -channel A -fx 'i/13' +channel " +
                  q(rgba))
                  .status,
              0);
    ASSERT_EQ(run("convert -size 13x7 gradient:yellow-green " + q(rgb)).status, 0);
    ASSERT_EQ(run("convert -size 13x7 gradient:white-black -colorspace Gray " + q(grey)).status, 0);
    write_depth_only(depth, 13, 7);
    // The sources are all 13 by 7, so the size cannot tell which part was opened. The channel
    // count and the samples have to do that.
    struct Row {
        const char* name;
        std::vector<fs::path> parts;
        fs::path expected;
    } rows[] = {
        {"two colour parts: the first", {rgba, rgb}, rgba},
        {"depth first: the colour part after it", {depth, rgb}, rgb},
        {"depth first: a tiled and compressed part", {depth, grey}, grey},
    };
    int n = 0;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const fs::path out = dir / ("multi" + std::to_string(n++) + ".exr");
        std::string cmd = "exrmultipart -combine -i";
        for (const auto& p : r.parts) cmd += " " + q(p);
        ASSERT_EQ(run(cmd + " -o " + q(out) + " >/dev/null").status, 0) << cmd;
        auto multi = decode(read_file(out), PictureKind::openexr);
        ASSERT_TRUE(multi.ok()) << multi.error().message();
        // The reference is our own reading of the part's source file, so this test covers the
        // choice and reading of the part, not the colours in general.
        auto single = decode(read_file(r.expected), PictureKind::openexr);
        ASSERT_TRUE(single.ok()) << single.error().message();
        EXPECT_EQ(multi->picture.width, single->picture.width);
        EXPECT_EQ(multi->picture.height, single->picture.height);
        EXPECT_EQ(multi->picture.extra_channels, single->picture.extra_channels);
        ASSERT_EQ(multi->picture.samples.size(), single->picture.samples.size());
        for (std::size_t i = 0; i < multi->picture.samples.size(); ++i)
            ASSERT_NEAR(multi->picture.samples.get_f32(i), single->picture.samples.get_f32(i),
                        1e-3f)
                << i;
    }
    const fs::path only_depth = dir / "only-depth.exr";
    // Both parts hold only depth, so there is no colour to open. The file itself is sound, and the
    // error is therefore "unsupported" and not "damaged".
    ASSERT_EQ(run("exrmultipart -combine -i " + q(depth) + " " + q(depth) + " -o " + q(only_depth) +
                  " >/dev/null")
                  .status,
              0);
    auto r = decode(read_file(only_depth), PictureKind::openexr);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error(), ImageWriteError::unsupported());
}

// ---- HEIF ----

TEST(Formats, HeifHasAlphaOnlyWhenTheFileHas) {
    const fs::path dir = folder("heif-alpha");
    const fs::path rgb = dir / "rgb.png", rgba = dir / "rgba.png";
    // The two sources show the same gradient and differ in their alpha channel, so the channel
    // count checked below follows from the file alone.
    ASSERT_EQ(run("convert -size 16x8 gradient:red-blue -define png:color-type=2 " + q(rgb)).status,
              0);
    ASSERT_EQ(run("convert -size 16x8 gradient:red-blue -alpha on -channel A -fx 'i/16' +channel "
                  "-define png:color-type=6 " +
                  q(rgba))
                  .status,
              0);
    for (const auto& [src, alpha] : {std::pair<fs::path, bool>{rgb, false}, {rgba, true}}) {
        SCOPED_TRACE(src.filename().string());
        const fs::path f = dir / (src.stem().string() + ".heic");
        // Lossless coding, full chroma and matrix 0, which keeps RGB without turning it into luma
        // and chroma, leave almost no loss. That is what allows a difference of only 1 against the
        // source.
        ASSERT_EQ(run("heif-enc -L -p chroma=444 --matrix_coefficients=0 " + q(src) + " -o " +
                      q(f) + " >/dev/null")
                      .status,
                  0);
        auto d = decode(read_file(f), PictureKind::heif);
        ASSERT_TRUE(d.ok()) << d.error().message();
        EXPECT_EQ(d->picture.extra_channels, alpha ? 1 : 0);
        // The samples are 16 bits deep even though the PNG sources are converted with 8 bits in
        // mind for the comparison, so callers must not expect an 8-bit buffer from HEIF.
        EXPECT_EQ(d->picture.samples.depth(), raster::SampleDepth::u16);
        EXPECT_LE(max_difference(as_rgba8(d->picture), magick_rgba8(src)), 1);
    }
}

TEST(Formats, DamagedHeifIsDamagedNotAMissingCodec) {
    const fs::path dir = folder("heif-damage");
    const fs::path png = dir / "src.png", heic = dir / "whole.heic";
    ASSERT_EQ(run("convert -size 64x64 gradient:red-blue +noise random " + q(png)).status, 0);
    ASSERT_EQ(run("heif-enc " + q(png) + " -o " + q(heic) + " >/dev/null").status, 0);
    const auto whole = read_file(heic);
    // Opening the whole file proves that the codec is there. Without this check a missing codec
    // could also explain the refusals below.
    ASSERT_TRUE(decode(whole, PictureKind::heif).ok());
    struct Row {
        const char* name;
        std::vector<std::uint8_t> bytes;
    } rows[] = {
        {"cut in half", std::vector<std::uint8_t>(
                            whole.begin(), whole.begin() + std::ptrdiff_t(whole.size() / 2))},
        {"cut after its boxes", std::vector<std::uint8_t>(whole.begin(), whole.end() - 40)},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        auto d = decode(r.bytes, PictureKind::heif);
        ASSERT_FALSE(d.ok());
        // The kind is compared, not just the failure: "unsupported" would tell the user that the
        // format cannot be opened, when it is this file that is broken.
        EXPECT_EQ(d.error().kind, ImageWriteError::Kind::damaged) << d.error().message();
    }
}

}  // namespace
