#include "picture_io/decode.h"

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <new>
#include <string>

#include <jpeglib.h>
#include <png.h>
#include <webp/decode.h>
#include <webp/demux.h>

// After jpeglib.h, which it needs.
#include <jerror.h>

#include "common/byte_order.h"
#include "picture_io/decode_detail.h"
#include "picture_io/own_readers.h"
#include "raster/picture_tiler.h"

namespace picture_io {

using detail::Layout;
using raster::FlatPicture;
using raster::SampleDepth;

namespace detail {

unsigned layout_channels(Layout l) {
    switch (l) {
        case Layout::grey8:
        case Layout::grey16:
            return 1;
        case Layout::grey_alpha8:
        case Layout::grey_alpha16:
            return 2;
        case Layout::rgb8:
        case Layout::rgb16:
        case Layout::rgb_f32:
            return 3;
        default:
            return 4;
    }
}

SampleDepth layout_depth(Layout l) {
    switch (l) {
        case Layout::grey8:
        case Layout::grey_alpha8:
        case Layout::rgb8:
        case Layout::rgba8:
            return SampleDepth::u8;
        case Layout::rgb_f32:
        case Layout::rgba_f32:
            return SampleDepth::f32;
        default:
            return SampleDepth::u16;
    }
}

common::Status<ImageWriteError> check_announced(const DecodeLimits& limits, std::uint32_t width,
                                                std::uint32_t height,
                                                std::uint64_t bytes_per_pixel) {
    auto s = raster::check_decode_limits(limits, width, height, bytes_per_pixel);
    if (s.ok()) return common::ok();
    const raster::PictureError& e = s.error();
    if (e.kind == raster::PictureError::Kind::damaged)
        return common::err(ImageWriteError::damaged(e.message));
    return common::err(ImageWriteError::too_large(e.message));
}

common::Result<FlatPicture, ImageWriteError> new_picture(std::uint32_t width, std::uint32_t height,
                                                         Layout layout,
                                                         const DecodeLimits& limits) {
    const unsigned ch = layout_channels(layout);
    FlatPicture p;
    try {
        auto buf = raster::SampleBuffer::new_zeroed(
            layout_depth(layout), std::uint64_t(width) * height * ch, limits.max_decoded_bytes);
        if (!buf.ok()) return common::err(ImageWriteError::too_large(buf.error().message));
        p.samples = std::move(buf).value();
    } catch (const std::bad_alloc&) {
        return common::err(out_of_memory());
    }
    p.width = width;
    p.height = height;
    p.mode = ch >= 3 ? raster::ColourMode::rgb : raster::ColourMode::gray;
    p.extra_channels = (ch == 2 || ch == 4) ? 1 : 0;
    return p;
}

common::Result<DecodedPicture, ImageWriteError> finish_decode(FlatPicture p, PictureMetadata m,
                                                              const DecodeLimits& limits) {
    auto s = check_announced(limits, p.width, p.height, 4);
    if (!s.ok()) return common::err(std::move(s).error());
    take_metadata_within_limit(m, limits.max_block_bytes);
    return finish_decoded_picture(std::move(p), std::move(m));
}

std::optional<std::vector<std::uint8_t>> block_of(const void* p, std::size_t n) {
    if (!p || n == 0) return std::nullopt;
    auto b = static_cast<const std::uint8_t*>(p);
    return std::vector<std::uint8_t>(b, b + n);
}

// Cuts a leading "Exif\0\0" so every road keeps the bare TIFF structure.
std::optional<std::vector<std::uint8_t>> exif_block(const std::uint8_t* p, std::size_t n) {
    if (n >= 6 && std::memcmp(p, "Exif\0\0", 6) == 0) {
        p += 6;
        n -= 6;
    }
    return block_of(p, n);
}

ImageWriteError damaged(std::string text) {
    return picture_error_from_codec({CodecError::Kind::decoding, std::move(text)});
}

bool turns(const PictureMetadata& m) {
    if (!m.exif) return false;
    const auto turn = exif_orientation(*m.exif);
    return turn && *turn >= 2 && *turn <= 8;
}
}  // namespace detail

namespace {

using detail::Block;
using detail::block_of;
using detail::Bytes;
using detail::damaged;
using detail::DecodeResult;
using detail::exif_block;

DecodeResult finish(FlatPicture p, PictureMetadata m, const DecodeLimits& limits) {
    return detail::finish_decode(std::move(p), std::move(m), limits);
}

// ---- JPEG ----

struct JpegError {
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
    bool in_scans = false;                // the header was read: what follows is scan data
    const std::uint8_t* bytes = nullptr;  // the whole file, which the source reads from
    char text[JMSG_LENGTH_MAX] = {};
};

void jpeg_fail(j_common_ptr c) {
    auto* e = reinterpret_cast<JpegError*>(c->err);
    (*c->err->format_message)(c, e->text);
    std::longjmp(e->jump, 1);
}
// libjpeg only warns where the scan data is damaged (the file ends early, a code that means
// nothing, a marker inside the data, bytes left over where a scan should have ended) and makes
// up the rest of the picture: such a file is refused like any other damage, not shown as a
// grey half picture. Bytes between the segments before the first scan change no pixel and
// are passed over, as are an odd colour transform or profile. So are zero bytes that pad the
// file before its end marker: they are only looked for once the last scan has decoded to its
// end (a scan cut short runs into the marker while it still wants data, the hit-marker
// warning), while the rest of a scan that ended early is data, not zeros.
bool zeros_before_end_marker(j_common_ptr c, const JpegError& e) {
    if (c->err->msg_parm.i[1] != JPEG_EOI || !e.bytes) return false;
    // The source stands on the marker's first byte, right after the bytes passed over.
    const auto* d = reinterpret_cast<j_decompress_ptr>(c);
    const std::size_t at = std::size_t(d->src->next_input_byte - e.bytes);
    const auto passed = std::size_t(c->err->msg_parm.i[0]);
    if (passed > at) return false;
    return std::all_of(e.bytes + (at - passed), e.bytes + at,
                       [](std::uint8_t b) { return b == 0; });
}

void jpeg_warning(j_common_ptr c, int level) {
    if (level >= 0) return;  // trace output
    auto* e = reinterpret_cast<JpegError*>(c->err);
    switch (c->err->msg_code) {
        case JWRN_EXTRANEOUS_DATA:
            if (e->in_scans && !zeros_before_end_marker(c, *e)) jpeg_fail(c);
            break;
        case JWRN_JPEG_EOF:
        case JWRN_HIT_MARKER:
        case JWRN_MUST_RESYNC:
        case JWRN_HUFF_BAD_CODE:
        case JWRN_ARITH_BAD_CODE:
        case JWRN_NOT_SEQUENTIAL:
        case JWRN_BOGUS_PROGRESSION:
            jpeg_fail(c);
            break;
        default:
            break;
    }
}

struct JpegState {
    Bytes bytes;
    detail::SpentPrefix* spent = nullptr;
    // Where the rows of a picture without a turn go band by band, when the caller has a place.
    raster::PictureRowSink* sink = nullptr;
    detail::PictureRows rows;
    PictureMetadata metadata;
    ImageWriteError failure;
    bool failed_ourselves = false;
    std::vector<std::uint8_t> cmyk_row;
    std::string error;
};

// The IPTC record inside a Photoshop APP13 segment (image resource 0x0404).
Block iptc_from_app13(const std::uint8_t* p, std::size_t n) {
    static constexpr char sig[] = "Photoshop 3.0";
    if (n < sizeof sig || std::memcmp(p, sig, sizeof sig) != 0) return std::nullopt;
    std::size_t at = sizeof sig;
    while (at + 12 <= n && std::memcmp(p + at, "8BIM", 4) == 0) {
        const unsigned id = p[at + 4] << 8 | p[at + 5];
        std::size_t name = p[at + 6];
        std::size_t pos = at + 6 + ((name + 2) & ~std::size_t(1));
        if (pos + 4 > n) break;
        const std::size_t len =
            std::size_t(p[pos]) << 24 | p[pos + 1] << 16 | p[pos + 2] << 8 | p[pos + 3];
        pos += 4;
        if (len > n - pos) break;
        if (id == 0x0404) return block_of(p + pos, len);
        at = pos + len + (len & 1);
    }
    return std::nullopt;
}

// The empty row store, fed band by band to the sink unless the picture turns; no sample memory
// is taken yet. Kept out of jpeg_run so that no value with a destructor lives across libjpeg's
// longjmp.
bool jpeg_prepare(JpegState& s, std::uint32_t w, std::uint32_t h, Layout layout,
                  const DecodeLimits& limits) {
    auto rows = detail::PictureRows::start(w, h, layout, limits);
    if (!rows.ok()) {
        s.failure = std::move(rows).error();
        s.failed_ourselves = true;
        return false;
    }
    s.rows = std::move(rows).value();
    // A turned picture is rebuilt after the decode: its rows are not final before that.
    if (s.sink && !detail::turns(s.metadata)) s.rows.feed(s.sink);
    return true;
}

bool jpeg_run(JpegState& s, const DecodeLimits& limits) {
    jpeg_decompress_struct c;
    JpegError err;
    c.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = jpeg_fail;
    err.mgr.emit_message = jpeg_warning;
    jpeg_create_decompress(&c);
    if (setjmp(err.jump)) {
        s.error = err.text;
        jpeg_destroy_decompress(&c);
        return false;
    }
    c.mem->max_memory_to_use =
        long(std::min<std::uint64_t>(limits.max_decoded_bytes, 0x7fffffffffffffffULL));
    jpeg_mem_src(&c, s.bytes.data(), static_cast<unsigned long>(s.bytes.size()));
    err.bytes = s.bytes.data();
    jpeg_save_markers(&c, JPEG_APP0 + 1, 0xffff);
    jpeg_save_markers(&c, JPEG_APP0 + 2, 0xffff);
    jpeg_save_markers(&c, JPEG_APP0 + 13, 0xffff);
    jpeg_read_header(&c, TRUE);
    err.in_scans = true;
    const bool cmyk = c.jpeg_color_space == JCS_CMYK || c.jpeg_color_space == JCS_YCCK;
    const bool grey = c.num_components == 1;
    c.out_color_space = cmyk ? JCS_CMYK : grey ? JCS_GRAYSCALE : JCS_RGB;
    const Layout layout = grey ? Layout::grey8 : Layout::rgb8;
    auto checked = detail::check_announced(limits, c.image_width, c.image_height,
                                           detail::layout_bytes_per_pixel(layout));
    if (!checked.ok()) {
        s.failure = std::move(checked).error();
        s.failed_ourselves = true;
        jpeg_destroy_decompress(&c);
        return false;
    }
    for (jpeg_saved_marker_ptr m = c.marker_list; m; m = m->next) {
        if (m->marker == JPEG_APP0 + 1 && m->data_length >= 6 &&
            std::memcmp(m->data, "Exif\0\0", 6) == 0 && !s.metadata.exif)
            s.metadata.exif = exif_block(m->data, m->data_length);
        static constexpr char xmp_sig[] = "http://ns.adobe.com/xap/1.0/";
        if (m->marker == JPEG_APP0 + 1 && m->data_length >= sizeof xmp_sig &&
            std::memcmp(m->data, xmp_sig, sizeof xmp_sig) == 0 && !s.metadata.xmp)
            s.metadata.xmp = block_of(m->data + sizeof xmp_sig, m->data_length - sizeof xmp_sig);
        if (m->marker == JPEG_APP0 + 13 && !s.metadata.iptc)
            s.metadata.iptc = iptc_from_app13(m->data, m->data_length);
    }
    JOCTET* icc = nullptr;
    unsigned icc_n = 0;
    if (jpeg_read_icc_profile(&c, &icc, &icc_n)) {
        s.metadata.icc = block_of(icc, icc_n);
        std::free(icc);
    }
    if (!jpeg_prepare(s, c.image_width, c.image_height, layout, limits)) {
        jpeg_destroy_decompress(&c);
        return false;
    }
    jpeg_start_decompress(&c);
    if (cmyk) s.cmyk_row.resize(std::size_t(c.output_width) * 4);
    // Adobe writes CMYK inverted; a plain CMYK file holds ink amounts.
    const bool inverted = c.saw_Adobe_marker;
    const auto no_memory = [&] {
        s.failure = detail::out_of_memory();
        s.failed_ourselves = true;
        jpeg_destroy_decompress(&c);
        return false;
    };
    while (c.output_scanline < c.output_height) {
        const JDIMENSION y = c.output_scanline;
        std::uint8_t* row = s.rows.row(y);
        if (!row) return no_memory();
        JSAMPROW target = cmyk ? s.cmyk_row.data() : row;
        if (jpeg_read_scanlines(&c, &target, 1) != 1) break;
        if (cmyk)
            for (std::size_t x = 0; x < c.output_width; ++x) {
                const std::uint8_t* k = &s.cmyk_row[x * 4];
                for (int i = 0; i < 3; ++i) {
                    unsigned v = inverted ? k[i] : 255u - k[i];
                    unsigned kk = inverted ? k[3] : 255u - k[3];
                    row[x * 3 + i] = std::uint8_t((v * kk + 127) / 255);
                }
            }
        if (!s.rows.done_through(y + 1)) return no_memory();
        // The source only moves on: what lies behind it is never read again.
        // At the file's end the source hands out a marker of its own, outside the bytes.
        const JOCTET* at = c.src->next_input_byte;
        if (at >= s.bytes.data() && at <= s.bytes.data() + s.bytes.size())
            s.spent->passed(std::uint64_t(at - s.bytes.data()));
    }
    jpeg_finish_decompress(&c);
    jpeg_destroy_decompress(&c);
    // The last rows leave the end marker unread, so the tail of the file behind the last whole
    // step was never told; after the finish nothing of the file is read again.
    s.spent->passed(s.bytes.size());
    return true;
}

DecodeResult decode_jpeg(Bytes bytes, const DecodeLimits& limits, raster::PictureRowSink* rows,
                         const SpentBytes& spent) {
    detail::StopRowsAtEnd stop_rows(rows);
    detail::SpentPrefix passed(bytes, spent);
    JpegState s;
    s.bytes = bytes;
    s.spent = &passed;
    s.sink = rows;
    if (!jpeg_run(s, limits)) {
        if (s.failed_ourselves) return common::err(std::move(s.failure));
        return common::err(damaged(s.error));
    }
    FlatPicture picture = LUMARA_TRY(std::move(s.rows).commit());
    stop_rows.decoded(true);
    return finish(std::move(picture), std::move(s.metadata), limits);
}

// ---- WebP ----

struct Demuxer {
    WebPDemuxer* d;
    ~Demuxer() {
        if (d) WebPDemuxDelete(d);
    }
};
struct FrameIterator {
    WebPIterator it{};
    ~FrameIterator() { WebPDemuxReleaseIterator(&it); }
};

// A lossy bitstream states the length of its first partition; one longer than the bytes is a
// cut or damaged file that libwebp would only find after the picture exists.
bool vp8_partition_fits(const std::uint8_t* p, std::size_t n) {
    while (n >= 8) {
        const std::size_t size = std::size_t(p[4] | p[5] << 8 | p[6] << 16) | std::size_t(p[7])
                                                                                  << 24;
        if (std::memcmp(p, "VP8 ", 4) == 0) {
            if (size < 10 || size > n - 8) return false;
            const std::uint32_t tag = std::uint32_t(p[8] | p[9] << 8 | p[10] << 16);
            return (tag >> 5) <= size - 10;
        }
        if (size > n - 8) return false;
        const std::size_t step = 8 + size + (size & 1);
        if (step > n) break;
        p += step;
        n -= step;
    }
    return true;
}

// libwebp checks an output buffer only once it has read the bitstream's headers (for lossless
// data its transforms and codes as well). Offered a buffer of one byte it reads them and then
// refuses the buffer: that refusal says the headers are sound, before any picture exists.
bool webp_headers_sound(const std::uint8_t* data, std::size_t n, int stride) {
    std::uint8_t probe[1];
    WebPIDecoder* idec = WebPINewRGB(MODE_RGBA, probe, sizeof probe, stride);
    if (!idec) return false;
    const VP8StatusCode s = WebPIUpdate(idec, data, n);
    WebPIDelete(idec);
    return s == VP8_STATUS_INVALID_PARAM;
}

// Decodes a WebP bitstream into `base` a slice of its bytes at a time, telling `rows` (when
// given) how many rows are final after each: the output the one-call decode gives, while
// whoever waits for the rows works meanwhile.
bool webp_decode_in_slices(const std::uint8_t* in, std::size_t n, WEBP_CSP_MODE mode,
                           std::uint8_t* base, std::size_t size, std::size_t stride,
                           raster::PictureRowSink* rows, const FlatPicture& pic) {
    WebPIDecoder* idec = WebPINewRGB(mode, base, size, int(stride));
    if (!idec) return false;
    const std::size_t slice = std::max<std::size_t>(n / 32, 256 * 1024);
    bool done = false;
    for (std::size_t k = std::min(slice, n);; k = std::min(k + slice, n)) {
        const VP8StatusCode st = WebPIUpdate(idec, in, k);
        if (st == VP8_STATUS_OK) {
            done = true;
            break;
        }
        if (st != VP8_STATUS_SUSPENDED || k == n) break;
        int last_y = 0;
        if (rows && WebPIDecGetRGB(idec, &last_y, nullptr, nullptr, nullptr) && last_y > 0)
            rows->rows_ready(pic, std::uint32_t(last_y));
    }
    WebPIDelete(idec);
    if (done && rows) rows->rows_ready(pic, pic.height);
    return done;
}

DecodeResult decode_webp(Bytes bytes, const DecodeLimits& limits, raster::PictureRowSink* rows) {
    WebPBitstreamFeatures f;
    const VP8StatusCode st = WebPGetFeatures(bytes.data(), bytes.size(), &f);
    if (st == VP8_STATUS_UNSUPPORTED_FEATURE) return common::err(ImageWriteError::unsupported());
    if (st != VP8_STATUS_OK) return common::err(damaged("not a readable WebP file"));
    if (f.width < 0 || f.height < 0) return common::err(damaged("negative size"));
    // An animation opens as its first frame on a transparent canvas.
    const Layout layout = f.has_alpha || f.has_animation ? Layout::rgba8 : Layout::rgb8;
    const auto w = std::uint32_t(f.width), h = std::uint32_t(f.height);
    LUMARA_TRY(detail::check_announced(limits, w, h, detail::layout_bytes_per_pixel(layout)));
    // The header alone says nothing of the data: only a file whose chunks all lie within the
    // bytes goes on to the picture.
    WebPData data{bytes.data(), bytes.size()};
    WebPDemuxState state = WEBP_DEMUX_PARSE_ERROR;
    Demuxer dmux{WebPDemuxPartial(&data, &state)};
    if (!dmux.d || state == WEBP_DEMUX_PARSE_ERROR)
        return common::err(damaged("not a readable WebP file"));
    if (state != WEBP_DEMUX_DONE) return common::err(damaged("the file ends early"));
    FrameIterator frame;
    if (!WebPDemuxGetFrame(dmux.d, 1, &frame.it))
        return common::err(damaged("the WebP holds no image"));
    const WebPIterator& it = frame.it;
    if (it.x_offset < 0 || it.y_offset < 0 || it.width <= 0 || it.height <= 0 ||
        std::uint64_t(it.x_offset) + std::uint64_t(it.width) > w ||
        std::uint64_t(it.y_offset) + std::uint64_t(it.height) > h)
        return common::err(damaged("a frame lies outside the canvas"));
    if (!vp8_partition_fits(it.fragment.bytes, it.fragment.size))
        return common::err(damaged("the file ends early"));
    if (!webp_headers_sound(it.fragment.bytes, it.fragment.size, it.width * 4))
        return common::err(damaged("the WebP headers are damaged"));

    PictureMetadata m;
    WebPChunkIterator chunk;
    if (WebPDemuxGetChunk(dmux.d, "ICCP", 1, &chunk))
        m.icc = block_of(chunk.chunk.bytes, chunk.chunk.size);
    WebPDemuxReleaseChunkIterator(&chunk);
    if (WebPDemuxGetChunk(dmux.d, "EXIF", 1, &chunk))
        m.exif = exif_block(chunk.chunk.bytes, chunk.chunk.size);
    WebPDemuxReleaseChunkIterator(&chunk);
    if (WebPDemuxGetChunk(dmux.d, "XMP ", 1, &chunk))
        m.xmp = block_of(chunk.chunk.bytes, chunk.chunk.size);
    WebPDemuxReleaseChunkIterator(&chunk);

    FlatPicture pic = LUMARA_TRY(detail::new_picture(w, h, layout, limits));
    const unsigned ch = detail::layout_channels(layout);
    const std::size_t stride = std::size_t(w) * ch;
    const std::size_t at = std::size_t(it.y_offset) * stride + std::size_t(it.x_offset) * ch;
    auto* base = const_cast<std::uint8_t*>(pic.samples.raw_bytes()) + at;
    const std::size_t size = pic.samples.byte_size() - at;
    const std::uint8_t* in = it.fragment.bytes;
    const std::size_t n = it.fragment.size;
    // Rows are told only where the frame is the whole picture, as it stands after the decode.
    if (it.x_offset != 0 || it.y_offset != 0 || std::uint32_t(it.width) != w ||
        std::uint32_t(it.height) != h)
        rows = nullptr;
    if (rows && m.exif) {
        const auto turn = exif_orientation(*m.exif);
        if (turn && *turn >= 2 && *turn <= 8) rows = nullptr;
    }
    // The row sink reads the picture: it stops before the picture moves or goes, also when
    // something throws on the way.
    struct StopRows {
        raster::PictureRowSink* rows;
        ~StopRows() {
            if (rows) rows->stop(false);
        }
    } stop_rows{rows};
    const bool done =
        webp_decode_in_slices(in, n, ch == 4 ? MODE_RGBA : MODE_RGB, base, size, stride, rows, pic);
    if (rows) rows->stop(done);
    stop_rows.rows = nullptr;
    if (!done) return common::err(damaged("the WebP pixels could not be decoded"));
    return finish(std::move(pic), std::move(m), limits);
}

// ---- Targa through stb_image ----

DecodeResult decode_stb(Bytes bytes, const DecodeLimits& limits, const detail::StbFormat& fmt,
                        const SpentBytes& spent = {}) {
    detail::StbInfo info;
    if (!fmt.info(bytes, info)) return common::err(damaged("the header could not be read"));
    if (info.width < 0 || info.height < 0) return common::err(damaged("negative size"));
    const int comp = std::clamp(info.comp, 1, 4);
    static constexpr Layout l8[] = {Layout::grey8, Layout::grey_alpha8, Layout::rgb8,
                                    Layout::rgba8};
    const Layout layout = l8[comp - 1];
    LUMARA_TRY(detail::check_announced(limits, std::uint32_t(info.width),
                                       std::uint32_t(info.height),
                                       detail::layout_bytes_per_pixel(layout)));
    const char* failure = nullptr;
    detail::SpentPrefix passed(bytes, spent);
    void* samples = fmt.load(bytes, comp, limits.max_decoded_bytes, failure, &passed);
    passed.passed(bytes.size());  // whatever the codec left unread, it never reads
    if (!samples) {
        if (failure && std::strcmp(failure, "outofmem") == 0)
            return common::err(picture_error_from_codec({CodecError::Kind::limits, failure}));
        return common::err(damaged(failure ? failure : "the pixels could not be decoded"));
    }
    struct Free {
        const detail::StbFormat& f;
        void* p;
        ~Free() { f.free_samples(p); }
    } guard{fmt, samples};
    FlatPicture pic = LUMARA_TRY(
        detail::new_picture(std::uint32_t(info.width), std::uint32_t(info.height), layout, limits));
    std::memcpy(const_cast<std::uint8_t*>(pic.samples.raw_bytes()), samples,
                pic.samples.byte_size());
    return finish(std::move(pic), {}, limits);
}

// A true-colour Targa may carry a colour map it does not use; stb_image refuses those, so the
// reader gets the same file without the map.
DecodeResult decode_targa(Bytes bytes, const DecodeLimits& limits, const SpentBytes& spent) {
    if (bytes.size() >= 18 && bytes[1] == 1 && (bytes[2] == 2 || bytes[2] == 10)) {
        const std::size_t entries = std::size_t(bytes[5] | bytes[6] << 8), bits = bytes[7];
        const std::size_t map = entries * ((bits + 7) / 8), id = bytes[0];
        if (id > bytes.size() - 18 || map > bytes.size() - 18 - id)
            return common::err(damaged("the colour map is cut off"));
        std::vector<std::uint8_t> bare(bytes.begin(), bytes.begin() + std::ptrdiff_t(18 + id));
        bare[1] = 0;
        std::fill(bare.begin() + 3, bare.begin() + 8, 0);
        bare.insert(bare.end(), bytes.begin() + std::ptrdiff_t(18 + id + map), bytes.end());
        // The copy is read instead: the file's bytes are spent already.
        detail::SpentPrefix(bytes, spent).passed(bytes.size());
        return decode_stb(bare, limits, detail::stb_tga());
    }
    return decode_stb(bytes, limits, detail::stb_tga(), spent);
}

}  // namespace

common::Result<DecodedPicture, ImageWriteError> decode_openexr(std::span<const std::uint8_t> bytes,
                                                               const DecodeLimits& limits);

ImageWriteError picture_error_from_codec(CodecError e) {
    switch (e.kind) {
        case CodecError::Kind::limits:
            return ImageWriteError::too_large("decoder limits");
        case CodecError::Kind::unsupported_format:
        case CodecError::Kind::unsupported_feature:
            return ImageWriteError::unsupported();
        case CodecError::Kind::encoding:
            return ImageWriteError::write_failed(std::move(e.text));
        case CodecError::Kind::decoding:
        case CodecError::Kind::parameter:
        case CodecError::Kind::io:
            break;
    }
    return ImageWriteError::damaged(std::move(e.text));
}

namespace {

DecodeResult decode_by_kind(Bytes bytes, PictureKind kind, const DecodeLimits& limits,
                            raster::PictureRowSink* rows, const SpentBytes& spent) {
    switch (kind) {
        case PictureKind::png:
            return detail::decode_png(bytes, limits, rows, spent);
        case PictureKind::jpeg:
            return decode_jpeg(bytes, limits, rows, spent);
        case PictureKind::tiff:
            return detail::decode_tiff(bytes, limits, rows, spent);
        case PictureKind::webp:
            return decode_webp(bytes, limits, rows);
        case PictureKind::gif:
            return detail::decode_gif(bytes, limits, spent);
        case PictureKind::bmp:
            return detail::decode_bmp(bytes, limits, spent);
        case PictureKind::targa:
            return decode_targa(bytes, limits, spent);
        case PictureKind::openexr:
            return decode_openexr(bytes, limits);
        case PictureKind::radiance_hdr:
            return detail::decode_radiance_hdr(bytes, limits, spent);
        case PictureKind::heif:
            return detail::decode_heif(bytes, limits);
        case PictureKind::psd:
        case PictureKind::unknown:
            break;
    }
    return common::err(ImageWriteError::unsupported());
}

}  // namespace

common::Result<DecodedPicture, ImageWriteError> decode_flat_picture(
    std::span<const std::uint8_t> bytes, PictureKind kind, const DecodeLimits& limits,
    raster::PictureRowSink* rows, const SpentBytes& spent) {
    // Whatever a codec or a metadata block could not get from the system is the picture
    // being too large for this computer, never the end of the process.
    try {
        return decode_by_kind(bytes, kind, limits, rows, spent);
    } catch (const std::bad_alloc&) {
        return common::err(detail::out_of_memory());
    }
}

}  // namespace picture_io
