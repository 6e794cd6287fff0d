/*
 * Finds the main subject of a document and returns it as a mask of the document's size.
 * `run_subject_model` asks the installed model, and turns to `subject_mask_from_edge_colours` when
 * the model is missing, will not open or fails. Both ways shrink the composite through
 * `sample_rows`, work out a small mask and enlarge it through `upscale_mask`. The edge-colour way
 * is a chain on one small grid: colour centres, distances, cut, regions, outside, smoothing, each
 * step fed by the ones before it. An implausible result ends in no mask.
 */
#include "corvel_app/ops_live/subject.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "common/log.h"
#include "corvel_app/ops/tile_ops.h"
#include "corvel_app/ops_live/colour.h"
#include "models/availability.h"
#include "models/error.h"
#include "models/folder.h"
#include "models/picture_model.h"
#include "models/session.h"
#include "models/store/store.h"
#include "models/verify.h"
#include "raster/composite.h"

namespace corvel_app::ops {

using raster::FloatBuffer;
using raster::Rect;
using raster::TiledImage;
using raster::TileKey;

namespace {

constexpr std::string_view log_target = "corvel_app::ops";

// Holds a side to what a signed 32-bit `Rect` coordinate can carry; a larger value would turn
// negative in the casts further down.
std::uint32_t side(std::uint32_t v) {
    return std::min<std::uint32_t>(v, std::uint32_t(std::numeric_limits<std::int32_t>::max()));
}

// Nearest-pixel reduction of the composite: for each of the `h` sampled rows, the `w` sampled
// pixels as red, green, blue and alpha (Lab and CMYK converted to RGB first).
template <class RowSink>
void sample_rows(const raster::Document& doc, const TiledImage& composite, std::uint32_t W,
                 std::uint32_t H, double s, std::uint32_t w, std::uint32_t h, RowSink&& sink) {
    const RgbRows rgb(doc);
    const std::size_t ch = composite.samples_per_pixel();
    // One full-width row is reused for each sampled row, so the float copy grows with W and not
    // with W times H.
    FloatBuffer row = FloatBuffer::filled(W, 1, ch, composite.default_value());
    std::vector<float> picked(std::size_t(w) * ch), rgba(std::size_t(w) * 4);
    std::vector<std::uint32_t> cols(w);
    // The centre of a sample is scaled back to a source column: W = 1000 reduced to 384 has s =
    // 2.604, so x = 0 reads column 1 and x = 383 reads column 998.
    for (std::uint32_t x = 0; x < w; ++x)
        cols[x] = std::uint32_t(std::min((x + 0.5) * s, double(W - 1)));
    for (std::uint32_t y = 0; y < h; ++y) {
        // The bound matters when the caller raised `h` to its minimum. For 3072 x 8 with s = 8 and
        // h = 4, y = 1 gives 12, past the last row, and is held at 7.
        const auto sy = std::int32_t(std::min((y + 0.5) * s, double(H - 1)));
        raster::read_tiles_into_buffer(row, composite, Rect{0, sy, std::int32_t(W), sy + 1});
        for (std::uint32_t x = 0; x < w; ++x)
            std::copy_n(row.pixel(cols[x], 0), ch, picked.data() + std::size_t(x) * ch);
        // Colours are converted after the columns are picked, so the conversion costs `w` pixels a
        // row and not W.
        rgb.to_rgba(picked.data(), w, rgba.data());
        // The next row overwrites this buffer, so the sink has to copy what it wants to keep.
        sink(y, rgba.data());
    }
}

// Stores every tile of the document's rect as `value(px, py)` into a new 8-bit mask.
template <class Value>
TiledImage upscale_mask(const raster::Document& doc, std::uint32_t W, std::uint32_t H,
                        Value&& value) {
    TiledImage out = TiledImage::new_mask_filled(doc.pool, 0.0f);
    const auto tiles = TiledImage::tiles_in_rect(Rect{0, 0, std::int32_t(W), std::int32_t(H)});
    // The first callback builds tile i in a buffer of its own and reads the rest through `value`;
    // the second alone changes `out`.
    run_in_batches<FloatBuffer>(
        tiles.size(),
        [&](std::size_t i) {
            FloatBuffer b = FloatBuffer::filled(256, 256, 1, 0.0f);
            const Rect r = tiles[i].rect();
            // Tiles on the right and bottom reach past the document, and their surplus stays 0:
            // with W = 300 the second column of tiles is written for x 256 to 299 only.
            for (std::int32_t py = r.y0; py < r.y1 && std::uint32_t(py) < H; ++py)
                for (std::int32_t px = r.x0; px < r.x1 && std::uint32_t(px) < W; ++px)
                    b.data[std::size_t(py - r.y0) * 256 + std::size_t(px - r.x0)] =
                        value(std::uint32_t(px), std::uint32_t(py));
            return b;
        },
        [&](std::size_t i, FloatBuffer b) { out.put_tile(tiles[i].col, tiles[i].row, b.data); });
    return out;
}

struct Rgb3 {
    float r = 0, g = 0, b = 0;
};

float colour_distance(const Rgb3& p, const Rgb3& q) {
    const float dr = p.r - q.r, dg = p.g - q.g, db = p.b - q.b;
    return std::sqrt(0.3f * dr * dr + 0.59f * dg * dg + 0.11f * db * db);
}

// Six colours that stand for the picture's edge band: k-means, ten rounds, started from samples
// spread along the band. All black when the band has no opaque sample.
std::array<Rgb3, 6> colour_centres(const std::vector<Rgb3>& samples) {
    std::array<Rgb3, 6> centres{};
    const std::size_t k = samples.size();
    if (k > 0) {
        // Evenly spaced picks make the result repeatable: 100 samples start from 0, 16, 33, 50, 66
        // and 83. Fewer than six samples repeat some, which does no harm because the caller takes
        // the nearest centre.
        for (std::size_t i = 0; i < 6; ++i) centres[i] = samples[i * k / 6];
        for (int pass = 0; pass < 10; ++pass) {
            std::array<std::array<double, 3>, 6> sums{};
            std::array<std::size_t, 6> counts{};
            for (const Rgb3& p : samples) {
                std::size_t best = 0;
                float bd = colour_distance(p, centres[0]);
                for (std::size_t c = 1; c < 6; ++c) {
                    const float d = colour_distance(p, centres[c]);
                    // On a tie the lower index wins, so of two equal centres the later one gets no
                    // samples.
                    if (d < bd) bd = d, best = c;
                }
                sums[best][0] += p.r, sums[best][1] += p.g, sums[best][2] += p.b;
                ++counts[best];
            }
            // A centre without samples stays where it was, which also avoids a division by zero.
            for (std::size_t c = 0; c < 6; ++c)
                if (counts[c] > 0)
                    centres[c] = {float(sums[c][0] / double(counts[c])),
                                  float(sums[c][1] / double(counts[c])),
                                  float(sums[c][2] / double(counts[c]))};
        }
    }
    return centres;
}

// The distance that parts subject from background: Otsu's threshold over a 256-bin histogram of
// the distances (up to `m`), never below 0.08.
float distance_cut(const std::vector<float>& dist, float m) {
    const std::size_t N = dist.size();
    std::array<std::uint64_t, 256> bins{};
    for (float d : dist) {
        float v = d / m * 255.0f;
        // `clamp` lets a not-a-number through, and casting one to an index is undefined, so it
        // goes to bin 0 first.
        v = std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 255.0f);
        ++bins[std::size_t(v)];
    }
    double T = 0;
    for (int i = 0; i < 256; ++i) T += double(i) * double(bins[i]);
    // `w0` counts the distances in bins 0 to t and `s0` sums their bin numbers; the upper class
    // follows from the totals N and T by subtraction.
    double best = 0, w0 = 0, s0 = 0;
    int t_star = 0;
    for (int t = 0; t < 256; ++t) {
        w0 += double(bins[t]);
        if (w0 == 0) continue;
        const double w1 = double(N) - w0;
        // With the upper class empty its mean would divide by zero, and no later t can fill it
        // again.
        if (w1 == 0) break;
        s0 += double(t) * double(bins[t]);
        const double mu0 = s0 / w0, mu1 = (T - s0) / w1;
        const double sigma = w1 * w0 * (mu0 - mu1) * (mu0 - mu1);
        // Across a run of empty bins sigma stays equal, and the strict test aims to keep the first
        // t, so the cut falls near the lower group.
        if (sigma > best) t_star = t, best = sigma;
    }
    // The cut is the middle of bin `t_star`: with m = 0.51 and t_star = 100 it is 0.201. The floor
    // matters when the background is flat: t_star = 0 with m = 0.5 would give 0.001 and let slight
    // noise count as subject. When m is below 0.08 no cell passes.
    return std::max(m * (float(t_star) + 0.5f) / 255.0f, 0.08f);
}

// The cells of the 4-connected regions farther than `cut` from the edge colours that are at
// least a tenth of the largest; none when even the largest is under half a percent of the cells.
std::optional<std::vector<std::uint8_t>> largest_regions(const std::vector<float>& dist, float cut,
                                                         std::uint32_t sw, std::uint32_t sh) {
    const std::size_t N = dist.size();
    // 4-connected regions of candidates, labelled by an explicit stack.
    std::vector<std::uint32_t> label(N, 0);
    // Entry 0 is a placeholder, so labels start at 1 and a label of 0 means not visited.
    std::vector<std::size_t> sizes{0};
    std::vector<std::size_t> stack;
    auto candidate = [&](std::size_t i) { return dist[i] > cut; };
    for (std::size_t i0 = 0; i0 < N; ++i0) {
        if (!candidate(i0) || label[i0]) continue;
        const auto id = std::uint32_t(sizes.size());
        std::size_t count = 0;
        label[i0] = id;
        stack.push_back(i0);
        while (!stack.empty()) {
            const std::size_t i = stack.back();
            stack.pop_back();
            ++count;
            const std::uint32_t x = std::uint32_t(i % sw), y = std::uint32_t(i / sw);
            auto visit = [&](std::size_t j) {
                // A cell is labelled when pushed, not when popped, so it enters the stack once at
                // most.
                if (!label[j] && candidate(j)) label[j] = id, stack.push_back(j);
            };
            // The column tests stop a step from wrapping into the neighbouring row, and the row
            // tests keep the index inside the grid.
            if (x > 0) visit(i - 1);
            if (x + 1 < sw) visit(i + 1);
            if (y > 0) visit(i - sw);
            if (y + 1 < sh) visit(i + sw);
        }
        sizes.push_back(count);
    }
    const std::size_t L = sizes.empty() ? 0 : *std::max_element(sizes.begin(), sizes.end());
    // On a 384 x 256 grid of 98304 cells a largest region of 491 gives none and one of 492 goes
    // on.
    if (L * 200 < N) return std::nullopt;
    std::vector<std::uint8_t> kept(N, 0);
    // With a largest region of 3000 cells, one of 300 is kept and one of 299 dropped.
    for (std::size_t i = 0; i < N; ++i) kept[i] = label[i] && sizes[label[i]] * 10 >= L;
    return kept;
}

// The cells that the picture's border reaches without crossing a kept cell.
std::vector<std::uint8_t> outside_of(const std::vector<std::uint8_t>& kept, std::uint32_t sw,
                                     std::uint32_t sh) {
    const std::size_t N = kept.size();
    std::vector<std::size_t> stack;
    std::vector<std::uint8_t> outside(N, 0);
    auto seed = [&](std::size_t i) {
        if (!kept[i] && !outside[i]) outside[i] = 1, stack.push_back(i);
    };
    // Corners are offered twice; the `outside` test in `seed` makes the second offer do nothing.
    for (std::uint32_t x = 0; x < sw; ++x) seed(x), seed(std::size_t(sh - 1) * sw + x);
    for (std::uint32_t y = 0; y < sh; ++y)
        seed(std::size_t(y) * sw), seed(std::size_t(y) * sw + sw - 1);
    while (!stack.empty()) {
        const std::size_t i = stack.back();
        stack.pop_back();
        const std::uint32_t x = std::uint32_t(i % sw), y = std::uint32_t(i / sw);
        if (x > 0) seed(i - 1);
        if (x + 1 < sw) seed(i + 1);
        if (y > 0) seed(i - sw);
        if (y + 1 < sh) seed(i + sw);
    }
    return outside;
}

// The inside as 1 and the outside as 0, softened by two passes of a 4-neighbour mean.
std::vector<float> smoothed_mask(const std::vector<std::uint8_t>& outside, std::uint32_t sw,
                                 std::uint32_t sh) {
    const std::size_t N = outside.size();
    std::vector<float> M(N), next(N);
    for (std::size_t i = 0; i < N; ++i) M[i] = outside[i] ? 0.0f : 1.0f;
    // Each pass reads `M` and writes `next`, so no cell sees an already softened neighbour. Beside
    // a long straight outline the inner cell goes from 1 to 0.8 to 0.72 and the outer one from 0
    // to 0.2 to 0.28.
    for (int pass = 0; pass < 2; ++pass) {
        for (std::uint32_t y = 0; y < sh; ++y)
            for (std::uint32_t x = 0; x < sw; ++x) {
                const std::size_t i = std::size_t(y) * sw + x;
                float sum = M[i];
                int n = 1;
                if (x > 0) sum += M[i - 1], ++n;
                if (x + 1 < sw) sum += M[i + 1], ++n;
                if (y > 0) sum += M[i - sw], ++n;
                if (y + 1 < sh) sum += M[i + sw], ++n;
                // Dividing by the cells actually present (five inside, three in a corner) keeps a
                // subject that touches the border from fading there.
                next[i] = sum / float(n);
            }
        M.swap(next);
    }
    return M;
}

}  // namespace

std::optional<TiledImage> subject_mask_from_edge_colours(const raster::Document& doc) {
    const std::uint32_t W = side(doc.width), H = side(doc.height);
    if (W < 8 || H < 8) return std::nullopt;
    // The longer side comes down to 384 and small pictures are not enlarged: 4000 x 3000 has s =
    // 10.42 and becomes 384 x 288. At least 4 cells a side leave an interior within the edge band.
    const double s = std::max(double(std::max(W, H)) / 384.0, 1.0);
    const std::uint32_t sw = std::max<std::uint32_t>(std::uint32_t(std::lround(W / s)), 4);
    const std::uint32_t sh = std::max<std::uint32_t>(std::uint32_t(std::lround(H / s)), 4);
    const std::size_t N = std::size_t(sw) * sh;

    std::vector<float> small(N * 4);
    {
        const TiledImage composite = raster::composite_all(doc);
        sample_rows(doc, composite, W, H, s, sw, sh, [&](std::uint32_t y, const float* rgba) {
            std::copy_n(rgba, std::size_t(sw) * 4, small.data() + std::size_t(y) * sw * 4);
        });
    }
    auto colour_at = [&](std::size_t i) {
        return Rgb3{small[i * 4], small[i * 4 + 1], small[i * 4 + 2]};
    };
    auto alpha_at = [&](std::size_t i) { return small[i * 4 + 3]; };

    // A twenty-fifth of the shorter side, at least one cell: 11 cells for 384 x 288.
    const std::uint32_t b = std::max<std::uint32_t>(std::min(sw, sh) / 25, 1);
    std::vector<Rgb3> samples;
    for (std::uint32_t y = 0; y < sh; ++y)
        for (std::uint32_t x = 0; x < sw; ++x) {
            const std::size_t i = std::size_t(y) * sw + x;
            const bool band = x < b || x >= sw - b || y < b || y >= sh - b;
            if (band && alpha_at(i) > 0.5f) samples.push_back(colour_at(i));
        }
    const std::size_t k = samples.size();

    const std::array<Rgb3, 6> centres = colour_centres(samples);

    std::vector<float> dist(N, 0.0f);
    float m = 0.0f;
    for (std::size_t i = 0; i < N; ++i) {
        // Transparent cells keep distance 0 and so count as background. Without an opaque edge
        // sample the centres mean nothing, so all distances stay 0 and the test on `m` ends the
        // search.
        if (k == 0 || alpha_at(i) < 0.5f) continue;
        float d = colour_distance(colour_at(i), centres[0]);
        for (std::size_t c = 1; c < 6; ++c)
            d = std::min(d, colour_distance(colour_at(i), centres[c]));
        dist[i] = d;
        if (!std::isnan(d) && d > m) m = d;
    }
    if (m <= 0.0001f) return std::nullopt;

    const float cut = distance_cut(dist, m);

    const std::optional<std::vector<std::uint8_t>> kept = largest_regions(dist, cut, sw, sh);
    if (!kept) return std::nullopt;

    const std::vector<std::uint8_t> outside = outside_of(*kept, sw, sh);
    // Counts the inside with its filled holes. Of 1000 cells 970 still pass, while 971 give no
    // mask, as nearly the whole picture would be subject.
    std::size_t S = 0;
    for (std::size_t i = 0; i < N; ++i) S += !outside[i];
    if (S * 100 > N * 97) return std::nullopt;

    const std::vector<float> M = smoothed_mask(outside, sw, sh);

    return upscale_mask(doc, W, H, [&](std::uint32_t px, std::uint32_t py) {
        // Converts a pixel centre to a position between cell centres: with s = 10, pixel 14 lies
        // at 0.95, between cells 0 and 1. The bound at 0 also keeps the cast to unsigned defined.
        const double u = std::max((px + 0.5) / s - 0.5, 0.0),
                     v = std::max((py + 0.5) / s - 0.5, 0.0);
        // In the last column `x1` equals `x0`, so both reads give the same value and `fx` has no
        // effect; rows work alike.
        const std::uint32_t x0 = std::min(std::uint32_t(u), sw - 1), x1 = std::min(x0 + 1, sw - 1);
        const std::uint32_t y0 = std::min(std::uint32_t(v), sh - 1), y1 = std::min(y0 + 1, sh - 1);
        const double fx = u - x0, fy = v - y0;
        auto at = [&](std::uint32_t x, std::uint32_t y) {
            return double(M[std::size_t(y) * sw + x]);
        };
        const double value = (at(x0, y0) * (1 - fx) + at(x1, y0) * fx) * (1 - fy) +
                             (at(x0, y1) * (1 - fx) + at(x1, y1) * fx) * fy;
        // Steepens the ramp around 0.5: values up to 0.3 become 0, from 0.7 up they become 1, and
        // 0.6 becomes 0.75. The outline stays in place but gets narrower than the enlarged cells
        // would make it.
        return float(std::clamp((value - 0.5) * 2.5 + 0.5, 0.0, 1.0));
    });
}

ReducedPicture reduce_for_subject_model(const raster::Document& doc, const TiledImage& composite) {
    const std::uint32_t W = side(doc.width), H = side(doc.height);
    ReducedPicture out;
    if (W == 0 || H == 0) return out;
    // 6000 x 4000 has s = 2.93 and becomes 2048 x 1365. A very thin picture keeps at least one
    // pixel a side.
    const double s = std::max(double(std::max(W, H)) / 2048.0, 1.0);
    out.width = std::max<std::uint32_t>(std::uint32_t(std::lround(W / s)), 1);
    out.height = std::max<std::uint32_t>(std::uint32_t(std::lround(H / s)), 1);
    // Filling with 255 sets the alpha bytes for good; the loop below writes the three colours
    // only.
    out.bytes.assign(std::size_t(out.width) * out.height * 4, 255);
    sample_rows(
        doc, composite, W, H, s, out.width, out.height, [&](std::uint32_t y, const float* rgba) {
            std::uint8_t* row = out.bytes.data() + std::size_t(y) * out.width * 4;
            for (std::uint32_t x = 0; x < out.width; ++x) {
                const float a = rgba[x * 4 + 3];
                for (int c = 0; c < 3; ++c) {
                    // Blends over white: a colour of 0.2 at alpha 0.5 gives 0.1 + 0.5 = 0.6,
                    // stored as 153.
                    float v = rgba[x * 4 + c] * a + (1.0f - a);
                    v = std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f);
                    row[x * 4 + c] = std::uint8_t(std::clamp(std::lround(v * 255.0f), 0L, 255L));
                }
            }
        });
    return out;
}

bool model_is_installed(const SubjectModelPlace& place, std::string_view id) {
    // The catalogue may be null, so it is tested before it is dereferenced.
    return place.catalogue && models::model_is_installed(*place.catalogue, place.folder, id);
}

namespace {

// A model whose file fails its checksum is deleted and remembered, so that the end of the
// run tells the user and offers a fresh download.
common::Result<std::vector<std::filesystem::path>, models::ModelError> verified_files(
    const std::filesystem::path& folder, const models::Model& model) {
    return models::store::discard_damaged_model(models::verify_model_files(folder, model), model,
                                                folder, "subject");
}

struct ModelRoad {
    std::filesystem::path model_file;
    std::optional<models::RuntimeLibrary> runtime;
};

// Returns the first obstacle met, going from folder to catalogue entry to model files to runtime.
// Files are verified before their paths are handed out, so the session is opened on files that
// passed.
common::Result<ModelRoad, models::ModelError> find_model_road(const SubjectModelPlace& place) {
    if (!place.folder) return common::err(models::ModelError::unavailable("no data folder"));
    const models::Model* m =
        place.catalogue ? models::find_catalogue_model(*place.catalogue, "subject") : nullptr;
    if (!m) return common::err(models::ModelError::not_installed("subject"));
    auto files = verified_files(*place.folder, *m);
    if (!files.ok()) return common::err(std::move(files).error());
    if (files->empty()) return common::err(models::ModelError::not_installed(m->name));
    ModelRoad road{files->front(), std::nullopt};
    if (m->needs) {
        // A needed runtime that the catalogue does not list is no error here: `runtime` stays
        // empty and opening the session decides.
        if (const models::Model* rt = models::find_catalogue_model(*place.catalogue, *m->needs)) {
            auto rfiles = verified_files(*place.folder, *rt);
            if (!rfiles.ok()) return common::err(std::move(rfiles).error());
            const auto mine = models::model_files_for_this_computer(rt->files);
            if (rfiles->empty() || mine.empty())
                return common::err(models::ModelError::not_installed(rt->name));
            // Path and checksum are paired by being first in their two lists, so both lists must
            // keep the same order.
            road.runtime = models::RuntimeLibrary{rfiles->front(), mine.front()->sha256};
        }
    }
    return road;
}

}  // namespace

// Only a missing answer from the model leads to the edge colours. An answer that is malformed or
// almost empty ends in no mask, without a second search.
std::optional<TiledImage> run_subject_model(const raster::Document& doc,
                                            const SubjectModelPlace& place) {
    if (!model_is_installed(place, "subject")) return subject_mask_from_edge_colours(doc);
    const std::uint32_t W = side(doc.width), H = side(doc.height);
    if (W < 8 || H < 8) return std::nullopt;

    // The reduced picture, the composite and the session live only inside this call, so a
    // fallback runs without them.
    auto ask_model = [&]() -> std::optional<models::ModelMask> {
        ReducedPicture picture;
        {
            const TiledImage composite = raster::composite_all(doc);
            picture = reduce_for_subject_model(doc, composite);
        }
        auto road = find_model_road(place);
        if (!road.ok()) {
            common::log(common::LogLevel::info, log_target,
                        "no subject model: " + road.error().display());
            return std::nullopt;
        }
        auto session =
            models::open_model_session(road->model_file, road->runtime, models::subject_model_spec);
        if (!session.ok()) {
            common::log(common::LogLevel::warn, log_target,
                        "the subject model could not open: " + session.error().display());
            return std::nullopt;
        }
        // `input` is built from a bare pointer into `picture.bytes`, so `picture` must stay alive
        // and unchanged until the run returns.
        const models::ModelPicture input{picture.bytes.data(), picture.bytes.size(), picture.width,
                                         picture.height};
        auto mask = models::run_model_on_picture(**session, input);
        if (!mask.ok()) {
            common::log(common::LogLevel::warn, log_target,
                        "the subject model failed: " + mask.error().display());
            return std::nullopt;
        }
        return std::move(mask).value();
    };
    const std::optional<models::ModelMask> answer = ask_model();
    if (!answer) return subject_mask_from_edge_colours(doc);

    const std::uint32_t w = answer->width, h = answer->height;
    // The enlargement below indexes up to w * h - 1, so a shorter answer would be read past its
    // end.
    if (w == 0 || h == 0 || answer->bytes.size() < std::size_t(w) * h) return std::nullopt;
    std::uint64_t sum = 0;
    for (std::uint8_t v : answer->bytes) sum += v;
    // A mean under 0.2 percent of full white counts as nothing found: in a 100 x 100 answer, 19
    // white cells on black are too few.
    if (double(sum) / (double(answer->bytes.size()) * 255.0) < 0.002) return std::nullopt;

    const std::vector<std::uint8_t>& mb = answer->bytes;
    return upscale_mask(doc, W, H, [&](std::uint32_t px, std::uint32_t py) {
        // Scales by the answer's own size on each axis, so its proportions may differ from the
        // document's.
        float u = float((px + 0.5) / double(W)) * float(w) - 0.5f;
        float v = float((py + 0.5) / double(H)) * float(h) - 0.5f;
        // Holds the position between the first and last cell centres, so the outer half cell
        // repeats the border value and `x0` stays in range.
        u = std::min(std::max(u, 0.0f), float(w - 1));
        v = std::min(std::max(v, 0.0f), float(h - 1));
        const std::uint32_t x0 = std::uint32_t(u), x1 = std::min(x0 + 1, w - 1);
        const std::uint32_t y0 = std::uint32_t(v), y1 = std::min(y0 + 1, h - 1);
        const float fx = u - float(x0), fy = v - float(y0);
        auto at = [&](std::uint32_t x, std::uint32_t y) {
            return float(mb[std::size_t(y) * w + x]) / 255.0f;
        };
        return (at(x0, y0) * (1 - fx) + at(x1, y0) * fx) * (1 - fy) +
               (at(x0, y1) * (1 - fx) + at(x1, y1) * fx) * fy;
    });
}

std::optional<TiledImage> run_subject_model(const raster::Document& doc) {
    // The place borrows the catalogue's list by pointer, so that list has to outlive the call.
    SubjectModelPlace place{&models::model_catalogue().models, models::model_store_dir()};
    return run_subject_model(doc, place);
}

}  // namespace corvel_app::ops
