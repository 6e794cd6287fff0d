/*
 * Rebuilds a selected area of a layer from the pixels around it, either directly or on a thread.
 * The selection's bounds, grown by a margin, give a context rectangle; its covered pixels become
 * holes that a recursive pyramid fills from half-size copies and then smooths. Noise measured
 * outside the holes is added, and the result is mixed with the old pixels by coverage and written
 * back in one call. The threaded form works on its own document, shares a cancel flag and a result
 * slot with its worker, and hands the edited document back after joining.
 */
#include "corvel_app/ops_live/fill_surroundings.h"

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "corvel_app/ops/layer_tree.h"
#include "corvel_app/ops/tile_ops.h"

namespace corvel_app::ops {

using raster::FloatBuffer;
using raster::Rect;
using raster::TiledImage;

namespace {
bool stopped(const std::atomic<bool>* cancel) {
    return cancel && cancel->load(std::memory_order_relaxed);
}

// A selection's edge hugs what is being removed, so the pixels just outside it still carry the
// object's fringe: its lit rim, a halo, the last pixels a painted selection stopped short of.
// Taken as sources they spread the object back over the whole fill as a faded ghost, so the fill
// draws on the surroundings only from beyond this many pixels past the selection's half-way
// line. Those pixels are not selected and keep their own values; a feathered edge, whose soft
// part already reaches further out, is rebuilt as it is.
constexpr std::size_t fringe_pixels = 2;

// The flags of the pixels the pyramid rebuilds: the holes and, around every pixel that is at
// least half covered, the fringe. Just the holes when the fringe would leave nothing to fill
// from.
std::vector<std::uint8_t> rebuilt_flags(const std::vector<std::uint8_t>& holes,
                                        const std::vector<float>& coverage, std::size_t w,
                                        std::size_t h) {
    const std::size_t r = fringe_pixels;
    std::vector<std::uint8_t> across(w * h, 0), out = holes;
    // The 5 x 5 neighbourhood is tested in two passes, first along the row into `across`, then
    // down the column, which reads at most 5 + 5 values a pixel instead of 25. The start is tested
    // before subtracting, as x - r would wrap for an unsigned x below 2.
    for (std::size_t y = 0; y < h; ++y)
        for (std::size_t x = 0; x < w; ++x)
            for (std::size_t i = x > r ? x - r : 0; i <= std::min(x + r, w - 1); ++i)
                if (coverage[y * w + i] >= 0.5f) {
                    across[y * w + x] = 1;
                    break;
                }
    bool known = false;
    for (std::size_t y = 0; y < h; ++y)
        for (std::size_t x = 0; x < w; ++x) {
            std::uint8_t& o = out[y * w + x];
            for (std::size_t j = y > r ? y - r : 0; !o && j <= std::min(y + r, h - 1); ++j)
                o = across[j * w + x];
            known = known || !o;
        }
    return known ? out : holes;
}
}  // namespace

// Recursion halves the image until a side is 8 or less: 100 x 60 goes to 50 x 30, 25 x 15 and 13 x
// 8, where the holes start from the mean of the known pixels. On the way back each level copies
// the coarser result into its holes and relaxes them, so wide gaps get their broad shape cheaply.
// The input must hold n * m * P samples and n * m flags.
std::vector<float> inpaint_pyramid(const std::vector<float>& samples,
                                   const std::vector<std::uint8_t>& holes, std::size_t n,
                                   std::size_t m, std::size_t P, unsigned depth,
                                   const std::atomic<bool>* cancel) {
    std::vector<float> result = samples;
    if (n > 8 && m > 8 && depth < 12) {
        const std::size_t cn = (n + 1) / 2, cm = (m + 1) / 2;
        std::vector<float> coarse(cn * cm * P, 0.0f);
        std::vector<std::uint8_t> coarse_holes(cn * cm, 0);
        for (std::size_t j = 0; j < cm; ++j)
            for (std::size_t i = 0; i < cn; ++i) {
                int known = 0, hole = 0;
                float* c = coarse.data() + (j * cn + i) * P;
                for (std::size_t dy = 0; dy < 2; ++dy)
                    for (std::size_t dx = 0; dx < 2; ++dx) {
                        const std::size_t x = 2 * i + dx, y = 2 * j + dy;
                        if (x >= n || y >= m) continue;
                        if (holes[y * n + x]) {
                            ++hole;
                            continue;
                        }
                        ++known;
                        for (std::size_t k = 0; k < P; ++k) c[k] += samples[(y * n + x) * P + k];
                    }
                if (known)
                    for (std::size_t k = 0; k < P; ++k) c[k] /= float(known);
                // A cell with three holes and one known pixel counts as a hole, so one pixel does
                // not stand for the whole cell; two of each count as known. An edge cell of an
                // odd-sized image with one pixel and no hole stays known.
                coarse_holes[j * cn + i] = known == 0 || (hole > 0 && known < 2);
            }
        const std::vector<float> filled =
            inpaint_pyramid(coarse, coarse_holes, cn, cm, P, depth + 1, cancel);
        if (filled.empty()) return {};
        for (std::size_t y = 0; y < m; ++y)
            for (std::size_t x = 0; x < n; ++x)
                if (holes[y * n + x])
                    std::copy_n(filled.data() + ((y / 2) * cn + x / 2) * P, P,
                                result.data() + (y * n + x) * P);
    } else {
        std::vector<double> mean(P, 0.0);
        std::size_t known = 0;
        for (std::size_t i = 0; i < n * m; ++i)
            if (!holes[i]) {
                ++known;
                for (std::size_t k = 0; k < P; ++k) mean[k] += samples[i * P + k];
            }
        for (std::size_t i = 0; i < n * m; ++i)
            if (holes[i])
                for (std::size_t k = 0; k < P; ++k)
                    result[i * P + k] = known ? float(mean[k] / double(known)) : 0.0f;
    }

    std::vector<std::size_t> hole_list;
    for (std::size_t i = 0; i < n * m; ++i)
        if (holes[i]) hole_list.push_back(i);
    // Both buffers start equal and only holes are written, so known pixels stay right in each
    // after a swap. Reading `result` while writing `next` makes a pass independent of the order of
    // the holes.
    std::vector<float> next = result;
    for (int pass = 0; pass < 40; ++pass) {
        if (stopped(cancel)) return {};
        for (std::size_t i : hole_list) {
            const std::size_t x = i % n, y = i / n;
            float* out = next.data() + i * P;
            std::fill(out, out + P, 0.0f);
            int count = 0;
            auto add = [&](std::size_t j) {
                ++count;
                for (std::size_t k = 0; k < P; ++k) out[k] += result[j * P + k];
            };
            // Neighbours beyond the image are left out of the average, so a border hole divides by
            // 3 and a corner hole by 2; a 1 x 1 image has none and keeps its value.
            if (x > 0) add(i - 1);
            if (x + 1 < n) add(i + 1);
            if (y > 0) add(i - n);
            if (y + 1 < m) add(i + n);
            if (count)
                for (std::size_t k = 0; k < P; ++k) out[k] /= float(count);
            else
                std::copy_n(result.data() + i * P, P, out);
        }
        result.swap(next);
    }
    return result;
}

// All work happens in float buffers and the plane is written once at the end, which is why a
// refusal or a cancel leaves the pixels alone. The coverage must have one sample per pixel.
EditResult<Rect> fill_from_surroundings(raster::Document& doc, std::uint32_t layer_id,
                                        const TiledImage* coverage,
                                        const std::atomic<bool>* cancel) {
    if (!coverage) return common::err(EditRefusal::select_area_first);
    const Rect picture = picture_rect(doc);
    const Rect area = coverage_bounds(*coverage, picture).intersect(picture);
    if (area.empty()) return common::err(EditRefusal::select_area_first);
    if (std::uint64_t(area.width()) * area.height() > max_fill_pixels)
        return common::err(EditRefusal::too_large);
    // A quarter of the longer side, kept within 8 and 256: a 400 x 200 area takes 100 pixels of
    // surroundings, a 20 x 20 one takes 8 and a 4000 pixel wide one 256.
    const std::int32_t e =
        std::int32_t(std::clamp<std::uint32_t>(std::max(area.width(), area.height()) / 4, 8, 256));
    Rect ctx{std::max(area.x0 - e, 0), std::max(area.y0 - e, 0),
             std::min(raster::sat_add(area.x1, e), picture.x1),
             std::min(raster::sat_add(area.y1, e), picture.y1)};
    if (ctx.empty()) ctx = {};

    auto target = paint_target(doc, layer_id, false);
    if (!target.ok()) return common::err(target.error());
    TiledImage& plane = **target;

    const std::size_t cw = ctx.width(), ch = ctx.height(), P = plane.samples_per_pixel(),
                      N = cw * ch;
    const FloatBuffer before = plane.read_rect(ctx);
    const FloatBuffer cov = coverage->read_rect(ctx);
    std::vector<std::uint8_t> holes(N);
    std::size_t hole_count = 0;
    // The flag, 0 or 1, is also what the count grows by. A pixel covered by 0.01 or less is no
    // hole and comes through the blend below unchanged.
    for (std::size_t i = 0; i < N; ++i) hole_count += holes[i] = cov.data[i] > 0.01f;

    FloatBuffer work = before;
    if (hole_count > 0 && hole_count < N) {
        const std::vector<float> rebuilt = inpaint_pyramid(
            before.data, rebuilt_flags(holes, cov.data, cw, ch), cw, ch, P, 0, cancel);
        if (rebuilt.empty()) return common::err(EditRefusal::nothing_to_change);
        for (std::size_t i = 0; i < N; ++i)
            if (holes[i]) std::copy_n(rebuilt.data() + i * P, P, work.data.data() + i * P);

        // The grain of the surroundings, from how far each known pixel stands from the mean of
        // its left and right neighbours. The median spread, not the root mean square: edges
        // around the area (a gantry, a horizon, lights) are few pixels with large steps, and
        // counted squared they would pass for grain and speckle the fill.
        std::vector<double> spread;
        for (std::size_t y = 1; y + 1 < ch; ++y)
            for (std::size_t x = 1; x + 1 < cw; ++x) {
                const std::size_t i = y * cw + x;
                if (holes[i]) continue;
                const double d = double(work.data[i * P]) - 0.5 * (double(work.data[(i - 1) * P]) +
                                                                   double(work.data[(i + 1) * P]));
                spread.push_back(std::abs(d));
            }
        if (spread.size() >= 16) {
            const auto mid = spread.begin() + std::ptrdiff_t(spread.size() / 2);
            std::nth_element(spread.begin(), mid, spread.end());
            // 1.4826 × the median absolute value is the standard deviation of normal grain.
            const double rms = 1.4826 * *mid;
            // A median step of 0.02 gives rms 0.0297 and sigma 0.0237. The noise is spread evenly
            // between -sigma and +sigma, and the cap of 0.08 bounds it for busy surroundings.
            const float sigma = float(std::min(rms * 0.8, 0.08));
            // With extra channels the last sample is left out, so the grain does not roughen the
            // alpha.
            const std::size_t grained = plane.extra_channels() > 0 ? P - 1 : P;
            // A fixed seed makes the same input give the same grain. It must not be 0, a value the
            // xorshift steps never leave. Each hole pixel takes one draw and adds it to all its
            // grained channels, so they move together.
            std::uint32_t state = 2654435769u;
            for (std::size_t i = 0; i < N; ++i) {
                if (!holes[i]) continue;
                state ^= state << 13;
                state ^= state >> 17;
                state ^= state << 5;
                const float noise = (float(state) * 0x1p-32f - 0.5f) * 2.0f * sigma;
                for (std::size_t k = 0; k < grained; ++k) {
                    float& v = work.data[i * P + k];
                    v = std::clamp(v + noise, 0.0f, 1.0f);
                }
            }
        }
    }
    // The last look at the flag: past this point the blend and the write run to their end.
    if (stopped(cancel)) return common::err(EditRefusal::nothing_to_change);
    for (std::size_t i = 0; i < N; ++i) {
        const float c = cov.data[i];
        for (std::size_t k = 0; k < P; ++k) {
            float& w = work.data[i * P + k];
            const float b = before.data[i * P + k];
            w = b + (w - b) * c;
        }
    }
    if (!ctx.empty()) plane.write_buffer(ctx.x0, ctx.y0, work);
    return ctx;
}

// Held by both the job and the worker's closure. `cancel` is atomic and `result` is guarded by
// `lock`, while `thread` is used only on the job's side.
struct FillJob::State {
    std::atomic<bool> cancel{false};
    std::mutex lock;
    std::condition_variable done_cv;
    bool done = false;
    std::optional<EditResult<Outcome>> result;
    std::thread thread;
};

FillJob::FillJob(std::shared_ptr<State> s) : state_(std::move(s)) {}
FillJob::FillJob(FillJob&&) noexcept = default;
FillJob& FillJob::operator=(FillJob&&) noexcept = default;

FillJob FillJob::start(raster::Document doc, std::uint32_t layer_id,
                       std::optional<TiledImage> coverage) {
    auto s = std::make_shared<State>();
    // The closure owns the document and the coverage, so the caller's objects may go away while it
    // runs; `mutable` lets it edit the document and move it into the outcome.
    s->thread =
        std::thread([s, doc = std::move(doc), layer_id, coverage = std::move(coverage)]() mutable {
            auto r =
                fill_from_surroundings(doc, layer_id, coverage ? &*coverage : nullptr, &s->cancel);
            std::optional<EditResult<Outcome>> out;
            // A cancel that arrives after the fill has ended but before this test still drops the
            // outcome.
            if (!s->cancel.load()) {
                if (r.ok())
                    out = EditResult<Outcome>(Outcome{std::move(doc), r.value()});
                else
                    out = EditResult<Outcome>(common::err(r.error()));
            }
            std::lock_guard g(s->lock);
            s->result = std::move(out);
            s->done = true;
            s->done_cv.notify_all();
        });
    return FillJob(std::move(s));
}

void FillJob::cancel() {
    if (state_) state_->cancel.store(true);
}

std::optional<EditResult<FillJob::Outcome>> FillJob::wait() {
    if (!state_) return std::nullopt;
    if (state_->thread.joinable()) state_->thread.join();
    std::lock_guard g(state_->lock);
    return std::move(state_->result);
}

FillJob::~FillJob() {
    // The thread is joinable here only if wait() has not joined it. Destroying a joinable
    // std::thread ends the program, so the worker is told to stop and joined, which can block
    // until it next looks at the flag.
    if (state_ && state_->thread.joinable()) {
        state_->cancel.store(true);
        state_->thread.join();
    }
}

}  // namespace corvel_app::ops
