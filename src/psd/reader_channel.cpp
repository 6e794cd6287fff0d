// Plane decoding (raw, PackBits, zip with and without prediction), a row at a time, and the
// merged image of the image data section.
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <new>

#include "common/byte_order.h"
#include "psd/reader.h"

namespace psd {

namespace {

// Turns stored planes into rows of samples and builds the merged picture from them. A decoder is
// opened over one plane's bytes with its sizes checked once, then decode_row hands out the rows in
// order, keeping the read position, row counter and zlib state between calls. The merged image
// opens one decoder per plane and pulls their rows in turn, interleaving them into one sample
// buffer. Raw and PackBits planes are entered at their own start, while zip planes share a single
// stream, so each decoder first inflates its way through the planes before its own.
constexpr std::size_t zip_input = 32 * 1024;

ReadError zip_broken() {
    return ReadError::damaged("broken zip channel data");
}

// Divides instead of multiplying, so the test itself cannot overflow, and a zero `a` is answered
// before the division. With a = 2^32 the largest `b` that passes is 2^32 - 1.
bool mul_overflows(std::uint64_t a, std::uint64_t b) {
    return a != 0 && b > ~std::uint64_t(0) / a;
}

}  // namespace

// The row position and input buffer come along, but the stream does not: zinit_ starts false, so
// the next zip row begins a fresh inflate from pos_.
PsdChannelDecoder::PsdChannelDecoder(PsdChannelDecoder&& o) noexcept
    : form_(o.form_),
      payload_(o.payload_),
      pos_(o.pos_),
      table_(o.table_),
      psb_(o.psb_),
      predict_(o.predict_),
      zinit_(false),
      zend_(o.zend_),
      in_(std::move(o.in_)),
      width_(o.width_),
      height_(o.height_),
      next_(o.next_),
      bps_(o.bps_) {
    // zlib's state points back at its z_stream, so a started stream cannot move; decoders are
    // moved only before their first row, when no stream exists yet.
    if (o.zinit_) {
        // The source's stream is ended here because clearing its flag keeps its own destructor
        // from doing so.
        inflateEnd(&o.z_);
        o.zinit_ = false;
    }
}

PsdChannelDecoder::~PsdChannelDecoder() {
    // The flag is set only after inflateInit succeeds, so raw and PackBits planes and failed
    // starts have nothing to free.
    if (zinit_) inflateEnd(&z_);
}

// Checks the sizes and the RLE table only. Payload that ends early is found later, by the
// decode_row call that runs out of bytes.
ReadResult<PsdChannelDecoder> open_psd_channel(std::uint16_t code, Bytes payload,
                                               std::uint64_t width, std::uint64_t height,
                                               unsigned bps, bool psb) {
    // The first test covers the product used in the second. Once width x height x bps fits in 64
    // bits, so do the row sizes and row offsets computed later without further checks.
    if (mul_overflows(width, height) || mul_overflows(width * height, bps))
        return common::err(ReadError::damaged("channel too large"));
    PsdChannelDecoder d;
    d.width_ = width;
    d.height_ = height;
    d.bps_ = bps;
    d.psb_ = psb;
    switch (code) {
        case 0:
            d.form_ = PsdChannelDecoder::Form::raw;
            d.payload_ = payload;
            break;
        case 1: {
            d.form_ = PsdChannelDecoder::Form::packbits;
            // One packed length per row stands before the data, 2 bytes wide or 4 with `psb`. A
            // plane of 100 rows so needs a table of 200 or 400 bytes.
            std::uint64_t entry = psb ? 4 : 2;
            if (mul_overflows(height, entry) || height * entry > payload.size())
                return common::err(ReadError::damaged("short RLE table"));
            d.table_ = payload.subspan(0, height * entry);
            // pos_ counts from the end of the table, so decode_row treats this plane just like one
            // from open_psd_rle_plane, whose table lies elsewhere.
            d.payload_ = payload.subspan(height * entry);
            break;
        }
        case 2:
        case 3:
            d.form_ = PsdChannelDecoder::Form::zip;
            d.payload_ = payload;
            // Codes 2 and 3 inflate alike; code 3 also stores each row as differences, which
            // decode_row undoes afterwards.
            d.predict_ = code == 3;
            break;
        default:
            return common::err(ReadError::damaged("unknown channel compression"));
    }
    return d;
}

// For a plane whose row lengths and packed bytes lie apart, as in the merged image, where the
// lengths of all channels come before the first packed row. `packed` may run on past this plane,
// since the table tells where each row ends.
ReadResult<PsdChannelDecoder> open_psd_rle_plane(Bytes table, Bytes packed, std::uint64_t width,
                                                 std::uint64_t height, unsigned bps, bool psb) {
    if (mul_overflows(width, height) || mul_overflows(width * height, bps))
        return common::err(ReadError::damaged("channel too large"));
    std::uint64_t entry = psb ? 4 : 2;
    if (mul_overflows(height, entry) || height * entry > table.size())
        return common::err(ReadError::damaged("short RLE table"));
    PsdChannelDecoder d;
    d.form_ = PsdChannelDecoder::Form::packbits;
    d.width_ = width;
    d.height_ = height;
    d.bps_ = bps;
    d.psb_ = psb;
    d.table_ = table.subspan(0, height * entry);
    d.payload_ = packed;
    return d;
}

// Finds where each asked row of a raw or PackBits plane begins in the payload, without decoding.
// `rows` must be ascending, because the PackBits walk keeps one running sum and does not go back.
// With packed lengths 10, 7 and 12, rows 0, 2 and 3 give 0, 17 and 29.
std::vector<std::uint64_t> PsdChannelDecoder::row_positions(
    std::span<const std::uint64_t> rows) const {
    std::vector<std::uint64_t> out;
    out.reserve(rows.size());
    if (form_ == Form::raw) {
        for (std::uint64_t r : rows) out.push_back(r * width_ * bps_);  // fits: checked at open
        return out;
    }
    const std::uint64_t entry = psb_ ? 4 : 2;
    std::uint64_t pos = 0, row = 0;
    for (std::uint64_t r : rows) {
        // A row number past the end stops at height_, so it gets the sum of all lengths and the
        // table is not read beyond its last entry.
        for (; row < r && row < height_; ++row) {
            const std::uint8_t* t = table_.data() + row * entry;
            pos += psb_ ? common::load_be32(t) : common::load_be16(t);
        }
        out.push_back(pos);
    }
    return out;
}

// Writes the next row to the front of `row`, multi-byte samples staying big-endian for the caller
// to convert. next_ advances only on success, but a failed zip row may already have used up input,
// so a row cannot simply be tried again.
ReadStatus PsdChannelDecoder::decode_row(std::span<std::uint8_t> row) {
    if (next_ >= height_) return common::err(ReadError::damaged("read past the last row"));
    const std::uint64_t n = width_ * bps_;
    if (row.size() < n) return common::err(ReadError::damaged("row buffer too small"));
    std::uint8_t* out = row.data();
    switch (form_) {
        case Form::raw:
            // A band's decoder may have been set past the end of a short plane.
            if (pos_ > payload_.size() || n > payload_.size() - pos_)
                return common::err(ReadError::damaged("short raw channel"));
            std::memcpy(out, payload_.data() + pos_, n);
            pos_ += n;
            break;
        case Form::packbits: {
            std::uint64_t packed = 0;
            if (psb_)
                packed = common::load_be32(table_.data() + next_ * 4);
            else
                packed = common::load_be16(table_.data() + next_ * 2);
            // Compared by subtraction, since adding a large length to pos_ could wrap. The first
            // test keeps the difference itself from wrapping.
            if (pos_ > payload_.size() || packed > payload_.size() - pos_)
                return common::err(ReadError::damaged("short RLE data"));
            const std::uint8_t* p = payload_.data() + pos_;
            std::uint64_t i = 0, o = 0;
            while (o < n) {
                // `packed` bounds every read of this row, so a damaged row cannot run into the
                // bytes of the next one.
                if (i >= packed) return common::err(ReadError::damaged("short RLE row"));
                // A header from 0 to 127 copies that many bytes plus one, -1 to -127 repeats the
                // next byte 1 - h times, and -128 does nothing. The bytes FE 41 give h = -2 and
                // write 41 three times.
                std::int8_t h = std::int8_t(p[i++]);
                if (h >= 0) {
                    std::uint64_t c = std::uint64_t(h) + 1;
                    if (c > packed - i) return common::err(ReadError::damaged("short RLE literal"));
                    if (c > n - o) return common::err(ReadError::damaged("RLE row too long"));
                    std::memcpy(out + o, p + i, c);
                    i += c;
                    o += c;
                } else if (h != -128) {
                    std::uint64_t c = 1 - std::int64_t(h);
                    if (i >= packed) return common::err(ReadError::damaged("short RLE run"));
                    if (c > n - o) return common::err(ReadError::damaged("RLE row too long"));
                    std::memset(out + o, p[i++], c);
                    o += c;
                }
            }
            // Moves by the table's length and not by the bytes used, so leftover bytes after a
            // full row do not shift the next one.
            pos_ += packed;
            break;
        }
        case Form::zip: {
            // Started at the first row and not at opening, so a decoder that is still unread holds
            // no zlib state and can be moved.
            if (!zinit_) {
                z_ = z_stream{};
                if (inflateInit(&z_) != Z_OK) return common::err(zip_broken());
                zinit_ = true;
                in_.resize(zip_input);
            }
            std::uint64_t o = 0;
            while (o < n) {
                // An ended stream yields nothing more, so a row still short of bytes here cannot
                // be completed.
                if (zend_) return common::err(zip_broken());
                // Input is refilled only when the last piece is used up. A row may end in the
                // middle of a piece, and the next call then goes on from there.
                if (z_.avail_in == 0) {
                    // The inner minimum makes a position past the payload count as no input left
                    // instead of wrapping to a huge number.
                    std::uint64_t left = payload_.size() - std::min(pos_, payload_.size());
                    if (left == 0) return common::err(zip_broken());
                    std::size_t c = std::size_t(std::min<std::uint64_t>(left, zip_input));
                    std::memcpy(in_.data(), payload_.data() + pos_, c);
                    pos_ += c;
                    z_.next_in = in_.data();
                    z_.avail_in = unsigned(c);
                }
                // zlib counts output in an unsigned int, so a row above 1 GiB is inflated over
                // several calls.
                std::uint64_t want = std::min<std::uint64_t>(n - o, 1u << 30);
                z_.next_out = out + o;
                z_.avail_out = unsigned(want);
                int rc = inflate(&z_, Z_NO_FLUSH);
                o += want - z_.avail_out;
                if (rc == Z_STREAM_END) {
                    // Remembered across rows. The stream may end together with the last byte of
                    // this row, which is then still complete; only asking for more is an error.
                    zend_ = true;
                } else if (rc != Z_OK && rc != Z_BUF_ERROR) {
                    return common::err(zip_broken());
                } else if (rc == Z_BUF_ERROR && z_.avail_in != 0) {
                    // Z_BUF_ERROR with no input left just means that the loop must feed more. With
                    // input still waiting and room to write, another call would get no further.
                    return common::err(zip_broken());
                }
            }
            // Differences start afresh in each row, so undoing them needs nothing from the row
            // above.
            if (predict_) {
                if (bps_ == 1) {
                    for (std::uint64_t k = 1; k < n; ++k)
                        out[k] = std::uint8_t(out[k] + out[k - 1]);
                } else if (bps_ == 2) {
                    // The sums are of whole 16-bit samples, because a carry must cross from the
                    // low byte to the high one. Stored 00FF and 0001 become 00FF and 0100, which
                    // bytewise sums would miss.
                    std::uint16_t prev = common::load_be16(out);
                    for (std::uint64_t k = 1; k < width_; ++k) {
                        std::uint16_t v = std::uint16_t(common::load_be16(out + 2 * k) + prev);
                        out[2 * k] = std::uint8_t(v >> 8);
                        out[2 * k + 1] = std::uint8_t(v);
                        prev = v;
                    }
                } else if (bps_ == 4) {
                    // The differences run through the row as plain bytes, across the borders of
                    // the four byte groups, so they are undone before the bytes are regrouped.
                    for (std::uint64_t k = 1; k < n; ++k)
                        out[k] = std::uint8_t(out[k] + out[k - 1]);
                    // The row holds the first bytes of all samples, then all second bytes, and so
                    // on. With a width of 3, sample 1 is made of bytes 1, 4, 7 and 10. The copy is
                    // needed because regrouping in place would overwrite bytes not yet read.
                    std::vector<std::uint8_t> planes(out, out + n);
                    for (std::uint64_t k = 0; k < width_; ++k)
                        for (int b = 0; b < 4; ++b) out[4 * k + b] = planes[b * width_ + k];
                }
            }
            break;
        }
    }
    ++next_;
    return common::ok();
}

namespace {

// An exponent of all ones means infinity or NaN, and both are read as zero so that they do not
// reach the picture's samples.
float be_float(const std::uint8_t* p) {
    std::uint32_t u = common::load_be32(p);
    if ((u & 0x7F800000u) == 0x7F800000u) return 0.0f;
    float f;
    std::memcpy(&f, &u, 4);
    return f;
}

}  // namespace

namespace {

ReadError out_of_memory() {
    return ReadError::limit("not enough memory for the decoded pixels");
}

// Grows `v` to `need` samples, doubling its room up to `total`, so that storage follows the rows
// actually decoded and a file that claims a huge canvas but holds little costs little.
template <class T>
ReadStatus grow_samples(std::vector<T>& v, std::size_t need, std::size_t total) {
    try {
        // Reserving first decides the growth, which resize would otherwise choose itself, perhaps
        // beyond `total`. With room for 600 and a total of 1000, a need of 700 reserves 1000 and
        // not 1200.
        if (need > v.capacity()) v.reserve(std::min(total, std::max(need, v.capacity() * 2)));
        v.resize(need);
    } catch (const std::bad_alloc&) {
        return common::err(out_of_memory());
    }
    return common::ok();
}

}  // namespace

namespace {

// Every plane of the merged image opened, and a zip plane brought to its first row, before any
// pixel is stored: a file whose data ends early fails here, having cost one row per plane.
// `D` is the image data after its compression `code`; `p` planes of `bps` bytes a sample.
ReadResult<std::vector<std::unique_ptr<PsdChannelDecoder>>> open_merged_planes(
    const PsdHeader& hd, Bytes D, std::uint16_t code, unsigned p, unsigned bps) {
    const std::uint64_t w = hd.width, h = hd.height;
    const std::uint64_t L = D.size();
    const std::uint64_t plane = w * h;  // fits: the caller checked w x h x p
    std::uint64_t rle_start = 0;
    const std::uint64_t entry = hd.psb ? 4 : 2;
    if (code == 1) {
        // The table covers all channels of the file, including those beyond `p` that are not
        // decoded. With 10 rows, 5 channels and 2-byte entries the packed data starts at byte 100.
        std::uint64_t table = h * hd.channels * entry;
        if (L < table) return common::err(ReadError::damaged("short RLE table"));
        rle_start = table;
    }
    std::vector<std::unique_ptr<PsdChannelDecoder>> decs;
    // Scratch space for the zip rows that are decoded only to be passed over.
    std::vector<std::uint8_t> row(w * bps);
    for (unsigned c = 0; c < p; ++c) {
        switch (code) {
            case 0: {
                if (mul_overflows(plane, bps))
                    return common::err(ReadError::damaged("channel too large"));
                std::uint64_t size = plane * bps;
                // Shows that this plane starts inside the data, so the subtraction in the next
                // test cannot wrap.
                if (mul_overflows(size, c) || size * c > L)
                    return common::err(ReadError::damaged("short merged image"));
                // The error a plane-by-plane read would meet first: this plane ends early.
                if (size > L - size * c)
                    return common::err(ReadError::damaged("short raw channel"));
                decs.push_back(std::make_unique<PsdChannelDecoder>(
                    LUMARA_TRY(open_psd_channel(0, D.subspan(size * c), w, h, bps, hd.psb))));
                break;
            }
            case 1: {
                if (rle_start > L) return common::err(ReadError::damaged("short merged image"));
                // Each plane owns h entries in a row: with 10 rows and 2-byte entries, plane 2
                // begins at byte 40 of the table.
                Bytes tbl = D.subspan(c * h * entry, h * entry);
                // No plane offsets are stored, so the start of the next plane is found by adding
                // up this one's packed row lengths.
                std::uint64_t sum = 0;
                for (std::uint64_t y = 0; y < h; ++y) {
                    const std::uint8_t* t = tbl.data() + y * entry;
                    sum += entry == 4 ? common::load_be32(t) : common::load_be16(t);
                }
                decs.push_back(std::make_unique<PsdChannelDecoder>(
                    LUMARA_TRY(open_psd_rle_plane(tbl, D.subspan(rle_start), w, h, bps, hd.psb))));
                // A sum that runs past the data is caught when the next plane opens, or by
                // decode_row when this is the last one.
                rle_start += sum;
                break;
            }
            case 2:
            case 3: {
                if (mul_overflows(h, hd.channels))
                    return common::err(ReadError::damaged("channel too large"));
                // All channels form one stream, so it is opened as a single plane of h x channels
                // rows. A decoder per plane inflates the same bytes repeatedly, but lets the
                // caller take planes side by side without holding any of them whole.
                decs.push_back(std::make_unique<PsdChannelDecoder>(
                    LUMARA_TRY(open_psd_channel(code, D, w, h * hd.channels, bps, hd.psb))));
                // Leaves the decoder at its plane's first row: with 100 rows per plane, plane 2
                // drops 200 rows.
                for (std::uint64_t y = 0; y < std::uint64_t(c) * h; ++y)
                    LUMARA_TRY(decs.back()->decode_row(row));
                break;
            }
            default:
                return common::err(ReadError::damaged("unknown channel compression"));
        }
    }

    return decs;
}

}  // namespace

// Settles the channels and limits, opens the planes, then fills the interleaved samples. Sample c
// of pixel (x, y) lands at index (y x w + x) x p + c.
ReadResult<raster::FlatPicture> read_psd_merged_image(const PsdFile& file,
                                                      std::uint64_t max_decoded_bytes) {
    const PsdHeader& hd = file.header;
    raster::ColourMode mode = raster::ColourMode::gray;
    unsigned cc = 1;
    switch (hd.mode) {
        case 3:
            mode = raster::ColourMode::rgb;
            cc = 3;
            break;
        case 4:
            mode = raster::ColourMode::cmyk;
            cc = 4;
            break;
        case 9:
            mode = raster::ColourMode::lab;
            cc = 3;
            break;
        default:
            break;
    }
    if (hd.channels < cc)
        return common::err(ReadError::damaged("the merged image lacks colour channels"));
    // The first extra channel is taken as alpha only when the file marks it so or has no layers.
    // Further channels are left out of the picture.
    const bool alpha = hd.channels > cc && (file.merged_alpha || file.layers.empty());
    const unsigned p = cc + (alpha ? 1 : 0);
    const std::uint64_t w = hd.width, h = hd.height;
    // A depth below 8 would divide to zero, so one byte is the least a sample takes.
    const unsigned bps = std::max(1, hd.depth / 8);
    if (mul_overflows(w, h) || mul_overflows(w * h, p))
        return common::err(ReadError::limit("image dimensions overflow"));
    raster::SampleDepth depth = hd.depth == 32   ? raster::SampleDepth::f32
                                : hd.depth == 16 ? raster::SampleDepth::u16
                                                 : raster::SampleDepth::u8;
    const std::uint64_t total = w * h * p;
    // Tested on the claimed size, before any plane is opened or sample stored. The second test
    // keeps the buffer within ptrdiff_t even at four bytes a sample.
    if (raster::saturating_mul(total, raster::bytes_per_sample(depth)) > max_decoded_bytes ||
        total > std::uint64_t(std::numeric_limits<std::ptrdiff_t>::max()) / 4)
        return common::err(ReadError::limit("decoded pixels exceed the memory limit"));

    Bytes img = file.image_data;
    if (img.size() < 2) return common::err(ReadError::damaged("the merged image is missing"));
    // One compression code holds for the whole image, so all its planes are opened the same way.
    const std::uint16_t code = common::load_be16(img.data());
    Bytes D = img.subspan(2);
    std::vector<std::unique_ptr<PsdChannelDecoder>> decs =
        LUMARA_TRY(open_merged_planes(hd, D, code, p, bps));
    std::vector<std::uint8_t> row(w * bps);

    raster::FlatPicture pic;
    pic.samples = raster::SampleBuffer(depth, 0);
    pic.width = hd.width;
    pic.height = hd.height;
    pic.extra_channels = alpha ? 1 : 0;
    pic.mode = mode;
    const std::size_t row_samples = std::size_t(w) * p;
    // Band by band, every plane's rows of the band; the storage grows with the rows decoded.
    constexpr std::uint64_t band = 256;
    for (std::uint64_t y0 = 0; y0 < h; y0 += band) {
        const std::uint64_t y1 = std::min(h, y0 + band);
        // Counts all rows from the top, not just this band, because the vector is resized to it.
        // An image of 600 rows is taken in bands of 256, 256 and 88.
        const std::size_t need = std::size_t(y1) * row_samples;
        switch (depth) {
            case raster::SampleDepth::u8:
                LUMARA_TRY(grow_samples(pic.samples.u8(), need, std::size_t(total)));
                break;
            case raster::SampleDepth::u16:
                LUMARA_TRY(grow_samples(pic.samples.u16(), need, std::size_t(total)));
                break;
            default:
                LUMARA_TRY(grow_samples(pic.samples.f32(), need, std::size_t(total)));
                break;
        }
        for (unsigned c = 0; c < p; ++c) {
            for (std::uint64_t y = y0; y < y1; ++y) {
                // Decoders only move forward, so each band must continue where the last one
                // stopped, with y rising by one at a time for each plane.
                LUMARA_TRY(decs[c]->decode_row(row));
                const std::size_t base = std::size_t(y) * row_samples + c;
                if (bps == 1) {
                    // Taken after the band's growth, which may have moved the storage.
                    std::uint8_t* out = pic.samples.u8().data() + base;
                    for (std::uint64_t x = 0; x < w; ++x) out[x * p] = row[x];
                } else if (bps == 2) {
                    std::uint16_t* out = pic.samples.u16().data() + base;
                    for (std::uint64_t x = 0; x < w; ++x)
                        out[x * p] = common::load_be16(row.data() + x * 2);
                } else {
                    float* out = pic.samples.f32().data() + base;
                    for (std::uint64_t x = 0; x < w; ++x) out[x * p] = be_float(row.data() + x * 4);
                }
            }
        }
    }
    return pic;
}

}  // namespace psd
