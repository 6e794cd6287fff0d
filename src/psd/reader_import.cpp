// PSD import: layer records become layers, planes go into tiles band by band, and the document
// takes the file's mode, depth, resolution, metadata and kept resources.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <mutex>
#include <new>

#include "common/byte_order.h"
#include "common/pool.h"
#include "picture_io/colour/profile.h"
#include "psd/import.h"
#include "raster/colour_mode.h"

namespace psd {

// Turns a parsed PsdFile into a raster::Document. The flat list of layer records is folded into a
// tree of groups, each entry becomes a layer whose image and mask start empty, and the pixel work
// is gathered into ChannelJob values that point at those images. Jobs are planned in order, then
// cut into bands that workers decode into loose tiles, which the calling thread stores. A failure
// is reported as if the planes had been read one after another. A file without layers, or a
// picture from the flat decoder, becomes a document with a single layer.
std::string repair_utf8_text(Bytes s);  // reader_file.cpp

namespace {

// Read in both directions by the two lookups below, so modes and keys must each appear once; with
// a duplicate the earlier row would win. Three-letter keys end in a space that is part of the key.
constexpr std::array<std::pair<raster::BlendMode, Key>, 28> blend_table{{
    {raster::BlendMode::pass_through, key_of("pass")},
    {raster::BlendMode::normal, key_of("norm")},
    {raster::BlendMode::dissolve, key_of("diss")},
    {raster::BlendMode::darken, key_of("dark")},
    {raster::BlendMode::multiply, key_of("mul ")},
    {raster::BlendMode::color_burn, key_of("idiv")},
    {raster::BlendMode::linear_burn, key_of("lbrn")},
    {raster::BlendMode::darker_color, key_of("dkCl")},
    {raster::BlendMode::lighten, key_of("lite")},
    {raster::BlendMode::screen, key_of("scrn")},
    {raster::BlendMode::color_dodge, key_of("div ")},
    {raster::BlendMode::linear_dodge, key_of("lddg")},
    {raster::BlendMode::lighter_color, key_of("lgCl")},
    {raster::BlendMode::overlay, key_of("over")},
    {raster::BlendMode::soft_light, key_of("sLit")},
    {raster::BlendMode::hard_light, key_of("hLit")},
    {raster::BlendMode::vivid_light, key_of("vLit")},
    {raster::BlendMode::linear_light, key_of("lLit")},
    {raster::BlendMode::pin_light, key_of("pLit")},
    {raster::BlendMode::hard_mix, key_of("hMix")},
    {raster::BlendMode::difference, key_of("diff")},
    {raster::BlendMode::exclusion, key_of("smud")},
    {raster::BlendMode::subtract, key_of("fsub")},
    {raster::BlendMode::divide, key_of("fdiv")},
    {raster::BlendMode::hue, key_of("hue ")},
    {raster::BlendMode::saturation, key_of("sat ")},
    {raster::BlendMode::color, key_of("colr")},
    {raster::BlendMode::luminosity, key_of("lum ")},
}};

ReadError limit(const char* m) {
    return ReadError::limit(m);
}

// The product is tested after each factor, so it is below 2^64 before the next multiplication and
// cannot wrap 128 bits. Overflow counts as over any limit.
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

// The limits for one stored plane. It is separate from the check on the target, because a plane's
// rectangle need not be the one being filled.
ReadStatus check_plane(std::uint64_t w, std::uint64_t h, std::uint64_t per_pixel,
                       const raster::DecodeLimits& lim) {
    if (w > lim.max_width || h > lim.max_height)
        return common::err(limit("one side is longer than allowed"));
    if (w * h > lim.max_pixels) return common::err(limit("more pixels than allowed"));
    if (over_bytes(w, h, per_pixel, 1, lim.max_decoded_bytes))
        return common::err(limit("decoded pixels exceed the memory limit"));
    return common::ok();
}

// Maps a big-endian sample to float. One- and two-byte samples are scaled so that the largest
// value gives 1: 128 becomes 128 / 255, about 0.502. Four-byte samples already are floats and keep
// their range.
float sample_to_float(const std::uint8_t* s, unsigned bps) {
    if (bps == 1) return s[0] * (1.0f / 255.0f);
    if (bps == 2) return float(common::load_be16(s)) * (1.0f / 65535.0f);
    std::uint32_t u = common::load_be32(s);
    float f;
    std::memcpy(&f, &u, 4);
    // An infinity or NaN from the file becomes 0 here, before it can spread through later
    // arithmetic.
    return std::isfinite(f) ? f : 0.0f;
}

}  // namespace

// A key missing from the table falls back to normal, so an unfamiliar mode does not fail the
// import.
raster::BlendMode blend_mode_from_key(const Key& key) {
    for (const auto& [mode, k] : blend_table)
        if (k == key) return mode;
    return raster::BlendMode::normal;
}

Key blend_mode_key(raster::BlendMode mode) {
    for (const auto& [m, k] : blend_table)
        if (m == mode) return k;
    return key_of("norm");
}

namespace {

// One target image to fill from a layer record's planes, as planned before any row is decoded.
struct ChannelJob {
    // Index into PsdFile::layers.
    std::size_t record = 0;
    // The position of a request is also the place of its sample in the target pixel, so there must
    // be no more requests than samples per pixel.
    std::vector<ChannelRequest> requests;
    raster::Rect rect;
    // Borrowed: the image must stay at its address until decode_channel_jobs returns.
    raster::TiledImage* target = nullptr;

    struct Plane {
        // While false, the plane has nothing to decode and its request's default value is used
        // everywhere.
        bool present = false;
        std::uint16_t code = 0;
        Bytes payload;
        // Where the plane lies in document coordinates. It may differ from `rect`; outside it the
        // default applies.
        raster::Rect src;
        std::vector<std::uint64_t> band_pos;  // where each band's first row starts, when seekable
    };
    // Parallel to `requests`.
    std::vector<Plane> planes;
    // Band b covers the rows from band_tops[b] up to, but not including, band_tops[b + 1].
    std::vector<std::int64_t> band_tops;  // and rect.y1 last
    // Holds for the job as a whole: one plane that cannot seek forces all of its planes to be read
    // from the top in a single task.
    bool seekable = true;
    // False when no plane had data. Such a job gets no tasks, and its target keeps its own
    // default.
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
    // These decoders serve only to surface errors early and to find row positions. Each task opens
    // its own, since a decoder moves through its data as it is used.
    std::vector<std::optional<PsdChannelDecoder>> decs(job.requests.size());
    for (std::size_t i = 0; i < job.requests.size(); ++i) {
        const ChannelRequest& q = job.requests[i];
        const PsdChannel* ch = nullptr;
        for (const auto& c : rec.channels)
            if (c.id == q.id) {
                ch = &c;
                break;
            }
        // A channel the record lacks is not an error; its samples take the request's default.
        if (!ch) continue;
        raster::Rect src;
        // Channel -2 is the layer mask, which has a rectangle of its own. The other ids use the
        // layer's rectangle.
        if (q.id == -2) {
            if (!rec.mask) continue;
            src = {rec.mask->left, rec.mask->top, rec.mask->right, rec.mask->bottom};
        } else {
            src = {rec.left, rec.top, rec.right, rec.bottom};
        }
        // The first two bytes of a plane are its compression code, so with fewer there is nothing
        // to decode.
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
        // Rounds down to a multiple of 256 and goes to the next one. The subtraction for negative
        // y is needed because integer division rounds towards zero. A rectangle from -300 to 300
        // gives the tops -300, -256, 0 and 256, then 300 as the end.
        y = std::min<std::int64_t>(rect.y1, (y >= 0 ? y / 256 : (y - 255) / 256) * 256 + 256);
    }
    job.band_tops.push_back(rect.y1);
    if (!job.seekable) return common::ok();
    for (std::size_t i = 0; i < job.planes.size(); ++i) {
        ChannelJob::Plane& P = job.planes[i];
        if (!P.present) continue;
        std::vector<std::uint64_t> rows;
        // Band tops become row numbers inside the plane. A band that begins above the plane starts
        // at row 0, and one below it gets the plane's height, from which no row is ever decoded.
        for (std::size_t b = 0; b + 1 < job.band_tops.size(); ++b)
            rows.push_back(std::uint64_t(
                std::clamp<std::int64_t>(job.band_tops[b] - P.src.y0, 0, P.src.height())));
        P.band_pos = decs[i]->row_positions(rows);
    }
    return common::ok();
}

// Decodes bands [first, last) of a planned job and makes each band's tiles for its image, into
// `made`. The first band of a plane starts at its top row, so rows above the target are decoded
// and dropped as in one pass over the plane; later bands start at their own rows.
ReadStatus decode_channel_bands(const PsdFile& file, const ChannelJob& job, std::size_t first,
                                std::size_t last, MadeTiles& made) {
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
        // Opened afresh for each task, so tasks of the same job share no decoder state and can run
        // side by side.
        decs[i].emplace(LUMARA_TRY(open_psd_channel(P.code, P.payload, P.src.width(),
                                                    P.src.height(), bps, file.header.psb)));
        next_row[i] = P.src.y0;
        // Reached only for seekable jobs: the others run as one task that starts at band 0, and
        // their band_pos is empty.
        if (first > 0) {
            const std::int64_t row =
                std::clamp<std::int64_t>(job.band_tops[first] - P.src.y0, 0, P.src.height());
            decs[i]->seek(std::uint64_t(row), P.band_pos[first]);
            next_row[i] = P.src.y0 + row;
        }
    }
    // One buffer serves all planes in turn, so its content must be used before the next plane
    // decodes into it.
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
        // A band of up to 64 MiB of floats is reserved in one piece. At four samples per pixel and
        // 256 rows that covers widths up to 16,384.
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
                    // Catches up to the wanted row, dropping rows above the target. At least one
                    // row is decoded on each visit, because next_row is never past yy here, so the
                    // shared buffer really holds this plane's row.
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
                        // sample_to_float also handles the byte order and non-finite values, which
                        // the plain byte loop above does not need.
                        for (std::uint64_t x = 0; x < w; ++x)
                            out[x * nch + i] = sample_to_float(s + x * bps, bps);
                    }
                    continue;
                }
                // The planes differ in extent, so each pixel is tested against the plane's columns
                // and gets the default outside them.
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
        MadeTiles band = job.target->make_tiles(rect.x0, std::int32_t(y), buf);
        // Frees the floats before the next band is set up, so a task over many bands holds one
        // band buffer at a time.
        buf = {};
        for (auto& t : band) made.push_back(std::move(t));
    }
    return common::ok();
}

// Bytes of float samples one band of the job holds while it is decoded.
std::uint64_t band_bytes(const ChannelJob& job, std::size_t b) {
    // A band 1,000 wide and 256 high with four samples takes 1000 * 256 * 4 * 4 = 4,096,000 bytes.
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
    // With 16 workers and bands of 16 MiB, 512 MiB are wanted. If all bands add up to 4 GiB, the
    // sixteenth is 256 MiB, and that is the answer. The fixed 64 MiB applies when the result would
    // be smaller.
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
    // Planning stops at the first bad job, but the jobs before it are still decoded: a failure in
    // one of their bands comes earlier in the reading order and must be the one reported.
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
        // A seekable job gives one task per band. The other kind must be decoded from its first
        // row on, so all its bands form one task.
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
    // One slot per task for errors and for tiles, so workers write without a lock. Only
    // first_failure is shared among them.
    std::vector<std::optional<ReadError>> failed(tasks.size());
    std::vector<MadeTiles> made(tasks.size());
    // The lowest index of a failed task; the number of tasks stands for none.
    std::atomic<std::size_t> first_failure{tasks.size()};
    // Waves of tasks whose bands fit in flight together; a wave waits for its slowest band.
    for (std::size_t begin = 0; begin < tasks.size();) {
        std::size_t end = begin;
        std::uint64_t held = 0;
        // The first task is taken whatever its size. Without that, a band larger than the budget
        // would leave the wave empty and the loop would not end.
        while (end < tasks.size() && (end == begin || held + tasks[end].bytes <= in_flight))
            held += tasks[end++].bytes;
        // A failure in an earlier wave already settles the answer, as the tasks still to come have
        // higher indices.
        if (first_failure.load() < begin) break;
        common::parallel_for(end - begin, [&](std::size_t k) {
            const std::size_t t = begin + k;
            // Bands after a failure are not worth decoding: their answer is not the one given.
            if (first_failure.load() < t) return;
            auto st =
                decode_channel_bands(file, *tasks[t].job, tasks[t].first, tasks[t].last, made[t]);
            if (st.ok()) return;
            // The error is stored before its index is published. Tasks below a known failure still
            // run, so the lowest failing index wins however the threads are timed.
            failed[t] = std::move(st).error();
            std::size_t seen = first_failure.load();
            // Lowers the shared index to t unless it is already lower. A failed exchange loads the
            // current value into `seen`, and the condition is tested again with it.
            while (t < seen && !first_failure.compare_exchange_weak(seen, t)) {
            }
        });
        // The wave's tiles go into their images here, in task order; a nothing where a tile
        // equals the default keeps it unstored.
        std::shared_ptr<raster::TilePool> pool;
        for (std::size_t t = begin; t < end; ++t) {
            for (auto& [key, tile] : made[t]) tasks[t].job->target->set_tile(key, std::move(tile));
            if (!made[t].empty()) pool = tasks[t].job->target->pool();
            // Swapping with an empty vector gives the memory back at once, where clear() would
            // keep the capacity until all waves are over.
            MadeTiles().swap(made[t]);
        }
        // Done between waves, once the tiles are in their images and no band is being decoded, so
        // that space is made before the next wave adds its own tiles.
        if (pool) pool->evict_tiles_to_scratch();
        begin = end;
    }
    // A band's failure goes before the plan's, because every decoded band belongs to a job that
    // precedes the one whose plan failed.
    if (first_failure.load() < tasks.size()) return common::err(std::move(*failed[first_failure]));
    if (plan_error) return common::err(std::move(*plan_error));
    return common::ok();
}

}  // namespace

// Fills a single image from one record by way of the same planning and bands as a whole import.
// `target` is borrowed for the length of the call, and `index` must be a valid layer index.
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

// Gives nothing unless all `count` values are there; further bytes are ignored. Non-finite values
// come back as 0.
std::optional<std::vector<float>> read_be_float_list(Bytes bytes, std::size_t count) {
    // Divides the size instead of multiplying the count, which could overflow.
    if (bytes.size() / 4 < count) return std::nullopt;
    std::vector<float> out(count);
    for (std::size_t i = 0; i < count; ++i) out[i] = sample_to_float(bytes.data() + 4 * i, 4);
    return out;
}

// Reads the adjustment from the first qvaj block: byte 0 must be 1, byte 1 selects the kind and
// big-endian floats follow. An unknown kind or a short block gives nothing, and the caller then
// tries the standard PSD adjustments.
std::optional<records::Adjustment> read_own_adjustment(const std::vector<PsdBlock>& blocks) {
    const PsdBlock* b = nullptr;
    for (const auto& x : blocks)
        if (x.key == key_of("qvaj")) {
            b = &x;
            break;
        }
    if (!b || b->data.size() < 2 || b->data[0] != 1) return std::nullopt;
    const std::uint8_t kind = b->data[1];
    // This kind has one more byte, the family, before its four floats, so it needs 3 + 16 = 19
    // bytes. The other two start their floats at byte 2.
    if (kind == 1) {
        if (b->data.size() < 3) return std::nullopt;
        auto v = read_be_float_list(b->data.subspan(3), 4);
        if (!v) return std::nullopt;
        records::adjust::SelectiveColor s;
        // Values from the file are forced into range here and below, so a damaged block cannot
        // bring wild numbers into the document.
        s.family = std::min<std::uint8_t>(b->data[2], 8);
        for (int i = 0; i < 4; ++i) s.cmyk[i] = std::clamp((*v)[i], -100.0f, 100.0f);
        return records::Adjustment(s);
    }
    if (kind == 2) {
        auto v = read_be_float_list(b->data.subspan(2), 5);
        if (!v) return std::nullopt;
        records::adjust::ReplaceColor r;
        // fmod keeps the sign of its argument, so -30 stays -30 and the next line makes it 330.
        r.hue = std::fmod((*v)[0], 360.0f);
        if (r.hue < 0) r.hue += 360.0f;
        r.tolerance = std::clamp((*v)[1], 5.0f, 180.0f);
        r.shift = std::clamp((*v)[2], -180.0f, 180.0f);
        r.saturation = std::clamp((*v)[3], -100.0f, 100.0f);
        r.brightness = std::clamp((*v)[4], -100.0f, 100.0f);
        return records::Adjustment(r);
    }
    if (kind == 3) {
        auto v = read_be_float_list(b->data.subspan(2), 2);
        if (!v) return std::nullopt;
        records::adjust::ShadowsHighlights s;
        s.shadows = std::clamp((*v)[0], 0.0f, 100.0f);
        s.highlights = std::clamp((*v)[1], 0.0f, 100.0f);
        return records::Adjustment(s);
    }
    return std::nullopt;
}

// Translates the parsed PSD adjustment into the program's own record with one overload per kind.
// The visitor has to cover every alternative of the variant, or it does not compile.
records::Adjustment convert_psd_adjustment(const PsdAdjustment& a) {
    namespace ra = records::adjust;
    namespace pa = psd_adjust;
    struct V {
        records::Adjustment operator()(const pa::Levels& l) const {
            ra::Levels out;
            // At most five records are taken. The byte values become fractions of 255 and gamma
            // becomes a factor, so 100 means 1.0.
            for (std::size_t i = 0; i < l.records.size() && i < 5; ++i) {
                const auto& r = l.records[i];
                out.channels.push_back({r.in_floor / 255.0f, r.in_ceiling / 255.0f,
                                        r.gamma / 100.0f, r.out_floor / 255.0f,
                                        r.out_ceiling / 255.0f});
            }
            return out;
        }
        records::Adjustment operator()(const pa::Curves& c) const {
            ra::Curves out;
            // Slot 0 starts as the straight line, so a file without a curve for channel 0 leaves
            // that channel unchanged.
            out.curves.push_back({{0, 0}, {1, 1}});
            for (const auto& curve : c.curves) {
                if (curve.channel > 4) continue;
                // Slots are addressed by channel number. If only channel 2 has a curve, the list
                // grows to three entries with an empty one at 1. When a channel occurs twice, the
                // later curve replaces the earlier one.
                if (out.curves.size() <= curve.channel) out.curves.resize(curve.channel + 1);
                std::vector<records::CurvePoint> pts;
                for (const auto& p : curve.points) pts.push_back({p[0] / 255.0f, p[1] / 255.0f});
                out.curves[curve.channel] = std::move(pts);
            }
            return out;
        }
        records::Adjustment operator()(const pa::BrightnessContrast& b) const {
            return ra::BrightnessContrast{float(b.brightness), float(b.contrast), b.legacy};
        }
        records::Adjustment operator()(const pa::HueSaturation& h) const {
            ra::HueSaturation out;
            out.colorize = h.colorize;
            // The file holds both sets of values; the colorize switch decides which one counts,
            // and the other is not carried over.
            const auto& src = h.colorize ? h.colorization : h.master;
            out.hue = src[0];
            out.saturation = src[1];
            out.lightness = src[2];
            static constexpr std::array<std::array<std::int16_t, 4>, 6> defaults{
                {{315, 345, 15, 45},
                 {15, 45, 75, 105},
                 {75, 105, 135, 165},
                 {135, 165, 195, 225},
                 {195, 225, 255, 285},
                 {255, 285, 315, 345}}};
            // The six ranges are left out when they match the defaults and shift nothing. As soon
            // as one differs, all six are written, so that their positions keep their meaning.
            bool differs = false;
            for (std::size_t i = 0; i < 6; ++i) {
                const auto& r = h.ranges[i];
                if (r.bounds != defaults[i] || r.hue || r.saturation || r.lightness) differs = true;
            }
            if (differs)
                for (const auto& r : h.ranges)
                    out.ranges.push_back({{float(r.bounds[0]), float(r.bounds[1]),
                                           float(r.bounds[2]), float(r.bounds[3])},
                                          float(r.hue),
                                          float(r.saturation),
                                          float(r.lightness)});
            return out;
        }
        records::Adjustment operator()(const pa::ColorBalance& b) const {
            ra::ColorBalance out;
            for (int i = 0; i < 3; ++i) {
                out.shadows[i] = b.shadows[i];
                out.midtones[i] = b.midtones[i];
                out.highlights[i] = b.highlights[i];
            }
            out.preserve_luminosity = b.preserve_luminosity;
            return out;
        }
        records::Adjustment operator()(const pa::Invert&) const { return ra::Invert{}; }
        records::Adjustment operator()(const pa::Threshold& t) const {
            return ra::Threshold{t.level / 255.0f};
        }
        records::Adjustment operator()(const pa::Posterize& p) const {
            return ra::Posterize{std::uint32_t(p.levels)};
        }
        records::Adjustment operator()(const pa::Exposure& e) const {
            return ra::Exposure{e.exposure, e.offset, e.gamma};
        }
        records::Adjustment operator()(const pa::Vibrance& v) const {
            return ra::Vibrance{float(v.vibrance), float(v.saturation)};
        }
        records::Adjustment operator()(const pa::BlackWhite& b) const {
            ra::BlackWhite out;
            for (int i = 0; i < 6; ++i) out.weights[i] = float(b.weights[i]);
            // The tint is optional and its parts are scaled from 0..255 to 0..1; without it the
            // record stays untinted.
            if (b.tint)
                out.tint = records::Triple{float((*b.tint)[0] / 255), float((*b.tint)[1] / 255),
                                           float((*b.tint)[2] / 255)};
            return out;
        }
        records::Adjustment operator()(const pa::PhotoFilter& p) const {
            return ra::PhotoFilter{{float(p.colour[0]), float(p.colour[1]), float(p.colour[2])},
                                   p.density / 100.0f,
                                   p.preserve_luminosity};
        }
        records::Adjustment operator()(const pa::ChannelMixer& m) const {
            ra::ChannelMixer out;
            out.monochrome = m.monochrome;
            for (int r = 0; r < 3; ++r) {
                // An output channel without a row gets 100 from itself and 0 from the others, so
                // it passes through unchanged.
                if (std::size_t(r) < m.rows.size()) {
                    const auto& row = m.rows[r];
                    // The value at index 3 is not carried over; the one at index 4 becomes the
                    // last entry of the row.
                    out.rows[r] = {float(row[0]), float(row[1]), float(row[2]), float(row[4])};
                } else {
                    out.rows[r] = {0, 0, 0, 0};
                    out.rows[r][r] = 100;
                }
            }
            return out;
        }
        records::Adjustment operator()(const pa::GradientMap& g) const {
            ra::GradientMap out;
            out.reverse = g.reverse;
            for (const auto& s : g.stops)
                out.stops.push_back({float(s.position),
                                     {float(s.colour[0]), float(s.colour[1]), float(s.colour[2])}});
            return out;
        }
    };
    return std::visit(V{}, a);
}

// Brings a PSD colour into the 0..1 samples of its own mode first, and then through the default
// profiles into the wanted one. The result has colour samples only, with no transparency.
std::vector<float> psd_colour_to_mode(const PsdColour& c, raster::ColourMode mode) {
    raster::ColourMode own = raster::ColourMode::rgb;
    std::vector<float> v;
    switch (c.space) {
        case PsdColour::Space::rgb:
            v = {float(c.c[0]), float(c.c[1]), float(c.c[2])};
            break;
        case PsdColour::Space::cmyk:
            own = raster::ColourMode::cmyk;
            // Inks are turned round, so that 1 means no ink: a cyan of 0.25 becomes 0.75. Gray
            // below is treated the same way.
            v = {float(1 - c.c[0]), float(1 - c.c[1]), float(1 - c.c[2]), float(1 - c.c[3])};
            break;
        case PsdColour::Space::gray:
            own = raster::ColourMode::gray;
            v = {float(1 - c.c[0])};
            break;
        case PsdColour::Space::lab:
            own = raster::ColourMode::lab;
            // Lightness goes from 0..100 to 0..1, while a and b are moved up by 128 and divided by
            // 255, so neutral 0 becomes 128 / 255, about 0.502.
            v = {float(c.c[0] / 100), float((c.c[1] + 128) / 255), float((c.c[2] + 128) / 255)};
            break;
    }
    if (own == mode) return v;
    std::vector<float> out(raster::colour_channels(mode), 0.0f);
    auto t = raster::make_colour_transform(own, raster::default_profile_for_mode(own), mode,
                                           raster::default_profile_for_mode(mode), true,
                                           raster::RenderingIntent::relative_colorimetric);
    if (t.ok() && raster::convert_colour_mode(*t, v, out).ok()) return out;
    return out;
}

// A solid colour is looked for first, then a gradient, and only the first block of each key is
// tried. Colours are converted to the document's mode here, so the result no longer depends on the
// file's colour space.
std::optional<raster::Fill> read_fill(const std::vector<PsdBlock>& blocks, raster::ColourMode mode,
                                      std::uint32_t width, std::uint32_t height) {
    for (const auto& b : blocks)
        if (b.key == key_of("SoCo")) {
            if (auto c = read_solid_fill(b.data))
                return raster::Fill(raster::SolidFill{psd_colour_to_mode(*c, mode)});
            // Leaves only this loop: an unreadable solid colour still gives the gradient below its
            // chance.
            break;
        }
    for (const auto& b : blocks)
        if (b.key == key_of("GdFl")) {
            auto g = read_gradient_fill(b.data);
            if (!g) break;
            raster::Gradient out;
            for (const auto& s : g->stops)
                out.stops.push_back({psd_colour_to_mode(s.colour, mode), float(s.position)});
            if (g->opacity)
                for (const auto& o : *g->opacity)
                    out.opacity.push_back({float(o.position), float(o.opacity)});
            out.kind = raster::GradientKind(g->kind);
            out.angle = float(g->angle);
            out.scale = float(g->scale);
            // Within float's range whatever the file says.
            out.offset_x = float(std::clamp(g->offset_x / 100 * width, -1e9, 1e9));
            out.offset_y = float(std::clamp(g->offset_y / 100 * height, -1e9, 1e9));
            out.reverse = g->reverse;
            return raster::Fill(std::move(out));
        }
    return std::nullopt;
}

// Folds the flat record list into a tree with a stack of open levels. A divider opens a level, the
// layers after it collect there, and the folder record that follows takes them as its children.
// The records A, divider, B, folder G, C give A, G with B inside, C. File order is kept within
// each level.
ReadResult<std::vector<LayerEntry>> match_layer_entries(const PsdFile& file) {
    std::vector<std::vector<LayerEntry>> stack(1);
    for (std::size_t i = 0; i < file.layers.size(); ++i) {
        auto s = read_section_divider(file.layers[i].blocks);
        if (!s) {
            stack.back().push_back({i, false, true, {}});
        } else if (s->kind == SectionKind::Kind::divider) {
            // The stack holds the root plus the open groups, so this allows max_group_depth groups
            // within each other. The limit also bounds the recursion over the tree later on.
            if (stack.size() > file.limits.max_group_depth)
                return common::err(limit("groups are nested too deeply"));
            stack.emplace_back();
        } else {
            LayerEntry g{i, true, s->kind == SectionKind::Kind::open_folder, {}};
            // A folder record without an open level becomes an empty group instead of closing the
            // root.
            if (stack.size() > 1) {
                g.children = std::move(stack.back());
                stack.pop_back();
            }
            stack.back().push_back(std::move(g));
        }
    }
    // Levels whose folder record never came are emptied into the level around them, so no layer is
    // lost and the order stays the same.
    while (stack.size() > 1) {
        auto inner = std::move(stack.back());
        stack.pop_back();
        for (auto& e : inner) stack.back().push_back(std::move(e));
    }
    return std::move(stack[0]);
}

namespace {

// Copies the bytes, because the document outlives the file buffer that the views point into.
raster::SharedBytes share(Bytes b) {
    return std::make_shared<const std::vector<std::uint8_t>>(b.begin(), b.end());
}

const PsdBlock* first_block(const PsdLayer& rec, const char (&k)[5]) {
    return rec.block(key_of(k));
}

std::optional<raster::VectorMask> read_vector_mask(const PsdLayer& rec,
                                                   const raster::Document& doc) {
    // Either key can carry the path; vmsk is preferred when both are present.
    const PsdBlock* b = first_block(rec, "vmsk");
    if (!b) b = first_block(rec, "vsms");
    if (!b) return std::nullopt;
    PsdReader r(b->data);
    auto version = r.read_u32();
    auto flags = r.read_u32();
    if (!version.ok() || !flags.ok()) return std::nullopt;
    struct Knot {
        raster::PointF before, anchor, after;
    };
    struct Sub {
        bool closed = false;
        std::vector<Knot> knots;
    };
    std::vector<Sub> subs;
    std::size_t knots = 0;
    raster::FillRule fill_rule = raster::FillRule::nonzero;
    // Coordinates are fixed point with 24 fraction bits, so 0x01000000 is 1.0.
    auto fixed = [](std::int32_t v) { return double(v) / double(1 << 24); };
    while (r.remaining() >= 26) {
        // The loop condition guarantees the 26 bytes, and each record uses at most 2 + 6 * 4 = 26
        // of its own, which is why these reads are dereferenced without a test.
        Bytes rec26 = *r.take(26);
        PsdReader k(rec26);
        std::uint16_t sel = *k.read_u16();
        if (sel == 6) {
            // The fill rule record: this program writes 1 here for even-odd.
            if (*k.read_u16() == 1) fill_rule = raster::FillRule::even_odd;
        } else if (sel == 0 || sel == 3) {
            // Selector 0 begins a closed subpath and 3 an open one; the knots after it belong to
            // it.
            subs.push_back({sel == 0, {}});
        } else if (sel == 1 || sel == 2 || sel == 4 || sel == 5) {
            // Knots are counted over all subpaths. Past the cap the whole mask is given up, not
            // just cut short.
            if (++knots > 100'000) return std::nullopt;
            raster::PointF pts[3];
            for (auto& p : pts) {
                double vy = fixed(*k.read_i32());
                double vx = fixed(*k.read_i32());
                // Points are stored as y before x and as fractions of the canvas, so x = 0.5 on a
                // width of 800 is 400. The document's size must therefore be set before this is
                // called.
                p = {vx * doc.width, vy * doc.height};
            }
            // A knot that comes before any subpath has nowhere to go and is dropped.
            if (!subs.empty()) subs.back().knots.push_back({pts[0], pts[1], pts[2]});
        }
    }
    raster::VectorMask vm;
    using K = raster::PathElement::Kind;
    for (const Sub& s : subs) {
        if (s.knots.empty()) continue;
        vm.path.push_back({K::move, {s.knots[0].anchor, {}, {}}});
        // A segment runs from one knot to the next: it leaves by the handle after the first and
        // arrives by the handle before the second.
        for (std::size_t i = 1; i < s.knots.size(); ++i)
            vm.path.push_back(
                {K::cubic, {s.knots[i - 1].after, s.knots[i].before, s.knots[i].anchor}});
        // A closed subpath needs one more curve, back to its first knot. With a single knot there
        // is no segment to draw, and only the move remains.
        if (s.closed && s.knots.size() >= 2) {
            vm.path.push_back(
                {K::cubic, {s.knots.back().after, s.knots[0].before, s.knots[0].anchor}});
            vm.path.push_back({K::close, {}});
        }
    }
    vm.fill_rule = fill_rule;
    vm.enabled = !(*flags & 4);
    vm.inverted = (*flags & 1) != 0;
    return vm;
}

// Names the blocks that are not copied into kept_blocks. Many of them, such as iOpa, lspf and
// vmsk, have been read into the layer itself, and a raw copy beside that would go stale once the
// layer is edited.
bool is_unkept(const Key& k) {
    static constexpr std::array<Key, 15> keys{
        key_of("Lr16"), key_of("iOpa"), key_of("SoLd"), key_of("lyid"), key_of("lspf"),
        key_of("TySh"), key_of("luni"), key_of("qvaj"), key_of("lsdk"), key_of("vmsk"),
        key_of("GdFl"), key_of("SoCo"), key_of("vsms"), key_of("lsct"), key_of("qvtx")};
    return std::find(keys.begin(), keys.end(), k) != keys.end();
}

}  // namespace

namespace {

// The layer tree with empty images; their planes are decoded afterwards, all together.
ReadResult<std::vector<raster::Layer>> build_layer_tree(const PsdFile& file,
                                                        const std::vector<LayerEntry>& entries,
                                                        raster::Document& doc) {
    // Keeps the result parallel to `entries`, one layer for each in the same order;
    // gather_channel_jobs pairs the two by index.
    std::vector<raster::Layer> out;
    out.reserve(entries.size());
    for (const LayerEntry& e : entries) {
        const PsdLayer& rec = file.layers[e.record];
        // The kinds are tried in a fixed order, and the first that fits wins: group, own
        // adjustment, PSD adjustment, fill, text, smart object, plain pixels.
        raster::LayerKind kind;
        // Declared outside the chain because the block loop at the end needs to know which block
        // the adjustment came from. It stays empty for groups and own adjustments.
        std::optional<AdjustmentData> adj;
        if (e.group) {
            raster::GroupContent g;
            // Children are built before their group gets its number, so their ids are lower than
            // the group's.
            g.children = LUMARA_TRY(build_layer_tree(file, e.children, doc));
            g.open = e.open;
            kind = std::move(g);
        } else if (auto own = read_own_adjustment(rec.blocks)) {
            raster::AdjustmentContent a;
            // The index has to be read before the record is moved away on the next line.
            a.kind = std::uint8_t(own->index());
            a.adjustment = std::make_shared<const records::Adjustment>(std::move(*own));
            kind = std::move(a);
        } else if (adj = read_psd_adjustment_data(rec.blocks);
                   adj->answer != AdjustmentData::Answer::none) {
            if (adj->answer == AdjustmentData::Answer::read) {
                records::Adjustment conv = convert_psd_adjustment(*adj->adjustment);
                raster::AdjustmentContent a;
                a.kind = std::uint8_t(conv.index());
                a.adjustment = std::make_shared<const records::Adjustment>(std::move(conv));
                kind = std::move(a);
            } else {
                // An adjustment that was recognised but not read is kept as its key and raw bytes,
                // so its content is not lost.
                raster::KeptAdjustmentContent k;
                k.key = adj->key;
                k.bytes = share(rec.block(adj->key)->data);
                kind = std::move(k);
            }
        } else if (auto fill = read_fill(rec.blocks, doc.mode, doc.width, doc.height)) {
            kind = raster::FillContent{std::make_shared<const raster::Fill>(std::move(*fill))};
        } else {
            raster::TiledImage img =
                raster::TiledImage::new_layer_image(doc.pool, doc.mode, doc.depth);
            std::optional<std::string> text;
            const PsdBlock* tysh = first_block(rec, "TySh");
            if (tysh) text = read_type_layer_text(tysh->data);
            // A TySh block whose text cannot be read does not make a text layer; the checks below
            // then decide.
            if (text) {
                kind = raster::TextContent{std::move(img), std::move(*text), share(tysh->data)};
            } else if (const PsdBlock* qvtx = first_block(rec, "qvtx")) {
                std::string t = repair_utf8_text(qvtx->data);
                while (!t.empty() && t.back() == '\0') t.pop_back();
                kind = raster::TextContent{std::move(img), std::move(t), nullptr};
            } else if (const PsdBlock* sold = first_block(rec, "SoLd")) {
                raster::SmartContent s;
                s.image = std::move(img);
                s.source = raster::SmartContent::Embedded{rec.name, share(sold->data)};
                kind = std::move(s);
            } else {
                kind = raster::PixelContent{std::move(img)};
            }
        }
        raster::Layer L = raster::Layer::make(doc.next_layer_id++, rec.name, std::move(kind));
        Key blend = rec.blend;
        // The divider block of a group can hold a blend mode of its own, which takes precedence
        // over the one in the record.
        if (e.group)
            if (auto s = read_section_divider(rec.blocks); s && s->blend) blend = *s->blend;
        L.blend = blend_mode_from_key(blend);
        L.opacity = rec.opacity / 255.0f;
        const PsdBlock* iopa = first_block(rec, "iOpa");
        // Without the block, or with an empty one, the fill is fully opaque.
        L.fill_opacity = iopa && !iopa->data.empty() ? iopa->data[0] / 255.0f : 1.0f;
        L.clipped = rec.clipping;
        // Bit 1 of the flags means hidden, so it is inverted here; in the mask's flags below the
        // same bit means disabled.
        L.visible = !(rec.flags & 2);
        if (const PsdBlock* lspf = first_block(rec, "lspf"); lspf && lspf->data.size() >= 4) {
            std::uint32_t v = common::load_be32(lspf->data.data());
            L.locks = {(v & 1) != 0, (v & 2) != 0, (v & 4) != 0, (v & 0x80000000u) != 0};
        }
        if (rec.mask) {
            // The colour outside the mask's rectangle is reduced to two cases: from 128 up the
            // surroundings are shown, below that they are hidden. The mask's default plane value
            // in gather_channel_jobs uses the same threshold, and the two must agree.
            const bool reveal = rec.mask->default_colour >= 128;
            raster::Mask m = raster::Mask::create(doc.pool, reveal);
            m.enabled = !(rec.mask->flags & 2);
            if (rec.mask->density) m.density = *rec.mask->density / 255.0f;
            L.mask = std::move(m);
        }
        L.vector_mask = read_vector_mask(rec, doc);
        for (const auto& b : rec.blocks) {
            if (is_unkept(b.key)) continue;
            // The block that supplied the adjustment is already in the layer. When that was CgEd,
            // a brit block beside it is left out too, so the layer does not hold the adjustment in
            // two forms.
            if (adj && adj->answer != AdjustmentData::Answer::none) {
                if (b.key == adj->key) continue;
                if (adj->key == key_of("CgEd") && b.key == key_of("brit")) continue;
            }
            Bytes data = b.data;
            // Blocks are stored padded to an even length; the zero a JSON text gains that way
            // is not part of it, and would stop the layer's description from reading back.
            if (b.key == key_of("qvlx"))
                while (!data.empty() && data.back() == 0) data = data.first(data.size() - 1);
            L.kept_blocks.push_back({b.key, share(data)});
        }
        out.push_back(std::move(L));
    }
    return out;
}

// The decoding each layer of the built tree needs: its pixels, then its mask, in tree order.
void gather_channel_jobs(const PsdFile& file, const std::vector<LayerEntry>& entries,
                         std::vector<raster::Layer>& layers, raster::ColourMode mode,
                         std::vector<std::unique_ptr<ChannelJob>>& jobs) {
    // Walks the entries and the built layers in step, so `layers` must come from build_layer_tree
    // with these same entries.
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
            // Transparency is channel -1 and comes last in the pixel. Its default of 1 makes a
            // layer without that channel opaque, while missing colour planes read as 0.
            job->requests.push_back({-1, 1.0f});
            job->rect = {rec.left, rec.top, rec.right, rec.bottom};
            // Points into the layer itself. Neither this vector nor those of the children may grow
            // or move before the decoding is done.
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

// Builds the complete tree first and decodes afterwards, so that bands of all layers can share the
// workers and the job pointers refer to layers that have stopped moving.
ReadResult<std::vector<raster::Layer>> build_layers_from_psd(const PsdFile& file,
                                                             const std::vector<LayerEntry>& entries,
                                                             raster::Document& doc) {
    std::vector<raster::Layer> layers = LUMARA_TRY(build_layer_tree(file, entries, doc));
    std::vector<std::unique_ptr<ChannelJob>> jobs;
    gather_channel_jobs(file, entries, layers, doc.mode, jobs);
    LUMARA_TRY(decode_channel_jobs(file, jobs));
    return layers;
}

// Returns the embedded profile only if it parses and its colour space fits the mode. Otherwise it
// also clears m.icc, so the metadata does not go on carrying a profile that the document does not
// use.
std::shared_ptr<const picture_io::colour::ColourProfile> profile_for_mode(
    raster::ColourMode mode, raster::PictureMetadata& m) {
    if (m.icc) {
        auto p = picture_io::colour::parse_icc_profile(*m.icc);
        if (p.ok() && raster::colour_mode_of((*p)->space()) == mode) return *p;
    }
    m.icc.reset();
    return nullptr;
}

namespace {

raster::Layer background_layer(std::uint32_t id, std::string name, raster::TiledImage img) {
    raster::Layer L =
        raster::Layer::make(id, std::move(name), raster::PixelContent{std::move(img)});
    L.blend = raster::BlendMode::normal;
    return L;
}

}  // namespace

// Makes a one-layer document from a decoded picture. What is needed from `picture` is read before
// the part concerned is moved out, so the order of these lines matters.
raster::Document document_from_flat_picture(picture_io::DecodedPicture picture,
                                            std::shared_ptr<raster::TilePool> pool) {
    raster::Document doc;
    doc.pool = pool;
    doc.width = picture.picture.width;
    doc.height = picture.picture.height;
    doc.mode = picture.picture.mode;
    doc.depth = picture.picture.samples.depth();
    doc.resolution = picture.metadata.resolution.value_or(72.0);
    // Must run before the metadata is moved into the document, as it may clear the ICC block
    // there.
    doc.profile = profile_for_mode(doc.mode, picture.metadata);
    doc.metadata = std::move(picture.metadata);
    const bool transparent = picture.picture.extra_channels > 0;
    raster::PlaneLayout layout{1, doc.mode, doc.depth};
    raster::TiledImage img =
        raster::TiledImage::from_samples(pool, std::move(picture.picture), layout);
    doc.layers.push_back(
        background_layer(1, transparent ? "Layer 1" : "Background", std::move(img)));
    // The only layer has id 1, so 2 is the next free one.
    doc.next_layer_id = 2;
    return doc;
}

namespace {

// Memory running out while a picture is decoded is the picture being too large for this machine,
// an answer for the user rather than a crash.
template <class F>
auto without_bad_alloc(F&& read) -> decltype(read()) {
    // Only bad_alloc is caught; other exceptions pass through. The callable must return a result
    // type that common::err can convert to.
    try {
        return read();
    } catch (const std::bad_alloc&) {
        return common::err(ReadError::limit("not enough memory for the decoded pixels"));
    }
}

ReadResult<picture_io::DecodedPicture> read_flat_picture(Bytes bytes,
                                                         const raster::DecodeLimits& limits) {
    // This parses the layer section as well, so damage there fails the flat read even though only
    // the merged picture is wanted.
    PsdFile f = LUMARA_TRY(read_psd_header(bytes, limits));
    picture_io::DecodedPicture out;
    out.picture = LUMARA_TRY(read_psd_merged_image(f, limits.max_decoded_bytes));
    out.metadata = read_psd_resolution(f.resources, limits.max_block_bytes);
    return out;
}

}  // namespace

ReadResult<picture_io::DecodedPicture> read_psd_flat_picture(Bytes bytes,
                                                             const raster::DecodeLimits& limits) {
    return without_bad_alloc([&] { return read_flat_picture(bytes, limits); });
}

// Same read as above with the error translated to the type of the flat decoders. The message is
// carried over for limits and damage; an unsupported file has none to pass on.
common::Result<picture_io::DecodedPicture, raster::ImageWriteError> read_psd_for_flat_decoder(
    std::span<const std::uint8_t> bytes, const raster::DecodeLimits& limits) {
    auto r = read_psd_flat_picture(bytes, limits);
    if (r.ok()) return std::move(*r);
    const ReadError& e = r.error();
    switch (e.kind) {
        case ReadError::Kind::unsupported:
            return common::err(raster::ImageWriteError::unsupported());
        case ReadError::Kind::limit:
            return common::err(raster::ImageWriteError::too_large(e.message));
        case ReadError::Kind::damaged:
            // Leaves the switch for the return at the end, so the function has a result on every
            // path.
            break;
    }
    return common::err(raster::ImageWriteError::damaged(e.message));
}

namespace {

ReadResult<raster::Document> import_document(Bytes bytes, const raster::DecodeLimits& limits,
                                             std::shared_ptr<raster::TilePool> pool,
                                             const FlatDecoder& flat) {
    // The size is tested first, so memcmp does not read past a shorter input.
    const bool is_psd = bytes.size() >= 4 && std::memcmp(bytes.data(), "8BPS", 4) == 0;
    if (!is_psd) {
        // Without a decoder for other formats, anything that is not a PSD is refused.
        if (!flat) return common::err(ReadError::unsupported());
        auto pic = flat(bytes, limits);
        if (!pic.ok()) return common::err(std::move(pic).error());
        return document_from_flat_picture(std::move(*pic), std::move(pool));
    }
    PsdFile f = LUMARA_TRY(read_psd_header(bytes, limits));
    raster::Document doc;
    // Pool, size, mode and depth have to be in place before the layers are built: new images,
    // fills and vector masks are all made from them.
    doc.pool = pool;
    doc.width = f.header.width;
    doc.height = f.header.height;
    switch (f.header.mode) {
        case 1:
        case 8:
            doc.mode = raster::ColourMode::gray;
            break;
        case 4:
            doc.mode = raster::ColourMode::cmyk;
            break;
        case 9:
            doc.mode = raster::ColourMode::lab;
            break;
        // Only mode 3 arrives here, since read_psd_header has refused the modes it does not list.
        default:
            doc.mode = raster::ColourMode::rgb;
            break;
    }
    doc.depth = f.header.depth == 32   ? raster::SampleDepth::f32
                : f.header.depth == 16 ? raster::SampleDepth::u16
                                       : raster::SampleDepth::u8;
    doc.metadata = read_psd_resolution(f.resources, limits.max_block_bytes);
    // If the file names no resolution, the document keeps the one it was constructed with.
    if (doc.metadata.resolution) doc.resolution = *doc.metadata.resolution;
    doc.profile = profile_for_mode(doc.mode, doc.metadata);
    // The listed ids were already considered for doc.metadata. The other resources are copied as
    // raw bytes, so they stay with the document.
    for (const auto& r : f.resources) {
        switch (r.id) {
            case 1005:
            case 1028:
            case 1039:
            case 1058:
            case 1059:
            case 1060:
                continue;
            default:
                doc.kept_resources.push_back({r.id, share(r.data)});
        }
    }
    std::vector<LayerEntry> entries = LUMARA_TRY(match_layer_entries(f));
    doc.next_layer_id = 1;
    // No entries can mean no layers, but also a list made up of nothing but dividers. In both
    // cases the merged picture becomes the background.
    if (!entries.empty()) {
        doc.layers = LUMARA_TRY(build_layers_from_psd(f, entries, doc));
    } else {
        raster::FlatPicture merged = LUMARA_TRY(read_psd_merged_image(f, limits.max_decoded_bytes));
        raster::PlaneLayout layout{1, doc.mode, doc.depth};
        raster::TiledImage img = raster::TiledImage::from_samples(pool, std::move(merged), layout);
        doc.layers.push_back(background_layer(doc.next_layer_id++, "Background", std::move(img)));
    }
    // Makes sure that the next id lies above every id in the tree, groups and their children
    // included.
    doc.next_layer_id = std::max(doc.next_layer_id, raster::max_layer_id(doc.layers) + 1);
    return doc;
}

}  // namespace

// The lambda may move `pool` out because it runs just once. Running out of memory anywhere in the
// import comes back as a limit error.
ReadResult<raster::Document> import_psd_document(Bytes bytes, const raster::DecodeLimits& limits,
                                                 std::shared_ptr<raster::TilePool> pool,
                                                 const FlatDecoder& flat) {
    return without_bad_alloc([&] { return import_document(bytes, limits, std::move(pool), flat); });
}

}  // namespace psd
