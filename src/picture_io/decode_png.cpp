// The PNG decoder: libpng reading from memory, the rows of a picture without a turn handed on
// band by band as they are read, an interlaced file's passes woven at the end.
#include <csetjmp>
#include <cstring>
#include <string>

#include <png.h>

#include "common/byte_order.h"
#include "picture_io/decode.h"
#include "picture_io/decode_detail.h"
#include "picture_io/own_readers.h"
#include "picture_io/png_callbacks.h"
#include "raster/picture_tiler.h"

namespace picture_io::detail {

namespace {

struct PngState {
    Bytes bytes;
    std::size_t pos = 0;
    SpentPrefix* spent = nullptr;  // libpng reads the file once, front to back
    std::string error;
    std::jmp_buf jump;
    PictureMetadata metadata;
    Layout layout = Layout::rgba8;
    std::uint32_t width = 0, height = 0;
    bool interlaced = false;
    // The picture's rows, or for an interlaced file each pass's own smaller picture, so that
    // a pass holds only what its data filled.
    PictureRows rows;
    PictureRows passes[7];
    std::vector<std::uint8_t> scratch;  // one full row, where libpng writes a pass's row
    ImageWriteError failure;
    bool failed_ourselves = false;
    // Where the rows of a picture without a turn go band by band, when the caller has a place.
    raster::PictureRowSink* sink = nullptr;
    bool exif_after_data = false;
};

void png_read_mem(png_structp png, png_bytep out, png_size_t n) {
    auto* s = static_cast<PngState*>(png_get_io_ptr(png));
    if (s->bytes.size() - s->pos < n) png_error(png, "unexpected end of the file");
    std::memcpy(out, s->bytes.data() + s->pos, n);
    s->pos += n;
    if (s->spent) s->spent->passed(s->pos);
}

void png_take_text(png_structp png, png_infop info, PngState& s) {
    png_textp text = nullptr;
    int n = 0;
    if (png_get_text(png, info, &text, &n) > 0)
        for (int i = 0; i < n; ++i)
            if (text[i].key && std::strcmp(text[i].key, "XML:com.adobe.xmp") == 0 &&
                !s.metadata.xmp) {
                std::size_t len =
                    text[i].compression >= 1 ? text[i].itxt_length : text[i].text_length;
                s.metadata.xmp = block_of(text[i].text, len);
            }
    png_uint_32 exif_n = 0;
    png_bytep exif = nullptr;
    if (!s.metadata.exif && png_get_eXIf_1(png, info, &exif_n, &exif))
        s.metadata.exif = exif_block(exif, exif_n);
}

// The size checks and the empty row stores; no sample memory is taken yet. Kept out of
// png_run so that no value with a destructor lives across libpng's longjmp.
bool png_prepare(PngState& s, std::uint32_t w, std::uint32_t h, std::size_t row_bytes,
                 const DecodeLimits& limits) {
    const auto fail = [&](ImageWriteError e) {
        s.failure = std::move(e);
        s.failed_ourselves = true;
        return false;
    };
    auto rows = PictureRows::start(w, h, s.layout, limits);
    if (!rows.ok()) return fail(std::move(rows).error());
    if (!s.interlaced) {
        s.rows = std::move(rows).value();
        return true;
    }
    for (int p = 0; p < 7; ++p) {
        const std::uint32_t pw = PNG_PASS_COLS(w, p), ph = PNG_PASS_ROWS(h, p);
        if (pw == 0 || ph == 0) continue;
        auto pass = PictureRows::start(pw, ph, s.layout, limits);
        if (!pass.ok()) return fail(std::move(pass).error());
        s.passes[p] = std::move(pass).value();
        s.passes[p].keep_in_bands();
    }
    try {
        s.scratch.resize(row_bytes);
    } catch (const std::bad_alloc&) {
        return fail(out_of_memory());
    }
    return true;
}

// Separate from the C++ caller so that longjmp skips no destructor.
bool png_run(PngState& s, const DecodeLimits& limits) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &s, png_fail_to_state<PngState>,
                                             png_no_warning);
    if (!png) {
        s.error = "out of memory";
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (!info || setjmp(s.jump)) {
        png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
        return false;
    }
    png_set_read_fn(png, &s, png_read_mem);
    png_set_user_limits(png, 0x7fffffff, 0x7fffffff);
    png_set_chunk_malloc_max(
        png, png_alloc_size_t(std::min<std::uint64_t>(limits.max_decoded_bytes, PNG_SIZE_MAX)));
    png_read_info(png, info);
    const int colour = png_get_color_type(png, info);
    const int depth = png_get_bit_depth(png, info);
    if (colour == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (colour == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
    if (depth == 16) png_set_swap(png);
    // Interlaced passes are read as the small pictures they are and woven together at the
    // end: libpng's own weaving needs every row of the picture from the first pass on.
    s.interlaced = png_get_interlace_type(png, info) != PNG_INTERLACE_NONE;
    png_read_update_info(png, info);
    const unsigned channels = png_get_channels(png, info);
    const bool sixteen = png_get_bit_depth(png, info) == 16;
    static constexpr Layout l8[] = {Layout::grey8, Layout::grey_alpha8, Layout::rgb8,
                                    Layout::rgba8};
    static constexpr Layout l16[] = {Layout::grey16, Layout::grey_alpha16, Layout::rgb16,
                                     Layout::rgba16};
    if (channels < 1 || channels > 4) png_error(png, "unexpected channel count");
    s.layout = sixteen ? l16[channels - 1] : l8[channels - 1];
    const std::uint32_t w = png_get_image_width(png, info), h = png_get_image_height(png, info);
    s.width = w;
    s.height = h;
    if (!png_prepare(s, w, h, png_get_rowbytes(png, info), limits)) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_charp name = nullptr;
    int compression = 0;
    png_bytep profile = nullptr;
    png_uint_32 profile_n = 0;
    if (png_get_iCCP(png, info, &name, &compression, &profile, &profile_n))
        s.metadata.icc = block_of(profile, profile_n);
    png_take_text(png, info, s);
    if (!s.interlaced) {
        // An interlaced picture is only whole at the last pass, and a turn asked for after the
        // image data is only known once every row is read: those stay in one picture.
        if (s.sink && !s.exif_after_data && !turns(s.metadata)) s.rows.feed(s.sink);
        for (std::uint32_t y = 0; y < h; ++y) {
            std::uint8_t* row = s.rows.row(y);
            if (!row) {
                s.failure = out_of_memory();
                s.failed_ourselves = true;
                png_destroy_read_struct(&png, &info, nullptr);
                return false;
            }
            png_read_row(png, row, nullptr);
            if (!s.rows.done_through(y + 1)) {
                s.failure = out_of_memory();
                s.failed_ourselves = true;
                png_destroy_read_struct(&png, &info, nullptr);
                return false;
            }
        }
    } else {
        for (int p = 0; p < 7; ++p) {
            PictureRows& pass = s.passes[p];
            for (std::uint32_t r = 0; r < pass.height(); ++r) {
                png_read_row(png, s.scratch.data(), nullptr);
                std::uint8_t* row = pass.row(r);
                if (!row) {
                    s.failure = out_of_memory();
                    s.failed_ourselves = true;
                    png_destroy_read_struct(&png, &info, nullptr);
                    return false;
                }
                std::memcpy(row, s.scratch.data(), pass.row_bytes());
            }
        }
    }
    png_read_end(png, info);
    png_take_text(png, info, s);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

// Weaves the seven passes into the picture top to bottom, giving back each pass's rows once
// the picture is past them.
common::Result<FlatPicture, ImageWriteError> png_weave_passes(PngState& s,
                                                              const DecodeLimits& limits) {
    const std::uint32_t width = s.width, height = s.height;
    PictureRows out = LUMARA_TRY(PictureRows::start(width, height, s.layout, limits));
    const std::size_t bpp = layout_bytes_per_pixel(s.layout);
    for (std::uint32_t y = 0; y < height; ++y) {
        std::uint8_t* o = out.row(y);
        if (!o) return common::err(out_of_memory());
        for (int p = 0; p < 7; ++p) {
            PictureRows& pass = s.passes[p];
            if (!pass.height() || !PNG_ROW_IN_INTERLACE_PASS(y, p)) continue;
            const std::uint32_t r = (y - PNG_PASS_START_ROW(p)) >> PNG_PASS_ROW_SHIFT(p);
            const std::uint8_t* src = pass.row(r);
            if (!src) return common::err(out_of_memory());
            const std::size_t step = bpp << PNG_PASS_COL_SHIFT(p);
            std::uint8_t* d = o + PNG_PASS_START_COL(p) * bpp;
            for (std::uint32_t i = 0; i < pass.width(); ++i, d += step, src += bpp)
                std::memcpy(d, src, bpp);
            pass.release_above(r + 1);
        }
    }
    return std::move(out).commit();
}

// Whether every chunk up to the end one fits in the bytes. libpng allocates a chunk at its
// stated length before reading it and lets a length past its own limit through as a warning; a
// chunk longer than the rest of the file would fail at its read anyway.
bool png_chunks_fit(Bytes bytes) {
    std::size_t at = 8;
    while (bytes.size() - at >= 8) {
        const std::uint32_t length = common::load_be32(bytes.data() + at);
        if (length > bytes.size() - at - 8 || bytes.size() - at - 8 - length < 4) return false;
        if (std::memcmp(bytes.data() + at + 4, "IEND", 4) == 0) return true;
        at += 12 + std::size_t(length);
    }
    return true;
}

// Whether an eXIf chunk comes after the first image data chunk.
bool png_exif_after_data(Bytes bytes) {
    bool data = false;
    for (std::size_t at = 8; bytes.size() - at >= 12;) {
        const std::uint32_t length = common::load_be32(bytes.data() + at);
        const std::uint8_t* type = bytes.data() + at + 4;
        if (std::memcmp(type, "IDAT", 4) == 0) data = true;
        if (std::memcmp(type, "eXIf", 4) == 0 && data) return true;
        if (std::memcmp(type, "IEND", 4) == 0 || length > bytes.size() - at - 12) break;
        at += 12 + std::size_t(length);
    }
    return false;
}

}  // namespace

DecodeResult decode_png(Bytes bytes, const DecodeLimits& limits, raster::PictureRowSink* rows,
                        const SpentBytes& spent) {
    // libpng refuses a zero side with a text of its own; the size check speaks first.
    if (bytes.size() >= 24 && std::memcmp(bytes.data() + 12, "IHDR", 4) == 0) {
        if (common::load_be32(bytes.data() + 16) == 0 || common::load_be32(bytes.data() + 20) == 0)
            return common::err(ImageWriteError::damaged("the image has no pixels"));
    }
    if (bytes.size() >= 8 && !png_chunks_fit(bytes))
        return common::err(ImageWriteError::damaged("a chunk is longer than the file"));
    StopRowsAtEnd stop_rows(rows);
    PngState s;
    s.bytes = bytes;
    s.sink = rows;
    s.exif_after_data = bytes.size() >= 8 && png_exif_after_data(bytes);
    // Told only once the chunks above were looked over.
    SpentPrefix passed(bytes, spent);
    s.spent = &passed;
    if (!png_run(s, limits)) {
        if (s.failed_ourselves) return common::err(std::move(s.failure));
        return common::err(damaged(s.error));
    }
    FlatPicture picture =
        LUMARA_TRY(s.interlaced ? png_weave_passes(s, limits) : std::move(s.rows).commit());
    stop_rows.decoded(true);
    return finish_decode(std::move(picture), std::move(s.metadata), limits);
}

}  // namespace picture_io::detail
