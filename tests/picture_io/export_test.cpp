// Every export format is read back by an independent tool and by our own decoder.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <span>
#include <stdexcept>

#include "helpers.h"
#include "picture_io/export.h"
#include "picture_io/metadata.h"

namespace {

using namespace pio_test;
using picture_io::EncodeOptions;
using picture_io::ExportFormat;
using picture_io::PictureKind;
using raster::ColourMode;
using raster::FlatPicture;
using raster::ImageWriteError;
using raster::SampleDepth;

// A gradient picture; alpha (when asked) is 0 in the first column, else between 0.5 and 1.
FlatPicture gradient(std::uint32_t w, std::uint32_t h, ColourMode mode, std::uint8_t extra,
                     SampleDepth depth) {
    // Samples are interleaved: each pixel holds its colour channels and then the extra ones, with
    // no padding between rows. The tests compare decoded buffers with this one directly, so this
    // layout has to match what the decoder returns.
    FlatPicture p;
    p.width = w;
    p.height = h;
    p.mode = mode;
    p.extra_channels = extra;
    const unsigned c = raster::colour_channels(mode), step = c + extra;
    // The width is widened before the multiplication, so the product is formed in std::size_t and
    // not in 32 bits. A 17 by 9 grey picture with alpha needs 17 * 9 * 2 = 306 samples.
    p.samples = raster::SampleBuffer(depth, std::size_t(w) * h * step);
    for (std::uint32_t y = 0; y < h; ++y)
        for (std::uint32_t x = 0; x < w; ++x) {
            const std::size_t at = (std::size_t(y) * w + x) * step;
            // Each value is a whole 8-bit level divided by 255: x = 1, y = 1, k = 1 gives 118/255.
            // The pattern wraps at 256, so neighbouring pixels can jump, and the k * 70 term keeps
            // the channels of a pixel apart, which would show channels written in the wrong order.
            for (unsigned k = 0; k < c; ++k)
                p.samples.set_f32(at + k, float((x * 37 + y * 11 + k * 70) % 256) / 255.0f);
            // Only the first extra channel is filled. With h = 9 the alpha of the other columns
            // runs from 0.5 in the top row to 0.5 + 8/18, about 0.94, in the last, so it never
            // reaches 1.
            if (extra) p.samples.set_f32(at + c, x == 0 ? 0.0f : 0.5f + float(y) / float(2 * h));
        }
    return p;
}

// The profile comes from the system, so the tests that use it need that file installed. They
// compare the length of the embedded profile with this one instead of a fixed number.
std::vector<std::uint8_t> srgb_icc() {
    return read_file("/usr/share/color/icc/sRGB.icc");
}

// A little-endian EXIF block whose first directory holds Orientation 6 (SHORT).
std::vector<std::uint8_t> exif_orientation_6() {
    // The value 6 is chosen because it is not the upright one. The PNG, JPEG and WebP tests then
    // expect exiftool to print 1, which shows that the encoder rewrites the tag and does not copy
    // the block through unchanged.
    return {'I', 'I', 42, 0, 8, 0, 0, 0, 1, 0, 0x12, 0x01, 3,
            0,   1,   0,  0, 0, 6, 0, 0, 0, 0, 0,    0,    0};
}

// Fills in more than the formats keep, on purpose: the chunk lists expected in the PNG and WebP
// tests have no entry for XMP, so those tests also pin what is left out.
EncodeOptions with_metadata() {
    EncodeOptions o;
    o.metadata.icc = srgb_icc();
    o.metadata.exif = exif_orientation_6();
    o.metadata.xmp = std::vector<std::uint8_t>{'<', 'x', '/', '>'};
    o.metadata.resolution = 300;
    o.quality = 95;
    return o;
}

// Encodes the picture and writes it to a file, since the outside tools need a path. The folder is
// shared by the tests here, so each call needs its own name.
fs::path export_file(const FlatPicture& p, PictureKind kind, const EncodeOptions& o,
                     const std::string& name) {
    auto bytes = picture_io::encode_export_picture(p, kind, o);
    // EXPECT does not stop the caller: after a failed encoding an empty file is written, and the
    // later checks fail on that. The message is asked for only on failure, as a successful result
    // holds no error.
    EXPECT_TRUE(bytes.ok()) << (bytes.ok() ? "" : bytes.error().message());
    const fs::path dir = scratch() / "export";
    fs::create_directories(dir);
    const fs::path f = dir / name;
    write_file(f, bytes.ok() ? *bytes : std::vector<std::uint8_t>{});
    return f;
}

TEST(ExportFormat, NamesAndExtensions) {
    // Names match whole and without regard to case. A leading dot, a trailing space or one letter
    // too many gives no format, and so does the empty name; heif and heic are two names for one
    // format.
    const std::pair<const char*, std::optional<ExportFormat>> names[] = {
        {"png", ExportFormat::png},   {"JPG", ExportFormat::jpeg},  {"Jpeg", ExportFormat::jpeg},
        {"jpeg", ExportFormat::jpeg}, {"HEIF", ExportFormat::heic}, {"heic", ExportFormat::heic},
        {"tif", ExportFormat::tiff},  {"TIFF", ExportFormat::tiff}, {"webp", ExportFormat::webp},
        {"psd", ExportFormat::psd},   {"GIF", ExportFormat::gif},   {"bmp", ExportFormat::bmp},
        {"psb", std::nullopt},        {"jpe", std::nullopt},        {".png", std::nullopt},
        {"png ", std::nullopt},       {"", std::nullopt},           {"pngg", std::nullopt},
    };
    for (auto [name, f] : names) EXPECT_EQ(picture_io::parse_export_format(name), f) << name;
    const std::pair<ExportFormat, const char*> ext[] = {
        {ExportFormat::png, "png"},  {ExportFormat::jpeg, "jpg"}, {ExportFormat::webp, "webp"},
        {ExportFormat::tiff, "tif"}, {ExportFormat::psd, "psd"},  {ExportFormat::heic, "heic"},
        {ExportFormat::gif, "gif"},  {ExportFormat::bmp, "bmp"}};
    // The extension has to be a name the parser accepts, so a format survives the trip to text and
    // back. Where there are several spellings this pins the one used for files: jpg, tif and heic.
    for (auto [f, e] : ext) {
        EXPECT_EQ(picture_io::extension(f), e);
        EXPECT_EQ(picture_io::parse_export_format(e), f);
    }
    EXPECT_EQ(picture_io::picture_kind_of(ExportFormat::webp), PictureKind::webp);
    EXPECT_EQ(picture_io::picture_kind_of(ExportFormat::tiff), PictureKind::tiff);
    // PSD is an export format without a picture kind, so callers must be ready for an empty
    // optional here.
    EXPECT_EQ(picture_io::picture_kind_of(ExportFormat::psd), std::nullopt);
}

TEST(Export, PngChunksDepthAndMetadata) {
    const FlatPicture p = gradient(17, 9, ColourMode::rgb, 1, SampleDepth::u16);
    const fs::path f = export_file(p, PictureKind::png, with_metadata(), "a.png");
    const Output check = run("pngcheck -v " + q(f));
    EXPECT_EQ(check.status, 0) << check.out;
    std::vector<std::string> chunks;
    // Collects the four letters after each "chunk " in the tool's listing. The step of 6 is the
    // length of the searched word; without it the search would find the same place again and never
    // end.
    for (std::size_t at = 0; (at = check.out.find("chunk ", at)) != std::string::npos; at += 6)
        chunks.push_back(check.out.substr(at + 6, 4));
    // The whole list is compared, so a missing, doubled, extra or misplaced chunk fails. The
    // profile has to come before the image data.
    EXPECT_EQ(chunks, (std::vector<std::string>{"IHDR", "iCCP", "eXIf", "IDAT", "IEND"}));
    // Four channels of 16 bits make 64 bits a pixel, so this fails if the samples were narrowed to
    // 8 bits on the way out.
    EXPECT_NE(check.out.find("64-bit RGB+alpha"), std::string::npos) << check.out;
    EXPECT_EQ(run("exiftool -n -s3 -Orientation " + q(f)).out, "1\n");
    EXPECT_EQ(run("exiftool -b -ICC_Profile " + q(f)).out.size(), srgb_icc().size());
    auto back = decode_file(f);
    ASSERT_TRUE(back.ok());
    // PNG is lossless and the picture is already 16 bits deep, so the samples must come back
    // exactly, those under a transparent pixel included.
    EXPECT_EQ(back->picture.samples, p.samples);
}

TEST(Export, JpegSegmentsQualityAndCompositing) {
    // Float samples with alpha are the furthest from what a JPEG can hold, so this one picture
    // exercises the conversion to 8 bits and the removal of the alpha channel.
    const FlatPicture p = gradient(17, 9, ColourMode::gray, 1, SampleDepth::f32);
    const fs::path f = export_file(p, PictureKind::jpeg, with_metadata(), "a.jpg");
    EXPECT_EQ(run("exiftool -n -s3 -Orientation " + q(f)).out, "1\n");
    EXPECT_EQ(run("exiftool -b -ICC_Profile " + q(f)).out.size(), srgb_icc().size());
    EXPECT_EQ(run("exiftool -s3 -JFIFVersion " + q(f)).out, "1.02\n");
    auto bytes = read_file(f);
    // APP0, then APP1 (EXIF), then APP2 (ICC), right after the start marker.
    ASSERT_GT(bytes.size(), 8u);
    std::vector<int> markers;
    // Walks the segments from just after the two-byte start marker. The big-endian length counts
    // its own two bytes but not the marker, hence the extra 2: a length of 16 moves on by 18. The
    // walk ends after three markers or at a byte that is not 0xff, and the bound keeps the length
    // bytes inside the file.
    for (std::size_t at = 2; at + 4 < bytes.size() && bytes[at] == 0xff && markers.size() < 3;
         at += 2 + (std::size_t(bytes[at + 2]) << 8 | bytes[at + 3]))
        markers.push_back(bytes[at + 1]);
    EXPECT_EQ(markers, (std::vector<int>{0xe0, 0xe1, 0xe2}));
    auto back = decode_file(f);
    ASSERT_TRUE(back.ok());
    EXPECT_EQ(back->picture.mode, ColourMode::gray);
    EXPECT_EQ(back->picture.extra_channels, 0);
    // Composited over white: a transparent first column comes out white.
    EXPECT_GE(back->picture.samples.u8()[0], 250);
    // Quality is brought into 1..100.
    auto options = [](std::uint8_t q) {
        EncodeOptions o;
        o.quality = q;
        return o;
    };
    const FlatPicture rgb = gradient(17, 9, ColourMode::rgb, 0, SampleDepth::u8);
    // Whole files are compared, so 0 must act exactly as 1, and below 250 exactly as 100.
    EXPECT_EQ(*picture_io::encode_export_picture(rgb, PictureKind::jpeg, options(0)),
              *picture_io::encode_export_picture(rgb, PictureKind::jpeg, options(1)));
    EXPECT_EQ(*picture_io::encode_export_picture(rgb, PictureKind::jpeg, options(250)),
              *picture_io::encode_export_picture(rgb, PictureKind::jpeg, options(100)));
    const fs::path best = export_file(rgb, PictureKind::jpeg, options(100), "best.jpg");
    // At quality 100 the three components have equal sampling factors, so the colour planes keep
    // the full resolution. That, with the light quantisation, is what lets the next check bound
    // the error at 6 levels.
    EXPECT_EQ(run("identify -format '%[jpeg:sampling-factor]' " + q(best)).out, "1x1,1x1,1x1");
    EXPECT_LE(max_difference(as_rgba8(decode_file(best)->picture), as_rgba8(rgb)), 6);
}

// FNV-1a over the bytes: enough to tell one file from another.
std::uint64_t fnv1a(const std::vector<std::uint8_t>& bytes) {
    // The order matters: FNV-1a takes the exclusive or first and multiplies after. The product
    // wraps at 64 bits, which is well defined for unsigned values. The hashes pinned below depend
    // on these exact steps.
    std::uint64_t h = 14695981039346656037ull;
    for (std::uint8_t b : bytes) h = (h ^ b) * 1099511628211ull;
    return h;
}

// The JPEG files of these pictures are pinned to their length and hash, so a change in how the
// encoder is driven (where its output goes, how its rows come) cannot change a byte: a file far
// longer than its first buffer, a tiny one, a grey one, one with its metadata.
TEST(Export, JpegFilesKeepTheirBytes) {
    const auto noise = [](std::uint32_t w, std::uint32_t h, ColourMode mode) {
        // The gradient serves only for its size and layout; the loop below overwrites each of its
        // samples.
        FlatPicture p = gradient(w, h, mode, 0, SampleDepth::u8);
        std::uint32_t seed = 5;
        for (std::uint8_t& v : p.samples.u8()) {
            // A linear congruential generator with a fixed seed, wrapping at 32 bits, gives the
            // same noise on each run. The top byte is used because the low bits of such a
            // generator repeat after short periods. The first step from 5 gives 1022226848, whose
            // top byte is 60.
            seed = seed * 1664525u + 1013904223u;
            v = std::uint8_t(seed >> 24);
        }
        return p;
    };
    const auto quality = [](std::uint8_t q) {
        EncodeOptions o;
        o.quality = q;
        return o;
    };
    // The length and hash belong to the exact pixels and options beside them, so a change to
    // gradient, noise or with_metadata means new numbers. The last case also carries the system's
    // sRGB profile, so its numbers hold for that profile file only.
    struct Case {
        const char* what;
        FlatPicture picture;
        EncodeOptions options;
        std::size_t length;
        std::uint64_t hash;
    } cases[] = {
        {"noise at 100", noise(640, 480, ColourMode::rgb), quality(100), 1262501,
         0x8d04907eae1cd2e8ull},
        {"three pixels", gradient(3, 1, ColourMode::rgb, 0, SampleDepth::u8), quality(90), 643,
         0xcd1258571b6a464dull},
        {"grey noise at 75", noise(300, 200, ColourMode::gray), quality(75), 34048,
         0x1470a6e71453bef7ull},
        {"with its metadata", gradient(333, 97, ColourMode::rgb, 1, SampleDepth::u8),
         with_metadata(), 70647, 0xdb8155e90cc95d44ull},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto bytes = picture_io::encode_export_picture(c.picture, PictureKind::jpeg, c.options);
        // ASSERT leaves the whole test, not just this case, and so guards the dereferences below.
        ASSERT_TRUE(bytes.ok());
        EXPECT_EQ(bytes->size(), c.length);
        EXPECT_EQ(fnv1a(*bytes), c.hash);
    }
}

// A JPEG handed on in pieces as it is made is the held file to the byte, cut at every piece's
// length; a piece refused (or a receiver that throws) ends the encoding with an error, and
// nothing more is handed on after it.
TEST(Export, JpegPiecesAreTheHeldFilesBytes) {
    struct Case {
        const char* what;
        FlatPicture picture;
        EncodeOptions options;
        std::size_t piece;
    } cases[] = {
        {"large, small pieces", gradient(640, 480, ColourMode::rgb, 0, SampleDepth::u8), {}, 4096},
        {"large, default pieces",
         gradient(1500, 1100, ColourMode::rgb, 0, SampleDepth::u8),
         {},
         picture_io::jpeg_piece_bytes},
        {"a byte at a time", gradient(3, 1, ColourMode::rgb, 0, SampleDepth::u8), {}, 1},
        {"grey with its metadata", gradient(333, 97, ColourMode::gray, 0, SampleDepth::u8),
         with_metadata(), 1000},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        // One quality for all cases, replacing the 95 that with_metadata sets. The held file and
        // the pieces share these options; otherwise their bytes could not be equal.
        c.options.quality = 90;
        auto held = picture_io::encode_export_picture(c.picture, PictureKind::jpeg, c.options);
        ASSERT_TRUE(held.ok());
        // 8-bit samples without alpha, composited over white, as the flags are used in the sample
        // rules test further down. The row source below hands out pointers into this buffer, so it
        // has to outlive the three encodings that follow.
        const picture_io::InterleavedSamples in =
            picture_io::to_interleaved_samples(c.picture, false, false, true);
        // Gives all rows at once when asked for row 0 and none for a later start. It keeps no
        // state between calls, so the same source serves the full run and both refused runs.
        const picture_io::JpegRowSource rows = [&](std::uint32_t first) {
            return first == 0 ? picture_io::JpegRows{in.bytes.data(), c.picture.height}
                              : picture_io::JpegRows{};
        };
        const bool grey = c.picture.mode == ColourMode::gray;
        std::vector<std::uint8_t> joined;
        std::vector<std::size_t> lengths;
        auto handed = picture_io::encode_jpeg_rows_to(
            c.picture.width, c.picture.height, grey, c.options, rows, "stopped",
            [&](std::span<const std::uint8_t> piece) {
                joined.insert(joined.end(), piece.begin(), piece.end());
                lengths.push_back(piece.size());
                return true;
            },
            c.piece);
        ASSERT_TRUE(handed.ok());
        EXPECT_EQ(joined, *held);
        ASSERT_FALSE(lengths.empty());
        // Every piece but the last must be full: a 2500-byte file in pieces of 1000 would come as
        // 1000, 1000 and 500. Writing i + 1 < size, and not i < size - 1, avoids an unsigned wrap
        // on an empty list.
        for (std::size_t i = 0; i + 1 < lengths.size(); ++i) EXPECT_EQ(lengths[i], c.piece);
        EXPECT_LE(lengths.back(), c.piece);

        // Refused at the third piece, or thrown out of: an error, and no piece after it.
        for (const bool throws : {false, true}) {
            std::size_t calls = 0;
            auto refused = picture_io::encode_jpeg_rows_to(
                c.picture.width, c.picture.height, grey, c.options, rows, "stopped",
                [&](std::span<const std::uint8_t>) {
                    // The first two pieces are taken, and the third is refused by returning false
                    // or by throwing. The exception must be turned into an error inside the
                    // encoder; if it escaped, the test would fail.
                    if (++calls < 3) return true;
                    if (throws) throw std::runtime_error("gone");
                    return false;
                },
                c.piece);
            // A file of one or two pieces never reaches the refusal and so succeeds, which is why
            // the expected result depends on the piece count of the full run. With three or more,
            // the encoding must fail after exactly three calls, even if the third was the last
            // piece.
            EXPECT_EQ(refused.ok(), lengths.size() < 3) << throws;
            EXPECT_EQ(calls, std::min<std::size_t>(lengths.size(), 3)) << throws;
        }
    }
}

TEST(Export, TiffLayoutWithProfileWithoutExif) {
    // Grey with alpha makes two samples a pixel, as the tool's report is expected to say below.
    const FlatPicture p = gradient(17, 9, ColourMode::gray, 1, SampleDepth::u16);
    const fs::path f = export_file(p, PictureKind::tiff, with_metadata(), "a.tif");
    const Output info = run("tiffinfo " + q(f));
    EXPECT_EQ(info.status, 0);
    EXPECT_NE(info.out.find("Bits/Sample: 16"), std::string::npos) << info.out;
    EXPECT_NE(info.out.find("Samples/Pixel: 2"), std::string::npos);
    EXPECT_NE(info.out.find("Compression Scheme: None"), std::string::npos);
    EXPECT_NE(
        info.out.find("ICC Profile: <present>, " + std::to_string(srgb_icc().size()) + " bytes"),
        std::string::npos);
    EXPECT_EQ(read_file(f)[0], 'I');
    // Empty output means there is no Orientation tag at all, although the options carry one. The
    // TIFF differs here from the PNG, JPEG and WebP files, where the tag is present with the value
    // 1.
    EXPECT_EQ(run("exiftool -n -s3 -Orientation " + q(f)).out, "");
    auto back = decode_file(f);
    ASSERT_TRUE(back.ok());
    EXPECT_EQ(back->picture.samples, p.samples);
}

TEST(Export, WebpContainerAndLosslessReadBack) {
    const FlatPicture p = gradient(17, 9, ColourMode::gray, 1, SampleDepth::u8);
    const fs::path f = export_file(p, PictureKind::webp, with_metadata(), "a.webp");
    const Output info = run("webpinfo " + q(f));
    EXPECT_EQ(info.status, 0) << info.out;
    std::vector<std::string> chunks;
    // The same walk as in the PNG test, but webpinfo writes "Chunk" with a capital, and the search
    // minds case.
    for (std::size_t at = 0; (at = info.out.find("Chunk ", at)) != std::string::npos; at += 6)
        chunks.push_back(info.out.substr(at + 6, 4));
    // The profile stands before the image and the EXIF block after it, as the extended WebP layout
    // asks. VP8L is the lossless image chunk, and there is none for XMP.
    EXPECT_EQ(chunks, (std::vector<std::string>{"VP8X", "ICCP", "VP8L", "EXIF"}));
    // The flags of VP8X sit at byte 20, after 12 bytes of RIFF header and 8 of chunk header. The
    // bits stand for profile, alpha and EXIF, and must agree with the chunks really present.
    EXPECT_EQ(read_file(f)[20], 0x20 | 0x10 | 0x08);
    EXPECT_EQ(run("exiftool -n -s3 -Orientation " + q(f)).out, "1\n");
    auto back = decode_file(f);
    ASSERT_TRUE(back.ok());
    // WebP has no grey mode, so the grey picture returns as RGB and is compared through as_rgba8,
    // not by its raw samples.
    EXPECT_EQ(back->picture.mode, ColourMode::rgb);
    EXPECT_EQ(max_difference(as_rgba8(back->picture), as_rgba8(p)), 0);
    EXPECT_EQ(max_difference(magick_rgba8(f), as_rgba8(p)), 0);

    // EXIF only: flags 0x08 and no profile chunk; nothing at all: no VP8X.
    EncodeOptions exif_only;
    exif_only.metadata.exif = exif_orientation_6();
    const FlatPicture opaque = gradient(17, 9, ColourMode::rgb, 0, SampleDepth::u8);
    auto e = *picture_io::encode_export_picture(opaque, PictureKind::webp, exif_only);
    // Bytes 12 to 15 hold the name of the first chunk, so this tells the extended layout from the
    // simple one.
    EXPECT_EQ(std::string(e.begin() + 12, e.begin() + 16), "VP8X");
    EXPECT_EQ(e[20], 0x08);
    auto plain = *picture_io::encode_export_picture(opaque, PictureKind::webp, {});
    EXPECT_EQ(std::string(plain.begin() + 12, plain.begin() + 16), "VP8L");
    std::uint32_t riff = 0;
    std::memcpy(&riff, plain.data() + 4, 4);
    // The RIFF size leaves out its own 8-byte header: a file of 100 bytes would store 92.
    EXPECT_EQ(riff + 8, plain.size());
}

TEST(Export, GifPaletteCountsTheTransparentEntry) {
    // 255 opaque colours and a transparent column fit an exact palette of 256.
    FlatPicture p;
    p.width = 256;
    p.height = 1;
    p.mode = ColourMode::rgb;
    p.extra_channels = 1;
    p.samples = raster::SampleBuffer(SampleDepth::u8, 256 * 4);
    // Red runs up as green runs down, so the 256 colours all differ. Pixel 0 is transparent and
    // the other 255 are opaque, and together they fill the palette to its last entry.
    for (std::size_t x = 0; x < 256; ++x) {
        p.samples.u8()[x * 4] = std::uint8_t(x);
        p.samples.u8()[x * 4 + 1] = std::uint8_t(255 - x);
        p.samples.u8()[x * 4 + 2] = 7;
        p.samples.u8()[x * 4 + 3] = x == 0 ? 0 : x == 1 ? 1 : 255;  // alpha 1/255 is opaque
    }
    const fs::path f = export_file(p, PictureKind::gif, {}, "exact.gif");
    const Output info = run("gifsicle --info " + q(f));
    EXPECT_EQ(info.status, 0);
    // Entry 255 is the last of 256, so the transparent entry comes after the 255 opaque colours.
    EXPECT_NE(info.out.find("transparent 255"), std::string::npos) << info.out;
    auto back = decode_file(f);
    ASSERT_TRUE(back.ok());
    auto expected = p.samples.u8();
    expected[7] = 255;  // the 1/255 pixel became opaque
    // The colour of a transparent pixel is not promised, so the expected value borrows the decoded
    // red, green and blue of pixel 0. Its alpha is multiplied by 0 and must therefore come back as
    // 0.
    for (std::size_t i = 0; i < 4; ++i)
        expected[i] = back->picture.samples.u8()[i] * (i == 3 ? 0 : 1);
    EXPECT_EQ(back->picture.samples.u8(), expected);

    // One more opaque colour no longer fits: NeuQuant gives 255 colours plus the transparent one.
    p.samples.u8()[3] = 255;
    p.width = 256;
    FlatPicture q2 = p;
    q2.width = 257;
    q2.samples = raster::SampleBuffer(SampleDepth::u8, 257 * 4);
    std::copy(p.samples.u8().begin(), p.samples.u8().end(), q2.samples.u8().begin());
    q2.samples.u8()[256 * 4 + 3] = 0;
    const fs::path g = export_file(q2, PictureKind::gif, {}, "quantised.gif");
    const Output qinfo = run("gifsicle --info " + q(g));
    EXPECT_NE(qinfo.out.find("transparent 255"), std::string::npos) << qinfo.out;
    auto qback = decode_file(g);
    ASSERT_TRUE(qback.ok());
    // The mean is bounded and not the maximum, since one value is far off by rule: the second
    // pixel's alpha goes in as 1 and comes back as 255.
    EXPECT_LE(mean_difference(as_rgba8(qback->picture), as_rgba8(q2)), 4.0);

    // An opaque picture has no transparent colour.
    const fs::path o = export_file(gradient(17, 9, ColourMode::gray, 0, SampleDepth::u16),
                                   PictureKind::gif, {}, "opaque.gif");
    EXPECT_EQ(run("gifsicle --info " + q(o)).out.find("transparent"), std::string::npos);
}

TEST(Export, BmpWithAndWithoutAlpha) {
    for (std::uint8_t extra : {0, 1}) {
        SCOPED_TRACE(int(extra));
        const FlatPicture p = gradient(17, 9, ColourMode::rgb, extra, SampleDepth::u8);
        const fs::path f =
            export_file(p, PictureKind::bmp, with_metadata(), extra ? "a32.bmp" : "a24.bmp");
        const auto bytes = read_file(f);
        // BMP rows are padded to a multiple of 4 bytes: 17 * 3 = 51 becomes 52, while 17 * 4 = 68
        // stays. The files are then 14 + 40 + 468 = 522 and 14 + 108 + 612 = 734 bytes. The exact
        // size also shows that none of the given metadata is stored.
        const std::uint32_t row = (17 * (extra ? 4 : 3) + 3) & ~3u;
        EXPECT_EQ(bytes.size(), 14 + (extra ? 108 : 40) + row * 9);
        // The low byte of the info header's own size: 40 for the plain header, 108 for the version
        // 4 header, which has room for the channel masks that alpha needs.
        EXPECT_EQ(bytes[14], extra ? 108 : 40);
        EXPECT_EQ(run("identify -format '%wx%h' " + q(f)).out, "17x9");
        auto back = decode_file(f);
        ASSERT_TRUE(back.ok());
        EXPECT_EQ(back->picture.samples, p.samples);
        EXPECT_EQ(max_difference(magick_rgba8(f), as_rgba8(p)), 0);
    }
}

TEST(Export, RefusalsAndSampleRules) {
    FlatPicture cmyk = gradient(4, 4, ColourMode::cmyk, 0, SampleDepth::u8);
    auto png = picture_io::encode_export_picture(cmyk, PictureKind::png, {});
    ASSERT_FALSE(png.ok());
    EXPECT_EQ(png.error().message(),
              "the image could not be written: convert the image to RGB or grayscale first");
    // Here the kind itself cannot be written, so the error is "unsupported" and not advice to
    // convert the picture.
    auto hdr = picture_io::encode_export_picture(cmyk, PictureKind::radiance_hdr, {});
    ASSERT_FALSE(hdr.ok());
    EXPECT_EQ(hdr.error(), ImageWriteError::unsupported());
    auto heif = picture_io::encode_export_picture(cmyk, PictureKind::heif, {});
    ASSERT_FALSE(heif.ok());
    EXPECT_EQ(heif.error().message(),
              "the image could not be written: convert the image to RGB first");
    // One pixel over the limit on one side is enough to be refused, however small the picture is
    // in all: WebP stores each side in 14 bits.
    auto wide = picture_io::encode_export_picture(
        gradient(16384, 1, ColourMode::rgb, 0, SampleDepth::u8), PictureKind::webp, {});
    ASSERT_FALSE(wide.ok());
    EXPECT_EQ(wide.error().message(),
              "the image could not be written: WebP pictures are at most 16383 pixels a side");

    // Clipping, NaN, compositing over white, and the full alpha of a picture without one.
    FlatPicture g;
    g.width = 4;
    g.height = 1;
    g.mode = ColourMode::gray;
    g.extra_channels = 1;
    g.samples = raster::SampleBuffer(SampleDepth::f32, 8);
    // Four pixels of grey and alpha: below range, above range, not a number, and black at half
    // alpha.
    g.samples.f32() = {-0.5f, 1.0f, 1.5f, 1.0f, std::nanf(""), 1.0f, 0.0f, 0.5f};
    auto plain = picture_io::to_interleaved_samples(g, false, true, false);
    EXPECT_EQ(plain.layout, picture_io::SampleLayout::grey_alpha8);
    // -0.5 is clipped to 0, 1.5 to 255, and NaN becomes 0. The half alpha, 0.5 * 255 = 127.5, is
    // rounded up to 128.
    EXPECT_EQ(plain.bytes, (std::vector<std::uint8_t>{0, 255, 255, 255, 0, 255, 0, 128}));
    auto white = picture_io::to_interleaved_samples(g, false, false, true);
    // Over white, black at half alpha gives 0 * 0.5 + 1 * 0.5 = 0.5, which is 128. The opaque
    // pixels keep their clipped values.
    EXPECT_EQ(white.bytes, (std::vector<std::uint8_t>{0, 255, 0, 128}));
    auto sixteen = picture_io::to_interleaved_samples(
        gradient(1, 1, ColourMode::rgb, 0, SampleDepth::u8), true, true, false);
    EXPECT_EQ(sixteen.layout, picture_io::SampleLayout::rgb_alpha16);
    // An RGB pixel of 16 bits takes bytes 0 to 5, so 6 and 7 are the alpha that was added. Full
    // alpha reads the same in either byte order.
    EXPECT_EQ(sixteen.bytes[6], 0xff);
    EXPECT_EQ(sixteen.bytes[7], 0xff);
    auto rgb = picture_io::grey_to_rgb_picture(g);
    EXPECT_EQ(rgb.mode, ColourMode::rgb);
    EXPECT_EQ(rgb.extra_channels, 1);
    // Four pixels of three colours and one alpha make 16 samples. Index 12 is the red of the last
    // pixel, copied from its grey 0.0, and 15 is its alpha, kept as it was.
    EXPECT_EQ(rgb.samples.size(), 16u);
    EXPECT_EQ(rgb.samples.f32()[12], 0.0f);
    EXPECT_EQ(rgb.samples.f32()[15], 0.5f);
}

}  // namespace
