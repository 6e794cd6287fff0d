// Layer planes into tiles: every plane of every layer is planned first (limits, openings, the row
// where each band starts), then the bands of all layers are decoded side by side on the worker
// pool, in waves that bound the band buffers in flight.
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

// Band samples handed from one band to the next while the layers are decoded: fresh pages for
// every band cost more than decoding it, and the kernel hands them out one thread at a time.
// They go when the decoding ends.
class SpareBands {
  public:
    std::vector<float> take() {
        std::lock_guard g(lock_);
        if (spare_.empty()) return {};
        std::vector<float> v = std::move(spare_.back());
        spare_.pop_back();
        v.clear();
        return v;
    }
    void give(std::vector<float>&& v) {
        std::lock_guard g(lock_);
        spare_.push_back(std::move(v));
    }

  private:
    std::mutex lock_;
    std::vector<std::vector<float>> spare_;
};

// Decodes bands [first, last) of a planned job and makes each band's tiles for its image, into
// `made`. The first band of a plane starts at its top row, so rows above the target are decoded
// and dropped as in one pass over the plane; later bands start at their own rows.
ReadStatus decode_channel_bands(const PsdFile& file, const ChannelJob& job, std::size_t first,
                                std::size_t last, MadeTiles& made, SpareBands& spare) {
    const raster::Rect& rect = job.rect;
    const unsigned bps = std::max(1, file.header.depth / 8);
    const std::uint64_t w = rect.width();
    const unsigned nch = job.target->samples_per_pixel();
    const std::size_t n = job.planes.size();
    std::vector<std::optional<PsdChannelDecoder>> decs(n);
    std::vector<std::int64_t> next_row(n);
    for (std::size_t i = 0; i < n; ++i) {
        const ChannelJob::Plane& P = job.planes[i];
        if (!P.present) continue;
        decs[i].emplace(LUMARA_TRY(open_psd_channel(P.code, P.payload, P.src.width(),
                                                    P.src.height(), bps, file.header.psb)));
        next_row[i] = P.src.y0;
        if (first > 0) {
            const std::int64_t row =
                std::clamp<std::int64_t>(job.band_tops[first] - P.src.y0, 0, P.src.height());
            decs[i]->seek(std::uint64_t(row), P.band_pos[first]);
            next_row[i] = P.src.y0 + row;
        }
    }
    std::vector<std::uint8_t> row;
    for (std::size_t b = first; b < last; ++b) {
        const std::int64_t y = job.band_tops[b];
        const std::size_t bh = std::size_t(job.band_tops[b + 1] - y);
        // A wide band grows a row at a time, so damaged data that ends early costs only the
        // rows it really held; an ordinary one is reserved at once.
        raster::FloatBuffer buf;
        buf.width = w;
        buf.height = bh;
        buf.channels = nch;
        buf.data = spare.take();
        if (w * bh * nch * sizeof(float) <= (std::uint64_t(64) << 20))
            buf.data.reserve(w * bh * nch);
        for (std::size_t r = 0; r < bh; ++r) {
            const std::int64_t yy = y + std::int64_t(r);
            buf.data.resize((r + 1) * w * nch);
            float* out = buf.data.data() + r * w * nch;
            for (std::size_t i = 0; i < n; ++i) {
                const ChannelJob::Plane& P = job.planes[i];
                const float def = job.requests[i].default_value;
                bool have = false;
                if (decs[i] && yy >= P.src.y0 && yy < P.src.y1) {
                    row.resize(decs[i]->row_bytes());
                    while (next_row[i] <= yy) {
                        LUMARA_TRY(decs[i]->decode_row(row));
                        ++next_row[i];
                    }
                    have = true;
                }
                if (have && P.src.x0 == rect.x0 && P.src.x1 == rect.x1) {
                    // The common case: the plane covers the row exactly.
                    const std::uint8_t* s = row.data();
                    if (bps == 1) {
                        for (std::uint64_t x = 0; x < w; ++x)
                            out[x * nch + i] = s[x] * (1.0f / 255.0f);
                    } else {
                        for (std::uint64_t x = 0; x < w; ++x)
                            out[x * nch + i] = sample_to_float(s + x * bps, bps);
                    }
                    continue;
                }
                for (std::uint64_t x = 0; x < w; ++x) {
                    std::int64_t xx = rect.x0 + std::int64_t(x);
                    float v = def;
                    if (have && xx >= P.src.x0 && xx < P.src.x1)
                        v = sample_to_float(row.data() + std::size_t(xx - P.src.x0) * bps, bps);
                    out[x * nch + i] = v;
                }
            }
        }
        // Bands follow the tile grid, so no two bands make the same tile, and the image does
        // not change while bands are decoded: tiles are only stored once a wave is done.
        // Opaque layers are common in layered files (photos stacked): their tiles keep colour
        // alone, a quarter less for RGB.
        MadeTiles band = job.target->make_tiles(rect.x0, std::int32_t(y), buf, true);
        spare.give(std::move(buf.data));
        buf = {};
        for (auto& t : band) made.push_back(std::move(t));
    }
    return common::ok();
}

// Bytes of float samples one band of the job holds while it is decoded.
std::uint64_t band_bytes(const ChannelJob& job, std::size_t b) {
    return std::uint64_t(job.rect.width()) *
           std::uint64_t(job.band_tops[b + 1] - job.band_tops[b]) *
           job.target->samples_per_pixel() * sizeof(float);
}

// Band buffers in flight at once, at least: enough for every worker to hold an ordinary band.
constexpr std::uint64_t bands_in_flight = std::uint64_t(64) << 20;

// Band bytes one wave may hold: two bands per worker, so that no worker waits long at a wave's
// end for want of a band, but never more than a quarter of the layers' samples at 8 bits (their
// float bands are four times that), so that decoding stays a small part of the memory.
std::uint64_t wave_bytes(std::uint64_t all_band_bytes, std::uint64_t largest_band) {
    const std::uint64_t wanted = 2 * std::uint64_t(common::worker_count()) * largest_band;
    return std::max(bands_in_flight, std::min(wanted, all_band_bytes / 16));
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
        std::uint64_t bytes;
    };
    std::vector<Task> tasks;
    for (std::size_t j = 0; j < planned; ++j) {
        ChannelJob& job = *jobs[j];
        if (!job.any) continue;
        const std::size_t bands = job.band_tops.size() - 1;
        if (job.seekable) {
            for (std::size_t b = 0; b < bands; ++b)
                tasks.push_back({&job, b, b + 1, band_bytes(job, b)});
        } else {
            tasks.push_back({&job, 0, bands, band_bytes(job, 0)});
        }
    }
    std::uint64_t all_bytes = 0, largest = 0;
    for (const Task& t : tasks) {
        all_bytes += t.bytes;
        largest = std::max(largest, t.bytes);
    }
    const std::uint64_t in_flight = wave_bytes(all_bytes, largest);
    std::vector<std::optional<ReadError>> failed(tasks.size());
    std::vector<MadeTiles> made(tasks.size());
    std::atomic<std::size_t> first_failure{tasks.size()};
    SpareBands spare;
    // Waves of tasks whose bands fit in flight together; a wave waits for its slowest band.
    for (std::size_t begin = 0; begin < tasks.size();) {
        std::size_t end = begin;
        std::uint64_t held = 0;
        while (end < tasks.size() && (end == begin || held + tasks[end].bytes <= in_flight))
            held += tasks[end++].bytes;
        if (first_failure.load() < begin) break;
        common::parallel_for(end - begin, [&](std::size_t k) {
            const std::size_t t = begin + k;
            // Bands after a failure are not worth decoding: their answer is not the one given.
            if (first_failure.load() < t) return;
            auto st = decode_channel_bands(file, *tasks[t].job, tasks[t].first, tasks[t].last,
                                           made[t], spare);
            if (st.ok()) return;
            failed[t] = std::move(st).error();
            std::size_t seen = first_failure.load();
            while (t < seen && !first_failure.compare_exchange_weak(seen, t)) {
            }
        });
        // The wave's tiles go into their images here, in task order; a nothing where a tile
        // equals the default keeps it unstored.
        std::shared_ptr<raster::TilePool> pool;
        for (std::size_t t = begin; t < end; ++t) {
            for (auto& [key, tile] : made[t]) tasks[t].job->target->set_tile(key, std::move(tile));
            if (!made[t].empty()) pool = tasks[t].job->target->pool();
            MadeTiles().swap(made[t]);
        }
        if (pool) pool->evict_tiles_to_scratch();
        begin = end;
    }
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
