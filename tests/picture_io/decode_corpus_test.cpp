// Every readable kind, depth and channel layout, made by Debian's own tools, decodes to the
// expected size and layout, with pixels that agree with ImageMagick's independent reading.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "helpers.h"

namespace {

using namespace pio_test;
using picture_io::PictureKind;
using raster::ColourMode;
using raster::SampleDepth;

// Lets command-line tools write one small gradient in many formats, decodes each file, and
// compares size, layout and pixels with ImageMagick's reading or with the source picture. The
// table from cases() drives both tests, and corpus_dir() runs its commands on first use, so the
// tests can run in either order and share the files. The second test reuses the same table to pin
// the memory limit to the exact byte.
const std::string rgb_src = "-size 13x7 gradient:red-blue";
// The alpha gradient is made as 7x13 and turned to 13x7, so alpha varies along the width while
// colour varies along the height, and swapped axes or channels show up. The doubled backslashes
// leave one for the shell, which would otherwise interpret the brackets.
const std::string rgba_src =
    "-size 13x7 gradient:red-blue \\( -size 7x13 gradient:white-black -rotate 90 \\) -compose "
    "CopyOpacity -composite";

// One file to make and what its decoding must give. Names must be unique, as they become file
// names.
struct Case {
    const char* name;
    std::string make;  // a command with {out} for the file and {png} for the RGBA source
    // Only the extension counts; see case_file.
    const char* file;
    PictureKind kind;
    ColourMode mode;
    int extra;
    // Depth of the decoded samples, not of the file: a 1-bit PNG comes out as u8.
    SampleDepth depth;
    int tolerance;  // in 8-bit steps against ImageMagick; -1: against the RGBA source; -2: float
                    // samples against the source
};

std::vector<Case> cases() {
    // For ImageMagick commands, with the options between the source and the output.
    const auto im = [](const std::string& src, const std::string& opts) {
        return "convert " + src + " " + opts + " {out}";
    };
    // Exact formats allow 0 or 1 step, 16-bit ones 1 for the rounding to 8 bits, and lossy JPEG
    // and WebP more. A GIF is expected to have alpha even when its source is opaque. The lossless
    // WebP needs -exact, as cwebp may otherwise change colours under fully transparent pixels, and
    // those are compared too. The tiled TIFF is first written in strips and then converted, so its
    // command names {out} three times.
    return {
        {"png_rgb8", im(rgb_src, "-define png:color-type=2 -depth 8"), "a.png", PictureKind::png,
         ColourMode::rgb, 0, SampleDepth::u8, 0},
        {"png_rgba8", im(rgba_src, "-define png:color-type=6 -depth 8"), "b.png", PictureKind::png,
         ColourMode::rgb, 1, SampleDepth::u8, 0},
        {"png_rgb16", im(rgb_src, "-define png:color-type=2 -depth 16"), "c.png", PictureKind::png,
         ColourMode::rgb, 0, SampleDepth::u16, 1},
        {"png_rgba16", im(rgba_src, "-define png:color-type=6 -depth 16"), "d.png",
         PictureKind::png, ColourMode::rgb, 1, SampleDepth::u16, 1},
        {"png_grey8", im(rgb_src, "-colorspace Gray -define png:color-type=0 -depth 8"), "e.png",
         PictureKind::png, ColourMode::gray, 0, SampleDepth::u8, 0},
        {"png_grey16", im(rgb_src, "-colorspace Gray -define png:color-type=0 -depth 16"), "f.png",
         PictureKind::png, ColourMode::gray, 0, SampleDepth::u16, 1},
        {"png_grey_alpha8", im(rgba_src, "-colorspace Gray -define png:color-type=4 -depth 8"),
         "g.png", PictureKind::png, ColourMode::gray, 1, SampleDepth::u8, 0},
        {"png_palette", im(rgb_src, "-define png:format=png8"), "h.png", PictureKind::png,
         ColourMode::rgb, 0, SampleDepth::u8, 0},
        {"png_grey_1bit",
         "convert -size 13x7 pattern:checkerboard -monochrome -define png:bit-depth=1 -define "
         "png:color-type=0 {out}",
         "i.png", PictureKind::png, ColourMode::gray, 0, SampleDepth::u8, 0},
        {"png_interlaced", im(rgba_src, "-interlace PNG -define png:color-type=6 -depth 8"),
         "j.png", PictureKind::png, ColourMode::rgb, 1, SampleDepth::u8, 0},
        {"jpeg_rgb", im(rgb_src, "-quality 95 -sampling-factor 1x1"), "a.jpg", PictureKind::jpeg,
         ColourMode::rgb, 0, SampleDepth::u8, 3},
        {"jpeg_grey", im(rgb_src, "-colorspace Gray -quality 95"), "b.jpg", PictureKind::jpeg,
         ColourMode::gray, 0, SampleDepth::u8, 3},
        {"jpeg_progressive", im(rgb_src, "-interlace JPEG -quality 95"), "c.jpg", PictureKind::jpeg,
         ColourMode::rgb, 0, SampleDepth::u8, 3},
        {"tiff_rgb8", im(rgb_src, "-depth 8 -compress none"), "a.tif", PictureKind::tiff,
         ColourMode::rgb, 0, SampleDepth::u8, 0},
        {"tiff_rgba8", im(rgba_src, "-depth 8 -compress lzw"), "b.tif", PictureKind::tiff,
         ColourMode::rgb, 1, SampleDepth::u8, 1},
        {"tiff_rgb16", im(rgb_src, "-depth 16 -compress lzw"), "c.tif", PictureKind::tiff,
         ColourMode::rgb, 0, SampleDepth::u16, 1},
        {"tiff_rgba16", im(rgba_src, "-depth 16 -compress zip"), "d.tif", PictureKind::tiff,
         ColourMode::rgb, 1, SampleDepth::u16, 1},
        {"tiff_grey8", im(rgb_src, "-colorspace Gray -depth 8"), "e.tif", PictureKind::tiff,
         ColourMode::gray, 0, SampleDepth::u8, 0},
        {"tiff_grey16", im(rgb_src, "-colorspace Gray -depth 16"), "f.tif", PictureKind::tiff,
         ColourMode::gray, 0, SampleDepth::u16, 1},
        {"tiff_palette", im(rgb_src, "-type Palette -depth 8"), "g.tif", PictureKind::tiff,
         ColourMode::rgb, 0, SampleDepth::u8, 0},
        {"tiff_tiled",
         "convert " + rgb_src +
             " -depth 8 -compress none {out}.strip.tif && tiffcp -t -w 16 -l 16 {out}.strip.tif "
             "{out}",
         "h.tif", PictureKind::tiff, ColourMode::rgb, 0, SampleDepth::u8, 0},
        {"tiff_float", im(rgb_src, "-depth 32 -define quantum:format=floating-point"), "i.tif",
         PictureKind::tiff, ColourMode::rgb, 0, SampleDepth::f32, 1},
        {"tiff_big_endian", im(rgb_src, "-depth 16 -endian MSB"), "j.tif", PictureKind::tiff,
         ColourMode::rgb, 0, SampleDepth::u16, 1},
        {"webp_lossless_alpha", "cwebp -quiet -lossless -exact {png} -o {out}", "a.webp",
         PictureKind::webp, ColourMode::rgb, 1, SampleDepth::u8, -1},
        {"webp_lossy", im(rgb_src, "-quality 90"), "b.webp", PictureKind::webp, ColourMode::rgb, 0,
         SampleDepth::u8, 2},
        {"gif", im(rgb_src, ""), "a.gif", PictureKind::gif, ColourMode::rgb, 1, SampleDepth::u8, 0},
        {"gif_transparent", im(rgba_src, "-channel A -threshold 50% +channel"), "b.gif",
         PictureKind::gif, ColourMode::rgb, 1, SampleDepth::u8, 0},
        {"bmp24", im(rgb_src, "-define bmp:format=bmp3"), "a.bmp", PictureKind::bmp,
         ColourMode::rgb, 0, SampleDepth::u8, 0},
        {"bmp32", im(rgba_src, "-define bmp:format=bmp4"), "b.bmp", PictureKind::bmp,
         ColourMode::rgb, 1, SampleDepth::u8, 0},
        {"targa", im(rgb_src, ""), "a.tga", PictureKind::targa, ColourMode::rgb, 0, SampleDepth::u8,
         0},
        {"targa_alpha", im(rgba_src, ""), "b.tga", PictureKind::targa, ColourMode::rgb, 1,
         SampleDepth::u8, 0},
        {"openexr", im(rgba_src, ""), "a.exr", PictureKind::openexr, ColourMode::rgb, 1,
         SampleDepth::f32, -2},
        {"radiance_hdr", im(rgb_src, ""), "a.hdr", PictureKind::radiance_hdr, ColourMode::rgb, 0,
         SampleDepth::f32, -2},
        {"heic_lossless",
         "heif-enc -L -p chroma=444 --matrix_coefficients=0 {png} -o {out} >/dev/null", "a.heic",
         PictureKind::heif, ColourMode::rgb, 1, SampleDepth::u16, -1},
    };
}

// Case png_rgb8 with a.png becomes png_rgb8.png in the folder.
fs::path case_file(const fs::path& dir, const Case& c) {
    return dir / (std::string(c.name) + fs::path(c.file).extension().string());
}

// Works on its own copy of the command and replaces a placeholder until none is left, so a command
// may use it repeatedly. The paths must not contain {out} or {png} themselves, or the search would
// find them again without end. {out}.strip.tif becomes the quoted path with the suffix attached,
// which the shell joins into one name.
std::string fill(std::string cmd, const fs::path& out, const fs::path& png) {
    for (auto [key, val] :
         {std::pair<std::string, std::string>{"{out}", q(out)}, {"{png}", q(png)}}) {
        for (std::size_t at; (at = cmd.find(key)) != std::string::npos;)
            cmd.replace(at, key.size(), val);
    }
    return cmd;
}

// Made once per process: every case's file beside the RGBA source.
const fs::path& corpus_dir() {
    // A static initialiser runs once, at the first call, however many tests ask for the folder.
    static const fs::path dir = [] {
        const fs::path d = scratch() / "corpus";
        fs::create_directories(d);
        const fs::path png = d / "source.png";
        // Must come before the loop, because some commands read this file through {png}. Exit
        // codes are not looked at here; a command that wrote nothing is caught by the first test,
        // which prints it.
        run("convert " + rgba_src + " -define png:color-type=6 " + q(png));
        for (const Case& c : cases()) run(fill(c.make, case_file(d, c), png));
        return d;
    }();
    return dir;
}

TEST(DecodeCorpus, EveryKindDepthAndLayout) {
    const fs::path& dir = corpus_dir();
    const auto source = magick_rgba8(dir / "source.png");
    // 364 bytes. Later comparisons use this as the reference, so the test stops here if it could
    // not be made.
    ASSERT_EQ(source.size(), 13u * 7 * 4);
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        const fs::path out = case_file(dir, c);
        ASSERT_TRUE(fs::exists(out)) << fill(c.make, out, dir / "source.png");
        const auto bytes = read_file(out);
        // Targa files have no signature at their start, so recognition is not tested for them.
        if (c.kind != PictureKind::targa) {
            EXPECT_EQ(picture_io::sniff_picture_kind(bytes), c.kind);
        }
        auto decoded =
            picture_io::decode_flat_picture(bytes, c.kind, raster::DecodeLimits::opening());
        ASSERT_TRUE(decoded.ok()) << decoded.error().message();
        const raster::FlatPicture& p = decoded->picture;
        EXPECT_EQ(p.width, 13u);
        EXPECT_EQ(p.height, 7u);
        EXPECT_EQ(p.mode, c.mode);
        EXPECT_EQ(p.extra_channels, c.extra);
        EXPECT_EQ(p.samples.depth(), c.depth);
        // Counts samples, not bytes: 91 pixels give 364 samples for RGBA at any depth.
        EXPECT_EQ(p.samples.size(), 13u * 7u * p.samples_per_pixel());
        // The float TIFF does not come this way; its tolerance is 1, so it is compared with
        // ImageMagick below.
        if (c.tolerance == -2) {
            // Float formats: the source's values as they were, within the formats' precision.
            std::vector<std::uint8_t> encoded;
            const unsigned step = p.samples_per_pixel();
            for (std::size_t i = 0; i < 13u * 7u; ++i) {
                for (unsigned k = 0; k < 3; ++k) {
                    // Float samples may lie slightly outside 0 to 1, so they are clamped before
                    // the conversion to 8 bits.
                    const float v = std::clamp(p.samples.get_f32(i * step + k), 0.0f, 1.0f);
                    encoded.push_back(raster::float_to_u8(v));
                }
                // A picture without alpha counts as opaque, which gives both buffers four bytes
                // per pixel.
                encoded.push_back(
                    p.extra_channels ? raster::float_to_u8(p.samples.get_f32(i * step + 3)) : 255);
            }
            // The source has a gradient in its alpha, which a format without alpha can't carry, so
            // its copy is made opaque before comparing.
            std::vector<std::uint8_t> expected = source;
            if (!p.extra_channels)
                for (std::size_t i = 3; i < expected.size(); i += 4) expected[i] = 255;
            EXPECT_LE(max_difference(encoded, expected), 3);
            continue;
        }
        const auto ours = as_rgba8(p);
        // ImageMagick keeps a Targa's rows as stored and only labels their origin.
        const auto theirs =
            c.tolerance < 0 ? source
                            : magick_rgba8(out, c.kind == PictureKind::targa ? "-auto-orient" : "");
        // A negative tolerance is a marker, not a distance; such cases are held to within 1 step
        // of the source.
        EXPECT_LE(max_difference(ours, theirs), c.tolerance < 0 ? 1 : c.tolerance);
    }
}

// The memory limit counts the layout's own bytes per pixel (and at least 4 for the final check).
TEST(DecodeCorpus, MemoryLimitIsExactPerLayout) {
    const fs::path& dir = corpus_dir();
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        const auto bytes = read_file(case_file(dir, c));
        const unsigned ch = (c.mode == ColourMode::gray ? 1 : 3) + c.extra;
        // Grey u8 needs 1 byte per pixel but counts as 4, so 364 in all; RGBA u16 needs 8, so 728;
        // RGBA f32 needs 16, so 1456.
        const std::uint64_t need =
            13ull * 7 * std::max<std::uint64_t>(4, ch * raster::bytes_per_sample(c.depth));
        auto limits = raster::DecodeLimits::opening();
        // One byte too few must be refused, and the exact need accepted further down; together
        // they fix the limit from both sides. The other limits stay as they are for opening a
        // file.
        limits.max_decoded_bytes = need - 1;
        auto refused = picture_io::decode_flat_picture(bytes, c.kind, limits);
        ASSERT_FALSE(refused.ok());
        // libtiff's own allocation limit may speak first on such tiny limits.
        EXPECT_TRUE(refused.error() == raster::ImageWriteError::too_large(
                                           "decoded pixels exceed the memory limit") ||
                    (c.kind == PictureKind::tiff &&
                     refused.error() == raster::ImageWriteError::too_large("decoder limits")))
            << refused.error().message();
        limits.max_decoded_bytes = need;
        // libtiff applies the same number to each of its own allocations, which for a picture
        // this small is below what reading the directory takes.
        if (c.kind == PictureKind::tiff) continue;
        EXPECT_TRUE(picture_io::decode_flat_picture(bytes, c.kind, limits).ok());
    }
}

}  // namespace
