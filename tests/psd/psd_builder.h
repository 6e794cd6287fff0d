/*
 * Serialises plain descriptions of a document into big-endian PSD bytes, or PSB bytes when the
 * version is 2. A test fills a File with Record, Channel and Block values; build then writes the
 * header and sections in order, using layer_info for the records and block_bytes for the tagged
 * blocks. Nested parts are collected in an Out of their own before they are appended, because
 * their length has to stand in front of them. Field values are written unchecked, which lets a
 * test ask for an impossible rectangle, key or size.
 */
#pragma once
// Writes small PSD and PSB files byte by byte, so that tests can damage exactly one field.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace psd_test {

using Bytes = std::vector<std::uint8_t>;

// psb decides how wide a length len writes, so it must be set before the first call of len; the
// other writers ignore it.
struct Out {
    Bytes b;
    bool psb = false;
    void u8(unsigned v) { b.push_back(std::uint8_t(v)); }
    void u16(unsigned v) {
        // The high byte goes first and u8 keeps the low 8 bits, so 0x1234 becomes 12 34.
        u8(v >> 8);
        u8(v);
    }
    void u32(std::uint32_t v) {
        u16(v >> 16);
        u16(v & 0xFFFF);
    }
    void u64(std::uint64_t v) {
        u32(std::uint32_t(v >> 32));
        u32(std::uint32_t(v));
    }
    void len(std::uint64_t v) { psb ? u64(v) : u32(std::uint32_t(v)); }
    // Copies exactly four bytes without looking for a terminator, so k must point at four or more
    // readable bytes.
    void key(const char* k) { b.insert(b.end(), k, k + 4); }
    void bytes(const Bytes& x) { b.insert(b.end(), x.begin(), x.end()); }
    void f32(float f) {
        std::uint32_t u;
        std::memcpy(&u, &f, 4);
        u32(u);
    }
};

struct Channel {
    std::int16_t id = 0;
    Bytes data;  // with its compression code
};

struct Block {
    std::string key;
    Bytes data;
    bool long_length = false;  // 8-byte length (PSB keys that have one)
};

struct Record {
    std::int32_t top = 0, left = 0, bottom = 0, right = 0;
    std::vector<Channel> channels;
    std::string sig = "8BIM";
    std::string blend = "norm";
    std::uint8_t opacity = 255, clipping = 0, flags = 0;
    Bytes mask;  // layer mask data (without its length)
    std::string name;
    std::vector<Block> blocks;
};

inline Bytes raw_plane(const Bytes& samples) {
    Bytes out{0, 0};
    out.insert(out.end(), samples.begin(), samples.end());
    return out;
}

inline Bytes block_bytes(const std::vector<Block>& blocks, bool psb) {
    Out o;
    o.psb = psb;
    for (const auto& bl : blocks) {
        o.key("8BIM");
        o.key(bl.key.c_str());
        // Both conditions are needed: a block marked long_length still gets a 4-byte length in a
        // version 1 file.
        if (psb && bl.long_length)
            o.u64(bl.data.size());
        else
            o.u32(std::uint32_t(bl.data.size()));
        o.bytes(bl.data);
    }
    return o.b;
}

inline Bytes layer_info(const std::vector<Record>& recs, bool psb, bool merged_alpha = false) {
    Out o;
    o.psb = psb;
    int n = int(recs.size());
    // A negative count marks merged alpha: 3 layers are stored as -3, which is FF FD in 16 bits.
    o.u16(std::uint16_t(merged_alpha ? -n : n));
    for (const auto& r : recs) {
        o.u32(std::uint32_t(r.top));
        o.u32(std::uint32_t(r.left));
        o.u32(std::uint32_t(r.bottom));
        o.u32(std::uint32_t(r.right));
        o.u16(unsigned(r.channels.size()));
        for (const auto& c : r.channels) {
            o.u16(std::uint16_t(c.id));
            o.len(c.data.size());
        }
        o.key(r.sig.c_str());
        o.key(r.blend.c_str());
        o.u8(r.opacity);
        o.u8(r.clipping);
        o.u8(r.flags);
        o.u8(0);
        Out e;
        e.u32(std::uint32_t(r.mask.size()));
        e.bytes(r.mask);
        e.u32(0);
        // The length is a single byte, so a name may have up to 255 bytes. Length byte and name
        // are padded together to a multiple of 4: "abcde" takes 6 bytes and gets 2 zeros, a name
        // of 7 takes 8 and gets none.
        e.u8(unsigned(r.name.size()));
        e.b.insert(e.b.end(), r.name.begin(), r.name.end());
        for (std::size_t k = (4 - (1 + r.name.size()) % 4) % 4; k > 0; --k) e.u8(0);
        e.bytes(block_bytes(r.blocks, psb));
        o.u32(std::uint32_t(e.b.size()));
        o.bytes(e.b);
    }
    // Channel data follows the last record, in the same layer and channel order as the lengths
    // written above.
    for (const auto& r : recs)
        for (const auto& c : r.channels) o.bytes(c.data);
    return o.b;
}

struct File {
    std::uint16_t version = 1;
    std::uint16_t channels = 3;
    std::uint32_t width = 4, height = 2;
    std::uint16_t depth = 8, mode = 3;
    Bytes colour_mode_data;
    Bytes resources;  // the section's bytes
    bool has_layer_section = true;
    std::vector<Record> layers;
    bool merged_alpha = false;
    std::vector<Block> globals;
    Bytes image_data;  // whole section, with its compression code; empty: raw zeros
};

inline void resource(Bytes& section, std::uint16_t id, const Bytes& data,
                     const char* sig = "8BIM") {
    Out o;
    o.key(sig);
    o.u16(id);
    o.u16(0);  // empty name, padded
    o.u32(std::uint32_t(data.size()));
    o.bytes(data);
    // The pad byte is not counted in the stored size: 3 bytes of data store the size 3 and occupy
    // 4.
    if (data.size() & 1) o.u8(0);
    section.insert(section.end(), o.b.begin(), o.b.end());
}

inline Bytes build(const File& f) {
    Out o;
    o.psb = f.version == 2;
    o.key("8BPS");
    o.u16(f.version);
    for (int i = 0; i < 6; ++i) o.u8(0);
    o.u16(f.channels);
    o.u32(f.height);
    o.u32(f.width);
    o.u16(f.depth);
    o.u16(f.mode);
    o.u32(std::uint32_t(f.colour_mode_data.size()));
    o.bytes(f.colour_mode_data);
    o.u32(std::uint32_t(f.resources.size()));
    o.bytes(f.resources);
    if (!f.has_layer_section) {
        o.len(0);
    } else {
        Out s;
        s.psb = o.psb;
        Bytes li = layer_info(f.layers, o.psb, f.merged_alpha);
        // Without layers the stored length is 0, so the two count bytes that layer_info wrote are
        // dropped.
        if (f.layers.empty()) li.clear();
        s.len(li.size());
        s.bytes(li);
        s.u32(0);
        s.bytes(block_bytes(f.globals, o.psb));
        o.len(s.b.size());
        o.bytes(s.b);
    }
    if (f.image_data.empty()) {
        o.u16(0);
        // The cast makes the whole product std::size_t. The default File gives 4 * 2 * 3 * 1 = 24
        // zeros.
        Bytes zeros(std::size_t(f.width) * f.height * f.channels * (f.depth / 8), 0);
        o.bytes(zeros);
    } else {
        o.bytes(f.image_data);
    }
    return o.b;
}

// A layer record with raw RGBA planes of the given samples (one value per channel).
inline Record rgba_layer(const std::string& name, int left, int top, int w, int h, std::uint8_t r,
                         std::uint8_t g, std::uint8_t b, std::uint8_t a) {
    Record rec;
    rec.name = name;
    rec.left = left;
    rec.top = top;
    rec.right = left + w;
    rec.bottom = top + h;
    const std::int16_t ids[4] = {0, 1, 2, -1};
    const std::uint8_t v[4] = {r, g, b, a};
    for (int c = 0; c < 4; ++c)
        rec.channels.push_back({ids[c], raw_plane(Bytes(std::size_t(w) * h, v[c]))});
    return rec;
}

// The result has 4 bytes without a blend key and 12 with one.
inline Bytes section_block(std::uint32_t type, const char* blend = nullptr) {
    Out o;
    o.u32(type);
    if (blend) {
        o.key("8BIM");
        o.key(blend);
    }
    return o.b;
}

}  // namespace psd_test
