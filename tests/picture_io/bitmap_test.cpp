// Bitmaps of every header version, depth and compression, built field by field or written by
// ImageMagick, read as ImageMagick reads them (within one 8-bit step).
#include <gtest/gtest.h>

#include <array>
#include <cstring>

#include "helpers.h"

namespace {

using namespace pio_test;
using picture_io::PictureKind;
using raster::ImageWriteError;

// Builds small bitmap files byte by byte, decodes them, and compares the pixels with ImageMagick's
// reading or with the palette they were built from. A Bitmap holds the fields and bytes() lays
// them out, while palette_bitmap and direct_bitmap fill it from pattern(), which a check can call
// again to learn the expected value at any x and y. The helpers that write numbers store the low
// byte first and overwrite bytes that must already exist. A comparison with ImageMagick needs the
// file on disk first; the palette check works in memory.
void put16(std::vector<std::uint8_t>& o, std::size_t at, std::uint32_t v) {
    o[at] = std::uint8_t(v), o[at + 1] = std::uint8_t(v >> 8);
}
// Overwrites four existing bytes, so the vector must already reach at + 4. An offset of 54 is
// stored as 36 00 00 00 in hex.
void put32(std::vector<std::uint8_t>& o, std::size_t at, std::uint32_t v) {
    for (int k = 0; k < 4; ++k) o[at + std::size_t(k)] = std::uint8_t(v >> (8 * k));
}

using Colour = std::array<std::uint8_t, 3>;

// A bitmap laid out as the header says: file header, info header, masks after a 40-byte header,
// palette, pixel rows (already in file order), then an optional embedded profile.
struct Bitmap {
    // Size in bytes of the info header, which starts at byte 14 of the file. It also selects the
    // version, and with it which fields bytes() writes.
    std::uint32_t header = 40;
    // Signed, as the file's fields are: a negative height means top-down rows. Seven pixels leave
    // a row short of a multiple of 4 bytes at every depth below 32 bits, so the row padding is
    // exercised.
    std::int32_t width = 7, height = 5;
    unsigned bpp = 24;
    std::uint32_t compression = 0;
    std::vector<std::uint32_t> masks;  // in the header from 52 bytes on, else after it
    std::vector<Colour> palette;
    std::vector<std::uint8_t> pixels;
    // Needs the 124-byte header: bytes() writes the profile's place and size at 112 and 116 bytes
    // into the header, which shorter ones don't have.
    std::vector<std::uint8_t> icc;

    std::vector<std::uint8_t> bytes() const {
        // Palette entries take three bytes after the 12-byte header and four after the others,
        // where the fourth stays zero.
        const std::size_t entry = header == 12 ? 3 : 4;
        // Masks behind a 40-byte header push the palette and pixels back: three masks without a
        // palette put the pixels at 14 + 40 + 12 = 66. Longer headers already include the masks in
        // their own size.
        const std::size_t masks_after = header == 40 ? masks.size() * 4 : 0;
        const std::size_t offset = 14 + header + masks_after + palette.size() * entry;
        // Zero-filled up to the first pixel, so a field that is not set below reads as 0; pixels
        // and profile are appended afterwards.
        std::vector<std::uint8_t> o(offset, 0);
        o[0] = 'B', o[1] = 'M';
        put32(o, 10, std::uint32_t(offset));
        put32(o, 14, header);
        if (header == 12) {
            put16(o, 18, std::uint32_t(width));
            put16(o, 20, std::uint32_t(height));
            put16(o, 22, 1);
            put16(o, 24, bpp);
        } else {
            put32(o, 18, std::uint32_t(width));
            put32(o, 22, std::uint32_t(height));
            put16(o, 26, 1);
            put16(o, 28, bpp);
            put32(o, 30, compression);
            put32(o, 34, std::uint32_t(pixels.size()));
            put32(o, 38, 2835);
            put32(o, 42, 2835);
            put32(o, 46, std::uint32_t(palette.size()));
            // Byte 54 is right for both layouts: it is the first byte after a 40-byte header and
            // also where longer headers keep their masks.
            for (std::size_t k = 0; k < masks.size(); ++k) put32(o, 14 + 40 + k * 4, masks[k]);
            // This field exists from the 108-byte header on, and its value depends on whether a
            // profile is embedded.
            if (header >= 108) put32(o, 14 + 56, icc.empty() ? 0x73524742 : 0x4d424544);
        }
        for (std::size_t i = 0; i < palette.size(); ++i) {
            const std::size_t at = 14 + header + masks_after + i * entry;
            // The file stores blue, green, red, while Colour holds red, green, blue.
            o[at] = palette[i][2], o[at + 1] = palette[i][1], o[at + 2] = palette[i][0];
        }
        o.insert(o.end(), pixels.begin(), pixels.end());
        if (!icc.empty()) {
            // The profile's place is counted from the info header, hence the 14 taken off, and it
            // must be read before the insert below, while the size of o is still where the profile
            // will begin.
            put32(o, 14 + 112, std::uint32_t(o.size() - 14));
            put32(o, 14 + 116, std::uint32_t(icc.size()));
            o.insert(o.end(), icc.begin(), icc.end());
        }
        // The total size is written last because pixels and profile have both lengthened the file
        // by now.
        put32(o, 2, std::uint32_t(o.size()));
        return o;
    }
};

// The values wrap at 256. As 37 is odd, no two of up to 256 entries share a red value, so a wrong
// index shows as a wrong colour. Entry 3 is 122, 186, 17.
std::vector<Colour> palette_of(unsigned n) {
    std::vector<Colour> p;
    for (unsigned i = 0; i < n; ++i)
        p.push_back({std::uint8_t(i * 37 + 11), std::uint8_t(255 - i * 23), std::uint8_t(i * 91)});
    return p;
}

// Rows bottom-up (or top-down), each padded to 4 bytes; `value(x, y)` gives the pixel's bits.
template <class F>
std::vector<std::uint8_t> rows(std::int32_t w, std::int32_t h, unsigned bpp, F value,
                               bool top_down = false) {
    // Rounds the row's bits up to whole 32-bit words: 7 pixels of 24 bits are 168 bits, (168 + 31)
    // / 32 = 6 words, so 24 bytes for 21 bytes of pixels.
    const std::size_t stride = (std::size_t(w) * bpp + 31) / 32 * 4;
    std::vector<std::uint8_t> o(stride * std::size_t(h), 0);
    for (std::int32_t i = 0; i < h; ++i) {
        // The first row in the file is the picture's lowest unless the rows run top-down.
        const std::int32_t y = top_down ? i : h - 1 - i;
        std::uint8_t* r = &o[std::size_t(i) * stride];
        for (std::int32_t x = 0; x < w; ++x) {
            const std::uint32_t v = value(x, y);
            if (bpp < 8) {
                const std::size_t bit = std::size_t(x) * bpp;
                // The leftmost pixel takes the highest bits: at 4 bits, x = 0 shifts by 4 and x =
                // 1 by 0. The OR relies on the zeroed buffer and on v fitting in bpp bits, or it
                // would spill into a neighbour.
                r[bit / 8] |= std::uint8_t(v << (8 - bpp - bit % 8));
            } else {
                // Whole bytes go low byte first, and bits of v above the pixel's depth are
                // dropped.
                for (unsigned k = 0; k < bpp / 8; ++k)
                    r[std::size_t(x) * bpp / 8 + k] = std::uint8_t(v >> (8 * k));
            }
        }
    }
    return o;
}

// A repeatable scatter of bits: unsigned arithmetic wraps, so the same x and y give the same value
// each time. Pixel (1, 0) gives 20737779, which is index 3 in a 16-colour bitmap.
std::uint32_t pattern(std::int32_t x, std::int32_t y) {
    return std::uint32_t(x * 2654435761u + std::uint32_t(y) * 40503u) >> 7;
}

// The palette is full, 2 to the power of bpp entries, and the modulo keeps the pattern inside it,
// so each index has a colour and fits its bits.
Bitmap palette_bitmap(std::uint32_t header, unsigned bpp) {
    Bitmap b;
    b.header = header;
    b.bpp = bpp;
    b.palette = palette_of(1u << bpp);
    b.pixels = rows(b.width, b.height, bpp,
                    [&](std::int32_t x, std::int32_t y) { return pattern(x, y) % (1u << bpp); });
    return b;
}

// Pixels are raw pattern bits whatever the masks say; masks and compression change only how a
// reader has to take them apart. The caller must pass a combination that the chosen header can
// express.
Bitmap direct_bitmap(std::uint32_t header, unsigned bpp, std::uint32_t compression,
                     std::vector<std::uint32_t> masks) {
    Bitmap b;
    b.header = header;
    b.bpp = bpp;
    b.compression = compression;
    b.masks = std::move(masks);
    b.pixels = rows(b.width, b.height, bpp, pattern);
    return b;
}

// Names the kind outright, so recognising a bitmap by its first bytes plays no part in these
// tests.
auto decode(const std::vector<std::uint8_t>& b) {
    return picture_io::decode_flat_picture(b, PictureKind::bmp, raster::DecodeLimits::opening());
}

// Where ImageMagick invents an alpha channel (from the fourth byte of a plain 32-bit pixel, or
// from a mask field past a 52-byte header), only the colours are compared.
void expect_like_magick(const fs::path& f, bool alpha, bool colour_only = false) {
    // Both readers get the same bytes from disk, so the file has to be written before this is
    // called.
    auto d = decode(read_file(f));
    ASSERT_TRUE(d.ok()) << d.error().message();
    EXPECT_EQ(d->picture.extra_channels, alpha ? 1 : 0);
    auto theirs = magick_rgba8(f);
    ASSERT_FALSE(theirs.empty()) << "ImageMagick could not read it";
    auto ours = as_rgba8(d->picture);
    // Setting each fourth byte to 255 on both sides takes alpha out of the comparison.
    if (colour_only)
        for (auto* v : {&ours, &theirs})
            for (std::size_t i = 3; i < v->size(); i += 4) (*v)[i] = 255;
    EXPECT_LE(max_difference(ours, theirs), 1);
    // Repeats the comparison pixel by pixel only to report where the first difference lies; the
    // bound on the shorter buffer keeps it in range if the sizes differ.
    for (std::size_t i = 0; i + 3 < std::min(ours.size(), theirs.size()); i += 4)
        if (max_difference(
                {ours.begin() + std::ptrdiff_t(i), ours.begin() + std::ptrdiff_t(i + 4)},
                {theirs.begin() + std::ptrdiff_t(i), theirs.begin() + std::ptrdiff_t(i + 4)}) > 1) {
            ADD_FAILURE() << "first difference at pixel " << i / 4 << ": ours " << int(ours[i])
                          << " " << int(ours[i + 1]) << " " << int(ours[i + 2]) << " "
                          << int(ours[i + 3]) << ", ImageMagick's " << int(theirs[i]) << " "
                          << int(theirs[i + 1]) << " " << int(theirs[i + 2]) << " "
                          << int(theirs[i + 3]);
            break;
        }
}

// Each pixel is its palette entry, by the pattern the bitmap was built with.
void expect_palette_colours(const Bitmap& b) {
    auto d = decode(b.bytes());
    ASSERT_TRUE(d.ok()) << d.error().message();
    const auto rgba = as_rgba8(d->picture);
    for (std::int32_t y = 0; y < b.height; ++y)
        for (std::int32_t x = 0; x < b.width; ++x) {
            const Colour& c = b.palette[pattern(x, y) % (1u << b.bpp)];
            // The decoded rows run top-down, so y indexes them directly even though the file
            // stored them bottom-up.
            const std::uint8_t* p =
                &rgba[(std::size_t(y) * std::size_t(b.width) + std::size_t(x)) * 4];
            EXPECT_EQ((Colour{p[0], p[1], p[2]}), c) << x << "," << y;
        }
}

// Which reference a row of the table is held to: ImageMagick with all four channels, ImageMagick
// without alpha, or the palette the bitmap was built with.
enum class Oracle { magick, magick_colours, palette };

TEST(Bitmap, EveryHeaderDepthAndMaskAsImageMagickReadsIt) {
    const fs::path dir = scratch() / "bmp";
    fs::create_directories(dir);
    // Masks are listed red, green, blue and then alpha, the order in which bytes() writes them.
    const std::vector<std::uint32_t> rgb565 = {0xf800, 0x07e0, 0x001f};
    const std::vector<std::uint32_t> argb = {0x00ff0000, 0x0000ff00, 0x000000ff, 0xff000000};
    const auto M = Oracle::magick, C = Oracle::magick_colours, P = Oracle::palette;
    struct Row {
        const char* name;
        Bitmap bitmap;
        bool alpha;
        Oracle oracle;
    } rows_[] = {
        {"core header 1-bit", palette_bitmap(12, 1), false, M},
        {"core header 4-bit", palette_bitmap(12, 4), false, M},
        {"core header 8-bit", palette_bitmap(12, 8), false, M},
        {"core header 24-bit", direct_bitmap(12, 24, 0, {}), false, M},
        {"40 bytes 1-bit", palette_bitmap(40, 1), false, M},
        {"40 bytes 4-bit", palette_bitmap(40, 4), false, M},
        {"40 bytes 8-bit", palette_bitmap(40, 8), false, M},
        {"40 bytes 16-bit 5-5-5", direct_bitmap(40, 16, 0, {}), false, M},
        {"40 bytes 16-bit bit fields 5-6-5", direct_bitmap(40, 16, 3, rgb565), false, M},
        {"40 bytes 32-bit without masks has no alpha", direct_bitmap(40, 32, 0, {}), false, C},
        {"40 bytes 32-bit bit fields", direct_bitmap(40, 32, 3, {0xff0000, 0xff00, 0xff}), false,
         M},
        {"52 bytes 16-bit bit fields", direct_bitmap(52, 16, 3, rgb565), false, C},
        {"56 bytes 16-bit bit fields", direct_bitmap(56, 16, 3, {0xf800, 0x07e0, 0x001f, 0}), false,
         M},
        {"56 bytes 32-bit bit fields with alpha", direct_bitmap(56, 32, 3, argb), true, M},
        // ImageMagick widens a 1-bit alpha to 128, not 255.
        {"56 bytes 16-bit 1-5-5-5", direct_bitmap(56, 16, 3, {0x7c00, 0x03e0, 0x001f, 0x8000}),
         true, C},
        {"56 bytes 32-bit alpha fields in the other order",
         direct_bitmap(56, 32, 3, {0x000000ff, 0x0000ff00, 0x00ff0000, 0xff000000}), true, M},
        {"OS/2 64 bytes 8-bit", palette_bitmap(64, 8), false, P},
        {"OS/2 64 bytes 24-bit", direct_bitmap(64, 24, 0, {}), false, M},
        {"108 bytes 32-bit bit fields with alpha", direct_bitmap(108, 32, 3, argb), true, M},
        {"124 bytes 8-bit", palette_bitmap(124, 8), false, M},
        {"124 bytes 32-bit bit fields with alpha", direct_bitmap(124, 32, 3, argb), true, M},
    };
    int n = 0;
    for (const Row& r : rows_) {
        SCOPED_TRACE(r.name);
        // Files are numbered because the row names contain spaces, and a slash would be taken as a
        // folder.
        const fs::path f = dir / ("h" + std::to_string(n++) + ".bmp");
        write_file(f, r.bitmap.bytes());
        if (r.oracle == Oracle::palette)
            expect_palette_colours(r.bitmap);
        else
            expect_like_magick(f, r.alpha, r.oracle == Oracle::magick_colours);
    }
}

// Files stb_image refused: a 24-bit file with a palette it does not use, top-down rows, and
// 2-bit pixels (which ImageMagick does not read; their palette says what they are).
TEST(Bitmap, PalettesItDoesNotUseAndTopDownRows) {
    const fs::path dir = scratch() / "bmp-odd";
    fs::create_directories(dir);
    Bitmap with_palette = direct_bitmap(40, 24, 0, {});
    // Four unused entries move the pixels from byte 54 to byte 70, so a reader that assumes they
    // follow the header would take palette bytes for pixels.
    with_palette.palette = palette_of(4);
    write_file(dir / "palette24.bmp", with_palette.bytes());
    expect_like_magick(dir / "palette24.bmp", false);

    // Top-down: the same picture with the rows the other way round and a negative height.
    const fs::path up = dir / "up.bmp", down = dir / "down.bmp";
    ASSERT_EQ(run("convert -size 9x6 gradient:orange-teal -define bmp:format=bmp3 " + q(up)).status,
              0);
    auto bytes = read_file(up);
    const std::size_t offset = std::size_t(bytes[10] | bytes[11] << 8 | bytes[12] << 16);
    // Nine pixels take 27 bytes, padded to 28.
    const std::size_t stride = (9 * 3 + 3) / 4 * 4;
    std::vector<std::uint8_t> flipped(bytes.begin(), bytes.begin() + std::ptrdiff_t(offset));
    // The last stored row is the picture's top one, so copying from the end gives top-down order.
    for (int i = 5; i >= 0; --i) {
        auto* row = &bytes[offset + std::size_t(i) * stride];
        flipped.insert(flipped.end(), row, row + stride);
    }
    // Byte 22 holds the height; -6 keeps six rows and marks them as top-down.
    put32(flipped, 22, std::uint32_t(-6));
    write_file(down, flipped);
    auto a = decode(read_file(up)), b = decode(flipped);
    ASSERT_TRUE(a.ok()) << a.error().message();
    ASSERT_TRUE(b.ok()) << b.error().message();
    // Both files hold the same pixels and go through the same decoder, so the match must be exact,
    // with no tolerance.
    EXPECT_EQ(as_rgba8(a->picture), as_rgba8(b->picture));
    expect_like_magick(down, false);

    expect_palette_colours(palette_bitmap(40, 2));
}

TEST(Bitmap, RunLengthFilesAsImageMagickReadsThem) {
    const fs::path dir = scratch() / "bmp-rle";
    fs::create_directories(dir);
    // ImageMagick's own palette bitmaps, which it writes with runs: its default (the newest
    // header) and the 40-byte header.
    for (const auto& [name, make] :
         {std::pair<const char*, std::string>{"default", "rose: -type palette"},
          {"bmp3",
           "-size 23x9 gradient:red-blue -colors 40 -compress RLE -define bmp:format=bmp3"}}) {
        SCOPED_TRACE(name);
        const fs::path im = dir / (std::string("im-") + name + ".bmp");
        ASSERT_EQ(run("convert " + make + " " + q(im)).status, 0);
        // Byte 30 is the low byte of the compression field, and 1 stands for 8-bit runs. Without
        // this check, a plain file from ImageMagick would pass without testing any runs.
        EXPECT_EQ(read_file(im)[30], 1) << "not written with runs";
        expect_like_magick(im, false);
    }

    // Hand-made streams with every code: runs, absolute runs with their padding, a delta that
    // skips the rest of a row and the row after it, end of line and end of bitmap.
    Bitmap rle4 = palette_bitmap(40, 4);
    rle4.compression = 2;
    // A pair is a count and a value, whose two halves alternate at 4 bits; a count of 0 starts a
    // code. The absolute run of five pixels fills 34 56 70, its last half byte unused, and one
    // zero byte pads it to an even length.
    rle4.pixels = {0x07, 0x12, 0x00, 0x00,                          // row 0: 1 2 1 2 1 2 1
                   0x00, 0x05, 0x34, 0x56, 0x70, 0x00, 0x02, 0x88,  // row 1: 3 4 5 6 7 8 8
                   0x00, 0x00, 0x00, 0x02, 0x03, 0x02,              // skip row 2, x = 3
                   0x04, 0x9a, 0x00, 0x00,                          // row 3: 0 0 0 9 a 9 a
                   0x03, 0xbc, 0x00, 0x01};                         // row 4: b c b, end
    Bitmap rle8 = palette_bitmap(40, 8);
    rle8.compression = 1;
    // Rows are counted from the bottom of the picture. The delta 00 02 02 01 moves two pixels
    // right and one row down the stream, from the start of row 2 to x = 2 in row 3; the pixels
    // passed over are expected to match ImageMagick's.
    rle8.pixels = {0x07, 0x21, 0x00, 0x00,                          // row 0: seven 0x21
                   0x00, 0x03, 0x05, 0x06, 0x07, 0x00, 0x04, 0x30,  // row 1: 5 6 7 30 30 30 30
                   0x00, 0x00, 0x00, 0x02, 0x02, 0x01,              // row 2 empty, x = 2
                   0x02, 0xfe, 0x00, 0x00,                          // row 3: 0 0 fe fe
                   0x00, 0x01,                                      // row 4 empty, end
                   // Past the end: ImageMagick 6.9.11-60+deb12u17 reads two bytes beyond the
                   // end of bitmap and refuses a stream that stops there.
                   0x00, 0x00};
    for (const auto& [name, b] :
         {std::pair<const char*, const Bitmap&>{"rle4", rle4}, {"rle8", rle8}}) {
        SCOPED_TRACE(name);
        const fs::path f = dir / (std::string(name) + ".bmp");
        write_file(f, b.bytes());
        expect_like_magick(f, false);
    }
}

TEST(Bitmap, ProfileOfTheNewestHeaderIsKept) {
    const auto icc = read_file("/usr/share/color/icc/sRGB.icc");
    ASSERT_FALSE(icc.empty());
    // Only the 124-byte header has the fields that say where a profile lies and how long it is.
    Bitmap b = direct_bitmap(124, 24, 0, {});
    b.icc = icc;
    auto d = decode(b.bytes());
    ASSERT_TRUE(d.ok()) << d.error().message();
    ASSERT_TRUE(d->metadata.icc.has_value());
    EXPECT_EQ(*d->metadata.icc, icc);
}

TEST(Bitmap, DamagedAndUnknownFiles) {
    Bitmap cut_rows = direct_bitmap(40, 24, 0, {});
    // Five rows of 24 bytes need 120, and 112 remain. bytes() records the shortened sizes, so only
    // width, height and depth show that rows are missing.
    cut_rows.pixels.erase(cut_rows.pixels.end() - 8, cut_rows.pixels.end());
    Bitmap runs_cut = palette_bitmap(40, 8);
    runs_cut.compression = 1;
    // The second run has its count but no value byte.
    runs_cut.pixels = {0x07, 0x21, 0x00, 0x00, 0x07};
    Bitmap jpeg = direct_bitmap(40, 24, 4, {});
    Bitmap wrong_runs = palette_bitmap(40, 4);
    wrong_runs.compression = 1;
    auto past_end = direct_bitmap(40, 24, 0, {}).bytes();
    // The file is 54 + 120 = 174 bytes long, and the offset now points to 184.
    put32(past_end, 10, std::uint32_t(past_end.size() + 10));
    auto short_header = direct_bitmap(40, 24, 0, {}).bytes();
    put32(short_header, 14, 4000);
    // Alpha bit fields in a 52-byte header that ends the file: no alpha field to read.
    Bitmap header_only = direct_bitmap(52, 32, 6, {0xff0000, 0xff00, 0xff});
    // The file is 66 bytes and its pixel offset is 66 too, so the pixels would start exactly at
    // its end.
    header_only.pixels.clear();
    Bitmap negative = direct_bitmap(40, 24, 0, {});
    // Set after the rows were built for a width of 7, so the header field alone is wrong.
    negative.width = -7;
    struct Row {
        const char* name;
        std::vector<std::uint8_t> file;
        ImageWriteError expected;
    } rows_[] = {
        {"rows cut off", cut_rows.bytes(), ImageWriteError::damaged("the file ends early")},
        {"runs cut off", runs_cut.bytes(), ImageWriteError::damaged("the file ends early")},
        {"JPEG inside", jpeg.bytes(), ImageWriteError::unsupported()},
        {"8-bit runs in a 4-bit file", wrong_runs.bytes(),
         ImageWriteError::damaged("run-length data of the wrong depth")},
        {"pixels past the end", past_end,
         ImageWriteError::damaged("the pixel data lies outside the file")},
        {"header longer than the file", short_header,
         ImageWriteError::damaged("the header is cut off")},
        {"negative width", negative.bytes(), ImageWriteError::damaged("negative width")},
        {"nothing after a 52-byte header", header_only.bytes(),
         ImageWriteError::damaged("the pixel data lies outside the file")},
    };
    for (const Row& r : rows_) {
        SCOPED_TRACE(r.name);
        auto d = decode(r.file);
        ASSERT_FALSE(d.ok());
        EXPECT_EQ(d.error(), r.expected) << d.error().message();
    }
}

}  // namespace
