// The merged image written a band at a time: each band's share of every channel made and
// encoded, first for the row lengths alone, then again for the bytes written into their place.
#include <algorithm>
#include <cstring>
#include <vector>

#include "common/pool.h"
#include "psd/writer_channel.h"
#include "psd/writer_channel_parts.h"

namespace psd {

namespace {

// One band's share of every channel of a banded plane: PackBits rows (or raw samples) back to
// back, and the rows' PackBits lengths.
struct BandPieces {
    std::vector<std::vector<std::uint8_t>> bytes;
    std::vector<std::vector<std::uint32_t>> lengths;
};

// Makes band `b` and encodes it a few rows at a time; with `keep` false only the lengths stay.
void encode_band(const PsdBandedPlane& plane, std::uint64_t b, unsigned bps, bool rle, bool keep,
                 const PsdEncodeBudget& budget, BufferPool& pool, BandPieces& out) {
    const std::uint64_t first = b * plane.band_rows;
    const std::uint64_t count = std::min(plane.band_rows, plane.height - first);
    const std::uint64_t row_bytes = plane.width * bps;
    const unsigned n = plane.channels;
    out.bytes.assign(n, {});
    out.lengths.assign(n, std::vector<std::uint32_t>(rle ? count : 0));
    const PsdBandRows rows = plane.band(first, count);
    const std::uint64_t step = std::clamp<std::uint64_t>(
        budget.band_bytes / std::max<std::uint64_t>(1, row_bytes * n), 1, count);
    // The buffers come from `pool` and go back to it, so that the bands' memory is that of the
    // bands in flight, whichever workers made them.
    std::vector<std::uint8_t> raw = pool.take(step * row_bytes * n);
    raw.resize(step * row_bytes * n);
    std::vector<std::uint8_t> scratch(rle && !keep ? psd_rle_worst_case(row_bytes) : 0);
    std::vector<std::uint8_t*> dst(n);
    const std::uint64_t worst = psd_rle_worst_case(row_bytes);
    for (unsigned k = 0; k < n && keep; ++k) {
        const std::uint64_t most = rle ? worst * count : row_bytes * count;
        out.bytes[k] = pool.take(most);
        out.bytes[k].reserve(most);
    }
    for (std::uint64_t r = 0; r < count; r += step) {
        const std::uint64_t m = std::min(step, count - r);
        for (unsigned k = 0; k < n; ++k) dst[k] = raw.data() + k * m * row_bytes;
        rows(first + r, m, 0, n, dst.data());
        for (unsigned k = 0; k < n; ++k) {
            std::vector<std::uint8_t>& to = out.bytes[k];
            if (!rle) {
                to.insert(to.end(), dst[k], dst[k] + m * row_bytes);
                continue;
            }
            for (std::uint64_t y = 0; y < m; ++y) {
                std::uint8_t* at = scratch.data();
                if (keep) {
                    const std::size_t used = to.size();
                    to.resize(used + worst);
                    at = to.data() + used;
                }
                const std::size_t len = encode_psd_rle_row(dst[k] + y * row_bytes, row_bytes, at);
                if (keep) to.resize(to.size() - worst + len);
                out.lengths[k][r + y] = std::uint32_t(len);
            }
        }
    }
    pool.give(raw);
}

// Runs `encode` over every band in batches of at most `batch_bytes` of made rows (one band at
// least), and hands each batch's pieces to `take`, in band order, while the next batch is made.
WriteStatus each_band_batch(const PsdBandedPlane& plane, unsigned bps, std::uint64_t batch_bytes,
                            const std::function<void(std::uint64_t, BandPieces&)>& encode,
                            const std::function<WriteStatus(std::uint64_t, BandPieces&)>& take) {
    const std::uint64_t bands = (plane.height + plane.band_rows - 1) / plane.band_rows;
    const std::uint64_t band_bytes = plane.width * bps * plane.channels * plane.band_rows;
    const std::uint64_t per_batch =
        std::clamp<std::uint64_t>(batch_bytes / std::max<std::uint64_t>(1, band_bytes), 1, bands);
    std::vector<BandPieces> made, done;
    std::uint64_t done_first = 0;
    std::optional<raster::ImageWriteError> error;
    auto hand_over = [&] {
        for (std::size_t i = 0; i < done.size() && !error; ++i)
            if (auto st = take(done_first + i, done[i]); !st) error = st.error();
        done.clear();
    };
    for (std::uint64_t b = 0; b < bands && !error; b += per_batch) {
        const std::uint64_t k = std::min(per_batch, bands - b);
        made.assign(k, {});
        // Item 0 writes the previous batch while the others make this one.
        common::parallel_for(1 + k, [&](std::size_t i) {
            if (i == 0)
                hand_over();
            else
                encode(b + i - 1, made[i - 1]);
        });
        std::swap(made, done);
        done_first = b;
    }
    hand_over();
    if (error) return common::err(*error);
    return common::ok();
}

}  // namespace

WriteStatus write_psd_merged_bands(PsdSink& sink, const PsdBandedPlane& plane, unsigned bps,
                                   bool psb, const PsdEncodeBudget& budget) {
    const bool rle = bps != 4;
    const unsigned n = plane.channels;
    const std::uint64_t row_bytes = plane.width * bps;
    LUMARA_TRY(sink.write(rle ? code_rle : code_raw));
    if (plane.height == 0 || n == 0) return common::ok();
    if (plane.width == 0) {
        // Rows of no bytes: a table of zeros and nothing after it.
        if (rle) LUMARA_TRY(sink.reserve(plane.height * n * (psb ? 4 : 2)));
        return common::ok();
    }
    const std::uint64_t band_rows = std::max<std::uint64_t>(plane.band_rows, 1);
    PsdBandedPlane p = plane;
    p.band_rows = band_rows;
    const std::uint64_t bands = (plane.height + band_rows - 1) / band_rows;
    BufferPool pool;
    // Where each band's piece of each channel starts, from the data's start.
    std::vector<std::uint64_t> at(bands * n), sizes(bands * n);
    std::uint64_t data = 0;
    if (rle) {
        // First pass: every row's length, for the table and the pieces' places.
        std::vector<std::uint8_t> table;
        table.reserve(plane.height * n * (psb ? 4 : 2));
        std::vector<std::vector<std::uint32_t>> lengths(n);
        for (auto& l : lengths) l.reserve(plane.height);
        LUMARA_TRY(each_band_batch(
            p, bps, budget.batch_bytes,
            [&](std::uint64_t b, BandPieces& out) {
                encode_band(p, b, bps, true, false, budget, pool, out);
            },
            [&](std::uint64_t b, BandPieces& out) -> WriteStatus {
                for (unsigned k = 0; k < n; ++k) {
                    std::uint64_t sum = 0;
                    for (std::uint32_t v : out.lengths[k]) sum += v;
                    sizes[b * n + k] = sum;
                    lengths[k].insert(lengths[k].end(), out.lengths[k].begin(),
                                      out.lengths[k].end());
                }
                return common::ok();
            }));
        for (unsigned k = 0; k < n; ++k)
            for (std::uint32_t v : lengths[k]) LUMARA_TRY(psd_put_rle_row_length(table, v, psb));
        LUMARA_TRY(sink.write(table));
    } else {
        for (std::uint64_t b = 0; b < bands; ++b)
            for (unsigned k = 0; k < n; ++k)
                sizes[b * n + k] = std::min(band_rows, plane.height - b * band_rows) * row_bytes;
    }
    for (unsigned k = 0; k < n; ++k)
        for (std::uint64_t b = 0; b < bands; ++b) {
            at[b * n + k] = data;
            data += sizes[b * n + k];
        }
    const std::uint64_t start = sink.pos();
    LUMARA_TRY(sink.reserve(data));
    // Second pass: each band's pieces into their places. A band made again that came out other
    // than the first time read a tile that was lost meanwhile.
    return each_band_batch(
        p, bps, budget.batch_bytes,
        [&](std::uint64_t b, BandPieces& out) {
            encode_band(p, b, bps, rle, true, budget, pool, out);
        },
        [&](std::uint64_t b, BandPieces& out) -> WriteStatus {
            for (unsigned k = 0; k < n; ++k) {
                if (out.bytes[k].size() != sizes[b * n + k])
                    return common::err(raster::ImageWriteError::lost_pixels({"an earlier edit"}));
                LUMARA_TRY(sink.write_at(start + at[b * n + k], out.bytes[k]));
                pool.give(out.bytes[k]);
            }
            out = {};
            return common::ok();
        });
}

}  // namespace psd
