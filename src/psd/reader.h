#pragma once
// The parsed view of a PSD or PSB file: header, sections, layer records with their channels and
// blocks, and the plane decoder. Views point into the caller's bytes, which must outlive them.
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <zlib.h>

#include "common/result.h"
#include "raster/decode_limits.h"
#include "raster/document.h"
#include "raster/flat_picture.h"
#include "raster/picture_error.h"

namespace psd {

using Bytes = std::span<const std::uint8_t>;
using Key = std::array<char, 4>;

// A failed read: an unsupported format (no message), a damaged file or a limit exceeded.
struct ReadError {
    enum class Kind : std::uint8_t { unsupported, damaged, limit };
    Kind kind = Kind::damaged;
    std::string message;

    static ReadError unsupported() { return {Kind::unsupported, {}}; }
    static ReadError damaged(std::string m) { return {Kind::damaged, std::move(m)}; }
    static ReadError limit(std::string m) { return {Kind::limit, std::move(m)}; }
    ReadError() = default;
    ReadError(Kind k, std::string m) : kind(k), message(std::move(m)) {}
    ReadError(const raster::PictureError& e)  // NOLINT: the shared decoders' errors pass through
        : kind(e.kind == raster::PictureError::Kind::limit ? Kind::limit : Kind::damaged),
          message(e.message) {}
    friend bool operator==(const ReadError&, const ReadError&) = default;
};

template <class T>
using ReadResult = common::Result<T, ReadError>;
using ReadStatus = common::Status<ReadError>;

constexpr Key key_of(const char (&s)[5]) {
    return {s[0], s[1], s[2], s[3]};
}

// Big-endian read position over a byte view. A read past the end fails with "the file ends
// early" and leaves the position where it was.
class PsdReader {
  public:
    PsdReader() = default;
    explicit PsdReader(Bytes bytes) : b_(bytes) {}
    std::uint64_t pos() const { return pos_; }
    std::uint64_t size() const { return b_.size(); }
    std::uint64_t remaining() const { return b_.size() - pos_; }
    void set_pos(std::uint64_t p) { pos_ = p <= b_.size() ? p : b_.size(); }
    Bytes bytes() const { return b_; }

    ReadResult<std::uint8_t> read_u8();
    ReadResult<std::uint16_t> read_u16();
    ReadResult<std::uint32_t> read_u32();
    ReadResult<std::uint64_t> read_u64();
    ReadResult<std::int16_t> read_i16();
    ReadResult<std::int32_t> read_i32();
    ReadResult<Key> read_key();
    ReadResult<Bytes> take(std::uint64_t n);
    ReadStatus skip(std::uint64_t n);

  private:
    bool has(std::uint64_t n) const { return n <= b_.size() - pos_; }
    Bytes b_;
    std::uint64_t pos_ = 0;
};

ReadError ends_early();

struct PsdHeader {
    std::uint32_t width = 0, height = 0;
    std::uint16_t channels = 0;
    std::uint16_t depth = 8;
    std::uint16_t mode = 3;  // 1 gray, 3 RGB, 4 CMYK, 8 duotone, 9 Lab
    bool psb = false;
};

struct PsdImageResource {
    std::uint16_t id = 0;
    std::vector<std::uint8_t> name;  // the Pascal string's bytes, undecoded
    Bytes data;
};

struct PsdChannel {
    std::int16_t id = 0;  // 0.. colour, -1 transparency, -2 user mask, -3 real user mask
    std::uint64_t length = 0;
    Bytes data;  // starts with the 2-byte compression code
};

struct PsdBlock {
    Key key{};
    Bytes data;
};

struct PsdMaskInfo {
    std::int32_t top = 0, left = 0, bottom = 0, right = 0;
    std::uint8_t default_colour = 0;
    std::uint8_t flags = 0;
    std::optional<std::uint8_t> density;  // the user mask density parameter, when given
};

struct PsdLayer {
    std::int32_t top = 0, left = 0, bottom = 0, right = 0;
    std::vector<PsdChannel> channels;
    Key blend{};
    std::uint8_t opacity = 255;
    bool clipping = false;
    std::uint8_t flags = 0;
    std::optional<PsdMaskInfo> mask;
    std::optional<PsdMaskInfo> real_mask;
    std::string name;
    std::vector<PsdBlock> blocks;

    const PsdBlock* block(Key key) const;
};

struct PsdFile {
    PsdHeader header;
    Bytes colour_mode_data;
    std::vector<PsdImageResource> resources;
    std::vector<PsdLayer> layers;  // bottom of the stack first
    bool merged_alpha = false;
    std::vector<PsdBlock> global_blocks;
    Bytes image_data;
    raster::DecodeLimits limits{};
    // Told of the bytes of each layer's channels once they are in tiles (see import.h).
    std::function<void(Bytes)> spent;
};

// The reader's entry: the header and every section.
ReadResult<PsdFile> read_psd_header(Bytes file, const raster::DecodeLimits& limits);
ReadResult<std::vector<PsdImageResource>> read_psd_image_resources(Bytes section,
                                                                   std::uint64_t metadata_limit);
ReadResult<std::uint64_t> read_psd_section_length(PsdReader& r, bool psb);
ReadResult<std::vector<std::uint8_t>> read_pascal_string(PsdReader& r, unsigned alignment);
// UTF-16BE to UTF-8; unpaired surrogates become U+FFFD and trailing NULs are dropped.
ReadResult<std::string> read_psd_unicode_string(PsdReader& r, std::uint32_t max_units);
// Resolution (1005), ICC (1039), EXIF (1058, else 1059), XMP (1060), IPTC (1028), each the
// first of its id; blocks longer than the limit are dropped.
raster::PictureMetadata read_psd_resolution(const std::vector<PsdImageResource>& resources,
                                            std::uint64_t metadata_limit);

struct LayerRecords {
    std::vector<PsdLayer> layers;
    bool merged_alpha = false;
};
ReadResult<LayerRecords> read_psd_layer_records(Bytes layer_info, const PsdHeader& header,
                                                const raster::DecodeLimits& limits);
ReadResult<std::vector<PsdBlock>> read_psd_layer_blocks(PsdReader& r, std::uint64_t end, bool psb,
                                                        std::uint64_t largest_block);

// One plane being decoded, a row at a time.
class PsdChannelDecoder {
  public:
    PsdChannelDecoder(const PsdChannelDecoder&) = delete;
    PsdChannelDecoder& operator=(const PsdChannelDecoder&) = delete;
    PsdChannelDecoder(PsdChannelDecoder&& o) noexcept;
    PsdChannelDecoder& operator=(PsdChannelDecoder&&) = delete;
    ~PsdChannelDecoder();

    std::uint64_t row_bytes() const { return width_ * bps_; }
    // Writes the next row into the first row_bytes() bytes of `row`.
    ReadStatus decode_row(std::span<std::uint8_t> row);

    // Raw and PackBits planes can be started at any row; a zip stream only at its first.
    bool can_seek() const { return form_ != Form::zip; }
    // The payload position of each of `rows` (ascending, each at most the height), for a
    // decoder that can seek; a row's position is where its data would start.
    std::vector<std::uint64_t> row_positions(std::span<const std::uint64_t> rows) const;
    // Continues at `row`, whose data starts at `position` (from row_positions).
    void seek(std::uint64_t row, std::uint64_t position) {
        next_ = row;
        pos_ = position;
    }

  private:
    friend ReadResult<PsdChannelDecoder> open_psd_channel(std::uint16_t, Bytes, std::uint64_t,
                                                          std::uint64_t, unsigned, bool);
    friend ReadResult<PsdChannelDecoder> open_psd_rle_plane(Bytes, Bytes, std::uint64_t,
                                                            std::uint64_t, unsigned, bool);
    PsdChannelDecoder() = default;
    enum class Form : std::uint8_t { raw, packbits, zip };
    Form form_ = Form::raw;
    Bytes payload_;
    std::uint64_t pos_ = 0;
    Bytes table_;
    bool psb_ = false;
    bool predict_ = false;
    bool zinit_ = false;
    bool zend_ = false;
    z_stream z_{};
    std::vector<std::uint8_t> in_;  // the 32 KiB inflate input buffer
    std::uint64_t width_ = 0, height_ = 0, next_ = 0;
    unsigned bps_ = 1;
};

// `payload` is the plane's data after its 2-byte code.
ReadResult<PsdChannelDecoder> open_psd_channel(std::uint16_t code, Bytes payload,
                                               std::uint64_t width, std::uint64_t height,
                                               unsigned bytes_per_sample, bool psb);
// A PackBits plane whose row table lies apart from its packed rows (the merged image).
ReadResult<PsdChannelDecoder> open_psd_rle_plane(Bytes table, Bytes packed, std::uint64_t width,
                                                 std::uint64_t height, unsigned bytes_per_sample,
                                                 bool psb);
inline ReadStatus decode_psd_channel(PsdChannelDecoder& d, std::span<std::uint8_t> row) {
    return d.decode_row(row);
}

// The flattened picture of the image data section (colour channels, and transparency when the
// file says so).
ReadResult<raster::FlatPicture> read_psd_merged_image(const PsdFile& file,
                                                      std::uint64_t max_decoded_bytes);

}  // namespace psd
