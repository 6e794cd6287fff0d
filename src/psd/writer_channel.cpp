// Channel encoders, streamed a row at a time: no channel is held whole.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include <zlib.h>

#include "psd/writer_channel.h"

namespace psd {

void encode_psd_rle_row(std::span<const std::uint8_t> row, std::vector<std::uint8_t>& out) {
    const std::size_t n = row.size();
    std::size_t i = 0;
    auto run_at = [&](std::size_t p) {
        std::size_t k = 1;
        while (p + k < n && k < 128 && row[p + k] == row[p]) ++k;
        return k;
    };
    while (i < n) {
        std::size_t run = run_at(i);
        if (run >= 2) {
            out.push_back(std::uint8_t(1 - int(run)));
            out.push_back(row[i]);
            i += run;
            continue;
        }
        std::size_t start = i;
        while (i < n && i - start < 128) {
            if (i + 2 < n && row[i] == row[i + 1] && row[i] == row[i + 2]) break;
            ++i;
        }
        out.push_back(std::uint8_t(i - start - 1));
        out.insert(out.end(), row.begin() + std::ptrdiff_t(start), row.begin() + std::ptrdiff_t(i));
    }
}

std::uint64_t psd_rle_worst_case(std::uint64_t x) { return x + (x + 127) / 128; }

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

void predict_psd_row(std::span<std::uint8_t> row, unsigned bps) {
    const std::size_t n = row.size();
    if (bps == 2) {
        for (std::size_t i = n / 2; i-- > 1;) {
            unsigned cur = unsigned(row[2 * i]) << 8 | row[2 * i + 1];
            unsigned prev = unsigned(row[2 * i - 2]) << 8 | row[2 * i - 1];
            unsigned d = (cur - prev) & 0xFFFF;
            row[2 * i] = std::uint8_t(d >> 8);
            row[2 * i + 1] = std::uint8_t(d);
        }
        return;
    }
    if (bps == 4) {
        std::vector<std::uint8_t> planes(n);
        const std::size_t w = n / 4;
        for (std::size_t s = 0; s < w; ++s)
            for (std::size_t b = 0; b < 4; ++b) planes[b * w + s] = row[4 * s + b];
        std::memcpy(row.data(), planes.data(), n);
    }
    for (std::size_t i = n; i-- > 1;) row[i] = std::uint8_t(row[i] - row[i - 1]);
}

void put_psd_samples(std::span<const float> values, unsigned bps, std::uint8_t* out) {
    for (float v : values) {
        if (bps == 1) {
            float f = std::clamp(v * 255.0f + 0.5f, 0.0f, 255.0f);
            *out++ = std::uint8_t(std::isnan(f) ? 0.0f : f);
        } else if (bps == 2) {
            float f = std::clamp(v * 65535.0f + 0.5f, 0.0f, 65535.0f);
            unsigned u = unsigned(std::isnan(f) ? 0.0f : f);
            *out++ = std::uint8_t(u >> 8);
            *out++ = std::uint8_t(u);
        } else {
            std::uint32_t u = std::bit_cast<std::uint32_t>(v);
            *out++ = std::uint8_t(u >> 24);
            *out++ = std::uint8_t(u >> 16);
            *out++ = std::uint8_t(u >> 8);
            *out++ = std::uint8_t(u);
        }
    }
}

PsdCompression choose_psd_compression(std::uint64_t width, unsigned bps, bool psb) {
    if (bps == 4) return PsdCompression::zip_predicted;
    if (psb) return PsdCompression::packbits;
    return psd_rle_worst_case(width * bps) <= 65535 ? PsdCompression::packbits
                                                     : PsdCompression::zip_predicted;
}

namespace {

raster::ImageWriteError zip_failed() {
    return image_write_error_from_display("the compressor failed");
}

WriteStatus write_zip(PsdSink& sink, std::uint64_t height, std::uint64_t row_bytes, unsigned bps,
                      const PsdRowSource& rows) {
    z_stream z{};
    if (deflateInit(&z, 6) != Z_OK) return common::err(zip_failed());
    struct End {
        z_stream* z;
        ~End() { deflateEnd(z); }
    } end{&z};
    std::vector<std::uint8_t> row(row_bytes), out(32 * 1024);
    auto pump = [&](int flush) -> WriteStatus {
        do {
            z.next_out = out.data();
            z.avail_out = uInt(out.size());
            int rc = deflate(&z, flush);
            if (rc == Z_STREAM_ERROR) return common::err(zip_failed());
            std::size_t produced = out.size() - z.avail_out;
            if (produced) LUMARA_TRY(sink.write({out.data(), produced}));
            if (rc == Z_STREAM_END) break;
        } while (z.avail_out == 0 || (flush == Z_FINISH));
        return common::ok();
    };
    for (std::uint64_t r = 0; r < height; ++r) {
        rows(r, row);
        predict_psd_row(row, bps);
        // A row longer than zlib's 32-bit counters is fed in pieces.
        std::uint64_t done = 0;
        while (done < row_bytes) {
            std::uint64_t piece = std::min<std::uint64_t>(row_bytes - done, 1u << 30);
            z.next_in = row.data() + done;
            z.avail_in = uInt(piece);
            LUMARA_TRY(pump(Z_NO_FLUSH));
            done += piece;
        }
    }
    z.next_in = nullptr;
    z.avail_in = 0;
    return pump(Z_FINISH);
}

}  // namespace

common::Result<std::uint64_t, raster::ImageWriteError> write_psd_channel(
    PsdSink& sink, std::uint64_t width, std::uint64_t height, unsigned bps, bool psb,
    const PsdRowSource& rows) {
    const std::uint64_t start = sink.pos();
    static constexpr std::uint8_t code_raw[2] = {0, 0};
    if (width == 0 || height == 0) {
        LUMARA_TRY(sink.write(code_raw));
        return std::uint64_t(2);
    }
    const std::uint64_t x = width * bps;
    if (choose_psd_compression(width, bps, psb) == PsdCompression::packbits) {
        static constexpr std::uint8_t code[2] = {0, 1};
        LUMARA_TRY(sink.write(code));
        const std::uint64_t table_at = sink.pos();
        const unsigned entry = psb ? 4 : 2;
        std::vector<std::uint8_t> table;
        table.reserve(height * entry);
        {
            std::vector<std::uint8_t> zeros(std::min<std::uint64_t>(height * entry, 65536), 0);
            for (std::uint64_t left = height * entry; left > 0;) {
                std::uint64_t k = std::min<std::uint64_t>(left, zeros.size());
                LUMARA_TRY(sink.write({zeros.data(), k}));
                left -= k;
            }
        }
        std::vector<std::uint8_t> row(x), enc;
        enc.reserve(psd_rle_worst_case(x));
        for (std::uint64_t r = 0; r < height; ++r) {
            rows(r, row);
            enc.clear();
            encode_psd_rle_row(row, enc);
            LUMARA_TRY(sink.write(enc));
            LUMARA_TRY(psd_put_rle_row_length(table, enc.size(), psb));
        }
        LUMARA_TRY(psd_patch_section_length(sink, table_at, table));
    } else {
        static constexpr std::uint8_t code[2] = {0, 3};
        LUMARA_TRY(sink.write(code));
        LUMARA_TRY(write_zip(sink, height, x, bps, rows));
    }
    const std::uint64_t len = sink.pos() - start;
    if (!psb && len > psd_length_limit())
        return common::err(
            image_write_error_from_display("a layer is too large for PSD; save as PSB"));
    return len;
}

}  // namespace psd
