// Channel encoders. Planes are cut into bands that workers encode in batches; the sink receives
// the channels strictly in file order, written while the next batch is encoded.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>

#include <zlib.h>

#include "common/byte_order.h"
#include "common/pool.h"
#include "psd/writer_channel.h"
#include "psd/writer_channel_parts.h"

namespace psd {

namespace {

// Byte 0 of `p` always ends up in the low bits, whatever the machine's byte order. The scans below
// rely on this: counting trailing zero bits and dividing by 8 then gives an offset in memory
// order.
std::uint64_t load64(const std::uint8_t* p) {
    std::uint64_t v;
    std::memcpy(&v, p, 8);
    if constexpr (std::endian::native == std::endian::big) v = __builtin_bswap64(v);
    return v;
}

constexpr std::uint64_t ones = 0x0101010101010101ull;
constexpr std::uint64_t highs = 0x8080808080808080ull;

// The index of the lowest zero byte of v, 8 when none.
unsigned first_zero_byte(std::uint64_t v) {
    // The subtraction sets the top bit of a zero byte, and `~v` drops bytes whose own top bit was
    // set. A borrow can mark a byte wrongly only above a real zero byte, so the lowest mark is
    // exact and the others must not be used.
    const std::uint64_t t = (v - ones) & ~v & highs;
    return t ? unsigned(std::countr_zero(t)) / 8 : 8;
}

}  // namespace

// A run starts wherever two equal bytes do; a literal ends before three equal bytes, at 128
// bytes or at the end of the row. Long runs and literals are scanned 8 bytes a step.
std::size_t encode_psd_rle_row(const std::uint8_t* row, std::size_t n, std::uint8_t* out) {
    // `out` needs room for psd_rle_worst_case(n) bytes, as nothing here checks it. For example 5 5
    // 5 7 8 8 9 becomes 254 5, a run of three, then 3 7 8 8 9, a literal of four: the pair of 8s
    // stays inside the literal because a run there would save nothing.
    std::uint8_t* o = out;
    std::size_t i = 0;
    while (i < n) {
        const std::uint8_t b = row[i];
        const std::size_t lim = std::min<std::size_t>(n - i, 128);
        // The run at i: byte by byte while short (those branches predict well), a word at a
        // time once it is long.
        std::size_t k = 1;
        while (k < lim && row[i + k] == b) {
            if (++k == 16) {
                const std::uint64_t pat = ones * b;
                // The bound on `k + 8` keeps each load inside both the row and the 128-byte limit;
                // the byte loop after it takes the rest.
                while (k + 8 <= lim) {
                    const std::uint64_t x = load64(row + i + k) ^ pat;
                    if (x) {
                        // The lowest set bit of the XOR lies in the first byte that differs from
                        // `b`, so its byte index is the number of further equal bytes. The jump
                        // leaves both loops, since the run has ended.
                        k += unsigned(std::countr_zero(x)) / 8;
                        goto run_done;
                    }
                    k += 8;
                }
                while (k < lim && row[i + k] == b) ++k;
                break;
            }
        }
    run_done:
        // The header is 1 - k as a signed byte: 2 gives 255 and 128 gives 129. The value 128,
        // which PackBits keeps as a no-op, is never produced.
        if (k >= 2) {
            *o++ = std::uint8_t(1 - int(k));
            *o++ = b;
            i += k;
            continue;
        }
        const std::size_t end = i + lim;
        // The run test has just found no equal pair at `i`, so a triple can start at `i + 1` at
        // the earliest.
        std::size_t j = i + 1;
        for (;;) {
            // The 8-byte steps can carry `j` beyond the packet limit, so it is pulled back here
            // before the length is taken.
            if (j >= end) {
                j = end;
                break;
            }
            // The three loads reach up to `row[j + 9]`, hence the 10. A byte of the combined XOR
            // is zero just where a byte equals its next two neighbours, so one test covers eight
            // possible starts of a triple.
            if (j + 10 <= n) {
                const std::uint64_t a = load64(row + j), c = load64(row + j + 1),
                                    d = load64(row + j + 2);
                const unsigned z = first_zero_byte((a ^ c) | (c ^ d));
                if (z < 8) {
                    // The triple may begin after the 128-byte limit; the literal then stops at the
                    // limit and the outer loop goes on from there.
                    j = std::min(j + z, end);
                    break;
                }
                j += 8;
                continue;
            }
            if (j + 2 < n && row[j] == row[j + 1] && row[j] == row[j + 2]) break;
            ++j;
        }
        const std::size_t len = j - i;
        *o++ = std::uint8_t(len - 1);
        std::memcpy(o, row + i, len);
        o += len;
        i = j;
    }
    return std::size_t(o - out);
}

void encode_psd_rle_row(std::span<const std::uint8_t> row, std::vector<std::uint8_t>& out) {
    // The row is encoded straight into the vector's tail: grown to the worst case first, then cut
    // to the length really used. Bytes already in `out` are kept.
    const std::size_t at = out.size();
    out.resize(at + psd_rle_worst_case(row.size()));
    out.resize(at + encode_psd_rle_row(row.data(), row.size(), out.data() + at));
}

std::uint64_t psd_rle_worst_case(std::uint64_t x) {
    // One header per started 128 bytes, so 300 bytes need at most 303. Shorter literals cannot
    // exceed this, because one that stops early is followed by a run of at least three bytes,
    // which saves at least the byte its header cost.
    return x + (x + 127) / 128;
}

// Appends one big-endian entry of the row length table, four bytes wide for PSB and two for PSD.
// Only the two-byte form can fail; nothing is appended then.
WriteStatus psd_put_rle_row_length(std::vector<std::uint8_t>& table, std::uint64_t n, bool psb) {
    if (psb) {
        put_be(table, n, 4);
        return common::ok();
    }
    if (n > 65535)
        return common::err(image_write_error_from_display("an RLE row is too long for PSD"));
    put_be(table, n, 2);
    return common::ok();
}

namespace {

// `scratch` holds the planes of a 4-byte row, so that no row allocates.
void predict_row(std::span<std::uint8_t> row, unsigned bps, std::vector<std::uint8_t>& scratch) {
    const std::size_t n = row.size();
    if (bps == 2) {
        // Runs from the last sample to the second so that `prev` is still the original value when
        // it is read. Differences wrap modulo 65536: 0x0100 followed by 0x00FF stores 0xFFFF. The
        // first sample stays as it is.
        for (std::size_t i = n / 2; i-- > 1;) {
            unsigned cur = common::load_be16(row.data() + 2 * i);
            unsigned prev = common::load_be16(row.data() + 2 * i - 2);
            unsigned d = (cur - prev) & 0xFFFF;
            row[2 * i] = std::uint8_t(d >> 8);
            row[2 * i + 1] = std::uint8_t(d);
        }
        return;
    }
    if (bps == 4) {
        // The four bytes of each big-endian sample are split into planes, all the most significant
        // bytes first, and the planes are laid end to end in the row. There is no return here: the
        // byte differences below then run over the whole row, across the plane borders too.
        scratch.resize(n);
        const std::size_t w = n / 4;
        std::uint8_t* p = scratch.data();
        for (std::size_t s = 0; s < w; ++s) {
            p[s] = row[4 * s];
            p[w + s] = row[4 * s + 1];
            p[2 * w + s] = row[4 * s + 2];
            p[3 * w + s] = row[4 * s + 3];
        }
        std::memcpy(row.data(), p, n);
    }
    // Also serves 8-bit rows, again from the end backwards so that each left neighbour is still
    // unchanged. 10 12 11 becomes 10 2 255.
    for (std::size_t i = n; i-- > 1;) row[i] = std::uint8_t(row[i] - row[i - 1]);
}

}  // namespace

void predict_psd_row(std::span<std::uint8_t> row, unsigned bps) {
    std::vector<std::uint8_t> scratch;
    predict_row(row, bps, scratch);
}

// `stride` counts floats, not bytes, so one channel can be picked out of interleaved pixels. `out`
// takes n * bps bytes, big-endian.
void put_psd_samples_strided(const float* values, std::size_t stride, std::size_t n, unsigned bps,
                             std::uint8_t* out) {
    // The comparisons send a value that is not a number to 0, as the clamp and test did.
    if (bps == 1) {
        for (std::size_t x = 0; x < n; ++x) {
            float f = values[x * stride] * 255.0f + 0.5f;
            // The lower bound has to be tested first: the upper test alone would turn a value that
            // is not a number into 255. Adding 0.5 before the cast rounds to nearest, so 0.5
            // becomes 128.
            f = f > 0.0f ? f : 0.0f;
            f = f < 255.0f ? f : 255.0f;
            out[x] = std::uint8_t(f);
        }
    } else if (bps == 2) {
        for (std::size_t x = 0; x < n; ++x) {
            float f = values[x * stride] * 65535.0f + 0.5f;
            f = f > 0.0f ? f : 0.0f;
            f = f < 65535.0f ? f : 65535.0f;
            const unsigned u = unsigned(f);
            out[2 * x] = std::uint8_t(u >> 8);
            out[2 * x + 1] = std::uint8_t(u);
        }
    } else {
        for (std::size_t x = 0; x < n; ++x) {
            // Float samples keep their exact bits, so values outside 0 to 1 pass through
            // unclamped.
            const std::uint32_t u = std::bit_cast<std::uint32_t>(values[x * stride]);
            out[4 * x] = std::uint8_t(u >> 24);
            out[4 * x + 1] = std::uint8_t(u >> 16);
            out[4 * x + 2] = std::uint8_t(u >> 8);
            out[4 * x + 3] = std::uint8_t(u);
        }
    }
}

void put_psd_samples(std::span<const float> values, unsigned bps, std::uint8_t* out) {
    put_psd_samples_strided(values.data(), 1, values.size(), bps, out);
}

PsdCompression choose_psd_compression(std::uint64_t width, unsigned bps, bool psb) {
    if (bps == 4) return PsdCompression::zip_predicted;
    if (psb) return PsdCompression::packbits;
    // PSD row lengths have 16 bits, so PackBits is chosen only if even the worst row fits. The
    // widest such row is 65026 bytes, which can grow by 509 to exactly 65535.
    return psd_rle_worst_case(width * bps) <= 65535 ? PsdCompression::packbits
                                                    : PsdCompression::zip_predicted;
}

namespace {

raster::ImageWriteError zip_failed() {
    return image_write_error_from_display("the compressor failed");
}

raster::ImageWriteError layer_too_large() {
    return image_write_error_from_display("a layer is too large for PSD; save as PSB");
}

// Compression code 3, zip with prediction, as a big-endian 16-bit value; it matches the rows
// having gone through predict_row.
constexpr std::uint8_t code_zip[2] = {0, 3};

// Deflates predicted rows; `next_rows` hands out the following rows (at least one, all of the
// same length) and `emit` takes the compressed bytes as they come. The rows are fed one at a
// time whatever the bands, so the stream does not depend on how they are read.
class RowDeflater {
  public:
    WriteStatus init() {
        if (deflateInit(&z_, 6) != Z_OK) return common::err(zip_failed());
        // Set only after a successful init, so the destructor does not end a stream that was never
        // started.
        live_ = true;
        return common::ok();
    }
    ~RowDeflater() {
        if (live_) deflateEnd(&z_);
    }

    template <class Emit>
    WriteStatus row(std::span<std::uint8_t> row, unsigned bps, Emit&& emit) {
        // Prediction happens in place, so the caller's row no longer holds the samples afterwards.
        predict_row(row, bps, scratch_);
        // A row longer than zlib's 32-bit counters is fed in pieces.
        std::uint64_t done = 0;
        while (done < row.size()) {
            std::uint64_t piece = std::min<std::uint64_t>(row.size() - done, 1u << 30);
            z_.next_in = row.data() + done;
            z_.avail_in = uInt(piece);
            LUMARA_TRY(pump(Z_NO_FLUSH, emit));
            done += piece;
        }
        return common::ok();
    }

    template <class Emit>
    WriteStatus finish(Emit&& emit) {
        // Ends the stream: no new input, only what zlib still holds back. Called once, after the
        // last row.
        z_.next_in = nullptr;
        z_.avail_in = 0;
        return pump(Z_FINISH, emit);
    }

  private:
    template <class Emit>
    WriteStatus pump(int flush, Emit& emit) {
        do {
            z_.next_out = out_;
            z_.avail_out = uInt(sizeof out_);
            int rc = deflate(&z_, flush);
            // Only a stream error counts as failure. Z_BUF_ERROR merely says that a call had
            // nothing to do, which happens when the previous call filled `out_` exactly and had
            // used up all its input.
            if (rc == Z_STREAM_ERROR) return common::err(zip_failed());
            std::size_t produced = sizeof out_ - z_.avail_out;
            if (produced) LUMARA_TRY(emit(std::span<const std::uint8_t>(out_, produced)));
            if (rc == Z_STREAM_END) break;
        } while (z_.avail_out == 0 || flush == Z_FINISH);
        return common::ok();
    }

    z_stream z_{};
    bool live_ = false;
    std::vector<std::uint8_t> scratch_;
    std::uint8_t out_[32 * 1024];
};

// `empty` channels have no jobs. A `zip` channel is one job whose result is held in memory;
// `zip_streamed` also has one job, but only as a marker in the job order, with the compression
// left to the writing thread.
enum class Kind : std::uint8_t { empty, rle, raw, zip, zip_streamed };

struct Job {
    std::size_t plane = 0;
    unsigned channel = 0, n = 1;  // channels [channel, channel + n) of the plane
    std::uint64_t first = 0, count = 0;
    Kind kind = Kind::rle;
    // Upper estimate of the bytes the job's result holds; run() adds these up to limit a batch.
    std::uint64_t cost = 0;
};

// What a job made for one of its channels.
struct Piece {
    std::vector<std::uint8_t> bytes;
    std::vector<std::uint32_t> lengths;  // PackBits rows
};

struct JobOut {
    std::vector<Piece> pieces;
    // Kept here rather than returned because jobs run on workers. The writer looks at it when the
    // channel's turn comes.
    std::optional<raster::ImageWriteError> error;
};

struct Channel {
    std::size_t plane = 0;
    unsigned channel = 0;
    Kind kind = Kind::empty;
    std::vector<std::size_t> jobs;  // in row order
    // One past the index of the channel's last job; 0 for a channel without jobs, which can be
    // written as soon as its turn comes.
    std::size_t need = 0;           // jobs below this index must be done before it is written
};

// Rows per band: a multiple of 256 or a power of two below it, so that bands split the source
// where its tiles do.
std::uint64_t band_rows(std::uint64_t bytes_per_row, std::uint64_t target) {
    if (bytes_per_row == 0) return std::uint64_t(1) << 62;
    // At least one row, even when a row alone exceeds the target. With a target of 1048576 bytes,
    // rows of 3000 bytes give 349, cut to 256; rows of 40000 give 26, cut to 16.
    const std::uint64_t rows = std::max<std::uint64_t>(1, target / bytes_per_row);
    if (rows >= 256) return rows / 256 * 256;
    return std::bit_floor(rows);
}

class PlaneEncoder {
  public:
    PlaneEncoder(std::span<const PsdPlaneSource> planes, unsigned bps, bool psb,
                 const PsdEncodeBudget& budget, bool merged)
        : planes_(planes), bps_(bps), psb_(psb), budget_(budget) {
        // All jobs are planned before `out_` is sized. It never grows later, so workers can fill
        // their own slots while the writer holds references to others.
        for (std::size_t p = 0; p < planes.size(); ++p) plan(p, merged);
        out_.resize(jobs_.size());
    }

    const std::vector<Channel>& channels() const { return channels_; }

    // Calls `emit` for every channel in order, on one thread at a time.
    WriteStatus run(const std::function<WriteStatus(std::size_t)>& emit) {
        std::size_t next = 0;     // first job not yet encoded
        std::size_t written = 0;  // channels emitted
        std::optional<raster::ImageWriteError> error;
        // Stops at the first channel whose jobs are not all done, which keeps the file order even
        // if later channels are ready. The first error ends all further writing.
        auto write_ready = [&](std::size_t done) {
            while (!error && written < channels_.size() && channels_[written].need <= done) {
                if (auto st = emit(written); !st) error = st.error();
                ++written;
            }
        };
        while (!error) {
            std::size_t end = next;
            std::uint64_t cost = 0;
            // The first job is taken even if it alone exceeds the budget, otherwise the loop would
            // not advance. A streamed job ends the batch, and gives an empty one when it comes
            // first.
            while (end < jobs_.size() && jobs_[end].kind != Kind::zip_streamed &&
                   (end == next || cost + jobs_[end].cost <= budget_.batch_bytes))
                cost += jobs_[end++].cost;
            // Item 0 may touch only results below this index; the jobs from here to `end` are
            // being filled at the same moment.
            const std::size_t done = next;
            // Item 0 writes what the earlier batches made while the others encode this one.
            common::parallel_for(1 + (end - next), [&](std::size_t k) {
                if (k == 0)
                    write_ready(done);
                else
                    encode(next + k - 1);
            });
            next = end;
            if (error) break;
            if (next < jobs_.size() && jobs_[next].kind == Kind::zip_streamed) ++next;
            if (next == jobs_.size()) {
                write_ready(next);
                break;
            }
            // Streamed channels are compressed here, between batches, so their reads of the source
            // never overlap with those of the encoding workers. Channels from the batch just
            // finished come first, as they precede them in the file.
            if (jobs_[next - 1].kind == Kind::zip_streamed) write_ready(next);
        }
        if (error) return common::err(*error);
        return common::ok();
    }

    // The pieces of channel `ch` in row order; each is released once written.
    Piece& piece(std::size_t ch, std::size_t k) {
        const std::size_t j = channels_[ch].jobs[k];
        // A job may cover several channels, so the piece is found by the channel's offset from the
        // job's first one.
        return out_[j].pieces[channels_[ch].channel - jobs_[j].channel];
    }
    const std::optional<raster::ImageWriteError>& job_error(std::size_t ch, std::size_t k) const {
        return out_[channels_[ch].jobs[k]].error;
    }

    // A zip channel too large to hold: compressed on the writing thread straight into `emit`.
    template <class Emit>
    WriteStatus stream_zip(std::size_t ch, Emit&& emit) {
        return deflate_channel(channels_[ch].plane, channels_[ch].channel, emit);
    }

  private:
    static std::uint64_t band_end(std::uint64_t r, std::uint64_t h, std::uint64_t phase,
                                  std::uint64_t step) {
        // Band borders fall where `r + phase` is a multiple of `step`. With step 256 and phase 100
        // the first band ends at row 156 and the next at 412. The result is always past `r` until
        // the height is reached, so the loops advance.
        const std::uint64_t next = ((r + phase) / step + 1) * step - phase;
        return std::min(next, h);
    }

    void plan(std::size_t p, bool merged) {
        const PsdPlaneSource& pl = planes_[p];
        const std::size_t first_channel = channels_.size();
        for (unsigned c = 0; c < pl.channels; ++c) channels_.push_back({p, c, Kind::empty, {}, 0});
        if (pl.width == 0 || pl.height == 0 || pl.channels == 0) {
            if (merged)  // the merged image keeps its framing even when it has no rows
                for (unsigned c = 0; c < pl.channels; ++c)
                    channels_[first_channel + c].kind = bps_ == 4 ? Kind::raw : Kind::rle;
            return;
        }
        const std::uint64_t row_bytes = pl.width * bps_;
        const std::uint64_t channel_bytes = row_bytes * pl.height;
        Kind kind;
        if (merged)
            kind = bps_ == 4 ? Kind::raw : Kind::rle;
        else if (choose_psd_compression(pl.width, bps_, psb_) == PsdCompression::packbits)
            kind = Kind::rle;
        else
            kind = channel_bytes > budget_.held_zip_bytes ? Kind::zip_streamed : Kind::zip;
        auto add = [&](unsigned c, unsigned n, std::uint64_t first, std::uint64_t count) {
            Job j{p, c, n, first, count, kind, 0};
            const std::uint64_t raw = row_bytes * count * n;
            j.cost = kind == Kind::rle ? psd_rle_worst_case(row_bytes) * count * n : raw;
            if (kind == Kind::zip_streamed) j.cost = 0;
            for (unsigned k = c; k < c + n; ++k) {
                channels_[first_channel + k].jobs.push_back(jobs_.size());
                // Overwritten by each further job of the channel, so the last one decides.
                channels_[first_channel + k].need = jobs_.size() + 1;
            }
            jobs_.push_back(j);
        };
        for (unsigned c = 0; c < pl.channels; ++c) channels_[first_channel + c].kind = kind;
        if (kind == Kind::zip || kind == Kind::zip_streamed) {
            for (unsigned c = 0; c < pl.channels; ++c) add(c, 1, 0, pl.height);
            return;
        }
        // A small plane is read once for all its channels. Its first channel then cannot be
        // written before the plane's last job, so the results of the whole plane are held until
        // then; larger planes go channel by channel to avoid that.
        const bool grouped = channel_bytes * pl.channels <= budget_.grouped_plane_bytes;
        const unsigned n = grouped ? pl.channels : 1;
        const std::uint64_t step = band_rows(row_bytes * n, budget_.band_bytes);
        for (unsigned c = 0; c < pl.channels; c += n)
            for (std::uint64_t r = 0; r < pl.height;) {
                const std::uint64_t e = band_end(r, pl.height, pl.band_phase, step);
                add(c, n, r, e - r);
                r = e;
            }
    }

    void encode(std::size_t j) {
        const Job& job = jobs_[j];
        JobOut& out = out_[j];
        out.pieces.resize(job.n);
        const PsdPlaneSource& p = planes_[job.plane];
        const std::uint64_t row_bytes = p.width * bps_;
        if (job.kind == Kind::zip) {
            if (auto st = encode_zip(job, out.pieces[0]); !st) out.error = st.error();
            return;
        }
        const std::uint64_t band_bytes = row_bytes * job.count;
        std::vector<std::uint8_t*> dst(job.n);
        if (job.kind == Kind::raw) {
            for (unsigned k = 0; k < job.n; ++k) {
                // Raw bands are read directly into the buffer that will be written, with no copy
                // between.
                out.pieces[k].bytes = pool_.take(band_bytes);
                out.pieces[k].bytes.resize(band_bytes);
                dst[k] = out.pieces[k].bytes.data();
            }
            p.read(job.first, job.count, job.channel, job.n, dst.data());
            return;
        }
        std::vector<std::uint8_t> raw = pool_.take(band_bytes * job.n);
        raw.resize(band_bytes * job.n);
        for (unsigned k = 0; k < job.n; ++k) dst[k] = raw.data() + k * band_bytes;
        p.read(job.first, job.count, job.channel, job.n, dst.data());
        const std::uint64_t worst = psd_rle_worst_case(row_bytes);
        for (unsigned k = 0; k < job.n; ++k) {
            Piece& piece = out.pieces[k];
            // Sized for the worst case of all rows, since the encoder does no bounds checks; rows
            // are packed one after the other and the unused tail is cut off below.
            piece.bytes = pool_.take(worst * job.count);
            piece.bytes.resize(worst * job.count);
            piece.lengths.resize(job.count);
            std::size_t at = 0;
            for (std::uint64_t y = 0; y < job.count; ++y) {
                const std::size_t len =
                    encode_psd_rle_row(dst[k] + y * row_bytes, row_bytes, piece.bytes.data() + at);
                piece.lengths[y] = std::uint32_t(len);
                at += len;
            }
            piece.bytes.resize(at);
        }
        pool_.give(raw);
    }

    // Deflates channel `channel` of plane `plane`, read a band at a time, into `emit`.
    template <class Emit>
    WriteStatus deflate_channel(std::size_t plane, unsigned channel, Emit& emit) {
        const PsdPlaneSource& p = planes_[plane];
        const std::uint64_t row_bytes = p.width * bps_;
        const std::uint64_t step = band_rows(row_bytes, budget_.band_bytes);
        RowDeflater z;
        LUMARA_TRY(z.init());
        std::vector<std::uint8_t> band;
        for (std::uint64_t r = 0; r < p.height;) {
            // The bands only set how much is read at once. One buffer serves them all, as each row
            // is used up by the deflater before the next read.
            const std::uint64_t count = band_end(r, p.height, p.band_phase, step) - r;
            band.resize(count * row_bytes);
            std::uint8_t* dst = band.data();
            p.read(r, count, channel, 1, &dst);
            for (std::uint64_t y = 0; y < count; ++y)
                LUMARA_TRY(z.row({band.data() + y * row_bytes, row_bytes}, bps_, emit));
            r += count;
        }
        return z.finish(emit);
    }

    WriteStatus encode_zip(const Job& job, Piece& piece) {
        std::size_t used = 0;
        auto emit = [&](std::span<const std::uint8_t> b) -> WriteStatus {
            if (used + b.size() > piece.bytes.size())
                piece.bytes.resize(std::max(piece.bytes.size() * 2, used + b.size()));
            std::memcpy(piece.bytes.data() + used, b.data(), b.size());
            used += b.size();
            return common::ok();
        };
        LUMARA_TRY(deflate_channel(job.plane, job.channel, emit));
        piece.bytes.resize(used);
        return common::ok();
    }

    std::span<const PsdPlaneSource> planes_;
    unsigned bps_;
    bool psb_;
    PsdEncodeBudget budget_;
    std::vector<Channel> channels_;
    std::vector<Job> jobs_;
    std::vector<JobOut> out_;
    // Used by encode() on the workers and by release() on the writing thread, possibly at the same
    // time.
    BufferPool pool_;

  public:
    void release(Piece& p) {
        pool_.give(p.bytes);
        // The swap frees the memory, which clear() would keep.
        std::vector<std::uint32_t>().swap(p.lengths);
    }
};

}  // namespace

common::Result<std::vector<std::uint64_t>, raster::ImageWriteError> write_psd_planes(
    PsdSink& sink, std::span<const PsdPlaneSource> planes, unsigned bps, bool psb,
    const PsdEncodeBudget& budget) {
    PlaneEncoder enc(planes, bps, psb, budget, false);
    std::vector<std::uint64_t> lengths(enc.channels().size());
    std::vector<std::uint8_t> table;
    auto emit = [&](std::size_t ch) -> WriteStatus {
        const Channel& c = enc.channels()[ch];
        const std::uint64_t start = sink.pos();
        // Checked before anything is written, so a channel whose encoding failed leaves no partial
        // data in the sink.
        for (std::size_t k = 0; k < c.jobs.size(); ++k)
            if (const auto& e = enc.job_error(ch, k)) return common::err(*e);
        switch (c.kind) {
            case Kind::empty:
            case Kind::raw:
                LUMARA_TRY(sink.write(code_raw));
                break;
            case Kind::rle:
                LUMARA_TRY(sink.write(code_rle));
                table.clear();
                // The length table precedes the rows, so it needs every band of the channel;
                // `need` guarantees they are all encoded by now.
                for (std::size_t k = 0; k < c.jobs.size(); ++k)
                    for (std::uint32_t n : enc.piece(ch, k).lengths)
                        LUMARA_TRY(psd_put_rle_row_length(table, n, psb));
                LUMARA_TRY(sink.write(table));
                for (std::size_t k = 0; k < c.jobs.size(); ++k) {
                    LUMARA_TRY(sink.write(enc.piece(ch, k).bytes));
                    enc.release(enc.piece(ch, k));
                }
                break;
            case Kind::zip:
                LUMARA_TRY(sink.write(code_zip));
                LUMARA_TRY(sink.write(enc.piece(ch, 0).bytes));
                enc.release(enc.piece(ch, 0));
                break;
            case Kind::zip_streamed:
                LUMARA_TRY(sink.write(code_zip));
                LUMARA_TRY(enc.stream_zip(
                    ch, [&](std::span<const std::uint8_t> b) { return sink.write(b); }));
                break;
        }
        // The length includes the two bytes of the compression code, because `start` was taken
        // before them. It is known only after writing, so the PSD limit is tested here.
        lengths[ch] = sink.pos() - start;
        if (!psb && lengths[ch] > psd_length_limit()) return common::err(layer_too_large());
        return common::ok();
    };
    LUMARA_TRY(enc.run(emit));
    return lengths;
}

WriteStatus write_psd_merged_plane(PsdSink& sink, const PsdPlaneSource& plane, unsigned bps,
                                   bool psb, const PsdEncodeBudget& budget) {
    PlaneEncoder enc({&plane, 1}, bps, psb, budget, true);
    const bool rle = bps != 4;
    LUMARA_TRY(sink.write(rle ? code_rle : code_raw));
    const std::uint64_t table_at = sink.pos();
    const unsigned entry = psb ? 4 : 2;
    std::vector<std::uint8_t> table;
    if (rle) {
        // All channels share one code and one table in front of the data, but the row lengths
        // appear only as the channels are encoded. Zeros hold the place: 3 channels of 100 rows
        // take 600 bytes in PSD, 1200 in PSB.
        const std::uint64_t size = plane.height * entry * plane.channels;
        std::vector<std::uint8_t> zeros(std::min<std::uint64_t>(size, 65536), 0);
        for (std::uint64_t left = size; left > 0;) {
            const std::uint64_t k = std::min<std::uint64_t>(left, zeros.size());
            LUMARA_TRY(sink.write({zeros.data(), k}));
            left -= k;
        }
        table.reserve(size);
    }
    auto emit = [&](std::size_t ch) -> WriteStatus {
        const Channel& c = enc.channels()[ch];
        if (c.jobs.empty() && rle)  // rows of no bytes
            for (std::uint64_t y = 0; y < plane.height; ++y)
                LUMARA_TRY(psd_put_rle_row_length(table, 0, psb));
        // Job errors are not looked at here because only zip jobs set them, and the merged image
        // is planned as raw or PackBits.
        for (std::size_t k = 0; k < c.jobs.size(); ++k) {
            Piece& p = enc.piece(ch, k);
            for (std::uint32_t n : p.lengths) LUMARA_TRY(psd_put_rle_row_length(table, n, psb));
            LUMARA_TRY(sink.write(p.bytes));
            enc.release(p);
        }
        return common::ok();
    };
    LUMARA_TRY(enc.run(emit));
    // By now the table has one entry per row and channel, the same size as the zeros it replaces.
    if (rle) LUMARA_TRY(psd_patch_section_length(sink, table_at, table));
    return common::ok();
}

common::Result<std::uint64_t, raster::ImageWriteError> write_psd_channel(PsdSink& sink,
                                                                         std::uint64_t width,
                                                                         std::uint64_t height,
                                                                         unsigned bps, bool psb,
                                                                         const PsdRowSource& rows) {
    PsdPlaneSource plane;
    plane.width = width;
    plane.height = height;
    plane.channels = 1;
    const std::uint64_t row_bytes = width * bps;
    plane.read = [&](std::uint64_t first, std::uint64_t count, unsigned, unsigned,
                     std::uint8_t* const* out) {
        for (std::uint64_t y = 0; y < count; ++y)
            rows(first + y, {out[0] + y * row_bytes, row_bytes});
    };
    // One band at a time, top to bottom, so that `rows` is never called from two threads.
    PsdEncodeBudget one;
    // A budget of zero leaves one job per batch, as the first job is always taken.
    one.batch_bytes = 0;
    auto lengths = write_psd_planes(sink, {&plane, 1}, bps, psb, one);
    if (!lengths) return common::err(lengths.error());
    return (*lengths)[0];
}

}  // namespace psd
