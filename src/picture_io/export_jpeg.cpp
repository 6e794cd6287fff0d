// The JPEG encoder: rows band by band into the bytes of the file.
#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <new>

#include <jpeglib.h>
// After jpeglib.h, which it needs.
#include <jerror.h>

#include "picture_io/export.h"
#include "picture_io/export_detail.h"
#include "picture_io/metadata.h"

namespace picture_io {

namespace {

using namespace export_detail;

struct JpegOutError {
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
    char text[JMSG_LENGTH_MAX] = {};
};
void jpeg_out_fail(j_common_ptr c) {
    auto* e = reinterpret_cast<JpegOutError*>(c->err);
    (*c->err->format_message)(c, e->text);
    std::longjmp(e->jump, 1);
}

struct JpegJob {
    const JpegRowSource* rows;
    bool grey;
    std::uint32_t w, h;
    int quality;
    const Bytes* exif;  // with its "Exif\0\0" header
    const Bytes* icc;
    Bytes out;             // the file, grown as the encoder writes it; or the piece it fills
    bool stopped = false;  // the row source gave no rows
    std::string error;
    const BytePieces* pieces = nullptr;  // where each piece goes, when the file is not held
    std::size_t piece_bytes = 0;
};

// The encoder writes the file straight into its bytes, which grow by doubling from a guess of
// the file's length: no copy of the whole file once it is done, and none of the buffers libjpeg's
// own memory destination doubles through.
struct JpegBytesDestination {
    jpeg_destination_mgr mgr;
    Bytes* bytes;
};
void jpeg_bytes_init(j_compress_ptr c) {
    auto* d = reinterpret_cast<JpegBytesDestination*>(c->dest);
    d->mgr.next_output_byte = d->bytes->data();
    d->mgr.free_in_buffer = d->bytes->size();
}
boolean jpeg_bytes_grow(j_compress_ptr c) {
    auto* d = reinterpret_cast<JpegBytesDestination*>(c->dest);
    // libjpeg calls this with the whole buffer full, whatever free_in_buffer says.
    const std::size_t used = d->bytes->size();
    bool grown = true;
    try {
        d->bytes->resize(used * 2);
    } catch (const std::bad_alloc&) {
        grown = false;
    }
    // Out of the handler first: libjpeg leaves by longjmp.
    if (!grown) {
        c->err->msg_code = JERR_OUT_OF_MEMORY;
        (*c->err->error_exit)(reinterpret_cast<j_common_ptr>(c));
    }
    d->mgr.next_output_byte = d->bytes->data() + used;
    d->mgr.free_in_buffer = d->bytes->size() - used;
    return TRUE;
}
void jpeg_bytes_term(j_compress_ptr c) {
    auto* d = reinterpret_cast<JpegBytesDestination*>(c->dest);
    d->bytes->resize(d->bytes->size() - d->mgr.free_in_buffer);
}

// The file handed on as it is made: the encoder fills `out`, one piece long, and each full
// piece, then the last part one, goes to the job's `pieces`.
struct JpegPiecesDestination {
    jpeg_destination_mgr mgr;
    JpegJob* job;
};
// Apart from the handlers, so that no try block lies under libjpeg's longjmp.
bool hand_on(JpegJob& j, std::size_t n) {
    try {
        return (*j.pieces)(std::span<const std::uint8_t>(j.out.data(), n));
    } catch (...) {
        return false;
    }
}
void jpeg_pieces_init(j_compress_ptr c) {
    auto* d = reinterpret_cast<JpegPiecesDestination*>(c->dest);
    d->mgr.next_output_byte = d->job->out.data();
    d->mgr.free_in_buffer = d->job->out.size();
}
void jpeg_pieces_refused(j_compress_ptr c) {
    c->err->msg_code = JERR_FILE_WRITE;
    (*c->err->error_exit)(reinterpret_cast<j_common_ptr>(c));
}
boolean jpeg_pieces_full(j_compress_ptr c) {
    auto* d = reinterpret_cast<JpegPiecesDestination*>(c->dest);
    // libjpeg calls this with the whole buffer full, whatever free_in_buffer says.
    if (!hand_on(*d->job, d->job->out.size())) jpeg_pieces_refused(c);
    jpeg_pieces_init(c);
    return TRUE;
}
void jpeg_pieces_term(j_compress_ptr c) {
    auto* d = reinterpret_cast<JpegPiecesDestination*>(c->dest);
    const std::size_t n = d->job->out.size() - d->mgr.free_in_buffer;
    if (n > 0 && !hand_on(*d->job, n)) jpeg_pieces_refused(c);
}

// Rows of one band for libjpeg; kept out of jpeg_write_run so that no value with a destructor
// lives across libjpeg's longjmp.
JpegRows next_rows(const JpegJob& j, std::uint32_t first) {
    return (*j.rows)(first);
}

bool jpeg_write_run(JpegJob& j) {
    // About a byte for every eight samples at first, as a photo at quality 90 takes, and no
    // more than 32 MiB before the encoder has shown it needs them.
    j.out.resize(j.pieces ? std::max<std::size_t>(j.piece_bytes, 1)
                          : std::clamp<std::size_t>(std::size_t(j.w) * j.h * (j.grey ? 1 : 3) / 8,
                                                    65536, std::size_t(32) << 20));
    jpeg_compress_struct c;
    JpegOutError err;
    c.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = jpeg_out_fail;
    jpeg_create_compress(&c);
    if (setjmp(err.jump)) {
        j.error = err.text;
        jpeg_destroy_compress(&c);
        return false;
    }
    JpegBytesDestination dest{{}, &j.out};
    dest.mgr.init_destination = jpeg_bytes_init;
    dest.mgr.empty_output_buffer = jpeg_bytes_grow;
    dest.mgr.term_destination = jpeg_bytes_term;
    JpegPiecesDestination handed{{}, &j};
    handed.mgr.init_destination = jpeg_pieces_init;
    handed.mgr.empty_output_buffer = jpeg_pieces_full;
    handed.mgr.term_destination = jpeg_pieces_term;
    c.dest = j.pieces ? &handed.mgr : &dest.mgr;
    c.image_width = j.w;
    c.image_height = j.h;
    c.input_components = j.grey ? 1 : 3;
    c.in_color_space = j.grey ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, j.quality, TRUE);
    for (int i = 0; i < c.num_components; ++i)
        c.comp_info[i].h_samp_factor = c.comp_info[i].v_samp_factor = 1;
    c.write_JFIF_header = TRUE;
    c.JFIF_major_version = 1;
    c.JFIF_minor_version = 2;
    c.density_unit = 0;
    c.X_density = c.Y_density = 1;
    jpeg_start_compress(&c, TRUE);
    if (j.exif) jpeg_write_marker(&c, JPEG_APP0 + 1, j.exif->data(), unsigned(j.exif->size()));
    if (j.icc) jpeg_write_icc_profile(&c, j.icc->data(), unsigned(j.icc->size()));
    const std::size_t stride = std::size_t(j.w) * (j.grey ? 1 : 3);
    while (c.next_scanline < c.image_height) {
        const JpegRows band = next_rows(j, c.next_scanline);
        if (!band.data || band.count == 0) {
            j.stopped = true;
            jpeg_destroy_compress(&c);
            return false;
        }
        for (std::uint32_t r = 0; r < band.count && c.next_scanline < c.image_height; ++r) {
            JSAMPROW row = const_cast<JSAMPROW>(band.data + std::size_t(r) * stride);
            jpeg_write_scanlines(&c, &row, 1);
        }
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    return true;
}

// The one APP1 segment of an EXIF block, orientation reset; none when it does not fit one.
std::optional<Bytes> jpeg_exif_segment(const EncodeOptions& o) {
    const Bytes* e = present(o.metadata.exif);
    if (!e) return std::nullopt;
    Bytes reset = exif_with_every_orientation_reset(*e);
    const bool has_header = reset.size() >= 6 && std::memcmp(reset.data(), "Exif\0\0", 6) == 0;
    Bytes seg;
    if (!has_header) seg.assign({'E', 'x', 'i', 'f', 0, 0});
    seg.insert(seg.end(), reset.begin(), reset.end());
    // One APP1 segment holds at most 65,533 bytes; a longer block is left out.
    if (seg.size() > 65533) return std::nullopt;
    return seg;
}

// What JPEG cannot hold, refused before any sample is prepared.
std::optional<ImageWriteError> jpeg_refusal(std::uint32_t width, std::uint32_t height,
                                            const EncodeOptions& o) {
    if (width > JPEG_MAX_DIMENSION || height > JPEG_MAX_DIMENSION)
        return encoding_error("JPEG pictures are at most 65500 pixels a side");
    const Bytes* icc = present(o.metadata.icc);
    if (icc && icc->size() > 255u * 65519u)
        return encoding_error("a JPEG colour profile is at most 16,707,345 bytes");
    return std::nullopt;
}

}  // namespace

namespace export_detail {

EncodeResult encode_jpeg(const FlatPicture& p, const EncodeOptions& o) {
    if (auto refused = jpeg_refusal(p.width, p.height, o)) return common::err(std::move(*refused));
    const CodecSamples in = codec_samples(p, false, false, true);
    const JpegRowSource whole = [data = in.data, h = p.height](std::uint32_t first) {
        return first == 0 ? JpegRows{data, h} : JpegRows{};
    };
    return encode_jpeg_rows(p.width, p.height, in.channels() == 1, o, whole, {});
}

}  // namespace export_detail

namespace {

// The encoder's job for rows of `width` x `height`: the JPEG's settings and metadata.
JpegJob jpeg_job(std::uint32_t width, std::uint32_t height, bool grey, const EncodeOptions& o,
                 const JpegRowSource& rows, const Bytes* exif) {
    return JpegJob{&rows,
                   grey,
                   width,
                   height,
                   std::clamp<int>(o.quality, 1, 100),
                   exif,
                   present(o.metadata.icc),
                   {},
                   false,
                   {}};
}

}  // namespace

common::Result<std::vector<std::uint8_t>, ImageWriteError> encode_jpeg_rows(
    std::uint32_t width, std::uint32_t height, bool grey, const EncodeOptions& o,
    const JpegRowSource& rows, std::string_view stopped_text) {
    if (auto refused = jpeg_refusal(width, height, o)) return common::err(std::move(*refused));
    const std::optional<Bytes> exif = jpeg_exif_segment(o);
    JpegJob j = jpeg_job(width, height, grey, o, rows, exif ? &*exif : nullptr);
    if (!jpeg_write_run(j))
        return common::err(encoding_error(j.stopped ? std::string(stopped_text) : j.error));
    return std::move(j.out);
}

common::Status<ImageWriteError> encode_jpeg_rows_to(std::uint32_t width, std::uint32_t height,
                                                    bool grey, const EncodeOptions& o,
                                                    const JpegRowSource& rows,
                                                    std::string_view stopped_text,
                                                    const BytePieces& pieces,
                                                    std::size_t piece_bytes) {
    if (auto refused = jpeg_refusal(width, height, o)) return common::err(std::move(*refused));
    const std::optional<Bytes> exif = jpeg_exif_segment(o);
    JpegJob j = jpeg_job(width, height, grey, o, rows, exif ? &*exif : nullptr);
    j.pieces = &pieces;
    j.piece_bytes = piece_bytes;
    if (!jpeg_write_run(j))
        return common::err(encoding_error(j.stopped ? std::string(stopped_text) : j.error));
    return common::ok();
}

}  // namespace picture_io
