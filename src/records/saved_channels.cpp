/*
 * Keeps saved channels in one image resource and converts their pixels to and from zlib data. The
 * block has a 7-byte head (four letters, a byte 1 and a 16-bit count), then for each channel the
 * name length, name, width, height, data length and data, with numbers big-endian.
 * read_saved_channels and saved_channels_block must agree on this layout. Neither looks inside the
 * zlib data, so a channel with damaged data is still listed and fails only in load_saved_channel.
 */
#include "records/saved_channels.h"

#include <zlib.h>

#include <algorithm>

#include "common/utf8.h"
#include "records/layer_extra.h"

namespace records {
namespace {

void put16(std::vector<std::uint8_t>& o, std::uint32_t v) {
    o.push_back(std::uint8_t(v >> 8));
    o.push_back(std::uint8_t(v));
}
void put32(std::vector<std::uint8_t>& o, std::uint32_t v) {
    put16(o, v >> 16);
    put16(o, v & 0xFFFF);
}
std::uint32_t get16(const std::uint8_t* p) {
    // High byte first: the bytes 1 and 2 give 258.
    return std::uint32_t(p[0]) << 8 | p[1];
}
std::uint32_t get32(const std::uint8_t* p) {
    return get16(p) << 16 | get16(p + 2);
}

}  // namespace

std::vector<SavedChannel> read_saved_channels(const std::vector<raster::ImageResource>& resources) {
    auto r = std::find_if(resources.begin(), resources.end(), [](const raster::ImageResource& x) {
        return x.id == kSavedChannelsResource;
    });
    if (r == resources.end() || !r->bytes) return {};
    const auto& b = *r->bytes;
    // The size test must come first, because the letters, the byte after them and the count occupy
    // the first seven bytes.
    if (b.size() < 7 || !std::equal(b.begin(), b.begin() + 4, "ZRCH") || b[4] != 1) return {};
    std::size_t expected = std::min<std::size_t>(get16(&b[5]), kMaxSavedChannels);
    std::vector<SavedChannel> out;
    std::size_t at = 7;
    // `at` never passes the end of the block, so each subtraction gives the bytes left without
    // wrapping. A length is compared with that rest before it is used.
    while (out.size() < expected) {
        if (b.size() - at < 2) break;
        std::size_t name_len = get16(&b[at]);
        at += 2;
        if (b.size() - at < name_len) break;
        std::string name = common::utf8_lossy({reinterpret_cast<const char*>(&b[at]), name_len});
        at += name_len;
        if (b.size() - at < 12) break;
        std::uint32_t w = get32(&b[at]), h = get32(&b[at + 4]), d = get32(&b[at + 8]);
        at += 12;
        if (b.size() - at < d) break;
        // Shortening the name does not disturb the reading position, which has already moved on by
        // the stored length.
        truncate_chars(name, 200);
        out.push_back({std::move(name), w, h,
                       std::vector<std::uint8_t>(b.begin() + long(at), b.begin() + long(at + d))});
        at += d;
    }
    return out;
}

// Channels past the 56th are left out. Data lengths are cut to 32 bits here, so callers must have
// checked them as write_saved_channels does.
std::vector<std::uint8_t> saved_channels_block(const std::vector<SavedChannel>& channels) {
    std::size_t n = std::min(channels.size(), kMaxSavedChannels);
    std::vector<std::uint8_t> o = {'Z', 'R', 'C', 'H', 1};
    put16(o, std::uint32_t(n));
    for (std::size_t i = 0; i < n; ++i) {
        const auto& c = channels[i];
        std::string name = c.name;
        truncate_chars(name, 200);
        put16(o, std::uint32_t(name.size()));
        o.insert(o.end(), name.begin(), name.end());
        put32(o, c.width);
        put32(o, c.height);
        put32(o, std::uint32_t(c.data.size()));
        o.insert(o.end(), c.data.begin(), c.data.end());
    }
    return o;
}

common::Status<> write_saved_channels(raster::Document& doc,
                                      const std::vector<SavedChannel>& channels) {
    // Runs before the old resource is erased, so an error leaves the document as it was. Only
    // channels that would be written are checked.
    for (std::size_t i = 0; i < std::min(channels.size(), kMaxSavedChannels); ++i)
        if (channels[i].data.size() > UINT32_MAX)
            return common::err("a saved channel is too large");
    std::erase_if(doc.kept_resources,
                  [](const raster::ImageResource& r) { return r.id == kSavedChannelsResource; });
    if (channels.empty()) return common::ok();
    doc.kept_resources.push_back(
        {kSavedChannelsResource,
         std::make_shared<const std::vector<std::uint8_t>>(saved_channels_block(channels))});
    return common::ok();
}

SavedChannel make_saved_channel(std::string name, std::uint32_t width, std::uint32_t height,
                                const std::vector<std::uint8_t>& pixels) {
    // compressBound gives the worst-case size for the buffer; compress2 then sets len to the bytes
    // used, and the vector shrinks to that.
    uLongf len = compressBound(uLong(pixels.size()));
    std::vector<std::uint8_t> data(len);
    compress2(data.data(), &len, pixels.data(), uLong(pixels.size()), 6);
    data.resize(len);
    return {std::move(name), width, height, std::move(data)};
}

common::Result<std::vector<std::uint8_t>> load_saved_channel(const SavedChannel& c,
                                                             std::uint32_t width,
                                                             std::uint32_t height) {
    if (c.width != width || c.height != height)
        return common::err("the channel does not fit this picture");
    // Widened before multiplying: 70000 x 70000 is 4.9 billion, which does not fit in 32 bits.
    const std::uint64_t want = std::uint64_t(width) * height;
    std::vector<std::uint8_t> out;
    try {
        out.resize(want);
    } catch (const std::bad_alloc&) {
        return common::err("the channel does not fit in memory");
    }
    z_stream z{};
    if (inflateInit(&z) != Z_OK) return common::err("the channel does not read");
    z.next_in = const_cast<Bytef*>(c.data.data());
    z.avail_in = uInt(std::min<std::size_t>(c.data.size(), UINT32_MAX));
    std::uint64_t done = 0;
    int rc = Z_OK;
    // Inflate in slices of at most 1 GiB: avail_out is 32 bits.
    while (rc == Z_OK && done < want) {
        z.next_out = out.data() + done;
        z.avail_out = uInt(std::min<std::uint64_t>(want - done, 1u << 30));
        rc = inflate(&z, Z_NO_FLUSH);
        // total_out adds up over the calls, so it is also the offset at which the next slice
        // starts.
        done = z.total_out;
    }
    // One more byte of output would mean the data claims more pixels than the picture has.
    std::uint8_t extra = 0;
    // The picture can be full before inflate has seen the end of the stream. This call lets it
    // read the trailer and report Z_STREAM_END; the spare byte is filled only if there is more
    // output.
    if (rc == Z_OK) {
        z.next_out = &extra;
        z.avail_out = 1;
        rc = inflate(&z, Z_FINISH);
        if (z.avail_out == 0) rc = Z_DATA_ERROR;
    }
    inflateEnd(&z);
    // Both tests are needed: a 10 x 10 channel that inflates to 90 bytes ends its stream properly
    // but leaves done short of 100.
    if (rc != Z_STREAM_END || done != want) return common::err("the channel does not read");
    return out;
}

}  // namespace records
