// Layer records, written twice: once with zero lengths so that the channel data can stream
// after them, then over themselves with the real lengths (both copies have the same size).
#include <algorithm>
#include <cstring>

#include "psd/writer_layers.h"

namespace psd {

namespace {

// The key has no terminating zero, so exactly four bytes are compared. The char[5] parameter makes
// a literal of any other length fail to compile.
bool is_key(std::array<char, 4> k, const char (&s)[5]) {
    return std::memcmp(k.data(), s, 4) == 0;
}

// Keys whose block length takes 8 bytes in a PSB. The answer says nothing about PSD files, so the
// caller has to test `psb` as well.
bool long_length_in_psb(std::array<char, 4> k) {
    static constexpr const char* keys[] = {"LMsk", "Lr16", "Lr32", "Layr", "Mt16", "Mt32", "Mtrn",
                                           "Alph", "FMsk", "lnk2", "FEid", "FXid", "PxSD"};
    for (const char* s : keys)
        if (std::memcmp(k.data(), s, 4) == 0) return true;
    return false;
}

// Edges may be negative; the cast keeps their two's complement bits, so -1 is written as FF FF FF
// FF.
void put_rect(std::vector<std::uint8_t>& out, const PsdWriteRect& r) {
    put_be(out, std::uint32_t(r.top), 4);
    put_be(out, std::uint32_t(r.left), 4);
    put_be(out, std::uint32_t(r.bottom), 4);
    put_be(out, std::uint32_t(r.right), 4);
}

}  // namespace

// With three colour channels and a mask this gives -1, 0, 1, 2, -2. The order is shared:
// write_psd_layer_section sizes its lengths by this list and fills them from planes queued in the
// same order, so a change here must be made there too.
std::vector<std::int16_t> psd_record_channels(const PsdLayerRecord& rec, unsigned cc) {
    std::vector<std::int16_t> ids{-1};
    for (unsigned k = 0; k < cc; ++k) ids.push_back(std::int16_t(k));
    if (rec.mask) ids.push_back(-2);
    return ids;
}

void put_psd_layer_block(std::vector<std::uint8_t>& out, std::array<char, 4> key,
                         std::span<const std::uint8_t> data, bool psb) {
    out.insert(out.end(), {'8', 'B', 'I', 'M'});
    out.insert(out.end(), key.begin(), key.end());
    // The length field counts the padding byte: 5 bytes of data are announced as 6 and followed by
    // one zero.
    const std::uint64_t even = (data.size() + 1) & ~std::uint64_t(1);
    put_be(out, even, psb && long_length_in_psb(key) ? 8 : 4);
    out.insert(out.end(), data.begin(), data.end());
    if (data.size() % 2) out.push_back(0);
}

// The size of the output depends on the records, `cc` and `psb`, never on the values in `lengths`.
// That lets a second call with the real lengths cover the first one's bytes exactly. `lengths[i]`
// needs an entry for each id psd_record_channels returns.
void write_psd_layer_records(std::vector<std::uint8_t>& out,
                             const std::vector<PsdLayerRecord>& records,
                             const std::vector<std::vector<std::uint64_t>>& lengths, unsigned cc,
                             bool psb) {
    // The count is stored negated, which marks the merged image's first alpha channel as its
    // transparency. Three records give 0xFFFD. The count has to fit a signed 16-bit number, so at
    // most 32767.
    put_be(out, std::uint16_t(-std::int16_t(records.size())), 2);
    for (std::size_t i = 0; i < records.size(); ++i) {
        const PsdLayerRecord& rec = records[i];
        if (rec.has_pixel_data)
            put_rect(out, rec.rect);
        else
            out.insert(out.end(), 16, 0);
        const auto ids = psd_record_channels(rec, cc);
        put_be(out, ids.size(), 2);
        for (std::size_t c = 0; c < ids.size(); ++c) {
            put_be(out, std::uint16_t(ids[c]), 2);
            put_be(out, lengths[i][c], psb ? 8 : 4);
        }
        out.insert(out.end(), {'8', 'B', 'I', 'M'});
        out.insert(out.end(), rec.blend.begin(), rec.blend.end());
        out.push_back(rec.opacity);
        out.push_back(rec.clipping ? 1 : 0);
        // Bit 1 means hidden, not visible. A record that opens or ends a group adds 0x18, so a
        // hidden group is written as 0x1A.
        out.push_back(
            std::uint8_t((rec.visible ? 0 : 2) | (rec.section != PsdSection::none ? 0x18 : 0)));
        out.push_back(0);
        // The length of the extra data is known only once the blocks are written, so four zero
        // bytes hold its place until the end of the loop body.
        const std::size_t extra_at = out.size();
        put_be(out, 0, 4);
        if (rec.mask) {
            // 16 bytes of rectangle, one of colour, one of flags and two of density or padding
            // make 20 in either case.
            put_be(out, 20, 4);
            put_rect(out, rec.mask->rect);
            out.push_back(rec.mask->default_colour);
            // Bit 4: parameters follow; the density takes the two bytes of padding.
            const bool density = rec.mask->density != 255;
            out.push_back(std::uint8_t((rec.mask->disabled ? 2 : 0) | (density ? 0x10 : 0)));
            if (density)
                out.insert(out.end(), {0x01, rec.mask->density});
            else
                out.insert(out.end(), 2, 0);
        } else {
            put_be(out, 0, 4);
        }
        // One 8-byte entry for each colour channel plus one more, hence the loop up to and
        // including `cc`: 32 bytes for three channels.
        put_be(out, (cc + 1) * 8, 4);
        for (unsigned k = 0; k <= cc; ++k)
            out.insert(out.end(), {0x00, 0x00, 0xFF, 0xFF, 0x00, 0x00, 0xFF, 0xFF});
        // Pascal name: one byte a character, "?" above ASCII, padded to a multiple of 4.
        std::vector<std::uint8_t> pname;
        for (char32_t cp : psd_code_points(rec.name)) {
            // The length has to fit one byte, so longer names are cut here; the "luni" block below
            // is given the whole name.
            if (pname.size() == 255) break;
            pname.push_back(cp < 128 ? std::uint8_t(cp) : std::uint8_t('?'));
        }
        out.push_back(std::uint8_t(pname.size()));
        out.insert(out.end(), pname.begin(), pname.end());
        // The length byte counts towards the multiple of 4: a name of 4 characters takes 5 bytes
        // and gets 3 zeros. `pname` grows only to drive the loop, its real length being already
        // written.
        while ((pname.size() + 1) % 4) {
            out.push_back(0);
            pname.push_back(0);
        }
        std::vector<std::uint8_t> b;
        write_psd_unicode_string(b, rec.name, UnicodeEnd::bare);
        put_psd_layer_block(out, {'l', 'u', 'n', 'i'}, b, psb);
        if (rec.layer_id) {
            b.clear();
            put_be(b, *rec.layer_id, 4);
            put_psd_layer_block(out, {'l', 'y', 'i', 'd'}, b, psb);
        }
        if (rec.fill_opacity != 255) {
            b = {rec.fill_opacity, 0, 0, 0};
            put_psd_layer_block(out, {'i', 'O', 'p', 'a'}, b, psb);
        }
        if (rec.section != PsdSection::none) {
            b.clear();
            const unsigned type = rec.section == PsdSection::open_group     ? 1
                                  : rec.section == PsdSection::closed_group ? 2
                                                                            : 3;
            put_be(b, type, 4);
            // The end of a group carries its type alone; the two opening types repeat the record's
            // blend key after it.
            if (type != 3) {
                b.insert(b.end(), {'8', 'B', 'I', 'M'});
                b.insert(b.end(), rec.blend.begin(), rec.blend.end());
            }
            put_psd_layer_block(out, {'l', 's', 'c', 't'}, b, psb);
        }
        for (const PsdWriteBlock& blk : rec.blocks) {
            // The record's own fields decide these blocks. Copying a kept one too could duplicate
            // or contradict what was written above.
            if (is_key(blk.key, "iOpa") || is_key(blk.key, "lsct") || is_key(blk.key, "lsdk") ||
                is_key(blk.key, "luni") || is_key(blk.key, "lyid"))
                continue;
            put_psd_layer_block(out, blk.key, blk.data, psb);
        }
        // The length leaves out its own four bytes. It is stored highest byte first: 300 becomes
        // 00 00 01 2C.
        const std::uint64_t extra = out.size() - extra_at - 4;
        for (unsigned k = 0; k < 4; ++k) out[extra_at + k] = std::uint8_t(extra >> (8 * (3 - k)));
    }
}

// Writes the records with zero lengths, streams the channels, then builds the records again with
// the lengths the encoder returned. `sources` needs an entry for each record, in the same order.
WriteStatus write_psd_layer_section(PsdSink& sink, const std::vector<PsdLayerRecord>& records,
                                    std::span<const PsdRecordSources> sources, unsigned cc,
                                    unsigned bps, bool psb, const PsdEncodeBudget& budget) {
    const std::uint64_t start = sink.pos();
    std::vector<std::vector<std::uint64_t>> lengths(records.size());
    for (std::size_t i = 0; i < records.size(); ++i)
        lengths[i].assign(psd_record_channels(records[i], cc).size(), 0);
    std::vector<std::uint8_t> head;
    write_psd_layer_records(head, records, lengths, cc, psb);
    LUMARA_TRY(sink.write(head));
    // The channels in file order: each record's pixel plane, then its mask plane.
    std::vector<PsdPlaneSource> planes;
    planes.reserve(records.size() * 2);
    for (std::size_t i = 0; i < records.size(); ++i) {
        planes.push_back(sources[i].pixels);
        // A mask plane is queued only when the record lists channel -2; an extra or missing plane
        // would shift the lengths of every later channel.
        if (records[i].mask) planes.push_back(sources[i].mask);
    }
    const std::vector<std::uint64_t> flat =
        LUMARA_TRY(write_psd_planes(sink, planes, bps, psb, budget));
    std::size_t k = 0;
    // `flat` runs through all channels in plane order. With three colour channels and a mask on
    // the first record, that record takes entries 0 to 4 and the next one starts at 5.
    for (auto& l : lengths)
        for (auto& v : l) v = flat[k++];
    head.clear();
    write_psd_layer_records(head, records, lengths, cc, psb);
    LUMARA_TRY(psd_patch_section_length(sink, start, head));
    static constexpr std::uint8_t pad[3] = {};
    // The padding is counted from the section's start, not the file's. A section of 4k + 3 bytes
    // gets one zero, and a full multiple of 4 gets none.
    const std::uint64_t rem = (sink.pos() - start) % 4;
    if (rem) LUMARA_TRY(sink.write({pad, std::size_t(4 - rem)}));
    return common::ok();
}

// Wraps the row callback in plane sources and passes them to the overload above with the default
// budget.
WriteStatus write_psd_layer_section(PsdSink& sink, const std::vector<PsdLayerRecord>& records,
                                    const PsdRecordRows& rows, unsigned cc, unsigned bps,
                                    bool psb) {
    std::vector<PsdRecordSources> sources(records.size());
    for (std::size_t i = 0; i < records.size(); ++i) {
        const PsdLayerRecord& rec = records[i];
        auto plane = [&, i](const PsdWriteRect& r, unsigned channels, bool mask) {
            PsdPlaneSource p;
            p.width = r.width();
            p.height = r.height();
            p.channels = channels;
            const std::uint64_t row_bytes = p.width * bps;
            // `rows` is held by reference, which is enough because the planes are used up before
            // this function returns. The other values are copied, since the locals of `plane` are
            // gone by the time the reader runs.
            p.read = [&rows, i, mask, row_bytes](std::uint64_t first, std::uint64_t count,
                                                 unsigned channel, unsigned n,
                                                 std::uint8_t* const* out) {
                for (unsigned k = 0; k < n; ++k) {
                    // Plane channel 0 is the alpha, id -1, and plane channel 3 is colour channel
                    // 2. A mask plane has a single channel, always -2.
                    const std::int16_t id = mask ? -2 : std::int16_t(int(channel + k) - 1);
                    for (std::uint64_t y = 0; y < count; ++y)
                        rows(i, id, first + y, {out[k] + y * row_bytes, row_bytes});
                }
            };
            return p;
        };
        // Without pixel data the plane has no rows but keeps its `cc + 1` channels, matching the
        // ids the record still lists.
        sources[i].pixels = plane(rec.has_pixel_data ? rec.rect : PsdWriteRect{}, cc + 1, false);
        if (rec.mask) sources[i].mask = plane(rec.mask->rect, 1, true);
    }
    return write_psd_layer_section(sink, records, sources, cc, bps, psb);
}

}  // namespace psd
