// TIFF read at the file's own depth, in every layout libtiff writes, against ImageMagick's
// reading of the same file; and the IPTC block kept exactly as the file holds it.
#include <gtest/gtest.h>

#include <tiffio.h>

#include <algorithm>
#include <cstring>

#include "helpers.h"

namespace {

using namespace pio_test;
using raster::ColourMode;
using raster::SampleDepth;

// Neither side fits the layouts evenly: 7 rows do not fill strips of 3, 13 columns do not fill a
// tile of 16, and 13 samples of 10 bits are 130 bits, so a packed row ends inside a byte.
const std::string rgb_src = "-size 13x7 gradient:red-blue";
// The opacity ramp is drawn 7 by 13 and turned, so it runs across the picture while the colours
// run down it. The parentheses are escaped because the command goes through a shell.
const std::string rgba_src =
    "-size 13x7 gradient:red-blue \\( -size 7x13 gradient:white-black -rotate 90 \\) -compose "
    "CopyOpacity -composite";

// ImageMagick's reading as 16-bit RGBA.
std::vector<std::uint16_t> magick_rgba16(const fs::path& file, const std::string& extra = "") {
    const fs::path raw = file.string() + ".rgba16";
    // [0] takes the first image of the file, and extra acts on the picture once read, before it is
    // written. The samples come out low byte first, which on a little-endian machine the copy
    // below can take over unchanged.
    run("convert " + q(file) + "[0] " + extra + " -depth 16 -endian LSB RGBA:" + q(raw));
    const auto b = read_file(raw);
    std::vector<std::uint16_t> out(b.size() / 2);
    std::memcpy(out.data(), b.data(), out.size() * 2);
    return out;
}

// Brings a picture of either mode and whichever depth to 16-bit RGBA: a grey sample is repeated
// for all three colours, alpha is the sample right after the colours, and a picture without it
// counts as opaque, 65535.
std::vector<std::uint16_t> as_rgba16(const raster::FlatPicture& p) {
    std::vector<std::uint16_t> out;
    const unsigned c = raster::colour_channels(p.mode), step = p.samples_per_pixel();
    for (std::size_t i = 0; i < std::size_t(p.width) * p.height; ++i) {
        for (unsigned k = 0; k < 3; ++k)
            out.push_back(raster::float_to_u16(p.samples.get_f32(i * step + (c == 1 ? 0 : k))));
        out.push_back(p.extra_channels ? raster::float_to_u16(p.samples.get_f32(i * step + c))
                                       : 65535);
    }
    return out;
}

// The largest difference in 16-bit steps; colours both see as fully transparent do not count.
int max_difference16(const std::vector<std::uint16_t>& a, const std::vector<std::uint16_t>& b) {
    // More than a 16-bit difference can ever be, 1048576 against 65535, so a size mismatch or an
    // empty reading fails the tolerances used here.
    if (a.size() != b.size() || a.empty()) return 1 << 20;
    int m = 0;
    for (std::size_t i = 0; i + 3 < a.size(); i += 4) {
        const bool hidden = a[i + 3] == 0 && b[i + 3] == 0;
        for (std::size_t k = hidden ? 3 : 0; k < 4; ++k)
            m = std::max(m, std::abs(int(a[i + k]) - int(b[i + k])));
    }
    return m;
}

// A 16-bit palette file, which no tool at hand writes: indices spread over the whole range.
void write_palette16(const fs::path& out) {
    TIFF* t = TIFFOpen(out.c_str(), "w");
    ASSERT_NE(t, nullptr);
    const std::uint32_t w = 13, h = 7;
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, w);
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, h);
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 16);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_PALETTE);
    TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, 3);
    // A palette for 16-bit indices needs 65536 entries per colour. Red rises, green falls and blue
    // wraps round, 10000 giving 4464, so a wrong index or swapped tables change the colour.
    std::vector<std::uint16_t> r(65536), g(65536), b(65536);
    for (std::size_t i = 0; i < 65536; ++i) {
        r[i] = std::uint16_t(i);
        g[i] = std::uint16_t(65535 - i);
        b[i] = std::uint16_t((i * 7) & 0xffff);
    }
    TIFFSetField(t, TIFFTAG_COLORMAP, r.data(), g.data(), b.data());
    std::vector<std::uint16_t> row(w);
    for (std::uint32_t y = 0; y < h; ++y) {
        // The last pixel gives 90 * 719 + 3 = 64713, still under 65536, so the 91 indices are all
        // different and none wraps.
        for (std::uint32_t x = 0; x < w; ++x) row[x] = std::uint16_t((y * w + x) * 719 + 3);
        ASSERT_GE(TIFFWriteScanline(t, row.data(), y, 0), 0);
    }
    TIFFClose(t);
}

// The same pixels laid out anew by libtiff itself: planes apart and/or in tiles, compressed as
// asked (tiffcp changes the planar layout of 8-bit files only).
void relayout(const fs::path& in, const fs::path& out, bool planar, bool tiled,
              std::uint16_t compression, bool to_24_bits = false) {
    TIFF* s = TIFFOpen(in.c_str(), "r");
    ASSERT_NE(s, nullptr);
    std::uint32_t w = 0, h = 0;
    std::uint16_t bps = 8, spp = 1, photometric = 0, format = 1, extra_n = 0;
    std::uint16_t* extra = nullptr;
    TIFFGetField(s, TIFFTAG_IMAGEWIDTH, &w);
    TIFFGetField(s, TIFFTAG_IMAGELENGTH, &h);
    TIFFGetFieldDefaulted(s, TIFFTAG_BITSPERSAMPLE, &bps);
    TIFFGetFieldDefaulted(s, TIFFTAG_SAMPLESPERPIXEL, &spp);
    TIFFGetFieldDefaulted(s, TIFFTAG_SAMPLEFORMAT, &format);
    TIFFGetField(s, TIFFTAG_PHOTOMETRIC, &photometric);
    TIFFGetFieldDefaulted(s, TIFFTAG_EXTRASAMPLES, &extra_n, &extra);
    // Samples are moved as whole bytes from here on, so packed depths such as 10 or 12 bits cannot
    // pass through.
    ASSERT_EQ(bps % 8, 0);
    const std::size_t in_bytes = bps / 8;
    // Rows are read in order from plane 0, so the input has to be interleaved; px then holds the
    // whole picture in the machine's byte order.
    std::vector<std::uint8_t> px(std::size_t(w) * h * spp * in_bytes);
    for (std::uint32_t y = 0; y < h; ++y)
        ASSERT_GE(TIFFReadScanline(s, px.data() + std::size_t(y) * w * spp * in_bytes, y, 0), 0);
    TIFF* t = TIFFOpen(out.c_str(), "w");
    ASSERT_NE(t, nullptr);
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, w);
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, h);
    if (to_24_bits) {
        ASSERT_EQ(bps, 32);
        std::vector<std::uint8_t> narrow;
        // Drops the first byte of each four, the lowest one on a little-endian machine: 0x12345678
        // lies as 78 56 34 12 and becomes 56 34 12, that is 0x123456.
        for (std::size_t i = 0; i + 3 < px.size(); i += 4)
            narrow.insert(narrow.end(), px.begin() + std::ptrdiff_t(i) + 1,
                          px.begin() + std::ptrdiff_t(i) + 4);
        px = std::move(narrow);
        bps = 24;
    }
    const std::size_t bytes = bps / 8;
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, bps);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, spp);
    TIFFSetField(t, TIFFTAG_SAMPLEFORMAT, format);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, photometric);
    if (extra_n) TIFFSetField(t, TIFFTAG_EXTRASAMPLES, extra_n, extra);
    TIFFSetField(t, TIFFTAG_COMPRESSION, compression);
    TIFFSetField(t, TIFFTAG_PLANARCONFIG, planar ? PLANARCONFIG_SEPARATE : PLANARCONFIG_CONTIG);
    // The extra-sample list set above belongs to s, which is why s stays open until the tag has
    // been handed to t.
    TIFFClose(s);
    // For RGBA, planes apart mean four passes of one sample per pixel; interleaved means one pass
    // of four.
    const unsigned per = planar ? 1 : spp, planes = planar ? spp : 1;
    // The sample of pixel (x, y) and plane p, as the new layout holds it.
    const auto put = [&](std::uint8_t* o, std::uint32_t x, std::uint32_t y, unsigned p) {
        // px stays interleaved, so plane p is picked by offset: in a picture 13 wide with 4
        // samples, pixel (1, 1) in plane 2 is sample (13 + 1) * 4 + 2 = 58.
        for (unsigned k = 0; k < per; ++k)
            std::memcpy(o + k * bytes, px.data() + ((std::size_t(y) * w + x) * spp + p + k) * bytes,
                        bytes);
    };
    if (tiled) {
        // TIFF wants tile sides in multiples of 16, so a 13 by 7 picture sits in one tile with 3
        // spare columns and 9 spare rows.
        const std::uint32_t tw = 16, th = 16;
        TIFFSetField(t, TIFFTAG_TILEWIDTH, tw);
        TIFFSetField(t, TIFFTAG_TILELENGTH, th);
        std::vector<std::uint8_t> tile(std::size_t(tw) * th * per * bytes);
        for (unsigned p = 0; p < planes; ++p)
            for (std::uint32_t y0 = 0; y0 < h; y0 += th)
                for (std::uint32_t x0 = 0; x0 < w; x0 += tw) {
                    // The buffer is reused from tile to tile; clearing it keeps samples of an
                    // earlier, fuller tile out of the padding.
                    std::fill(tile.begin(), tile.end(), 0);
                    for (std::uint32_t y = y0; y < std::min(h, y0 + th); ++y)
                        for (std::uint32_t x = x0; x < std::min(w, x0 + tw); ++x)
                            put(tile.data() + ((y - y0) * tw + (x - x0)) * per * bytes, x, y,
                                planar ? p : 0);
                    ASSERT_GE(TIFFWriteTile(t, tile.data(), x0, y0, 0, std::uint16_t(p)), 0);
                }
    } else {
        TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, 3);
        std::vector<std::uint8_t> row(std::size_t(w) * per * bytes);
        // A plane is finished before the next begins and its rows go in order, as compressed
        // strips can only be written from their start onwards.
        for (unsigned p = 0; p < planes; ++p)
            for (std::uint32_t y = 0; y < h; ++y) {
                for (std::uint32_t x = 0; x < w; ++x)
                    put(row.data() + std::size_t(x) * per * bytes, x, y, planar ? p : 0);
                ASSERT_GE(TIFFWriteScanline(t, row.data(), y, std::uint16_t(p)), 0);
            }
    }
    TIFFClose(t);
}

// to_24_bits: 32-bit samples written as 24-bit ones in the file's byte order, as libtiff reads
// them (ImageMagick packs its own 24-bit files high byte first and misreads them), compared
// with ImageMagick's reading of the 32-bit file.
enum class Relaid : std::uint8_t { no, planar, tiled, planar_tiled, to_24_bits };

// One picture to decode: how its file comes about, and the mode, count of extra channels and depth
// the decoder has to report for it.
struct Case {
    const char* name;
    std::string make;  // {out}: the file; {tmp}: a scratch file beside it
    Relaid relaid;
    std::uint16_t compression;  // of the file laid out anew
    ColourMode mode;
    int extra;
    SampleDepth depth;
};

// The expected depth follows from the stored one: up to 8 bits give u8, other integers u16, and
// floats f32 even when stored in 16 bits. CMYK, palette and YCbCr pictures are expected as RGB.
std::vector<Case> cases() {
    const auto im = [](const std::string& src, const std::string& opts) {
        return "convert " + src + " " + opts + " {out}";
    };
    const std::string flt = " -define quantum:format=floating-point";
    constexpr std::uint16_t none = COMPRESSION_NONE, lzw = COMPRESSION_LZW,
                            zip = COMPRESSION_ADOBE_DEFLATE, pack = COMPRESSION_PACKBITS;
    using R = Relaid;
    return {
        {"cmyk16", im(rgb_src, "-colorspace CMYK -depth 16 -compress none"), R::no, none,
         ColourMode::rgb, 0, SampleDepth::u16},
        {"cmyk8_lzw", im(rgb_src, "-colorspace CMYK -depth 8 -compress lzw"), R::no, none,
         ColourMode::rgb, 0, SampleDepth::u8},
        {"cmyk16_planar_tiled", im(rgb_src, "-colorspace CMYK -depth 16"), R::planar_tiled, zip,
         ColourMode::rgb, 0, SampleDepth::u16},
        {"grey_f32", im(rgb_src, "-colorspace Gray -depth 32" + flt), R::no, none, ColourMode::gray,
         0, SampleDepth::f32},
        {"grey_f16", im(rgb_src, "-colorspace Gray -depth 16" + flt), R::no, none, ColourMode::gray,
         0, SampleDepth::f32},
        {"rgb_f16", im(rgb_src, "-depth 16" + flt), R::no, none, ColourMode::rgb, 0,
         SampleDepth::f32},
        {"rgba_f32_tiled", im(rgba_src, "-depth 32" + flt), R::tiled, none, ColourMode::rgb, 1,
         SampleDepth::f32},
        {"rgb_f32_planar_deflate", im(rgb_src, "-depth 32" + flt), R::planar, zip, ColourMode::rgb,
         0, SampleDepth::f32},
        {"rgb_u32", im(rgb_src, "-depth 32"), R::no, none, ColourMode::rgb, 0, SampleDepth::u16},
        {"rgb_u24", im(rgb_src, "-depth 32"), R::to_24_bits, none, ColourMode::rgb, 0,
         SampleDepth::u16},
        {"rgb_u14", im(rgb_src, "-depth 14"), R::no, none, ColourMode::rgb, 0, SampleDepth::u16},
        {"rgb_u12", im(rgb_src, "-depth 12"), R::no, none, ColourMode::rgb, 0, SampleDepth::u16},
        {"grey_u10", im(rgb_src, "-colorspace Gray -depth 10"), R::no, none, ColourMode::gray, 0,
         SampleDepth::u16},
        {"palette16", "", R::no, none, ColourMode::rgb, 0, SampleDepth::u16},
        {"rgb_u4", im(rgb_src, "-depth 4"), R::no, none, ColourMode::rgb, 0, SampleDepth::u8},
        {"rgb_u2", im(rgb_src, "-depth 2"), R::no, none, ColourMode::rgb, 0, SampleDepth::u8},
        // Stored as the picture holds them: the samples are copied as they stand.
        {"rgb8_tiled", im(rgb_src, "-depth 8"), R::tiled, none, ColourMode::rgb, 0,
         SampleDepth::u8},
        {"rgba8", im(rgba_src, "-depth 8"), R::no, none, ColourMode::rgb, 1, SampleDepth::u8},
        {"grey16_tiled", im(rgb_src, "-colorspace Gray -depth 16"), R::tiled, none,
         ColourMode::gray, 0, SampleDepth::u16},
        {"rgba16_deflate", im(rgba_src, "-depth 16 -compress zip"), R::no, none, ColourMode::rgb, 1,
         SampleDepth::u16},
        {"rgb16_tiled", im(rgb_src, "-depth 16"), R::tiled, lzw, ColourMode::rgb, 0,
         SampleDepth::u16},
        {"rgb16_planar", im(rgb_src, "-depth 16"), R::planar, none, ColourMode::rgb, 0,
         SampleDepth::u16},
        {"rgba16_planar_tiled", im(rgba_src, "-depth 16"), R::planar_tiled, lzw, ColourMode::rgb, 1,
         SampleDepth::u16},
        {"rgba8_planar_packbits", im(rgba_src, "-depth 8"), R::planar, pack, ColourMode::rgb, 1,
         SampleDepth::u8},
        {"grey8_min_is_white",
         im(rgb_src, "-colorspace Gray -depth 8 -define tiff:photometric=min-is-white"), R::no,
         none, ColourMode::gray, 0, SampleDepth::u8},
        {"grey16_min_is_white_tiled",
         im(rgb_src, "-colorspace Gray -depth 16 -define tiff:photometric=min-is-white"), R::tiled,
         none, ColourMode::gray, 0, SampleDepth::u16},
        {"rgba8_associated", im(rgba_src, "-depth 8 -define tiff:alpha=associated"), R::no, none,
         ColourMode::rgb, 1, SampleDepth::u8},
        {"rgba16_associated_planar", im(rgba_src, "-depth 16 -define tiff:alpha=associated"),
         R::planar, none, ColourMode::rgb, 1, SampleDepth::u16},
        {"ycbcr_jpeg", im(rgb_src, "-compress jpeg -quality 95"), R::no, none, ColourMode::rgb, 0,
         SampleDepth::u8},
        {"bilevel_group4",
         "convert -size 13x7 pattern:checkerboard -monochrome -compress group4 {out}", R::no, none,
         ColourMode::gray, 0, SampleDepth::u8},
    };
}

TEST(Tiff, EveryDepthAndLayoutAgreesWithImageMagick) {
    const fs::path dir = scratch() / "tiff_depths";
    fs::create_directories(dir);
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        const fs::path out = dir / (std::string(c.name) + ".tif");
        if (c.make.empty()) {
            write_palette16(out);
        } else {
            std::string cmd = c.make;
            // Replaces until the placeholder is gone, so a path must not contain {out} or {tmp}
            // itself or the loop would not end.
            for (auto [key, val] : {std::pair<std::string, std::string>{"{out}", q(out)},
                                    {"{tmp}", q(dir / (std::string(c.name) + ".src.tif"))}})
                for (std::size_t at; (at = cmd.find(key)) != std::string::npos;)
                    cmd.replace(at, key.size(), val);
            run(cmd);
        }
        // An ASSERT inside write_palette16 leaves just that function, so the test looks for the
        // file itself before going on.
        ASSERT_TRUE(fs::exists(out)) << c.make;
        const fs::path made = dir / (std::string(c.name) + ".made.tif");
        if (c.relaid != Relaid::no) {
            // The layout is changed from a second name, so the file under test is always out, and
            // ImageMagick's own file stays available for the 24-bit comparison.
            fs::rename(out, made);
            relayout(made, out, c.relaid == Relaid::planar || c.relaid == Relaid::planar_tiled,
                     c.relaid == Relaid::tiled || c.relaid == Relaid::planar_tiled, c.compression,
                     c.relaid == Relaid::to_24_bits);
        }
        auto decoded = decode_file(out);
        ASSERT_TRUE(decoded.ok()) << decoded.error().message();
        const raster::FlatPicture& p = decoded->picture;
        EXPECT_EQ(p.mode, c.mode);
        EXPECT_EQ(p.extra_channels, c.extra);
        EXPECT_EQ(p.samples.depth(), c.depth);
        // as_rgba16 indexes by width, height and samples per pixel without checking, so the count
        // is settled first.
        ASSERT_EQ(p.samples.size(), std::size_t(p.width) * p.height * p.samples_per_pixel());
        const auto theirs = magick_rgba16(c.relaid == Relaid::to_24_bits ? made : out);
        ASSERT_EQ(theirs.size(), std::size_t(p.width) * p.height * 4);
        // One step of the picture's own depth: 1/255 for 8-bit samples, else 1/65535.
        const int step = c.depth == SampleDepth::u8 ? 257 : 1;
        // JPEG's colour conversion and upsampling may round differently in the two readers.
        const int tolerance = std::string(c.name) == "ycbcr_jpeg" ? 3 * 257 : step;
        // An 8-bit value v is v * 257 in 16 bits, 255 giving 65535, so the limit is 257 for 8-bit
        // pictures, 1 for the others and 771 for JPEG.
        EXPECT_LE(max_difference16(as_rgba16(p), theirs), tolerance);
        EXPECT_EQ(p.width, 13u);
        EXPECT_EQ(p.height, 7u);
    }
}

// The Orientation tag turns the pixels on every road, the 16-bit one as the 8-bit one.
TEST(Tiff, OrientationTurnsThePixelsAtEveryDepth) {
    const fs::path dir = scratch() / "tiff_orientation";
    fs::create_directories(dir);
    for (const char* depth : {"8", "16"}) {
        SCOPED_TRACE(depth);
        const fs::path out = dir / (std::string("o") + depth + ".tif");
        // -orient sets the tag and leaves the pixels as they are, so the file still stores 13 by
        // 7.
        run("convert " + rgba_src + " -depth " + depth + " -orient RightTop " + q(out));
        auto decoded = decode_file(out);
        ASSERT_TRUE(decoded.ok()) << decoded.error().message();
        const raster::FlatPicture& p = decoded->picture;
        // RightTop puts the first stored row at the right edge, so upright the sides change
        // places.
        EXPECT_EQ(p.width, 7u);
        EXPECT_EQ(p.height, 13u);
        // ImageMagick turns its pixels only when told to, hence the extra option; without it the
        // two lists would have the same length but a different pixel order.
        EXPECT_LE(max_difference16(as_rgba16(p), magick_rgba16(out, "-auto-orient")),
                  std::string(depth) == "8" ? 257 : 1);
    }
}

// Colour spaces read only by libtiff's RGBA reader come out band by band exactly as that
// reader gives the whole picture at once (CIE Lab here, over several bands).
TEST(Tiff, RgbaReaderBandsMatchItsWholePicture) {
    const fs::path dir = scratch() / "tiff_lab";
    fs::create_directories(dir);
    const fs::path out = dir / "lab.tif";
    // At 4100 by 600 there are 2460000 pixels, and the swirl makes the colours vary both across
    // and down, so a band put in the wrong place shows.
    run("convert -size 4100x600 gradient:red-blue -swirl 90 -colorspace Lab -depth 8 -compress "
        "zip " +
        q(out));
    auto decoded = decode_file(out);
    ASSERT_TRUE(decoded.ok()) << decoded.error().message();
    const raster::FlatPicture& p = decoded->picture;
    // The comparison below steps three samples per pixel, which holds only for RGB without an
    // extra channel.
    ASSERT_EQ(p.mode, ColourMode::rgb);
    ASSERT_EQ(p.extra_channels, 0);
    TIFF* t = TIFFOpen(out.c_str(), "r");
    ASSERT_NE(t, nullptr);
    std::vector<std::uint32_t> whole(std::size_t(p.width) * p.height);
    // Asking for a top-left origin matters: libtiff's plain RGBA call starts with the bottom row,
    // and the two pictures would be upside down to each other.
    ASSERT_TRUE(
        TIFFReadRGBAImageOriented(t, p.width, p.height, whole.data(), ORIENTATION_TOPLEFT, 0));
    TIFFClose(t);
    std::size_t differing = 0;
    for (std::size_t i = 0; i < whole.size(); ++i)
        for (unsigned k = 0; k < 3; ++k) {
            const std::uint32_t v = whole[i];
            const std::uint8_t theirs = std::uint8_t(k == 0   ? TIFFGetR(v)
                                                     : k == 1 ? TIFFGetG(v)
                                                              : TIFFGetB(v));
            // Mismatches are counted and checked once, as a check per sample would mean 7380000 of
            // them and a message for each failure.
            differing += p.samples.u8()[i * 3 + k] != theirs;
        }
    EXPECT_EQ(differing, 0u);
}

// libtiff counts this tag in the units it stores it in; the block kept is exactly the one
// exiftool wrote, never the heap that follows it.
TEST(Tiff, IptcBlockIsKeptExactly) {
    const fs::path dir = scratch() / "tiff_iptc";
    fs::create_directories(dir);
    const fs::path out = dir / "a.tif", raw = dir / "a.iptc";
    run("convert -size 3x2 xc:red " + q(out) + " && exiftool -q -overwrite_original " +
        "-IPTC:Keywords=x -IPTC:Caption-Abstract=lumara " + q(out) + " && exiftool -b " +
        "-IPTC-NAA " + q(out) + " > " + q(raw));
    const auto expected = read_file(raw);
    // An empty dump would make the comparison at the end hold for anything, so a real block is
    // required first. The two values alone take 7 bytes, and each IPTC entry adds a header of 5.
    ASSERT_GT(expected.size(), 8u);
    auto decoded = decode_file(out);
    ASSERT_TRUE(decoded.ok()) << decoded.error().message();
    ASSERT_TRUE(decoded->metadata.iptc.has_value());
    // TIFF pads the tag's data to whole 4-byte units.
    std::vector<std::uint8_t> kept = *decoded->metadata.iptc;
    // std::equal reads as many bytes from kept as expected has, so kept must not be shorter.
    ASSERT_GE(kept.size(), expected.size());
    // At most 3 bytes of padding are allowed: 17 bytes may be kept as 20, but not as 21.
    EXPECT_LT(kept.size(), expected.size() + 4);
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), kept.begin()));
}

}  // namespace
