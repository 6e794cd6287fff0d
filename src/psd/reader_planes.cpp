// Layer planes into tiles: every plane of every layer is planned first (limits, openings, the row
// where each band starts), then the bands of all layers are decoded side by side on the worker
// pool. 8-bit planes are decoded straight into their tiles' samples; deeper ones through one
// band's rows and one tile's floats at a time on each worker.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>
#include <utility>

#include "common/byte_order.h"
#include "common/pool.h"
#include "psd/import.h"
#include "psd/reader_import_parts.h"
#include "raster/colour_mode.h"

namespace psd {

float sample_to_float(const std::uint8_t* s, unsigned bps) {
    if (bps == 1) return s[0] * (1.0f / 255.0f);
    if (bps == 2) return float(common::load_be16(s)) * (1.0f / 65535.0f);
    std::uint32_t u = common::load_be32(s);
    float f;
    std::memcpy(&f, &u, 4);
    return std::isfinite(f) ? f : 0.0f;
}

namespace {

ReadError limit(const char* m) {
    return ReadError::limit(m);
}

bool over_bytes(std::uint64_t a, std::uint64_t b, std::uint64_t c, std::uint64_t d,
                std::uint64_t lim) {
    unsigned __int128 p = (unsigned __int128)a * b;
    if (p >> 64) return true;
    p *= c;
    if (p >> 64) return true;
    p *= d;
    if (p >> 64) return true;
    return std::uint64_t(p) > lim;
}

ReadStatus check_plane(std::uint64_t w, std::uint64_t h, std::uint64_t per_pixel,
                       const raster::DecodeLimits& lim) {
    if (w > lim.max_width || h > lim.max_height)
        return common::err(limit("one side is longer than allowed"));
    if (w * h > lim.max_pixels) return common::err(limit("more pixels than allowed"));
    if (over_bytes(w, h, per_pixel, 1, lim.max_decoded_bytes))
        return common::err(limit("decoded pixels exceed the memory limit"));
    return common::ok();
}

// One target image to fill from a layer record's planes, as planned before any row is decoded.
struct ChannelJob {
    std::size_t record = 0;
    std::vector<ChannelRequest> requests;
    raster::Rect rect;
    raster::TiledImage* target = nullptr;

    struct Plane {
        bool present = false;
        std::uint16_t code = 0;
        Bytes payload;
        raster::Rect src;
        std::vector<std::uint64_t> band_pos;  // where each band's first row starts, when seekable
    };
    std::vector<Plane> planes;
    std::vector<std::int64_t> band_tops;  // and rect.y1 last
    bool seekable = true;
    bool any = false;
    std::atomic<std::size_t> tasks_left{0};  // bands still to decode
};

// Tiles made from decoded bands, stored into their images by the calling thread.
using MadeTiles = std::vector<std::pair<raster::TileKey, raster::TileRef>>;

// The limit checks and the opening of every plane, in the order a plane-by-plane read meets them.
ReadStatus plan_channel_job(const PsdFile& file, ChannelJob& job) {
    const raster::Rect& rect = job.rect;
    if (rect.empty()) return common::ok();
    const auto& lim = file.limits;
    const PsdLayer& rec = file.layers[job.record];
    const unsigned bps = std::max(1, file.header.depth / 8);
    const std::uint64_t w = rect.width(), h = rect.height();
    const unsigned nch = job.target->samples_per_pixel();
    if (w > lim.max_width || h > lim.max_height)
        return common::err(limit("one side is longer than allowed"));
    if (w * h > lim.max_pixels) return common::err(limit("more pixels than allowed"));
    if (over_bytes(w, h, nch, bps, lim.max_decoded_bytes))
        return common::err(limit("decoded pixels exceed the memory limit"));

    job.planes.resize(job.requests.size());
    std::vector<std::optional<PsdChannelDecoder>> decs(job.requests.size());
    for (std::size_t i = 0; i < job.requests.size(); ++i) {
        const ChannelRequest& q = job.requests[i];
        const PsdChannel* ch = nullptr;
        for (const auto& c : rec.channels)
            if (c.id == q.id) {
                ch = &c;
                break;
            }
        if (!ch) continue;
        raster::Rect src;
        if (q.id == -2) {
            if (!rec.mask) continue;
            src = {rec.mask->left, rec.mask->top, rec.mask->right, rec.mask->bottom};
        } else {
            src = {rec.left, rec.top, rec.right, rec.bottom};
        }
        if (src.empty() || ch->data.size() < 2) continue;
        LUMARA_TRY(check_plane(src.width(), src.height(), bps, lim));
        ChannelJob::Plane& P = job.planes[i];
        P.code = common::load_be16(ch->data.data());
        P.payload = ch->data.subspan(2);
        P.src = src;
        decs[i].emplace(LUMARA_TRY(
            open_psd_channel(P.code, P.payload, src.width(), src.height(), bps, file.header.psb)));
        P.present = true;
        job.any = true;
        job.seekable = job.seekable && decs[i]->can_seek();
    }
    if (!job.any) return common::ok();
    // Bands follow the tile grid, so that each band writes whole tile rows no other band writes.
    for (std::int64_t y = rect.y0; y < rect.y1;) {
        job.band_tops.push_back(y);
        y = std::min<std::int64_t>(rect.y1, (y >= 0 ? y / 256 : (y - 255) / 256) * 256 + 256);
    }
    job.band_tops.push_back(rect.y1);
    if (!job.seekable) return common::ok();
    for (std::size_t i = 0; i < job.planes.size(); ++i) {
        ChannelJob::Plane& P = job.planes[i];
        if (!P.present) continue;
        std::vector<std::uint64_t> rows;
        for (std::size_t b = 0; b + 1 < job.band_tops.size(); ++b)
            rows.push_back(std::uint64_t(
                std::clamp<std::int64_t>(job.band_tops[b] - P.src.y0, 0, P.src.height())));
        P.band_pos = decs[i]->row_positions(rows);
    }
    return common::ok();
}

// A band's decoded rows as the file stores them (each plane's bytes within the target's columns,
// row after row), and the float samples of one tile of it at a time: a float copy of the whole
// band would hold four times the bytes of an 8-bit band on every worker at once.
struct BandScratch {
    std::vector<std::uint8_t> rows;
    raster::FloatBuffer tile;
};

// Band scratch handed from one band to the next while the layers are decoded: fresh pages for
// every band cost more than decoding it, and the kernel hands them out one thread at a time.
// They go when the decoding ends.
class SpareBands {
  public:
    BandScratch take() {
        std::lock_guard g(lock_);
        if (spare_.empty()) return {};
        BandScratch v = std::move(spare_.back());
        spare_.pop_back();
        return v;
    }
    void give(BandScratch&& v) {
        std::lock_guard g(lock_);
        spare_.push_back(std::move(v));
    }
    // The float samples of one tile, for pieces of a band made side by side.
    raster::FloatBuffer take_tile() {
        std::lock_guard g(lock_);
        if (tiles_.empty()) return {};
        raster::FloatBuffer v = std::move(tiles_.back());
        tiles_.pop_back();
        return v;
    }
    void give_tile(raster::FloatBuffer&& v) {
        std::lock_guard g(lock_);
        tiles_.push_back(std::move(v));
    }

  private:
    std::mutex lock_;
    std::vector<BandScratch> spare_;
    std::vector<raster::FloatBuffer> tiles_;
};

// Where a plane's kept bytes sit in a band's rows: the target's columns the plane covers.
struct KeptColumns {
    std::int64_t x0 = 0, x1 = 0;  // x1 <= x0: none
    std::size_t offset = 0;       // into each band row
};

// Lays the band's rows [0, bh) for the tile columns [cx0, cx1) into `out` (cx1 - cx0 pixels of
// nch samples each), the request's default where a plane has nothing.
void band_to_floats(const ChannelJob& job, const std::vector<KeptColumns>& kept,
                    const std::uint8_t* rows, std::size_t row_stride, std::int64_t y,
                    std::size_t bh, std::int64_t cx0, std::int64_t cx1, unsigned bps, float* out) {
    const unsigned nch = job.target->samples_per_pixel();
    const std::size_t cw = std::size_t(cx1 - cx0);
    for (std::size_t r = 0; r < bh; ++r) {
        const std::int64_t yy = y + std::int64_t(r);
        const std::uint8_t* row = rows + r * row_stride;
        float* o = out + r * cw * nch;
        for (std::size_t i = 0; i < job.planes.size(); ++i) {
            const ChannelJob::Plane& P = job.planes[i];
            const float def = job.requests[i].default_value;
            const bool have = P.present && yy >= P.src.y0 && yy < P.src.y1;
            const std::int64_t k0 = have ? std::max(kept[i].x0, cx0) : cx1;
            const std::int64_t k1 = have ? std::min(kept[i].x1, cx1) : cx1;
            if (k0 >= k1) {
                for (std::size_t x = 0; x < cw; ++x) o[x * nch + i] = def;
                continue;
            }
            const std::uint8_t* s = row + kept[i].offset + std::size_t(k0 - kept[i].x0) * bps;
            std::size_t x = 0;
            for (; x < std::size_t(k0 - cx0); ++x) o[x * nch + i] = def;
            const std::size_t end = std::size_t(k1 - cx0);
            if (bps == 1) {
                for (; x < end; ++x, ++s) o[x * nch + i] = s[0] * (1.0f / 255.0f);
            } else {
                for (; x < end; ++x, s += bps) o[x * nch + i] = sample_to_float(s, bps);
            }
            for (; x < cw; ++x) o[x * nch + i] = def;
        }
    }
}

// A planned job's decoders, each at the first row of band `first` (the top row of its plane for
// the first band, so that rows above the target are decoded and dropped as in one pass over the
// plane), the next row each gives, and where each plane's kept columns sit in a band's rows of
// `row_stride` bytes.
struct BandDecoders {
    std::vector<std::optional<PsdChannelDecoder>> decs;
    std::vector<std::int64_t> next_row;
    std::vector<KeptColumns> kept;
    std::size_t row_stride = 0;
};

ReadStatus open_band_decoders(const PsdFile& file, const ChannelJob& job, std::size_t first,
                              unsigned bps, BandDecoders& out) {
    const raster::Rect& rect = job.rect;
    const std::size_t n = job.planes.size();
    out.decs.resize(n);
    out.next_row.assign(n, 0);
    out.kept.assign(n, {});
    for (std::size_t i = 0; i < n; ++i) {
        const ChannelJob::Plane& P = job.planes[i];
        if (!P.present) continue;
        out.decs[i].emplace(LUMARA_TRY(open_psd_channel(P.code, P.payload, P.src.width(),
                                                        P.src.height(), bps, file.header.psb)));
        out.next_row[i] = P.src.y0;
        if (first > 0) {
            const std::int64_t row =
                std::clamp<std::int64_t>(job.band_tops[first] - P.src.y0, 0, P.src.height());
            out.decs[i]->seek(std::uint64_t(row), P.band_pos[first]);
            out.next_row[i] = P.src.y0 + row;
        }
        KeptColumns& k = out.kept[i];
        k.x0 = std::max<std::int64_t>(P.src.x0, rect.x0);
        k.x1 = std::min<std::int64_t>(P.src.x1, rect.x1);
        k.offset = out.row_stride;
        if (k.x1 > k.x0) out.row_stride += std::size_t(k.x1 - k.x0) * bps;
    }
    return common::ok();
}

// The columns of `rect` cut at the tile grid: [x0, x1) of each tile column it meets.
std::vector<std::pair<std::int64_t, std::int64_t>> tile_columns(const raster::Rect& rect) {
    std::vector<std::pair<std::int64_t, std::int64_t>> out;
    for (std::int64_t x0 = rect.x0; x0 < rect.x1;) {
        const std::int64_t x1 =
            std::min<std::int64_t>(rect.x1, (x0 >= 0 ? x0 / 256 : (x0 - 255) / 256) * 256 + 256);
        out.emplace_back(x0, x1);
        x0 = x1;
    }
    return out;
}

// Decodes bands [first, last) of a planned job and makes each band's tiles for its image, into
// `made`. The first band of a plane starts at its top row, so rows above the target are decoded
// and dropped as in one pass over the plane; later bands start at their own rows.
ReadStatus decode_channel_bands(const PsdFile& file, const ChannelJob& job, std::size_t first,
                                std::size_t last, MadeTiles& made, SpareBands& spare) {
    const raster::Rect& rect = job.rect;
    const unsigned bps = std::max(1, file.header.depth / 8);
    const unsigned nch = job.target->samples_per_pixel();
    const std::size_t n = job.planes.size();
    BandDecoders bd;
    LUMARA_TRY(open_band_decoders(file, job, first, bps, bd));
    auto& decs = bd.decs;
    auto& next_row = bd.next_row;
    const std::vector<KeptColumns>& kept = bd.kept;
    const std::size_t row_stride = bd.row_stride;
    std::vector<std::uint8_t> row;
    BandScratch scratch = spare.take();
    for (std::size_t b = first; b < last; ++b) {
        const std::int64_t y = job.band_tops[b];
        const std::size_t bh = std::size_t(job.band_tops[b + 1] - y);
        // A wide band grows a row at a time, so damaged data that ends early costs only the
        // rows it really held; an ordinary one is sized at once.
        const bool at_once = std::uint64_t(row_stride) * bh <= (std::uint64_t(16) << 20);
        if (at_once && scratch.rows.size() < row_stride * bh) scratch.rows.resize(row_stride * bh);
        for (std::size_t r = 0; r < bh; ++r) {
            const std::int64_t yy = y + std::int64_t(r);
            if (!at_once) scratch.rows.resize((r + 1) * row_stride);
            std::uint8_t* out = scratch.rows.data() + r * row_stride;
            for (std::size_t i = 0; i < n; ++i) {
                const ChannelJob::Plane& P = job.planes[i];
                if (!decs[i] || yy < P.src.y0 || yy >= P.src.y1) continue;
                row.resize(decs[i]->row_bytes());
                while (next_row[i] <= yy) {
                    LUMARA_TRY(decs[i]->decode_row(row));
                    ++next_row[i];
                }
                if (kept[i].x1 > kept[i].x0)
                    std::memcpy(out + kept[i].offset,
                                row.data() + std::size_t(kept[i].x0 - P.src.x0) * bps,
                                std::size_t(kept[i].x1 - kept[i].x0) * bps);
            }
        }
        // Bands follow the tile grid, and so does each piece of a band made into a tile: no two
        // pieces make the same tile, and the image does not change while bands are decoded, as
        // tiles are only stored once all are made. Opaque layers are common in layered files
        // (photos stacked): their tiles keep colour alone, a quarter less for RGB.
        const auto make_piece = [&](raster::FloatBuffer& t, std::int64_t cx0, std::int64_t cx1) {
            t.width = std::size_t(cx1 - cx0);
            t.height = bh;
            t.channels = nch;
            // Every sample is written below: a buffer kept from an earlier piece is not cleared.
            if (t.data.size() < t.width * bh * nch) t.data.resize(t.width * bh * nch);
            band_to_floats(job, kept, scratch.rows.data(), row_stride, y, bh, cx0, cx1, bps,
                           t.data.data());
            return job.target->make_tiles(std::int32_t(cx0), std::int32_t(y), t, true);
        };
        const std::vector<std::pair<std::int64_t, std::int64_t>> pieces = tile_columns(rect);
        if (last - first > 1 && pieces.size() > 1) {
            // A plane that cannot start at a band's row is decoded by one task from its top: the
            // pieces of its bands are made side by side, each in float samples of its own.
            std::vector<MadeTiles> each(pieces.size());
            common::parallel_for(pieces.size(), [&](std::size_t k) {
                raster::FloatBuffer t = spare.take_tile();
                each[k] = make_piece(t, pieces[k].first, pieces[k].second);
                spare.give_tile(std::move(t));
            });
            for (auto& e : each)
                for (auto& p : e) made.push_back(std::move(p));
        } else {
            for (const auto& [cx0, cx1] : pieces)
                for (auto& p : make_piece(scratch.tile, cx0, cx1)) made.push_back(std::move(p));
        }
    }
    spare.give(std::move(scratch));
    return common::ok();
}

// Whether the bands of `job` go straight into 8-bit tiles: 8-bit planes into an 8-bit image, each
// tile whole (away from the 32-bit limit, where a tile's square is cut short).
bool straight_into_tiles(const PsdFile& file, const ChannelJob& job) {
    constexpr std::int64_t far = std::int64_t(1) << 30;
    const raster::Rect& r = job.rect;
    return std::max(1, file.header.depth / 8) == 1 &&
           job.target->depth() == raster::SampleDepth::u8 && r.x0 > -far && r.y0 > -far &&
           r.x1 < far && r.y1 < far;
}

// One row of the piece [cx0, cx1) of a band, as the tile keeps it (the samples of each pixel
// side by side), from the planes' decoded rows (those with `have`), each request's default
// where its plane has nothing.
void lay_piece_row(const ChannelJob& job, const std::vector<KeptColumns>& kept,
                   const std::vector<bool>& have,
                   const std::vector<std::vector<std::uint8_t>>& rows, std::int64_t cx0,
                   std::int64_t cx1, const std::vector<std::uint8_t>& fill, std::uint8_t* out) {
    const std::size_t n = job.planes.size(), pw = std::size_t(cx1 - cx0);
    const std::size_t nch = job.target->samples_per_pixel();
    const auto covers = [&](std::size_t i) {
        return have[i] && kept[i].x0 <= cx0 && kept[i].x1 >= cx1;
    };
    const auto from = [&](std::size_t i, std::int64_t x) {
        return rows[i].data() + std::size_t(x - job.planes[i].src.x0);
    };
    if (n == 4 && nch == 4 && covers(0) && covers(1) && covers(2) && covers(3)) {
        // The common case, a layer's colour and alpha all over the piece: one pass.
        const std::uint8_t *a = from(0, cx0), *b = from(1, cx0), *c = from(2, cx0),
                           *d = from(3, cx0);
        for (std::size_t x = 0; x < pw; ++x, out += 4) {
            out[0] = a[x];
            out[1] = b[x];
            out[2] = c[x];
            out[3] = d[x];
        }
        return;
    }
    for (std::size_t i = 0; i < n; ++i) {
        const std::int64_t k0 = have[i] ? std::clamp(kept[i].x0, cx0, cx1) : cx1;
        const std::int64_t k1 = have[i] ? std::clamp(kept[i].x1, k0, cx1) : cx1;
        std::uint8_t* o = out + i;
        std::int64_t x = cx0;
        for (; x < k0; ++x, o += nch) *o = fill[i];
        if (k0 < k1) {
            const std::uint8_t* s = from(i, k0);
            for (; x < k1; ++x, ++s, o += nch) *o = *s;
        }
        for (; x < cx1; ++x, o += nch) *o = fill[i];
    }
}

// decode_channel_bands for straight_into_tiles: each plane's rows are decoded into one row and
// laid from there straight into the samples of the band's tiles, which become the image's own.
// A worker holds a row of each plane beside the band's tiles, and no float or byte copy of the
// band. The tiles are those the float road makes, sample for sample.
ReadStatus decode_channel_bands_u8(const PsdFile& file, const ChannelJob& job, std::size_t first,
                                   std::size_t last, MadeTiles& made) {
    const raster::Rect& rect = job.rect;
    const unsigned nch = job.target->samples_per_pixel();
    const std::size_t n = job.planes.size();
    BandDecoders bd;
    LUMARA_TRY(open_band_decoders(file, job, first, 1, bd));
    auto& decs = bd.decs;
    auto& next_row = bd.next_row;
    const std::vector<KeptColumns>& kept = bd.kept;
    std::vector<std::uint8_t> fill(n);
    for (std::size_t i = 0; i < n; ++i)
        fill[i] = raster::float_to_u8(job.requests[i].default_value);
    const std::vector<std::pair<std::int64_t, std::int64_t>> pieces = tile_columns(rect);
    std::vector<std::vector<std::uint8_t>> rows(n), tiles(pieces.size());
    std::vector<bool> have(n);
    for (std::size_t b = first; b < last; ++b) {
        const std::int64_t y = job.band_tops[b];
        const std::size_t bh = std::size_t(job.band_tops[b + 1] - y);
        // The pieces grow a row at a time; an ordinary band's are sized at once, a wide one's
        // as they grow, so damaged data that ends early costs only the rows it really held.
        const bool at_once = std::uint64_t(rect.width()) * bh * nch <= (std::uint64_t(16) << 20);
        for (auto& t : tiles) t.clear();
        for (std::size_t r = 0; r < bh; ++r) {
            const std::int64_t yy = y + std::int64_t(r);
            for (std::size_t i = 0; i < n; ++i) {
                const ChannelJob::Plane& P = job.planes[i];
                have[i] = decs[i] && yy >= P.src.y0 && yy < P.src.y1;
                if (!have[i]) continue;
                rows[i].resize(decs[i]->row_bytes());
                while (next_row[i] <= yy) {
                    LUMARA_TRY(decs[i]->decode_row(rows[i]));
                    ++next_row[i];
                }
            }
            for (std::size_t k = 0; k < pieces.size(); ++k) {
                std::vector<std::uint8_t>& t = tiles[k];
                const auto [cx0, cx1] = pieces[k];
                const std::size_t pw = std::size_t(cx1 - cx0);
                if (at_once && t.capacity() == 0) t.reserve(pw * bh * nch);
                const std::size_t at = t.size();
                t.resize(at + pw * nch);
                lay_piece_row(job, kept, have, rows, cx0, cx1, fill, t.data() + at);
            }
        }
        for (std::size_t k = 0; k < pieces.size(); ++k) {
            const raster::Rect part{std::int32_t(pieces[k].first), std::int32_t(y),
                                    std::int32_t(pieces[k].second), std::int32_t(y + bh)};
            const raster::TileKey key = raster::TiledImage::tiles_in_rect(part).front();
            if (!at_once) tiles[k].shrink_to_fit();
            made.emplace_back(key, job.target->make_tile_u8(key, part, std::move(tiles[k]), true));
            tiles[k] = {};
        }
    }
    return common::ok();
}

// Plans every job in order, then decodes the bands of all of them side by side on the worker
// pool. The answer is the one a job-by-job, band-by-band read would give: the first failure in
// that order, whether a plan's or a band's.
ReadStatus decode_channel_jobs(const PsdFile& file,
                               std::vector<std::unique_ptr<ChannelJob>>& jobs) {
    std::optional<ReadError> plan_error;
    std::size_t planned = 0;
    for (; planned < jobs.size(); ++planned) {
        auto st = plan_channel_job(file, *jobs[planned]);
        if (!st.ok()) {
            plan_error = std::move(st).error();
            break;
        }
    }
    struct Task {
        ChannelJob* job;
        std::size_t first, last;
    };
    std::vector<Task> tasks;
    for (std::size_t j = 0; j < planned; ++j) {
        ChannelJob& job = *jobs[j];
        if (!job.any) continue;
        const std::size_t bands = job.band_tops.size() - 1;
        if (job.seekable) {
            for (std::size_t b = 0; b < bands; ++b) tasks.push_back({&job, b, b + 1});
        } else {
            tasks.push_back({&job, 0, bands});
        }
        job.tasks_left = job.seekable ? bands : 1;
    }
    std::vector<std::optional<ReadError>> failed(tasks.size());
    std::vector<MadeTiles> made(tasks.size());
    std::atomic<std::size_t> first_failure{tasks.size()};
    SpareBands spare;
    // A worker holds one band's rows and one tile's floats at a time, whatever the number of
    // bands, so all of them go to the pool at once: no worker waits for the slowest band of a
    // batch. The tiles made are the document's own; they wait in `made` only to be stored.
    common::parallel_for(tasks.size(), [&](std::size_t t) {
        // Bands after a failure are not worth decoding: their answer is not the one given.
        if (first_failure.load() < t) return;
        const ChannelJob& job = *tasks[t].job;
        auto st =
            straight_into_tiles(file, job)
                ? decode_channel_bands_u8(file, job, tasks[t].first, tasks[t].last, made[t])
                : decode_channel_bands(file, job, tasks[t].first, tasks[t].last, made[t], spare);
        if (st.ok()) {
            // The last band of a layer's planes: their bytes are not read again.
            if (file.spent && tasks[t].job->tasks_left.fetch_sub(1) == 1)
                for (const ChannelJob::Plane& P : tasks[t].job->planes)
                    if (P.present) file.spent(P.payload);
            return;
        }
        failed[t] = std::move(st).error();
        std::size_t seen = first_failure.load();
        while (t < seen && !first_failure.compare_exchange_weak(seen, t)) {
        }
    });
    // The tiles go into their images here, in task order; a nothing where a tile equals the
    // default keeps it unstored.
    std::shared_ptr<raster::TilePool> pool;
    for (std::size_t t = 0; t < tasks.size(); ++t) {
        for (auto& [key, tile] : made[t]) tasks[t].job->target->set_tile(key, std::move(tile));
        if (!made[t].empty()) pool = tasks[t].job->target->pool();
        MadeTiles().swap(made[t]);
    }
    if (pool) pool->evict_tiles_to_scratch();
    if (first_failure.load() < tasks.size()) return common::err(std::move(*failed[first_failure]));
    if (plan_error) return common::err(std::move(*plan_error));
    return common::ok();
}

// The decoding each layer of the built tree needs: its pixels, then its mask, in tree order.
void gather_channel_jobs(const PsdFile& file, const std::vector<LayerEntry>& entries,
                         raster::LayerList& layers, raster::ColourMode mode,
                         std::vector<std::unique_ptr<ChannelJob>>& jobs) {
    for (std::size_t k = 0; k < entries.size(); ++k) {
        const LayerEntry& e = entries[k];
        raster::Layer& L = layers[k];
        const PsdLayer& rec = file.layers[e.record];
        if (e.group) {
            gather_channel_jobs(file, e.children, *L.children(), mode, jobs);
        } else if (raster::TiledImage* img = L.content_image()) {
            auto job = std::make_unique<ChannelJob>();
            job->record = e.record;
            const unsigned cc = raster::colour_channels(mode);
            for (unsigned c = 0; c < cc; ++c) job->requests.push_back({std::int16_t(c), 0.0f});
            job->requests.push_back({-1, 1.0f});
            job->rect = {rec.left, rec.top, rec.right, rec.bottom};
            job->target = img;
            jobs.push_back(std::move(job));
        }
        if (rec.mask && L.mask) {
            auto job = std::make_unique<ChannelJob>();
            job->record = e.record;
            job->requests = {{-2, rec.mask->default_colour >= 128 ? 1.0f : 0.0f}};
            job->rect = {rec.mask->left, rec.mask->top, rec.mask->right, rec.mask->bottom};
            job->target = &L.mask->image;
            jobs.push_back(std::move(job));
        }
    }
}

}  // namespace

ReadStatus read_layer_channels(const PsdFile& file, std::size_t index,
                               const std::vector<ChannelRequest>& requests,
                               const raster::Rect& rect, raster::TiledImage& target) {
    std::vector<std::unique_ptr<ChannelJob>> jobs;
    jobs.push_back(std::make_unique<ChannelJob>());
    jobs[0]->record = index;
    jobs[0]->requests = requests;
    jobs[0]->rect = rect;
    jobs[0]->target = &target;
    return decode_channel_jobs(file, jobs);
}

ReadStatus decode_layer_planes(const PsdFile& file, const std::vector<LayerEntry>& entries,
                               raster::LayerList& layers, raster::ColourMode mode) {
    std::vector<std::unique_ptr<ChannelJob>> jobs;
    gather_channel_jobs(file, entries, layers, mode, jobs);
    return decode_channel_jobs(file, jobs);
}

}  // namespace psd
