// Windows and OS/2 bitmaps. The header says where everything is; each stated place and length
// is checked against the bytes before it is read, and the pixels are written row by row in the
// order the file stores them.
#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <vector>

#include "common/byte_order.h"
#include "picture_io/decode_detail.h"
#include "picture_io/own_readers.h"

namespace picture_io::detail {

namespace {

using Colour = std::array<std::uint8_t, 3>;

enum Compression : std::uint32_t {
    rgb = 0,
    rle8 = 1,
    rle4 = 2,
    bitfields = 3,
    alpha_bitfields = 6,
};

std::uint32_t le32(Bytes b, std::size_t at) {
    return common::load_le32(b.data() + at);
}
std::uint16_t le16(Bytes b, std::size_t at) {
    return common::load_le16(b.data() + at);
}

// One channel of a bit-field pixel, scaled to 8 bits; an empty mask reads as 0. Fields of up to
// 16 bits go through a table, so a row costs no division.
struct Field {
    std::uint32_t mask = 0;
    unsigned shift = 0;
    std::uint32_t max = 0;
    std::vector<std::uint8_t> table;
    explicit Field(std::uint32_t m = 0) : mask(m) {
        if (!m) return;
        shift = unsigned(std::countr_zero(m));
        max = m >> shift;
        if (max <= 0xffff) {
            table.resize(std::size_t(max) + 1);
            for (std::uint32_t x = 0; x <= max; ++x) table[x] = scale(x);
        }
    }
    std::uint8_t scale(std::uint64_t x) const { return std::uint8_t((x * 255 + max / 2) / max); }
    std::uint8_t read(std::uint32_t v) const {
        if (!mask) return 0;
        const std::uint32_t x = (v & mask) >> shift;
        return table.empty() ? scale(x) : table[x];
    }
};

struct Header {
    std::uint32_t size = 0;
    std::uint32_t width = 0, height = 0;
    bool top_down = false;
    unsigned bpp = 0;
    std::uint32_t compression = rgb;
    std::array<std::uint32_t, 4> masks{};
    bool alpha = false;
    std::vector<Colour> palette;
    std::size_t data = 0;
};

common::Result<Header, ImageWriteError> read_header(Bytes b, PictureMetadata& m) {
    if (b.size() < 18 || b[0] != 'B' || b[1] != 'M')
        return common::err(damaged("not a bitmap file"));
    Header h;
    h.size = le32(b, 14);
    const std::uint32_t offset = le32(b, 10);
    if (h.size < 12 || h.size > b.size() - 14) return common::err(damaged("the header is cut off"));
    std::uint32_t used = 0;
    std::size_t entry = 4;
    if (h.size == 12) {
        h.width = le16(b, 18);
        h.height = le16(b, 20);
        h.bpp = le16(b, 24);
        entry = 3;
    } else if (h.size >= 16) {
        const auto w = std::int32_t(le32(b, 18)), ht = std::int32_t(le32(b, 22));
        if (w < 0) return common::err(damaged("negative width"));
        h.width = std::uint32_t(w);
        h.top_down = ht < 0;
        h.height = ht < 0 ? std::uint32_t(-std::int64_t(ht)) : std::uint32_t(ht);
        h.bpp = le16(b, 28);
        if (h.size >= 20) h.compression = le32(b, 30);
        if (h.size >= 36) used = le32(b, 46);
    } else {
        return common::err(damaged("the header is cut off"));
    }
    // Windows headers are 40, 52, 56, 108 or 124 bytes; the others are OS/2's, whose codes 3
    // and 4 mean Huffman and 24-bit runs.
    const bool windows = h.size == 12 || h.size == 40 || h.size == 52 || h.size == 56 ||
                         h.size == 108 || h.size == 124;
    std::size_t after = 14 + std::size_t(h.size);
    switch (h.compression) {
        case rgb:
            break;
        case rle8:
            if (h.bpp != 8) return common::err(damaged("run-length data of the wrong depth"));
            break;
        case rle4:
            if (h.bpp != 4) return common::err(damaged("run-length data of the wrong depth"));
            break;
        case bitfields:
        case alpha_bitfields:
            if (!windows) return common::err(ImageWriteError::unsupported());
            if (h.bpp != 16 && h.bpp != 32) return common::err(damaged("bit fields at this depth"));
            break;
        default:
            return common::err(ImageWriteError::unsupported());
    }
    switch (h.bpp) {
        case 1:
        case 2:
        case 4:
        case 8:
        case 16:
        case 24:
        case 32:
            break;
        default:
            return common::err(ImageWriteError::unsupported());
    }

    if (h.bpp == 16) h.masks = {0x7c00, 0x03e0, 0x001f, 0};
    if (h.bpp == 32) h.masks = {0xff0000, 0xff00, 0xff, 0};
    if (h.compression == bitfields || h.compression == alpha_bitfields) {
        const unsigned n = h.compression == alpha_bitfields ? 4 : 3;
        std::size_t at = 14 + 40;
        if (h.size == 40) {
            if (b.size() - after < n * 4) return common::err(damaged("the bit fields are cut off"));
            after += n * 4;
        }
        for (unsigned k = 0; k < 3; ++k) h.masks[k] = le32(b, at + k * 4);
        // A 52-byte header has no alpha field, whatever the compression says.
        if (h.size >= 56 || (h.size == 40 && n == 4)) h.masks[3] = le32(b, at + 12);
    } else if (windows && h.size >= 56 && h.bpp >= 16) {
        // From the 56-byte header on, the alpha mask has a field of its own.
        h.masks[3] = le32(b, 14 + 52);
    }
    h.alpha = h.bpp >= 16 && h.bpp != 24 && h.masks[3] != 0;

    if (h.bpp <= 8) {
        const std::size_t full = std::size_t(1) << h.bpp;
        std::size_t n = used ? std::min<std::size_t>(used, full) : full;
        const std::size_t end = offset > after && offset <= b.size() ? offset : b.size();
        n = std::min(n, (end - std::min(end, after)) / entry);
        h.palette.assign(full, Colour{0, 0, 0});
        for (std::size_t i = 0; i < n; ++i) {
            const std::size_t at = after + i * entry;
            h.palette[i] = {b[at + 2], b[at + 1], b[at]};
        }
        after += n * entry;
    }
    // Some writers leave the offset at 0; the pixels then follow the palette.
    h.data = offset == 0 ? after : offset;
    if (h.data < 14 + std::size_t(h.size) || h.data >= b.size())
        return common::err(damaged("the pixel data lies outside the file"));

    if (h.size == 124 && le32(b, 14 + 56) == 0x4d424544) {  // "MBED": an embedded profile
        const std::uint64_t at = 14 + std::uint64_t(le32(b, 14 + 112)), n = le32(b, 14 + 116);
        if (n > 0 && at <= b.size() && n <= b.size() - at)
            m.icc = std::vector<std::uint8_t>(b.begin() + std::ptrdiff_t(at),
                                              b.begin() + std::ptrdiff_t(at + n));
    }
    return h;
}

// Writes finished rows of palette indices into the picture, in file order.
struct RowSink {
    const Header& h;
    std::uint8_t* out = nullptr;  // null while the data is only being checked
    void put_indices(std::uint32_t file_row, const std::uint8_t* idx) const {
        if (!out) return;
        const std::uint32_t y = h.top_down ? file_row : h.height - 1 - file_row;
        std::uint8_t* o = out + std::size_t(y) * h.width * 3;
        for (std::uint32_t x = 0; x < h.width; ++x, o += 3)
            std::memcpy(o, h.palette[idx[x]].data(), 3);
    }
};

// Runs through the run-length data; with a sink that writes, the rows go into the picture, and
// `passed` (when given) is told how far the reading is.
common::Status<ImageWriteError> run_length(Bytes b, const Header& h, const RowSink& sink,
                                           SpentPrefix* passed = nullptr) {
    const bool four = h.compression == rle4;
    std::vector<std::uint8_t> row(h.width, 0);
    std::size_t p = h.data;
    std::uint32_t r = 0, x = 0;
    const auto next_row = [&] {
        sink.put_indices(r, row.data());
        if (passed) passed->passed(p);
        std::fill(row.begin(), row.end(), 0);
        ++r;
    };
    const auto put = [&](std::uint8_t v) {
        if (x < h.width) row[x] = v;
        ++x;
    };
    while (r < h.height) {
        if (b.size() - p < 2) return common::err(damaged("the file ends early"));
        const std::uint8_t count = b[p], code = b[p + 1];
        p += 2;
        if (count > 0) {
            for (unsigned k = 0; k < count; ++k)
                put(four ? std::uint8_t(k & 1 ? code & 15 : code >> 4) : code);
        } else if (code == 0) {
            next_row();
            x = 0;
        } else if (code == 1) {
            while (r < h.height) next_row();
        } else if (code == 2) {
            if (b.size() - p < 2) return common::err(damaged("the file ends early"));
            x += b[p];
            for (unsigned k = 0; k < b[p + 1] && r < h.height; ++k) next_row();
            p += 2;
        } else {
            std::size_t n = four ? (code + 1u) / 2 : code;
            n += n & 1;  // absolute runs end on a 16-bit boundary
            if (b.size() - p < n) return common::err(damaged("the file ends early"));
            for (unsigned k = 0; k < code; ++k)
                put(four ? std::uint8_t(k & 1 ? b[p + k / 2] & 15 : b[p + k / 2] >> 4) : b[p + k]);
            p += n;
        }
    }
    return common::ok();
}

void unpack_row(const Header& h, const std::uint8_t* src, std::uint8_t* o,
                const std::array<Field, 4>& f) {
    const unsigned ch = h.alpha ? 4 : 3;
    for (std::uint32_t x = 0; x < h.width; ++x, o += ch) {
        switch (h.bpp) {
            case 1:
            case 2:
            case 4:
            case 8: {
                const std::size_t bit = std::size_t(x) * h.bpp;
                const unsigned idx = (src[bit / 8] >> (8 - h.bpp - bit % 8)) & ((1u << h.bpp) - 1);
                std::memcpy(o, h.palette[idx].data(), 3);
                break;
            }
            case 24:
                o[0] = src[x * 3 + 2], o[1] = src[x * 3 + 1], o[2] = src[x * 3];
                break;
            default: {
                const std::uint32_t v =
                    h.bpp == 16 ? common::load_le16(src + x * 2) : common::load_le32(src + x * 4);
                for (unsigned k = 0; k < ch; ++k) o[k] = f[k].read(v);
            }
        }
    }
}

}  // namespace

DecodeResult decode_bmp(Bytes bytes, const DecodeLimits& limits, const SpentBytes& spent) {
    PictureMetadata m;
    const Header h = LUMARA_TRY(read_header(bytes, m));
    const Layout layout = h.alpha ? Layout::rgba8 : Layout::rgb8;
    LUMARA_TRY(check_announced(limits, h.width, h.height, layout_bytes_per_pixel(layout)));
    const bool runs = h.compression == rle8 || h.compression == rle4;
    const std::uint64_t stride = (std::uint64_t(h.width) * h.bpp + 31) / 32 * 4;
    if (runs) {
        LUMARA_TRY(run_length(bytes, h, RowSink{h}));
    } else {
        // The last row's padding may be missing; its pixels may not.
        const std::uint64_t need =
            (std::uint64_t(h.height) - 1) * stride + (std::uint64_t(h.width) * h.bpp + 7) / 8;
        if (need > bytes.size() - h.data) return common::err(damaged("the file ends early"));
    }
    take_metadata_within_limit(m, limits.max_block_bytes);
    raster::FlatPicture pic = LUMARA_TRY(new_picture(h.width, h.height, layout, limits));
    std::uint8_t* out = pic.samples.u8().data();
    // The header, the palette and the profile are copied out by now: only pixels are read on.
    SpentPrefix passed(bytes, spent);
    if (runs) {
        LUMARA_TRY(run_length(bytes, h, RowSink{h, out}, &passed));
    } else {
        const std::array<Field, 4> fields{Field(h.masks[0]), Field(h.masks[1]), Field(h.masks[2]),
                                          Field(h.masks[3])};
        const std::size_t out_stride = std::size_t(h.width) * (h.alpha ? 4 : 3);
        for (std::uint32_t i = 0; i < h.height; ++i) {
            const std::uint32_t y = h.top_down ? i : h.height - 1 - i;
            unpack_row(h, bytes.data() + h.data + i * stride, out + y * out_stride, fields);
            passed.passed(h.data + (i + 1) * stride);
        }
    }
    // Whatever follows the pixels (an end code, a profile copied before) is not read again.
    passed.passed(bytes.size());
    auto s = check_announced(limits, h.width, h.height, 4);
    if (!s.ok()) return common::err(std::move(s).error());
    return finish_decoded_picture(std::move(pic), std::move(m));
}

}  // namespace picture_io::detail
