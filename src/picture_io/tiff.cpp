// TIFF through libtiff, read strip by strip or tile by tile at the file's own depth: 8-bit
// samples stay 8-bit, 16-bit stay 16-bit, other integer depths are scaled to 16 bits and
// half, single and double floats become 32-bit floats. libtiff's RGBA reader, which knows only
// 8 bits, is left for the colour spaces read nowhere else (YCbCr without JPEG, CIE Lab, LogLuv).
#include <tiffio.h>

#include <algorithm>
#include <cstdarg>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "picture_io/decode_detail.h"
#include "picture_io/tiff_callbacks.h"
#include "raster/exif.h"
#include "raster/half.h"

namespace picture_io::detail {

namespace {

struct TiffMemory {
    Bytes bytes;
    std::uint64_t pos = 0;
    std::string error;
};

tmsize_t tiff_no_write(thandle_t, void*, tmsize_t) {
    return 0;
}
int tiff_map(thandle_t h, void** base, toff_t* size) {
    auto* m = static_cast<TiffMemory*>(h);
    *base = const_cast<std::uint8_t*>(m->bytes.data());
    *size = m->bytes.size();
    return 1;
}

// libtiff reports its allocation limit only in its message text.
ImageWriteError tiff_failure(const TiffMemory& m, const char* fallback) {
    if (m.error.find("byte limit") != std::string::npos)
        return picture_error_from_codec({CodecError::Kind::limits, m.error});
    return damaged(m.error.empty() ? fallback : m.error);
}

struct TiffCloser {
    TIFF* t;
    ~TiffCloser() {
        if (t) TIFFClose(t);
    }
};

// The most bytes one compressed byte of each scheme can become (deflate's 1032:1, LZW's
// strings of up to about 4000 bytes per 12-bit code, PackBits' 128 from 2); for the others a
// generous bound. A buffer for a strip or tile larger than its data can fill is never taken.
std::uint64_t expansion(std::uint16_t compression) {
    switch (compression) {
        case COMPRESSION_NONE:
            return 1;
        case COMPRESSION_PACKBITS:
            return 64;
        case COMPRESSION_ADOBE_DEFLATE:
        case COMPRESSION_DEFLATE:
            return 1032;
        case COMPRESSION_LZW:
            return 1400;
        default:
            return 65536;
    }
}
constexpr std::uint64_t small_buffer = std::uint64_t(1) << 20;

// How the file's samples are laid out and what the picture makes of them.
struct Shape {
    enum class Colour : std::uint8_t { grey, rgb, palette, cmyk };
    Colour colour = Colour::rgb;
    unsigned colours = 3;  // colour samples in the file
    unsigned spp = 3;      // samples per pixel in the file
    unsigned bits = 8;     // per sample
    bool is_float = false;
    bool alpha = false;       // the sample after the colours
    bool associated = false;  // alpha premultiplied
    bool min_is_white = false;
    SampleDepth depth = SampleDepth::u8;
    const std::uint16_t* map[3] = {};  // palette: red, green, blue, 16-bit
    bool map8 = false;                 // an old palette written with 8-bit values
    unsigned out_colours() const { return colour == Colour::grey ? 1 : 3; }
    unsigned out_channels() const { return out_colours() + (alpha ? 1 : 0); }
    unsigned used() const { return colours + (alpha ? 1 : 0); }  // samples read per pixel
};

// One sample as stored (after libtiff's decoding and byte swapping to the host's order).
std::uint32_t raw_int(const std::uint8_t* row, std::size_t k, unsigned bits) {
    switch (bits) {
        case 8:
            return row[k];
        case 16: {
            std::uint16_t v;
            std::memcpy(&v, row + k * 2, 2);
            return v;
        }
        case 24: {
            const std::uint8_t* p = row + k * 3;
            return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16;
        }
        case 32: {
            std::uint32_t v;
            std::memcpy(&v, row + k * 4, 4);
            return v;
        }
        default:
            break;
    }
    // Other depths are packed with the first sample in the highest bits.
    std::uint64_t bit = std::uint64_t(k) * bits, v = 0;
    for (unsigned left = bits; left > 0;) {
        const unsigned in_byte = 8 - unsigned(bit & 7);
        const unsigned take = std::min(left, in_byte);
        const unsigned byte = row[bit >> 3];
        v = v << take | ((byte >> (in_byte - take)) & ((1u << take) - 1));
        left -= take;
        bit += take;
    }
    return std::uint32_t(v);
}

float raw_float(const std::uint8_t* row, std::size_t k, unsigned bits) {
    if (bits == 16) {
        std::uint16_t v;
        std::memcpy(&v, row + k * 2, 2);
        return raster::half_to_float(v);
    }
    if (bits == 64) {
        double v;
        std::memcpy(&v, row + k * 8, 8);
        return float(v);
    }
    float v;
    std::memcpy(&v, row + k * 4, 4);
    return v;
}

// The rows of one plane (or of all samples, for interleaved files) at one place.
struct Source {
    const std::uint8_t* row = nullptr;
    unsigned samples = 0;  // per pixel in this row
    unsigned first = 0;    // the pixel's sample that comes first here
};

std::uint32_t scale(std::uint32_t v, unsigned bits, std::uint32_t top) {
    if (bits >= 32) return std::uint32_t((std::uint64_t(v) * top + 0x7fffffffu) / 0xffffffffu);
    const std::uint64_t max = (std::uint64_t(1) << bits) - 1;
    if (max == top) return v;
    return std::uint32_t((std::uint64_t(v) * top + max / 2) / max);
}

// Pixel i's colour samples into px[0, colours) and its alpha into px[4], read by `read`;
// samples past the colours and the alpha are never looked at.
template <class V, class Read>
void gather(const Shape& sh, std::span<const Source> sources, std::size_t i, V* px, Read read) {
    const unsigned used = sh.used();
    for (const Source& s : sources)
        for (unsigned k = 0; s.first + k < used && k < s.samples; ++k) {
            const unsigned at = s.first + k;
            if (at < sh.colours)
                px[at] = read(s.row, i * s.samples + k, sh.bits);
            else if (sh.alpha && at == sh.colours)
                px[4] = read(s.row, i * s.samples + k, sh.bits);
        }
}

// Integer samples: palette indices looked up, others brought to the picture's depth, then
// white-is-zero turned, CMYK made RGB and associated alpha divided out.
template <class T>
void convert_int(const Shape& sh, std::span<const Source> sources, std::size_t n, T* out) {
    const std::uint32_t top = sizeof(T) == 1 ? 255 : 65535;
    std::uint32_t px[5];
    const unsigned oc = sh.out_channels();
    for (std::size_t i = 0; i < n; ++i) {
        gather(sh, sources, i, px, raw_int);
        std::uint32_t c[3];
        switch (sh.colour) {
            case Shape::Colour::grey:
                c[0] = scale(px[0], sh.bits, top);
                if (sh.min_is_white) c[0] = top - c[0];
                break;
            case Shape::Colour::rgb:
                for (int k = 0; k < 3; ++k) c[k] = scale(px[k], sh.bits, top);
                break;
            case Shape::Colour::palette:
                for (int k = 0; k < 3; ++k) {
                    const std::uint32_t e = sh.map[k][px[0]];
                    c[k] = sh.map8 ? (top == 255 ? e : e * 257)
                                   : (top == 255 ? (e * 255 + 32767) / 65535 : e);
                }
                break;
            case Shape::Colour::cmyk: {
                const std::uint64_t k = top - scale(px[3], sh.bits, top);
                for (int j = 0; j < 3; ++j)
                    c[j] = std::uint32_t(((top - scale(px[j], sh.bits, top)) * k + top / 2) / top);
                break;
            }
        }
        T* o = out + i * oc;
        const unsigned cc = sh.out_colours();
        if (sh.alpha) {
            const std::uint32_t a = scale(px[4], sh.bits, top);
            if (sh.associated && a != 0 && a != top)
                for (unsigned k = 0; k < cc; ++k)
                    c[k] = std::min<std::uint32_t>(top, (c[k] * top + a / 2) / a);
            o[cc] = T(a);
        }
        for (unsigned k = 0; k < cc; ++k) o[k] = T(c[k]);
    }
}

void convert_float(const Shape& sh, std::span<const Source> sources, std::size_t n, float* out) {
    float px[5] = {};
    const unsigned oc = sh.out_channels(), cc = sh.out_colours();
    for (std::size_t i = 0; i < n; ++i) {
        gather(sh, sources, i, px, raw_float);
        float c[3];
        switch (sh.colour) {
            case Shape::Colour::grey:
                c[0] = sh.min_is_white ? 1.0f - px[0] : px[0];
                break;
            case Shape::Colour::cmyk:
                for (int j = 0; j < 3; ++j) c[j] = (1.0f - px[j]) * (1.0f - px[3]);
                break;
            default:
                for (int j = 0; j < 3; ++j) c[j] = px[j];
                break;
        }
        float* o = out + i * oc;
        if (sh.alpha) {
            const float a = px[4];
            if (sh.associated && a > 0.0f && a != 1.0f)
                for (unsigned k = 0; k < cc; ++k) c[k] /= a;
            o[cc] = a;
        }
        for (unsigned k = 0; k < cc; ++k) o[k] = c[k];
    }
}

// n pixels from the sources into the picture's row at pixel x.
void convert(const Shape& sh, std::span<const Source> sources, std::size_t n, std::uint8_t* row,
             std::size_t x) {
    const std::size_t at = x * sh.out_channels();
    // Interleaved grey or RGB stored at the picture's own depth, straight alpha or none, is
    // most files a camera or a scanner writes: their samples are the picture's as they stand,
    // and the per-sample road above costs more than reading the file.
    const bool as_stored = (sh.colour == Shape::Colour::rgb || sh.colour == Shape::Colour::grey) &&
                           !sh.min_is_white && !sh.is_float && !(sh.alpha && sh.associated) &&
                           ((sh.bits == 8 && sh.depth == SampleDepth::u8) ||
                            (sh.bits == 16 && sh.depth == SampleDepth::u16)) &&
                           sources.size() == 1 && sources[0].first == 0 &&
                           sources[0].samples == sh.spp && sh.used() == sh.out_channels();
    if (as_stored) {
        const std::size_t bytes = sh.bits / 8, keep = sh.used() * bytes, stride = sh.spp * bytes;
        std::uint8_t* o = row + at * bytes;
        const std::uint8_t* s = sources[0].row;
        if (keep == stride) {
            std::memcpy(o, s, n * keep);
        } else {
            for (std::size_t i = 0; i < n; ++i) std::memcpy(o + i * keep, s + i * stride, keep);
        }
        return;
    }
    switch (sh.depth) {
        case SampleDepth::u8:
            convert_int(sh, sources, n, row + at);
            break;
        case SampleDepth::u16:
            convert_int(sh, sources, n, reinterpret_cast<std::uint16_t*>(row) + at);
            break;
        default:
            convert_float(sh, sources, n, reinterpret_cast<float*>(row) + at);
            break;
    }
}

// Bytes of n samples of `bits`, rounded up to whole bytes as TIFF rows are.
std::uint64_t packed_bytes(std::uint64_t n, unsigned bits) {
    return (n * bits + 7) / 8;
}

// A buffer for one strip or tile of `bytes`, when the data stored for it can fill that much.
// Nor one far larger than the picture it is part of (a tile may overhang the picture's edge,
// not dwarf it), nor one beyond the memory limit.
std::uint64_t buffer_cap(const PictureRows& rows, const DecodeLimits& limits) {
    const std::uint64_t picture = std::uint64_t(rows.row_bytes()) * rows.height();
    return std::min(limits.max_decoded_bytes, std::max(small_buffer, picture * 4));
}

common::Status<ImageWriteError> take_buffer(std::vector<std::uint8_t>& buf, std::uint64_t bytes,
                                            std::uint64_t stored, std::uint16_t compression,
                                            std::uint64_t cap) {
    if (buf.size() >= bytes) return common::ok();
    if (bytes > cap)
        return common::err(ImageWriteError::too_large("decoded pixels exceed the memory limit"));
    if (bytes > small_buffer && bytes / expansion(compression) > stored)
        return common::err(damaged("a strip or tile holds less data than its size"));
    try {
        buf.resize(std::size_t(bytes));
    } catch (const std::bad_alloc&) {
        return common::err(out_of_memory());
    }
    return common::ok();
}

// For each group of striles read together (a row of tiles, a band of strips) from `g` on, the
// lowest offset any of them reads from: the bytes below it are past once the groups before `g`
// are read. A strile without data reads nothing. `member(g)` lists a group's striles.
template <class Members>
std::vector<std::uint64_t> lowest_ahead(TIFF* t, std::size_t groups, std::uint64_t file,
                                        Members member) {
    std::vector<std::uint64_t> low(groups + 1, file);
    for (std::size_t g = groups; g-- > 0;) {
        low[g] = low[g + 1];
        member(g, [&](std::uint32_t index) {
            if (TIFFGetStrileByteCount(t, index) > 0)
                low[g] = std::min<std::uint64_t>(low[g], TIFFGetStrileOffset(t, index));
        });
    }
    return low;
}

common::Status<ImageWriteError> read_strips(TIFF* t, TiffMemory& mem, const Shape& sh, bool planar,
                                            std::uint16_t compression, PictureRows& rows,
                                            std::uint64_t cap, SpentPrefix& spent) {
    const std::uint32_t w = rows.width(), h = rows.height();
    if (!planar) {
        const std::uint64_t line = packed_bytes(std::uint64_t(w) * sh.spp, sh.bits);
        if (std::uint64_t(TIFFScanlineSize64(t)) != line)
            return common::err(damaged("unexpected scanline size"));
        // The picture's own row when the file's pixels are already the picture's.
        const bool same = line == rows.row_bytes() && !sh.min_is_white && !sh.associated &&
                          (sh.colour == Shape::Colour::grey || sh.colour == Shape::Colour::rgb) &&
                          sh.spp == sh.used() &&
                          (sh.bits == 8 || sh.bits == 16 || (sh.is_float && sh.bits == 32));
        std::vector<std::uint8_t> native;
        if (!same) LUMARA_TRY(take_buffer(native, line, line, COMPRESSION_NONE, cap));
        const std::uint32_t strips = TIFFNumberOfStrips(t);
        const std::vector<std::uint64_t> ahead =
            lowest_ahead(t, strips, mem.bytes.size(),
                         [](std::size_t s, const auto& each) { each(std::uint32_t(s)); });
        for (std::uint32_t y = 0; y < h; ++y) {
            std::uint8_t* out = rows.row(y);
            if (!out) return common::err(out_of_memory());
            if (TIFFReadScanline(t, same ? out : native.data(), y, 0) < 0)
                return common::err(tiff_failure(mem, "a row could not be read"));
            if (!same) {
                const Source src{native.data(), sh.spp, 0};
                convert(sh, {&src, 1}, w, out, 0);
            }
            if (!rows.done_through(y + 1)) return common::err(out_of_memory());
            // Scanlines are read strip by strip, and a strip once left is not read again.
            if (y + 1 < h) {
                const std::uint32_t next = TIFFComputeStrip(t, y + 1, 0);
                if (next < strips && next != TIFFComputeStrip(t, y, 0)) spent.passed(ahead[next]);
            }
        }
        spent.passed(ahead[strips]);
        return common::ok();
    }
    // Planes one after another in the file: each strip row band is read from every plane.
    std::uint32_t rps = 0;
    TIFFGetFieldDefaulted(t, TIFFTAG_ROWSPERSTRIP, &rps);
    rps = std::clamp<std::uint32_t>(rps, 1, h);
    const std::uint32_t per_plane = TIFFNumberOfStrips(t) / sh.spp;
    if (per_plane < (h + rps - 1) / rps) return common::err(damaged("strips are missing"));
    const std::uint64_t line = packed_bytes(w, sh.bits);
    std::vector<std::uint8_t> planes[5];
    for (std::uint32_t band = 0; band * std::uint64_t(rps) < h; ++band) {
        const std::uint32_t y0 = band * rps, n = std::min(rps, h - y0);
        Source src[5];
        for (unsigned p = 0; p < sh.used(); ++p) {
            const std::uint32_t strip = p * per_plane + band;
            LUMARA_TRY(take_buffer(planes[p], line * n, TIFFGetStrileByteCount(t, strip),
                                   compression, cap));
            if (TIFFReadEncodedStrip(t, strip, planes[p].data(), tmsize_t(line * n)) < 0)
                return common::err(tiff_failure(mem, "a strip could not be read"));
            src[p] = {planes[p].data(), 1, p};
        }
        for (std::uint32_t r = 0; r < n; ++r) {
            std::uint8_t* out = rows.row(y0 + r);
            if (!out) return common::err(out_of_memory());
            Source at[5];
            for (unsigned p = 0; p < sh.used(); ++p) at[p] = {src[p].row + r * line, 1, p};
            convert(sh, {at, sh.used()}, w, out, 0);
        }
        if (!rows.done_through(y0 + n)) return common::err(out_of_memory());
    }
    return common::ok();
}

common::Status<ImageWriteError> read_tiles(TIFF* t, TiffMemory& mem, const Shape& sh, bool planar,
                                           std::uint16_t compression, PictureRows& rows,
                                           std::uint64_t cap, SpentPrefix& spent) {
    const std::uint32_t w = rows.width(), h = rows.height();
    std::uint32_t tw = 0, th = 0;
    TIFFGetField(t, TIFFTAG_TILEWIDTH, &tw);
    TIFFGetField(t, TIFFTAG_TILELENGTH, &th);
    if (tw == 0 || th == 0) return common::err(damaged("a tile has no pixels"));
    const unsigned per_row = planar ? 1 : sh.spp;
    const std::uint64_t line = packed_bytes(std::uint64_t(tw) * per_row, sh.bits);
    if (std::uint64_t(TIFFTileRowSize64(t)) != line)
        return common::err(damaged("unexpected tile row size"));
    const std::uint64_t tile = line * th;
    const unsigned planes = planar ? sh.used() : 1;
    std::vector<std::uint8_t> bufs[5];
    const std::uint64_t file = mem.bytes.size();
    const std::size_t tile_rows = (std::size_t(h) + th - 1) / th;
    const std::vector<std::uint64_t> ahead =
        lowest_ahead(t, tile_rows, file, [&](std::size_t r, const auto& each) {
            for (std::uint32_t x0 = 0; x0 < w; x0 += std::min(tw, w - x0))
                for (unsigned p = 0; p < planes; ++p)
                    each(TIFFComputeTile(t, x0, std::uint32_t(r * th), 0, std::uint16_t(p)));
        });
    for (std::uint32_t y0 = 0; y0 < h; y0 += std::min(th, h - y0)) {
        const std::uint32_t n = std::min(th, h - y0);
        // The picture's rows for this row of tiles are taken as its first tile arrives, so the
        // data the file really holds for the whole row of tiles must be able to fill them.
        std::uint64_t stored = 0;
        for (std::uint32_t x0 = 0; x0 < w; x0 += std::min(tw, w - x0))
            for (unsigned p = 0; p < planes; ++p) {
                const std::uint32_t index = TIFFComputeTile(t, x0, y0, 0, std::uint16_t(p));
                const std::uint64_t at = TIFFGetStrileOffset(t, index);
                if (at < file) stored += std::min(TIFFGetStrileByteCount(t, index), file - at);
            }
        const std::uint64_t need = std::uint64_t(n) * rows.row_bytes();
        if (need > small_buffer && need / expansion(compression) > stored)
            return common::err(damaged("the tiles hold less data than their size"));
        for (std::uint32_t x0 = 0; x0 < w; x0 += std::min(tw, w - x0)) {
            const std::uint32_t m = std::min(tw, w - x0);
            for (unsigned p = 0; p < planes; ++p) {
                const std::uint32_t index = TIFFComputeTile(t, x0, y0, 0, std::uint16_t(p));
                LUMARA_TRY(
                    take_buffer(bufs[p], tile, TIFFGetStrileByteCount(t, index), compression, cap));
                if (TIFFReadEncodedTile(t, index, bufs[p].data(), tmsize_t(tile)) < 0)
                    return common::err(tiff_failure(mem, "a tile could not be read"));
            }
            for (std::uint32_t r = 0; r < n; ++r) {
                std::uint8_t* out = rows.row(y0 + r);
                if (!out) return common::err(out_of_memory());
                Source at[5];
                for (unsigned p = 0; p < planes; ++p)
                    at[p] = {bufs[p].data() + r * line, per_row, planar ? p : 0};
                convert(sh, {at, planes}, m, out, x0);
            }
        }
        if (!rows.done_through(y0 + n)) return common::err(out_of_memory());
        spent.passed(ahead[y0 / th + 1]);
    }
    return common::ok();
}

// The colour spaces only libtiff's RGBA reader knows, a band of rows at a time, as 8-bit grey,
// RGB or either with straight alpha.
common::Status<ImageWriteError> read_rgba(TIFF* t, TiffMemory& mem, bool alpha, PictureRows& rows) {
    char why[1024] = {};
    if (!TIFFRGBAImageOK(t, why)) return common::err(ImageWriteError::unsupported());
    TIFFRGBAImage img;
    if (!TIFFRGBAImageBegin(&img, t, 0, why))
        return common::err(tiff_failure(mem, "the pixels could not be read"));
    struct End {
        TIFFRGBAImage* i;
        ~End() { TIFFRGBAImageEnd(i); }
    } end{&img};
    // Rows as stored; the orientation is applied to the whole picture afterwards.
    img.req_orientation = img.orientation;
    const std::uint32_t w = rows.width(), h = rows.height();
    const std::uint32_t band = std::uint32_t(std::clamp<std::uint64_t>((1u << 20) / w, 1, h));
    std::vector<std::uint32_t> px;
    try {
        px.resize(std::size_t(w) * band);
    } catch (const std::bad_alloc&) {
        return common::err(out_of_memory());
    }
    const unsigned ch = rows.samples_per_pixel();
    for (std::uint32_t y0 = 0; y0 < h; y0 += band) {
        const std::uint32_t n = std::min(band, h - y0);
        img.row_offset = int(y0);
        img.col_offset = 0;
        if (!TIFFRGBAImageGet(&img, px.data(), w, n))
            return common::err(tiff_failure(mem, "the pixels could not be read"));
        for (std::uint32_t r = 0; r < n; ++r) {
            std::uint8_t* out = rows.row(y0 + r);
            if (!out) return common::err(out_of_memory());
            const std::uint32_t* in = px.data() + std::size_t(r) * w;
            for (std::uint32_t x = 0; x < w; ++x) {
                const std::uint32_t v = in[x];
                std::uint8_t p[4] = {std::uint8_t(TIFFGetR(v)), std::uint8_t(TIFFGetG(v)),
                                     std::uint8_t(TIFFGetB(v)), std::uint8_t(TIFFGetA(v))};
                // The RGBA reader premultiplies; the picture keeps straight alpha.
                if (alpha && p[3] != 0 && p[3] != 255)
                    for (int k = 0; k < 3; ++k)
                        p[k] = std::uint8_t(std::min(255, (p[k] * 255 + p[3] / 2) / p[3]));
                std::uint8_t* o = out + std::size_t(x) * ch;
                if (ch <= 2) {
                    o[0] = p[0];
                    if (ch == 2) o[1] = p[3];
                } else {
                    std::memcpy(o, p, ch);
                }
            }
        }
        if (!rows.done_through(y0 + n)) return common::err(out_of_memory());
    }
    return common::ok();
}

}  // namespace

DecodeResult decode_tiff(Bytes bytes, const DecodeLimits& limits, raster::PictureRowSink* sink,
                         const SpentBytes& spent) {
    StopRowsAtEnd stop_rows(sink);
    TiffMemory mem{bytes, 0, {}};
    TIFFOpenOptions* opts = TIFFOpenOptionsAlloc();
    // libtiff's own buffers answer to what the file could fill, as the picture's rows do.
    const std::uint64_t fill = std::max<std::uint64_t>(8ull << 20, bytes.size() * 1032ull);
    TIFFOpenOptionsSetMaxSingleMemAlloc(
        opts, tmsize_t(std::min<std::uint64_t>({limits.max_decoded_bytes, fill, INT64_MAX})));
    TIFFOpenOptionsSetErrorHandlerExtR(opts, tiff_keep_first_error<TiffMemory>, &mem);
    TIFFOpenOptionsSetWarningHandlerExtR(opts, tiff_no_warning, &mem);
    TIFF* t = TIFFClientOpenExt("memory", "r", &mem, tiff_read_state<TiffMemory>, tiff_no_write,
                                tiff_seek_state<TiffMemory>, tiff_close_nothing,
                                tiff_size_state<TiffMemory>, tiff_map, tiff_unmap_nothing, opts);
    TIFFOpenOptionsFree(opts);
    if (!t) return common::err(tiff_failure(mem, "not a TIFF file"));
    TiffCloser closer{t};
    std::uint32_t w = 0, h = 0;
    std::uint16_t spp = 1, bps = 1, photometric = 0, planar = PLANARCONFIG_CONTIG,
                  format = SAMPLEFORMAT_UINT, compression = COMPRESSION_NONE,
                  orientation = ORIENTATION_TOPLEFT, inkset = INKSET_CMYK;
    TIFFGetField(t, TIFFTAG_IMAGEWIDTH, &w);
    TIFFGetField(t, TIFFTAG_IMAGELENGTH, &h);
    TIFFGetFieldDefaulted(t, TIFFTAG_SAMPLESPERPIXEL, &spp);
    TIFFGetFieldDefaulted(t, TIFFTAG_BITSPERSAMPLE, &bps);
    TIFFGetFieldDefaulted(t, TIFFTAG_PLANARCONFIG, &planar);
    TIFFGetFieldDefaulted(t, TIFFTAG_SAMPLEFORMAT, &format);
    TIFFGetFieldDefaulted(t, TIFFTAG_COMPRESSION, &compression);
    TIFFGetFieldDefaulted(t, TIFFTAG_ORIENTATION, &orientation);
    TIFFGetFieldDefaulted(t, TIFFTAG_INKSET, &inkset);
    if (!TIFFGetField(t, TIFFTAG_PHOTOMETRIC, &photometric)) photometric = PHOTOMETRIC_MINISBLACK;
    std::uint16_t extra_n = 0;
    std::uint16_t* extra = nullptr;
    TIFFGetFieldDefaulted(t, TIFFTAG_EXTRASAMPLES, &extra_n, &extra);
    if (extra_n > spp) return common::err(damaged("more extra samples than samples"));
    // JPEG's YCbCr comes out as RGB from the codec itself.
    if (photometric == PHOTOMETRIC_YCBCR && compression == COMPRESSION_JPEG &&
        TIFFSetField(t, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB))
        photometric = PHOTOMETRIC_RGB;

    Shape sh;
    sh.spp = spp;
    sh.bits = bps;
    sh.colours = spp - extra_n;
    sh.alpha = extra_n > 0;
    sh.associated = sh.alpha && extra && extra[0] == EXTRASAMPLE_ASSOCALPHA;
    sh.is_float = format == SAMPLEFORMAT_IEEEFP;
    bool known = true;
    switch (photometric) {
        case PHOTOMETRIC_MINISWHITE:
        case PHOTOMETRIC_MINISBLACK:
            sh.colour = Shape::Colour::grey;
            sh.min_is_white = photometric == PHOTOMETRIC_MINISWHITE;
            known = sh.colours == 1;
            break;
        case PHOTOMETRIC_RGB:
            sh.colour = Shape::Colour::rgb;
            known = sh.colours == 3;
            break;
        case PHOTOMETRIC_PALETTE:
            sh.colour = Shape::Colour::palette;
            known = sh.colours == 1 && !sh.is_float && bps <= 16 &&
                    TIFFGetField(t, TIFFTAG_COLORMAP, &sh.map[0], &sh.map[1], &sh.map[2]);
            break;
        case PHOTOMETRIC_SEPARATED:
            sh.colour = Shape::Colour::cmyk;
            known = sh.colours == 4 && inkset == INKSET_CMYK;
            break;
        default:
            known = false;
            break;
    }
    const bool int_ok =
        (format == SAMPLEFORMAT_UINT || format == SAMPLEFORMAT_VOID) && bps >= 1 && bps <= 32;
    const bool float_ok = sh.is_float && (bps == 16 || bps == 32 || bps == 64);
    const bool direct = known && (int_ok || float_ok) && sh.used() <= 5;
    if (direct) {
        sh.depth = float_ok ? SampleDepth::f32
                   : sh.colour == Shape::Colour::palette
                       ? (bps <= 8 ? SampleDepth::u8 : SampleDepth::u16)
                   : bps <= 8 ? SampleDepth::u8
                              : SampleDepth::u16;
    }
    if (sh.colour == Shape::Colour::palette && direct) {
        // Old writers put 8-bit values in the colour map; libtiff's own reader tells them
        // apart the same way.
        const std::size_t entries = std::size_t(1) << bps;
        sh.map8 = true;
        for (int k = 0; k < 3 && sh.map8; ++k)
            for (std::size_t i = 0; i < entries; ++i)
                if (sh.map[k][i] >= 256) {
                    sh.map8 = false;
                    break;
                }
    }
    const bool grey_out =
        direct ? sh.colour == Shape::Colour::grey
               : (photometric == PHOTOMETRIC_MINISBLACK || photometric == PHOTOMETRIC_MINISWHITE) &&
                     spp - extra_n == 1;
    const raster::ColourMode mode = grey_out ? raster::ColourMode::gray : raster::ColourMode::rgb;
    const SampleDepth depth = direct ? sh.depth : SampleDepth::u8;
    PictureRows rows =
        LUMARA_TRY(PictureRows::start(w, h, mode, std::uint8_t(sh.alpha ? 1 : 0), depth, limits));

    PictureMetadata m;
    std::uint32_t n = 0;
    void* p = nullptr;
    if (TIFFGetField(t, TIFFTAG_ICCPROFILE, &n, &p)) m.icc = block_of(p, n);
    if (TIFFGetField(t, TIFFTAG_XMLPACKET, &n, &p)) m.xmp = block_of(p, n);
    // The count is in the units libtiff stores the tag's values in, whatever type the file
    // gave it; the block is exactly that many of them.
    if (TIFFGetField(t, TIFFTAG_RICHTIFFIPTC, &n, &p)) {
        const TIFFField* f = TIFFFieldWithTag(t, TIFFTAG_RICHTIFFIPTC);
        const int unit = f ? TIFFFieldSetGetSize(f) : 0;
        if (unit > 0) m.iptc = block_of(p, std::size_t(n) * std::size_t(unit));
    }

    // A turned picture is rebuilt from all its rows at the end.
    const bool turned = orientation >= 2 && orientation <= 8;
    if (sink && !turned) rows.feed(sink);
    const bool separate = planar == PLANARCONFIG_SEPARATE && spp > 1;
    if (!direct) {
        LUMARA_TRY(read_rgba(t, mem, sh.alpha, rows));
    } else {
        // The directory and its tags were read when the file was opened; the pixels are read
        // in the file's order of rows, and the bytes below every strip or tile still to come
        // are never read again.
        SpentPrefix passed(bytes, spent);
        if (TIFFIsTiled(t))
            LUMARA_TRY(read_tiles(t, mem, sh, separate, compression, rows, buffer_cap(rows, limits),
                                  passed));
        else
            LUMARA_TRY(read_strips(t, mem, sh, separate, compression, rows,
                                   buffer_cap(rows, limits), passed));
    }
    FlatPicture pic = LUMARA_TRY(std::move(rows).commit());
    if (turned) pic = raster::apply_exif_orientation(std::move(pic), orientation);
    stop_rows.decoded(true);
    return finish_decode(std::move(pic), std::move(m), limits);
}

}  // namespace picture_io::detail
