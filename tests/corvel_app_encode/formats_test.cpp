// Exported files read by independent tools: ImageMagick for size, depth and pixels, exiftool for
// the colour profile and the orientation, and each format's own checker.
#include <sys/wait.h>

#include <cmath>
#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "corvel_app/encode/encode_steps.h"
#include "fixture.h"
#include "picture_io/heic.h"
#include "support/oracle.h"
#include "support/temp_folder.h"

namespace {

using picture_io::ExportFormat;
using raster::ColourMode;
using raster::SampleDepth;
using namespace export_test;
namespace fs = std::filesystem;

// The result of one shell command. A status of -1 means that it could not be started or did not
// exit normally, for instance because a signal ended it.
struct Run {
    int status = -1;
    std::string out;
};

// Runs the command through the shell and collects its standard output as raw bytes. Appending by
// length keeps the zero bytes that decoded pixels contain. Error output is dropped so that a
// tool's warnings do not mix with the values being compared.
Run run(const std::string& command) {
    Run r;
    FILE* p = ::popen((command + " 2>/dev/null").c_str(), "r");
    if (!p) return r;
    char buf[65536];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
    const int st = ::pclose(p);
    // pclose gives a wait status, not an exit code, so the code has to be taken out of it first.
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

// Asks the shell to look the name up, which does not run the tool itself.
bool have(const char* tool) {
    return run(std::string("command -v ") + tool).status == 0;
}

std::string trim(std::string s) {
    while (!s.empty() && (s.back() == '\n' || s.back() == ' ' || s.back() == '\r')) s.pop_back();
    return s;
}

// The formats export_everywhere goes through; one that is not listed here gets none of its checks.
const ExportFormat all_formats[] = {ExportFormat::png,  ExportFormat::jpeg, ExportFormat::webp,
                                    ExportFormat::tiff, ExportFormat::psd,  ExportFormat::heic,
                                    ExportFormat::gif,  ExportFormat::bmp};

// Decides what the transparent strip must become: alpha 0 where this is true, the matte at full
// alpha where it is false.
bool keeps_alpha(ExportFormat f) {
    return f != ExportFormat::jpeg && f != ExportFormat::bmp;
}
bool carries_icc(ExportFormat f) {
    return f == ExportFormat::png || f == ExportFormat::jpeg || f == ExportFormat::tiff ||
           f == ExportFormat::webp;
}
// TIFF is in carries_icc but not here, so for TIFF a missing orientation is accepted as well as a
// 1.
bool carries_exif(ExportFormat f) {
    return f == ExportFormat::png || f == ExportFormat::jpeg || f == ExportFormat::webp;
}

struct Tolerance {
    float mean, max;  // in 0..1 units over the colour of opaque pixels
    // One 8-bit step, with a little room for float rounding.
    float alpha = 1.01f / 255;
};
// Rounding to 8 bits costs at most half a step, so the default mean limit sits just above that, at
// 0.6. The lossy formats get a small mean but a large maximum: a few pixels along the block edges
// may be far off while the flat areas must stay close.
Tolerance tolerance(ExportFormat f) {
    switch (f) {
        case ExportFormat::jpeg:
            return {4.f / 255, 90.f / 255};
        case ExportFormat::heic:
            return {6.f / 255, 110.f / 255, 16.f / 255};  // alpha is coded lossily too
        case ExportFormat::gif:
            return {3.f / 255, 40.f / 255};
        default:
            return {0.6f / 255, 1.01f / 255};
    }
}

// The composite of the prepared copy, straight RGBA floats: what the file should show.
raster::FloatBuffer expected_pixels(const raster::Document& doc,
                                    const corvel_app::encode::ExportSettings& s) {
    // Runs the two preparing steps without the encoder, so a difference from the decoded file
    // comes from encoding or decoding.
    auto copy = corvel_app::encode::apply_export_settings(doc, s);
    EXPECT_TRUE(copy.ok());
    auto flat = corvel_app::encode::flatten_for_export(*copy, s);
    EXPECT_TRUE(flat.ok());
    const raster::FlatPicture& p = flat->picture;
    raster::FloatBuffer b = raster::FloatBuffer::filled(p.width, p.height, 4, 0.0f);
    const unsigned spp = p.samples_per_pixel();
    // Two samples per pixel are grey and alpha: pixel 5 reads samples 10, 10, 10 and 11, the grey
    // repeated for red, green and blue. Otherwise the samples are taken in order as R, G, B, A.
    for (std::size_t i = 0; i < std::size_t(p.width) * p.height; ++i)
        for (unsigned c = 0; c < 4; ++c)
            b.data[i * 4 + c] = p.samples.get_f32(i * spp + (spp == 2 ? (c < 3 ? 0 : 1) : c));
    return b;
}

// The mean and max cover the colour of opaque pixels only; alpha_max also covers transparent ones.
// The opaque count lets the caller see that something was really compared.
struct Compared {
    float mean = 0, max = 0, alpha_max = 0;
    std::size_t opaque = 0;
};

// 8-bit RGBA as ImageMagick decodes the file; HEIC through libheif's own converter, since this
// ImageMagick drops a HEIC picture's alpha.
std::string decoded_rgba(const fs::path& file, ExportFormat f) {
    fs::path source = file;
    if (f == ExportFormat::heic) {
        // The converted picture lands beside the exported file, so it goes away with the temporary
        // folder.
        source = file.string() + ".png";
        EXPECT_EQ(run("heif-convert '" + file.string() + "' '" + source.string() + "'").status, 0);
    }
    // The rgba output has no header, just four bytes per pixel, which is why compare_decoded can
    // check its length against the size. The [0] takes the first picture of the file.
    const Run r = run("convert '" + source.string() + "[0]' -depth 8 rgba:-");
    EXPECT_EQ(r.status, 0) << file;
    return r.out;
}

// The colour of fully opaque pixels, and the alpha of every pixel for formats with transparency
// (GIF's alpha is one bit, so only pixels that are fully one or the other).
Compared compare_decoded(const std::string& got_bytes, const raster::FloatBuffer& want,
                         ExportFormat f) {
    Compared c;
    EXPECT_EQ(got_bytes.size(), want.width * want.height * 4);
    // A length mismatch would make the loop read past the end. The empty result also fails the
    // caller's check on the opaque count.
    if (got_bytes.size() != want.width * want.height * 4) return c;
    double sum = 0;
    for (std::size_t i = 0; i < want.width * want.height; ++i) {
        const auto got = [&](unsigned k) {
            // Plain char may be signed; without the cast a byte of 255 would be read as -1.
            return float(std::uint8_t(got_bytes[i * 4 + k])) / 255.0f;
        };
        // Deeper pictures may overshoot 0..1 where they were resampled; files hold 0..1.
        float w[4];
        for (unsigned k = 0; k < 4; ++k) w[k] = std::clamp(want.data[i * 4 + k], 0.0f, 1.0f);
        // A GIF pixel that should have an alpha of 0.4 can only be stored as 0 or 1, so it is left
        // out.
        if (keeps_alpha(f) && (f != ExportFormat::gif || w[3] == 0.0f || w[3] == 1.0f))
            c.alpha_max = std::max(c.alpha_max, std::fabs(got(3) - w[3]));
        // The alpha was clamped above, so a resampled 1.02 still counts as opaque here.
        if (w[3] < 1.0f) continue;
        ++c.opaque;
        for (unsigned k = 0; k < 3; ++k) {
            const float d = std::fabs(got(k) - w[k]);
            sum += d;
            c.max = std::max(c.max, d);
        }
    }
    // Three channels were summed for each opaque pixel; with none there is nothing to divide by.
    c.mean = c.opaque ? float(sum / (c.opaque * 3)) : 0.0f;
    return c;
}

// Goes by the exit status of each format's tool alone. JPEG, PSD and BMP have no checker here and
// rely on the checks in export_everywhere.
void check_format_tool(const fs::path& file, ExportFormat f) {
    switch (f) {
        case ExportFormat::png:
            if (test_support::oracle_present(have("pngcheck"), "pngcheck")) {
                EXPECT_EQ(run("pngcheck -q '" + file.string() + "'").status, 0);
            }
            break;
        case ExportFormat::webp:
            if (test_support::oracle_present(have("webpinfo"), "webpinfo")) {
                EXPECT_EQ(run("webpinfo -quiet '" + file.string() + "'").status, 0);
            }
            if (test_support::oracle_present(have("dwebp"), "dwebp")) {
                EXPECT_EQ(run("dwebp '" + file.string() + "' -o /dev/null").status, 0);
            }
            break;
        case ExportFormat::tiff:
            if (test_support::oracle_present(have("tiffinfo"), "tiffinfo")) {
                EXPECT_EQ(run("tiffinfo '" + file.string() + "'").status, 0);
            }
            break;
        case ExportFormat::gif:
            if (test_support::oracle_present(have("gifsicle"), "gifsicle")) {
                EXPECT_EQ(run("gifsicle --info '" + file.string() + "'").status, 0);
            }
            break;
        case ExportFormat::heic:
            if (test_support::oracle_present(have("heif-info"), "heif-info")) {
                EXPECT_EQ(run("heif-info '" + file.string() + "'").status, 0);
            }
            break;
        default:
            break;
    }
}

// One document in every format with scale, matte and quality: the size, the depth, the pixels,
// the colour profile and the orientation as other programs read them.
void export_everywhere(raster::Document doc, const char* label) {
    LUMARA_SKIP_WITHOUT_ORACLE(!have("identify") || !have("convert") || !have("exiftool"),
                               "ImageMagick or exiftool");
    // Orientation 6 is a quarter turn. Starting from a value other than 1 lets the later check
    // tell a reset tag from one that was copied over.
    doc.metadata.exif = exif_with_orientation(6);
    // Compared again after the last format. It covers the composite samples, the size, the layer
    // count and the next layer id, not the metadata.
    const auto before = document_hash(doc);
    const bool from_rgb = doc.mode == ColourMode::rgb;
    // These modes have to become RGB in the file, so their profile must be an sRGB one; grey and
    // RGB documents are not held to that.
    const bool converted = doc.mode == ColourMode::cmyk || doc.mode == ColourMode::lab;
    test_support::TempFolder tmp("lumara-export");
    for (ExportFormat f : all_formats) {
        SCOPED_TRACE(std::string(label) + " as " + std::string(picture_io::extension(f)));
        if (f == ExportFormat::heic && !picture_io::heic_encoding_available()) continue;
        corvel_app::encode::ExportSettings s;
        s.format = f;
        s.scale = 0.5f;
        // Three different channel values, so that swapped channels would show in the strip.
        s.matte = {1.0f, 0.5f, 0.0f};
        s.quality = 92;
        auto bytes = corvel_app::encode::encode_document_file(doc, s);
        ASSERT_TRUE(bytes.ok()) << bytes.error();
        const fs::path file = tmp.path / ("out." + std::string(picture_io::extension(f)));
        test_support::write_file(file, std::string(bytes->begin(), bytes->end()));
        check_format_tool(file, f);

        // Half of an odd side is rounded up: 121 x 80 becomes 61 x 40. PSD keeps the document's
        // own size whatever the scale.
        const std::uint32_t w = f == ExportFormat::psd ? doc.width : (doc.width + 1) / 2;
        const std::uint32_t h = f == ExportFormat::psd ? doc.height : (doc.height + 1) / 2;
        // A layered PSD holds several pictures, and identify would print a value for each without
        // the [0].
        const std::string q = "'" + file.string() + "[0]'";
        EXPECT_EQ(trim(run("identify -format '%w %h' " + q).out),
                  std::to_string(w) + " " + std::to_string(h));
        // A half float Lab document, for example, is expected as 32 bits in PSD, 16 in PNG and
        // TIFF, and 8 in the others.
        std::string depth = "8";
        if (f == ExportFormat::psd)
            depth = doc.depth == SampleDepth::u8    ? "8"
                    : doc.depth == SampleDepth::u16 ? "16"
                                                    : "32";
        else if (doc.depth != SampleDepth::u8 &&
                 (f == ExportFormat::png || f == ExportFormat::tiff))
            depth = "16";  // the encoder writes every deeper picture with 16 bits
        EXPECT_EQ(trim(run("identify -format '%z' " + q).out), depth);

        // Orientation: reset to 1 wherever the EXIF block goes, never a turned 6.
        const std::string orientation =
            trim(run("exiftool -n -s3 -Orientation '" + file.string() + "'").out);
        if (carries_exif(f)) {
            EXPECT_EQ(orientation, "1");
        } else {
            EXPECT_TRUE(orientation.empty() || orientation == "1") << orientation;
        }
        if (carries_icc(f) && converted) {
            const std::string desc = trim(
                run("exiftool -s3 -ICC_Profile:ProfileDescription '" + file.string() + "'").out);
            EXPECT_NE(desc.find("sRGB"), std::string::npos) << desc;
        }
        if (f == ExportFormat::psd) continue;  // its layers are the PSD writer's own tests
        // Without the converter there are no HEIC pixels to compare, so only the checks above
        // apply to it.
        if (f == ExportFormat::heic &&
            !test_support::oracle_present(have("heif-convert"), "heif-convert"))
            continue;

        const raster::FloatBuffer want = expected_pixels(doc, s);
        const std::string got = decoded_rgba(file, f);
        const Compared c = compare_decoded(got, want, f);
        const Tolerance t = tolerance(f);
        // About three quarters of the picture is opaque, so more than half must have been
        // compared; otherwise the zero differences of an empty result would pass.
        EXPECT_GT(c.opaque, want.width * want.height / 2);
        EXPECT_LE(c.mean, t.mean);
        EXPECT_LE(c.max, t.max);
        if (keeps_alpha(f)) {
            EXPECT_LE(c.alpha_max, t.alpha);
        }
        // The transparent strip: the matte under JPEG and BMP (as the document's mode holds it),
        // transparency elsewhere.
        const std::size_t at = (std::size_t(h / 2) * w + 2) * 4;
        // The pixel is in column 2 of the middle row: at 61 x 40 it starts at byte (20 * 61 + 2) *
        // 4 = 4888. Even the narrowest export, 45 wide, has a strip of about 11 columns, so
        // scaling does not blend the block into it.
        ASSERT_GE(got.size(), at + 4);
        const auto v = [&](unsigned k) { return int(std::uint8_t(got[at + k])); };
        if (keeps_alpha(f)) {
            EXPECT_EQ(v(3), 0);
            continue;
        }
        EXPECT_EQ(v(3), 255);
        // The matte of the settings in 8 bits; 0.5 * 255 = 127.5 is rounded up to 128.
        const int matte[3] = {255, 128, 0};
        for (unsigned k = 0; k < 3; ++k) {
            EXPECT_NEAR(v(k), std::lround(want.data[at + k] * 255), 3);
            // Only an RGB document can be held to the matte's exact colour. In the other modes it
            // has been through the document's own colours, and a grey one cannot hold orange at
            // all.
            if (from_rgb) {
                EXPECT_NEAR(v(k), matte[k], 3);
            }
        }
    }
    EXPECT_EQ(document_hash(doc), before);
}

// The odd width tests the rounding up across, and 16 bits the deeper PNG, TIFF and PSD.
TEST(ExportFiles, RgbSixteenBitInEveryFormat) {
    export_everywhere(block_document(ColourMode::rgb, SampleDepth::u16, 121, 80), "rgb u16");
}

// Here the height is the odd side: 81 becomes 41.
TEST(ExportFiles, CmykInEveryFormat) {
    export_everywhere(block_document(ColourMode::cmyk, SampleDepth::u8, 120, 81), "cmyk u8");
}

TEST(ExportFiles, LabHalfFloatInEveryFormat) {
    export_everywhere(block_document(ColourMode::lab, SampleDepth::f16, 96, 64), "lab f16");
}

TEST(ExportFiles, GreyInEveryFormat) {
    export_everywhere(block_document(ColourMode::gray, SampleDepth::u8, 90, 71), "grey u8");
}

// The quality reaches the JPEG encoder brought into 1..100, as ImageMagick's estimate of the
// quantisation tables shows.
TEST(ExportFiles, JpegQualityIsBroughtIntoRange) {
    LUMARA_SKIP_WITHOUT_ORACLE(!have("identify"), "ImageMagick");
    const raster::Document doc = block_document(ColourMode::rgb, SampleDepth::u8, 64, 64);
    test_support::TempFolder tmp("lumara-export");
    // Exports at one quality and returns ImageMagick's estimate as text. The quality is part of
    // the file name, so each call writes its own file.
    const auto quality_of = [&](std::uint8_t q) {
        corvel_app::encode::ExportSettings s;
        s.format = ExportFormat::jpeg;
        s.quality = q;
        auto bytes = corvel_app::encode::encode_document_file(doc, s);
        EXPECT_TRUE(bytes.ok());
        const fs::path file = tmp.path / ("q" + std::to_string(q) + ".jpg");
        test_support::write_file(file, std::string(bytes->begin(), bytes->end()));
        return trim(run("identify -format '%Q' '" + file.string() + "'").out);
    };
    // Compares two exports rather than expecting "1", so the test does not depend on how the
    // estimate comes out at the lowest quality.
    EXPECT_EQ(quality_of(0), quality_of(1));
    EXPECT_EQ(quality_of(250), "100");
    // A value already within the range must come through unchanged.
    EXPECT_EQ(quality_of(60), "60");
}

}  // namespace
