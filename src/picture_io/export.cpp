/*
 * Turns a FlatPicture into the bytes of a picture file, held in memory from start to end.
 * encode_export_picture is the way in: it turns away what the formats cannot hold and passes the
 * picture to one encoder per kind. The encoders here get plain interleaved samples from
 * codec_samples, which lends the picture's own storage where it already has the wanted form, or
 * from to_interleaved_samples, which converts through float. PNG, TIFF and GIF are written by
 * their libraries through callbacks that append to a byte vector, WebP's bitstream is wrapped in a
 * container built here, and BMP is written byte by byte. A failure in any of these comes back as
 * an ImageWriteError made by encoding_error.
 */
#include "picture_io/export.h"

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstring>
#include <new>
#include <unordered_map>

#include <gif_lib.h>
#include <png.h>
#include <tiffio.h>
#include <webp/encode.h>

#include "picture_io/decode.h"
#include "picture_io/export_detail.h"
#include "picture_io/heic.h"
#include "picture_io/metadata.h"
#include "picture_io/png_callbacks.h"
#include "picture_io/tiff_callbacks.h"

namespace picture_io {

namespace {

using namespace export_detail;

// Only ASCII letters change, so the answer does not depend on the locale.
char lower(char c) {
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

// Only `a` is lowered, so `b` must already be in lower case, as the table in parse_export_format
// is.
bool same_name(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != b[i]) return false;
    return true;
}

bool stored_as_written(const FlatPicture& p, bool sixteen_bit, bool keep_alpha, bool over_white);

}  // namespace

namespace export_detail {

ImageWriteError encoding_error(std::string text) {
    return picture_error_from_codec({CodecError::Kind::encoding, std::move(text)});
}

// A missing block and an empty one both give null, so the encoders write no empty profile or Exif
// chunk. The pointer leads into the shared block and is good only while that block is held.
const Bytes* present(const raster::SharedBlock& b) {
    return b && !b->empty() ? &*b : nullptr;
}

// When the stored form already fits, nothing is copied: `data` points into p.samples and only the
// layout of `owned` is set, so channels() and sixteen_bit() answer the same on both roads. The
// result must therefore not outlive `p`.
CodecSamples codec_samples(const FlatPicture& p, bool sixteen_bit, bool keep_alpha,
                           bool over_white) {
    CodecSamples c;
    if (stored_as_written(p, sixteen_bit, keep_alpha, over_white)) {
        const unsigned ch = (p.mode == ColourMode::gray ? 1 : 3) + (keep_alpha ? 1 : 0);
        static constexpr SampleLayout l8[] = {SampleLayout::grey8, SampleLayout::grey_alpha8,
                                              SampleLayout::rgb8, SampleLayout::rgb_alpha8};
        static constexpr SampleLayout l16[] = {SampleLayout::grey16, SampleLayout::grey_alpha16,
                                               SampleLayout::rgb16, SampleLayout::rgb_alpha16};
        // The channel count, 1 to 4, picks the layout: grey with alpha gives 2, which is entry 1,
        // grey_alpha8 or grey_alpha16.
        c.owned.layout = (sixteen_bit ? l16 : l8)[ch - 1];
        c.data = p.samples.raw_bytes();
        return c;
    }
    c.owned = to_interleaved_samples(p, sixteen_bit, keep_alpha, over_white);
    // Points into the result's own vector. Moving the result keeps that buffer, but a copy would
    // still point at the buffer of the object it was copied from.
    c.data = c.owned.bytes.data();
    return c;
}

}  // namespace export_detail

namespace {

// The put functions write the low byte first whatever the host's order: put32le of 0x00010203
// appends 03 02 01 00.
void put16le(Bytes& o, unsigned v) {
    o.push_back(std::uint8_t(v));
    o.push_back(std::uint8_t(v >> 8));
}
void put32le(Bytes& o, std::uint32_t v) {
    put16le(o, v & 0xffff);
    put16le(o, v >> 16);
}
// The top eight bits are dropped, so the value must be below 2^24.
void put24le(Bytes& o, std::uint32_t v) {
    o.push_back(std::uint8_t(v));
    o.push_back(std::uint8_t(v >> 8));
    o.push_back(std::uint8_t(v >> 16));
}

// An RGB picture is used as it is; only a grey one is copied as RGB.
struct AsRgb {
    // A reference, not a copy: the picture given to as_rgb must outlive this object.
    const FlatPicture& source;
    FlatPicture copy;
    // The answer may be `copy`, which lives inside this object, so samples borrowed through it are
    // gone once the object is.
    operator const FlatPicture&() const { return source.mode == ColourMode::gray ? copy : source; }
};
AsRgb as_rgb(const FlatPicture& p) {
    // The mode is tested here as well because grey_to_rgb_picture returns a full copy of a picture
    // that is not grey.
    return {p, p.mode == ColourMode::gray ? grey_to_rgb_picture(p) : FlatPicture{}};
}

// ---- PNG ----

struct PngOut {
    Bytes bytes;
    // Where an error inside libpng lands; png_write_run sets it before the first call that needs
    // it.
    std::jmp_buf jump;
    std::string error;
};
void png_out_write(png_structp png, png_bytep data, png_size_t n) {
    auto* s = static_cast<PngOut*>(png_get_io_ptr(png));
    s->bytes.insert(s->bytes.end(), data, data + n);
}
// Nothing is buffered, but a function must be given: without one libpng falls back on its own
// flush, which takes the io pointer for a FILE.
void png_out_flush(png_structp) {}

bool png_write_run(PngOut& s, unsigned channels, bool sixteen, std::uint32_t w, std::uint32_t h,
                   const Bytes* icc, const Bytes* exif, std::vector<png_bytep>& rows) {
    png_structp png = png_create_write_struct(
        PNG_LIBPNG_VER_STRING, &s, detail::png_fail_to_state<PngOut>, detail::png_no_warning);
    if (!png) {
        s.error = "out of memory";
        return false;
    }
    png_infop info = png_create_info_struct(png);
    // Reached a second time when libpng fails. `png` and `info` were set before setjmp and are not
    // changed between it and a jump, so both can still be destroyed here. Without an info struct
    // setjmp is not run at all.
    if (!info || setjmp(s.jump)) {
        png_destroy_write_struct(&png, info ? &info : nullptr);
        return false;
    }
    png_set_write_fn(png, &s, png_out_write, png_out_flush);
    // What libpng counts as a benign error becomes a warning instead of ending the write.
    png_set_benign_errors(png, 1);
    // Level 1 is zlib's fastest; with all filters allowed libpng picks one for each row. Both
    // change only size and speed, never the pixels.
    png_set_compression_level(png, 1);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_ALL_FILTERS);
    static constexpr int types[] = {PNG_COLOR_TYPE_GRAY, PNG_COLOR_TYPE_GRAY_ALPHA,
                                    PNG_COLOR_TYPE_RGB, PNG_COLOR_TYPE_RGB_ALPHA};
    png_set_IHDR(png, info, w, h, sixteen ? 16 : 8, types[channels - 1], PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
    // An iCCP chunk must carry a name of at least one character.
    if (icc)
        png_set_iCCP(png, info, "_", PNG_COMPRESSION_TYPE_BASE, icc->data(),
                     png_uint_32(icc->size()));
    if (exif)
        png_set_eXIf_1(png, info, png_uint_32(exif->size()), const_cast<png_bytep>(exif->data()));
    png_write_info(png, info);
    // PNG stores the high byte of a sample first, while the samples come low byte first. The call
    // has to follow png_write_info: libpng notes the swap only once it knows the depth is 16,
    // which it learns when it writes the header.
    if (sixteen) png_set_swap(png);
    png_write_image(png, rows.data());
    // No info here: chunks given before IDAT would be written a second time after it.
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

// Every depth but u8 is written as 16 bits, float included. With extra channels the first one
// becomes the alpha.
EncodeResult encode_png(const FlatPicture& p, const EncodeOptions& o) {
    const CodecSamples in = codec_samples(p, p.samples.depth() != raster::SampleDepth::u8,
                                          p.extra_channels != 0, false);
    std::optional<Bytes> exif;
    if (const Bytes* e = present(o.metadata.exif)) {
        exif = exif_with_every_orientation_reset(*e);
        // eXIf holds the bare TIFF structure.
        if (exif->size() >= 6 && std::memcmp(exif->data(), "Exif\0\0", 6) == 0)
            exif->erase(exif->begin(), exif->begin() + 6);
    }
    std::vector<png_bytep> rows(p.height);
    // Bytes from one row to the next: a 10 pixel wide RGB picture of 16 bits has 10 * 3 * 2 = 60.
    const std::size_t stride = std::size_t(p.width) * in.channels() * (in.sixteen_bit() ? 2 : 1);
    // The rows may lie in the picture's own storage. The cast is only for libpng's signature: it
    // copies each row before it filters or swaps it.
    for (std::uint32_t y = 0; y < p.height; ++y)
        rows[y] = const_cast<png_bytep>(in.data) + y * stride;
    PngOut s;
    if (!png_write_run(s, in.channels(), in.sixteen_bit(), p.width, p.height,
                       present(o.metadata.icc), exif ? &*exif : nullptr, rows))
        return common::err(encoding_error(s.error));
    return std::move(s.bytes);
}

// ---- TIFF ----

struct TiffOut {
    Bytes bytes;
    // Where the next write goes, which is not always the end: libtiff seeks back to fill in the
    // directory's offset once the directory is written.
    std::uint64_t pos = 0;
    std::string error;
};
tmsize_t tout_write(thandle_t h, void* buf, tmsize_t n) {
    auto* m = static_cast<TiffOut*>(h);
    if (n <= 0) return 0;
    // Grows only when the write passes the end. With 100 bytes held, 4 bytes written at 4 replace
    // bytes 4 to 7 and the size stays 100.
    if (m->pos + std::uint64_t(n) > m->bytes.size()) m->bytes.resize(m->pos + std::uint64_t(n));
    std::memcpy(m->bytes.data() + m->pos, buf, std::size_t(n));
    m->pos += std::uint64_t(n);
    return n;
}
int tout_map(thandle_t, void**, toff_t*) {
    // Zero tells libtiff that this stream cannot be mapped into memory.
    return 0;
}

EncodeResult encode_tiff(const FlatPicture& p, const EncodeOptions& o) {
    const CodecSamples in = codec_samples(p, p.samples.depth() != raster::SampleDepth::u8,
                                          p.extra_channels != 0, false);
    TiffOut mem;
    // The handlers are set for this one handle, with `mem` as their data, so encodes running side
    // by side do not mix their messages. libtiff takes what it needs at the open, so the options
    // can be freed straight after it.
    TIFFOpenOptions* opts = TIFFOpenOptionsAlloc();
    TIFFOpenOptionsSetErrorHandlerExtR(opts, detail::tiff_keep_first_error<TiffOut>, &mem);
    TIFFOpenOptionsSetWarningHandlerExtR(opts, detail::tiff_no_warning, &mem);
    // In the mode, "w" starts a new file and "l" makes it little-endian on every host.
    TIFF* t = TIFFClientOpenExt("memory", "wl", &mem, detail::tiff_read_state<TiffOut>, tout_write,
                                detail::tiff_seek_state<TiffOut>, detail::tiff_close_nothing,
                                detail::tiff_size_state<TiffOut>, tout_map,
                                detail::tiff_unmap_nothing, opts);
    TIFFOpenOptionsFree(opts);
    if (!t)
        return common::err(
            encoding_error(mem.error.empty() ? "the TIFF file could not be started" : mem.error));
    const unsigned ch = in.channels();
    const bool grey = ch <= 2;
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, p.width);
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, p.height);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, std::uint16_t(ch));
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, std::uint16_t(in.sixteen_bit() ? 16 : 8));
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, grey ? PHOTOMETRIC_MINISBLACK : PHOTOMETRIC_RGB);
    TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
    TIFFSetField(t, TIFFTAG_SAMPLEFORMAT, SAMPLEFORMAT_UINT);
    // The extra sample has to be declared, or a reader cannot tell what it means. It is
    // unassociated because the colours are not multiplied by the alpha.
    if (ch == 2 || ch == 4) {
        std::uint16_t extra = EXTRASAMPLE_UNASSALPHA;
        TIFFSetField(t, TIFFTAG_EXTRASAMPLES, 1, &extra);
    }
    // One by one without a unit gives no physical size, only square pixels.
    TIFFSetField(t, TIFFTAG_XRESOLUTION, 1.0f);
    TIFFSetField(t, TIFFTAG_YRESOLUTION, 1.0f);
    TIFFSetField(t, TIFFTAG_RESOLUTIONUNIT, RESUNIT_NONE);
    // libtiff works out the default strip from the width, depth, channels and compression, so this
    // comes after those fields.
    TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(t, 0));
    // TIFFSetField is variadic and converts nothing, so the count must be passed as exactly the
    // 32-bit type libtiff reads. The profile is the only metadata a TIFF gets here.
    if (const Bytes* icc = present(o.metadata.icc))
        TIFFSetField(t, TIFFTAG_ICCPROFILE, std::uint32_t(icc->size()), icc->data());
    const std::size_t stride = std::size_t(p.width) * ch * (in.sixteen_bit() ? 2 : 1);
    bool ok = true;
    for (std::uint32_t y = 0; y < p.height && ok; ++y)
        ok = TIFFWriteScanline(t, const_cast<std::uint8_t*>(in.data) + y * stride, y, 0) >= 0;
    // Called even after a failed row, but `&& ok` keeps that failure. Writing the directory here
    // makes its result known, as TIFFClose returns nothing.
    ok = TIFFWriteDirectory(t) && ok;
    // Closing can still write through tout_write, so mem.bytes is taken only afterwards.
    TIFFClose(t);
    if (!ok)
        return common::err(
            encoding_error(mem.error.empty() ? "the TIFF file could not be written" : mem.error));
    return std::move(mem.bytes);
}

// ---- WebP ----

void put_chunk(Bytes& o, const char* tag, const std::uint8_t* data, std::size_t n) {
    // A RIFF chunk: the length field leaves out the padding byte that makes the data even. For 5
    // bytes it says 5, and the chunk takes 8 + 6 = 14 bytes.
    o.insert(o.end(), tag, tag + 4);
    put32le(o, std::uint32_t(n));
    o.insert(o.end(), data, data + n);
    if (n & 1) o.push_back(0);
}
std::uint32_t padded(std::size_t n) {
    return std::uint32_t(n + (n & 1));
}

EncodeResult encode_webp(const FlatPicture& p, const EncodeOptions& o) {
    if (p.width > WEBP_MAX_DIMENSION || p.height > WEBP_MAX_DIMENSION)
        return common::err(encoding_error("WebP pictures are at most 16383 pixels a side"));
    const bool alpha = p.extra_channels != 0;
    // Kept in a named variable because codec_samples may borrow the samples of the RGB copy, which
    // must last until the encoder has run. Samples deeper than 8 bits are narrowed.
    const AsRgb rgb = as_rgb(p);
    const CodecSamples in = codec_samples(rgb, false, alpha, false);
    std::uint8_t* out = nullptr;
    const int stride = int(p.width) * (alpha ? 4 : 3);
    const std::size_t n =
        alpha ? WebPEncodeLosslessRGBA(in.data, int(p.width), int(p.height), stride, &out)
              : WebPEncodeLosslessRGB(in.data, int(p.width), int(p.height), stride, &out);
    // Frees libwebp's buffer on every return below. It takes the pointer by value, so it must be
    // made after the encode call has set `out`.
    struct Free {
        std::uint8_t* p;
        ~Free() { WebPFree(p); }
    } guard{out};
    // On failure the encoder answers 0, so the length test also keeps a null `out` from being
    // read. The file expected is 12 bytes of RIFF header, then the tag at 12, the length at 16 and
    // the data from 20.
    if (n < 20 || std::memcmp(out + 12, "VP8L", 4) != 0)
        return common::err(encoding_error("the WebP encoder failed"));
    // The last byte is widened before its shift: as an int, a value of 0x80 or more moved up by 24
    // would reach the sign bit.
    const std::size_t vp8l =
        std::size_t(out[16]) | out[17] << 8 | out[18] << 16 | std::size_t(out[19]) << 24;
    if (vp8l > n - 20) return common::err(encoding_error("the WebP encoder failed"));
    const std::uint8_t* bits = out + 20;
    const Bytes* icc = present(o.metadata.icc);
    std::optional<Bytes> exif;
    if (const Bytes* e = present(o.metadata.exif)) exif = exif_with_every_orientation_reset(*e);
    Bytes file;
    file.insert(file.end(), {'R', 'I', 'F', 'F'});
    if (!icc && !exif) {
        // The RIFF size counts all that follows it: "WEBP", one chunk header and the padded data.
        // With 101 bytes of data that is 4 + 8 + 102 = 114, in a file of 122 bytes.
        put32le(file, 4 + 8 + padded(vp8l));
        file.insert(file.end(), {'W', 'E', 'B', 'P'});
        put_chunk(file, "VP8L", bits, vp8l);
        return file;
    }
    // The 18 is the VP8X chunk, 8 bytes of header and 10 of content. With 100 bytes of image data
    // and a 5 byte profile the sum is 130 + 8 + 6 = 144. It is kept in 64 bits so that the limit
    // below sees the true size.
    std::uint64_t size = 4 + 18 + 8 + padded(vp8l);
    if (icc) size += 8 + padded(icc->size());
    if (exif) size += 8 + padded(exif->size());
    if (size > 0xfffffffeULL)
        return common::err(encoding_error("the WebP file would be too large"));
    put32le(file, std::uint32_t(size));
    file.insert(file.end(), {'W', 'E', 'B', 'P', 'V', 'P', '8', 'X'});
    put32le(file, 10);
    // The flags must agree with the chunks that follow: 0x20 for the profile, 0x10 for alpha, 0x08
    // for Exif.
    file.push_back(std::uint8_t((icc ? 0x20 : 0) | (alpha ? 0x10 : 0) | (exif ? 0x08 : 0)));
    file.insert(file.end(), {0, 0, 0});
    // The container stores each side less one, so a side of 0 would wrap; encode_export_picture
    // refuses it beforehand.
    put24le(file, p.width - 1);
    put24le(file, p.height - 1);
    // The container format fixes this order: the profile before the image data, Exif after it.
    if (icc) put_chunk(file, "ICCP", icc->data(), icc->size());
    put_chunk(file, "VP8L", bits, vp8l);
    if (exif) put_chunk(file, "EXIF", exif->data(), exif->size());
    return file;
}

// ---- GIF ----

int gif_write(GifFileType* g, const GifByteType* data, int n) {
    // UserData is the vector given to EGifOpen. Answering fewer than n bytes would count as a
    // failed write.
    auto* out = static_cast<Bytes*>(g->UserData);
    out->insert(out->end(), data, data + n);
    return n;
}

EncodeResult encode_gif(const FlatPicture& p) {
    if (p.width > 65535 || p.height > 65535)
        return common::err(encoding_error("GIF pictures are at most 65535 pixels a side"));
    // The RGB copy is a temporary that lasts to the end of this statement, which is enough because
    // the samples are copied out. Alpha is always asked for, so a pixel takes 4 bytes; without
    // extra channels its alpha is 255.
    const InterleavedSamples in = to_interleaved_samples(as_rgb(p), false, true, false);
    const std::size_t pixels = std::size_t(p.width) * p.height;
    // The transparent entry takes a palette slot of its own.
    bool transparent = false;
    std::unordered_map<std::uint32_t, std::uint8_t> exact;
    for (std::size_t i = 0; i < pixels; ++i) {
        const std::uint8_t* px = &in.bytes[i * 4];
        // GIF has no partial transparency: only alpha 0 becomes the transparent entry, and any
        // other pixel is written opaque in its own colour.
        if (px[3] == 0) {
            transparent = true;
            continue;
        }
        // Stops at 257 colours, enough to know that they do not fit, so a photo does not fill the
        // map. The loop runs on to look for transparent pixels.
        if (exact.size() <= 256) exact.emplace(std::uint32_t(px[0]) << 16 | px[1] << 8 | px[2], 0);
    }
    // 256 colours fit alone, but with a transparent pixel they need 257 slots and are quantised.
    const std::size_t slots = exact.size() + (transparent ? 1 : 0);
    std::vector<std::uint8_t> palette, indices(pixels);
    int transparent_index = -1;
    if (slots <= 256) {
        std::vector<std::uint32_t> colours;
        for (auto& [c, _] : exact) colours.push_back(c);
        // The map's own order is unspecified; sorting lets the colours alone decide the palette.
        std::sort(colours.begin(), colours.end());
        for (std::size_t i = 0; i < colours.size(); ++i) {
            exact[colours[i]] = std::uint8_t(i);
            palette.insert(palette.end(),
                           {std::uint8_t(colours[i] >> 16), std::uint8_t(colours[i] >> 8),
                            std::uint8_t(colours[i])});
        }
        if (transparent) transparent_index = int(colours.size());
        for (std::size_t i = 0; i < pixels; ++i) {
            const std::uint8_t* px = &in.bytes[i * 4];
            indices[i] = px[3] == 0 ? std::uint8_t(transparent_index)
                                    : exact[std::uint32_t(px[0]) << 16 | px[1] << 8 | px[2]];
        }
        if (transparent) palette.insert(palette.end(), {0, 0, 0});
    } else {
        std::vector<std::uint8_t> rgb;
        // Only visible pixels reach the quantiser, so hidden colours take no palette entries.
        rgb.reserve(pixels * 3);
        for (std::size_t i = 0; i < pixels; ++i)
            if (in.bytes[i * 4 + 3] != 0)
                rgb.insert(rgb.end(), &in.bytes[i * 4], &in.bytes[i * 4 + 3]);
        const int colours = transparent ? 255 : 256;
        QuantisedPicture q = neuquant(rgb.data(), rgb.size() / 3, colours, 1);
        palette = q.palette;
        if (transparent) {
            // Right only when the quantiser's palette holds exactly the 255 colours asked for,
            // since the entry is appended after them.
            transparent_index = colours;
            palette.insert(palette.end(), {0, 0, 0});
        }
        // `k` moves on only at visible pixels, as q.indices has no entry for the others: visible,
        // clear, visible reads q.indices[0], the transparent index, q.indices[1].
        for (std::size_t i = 0, k = 0; i < pixels; ++i)
            indices[i] =
                in.bytes[i * 4 + 3] == 0 ? std::uint8_t(transparent_index) : q.indices[k++];
    }
    // A GIF colour table has a power of two entries, at least 2. Five colours are 15 bytes, so the
    // table goes 2, 4, 8 and the last three entries are filled with black.
    int table = 2;
    while (table * 3 < int(palette.size())) table *= 2;
    palette.resize(std::size_t(table) * 3, 0);
    std::vector<GifColorType> map(static_cast<std::size_t>(table));
    for (int i = 0; i < table; ++i)
        map[std::size_t(i)] = {palette[std::size_t(i) * 3], palette[std::size_t(i) * 3 + 1],
                               palette[std::size_t(i) * 3 + 2]};
    Bytes out;
    int error = 0;
    GifFileType* g = EGifOpen(&out, gif_write, &error);
    if (!g)
        return common::err(
            encoding_error(GifErrorString(error) ? GifErrorString(error) : "GIF error"));
    // Must come before the screen descriptor, which writes the version; the graphics control
    // extension belongs to GIF89a.
    EGifSetGifVersion(g, true);
    ColorMapObject* cmap = GifMakeMapObject(table, map.data());
    bool ok = cmap && EGifPutScreenDesc(g, int(p.width), int(p.height), 8, 0, cmap) != GIF_ERROR;
    if (ok && transparent) {
        // The 1 switches transparency on, the two zeros are the delay, and the last byte is the
        // palette index. The block applies to the image after it, so it is written first.
        const GifByteType gce[4] = {1, 0, 0, GifByteType(transparent_index)};
        ok = EGifPutExtension(g, GRAPHICS_EXT_FUNC_CODE, 4, gce) != GIF_ERROR;
    }
    ok = ok && EGifPutImageDesc(g, 0, 0, int(p.width), int(p.height), false, nullptr) != GIF_ERROR;
    for (std::uint32_t y = 0; ok && y < p.height; ++y)
        ok = EGifPutLine(g, indices.data() + std::size_t(y) * p.width, int(p.width)) != GIF_ERROR;
    // Read before EGifCloseFile, which frees `g`.
    std::string text =
        ok ? "" : (GifErrorString(g->Error) ? GifErrorString(g->Error) : "GIF error");
    if (cmap) GifFreeMapObject(cmap);
    // Closing writes the trailer, so it runs after a failure too and `out` is complete only now.
    // An earlier error keeps its own text.
    if (EGifCloseFile(g, &error) == GIF_ERROR && ok) {
        ok = false;
        text = GifErrorString(error) ? GifErrorString(error) : "GIF error";
    }
    if (!ok) return common::err(encoding_error(text));
    return out;
}

// ---- BMP ----

EncodeResult encode_bmp(const FlatPicture& p) {
    const bool alpha = p.extra_channels != 0;
    const unsigned bpp = alpha ? 4 : 3;
    // Rows are filled up to a multiple of 4 bytes: 5 pixels of 3 bytes are 15, stored as 16.
    const std::uint64_t row = (std::uint64_t(p.width) * bpp + 3) & ~std::uint64_t(3);
    const std::uint64_t header = 14 + (alpha ? 108 : 40);
    const std::uint64_t data = row * p.height;
    // The header holds the sides as signed and the file size as unsigned 32-bit numbers. For sides
    // that pass the first two tests the 64-bit sum cannot wrap.
    if (p.width > 0x7fffffff || p.height > 0x7fffffff || header + data > 0xffffffffULL)
        return common::err(encoding_error("the picture is too large for a BMP file"));
    const AsRgb rgb = as_rgb(p);
    const CodecSamples in = codec_samples(rgb, false, alpha, false);
    Bytes o;
    o.reserve(std::size_t(header + data));
    o.insert(o.end(), {'B', 'M'});
    put32le(o, std::uint32_t(header + data));
    put32le(o, 0);
    // Where the pixels begin: 14 + 40 = 54, or 14 + 108 = 122 with alpha.
    put32le(o, std::uint32_t(header));
    put32le(o, alpha ? 108 : 40);
    put32le(o, p.width);
    put32le(o, p.height);  // positive: rows bottom-up
    put16le(o, 1);
    put16le(o, bpp * 8);
    put32le(o, alpha ? 3 : 0);  // BI_BITFIELDS with alpha, else BI_RGB
    put32le(o, std::uint32_t(data));
    put32le(o, 0);
    put32le(o, 0);
    put32le(o, 0);
    put32le(o, 0);
    if (alpha) {
        // The masks describe a little-endian 32-bit pixel, so its bytes are blue, green, red,
        // alpha, as the loop below writes them. Four masks, the colour space and 48 zero bytes add
        // 16 + 4 + 48 to the first 40, which makes the 108 announced.
        put32le(o, 0x00ff0000);
        put32le(o, 0x0000ff00);
        put32le(o, 0x000000ff);
        put32le(o, 0xff000000);
        o.insert(o.end(), {'B', 'G', 'R', 's'});  // LCS_sRGB, little-endian
        o.resize(o.size() + 36 + 12, 0);          // endpoints and gamma unused
    }
    // Testing before the decrement lets an unsigned y run from height - 1 down to 0 without
    // wrapping.
    for (std::uint32_t y = p.height; y-- > 0;) {
        const std::uint8_t* src = in.data + std::size_t(y) * p.width * bpp;
        for (std::uint32_t x = 0; x < p.width; ++x, src += bpp) {
            o.insert(o.end(), {src[2], src[1], src[0]});
            if (alpha) o.push_back(src[3]);
        }
        o.resize(o.size() + std::size_t(row - std::uint64_t(p.width) * bpp), 0);
    }
    return o;
}

}  // namespace

// Case does not matter, but the name must come without a dot: "JPG" is found, ".jpg" is not.
std::optional<ExportFormat> parse_export_format(std::string_view name) {
    struct Name {
        std::string_view n;
        ExportFormat f;
    };
    static constexpr Name names[] = {
        {"png", ExportFormat::png},   {"jpg", ExportFormat::jpeg},  {"tif", ExportFormat::tiff},
        {"psd", ExportFormat::psd},   {"gif", ExportFormat::gif},   {"bmp", ExportFormat::bmp},
        {"jpeg", ExportFormat::jpeg}, {"webp", ExportFormat::webp}, {"tiff", ExportFormat::tiff},
        {"heic", ExportFormat::heic}, {"heif", ExportFormat::heic}};
    for (const Name& n : names)
        if (same_name(name, n.n)) return n.f;
    return std::nullopt;
}

// One fixed spelling for each format, and parse_export_format reads each of them back as the same
// format.
std::string_view extension(ExportFormat f) {
    switch (f) {
        case ExportFormat::png:
            return "png";
        case ExportFormat::jpeg:
            return "jpg";
        case ExportFormat::webp:
            return "webp";
        case ExportFormat::tiff:
            return "tif";
        case ExportFormat::psd:
            return "psd";
        case ExportFormat::heic:
            return "heic";
        case ExportFormat::gif:
            return "gif";
        case ExportFormat::bmp:
            return "bmp";
    }
    return "png";
}

std::optional<PictureKind> picture_kind_of(ExportFormat f) {
    switch (f) {
        case ExportFormat::png:
            return PictureKind::png;
        case ExportFormat::jpeg:
            return PictureKind::jpeg;
        case ExportFormat::webp:
            return PictureKind::webp;
        case ExportFormat::tiff:
            return PictureKind::tiff;
        case ExportFormat::psd:
            // encode_export_picture has no branch that writes a PSD, so the caller must handle
            // this format before asking for a kind.
            return std::nullopt;
        case ExportFormat::heic:
            return PictureKind::heif;
        case ExportFormat::gif:
            return PictureKind::gif;
        case ExportFormat::bmp:
            return PictureKind::bmp;
    }
    return std::nullopt;
}

unsigned InterleavedSamples::channels() const {
    switch (layout) {
        case SampleLayout::grey8:
        case SampleLayout::grey16:
            return 1;
        case SampleLayout::grey_alpha8:
        case SampleLayout::grey_alpha16:
            return 2;
        case SampleLayout::rgb8:
        case SampleLayout::rgb16:
            return 3;
        default:
            return 4;
    }
}

bool InterleavedSamples::sixteen_bit() const {
    // Depends on the order of the enum: every 16-bit layout must stand at or after grey16 and
    // every 8-bit one before it.
    return layout >= SampleLayout::grey16;
}

InterleavedSamples to_interleaved_samples(const FlatPicture& p, bool sixteen_bit, bool keep_alpha,
                                          bool over_white) {
    // Every mode but grey is written with its first three channels; CMYK counts 4 here only so
    // that pixels are stepped over correctly.
    const unsigned colour = p.mode == ColourMode::gray ? 1 : p.mode == ColourMode::cmyk ? 4 : 3;
    const unsigned step = colour + p.extra_channels;
    const float scale = sixteen_bit ? 65535.0f : 255.0f;
    const bool composite = over_white && !keep_alpha && p.extra_channels != 0;
    const unsigned out_ch = (colour == 1 ? 1 : 3) + (keep_alpha ? 1 : 0);
    InterleavedSamples s;
    static constexpr SampleLayout l8[] = {SampleLayout::grey8, SampleLayout::grey_alpha8,
                                          SampleLayout::rgb8, SampleLayout::rgb_alpha8};
    static constexpr SampleLayout l16[] = {SampleLayout::grey16, SampleLayout::grey_alpha16,
                                           SampleLayout::rgb16, SampleLayout::rgb_alpha16};
    s.layout = (sixteen_bit ? l16 : l8)[out_ch - 1];
    const std::size_t pixels = std::size_t(p.width) * p.height;
    s.bytes.resize(pixels * out_ch * (sixteen_bit ? 2 : 1));
    // Rounds to the nearest step and clamps: at 8 bits 0.5 gives 127.5 + 0.5 = 128, below zero and
    // NaN give 0, and 1 or more gives 255. The bounds are tested before the cast because casting a
    // float out of range is undefined.
    const auto quant = [scale](float v) -> std::uint32_t {
        if (std::isnan(v)) return 0;
        const float q = v * scale + 0.5f;
        if (!(q > 0.0f)) return 0;
        return q >= scale ? std::uint32_t(scale) : std::uint32_t(q);
    };
    // Stored samples already in the written form are copied as they are (the float road gives
    // the same values for them).
    if (stored_as_written(p, sixteen_bit, keep_alpha, over_white)) {
        std::memcpy(s.bytes.data(), p.samples.raw_bytes(), s.bytes.size());
        return s;
    }
    std::vector<float> row(std::size_t(p.width) * step);
    std::uint8_t* o = s.bytes.data();
    const auto put = [&](std::uint32_t v) {
        if (sixteen_bit) {
            *o++ = std::uint8_t(v);
            *o++ = std::uint8_t(v >> 8);
        } else {
            *o++ = std::uint8_t(v);
        }
    };
    const unsigned written_colour = colour == 1 ? 1 : 3;
    for (std::uint32_t y = 0; y < p.height; ++y) {
        const std::size_t got =
            p.samples.read_f32(std::size_t(y) * p.width * step, row.data(), row.size());
        // If the picture holds fewer samples than its size promises, the rest of the row becomes
        // zero instead of repeating the row before.
        std::fill(row.begin() + std::ptrdiff_t(got), row.end(), 0.0f);
        for (std::uint32_t x = 0; x < p.width; ++x) {
            const float* px = &row[std::size_t(x) * step];
            // The first extra channel is the alpha and any further ones are skipped; a picture
            // without one counts as opaque.
            const float a = p.extra_channels ? px[colour] : 1.0f;
            // Over white, a sample of 0.2 with alpha 0.25 becomes 0.2 * 0.25 + 0.75 = 0.8, written
            // as 204 at 8 bits.
            for (unsigned c = 0; c < written_colour; ++c)
                put(quant(composite ? px[c] * a + (1.0f - a) : px[c]));
            if (keep_alpha) put(quant(a));
        }
    }
    return s;
}

namespace {
// Whether the stored samples can be used byte for byte. The extra channels must match exactly, as
// a spare one would sit between the pixels and a missing alpha has to be written as opaque. The
// exact sample count lets callers copy or lend the whole buffer without a further length check.
bool stored_as_written(const FlatPicture& p, bool sixteen_bit, bool keep_alpha, bool over_white) {
    const raster::SampleDepth want =
        sixteen_bit ? raster::SampleDepth::u16 : raster::SampleDepth::u8;
    const bool composite = over_white && !keep_alpha && p.extra_channels != 0;
    const unsigned ch = (p.mode == ColourMode::gray ? 1 : 3) + (keep_alpha ? 1 : 0);
    return p.samples.depth() == want && (p.mode == ColourMode::gray || p.mode == ColourMode::rgb) &&
           !composite && p.extra_channels == (keep_alpha ? 1 : 0) &&
           p.samples.size() == std::size_t(p.width) * p.height * ch;
}
}  // namespace

FlatPicture grey_to_rgb_picture(const FlatPicture& p) {
    if (p.mode != ColourMode::gray) return p;
    FlatPicture out;
    out.width = p.width;
    out.height = p.height;
    out.extra_channels = p.extra_channels;
    out.mode = ColourMode::rgb;
    const std::size_t pixels = std::size_t(p.width) * p.height;
    // Steps in samples from pixel to pixel: with one extra channel, pixel 2 is read from sample 4
    // and written from sample 8.
    const unsigned in_step = 1u + p.extra_channels, out_step = 3u + p.extra_channels;
    out.samples = raster::SampleBuffer(p.samples.depth(), pixels * out_step);
    for (std::size_t i = 0; i < pixels; ++i) {
        const std::size_t s = i * in_step, d = i * out_step;
        // A buffer shorter than the size promises ends the copy early instead of being read past
        // its end.
        if (s >= p.samples.size()) break;
        const float v = p.samples.get_f32(s);
        out.samples.set_f32(d, v);
        out.samples.set_f32(d + 1, v);
        out.samples.set_f32(d + 2, v);
        // Only the first extra channel is carried over, though the output keeps room for all of
        // them.
        if (p.extra_channels && s + 1 < p.samples.size())
            out.samples.set_f32(d + 3, p.samples.get_f32(s + 1));
    }
    return out;
}

common::Result<std::vector<std::uint8_t>, ImageWriteError> encode_export_picture(
    const FlatPicture& p, PictureKind kind, const EncodeOptions& o) {
    if (kind == PictureKind::radiance_hdr) return common::err(ImageWriteError::unsupported());
    // Leaves before the checks below, so encode_heif receives CMYK, Lab and empty pictures too,
    // and the options are not passed on.
    if (kind == PictureKind::heif) return encode_heif(p);
    if (p.mode == ColourMode::cmyk || p.mode == ColourMode::lab)
        return common::err(
            ImageWriteError::write_failed("convert the image to RGB or grayscale first"));
    // The encoders rely on this: WebP stores each side less one.
    if (p.width == 0 || p.height == 0)
        return common::err(encoding_error("the image has no pixels"));
    switch (kind) {
        case PictureKind::png:
            return encode_png(p, o);
        case PictureKind::jpeg:
            return encode_jpeg(p, o);
        case PictureKind::tiff:
            return encode_tiff(p, o);
        case PictureKind::webp:
            return encode_webp(p, o);
        case PictureKind::gif:
            return encode_gif(p);
        case PictureKind::bmp:
            return encode_bmp(p);
        default:
            break;
    }
    return common::err(ImageWriteError::unsupported());
}

}  // namespace picture_io
