/*
 * Decodes EXIF metadata held as a TIFF structure, and applies or resets the orientation it can
 * carry. ExifBlock::parse comes first: it settles the byte order that u16 and u32 depend on and
 * the offset to hand to read_ifd. read_ifd returns entries whose values lie wholly inside the
 * block, and ascii_value and rational_value turn such an entry into text or a number.
 * exif_with_orientation_reset goes through the same parser but patches a copy of the bytes.
 */
#include "raster/exif.h"

#include <algorithm>
#include <cstring>

#include "common/byte_order.h"

namespace raster {

// The 0 for an unknown type is what makes read_ifd drop such an entry, since its value then has no
// size.
unsigned exif_type_size(std::uint16_t type) {
    switch (type) {
        case 1:
        case 2:
        case 6:
        case 7:
            return 1;
        case 3:
        case 8:
            return 2;
        case 4:
        case 9:
        case 11:
            return 4;
        case 5:
        case 10:
        case 12:
            return 8;
        default:
            return 0;
    }
}

// There is no bounds check here or in u32: the caller must have made sure that the bytes from `at`
// on lie within the block.
std::uint16_t ExifBlock::u16(std::uint64_t at) const {
    const std::uint8_t* p = b_.data() + at;
    return le_ ? common::load_le16(p) : common::load_be16(p);
}

std::uint32_t ExifBlock::u32(std::uint64_t at) const {
    const std::uint8_t* p = b_.data() + at;
    return le_ ? common::load_le32(p) : common::load_be32(p);
}

common::Result<ExifBlock, PictureError> ExifBlock::parse(std::span<const std::uint8_t> bytes) {
    ExifBlock e;
    e.b_ = bytes;
    if (bytes.size() < 2) return common::err(PictureError::damaged("not an EXIF block"));
    // The byte order has to be known before the first u16 call below: the bytes 2A 00 read as 42
    // in little-endian order but as 10752 in big-endian order.
    if (bytes[0] == 'I' && bytes[1] == 'I')
        e.le_ = true;
    else if (bytes[0] == 'M' && bytes[1] == 'M')
        e.le_ = false;
    else
        return common::err(PictureError::damaged("not an EXIF block"));
    if (bytes.size() < 4 || e.u16(2) != 42)
        return common::err(PictureError::damaged("not an EXIF block"));
    if (bytes.size() < 8) return common::err(PictureError::damaged("short EXIF block"));
    // The offset is stored unchecked; read_ifd copes with one that points past the end.
    e.first_ifd_ = e.u32(4);
    return e;
}

std::vector<ExifEntry> ExifBlock::read_ifd(std::uint64_t o) const {
    std::vector<ExifEntry> out;
    const std::uint64_t len = b_.size();
    // Testing o > len first keeps the unsigned len - o from wrapping around.
    if (o > len || len - o < 2) return out;
    // The cap bounds the work a damaged entry count can cause; entries past the first 1024 are
    // ignored.
    const std::uint32_t n = std::min<std::uint32_t>(u16(o), 1024);
    for (std::uint32_t i = 0; i < n; ++i) {
        // Entries are 12 bytes each after the 2-byte count, so with o = 8 entry 1 starts at 8 + 2
        // + 12 = 22.
        const std::uint64_t at = o + 2 + 12ull * i;
        if (at + 8 > len) break;  // tag, type and count must lie within the block
        ExifEntry e;
        e.tag = u16(at);
        e.type = u16(at + 2);
        e.count = u32(at + 4);
        // The product is taken in 64 bits because 8 times a large 32-bit count would overflow 32
        // bits and pass the range check below.
        const std::uint64_t size = std::uint64_t(exif_type_size(e.type)) * e.count;
        if (size == 0) continue;
        // Values of up to 4 bytes sit in the entry itself, larger ones at an offset. One SHORT (2
        // bytes) is read at at + 8, while three RATIONALs (24 bytes) are found through the offset
        // stored there.
        if (size <= 4) {
            e.value_pos = at + 8;
        } else {
            if (at + 12 > len) continue;
            e.value_pos = u32(at + 8);
        }
        // Entries that pass have their whole value inside the block, which
        // exif_with_orientation_reset relies on when it writes without a check of its own.
        if (e.value_pos > len || size > len - e.value_pos) continue;
        out.push_back(e);
    }
    return out;
}

namespace {

// Decodes UTF-8, replacing every invalid sequence by U+FFFD.
std::u32string decode_utf8(const std::uint8_t* s, std::size_t n) {
    std::u32string out;
    std::size_t i = 0;
    while (i < n) {
        const std::uint8_t c = s[i];
        if (c < 0x80) {
            out.push_back(c);
            ++i;
            continue;
        }
        int len = 0;
        char32_t cp = 0, min = 0;
        if (c >= 0xC2 && c <= 0xDF)
            len = 2, cp = c & 0x1F, min = 0x80;
        else if (c >= 0xE0 && c <= 0xEF)
            len = 3, cp = c & 0x0F, min = 0x800;
        else if (c >= 0xF0 && c <= 0xF4)
            len = 4, cp = c & 0x07, min = 0x10000;
        // Stray continuation bytes, C0 and C1 (which could only start overlong forms) and F5 to FF
        // begin no sequence, so each becomes one replacement character.
        if (len == 0) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        // k counts the bytes accepted so far. A broken sequence is skipped by k, so the byte that
        // broke it is decoded afresh: E2 82 41 gives one U+FFFD and then the letter A.
        int k = 1;
        for (; k < len && i + std::size_t(k) < n; ++k) {
            const std::uint8_t cc = s[i + std::size_t(k)];
            if ((cc & 0xC0) != 0x80) break;
            // Reject overlongs, surrogates and values past U+10FFFF at the second byte, as a
            // maximal-subpart decoder does.
            if (k == 1) {
                if (c == 0xE0 && cc < 0xA0) break;
                if (c == 0xED && cc > 0x9F) break;
                if (c == 0xF0 && cc < 0x90) break;
                if (c == 0xF4 && cc > 0x8F) break;
            }
            cp = (cp << 6) | (cc & 0x3F);
        }
        if (k < len || cp < min) {
            out.push_back(0xFFFD);
            i += std::size_t(k);
            continue;
        }
        out.push_back(cp);
        i += std::size_t(len);
    }
    return out;
}

// These are the code points with Unicode's White_Space property, so trimming does not depend on
// the locale.
bool is_white_space(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
           c == 0x205F || c == 0x3000;
}

// Expects a valid code point, which decode_utf8 guarantees. U+00E9, for example, becomes C3 A9.
void append_utf8(std::string& out, char32_t c) {
    if (c < 0x80)
        out.push_back(char(c));
    else if (c < 0x800)
        out += {char(0xC0 | (c >> 6)), char(0x80 | (c & 0x3F))};
    else if (c < 0x10000)
        out += {char(0xE0 | (c >> 12)), char(0x80 | ((c >> 6) & 0x3F)), char(0x80 | (c & 0x3F))};
    else
        out += {char(0xF0 | (c >> 18)), char(0x80 | ((c >> 12) & 0x3F)),
                char(0x80 | ((c >> 6) & 0x3F)), char(0x80 | (c & 0x3F))};
}

}  // namespace

std::optional<std::string> ExifBlock::ascii_value(const ExifEntry& e) const {
    if (e.type != 2) return std::nullopt;
    // Text is cut at 1024 bytes; a character split by the cut decodes to U+FFFD.
    const std::uint64_t k = std::min<std::uint64_t>(e.count, 1024);
    if (e.value_pos > b_.size() || k > b_.size() - e.value_pos) return std::nullopt;
    const std::uint8_t* s = b_.data() + e.value_pos;
    // The text ends at the first NUL, or after k bytes when there is none, so a missing terminator
    // does no harm.
    const std::size_t n = std::size_t(std::find(s, s + k, 0) - s);
    std::u32string u = decode_utf8(s, n);
    std::size_t a = 0, z = u.size();
    while (a < z && is_white_space(u[a])) ++a;
    while (z > a && is_white_space(u[z - 1])) --z;
    // Blank text counts as no value, so a returned string is never empty.
    if (a == z) return std::nullopt;
    std::string out;
    for (std::size_t i = a; i < z; ++i) append_utf8(out, u[i]);
    return out;
}

// Folds up to three rationals into one number as degrees, minutes and seconds: 40/1, 30/1, 36/1
// gives 40 + 0.5 + 0.01 = 40.51. An unreadable first rational or one with a zero denominator means
// no value, while a bad second or third one counts as 0.
std::optional<double> ExifBlock::rational_value(const ExifEntry& e) const {
    if ((e.type != 5 && e.type != 10) || e.count < 1) return std::nullopt;
    const bool sign = e.type == 10;
    auto read = [&](std::uint64_t i) -> std::optional<double> {
        const std::uint64_t at = e.value_pos + 8 * i;
        if (at > b_.size() || b_.size() - at < 8) return std::nullopt;
        const std::uint32_t n = u32(at), d = u32(at + 4);
        if (d == 0) return std::nullopt;
        return sign ? double(std::int32_t(n)) / double(std::int32_t(d)) : double(n) / double(d);
    };
    auto r1 = read(0);
    if (!r1) return std::nullopt;
    double r = *r1;
    if (e.count >= 2) r += read(1).value_or(0.0) / 60.0;
    if (e.count >= 3) r += read(2).value_or(0.0) / 3600.0;
    return r;
}

FlatPicture apply_exif_orientation(FlatPicture pic, std::uint32_t v) {
    if (v < 2 || v > 8) return pic;
    const std::uint32_t W = pic.width, H = pic.height;
    FlatPicture out;
    out.width = v >= 5 ? H : W;
    out.height = v >= 5 ? W : H;
    out.extra_channels = pic.extra_channels;
    out.mode = pic.mode;
    out.samples = pic.samples;
    if (W == 0 || H == 0) return out;
    const std::size_t bps = bytes_per_sample(pic.samples.depth());
    // Whole pixels are moved, extra channels included, so the loop below works for any sample
    // depth.
    const std::size_t px = std::size_t(pic.samples_per_pixel()) * bps;
    if (pic.samples.byte_size() < std::size_t(W) * H * px)
        return out;  // short buffer: leave as copied
    const std::uint8_t* src = pic.samples.raw_bytes();
    std::uint8_t* dst = const_cast<std::uint8_t*>(out.samples.raw_bytes());
    const std::uint32_t W2 = out.width, H2 = out.height;
    // Orientations 5 to 8 swap the axes first; then the picture is mirrored across x, y or both.
    const bool swap = v >= 5;
    const bool flip_x = v == 2 || v == 3 || v == 6 || v == 7;
    const bool flip_y = v == 3 || v == 4 || v == 7 || v == 8;
    for (std::uint32_t y = 0; y < H; ++y)
        for (std::uint32_t x = 0; x < W; ++x) {
            // (a, b) is the position after the axis swap and before mirroring. With v = 6 and a 3
            // x 2 picture the result is 2 x 3, and pixel (0, 0) lands at nx = 2 - 1 - 0 = 1, ny =
            // 0: the top left corner moves to the top right, a clockwise quarter turn.
            const std::uint32_t a = swap ? y : x, b = swap ? x : y;
            const std::uint32_t nx = flip_x ? W2 - 1 - a : a, ny = flip_y ? H2 - 1 - b : b;
            std::memcpy(dst + (std::size_t(ny) * W2 + nx) * px, src + (std::size_t(y) * W + x) * px,
                        px);
        }
    return out;
}

std::vector<std::uint8_t> exif_with_orientation_reset(std::span<const std::uint8_t> bytes) {
    std::vector<std::uint8_t> out(bytes.begin(), bytes.end());
    // Offsets in the block count from the TIFF header, so the length of a leading "Exif" header
    // has to be added back when writing to `out`.
    std::size_t base = 0;
    if (bytes.size() >= 6 && std::memcmp(bytes.data(), "Exif\0\0", 6) == 0) base = 6;
    auto block = ExifBlock::parse(bytes.subspan(base));
    if (!block.ok()) return out;
    for (const ExifEntry& e : block->read_ifd(block->first_ifd())) {
        // Should the directory repeat the tag, each matching entry is reset. A SHORT entry that
        // read_ifd returns has at least 2 bytes in range.
        if (e.tag != 274 || e.type != 3) continue;
        const std::size_t at = base + std::size_t(e.value_pos);
        if (block->little_endian()) {
            out[at] = 1;
            out[at + 1] = 0;
        } else {
            out[at] = 0;
            out[at + 1] = 1;
        }
    }
    return out;
}

}  // namespace raster
