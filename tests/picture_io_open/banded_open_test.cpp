// PNG, TIFF and JPEG pictures become tiles band by band while they decode. Whatever the file holds,
// the document equals the one made of the whole decoded picture, sample for sample; a file that
// cannot be read gives the same error either way.
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <span>

#include <gtest/gtest.h>

#include "l10n/l10n.h"
#include "picture_io/decode.h"
#include "picture_io/open/open.h"
#include "psd/import.h"
#include "raster/picture_tiler.h"
#include "same_document.h"
#include "support/corpus.h"
#include "support/oracle.h"

namespace banded_open_test {

namespace {

using picture_io::PictureKind;

// Lets ImageMagick write a picture and returns the file's bytes, or an empty vector when convert
// fails. The ending of name picks the format, and the process id in the path keeps test processes
// that run at the same time from overwriting each other's files.
std::vector<std::uint8_t> generated(const std::string& convert_args, const std::string& name) {
    const std::string path = "/tmp/lumara-banded-" + std::to_string(::getpid()) + "-" + name;
    const std::string cmd = "convert " + convert_args + " " + path + " 2>/dev/null";
    if (std::system(cmd.c_str()) != 0) return {};
    std::ifstream f(path, std::ios::binary);
    std::vector<std::uint8_t> b((std::istreambuf_iterator<char>(f)), {});
    std::remove(path.c_str());
    return b;
}

// The checksum that ends a PNG chunk, worked out bit by bit without a table. It starts from all
// ones and is inverted at the end, as PNG asks; a decoder that checks it would refuse or skip a
// chunk whose sum differs.
std::uint32_t crc32_of(const std::uint8_t* p, std::size_t n) {
    std::uint32_t c = 0xffffffffu;
    for (std::size_t i = 0; i < n; ++i) {
        c ^= p[i];
        // The factor 0u - (c & 1u) is all ones when the low bit is set and zero otherwise, so the
        // polynomial is mixed in only when a one is shifted out: c = 1 becomes 0xedb88320, c = 2
        // becomes 1.
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xedb88320u & (0u - (c & 1u)));
    }
    return c ^ 0xffffffffu;
}

void put_be32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    // The counter is signed so that the loop can end, at -8 after the shifts 24, 16, 8 and 0. The
    // cast keeps the low byte of each shift: 26 is written as 0, 0, 0, 26.
    for (int s = 24; s >= 0; s -= 8) out.push_back(std::uint8_t(v >> s));
}

// An Exif block (big-endian TIFF structure) holding only an orientation.
std::vector<std::uint8_t> exif_with_orientation(std::uint16_t orientation) {
    // 26 bytes: the header with the offset 8 of the directory, a count of one entry, the entry
    // itself and a zero offset for no further directory. The entry is tag 0x0112 with type 3 (a
    // 16-bit number) and count 1. Its value stands in the first two bytes of the four-byte field,
    // so the two zeros after it are padding.
    return {'M',
            'M',
            0,
            42,
            0,
            0,
            0,
            8,
            0,
            1,
            0x01,
            0x12,
            0,
            3,
            0,
            0,
            0,
            1,
            std::uint8_t(orientation >> 8),
            std::uint8_t(orientation),
            0,
            0,
            0,
            0,
            0,
            0};
}

// The PNG with an eXIf chunk put before its first IDAT chunk, or after its last one.
std::vector<std::uint8_t> with_exif(const std::vector<std::uint8_t>& png, std::uint16_t orientation,
                                    bool after_data) {
    std::vector<std::uint8_t> chunk;
    const std::vector<std::uint8_t> exif = exif_with_orientation(orientation);
    // The length counts the payload alone, here 26, and neither the type nor the checksum; the
    // whole chunk takes 12 bytes more, 38.
    put_be32(chunk, std::uint32_t(exif.size()));
    for (char ch : {'e', 'X', 'I', 'f'}) chunk.push_back(std::uint8_t(ch));
    chunk.insert(chunk.end(), exif.begin(), exif.end());
    // The checksum covers the type and the payload but not the length, so the first four bytes are
    // left out. It has to be added last, once all it covers is in place.
    put_be32(chunk, crc32_of(chunk.data() + 4, chunk.size() - 4));
    // The walk starts behind the 8-byte PNG signature. No chunk can therefore begin at 0, which
    // lets first_data use 0 for "none found yet".
    std::size_t at = 8, first_data = 0, after_last_data = 0;
    // Eight bytes must remain, since the length and the type are both read before anything else is
    // known of the chunk.
    while (at + 8 <= png.size()) {
        const std::size_t length = (std::size_t(png[at]) << 24) | (std::size_t(png[at + 1]) << 16) |
                                   (std::size_t(png[at + 2]) << 8) | png[at + 3];
        if (std::memcmp(&png[at + 4], "IDAT", 4) == 0) {
            if (!first_data) first_data = at;
            // Overwritten at each IDAT, so after the walk it points just past the last one, while
            // first_data stays at the first. A picture's data may be split over many IDAT chunks,
            // and these must follow each other directly, so the new chunk may go before or after
            // the run but not inside it.
            after_last_data = at + 12 + length;
        }
        at += 12 + length;
    }
    std::vector<std::uint8_t> out = png;
    out.insert(out.begin() + std::ptrdiff_t(after_data ? after_last_data : first_data),
               chunk.begin(), chunk.end());
    return out;
}

// The file through the open and through the whole-picture road: the same document, or the same
// error. Returns whether the open's decode handed bands (its picture came without samples).
bool expect_both_roads_alike(const std::vector<std::uint8_t>& bytes, PictureKind kind,
                             const raster::DecodeLimits& limits) {
    auto pool = raster::TilePool::create(raster::TilePool::unlimited);
    // Any kind other than PNG and JPEG is given the TIFF extension, so callers may pass only these
    // three kinds.
    const char* ext = kind == PictureKind::png ? "png" : kind == PictureKind::jpeg ? "jpg" : "tif";
    auto opened = picture_io::open::decode_picture_bytes(bytes, ext, pool, limits);
    auto decoded = picture_io::decode_flat_picture(bytes, kind, limits);
    EXPECT_EQ(opened.ok(), decoded.ok());
    // With only one road failing, the comparison above has already recorded the mismatch and there
    // is no pair of errors or documents left to compare. False is returned for every failure, so a
    // caller that expects false must check separately that the file opened.
    if (!opened.ok() || !decoded.ok()) {
        if (!opened.ok() && !decoded.ok()) {
            // The open reports a classified error and the flat decoder a raw one, so the raw one
            // goes through the same classification before the two are compared.
            EXPECT_EQ(opened.error(), picture_io::classify_picture_error(decoded.error()))
                << picture_io::debug_name(opened.error());
        }
        return false;
    }
    // This moves the samples out of decoded, which must not be used for its picture afterwards.
    const raster::Document flat = psd::document_from_flat_picture(std::move(*decoded), pool);
    open_test::expect_same_document(*opened, flat);
    // The finished document does not show which way it was made, so the file is decoded a third
    // time with a tiler to hand bands to. An empty sample buffer in the result means that the rows
    // went to the tiler; a picture kept whole still carries its samples.
    raster::PictureTiler tiler(pool);
    auto fed = picture_io::decode_flat_picture(bytes, kind, limits, &tiler);
    EXPECT_TRUE(fed.ok());
    return fed.ok() && fed->picture.samples.empty();
}

// A 700 x 1300 photo-like picture, made once per process (plasma is slow to make).
struct PhotoFile {
    std::string path = "/tmp/lumara-banded-" + std::to_string(::getpid()) + "-photo.png";
    PhotoFile() {
        const std::string cmd =
            "convert -seed 4 -size 700x1300 plasma:red-blue -depth 8 " + path + " 2>/dev/null";
        // No exception and no skip here: the name of a file that does not exist makes each later
        // convert fail, generated then returns nothing, and the test stops at its check for empty
        // bytes.
        if (std::system(cmd.c_str()) != 0) path = "missing-photo.png";
    }
    ~PhotoFile() { std::remove(path.c_str()); }
};
std::string photo_args() {
    // Made at the first call and deleted when the process ends. Tests call this after their check
    // for ImageMagick, so convert is not run where it is absent.
    static const PhotoFile photo;
    return photo.path + " -depth 8";
}
// A file ImageMagick makes with `args`, and whether its open hands bands.
struct LayoutCase {
    const char* name;
    std::string args;
    // The value expect_both_roads_alike must return for this file.
    bool banded;
};

void expect_every_case_alike(std::span<const LayoutCase> cases, PictureKind kind,
                             const std::string& file) {
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto bytes = generated(c.args, file);
        // A fatal check leaves only this helper, so the cases after a file that could not be made
        // are not run, while the calling test goes on.
        ASSERT_FALSE(bytes.empty());
        EXPECT_EQ(expect_both_roads_alike(bytes, kind, raster::DecodeLimits::opening()), c.banded);
    }
}

std::string photo_alpha_args() {
    // The gradient's brightness is copied into the photo's alpha, so the alpha changes from row to
    // row. The parentheses are escaped because the command passes through a shell.
    return photo_args() +
           " \\( -size 700x1300 gradient: \\) -alpha off -compose CopyOpacity -composite";
}

}  // namespace

TEST(BandedOpen, PngOfEveryLayoutOpensToTheWholePictureRoadsDocument) {
    LUMARA_SKIP_WITHOUT_ORACLE(std::system("command -v convert >/dev/null 2>&1") != 0,
                               "ImageMagick");
    l10n::set_ui_language(0);
    // The sizes are chosen around tiles of 256 rows, as the 256x512 case implies: 1300 rows give
    // five full rows of tiles and one of 20, 512 rows end exactly on an edge, and one row fills no
    // tile. The interlaced file is the one case kept whole, because each pass of an interlaced PNG
    // spreads over the whole height and no band is complete until the last pass.
    const LayoutCase cases[] = {
        {"rgb, bands and a short last one", photo_args() + " -define png:color-type=2", true},
        {"rgba with a varying alpha", photo_alpha_args() + " -define png:color-type=6", true},
        {"rgb sixteen bits", "-seed 6 -size 513x600 plasma: -depth 16 -define png:color-type=2",
         true},
        {"rgba sixteen bits",
         "-seed 7 -size 300x520 plasma: -depth 16 -alpha set -channel A -evaluate set 40% "
         "+channel -define png:color-type=6",
         true},
        {"grey", "-size 300x700 gradient: -depth 8 -define png:color-type=0", true},
        {"grey with alpha",
         "-size 300x700 gradient: -depth 8 -alpha set -channel A -evaluate set 70% +channel "
         "-define png:color-type=4",
         true},
        {"palette", "-seed 4 -size 300x700 plasma: -depth 8 -colors 200 -define png:color-type=3",
         true},
        {"palette with transparency",
         "-size 300x700 xc:none -fill blue -draw 'rectangle 10,10 200,400' -fill red "
         "-draw 'circle 150,500 150,650' -define png:format=png8",
         true},
        {"one bit grey", "-size 300x700 gradient: -monochrome", true},
        {"exactly two rows of tiles", "-seed 8 -size 256x512 plasma: -depth 8", true},
        {"one row", "-seed 9 -size 3000x1 plasma: -depth 8", true},
        {"flat colours with empty tiles",
         "-size 900x900 xc:none -fill green -draw 'rectangle 300,300 520,700' "
         "-define png:color-type=6",
         true},
        {"interlaced", photo_args() + " -interlace PNG", false},
    };
    expect_every_case_alike(cases, PictureKind::png, "a.png");
}

// An Exif orientation before the image data is known in time: a turn keeps the whole picture,
// no turn changes nothing. One after the data is only known at the end, so its picture is kept
// whole whatever it says.
TEST(BandedOpen, PngExifTurnKeepsTheWholePicture) {
    LUMARA_SKIP_WITHOUT_ORACLE(std::system("command -v convert >/dev/null 2>&1") != 0,
                               "ImageMagick");
    l10n::set_ui_language(0);
    const auto png = generated(photo_args() + " -define png:color-type=2", "e.png");
    ASSERT_FALSE(png.empty());
    // The orientation and the chunk's place are varied separately, so a wrong answer shows whether
    // the value or the position was misjudged.
    struct Case {
        const char* name;
        std::uint16_t orientation;
        bool after_data, banded;
    };
    const Case cases[] = {
        {"a turn before the data", 6, false, false},
        {"no turn before the data", 1, false, true},
        {"a turn after the data", 8, true, false},
        {"no turn after the data", 1, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto file = with_exif(png, c.orientation, c.after_data);
        EXPECT_EQ(expect_both_roads_alike(file, PictureKind::png, raster::DecodeLimits::opening()),
                  c.banded);
        // Orientations 5 to 8 swap the sides, so the 700 x 1300 photo must open as 1300 x 700.
        // This is checked against fixed numbers because two roads that both ignored the turn would
        // still agree with each other.
        if (c.orientation >= 5) {
            auto pool = raster::TilePool::create(raster::TilePool::unlimited);
            auto doc = picture_io::open::decode_picture_bytes(file, "png", pool);
            ASSERT_TRUE(doc.ok());
            EXPECT_EQ(doc->width, 1300u);
            EXPECT_EQ(doc->height, 700u);
        }
    }
}

TEST(BandedOpen, TiffOfEveryLayoutOpensToTheWholePictureRoadsDocument) {
    LUMARA_SKIP_WITHOUT_ORACLE(std::system("command -v convert >/dev/null 2>&1") != 0,
                               "ImageMagick");
    l10n::set_ui_language(0);
    const std::string p = photo_args();
    // The layouts differ in how the file stores its rows. Tiles of 384 rows do not line up with
    // bands of 256, so one row of file tiles reaches into two bands, and separate planes put the
    // colours of one row far apart in the file. RightTop is orientation 6, a turn, so that picture
    // is kept whole.
    const LayoutCase cases[] = {
        {"rgb strips", p + " -compress none", true},
        {"rgba strips, LZW", photo_alpha_args() + " -compress lzw", true},
        {"rgb sixteen bits in tiles taller than a band",
         p + " -depth 16 -compress zip "
             "-define tiff:tile-geometry=384x384",
         true},
        {"rgb in small tiles", p + " -define tiff:tile-geometry=128x128", true},
        {"planes one after another", p + " -interlace plane -compress lzw", true},
        {"grey sixteen bits", "-size 300x700 gradient: -depth 16 -colorspace Gray", true},
        {"grey, zero is white",
         "-size 300x700 gradient: -colorspace Gray -define quantum:polarity=min-is-white", true},
        {"palette", "-seed 4 -size 300x700 plasma: -depth 8 -type palette", true},
        {"CMYK", "-seed 4 -size 300x700 plasma: -depth 8 -colorspace CMYK", true},
        {"floats",
         "-seed 4 -size 300x600 plasma: -depth 32 -define quantum:format=floating-point "
         "-compress zip",
         true},
        {"YCbCr through libtiff's RGBA reader",
         "-seed 4 -size 300x700 plasma: -depth 8 -colorspace YCbCr -compress none", true},
        {"turned by its orientation", p + " -orient RightTop", false},
    };
    expect_every_case_alike(cases, PictureKind::tiff, "a.tif");
}

TEST(BandedOpen, JpegOfEveryLayoutOpensToTheWholePictureRoadsDocument) {
    LUMARA_SKIP_WITHOUT_ORACLE(std::system("command -v convert >/dev/null 2>&1") != 0,
                               "ImageMagick");
    l10n::set_ui_language(0);
    const std::string p = photo_args() + " -quality 90";
    // A progressive JPEG is expected to hand bands, unlike an interlaced PNG.
    const LayoutCase cases[] = {
        {"colour, bands and a short last one", p, true},
        {"colour, chroma at full size", p + " -sampling-factor 1x1", true},
        {"progressive", p + " -interlace JPEG", true},
        {"grey", "-size 300x700 gradient: -colorspace Gray -quality 90", true},
        {"CMYK", "-seed 4 -size 300x700 plasma: -colorspace CMYK -quality 90", true},
        {"exactly two rows of tiles", "-seed 8 -size 256x512 plasma: -quality 90", true},
        {"one row", "-seed 9 -size 3000x1 plasma: -quality 90", true},
    };
    expect_every_case_alike(cases, PictureKind::jpeg, "a.jpg");
    // An Exif segment ahead of the scans: a turn keeps the whole picture, no turn changes
    // nothing.
    const auto jpg = generated(p, "e.jpg");
    // The splice below drops the first two bytes of this file, so it has to hold more than those.
    ASSERT_GT(jpg.size(), 2u);
    for (const std::uint16_t orientation : {6, 1}) {
        SCOPED_TRACE(orientation);
        const std::vector<std::uint8_t> exif = exif_with_orientation(orientation);
        // The start-of-image marker followed by the marker of an APP1 segment. The original file
        // is appended from its third byte on, since its own start marker would otherwise appear
        // twice.
        std::vector<std::uint8_t> file = {0xFF, 0xD8, 0xFF, 0xE1};
        // A JPEG segment's length counts its own two bytes but not the marker: 2 + 6 for the
        // "Exif" signature with its two zeros + 26 = 34, written high byte first as 0x00, 0x22.
        const std::size_t length = 2 + 6 + exif.size();
        file.push_back(std::uint8_t(length >> 8));
        file.push_back(std::uint8_t(length));
        file.insert(file.end(), {'E', 'x', 'i', 'f', 0, 0});
        file.insert(file.end(), exif.begin(), exif.end());
        file.insert(file.end(), jpg.begin() + 2, jpg.end());
        EXPECT_EQ(expect_both_roads_alike(file, PictureKind::jpeg, raster::DecodeLimits::opening()),
                  orientation == 1);
        auto pool = raster::TilePool::create(raster::TilePool::unlimited);
        auto doc = picture_io::open::decode_picture_bytes(file, "jpg", pool);
        ASSERT_TRUE(doc.ok());
        EXPECT_EQ(doc->width, orientation == 6 ? 1300u : 700u);
    }
}

// A file cut short, early or after some bands were tiled, gives the whole-picture road's error.
TEST(BandedOpen, ACutFileGivesTheSameError) {
    LUMARA_SKIP_WITHOUT_ORACLE(std::system("command -v convert >/dev/null 2>&1") != 0,
                               "ImageMagick");
    l10n::set_ui_language(0);
    const std::pair<const char*, PictureKind> files[] = {
        {"a.png", PictureKind::png},
        {"a.tif", PictureKind::tiff},
        {"a.jpg", PictureKind::jpeg},
    };
    for (const auto& [name, kind] : files) {
        const auto whole = generated(photo_args() + " -compress lzw", name);
        ASSERT_FALSE(whole.empty());
        // The early cuts stop before most bands can be made, the late ones after many tiles are
        // already in the pool. At 0.999 a file of 1,000,000 bytes loses its last 1,000.
        for (const double part : {0.1, 0.5, 0.9, 0.999}) {
            SCOPED_TRACE(testing::Message() << name << " cut at " << part);
            std::vector<std::uint8_t> cut(whole.begin(),
                                          whole.begin() + std::ptrdiff_t(whole.size() * part));
            auto pool = raster::TilePool::create(raster::TilePool::unlimited);
            // name + 2 steps over "a." and leaves the bare extension.
            auto opened = picture_io::open::decode_picture_bytes(cut, name + 2, pool);
            // Needed beside the comparison below, which would also be content if both roads
            // accepted the cut file.
            ASSERT_FALSE(opened.ok());
            expect_both_roads_alike(cut, kind, raster::DecodeLimits::opening());
        }
    }
}

// Every PNG and TIFF of the decoder's fuzz corpus and of the header bombs opens through both
// roads alike, within the fuzzer's limits and within the opening limits.
TEST(BandedOpen, FuzzCorpusAndHeaderBombsOpenAlike) {
    l10n::set_ui_language(0);
    raster::DecodeLimits small = raster::DecodeLimits::preview();
    // Tighter than the preview limits they start from: one million pixels and 64 MiB, 67,108,864
    // bytes, of decoded data. Corpus files that claim huge sizes are then turned down early, and
    // both roads must turn them down with the same error.
    small.max_pixels = 1'000'000;
    small.max_decoded_bytes = 64ull << 20;
    std::size_t seen = 0;
    const auto both = [&](const std::uint8_t* d, std::size_t n) {
        const std::vector<std::uint8_t> bytes(d, d + n);
        const PictureKind kind = picture_io::sniff_picture_kind(bytes);
        if (kind != PictureKind::png && kind != PictureKind::tiff) return;
        // Counted only after the kind check, so the total below tells how many PNG and TIFF files
        // were really compared. Without it, an empty corpus would pass.
        ++seen;
        expect_both_roads_alike(bytes, kind, small);
    };
    test_support::replay_corpus("flat_picture", both);
    EXPECT_GT(seen, 10u);
    const std::filesystem::path bombs =
        test_support::source_dir() / "tests/corvel_app_file_tasks/bombs";
    // The iterator throws when the directory is absent, so a moved directory fails the test
    // instead of passing with nothing compared.
    for (const auto& e : std::filesystem::directory_iterator(bombs)) {
        SCOPED_TRACE(e.path().filename().string());
        std::ifstream f(e.path(), std::ios::binary);
        const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(f)), {});
        const PictureKind kind = picture_io::sniff_picture_kind(bytes);
        if (kind == PictureKind::png || kind == PictureKind::tiff)
            expect_both_roads_alike(bytes, kind, raster::DecodeLimits::opening());
    }
}

}  // namespace banded_open_test
