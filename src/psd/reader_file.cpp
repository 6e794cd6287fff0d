// The frame of a PSD or PSB file: header, colour mode data, image resources and the layer and
// mask section. Every length and count is checked before it is used.
#include <algorithm>
#include <cstring>

#include "common/byte_order.h"
#include "common/utf8.h"
#include "psd/reader.h"

namespace psd {

// Parses the outer structure of a PSD or PSB file into a PsdFile, moving a cursor over a byte view
// whose reads fail rather than pass the end. read_psd_header drives the work: it checks the
// header, takes the length-prefixed sections in file order and hands them to their own readers as
// sub-views. Block, channel and image payloads stay views into the caller's buffer, which must
// outlive the result. Channel planes are located here but not decoded. Damage mostly ends the
// parse with an error, though unreadable global blocks and Unicode layer names are passed over.
ReadError ends_early() {
    return ReadError::damaged("the file ends early");
}

// The bounds test comes before the cursor moves, here and in the wider reads below, so a failed
// read leaves the position unchanged.
ReadResult<std::uint8_t> PsdReader::read_u8() {
    if (!has(1)) return common::err(ends_early());
    return b_[pos_++];
}
ReadResult<std::uint16_t> PsdReader::read_u16() {
    if (!has(2)) return common::err(ends_early());
    std::uint16_t v = common::load_be16(b_.data() + pos_);
    pos_ += 2;
    return v;
}
ReadResult<std::uint32_t> PsdReader::read_u32() {
    if (!has(4)) return common::err(ends_early());
    std::uint32_t v = common::load_be32(b_.data() + pos_);
    pos_ += 4;
    return v;
}
ReadResult<std::uint64_t> PsdReader::read_u64() {
    if (!has(8)) return common::err(ends_early());
    std::uint64_t v = common::load_be64(b_.data() + pos_);
    pos_ += 8;
    return v;
}
// Takes the unsigned value as two's complement, so 0xFFFE becomes -2. The layer count and the
// channel ids rely on that sign.
ReadResult<std::int16_t> PsdReader::read_i16() {
    auto v = LUMARA_TRY(read_u16());
    return std::int16_t(v);
}
ReadResult<std::int32_t> PsdReader::read_i32() {
    auto v = LUMARA_TRY(read_u32());
    return std::int32_t(v);
}
// Copies the four bytes in file order without the swap that the number reads need.
ReadResult<Key> PsdReader::read_key() {
    if (!has(4)) return common::err(ends_early());
    Key k;
    std::memcpy(k.data(), b_.data() + pos_, 4);
    pos_ += 4;
    return k;
}
// The result is a view of the reader's bytes, not a copy, and is valid only as long as they are.
ReadResult<Bytes> PsdReader::take(std::uint64_t n) {
    if (!has(n)) return common::err(ends_early());
    Bytes v = b_.subspan(pos_, n);
    pos_ += n;
    return v;
}
ReadStatus PsdReader::skip(std::uint64_t n) {
    if (!has(n)) return common::err(ends_early());
    pos_ += n;
    return common::ok();
}

// The first of several blocks with the same key wins, and nullptr means there is none. The pointer
// goes into `blocks`, so it is lost when that vector changes.
const PsdBlock* PsdLayer::block(Key key) const {
    for (const PsdBlock& b : blocks)
        if (b.key == key) return &b;
    return nullptr;
}

// A PSB stores these lengths in eight bytes and a PSD in four. Both come back widened to 64 bits,
// so callers need one path only.
ReadResult<std::uint64_t> read_psd_section_length(PsdReader& r, bool psb) {
    if (psb) return r.read_u64();
    auto v = LUMARA_TRY(r.read_u32());
    return std::uint64_t(v);
}

// Returns the raw bytes, without the length byte and without any decoding; the caller has to deal
// with the encoding.
ReadResult<std::vector<std::uint8_t>> read_pascal_string(PsdReader& r, unsigned alignment) {
    std::uint8_t n = LUMARA_TRY(r.read_u8());
    Bytes s = LUMARA_TRY(r.take(n));
    unsigned used = 1u + n;
    // The length byte counts towards the alignment. A 5-byte name uses 6 bytes, so alignment 4
    // gives (4 - 2) % 4 = 2 bytes of padding, while a 3-byte name uses 4 and the outer modulo
    // turns 4 into 0. Alignments 0 and 1 skip the division.
    unsigned pad = alignment > 1 ? (alignment - used % alignment) % alignment : 0;
    LUMARA_TRY(r.skip(pad));
    return std::vector<std::uint8_t>(s.begin(), s.end());
}

using common::append_utf8;

// Decodes a count of UTF-16 units followed by big-endian units into UTF-8, and strips trailing
// NULs, which some strings carry inside their count. On failure the cursor is back at the count,
// so the caller sees the reader as it was before the call.
ReadResult<std::string> read_psd_unicode_string(PsdReader& r, std::uint32_t max_units) {
    std::uint64_t start = r.pos();
    std::uint32_t n = LUMARA_TRY(r.read_u32());
    if (n > max_units) {
        r.set_pos(start);
        return common::err(ReadError::limit("a text string is longer than allowed"));
    }
    // The count is widened before doubling, because 2 * n could wrap in 32 bits for a caller that
    // allows large counts.
    auto units = r.take(std::uint64_t(n) * 2);
    if (!units.ok()) {
        r.set_pos(start);
        return common::err(ends_early());
    }
    Bytes u = *units;
    std::string out;
    out.reserve(n);
    for (std::uint32_t i = 0; i < n; ++i) {
        std::uint32_t c = common::load_be16(u.data() + 2 * i);
        if (c >= 0xD800 && c <= 0xDBFF) {
            if (i + 1 < n) {
                std::uint32_t d = common::load_be16(u.data() + 2 * i + 2);
                if (d >= 0xDC00 && d <= 0xDFFF) {
                    // Joins a surrogate pair. D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
                    // 0x1F600, and the extra step of i consumes the second unit.
                    append_utf8(out, 0x10000 + ((c - 0xD800) << 10) + (d - 0xDC00));
                    ++i;
                    continue;
                }
            }
            // A high surrogate without its partner becomes one replacement character. The unit
            // after it is not consumed and is decoded by itself in the next round.
            append_utf8(out, 0xFFFD);
        } else if (c >= 0xDC00 && c <= 0xDFFF) {
            append_utf8(out, 0xFFFD);
        } else {
            append_utf8(out, c);
        }
    }
    while (!out.empty() && out.back() == '\0') out.pop_back();
    return out;
}

// Collects the resources in file order, duplicates included, since lookups later take the first
// match. Their data are views into `section`.
ReadResult<std::vector<PsdImageResource>> read_psd_image_resources(Bytes section,
                                                                   std::uint64_t metadata_limit) {
    static constexpr std::array<Key, 5> signatures{key_of("8BIM"), key_of("MeSa"), key_of("AgHg"),
                                                   key_of("PHUT"), key_of("DCSR")};
    // Resources up to 1 MiB are kept even when the metadata limit is lower; read_psd_resolution
    // applies the stricter limit to the metadata blocks later.
    const std::uint64_t keep_limit = std::max<std::uint64_t>(1'048'576, metadata_limit);
    std::vector<PsdImageResource> out;
    PsdReader r(section);
    // The smallest resource takes 12 bytes: signature 4, id 2, an empty padded name 2 and length
    // 4. A shorter tail is ignored.
    while (r.remaining() >= 12) {
        Key sig = LUMARA_TRY(r.read_key());
        // An unknown signature ends the list without an error, and the resources found so far are
        // still returned.
        if (std::find(signatures.begin(), signatures.end(), sig) == signatures.end()) break;
        PsdImageResource res;
        res.id = LUMARA_TRY(r.read_u16());
        res.name = LUMARA_TRY(read_pascal_string(r, 2));
        std::uint32_t len = LUMARA_TRY(r.read_u32());
        // The program's own resources (guides and paths, saved channels) are kept whatever
        // their size: dropping them would lose document content on the next save.
        bool own = res.id == 4077 || res.id == 4078;
        if (len > keep_limit && !own) {
            LUMARA_TRY(r.skip(len));
        } else {
            res.data = LUMARA_TRY(r.take(len));
            out.push_back(std::move(res));
            if (out.size() > 10'000)
                return common::err(ReadError::limit("too many image resources"));
        }
        // Data of odd length is followed by one padding byte that the length leaves out, so 5
        // bytes occupy 6. The test on what remains accepts a last resource without that byte.
        if ((len & 1) && r.remaining() > 0) (void)r.skip(1);
    }
    return out;
}

// Picks the resolution and the raw metadata blocks out of the resource list. Whatever is absent,
// too short or over the limit stays unset; nothing here is an error.
raster::PictureMetadata read_psd_resolution(const std::vector<PsdImageResource>& resources,
                                            std::uint64_t metadata_limit) {
    raster::PictureMetadata m;
    auto first = [&](std::uint16_t id) -> const PsdImageResource* {
        for (const auto& r : resources)
            if (r.id == id) return &r;
        return nullptr;
    };
    auto copy = [](const PsdImageResource* r) {
        return std::optional<std::vector<std::uint8_t>>(
            std::vector<std::uint8_t>(r->data.begin(), r->data.end()));
    };
    if (const auto* r = first(1005)) {
        PsdReader rd(r->data);
        auto h = rd.read_u32();
        auto unit = rd.read_u16();
        auto wunit = rd.read_u16();
        auto v = rd.read_u32();
        // The vertical value is not used, but it must be readable: a resource cut off before it
        // counts as having no resolution at all.
        if (h.ok() && unit.ok() && wunit.ok() && v.ok()) {
            // The value is 16.16 fixed point, so 0x00480000 gives 72. Unit 2 means per centimetre
            // and is turned into per inch: 100 becomes 254.
            double x = *h / 65536.0;
            if (*unit == 2) x *= 2.54;
            // The document keeps one resolution; the horizontal one decides.
            m.resolution = x;
        }
    }
    if (const auto* r = first(1039)) m.icc = copy(r);
    if (const auto* r = first(1058))
        m.exif = copy(r);
    else if (const auto* r2 = first(1059))
        m.exif = copy(r2);
    if (const auto* r = first(1060)) m.xmp = copy(r);
    if (const auto* r = first(1028)) m.iptc = copy(r);
    // Applied after copying, and per block: an oversized block is dropped while the others stay.
    for (auto* block : {&m.icc, &m.exif, &m.xmp, &m.iptc})
        if (*block && (*block)->size() > metadata_limit) block->reset();
    return m;
}

namespace {

// 128-bit product against a byte limit; an overflowing product passes only an unlimited limit.
bool bytes_over(std::uint64_t a, std::uint64_t b, std::uint64_t c, std::uint64_t limit) {
    // The cast on the first factor makes the whole product 128 bits wide. With anything in the
    // upper half, the result is over every limit except the all-ones one that stands for no limit.
    unsigned __int128 p = (unsigned __int128)a * b * c;
    if (p >> 64) return limit != ~std::uint64_t(0);
    return std::uint64_t(p) > limit;
}

// Expects positive sides below 2^32, which both callers ensure, so that w * h fits 64 bits. The
// message tells which limit was hit first: side, pixel count or bytes.
ReadStatus check_canvas_rect(std::int64_t w, std::int64_t h, std::uint64_t per_pixel_bytes,
                             const raster::DecodeLimits& lim) {
    if (w > lim.max_width || h > lim.max_height)
        return common::err(ReadError::limit("one side is longer than allowed"));
    if (std::uint64_t(w) * std::uint64_t(h) > lim.max_pixels)
        return common::err(ReadError::limit("more pixels than allowed"));
    if (bytes_over(std::uint64_t(w), std::uint64_t(h), per_pixel_bytes, lim.max_decoded_bytes))
        return common::err(ReadError::limit("decoded pixels exceed the memory limit"));
    return common::ok();
}

ReadStatus check_layer_rect(std::int32_t top, std::int32_t left, std::int32_t bottom,
                            std::int32_t right, std::uint64_t per_pixel_bytes, const PsdHeader& hd,
                            const raster::DecodeLimits& lim) {
    // Edges are widened before subtracting, because the span from -2^31 to 2^31 - 1 does not fit
    // 32 bits.
    std::int64_t w = std::int64_t(right) - left, h = std::int64_t(bottom) - top;
    // A rectangle without area holds no pixels, so it passes whatever its position.
    if (w <= 0 || h <= 0) return common::ok();
    LUMARA_TRY(check_canvas_rect(w, h, per_pixel_bytes, lim));
    // Layers may hang over the canvas, by up to 300,000 pixels on each side. On a canvas 1,000
    // wide the right edge may reach 301,000.
    if (left < -300'000 || top < -300'000 ||
        std::int64_t(right) > std::int64_t(hd.width) + 300'000 ||
        std::int64_t(bottom) > std::int64_t(hd.height) + 300'000)
        return common::err(ReadError::damaged("a layer lies far outside the canvas"));
    return common::ok();
}

// Colour planes only; callers add one for transparency. Modes 1 and 8 both land on the default, a
// single plane.
unsigned mode_colour_channels(std::uint16_t mode) {
    switch (mode) {
        case 4:
            return 4;
        case 3:
        case 9:
            return 3;
        default:
            return 1;
    }
}

ReadResult<PsdMaskInfo> read_rect_info(PsdReader& m) {
    PsdMaskInfo info;
    info.top = LUMARA_TRY(m.read_i32());
    info.left = LUMARA_TRY(m.read_i32());
    info.bottom = LUMARA_TRY(m.read_i32());
    info.right = LUMARA_TRY(m.read_i32());
    return info;
}

// Names the blocks whose length field has eight bytes in a PSB. With a wrong answer the reader
// would be four bytes off for the data and for whatever follows it.
bool long_length_key(const Key& k) {
    static constexpr std::array<Key, 13> keys{
        key_of("LMsk"), key_of("Lr16"), key_of("Lr32"), key_of("Layr"), key_of("Mt16"),
        key_of("Mt32"), key_of("Mtrn"), key_of("Alph"), key_of("FMsk"), key_of("lnk2"),
        key_of("FEid"), key_of("FXid"), key_of("PxSD")};
    return std::find(keys.begin(), keys.end(), k) != keys.end();
}

// Replaces each invalid UTF-8 sequence by U+FFFD.
std::string repair_utf8(Bytes s) {
    std::string out;
    std::size_t i = 0;
    while (i < s.size()) {
        std::uint8_t c = s[i];
        // The lead byte gives the sequence length. Zero marks bytes that cannot begin a sequence,
        // such as a stray continuation byte 0x80 to 0xBF.
        std::size_t n = c < 0x80         ? 1
                        : (c >> 5) == 6  ? 2
                        : (c >> 4) == 14 ? 3
                        : (c >> 3) == 30 ? 4
                                         : 0;
        bool good = n > 0 && i + n <= s.size();
        // Keeps the payload bits of the lead byte; the loop then adds six bits for each
        // continuation byte.
        std::uint32_t cp = n == 1 ? c : n == 2 ? (c & 0x1F) : n == 3 ? (c & 0x0F) : (c & 0x07);
        for (std::size_t k = 1; good && k < n; ++k) {
            if ((s[i + k] & 0xC0) != 0x80) good = false;
            cp = cp << 6 | (s[i + k] & 0x3F);
        }
        // A well-formed pattern may still hold a forbidden value: an overlong form, a surrogate or
        // a value past 0x10FFFF. C0 AF decodes to 0x2F, below the 0x80 that two bytes require, and
        // is rejected.
        if (good && ((n == 2 && cp < 0x80) || (n == 3 && cp < 0x800) || (n == 4 && cp < 0x10000) ||
                     cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)))
            good = false;
        if (good) {
            out.append(reinterpret_cast<const char*>(s.data() + i), n);
            i += n;
        } else {
            out += "\xEF\xBF\xBD";
            // Moves on by one byte, not by the claimed length, so valid text right after a broken
            // lead byte survives. C0 AF therefore yields two replacement characters.
            ++i;
        }
    }
    return out;
}

}  // namespace

// Makes the helper above, which has internal linkage, callable from other source files.
std::string repair_utf8_text(Bytes s) {
    return repair_utf8(s);
}

// Reads tagged blocks from the cursor up to `end`. On success the cursor stands exactly at `end`,
// even if the list broke off early or the cursor had already passed it, which the layer record
// loop relies on to find the next record.
ReadResult<std::vector<PsdBlock>> read_psd_layer_blocks(PsdReader& r, std::uint64_t end, bool psb,
                                                        std::uint64_t largest_block) {
    std::vector<PsdBlock> out;
    if (end > r.size()) end = r.size();
    while (r.pos() < end && end - r.pos() >= 12) {
        Key sig = LUMARA_TRY(r.read_key());
        // Bytes that do not begin a block end the list quietly; the blocks before them are kept.
        if (sig != key_of("8BIM") && sig != key_of("8B64")) break;
        PsdBlock b;
        b.key = LUMARA_TRY(r.read_key());
        std::uint64_t len = 0;
        if (psb && long_length_key(b.key))
            len = LUMARA_TRY(r.read_u64());
        else
            len = LUMARA_TRY(r.read_u32());
        // The first test matters for long lengths: 12 bytes may remain while such a block header
        // takes 16. The second subtracts instead of adding, since pos + len could wrap for a
        // 64-bit length.
        if (r.pos() > end || len > end - r.pos())
            return common::err(ReadError::damaged("a layer block runs past its section"));
        if (len > largest_block)
            return common::err(ReadError::limit("a layer block is larger than allowed"));
        b.data = LUMARA_TRY(r.take(len));
        out.push_back(b);
        if (out.size() > 4096) return common::err(ReadError::limit("too many layer blocks"));
        Bytes all = r.bytes();
        // Padding between blocks is not counted in their length, so zeros are skipped one at a
        // time until something else appears, normally the next signature.
        while (r.pos() < end) {
            std::uint64_t p = r.pos();
            if (all[p] == '8' && p + 1 < end && all[p + 1] == 'B') break;
            if (all[p] != 0) break;
            r.set_pos(p + 1);
        }
    }
    r.set_pos(end);
    return out;
}

// Reads all records first and then the channel data, which follows the last record. An `info` too
// short for a count means no layers.
ReadResult<LayerRecords> read_psd_layer_records(Bytes info, const PsdHeader& hd,
                                                const raster::DecodeLimits& lim) {
    LayerRecords out;
    if (info.size() < 2) return out;
    PsdReader r(info);
    std::int16_t count = LUMARA_TRY(r.read_i16());
    // Widened before negation, since -32768 has no positive counterpart in 16 bits. A negative
    // count, say -3, means three layers and also sets merged_alpha.
    std::uint32_t n = count < 0 ? std::uint32_t(-std::int32_t(count)) : std::uint32_t(count);
    out.merged_alpha = count < 0;
    if (n > lim.max_layers) return common::err(ReadError::limit("more layers than allowed"));
    if (n == 0) return out;
    out.layers.reserve(n);
    const std::uint64_t bps = std::max<unsigned>(1, hd.depth / 8);
    const std::uint64_t cc = mode_colour_channels(hd.mode);
    for (std::uint32_t i = 0; i < n; ++i) {
        PsdLayer L;
        L.top = LUMARA_TRY(r.read_i32());
        L.left = LUMARA_TRY(r.read_i32());
        L.bottom = LUMARA_TRY(r.read_i32());
        L.right = LUMARA_TRY(r.read_i32());
        // Empty layers are stored as equal edges; crossed edges are no layer at all.
        if (L.bottom < L.top)
            return common::err(ReadError::damaged("a layer's top edge lies below its bottom"));
        if (L.right < L.left)
            return common::err(ReadError::damaged("a layer's left edge lies right of its right"));
        std::uint16_t nch = LUMARA_TRY(r.read_u16());
        if (nch > 56) return common::err(ReadError::damaged("too many channels in a layer"));
        L.channels.resize(nch);
        for (auto& ch : L.channels) {
            ch.id = LUMARA_TRY(r.read_i16());
            if (hd.psb)
                ch.length = LUMARA_TRY(r.read_u64());
            else
                ch.length = LUMARA_TRY(r.read_u32());
        }
        Key sig = LUMARA_TRY(r.read_key());
        if (sig != key_of("8BIM"))
            return common::err(ReadError::damaged("bad blend mode signature"));
        L.blend = LUMARA_TRY(r.read_key());
        L.opacity = LUMARA_TRY(r.read_u8());
        L.clipping = LUMARA_TRY(r.read_u8()) != 0;
        L.flags = LUMARA_TRY(r.read_u8());
        LUMARA_TRY(r.skip(1));
        std::uint32_t extra = LUMARA_TRY(r.read_u32());
        if (r.pos() + extra < r.pos()) return common::err(ReadError::damaged("bad layer record"));
        if (r.pos() + extra > info.size())
            return common::err(ReadError::damaged("a layer record runs past its section"));
        const std::uint64_t extra_end = r.pos() + extra;

        // Every field of the extra data must end inside it: a length that reaches past it
        // would read the next record's bytes as this one's, and silently drop what follows.
        const auto inside = [&](std::uint64_t n, const char* what) -> ReadStatus {
            if (r.pos() > extra_end || n > extra_end - r.pos())
                return common::err(ReadError::damaged(what));
            return common::ok();
        };
        LUMARA_TRY(inside(4, "layer mask data runs past its record"));
        std::uint32_t mlen = LUMARA_TRY(r.read_u32());
        if (mlen != 0) {
            LUMARA_TRY(inside(mlen, "layer mask data runs past its record"));
            Bytes mb = LUMARA_TRY(r.take(mlen));
            PsdReader m(mb);
            // The rectangle takes 16 bytes, the default colour and the flags one each, so 18 is
            // the least that can be read.
            if (mlen < 18) return common::err(ends_early());
            PsdMaskInfo mask = LUMARA_TRY(read_rect_info(m));
            mask.default_colour = LUMARA_TRY(m.read_u8());
            mask.flags = LUMARA_TRY(m.read_u8());
            if (mlen >= 36) {
                if (mask.flags & 0x10) {
                    std::uint8_t pf = LUMARA_TRY(m.read_u8());
                    // Each set bit in pf announces one field, in this order and with these sizes.
                    // Only the density in the first is kept, but the others must be stepped over
                    // for the second mask to be read from the right place.
                    const unsigned sizes[4] = {1, 8, 1, 8};
                    for (int b = 0; b < 4; ++b) {
                        if (b == 0 && (pf & 1)) {
                            mask.density = LUMARA_TRY(m.read_u8());
                            continue;
                        }
                        if (pf & (1u << b)) LUMARA_TRY(m.skip(sizes[b]));
                    }
                }
                // The second mask needs another 18 bytes and stores its flags and colour ahead of
                // the rectangle, the reverse of the first one.
                if (m.remaining() >= 18) {
                    PsdMaskInfo real;
                    real.flags = LUMARA_TRY(m.read_u8());
                    real.default_colour = LUMARA_TRY(m.read_u8());
                    PsdMaskInfo rect = LUMARA_TRY(read_rect_info(m));
                    real.top = rect.top;
                    real.left = rect.left;
                    real.bottom = rect.bottom;
                    real.right = rect.right;
                    L.real_mask = real;
                }
            } else if ((mask.flags & 0x10) && m.remaining() >= 2) {
                // The short form holds the density in its two bytes of padding.
                const std::uint8_t pf = LUMARA_TRY(m.read_u8());
                if (pf & 1) mask.density = LUMARA_TRY(m.read_u8());
            }
            L.mask = mask;
        }
        // Counts the colour planes plus transparency: a 16-bit RGB layer takes (3 + 1) * 2 = 8
        // bytes per pixel. The masks below count a single plane.
        LUMARA_TRY(check_layer_rect(L.top, L.left, L.bottom, L.right, (cc + 1) * bps, hd, lim));
        if (L.mask)
            LUMARA_TRY(check_layer_rect(L.mask->top, L.mask->left, L.mask->bottom, L.mask->right,
                                        bps, hd, lim));
        if (L.real_mask)
            LUMARA_TRY(check_layer_rect(L.real_mask->top, L.real_mask->left, L.real_mask->bottom,
                                        L.real_mask->right, bps, hd, lim));
        LUMARA_TRY(inside(4, "blending ranges run past their record"));
        std::uint32_t blen = LUMARA_TRY(r.read_u32());
        LUMARA_TRY(inside(blen, "blending ranges run past their record"));
        LUMARA_TRY(r.skip(blen));
        // A legal name of 255 bytes fills 256 with its length byte and needs no padding; a
        // length byte that reaches past the record is damage, not a name to swallow the
        // record's blocks with.
        LUMARA_TRY(inside(1, "a layer name runs past its record"));
        const std::uint8_t name_len = r.bytes()[r.pos()];
        LUMARA_TRY(inside(1u + name_len, "a layer name runs past its record"));
        auto pname = LUMARA_TRY(read_pascal_string(r, 4));
        // The next record starts at the end of the extra data, whatever the fields used.
        L.blocks = LUMARA_TRY(read_psd_layer_blocks(r, extra_end, hd.psb, lim.max_decoded_bytes));
        L.name = repair_utf8(pname);
        // The Unicode name replaces the short one when it can be decoded; otherwise the repaired
        // short name stays.
        if (const PsdBlock* luni = L.block(key_of("luni"))) {
            PsdReader u(luni->data);
            auto text = read_psd_unicode_string(u, 65'536);
            if (text.ok()) L.name = std::move(*text);
        }
        out.layers.push_back(std::move(L));
    }
    // The data lies in the order of the records and of the channels within each, so this loop must
    // keep both orders. Each length moves the cursor to the next plane.
    for (auto& L : out.layers)
        for (auto& ch : L.channels) ch.data = LUMARA_TRY(r.take(ch.length));
    return out;
}

// Sections have no directory: each starts where the previous length ends, so the order of reads
// below is the file's own.
ReadResult<PsdFile> read_psd_header(Bytes file, const raster::DecodeLimits& lim) {
    PsdReader r(file);
    Key sig = LUMARA_TRY(r.read_key());
    if (sig != key_of("8BPS")) return common::err(ReadError::damaged("not a PSD file"));
    std::uint16_t version = LUMARA_TRY(r.read_u16());
    if (version != 1 && version != 2) return common::err(ReadError::damaged("unknown PSD version"));
    PsdFile f;
    f.limits = lim;
    PsdHeader& hd = f.header;
    hd.psb = version == 2;
    LUMARA_TRY(r.skip(6));
    hd.channels = LUMARA_TRY(r.read_u16());
    hd.height = LUMARA_TRY(r.read_u32());
    hd.width = LUMARA_TRY(r.read_u32());
    hd.depth = LUMARA_TRY(r.read_u16());
    hd.mode = LUMARA_TRY(r.read_u16());
    const std::uint32_t side = hd.psb ? 300'000 : 30'000;
    if (hd.width < 1 || hd.width > side || hd.height < 1 || hd.height > side)
        return common::err(ReadError::damaged("impossible canvas size"));
    if (hd.channels < 1 || hd.channels > 56)
        return common::err(ReadError::damaged("impossible channel count"));
    if ((hd.mode != 1 && hd.mode != 3 && hd.mode != 4 && hd.mode != 8 && hd.mode != 9) ||
        (hd.depth != 8 && hd.depth != 16 && hd.depth != 32))
        return common::err(ReadError::unsupported());
    // Counts one sample per pixel only; layers are checked with their own plane counts as their
    // records are read.
    LUMARA_TRY(check_canvas_rect(hd.width, hd.height, hd.depth / 8, lim));

    std::uint32_t cmlen = LUMARA_TRY(r.read_u32());
    f.colour_mode_data = LUMARA_TRY(r.take(cmlen));
    std::uint32_t rlen = LUMARA_TRY(r.read_u32());
    Bytes res = LUMARA_TRY(r.take(rlen));
    f.resources = LUMARA_TRY(read_psd_image_resources(res, lim.max_block_bytes));
    std::uint64_t lmlen = LUMARA_TRY(read_psd_section_length(r, hd.psb));
    Bytes lm = LUMARA_TRY(r.take(lmlen));
    // The merged picture has no length of its own and takes the rest of the file. It is set before
    // the early return, because a file without layers depends on it.
    f.image_data = file.subspan(r.pos());
    if (lm.empty()) return f;

    PsdReader s(lm);
    std::uint64_t lilen = LUMARA_TRY(read_psd_section_length(s, hd.psb));
    Bytes li = LUMARA_TRY(s.take(lilen));
    LayerRecords recs = LUMARA_TRY(read_psd_layer_records(li, hd, lim));
    f.layers = std::move(recs.layers);
    f.merged_alpha = recs.merged_alpha;
    if (s.remaining() >= 4) {
        std::uint32_t glen = LUMARA_TRY(s.read_u32());
        (void)s.skip(std::min<std::uint64_t>(glen, s.remaining()));
    }
    // These blocks are optional here: if they are damaged they are left out and the layers already
    // read stand.
    auto globals = read_psd_layer_blocks(s, s.size(), hd.psb, lim.max_decoded_bytes);
    if (globals.ok()) f.global_blocks = std::move(*globals);
    // The layers may instead sit in a global block with the same layout as the ordinary section,
    // so the same reader serves. Only the first block with the wanted key is tried, and an error
    // in it fails the file.
    if (f.layers.empty()) {
        const Key want = hd.depth == 32 ? key_of("Lr32") : key_of("Lr16");
        for (const PsdBlock& b : f.global_blocks) {
            if (b.key != want) continue;
            LayerRecords inner = LUMARA_TRY(read_psd_layer_records(b.data, hd, lim));
            f.layers = std::move(inner.layers);
            f.merged_alpha = inner.merged_alpha;
            break;
        }
    }
    return f;
}

}  // namespace psd
