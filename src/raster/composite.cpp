#include "raster/composite.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "common/pool.h"
#include "raster/adjust.h"
#include "raster/blend.h"
#include "raster/composite_cover.h"
#include "raster/composite_lanes.h"
#include "raster/fill_render.h"
#include "raster/kernels.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace raster {

namespace {

Rect grow(const Rect& r, std::int32_t m) {
    return {sat_add(r.x0, -m), sat_add(r.y0, -m), sat_add(r.x1, m), sat_add(r.y1, m)};
}

FloatBuffer zero_buffer(const Rect& r, unsigned cc) {
    return FloatBuffer::filled(r.width(), r.height(), cc + 1, 0.0f);
}

// Layer content buffers of a tile's size, kept per thread between layers and tiles: a fresh
// megabyte per layer per tile costs a zero fill and often the pages' first touch.
constexpr std::size_t scratch_kept = 4;
constexpr std::size_t scratch_max_samples = tile_pixels * 5;
thread_local std::vector<std::vector<float>> scratch_free;

// `n` samples of any value.
std::vector<float> take_samples(std::size_t n) {
    for (auto it = scratch_free.begin(); it != scratch_free.end(); ++it)
        if (it->size() == n) {
            std::vector<float> v = std::move(*it);
            scratch_free.erase(it);
            return v;
        }
    return std::vector<float>(n);
}

void give_back(FloatBuffer& b) {
    if (b.data.size() > scratch_max_samples || b.data.empty()) return;
    if (scratch_free.size() >= scratch_kept) scratch_free.erase(scratch_free.begin());
    scratch_free.push_back(std::move(b.data));
    b.data = {};
}

// premultiply(b, cc), then every sample times the pixel's coverage when there is one.
void premultiply_and_weigh(FloatBuffer& b, unsigned cc, const std::vector<float>* coverage) {
    const std::size_t ch = b.channels, count = b.width * b.height;
    float* p = b.data.data();
#if defined(__SSE2__)
    if (ch == 4 && cc == 3 && b.data.size() >= count * 4 &&
        (!coverage || coverage->size() == count)) {
        const __m128 lane3 = _mm_castsi128_ps(_mm_setr_epi32(0, 0, 0, -1));
        for (std::size_t i = 0; i < count; ++i, p += 4) {
            const __m128 v = _mm_loadu_ps(p);
            const __m128 a = _mm_shuffle_ps(v, v, _MM_SHUFFLE(3, 3, 3, 3));
            __m128 r = _mm_or_ps(_mm_andnot_ps(lane3, _mm_mul_ps(v, a)), _mm_and_ps(lane3, v));
            if (coverage) r = _mm_mul_ps(r, _mm_set1_ps((*coverage)[i]));
            _mm_storeu_ps(p, r);
        }
        return;
    }
#endif
    premultiply(b, cc);
    if (coverage)
        for (std::size_t i = 0; i < coverage->size(); ++i)
            for (std::size_t j = 0; j < ch; ++j) p[i * ch + j] *= (*coverage)[i];
}

// `inner` cut out of `outer`, a buffer of `outer_rect` that contains it.
FloatBuffer crop_to(const FloatBuffer& outer, const Rect& outer_rect, const Rect& inner) {
    return crop_buffer(outer, std::size_t(std::int64_t(inner.x0) - outer_rect.x0),
                       std::size_t(std::int64_t(inner.y0) - outer_rect.y0), inner.width(),
                       inner.height());
}

const records::Adjustment* adjustment_of(const Layer& l) {
    const auto* a = std::get_if<AdjustmentContent>(&l.kind);
    return a ? a->adjustment.get() : nullptr;
}

bool is_pass_through_group(const Layer& l) {
    return l.is_group() && l.blend == BlendMode::pass_through;
}

struct Run {
    std::size_t base;  // index of the base layer
    std::size_t end;   // one past the last clipped layer
};

std::vector<Run> split_runs(LayerSpan layers) {
    std::vector<Run> runs;
    for (std::size_t i = 0; i < layers.size(); ++i) {
        if (i == 0 || !layers[i].clipped)
            runs.push_back({i, i + 1});
        else
            runs.back().end = i + 1;
    }
    return runs;
}

#if defined(__SSE2__)
// The normal "over" of one premultiplied four-channel pixel at opacity `tv`; alpha's lane
// computes as + ab * (1 - as) the same way. A pixel with no alpha leaves the backdrop as it is.
inline __m128 over_pixel(__m128 sv, __m128 dv, __m128 tv) {
    const __m128 as = _mm_mul_ps(tv, _mm_shuffle_ps(sv, sv, _MM_SHUFFLE(3, 3, 3, 3)));
    const __m128 k = _mm_sub_ps(_mm_set1_ps(1.0f), as);
    const __m128 r = _mm_add_ps(_mm_mul_ps(sv, tv), _mm_mul_ps(dv, k));
    const __m128 keep = _mm_cmpgt_ps(as, _mm_setzero_ps());
    return _mm_or_ps(_mm_and_ps(keep, r), _mm_andnot_ps(keep, dv));
}
#endif

// Laying one premultiplied content buffer onto the backdrop with the base's opacity and mode.
// With `over_zero` the backdrop's samples stand for zeros, unread: a normal layer then writes
// every sample, each with the operations of the over onto a zero backdrop.
void lay_content(const FloatBuffer& content, FloatBuffer& backdrop, float t, BlendMode blend,
                 ColourMode mode, const Rect& rect, bool over_zero = false) {
    const unsigned n = colour_channels(mode);
    const std::size_t ch = n + 1, count = std::size_t(rect.width()) * rect.height();
    if (blend == BlendMode::pass_through) blend = BlendMode::normal;
    float* d = backdrop.data.data();
    const float* s = content.data.data();
    if (blend == BlendMode::normal) {
        // The "over" of composite_pixel, without the per-pixel dispatch.
        std::size_t i = 0;
#if defined(__SSE2__)
        if (ch == 4) {
            i = over_premultiplied_lanes(s, d, count, t, over_zero);
            s += i * 4;
            d += i * 4;
        }
        if (ch == 4 && over_zero) {
            const __m128 tv = _mm_set1_ps(t), zero = _mm_setzero_ps();
            for (; i < count; ++i, d += 4, s += 4)
                _mm_storeu_ps(d, over_pixel(_mm_loadu_ps(s), zero, tv));
        } else if (ch == 4) {
            const __m128 tv = _mm_set1_ps(t);
            for (; i < count; ++i, d += 4, s += 4)
                _mm_storeu_ps(d, over_pixel(_mm_loadu_ps(s), _mm_loadu_ps(d), tv));
        }
#endif
        for (; i < count; ++i, d += ch, s += ch) {
            if (over_zero) std::fill_n(d, ch, 0.0f);
            const float as = t * s[n];
            if (!(as > 0)) continue;
            const float k = 1 - as;
            for (unsigned c = 0; c < n; ++c) d[c] = s[c] * t + d[c] * k;
            d[n] = as + d[n] * k;
        }
        return;
    }
    if (over_zero) std::fill_n(d, count * ch, 0.0f);
    const std::size_t w = rect.width();
    for (std::size_t y = 0; y < rect.height(); ++y, d += w * ch, s += w * ch)
        composite_span(d, s, w, t, blend, mode, rect.x0, rect.y0 + std::int32_t(y));
}

// The steps render_layer_content leaves to the one who lays the content, when asked to: then
// the buffer holds straight rgb or lab samples, to be premultiplied and weighed on the way.
struct Deferred {
    bool straight = false;
    std::optional<std::vector<float>> coverage;
};
std::optional<FloatBuffer> render_content(const Document& doc, const Layer& layer, const Rect& rect,
                                          Deferred* deferred);

// lay_content of normal for the straight content of `deferred`: premultiply_and_weigh and the
// over in one pass, each with its own operations.
void lay_straight_normal(const FloatBuffer& content, const Deferred& deferred,
                         FloatBuffer& backdrop, float t, bool over_zero) {
    const std::size_t count = content.width * content.height;
    const float* cov = deferred.coverage ? deferred.coverage->data() : nullptr;
    float* d = backdrop.data.data();
    const float* s = content.data.data();
#if defined(__SSE2__)
    const __m128 lane3 = _mm_castsi128_ps(_mm_setr_epi32(0, 0, 0, -1));
    const __m128 tv = _mm_set1_ps(t);
    std::size_t i = over_straight_lanes(s, d, cov, count, t, over_zero);
    for (s += i * 4, d += i * 4; i < count; ++i, d += 4, s += 4) {
        const __m128 raw = _mm_loadu_ps(s);
        const __m128 a = _mm_shuffle_ps(raw, raw, _MM_SHUFFLE(3, 3, 3, 3));
        __m128 sv = _mm_or_ps(_mm_andnot_ps(lane3, _mm_mul_ps(raw, a)), _mm_and_ps(lane3, raw));
        if (cov) sv = _mm_mul_ps(sv, _mm_set1_ps(cov[i]));
        _mm_storeu_ps(d, over_pixel(sv, over_zero ? _mm_setzero_ps() : _mm_loadu_ps(d), tv));
    }
#else
    for (std::size_t i = 0; i < count; ++i, d += 4, s += 4) {
        float p[4];
        for (unsigned c = 0; c < 3; ++c) p[c] = s[c] * s[3];
        p[3] = s[3];
        if (cov)
            for (float& v : p) v *= cov[i];
        if (over_zero) std::fill_n(d, 4, 0.0f);
        const float as = t * p[3];
        if (!(as > 0)) continue;
        const float k = 1 - as;
        for (unsigned c = 0; c < 3; ++c) d[c] = p[c] * t + d[c] * k;
        d[3] = as + d[3] * k;
    }
#endif
}

class LevelCompositor {
  public:
    LevelCompositor(const Document& doc, LayerSpan layers, const Rect& rect,
                    const BackdropSource& source)
        : doc_(doc), layers_(layers), rect_(rect), source_(source) {}

    void run(FloatBuffer& backdrop);
    // The backdrop's samples stand for zeros and are not read: the first layer laid writes them.
    void backdrop_unset() { unset_ = true; }

  private:
    // Zeros into the backdrop if it still stands for them, before something reads it.
    void settle(FloatBuffer& backdrop) {
        if (unset_) std::fill(backdrop.data.begin(), backdrop.data.end(), 0.0f);
        unset_ = false;
    }

    // What lies below the run now being composited, over any rect.
    FloatBuffer backdrop_below(const Rect& r) const;
    BackdropSource backdrop_source() const {
        return [this](const Rect& r) { return backdrop_below(r); };
    }

    const Document& doc_;
    LayerSpan layers_;
    Rect rect_;
    const BackdropSource& source_;
    std::size_t current_base_ = 0;
    std::size_t current_run_ = 0;
    bool unset_ = false;
    struct Kept {
        Rect rect;
        std::size_t run;
        FloatBuffer buffer;
    };
    std::optional<Kept> kept_;
};

FloatBuffer LevelCompositor::backdrop_below(const Rect& r) const {
    if (kept_ && kept_->run == current_run_ && kept_->rect.contains(r))
        return crop_to(kept_->buffer, kept_->rect, r);
    FloatBuffer b = source_(r);
    composite_layers(b, doc_, layers_.first(current_base_), source_, r);
    return b;
}

void LevelCompositor::run(FloatBuffer& backdrop) {
    const ColourMode mode = doc_.mode;
    const unsigned cc = colour_channels(mode);
    const std::vector<Run> runs = split_runs(layers_);
    std::size_t first = 0;

    // The margin pass: below the highest run that reads around its pixels, composite once over
    // the grown rect and keep that for the run.
    for (std::size_t k = runs.size(); k-- > 0;) {
        const Run& run = runs[k];
        const Layer& b = layers_[run.base];
        if (!b.visible) continue;
        std::int32_t m = 0;
        if (is_shadows_highlights(b)) {
            m = std::int32_t(shadows_highlights_margin);
        } else if (is_pass_through_group(b) && run.end == run.base + 1 && !b.children()->empty()) {
            m = layer_render_margin(*b.children());
        }
        if (m <= 0) continue;
        const Rect g = grow(rect_, m);
        FloatBuffer grown = source_(g);
        composite_layers(grown, doc_, layers_.first(run.base), source_, g);
        backdrop = crop_to(grown, g, rect_);
        unset_ = false;
        kept_ = Kept{g, k, std::move(grown)};
        first = k;
        break;
    }

    for (std::size_t k = first; k < runs.size(); ++k) {
        const Run& run = runs[k];
        const Layer& b = layers_[run.base];
        current_run_ = k;
        current_base_ = run.base;
        if (!b.visible) continue;
        const float t = b.opacity * b.fill_opacity;
        if (is_pass_through_group(b) && run.end == run.base + 1) {
            settle(backdrop);
            FloatBuffer copy = backdrop;
            const BackdropSource below = backdrop_source();
            composite_layers(copy, doc_, *b.children(), below, rect_);
            const auto c = layer_mask_coverage(b, rect_);
            if (t >= 1 && !c) {
                backdrop = std::move(copy);
            } else {
                const std::size_t ch = cc + 1, count = std::size_t(rect_.width()) * rect_.height();
                for (std::size_t i = 0; i < count; ++i) {
                    const float w = t * (c ? (*c)[i] : 1.0f);
                    float* d = &backdrop.data[i * ch];
                    const float* s = &copy.data[i * ch];
                    for (std::size_t j = 0; j < ch; ++j) d[j] = d[j] + (s[j] - d[j]) * w;
                }
            }
            continue;
        }
        if (std::holds_alternative<AdjustmentContent>(b.kind)) {
            if (const auto* a = adjustment_of(b)) {
                settle(backdrop);
                apply_adjustment_layer(backdrop, backdrop_source(), b, *a, rect_, mode);
            }
            continue;
        }
        if (std::holds_alternative<KeptAdjustmentContent>(b.kind)) continue;
        // A normal layer without clipped layers is premultiplied as it is laid.
        const bool alone = run.end == run.base + 1;
        const bool over = b.blend == BlendMode::normal || b.blend == BlendMode::pass_through;
        Deferred deferred;
        std::optional<FloatBuffer> content =
            render_content(doc_, b, rect_, alone && over && t > 0 ? &deferred : nullptr);
        if (!content) continue;
        if (deferred.straight) {
            lay_straight_normal(*content, deferred, backdrop, t, unset_);
            unset_ = false;
            give_back(*content);
            continue;
        }
        composite_clip_run(*content, doc_, b, layers_.subspan(run.base + 1, run.end - run.base - 1),
                           rect_);
        if (t > 0) {
            if (!over) settle(backdrop);
            lay_content(*content, backdrop, t, b.blend, mode, rect_, unset_);
            unset_ = false;
        }
        give_back(*content);
    }
    settle(backdrop);
}

}  // namespace

bool is_shadows_highlights(const Layer& layer) {
    const auto* a = adjustment_of(layer);
    return a && adjustment_margin(*a) > 0;
}

BackdropSource transparent_backdrop(const Document& doc) {
    const unsigned cc = colour_channels(doc.mode);
    return [cc](const Rect& r) { return zero_buffer(r, cc); };
}

void composite_layers(FloatBuffer& backdrop, const Document& doc, LayerSpan layers,
                      const BackdropSource& source, const Rect& rect) {
    if (rect.empty() || layers.empty()) return;
    LevelCompositor(doc, layers, rect, source).run(backdrop);
}

std::optional<FloatBuffer> render_layer_content(const Document& doc, const Layer& layer,
                                                const Rect& rect) {
    return render_content(doc, layer, rect, nullptr);
}

namespace {

std::optional<FloatBuffer> render_content(const Document& doc, const Layer& layer, const Rect& rect,
                                          Deferred* deferred) {
    const unsigned cc = colour_channels(doc.mode);
    std::optional<FloatBuffer> out;
    if (const TiledImage* img = layer.content_image()) {
        bool any = false;
        for (const TileKey k : TiledImage::tiles_in_rect(rect))
            if (img->tile(k)) {
                any = true;
                break;
            }
        if (!any) return std::nullopt;
        // read_rect's samples, in a kept buffer: every sample of the rect is written.
        FloatBuffer b;
        b.width = rect.width();
        b.height = rect.height();
        b.channels = img->samples_per_pixel();
        b.data = take_samples(b.width * b.height * b.channels);
        read_tiles_into_buffer(b, *img, rect);
        const unsigned icc = colour_channels(img->mode());
        if (b.channels == cc + 1 && icc == cc) {
            out = std::move(b);
        } else {
            // An image whose layout differs from the document's: its colour channels as far as
            // they go, its first extra channel as alpha (opaque without one).
            FloatBuffer r = zero_buffer(rect, cc);
            const std::size_t count = std::size_t(rect.width()) * rect.height();
            for (std::size_t i = 0; i < count; ++i) {
                const float* s = &b.data[i * b.channels];
                float* d = &r.data[i * (cc + 1)];
                for (unsigned c = 0; c < cc; ++c) d[c] = c < icc ? s[c] : 0.0f;
                d[cc] = b.channels > icc ? s[icc] : 1.0f;
            }
            give_back(b);
            out = std::move(r);
        }
    } else if (const auto* f = std::get_if<FillContent>(&layer.kind)) {
        if (!f->fill) return std::nullopt;
        out = render_gradient_fill(*f->fill, rect, cc, doc.width, doc.height);
    } else if (const auto* children = layer.children()) {
        FloatBuffer b = zero_buffer(rect, cc);
        composite_layers(b, doc, *children, transparent_backdrop(doc), rect);
        out = std::move(b);
        const auto c = layer_mask_coverage(layer, rect);
        if (c) {
            const std::size_t ch = out->channels;
            for (std::size_t i = 0; i < c->size(); ++i)
                for (std::size_t j = 0; j < ch; ++j) out->data[i * ch + j] *= (*c)[i];
        }
        return out;
    } else {
        return std::nullopt;
    }
    auto c = layer_mask_coverage(layer, rect);
    if (deferred && out->channels == 4 && cc == 3 &&
        (!c || c->size() == out->width * out->height)) {
        deferred->coverage = std::move(c);
        deferred->straight = true;
        return out;
    }
    premultiply_and_weigh(*out, cc, c ? &*c : nullptr);
    return out;
}

}  // namespace

void composite_clip_run(FloatBuffer& content, const Document& doc, const Layer& base,
                        LayerSpan clipped, const Rect& rect) {
    const ColourMode mode = doc.mode;
    const std::size_t count = std::size_t(rect.width()) * rect.height();
    for (std::size_t li = 0; li < clipped.size(); ++li) {
        const Layer& L = clipped[li];
        if (!L.visible) continue;
        if (std::holds_alternative<AdjustmentContent>(L.kind)) {
            const auto* a = adjustment_of(L);
            if (!a) continue;
            const BackdropSource below = [&doc, &base, clipped, li](const Rect& r) {
                std::optional<FloatBuffer> b = render_layer_content(doc, base, r);
                FloatBuffer out = b ? std::move(*b) : zero_buffer(r, colour_channels(doc.mode));
                composite_clip_run(out, doc, base, clipped.first(li), r);
                return out;
            };
            apply_adjustment_layer(content, below, L, *a, rect, mode);
            continue;
        }
        if (std::holds_alternative<KeptAdjustmentContent>(L.kind)) continue;
        std::optional<FloatBuffer> s = render_layer_content(doc, L, rect);
        if (!s) continue;
        const float lo = L.opacity * L.fill_opacity;
        blend_clipped_span(content.data.data(), s->data.data(), count, lo, L.blend, mode);
        give_back(*s);
    }
}

void apply_adjustment_layer(FloatBuffer& backdrop, const BackdropSource& source, const Layer& layer,
                            const records::Adjustment& adjustment, const Rect& rect,
                            ColourMode mode) {
    const float t = layer.opacity * layer.fill_opacity;
    if (!(t > 0) || rect.empty()) return;
    FloatBuffer adjusted;
    const std::int32_t m = std::int32_t(adjustment_margin(adjustment));
    if (m > 0) {
        const FloatBuffer around = source(grow(rect, m));
        adjusted = apply_adjustment_to_buffer(around, adjustment, mode);
        // Near the 32-bit limits the grown rect saturates; nothing is adjusted there.
        if (adjusted.width != rect.width() || adjusted.height != rect.height()) return;
    } else {
        adjusted = apply_adjustment_to_buffer(backdrop, adjustment, mode);
    }
    const auto c = layer_mask_coverage(layer, rect);
    const std::size_t count = std::size_t(rect.width()) * rect.height();
    blend_adjusted_span(backdrop.data.data(), adjusted.data.data(), adjusted.channels,
                        c ? c->data() : nullptr, count, t, layer.blend, mode);
}

std::int32_t layer_render_margin(LayerSpan layers) {
    std::int64_t sum = 0;
    for (const Layer& l : layers) {
        if (l.clipped || !l.visible) continue;
        if (is_shadows_highlights(l))
            sum += shadows_highlights_margin;
        else if (is_pass_through_group(l))
            sum += layer_render_margin(*l.children());
        sum = std::min<std::int64_t>(sum, std::numeric_limits<std::int32_t>::max());
    }
    return std::int32_t(sum);
}

void composite_rect_into(const Document& doc, const Rect& rect, FloatBuffer& b) {
    const unsigned cc = colour_channels(doc.mode);
    b.width = rect.width();
    b.height = rect.height();
    b.channels = cc + 1;
    // Not zeroed first: the bottom layer writes every sample over a backdrop that stands for
    // zeros, and the compositor zeroes it only when nothing does.
    b.data.resize(b.width * b.height * b.channels);
    if (rect.empty()) return;
    if (doc.layers.empty()) {
        std::fill(b.data.begin(), b.data.end(), 0.0f);
    } else {
        const BackdropSource none = transparent_backdrop(doc);
        // What a layer's opaque pixels cover is not composited at all.
        const std::size_t from = covering_layer(doc, rect);
        const LayerSpan all(doc.layers);
        LevelCompositor c(doc, all.subspan(from, all.size() - from), rect, none);
        c.backdrop_unset();
        c.run(b);
    }
    const Rect canvas{0, 0, sat_i32(doc.width), sat_i32(doc.height)};
    const Rect in = rect.intersect(canvas);
    const std::size_t ch = cc + 1, w = rect.width();
    for (std::size_t y = 0; y < rect.height(); ++y) {
        const std::int64_t py = std::int64_t(rect.y0) + std::int64_t(y);
        float* row = b.pixel(0, y);
        if (in.empty() || py < in.y0 || py >= in.y1) {
            std::fill_n(row, w * ch, 0.0f);
            continue;
        }
        const std::size_t left = std::size_t(std::int64_t(in.x0) - rect.x0);
        const std::size_t right = std::size_t(std::int64_t(in.x1) - rect.x0);
        std::fill_n(row, left * ch, 0.0f);
        std::fill(row + right * ch, row + w * ch, 0.0f);
    }
}

FloatBuffer composite_rect(const Document& doc, const Rect& rect) {
    FloatBuffer b;
    composite_rect_into(doc, rect, b);
    return b;
}

// 32 rows of a tile: 128 KiB per four-channel float buffer.
constexpr std::int32_t composite_band_rows = 32;

namespace {

// What composite_tiles hands over for keys[i]: the tile `out` would store under `key`.
using MadeTile = std::function<void(std::size_t i, TileKey key, TileRef tile)>;

// Composites every tile of `keys` on the workers, each quantised there into `out`'s depth, and
// passes the result to `made` on the worker that made it.
void composite_tiles(const Document& doc, const TiledImage& out, const std::vector<TileKey>& keys,
                     const MadeTile& made) {
    const unsigned cc = colour_channels(doc.mode);
    // Without a layer that reads around its pixels every pixel composites on its own, and a
    // tile is composited in bands whose content and backdrop buffers stay in the core's own
    // cache: a whole tile's two float buffers do not, and all cores then wait on the shared
    // cache and memory instead of working.
    const bool in_bands = adjustment_render_margin(doc.layers) == 0;
    common::parallel_for(keys.size(), [&](std::size_t i) {
        const Rect tr = keys[i].rect();
        const bool whole = tr.width() == tile_size && tr.height() == tile_size;
        if (whole) {
            // An opaque layer with nothing above it is its own composite: a copy.
            if (TileRef copy = covering_tile_copy(doc, keys[i])) {
                made(i, keys[i], std::move(copy));
                return;
            }
        }
        if (in_bands && whole) {
            // Each band goes into the tile's samples while it is in the core's cache: what
            // make_tile would store from the whole tile's floats, without those floats.
            const std::size_t row = std::size_t(tile_size) * (cc + 1);
            SampleBuffer samples(out.depth(), 0);
            samples.reserve(out.tile_sample_count());
            bool empty = true;
            // Kept per thread between tiles: a fresh buffer per band would often touch new
            // pages, and page faults take a lock that all threads share.
            FloatBuffer b;
            b.data = take_samples(std::size_t(composite_band_rows) * row);
            for (std::int32_t y = 0; y < tile_size; y += composite_band_rows) {
                composite_rect_into(doc, {tr.x0, tr.y0 + y, tr.x1, tr.y0 + y + composite_band_rows},
                                    b);
                unpremultiply(b, cc);
                empty = empty && out.tile_rows_default(b.data.data(), row, composite_band_rows);
                samples.append_f32(b.data);
            }
            give_back(b);
            made(i, keys[i], empty ? nullptr : Tile::make(out.pool(), std::move(samples)));
            return;
        }
        FloatBuffer b = composite_rect(doc, tr);
        unpremultiply(b, cc);
        if (whole) {
            made(i, keys[i], out.make_tile(b.data));
            return;
        }
        // A tile cut short by the 32-bit limit: stored as writing the buffer would store it.
        bool any = false;
        for (auto& [key, t] : out.make_tiles(tr.x0, tr.y0, b)) {
            any = any || key == keys[i];
            made(i, key, std::move(t));
        }
        if (!any) made(i, keys[i], nullptr);
    });
}

std::vector<TileKey> canvas_tiles(const Document& doc) {
    return TiledImage::tiles_in_rect({0, 0, sat_i32(doc.width), sat_i32(doc.height)});
}

}  // namespace

TiledImage composite_all(const Document& doc) {
    TiledImage out(doc.pool, doc.mode, doc.depth, 1, 0.0f);
    const std::vector<TileKey> keys = canvas_tiles(doc);
    // Each worker quantises its own tiles into the image's depth, so what waits to be stored
    // is the finished tile itself and the calling thread only hands over the references.
    std::vector<std::vector<std::pair<TileKey, TileRef>>> made(keys.size());
    composite_tiles(doc, out, keys, [&](std::size_t i, TileKey key, TileRef tile) {
        made[i].emplace_back(key, std::move(tile));
    });
    for (auto& tiles : made)
        for (auto& [key, tile] : tiles) out.set_tile(key, std::move(tile));
    if (out.pool() && keys.size() > 1) out.pool()->evict_tiles_to_scratch();
    // A merged or flattened layer is made of what the layers read, lost zeros too.
    if (shown_layers_hold_lost_tile(doc)) out.carry_loss();
    return out;
}

void composite_each_tile(const Document& doc, const TileVisitor& visit) {
    const TiledImage out(doc.pool, doc.mode, doc.depth, 1, 0.0f);
    composite_tiles(doc, out, canvas_tiles(doc),
                    [&](std::size_t, TileKey key, TileRef tile) { visit(key, tile); });
}

void composite_each_tile_in(const Document& doc, const Rect& rect, const TileVisitor& visit) {
    const Rect part = rect.intersect({0, 0, sat_i32(doc.width), sat_i32(doc.height)});
    if (part.empty()) return;
    const TiledImage out(doc.pool, doc.mode, doc.depth, 1, 0.0f);
    composite_tiles(doc, out, TiledImage::tiles_in_rect(part),
                    [&](std::size_t, TileKey key, TileRef tile) { visit(key, tile); });
}

bool merge_layer_pair(Document& doc, std::uint32_t id) {
    const auto path = find_layer_path(doc.layers, id);
    if (!path || path->empty() || path->back() == 0) return false;
    raster::LayerList* list = &doc.layers;
    for (std::size_t i = 0; i + 1 < path->size(); ++i) {
        if ((*path)[i] >= list->size()) return false;
        raster::LayerList* ch = (*list)[(*path)[i]].children();
        if (!ch) return false;
        list = ch;
    }
    const std::size_t idx = path->back();
    if (idx >= list->size()) return false;
    Layer lower = (*list)[idx - 1];
    Layer upper = (*list)[idx];
    if (!std::holds_alternative<PixelContent>(lower.kind)) return false;

    Document tmp;
    tmp.pool = doc.pool;
    tmp.width = doc.width;
    tmp.height = doc.height;
    tmp.mode = doc.mode;
    tmp.depth = doc.depth;
    tmp.resolution = 72.0;
    tmp.next_layer_id = 1;
    lower.opacity = 1.0f;
    lower.fill_opacity = 1.0f;
    lower.blend = BlendMode::normal;
    lower.clipped = false;
    upper.clipped = false;
    tmp.layers = {lower, upper};
    TiledImage merged = composite_all(tmp);

    list->erase(list->begin() + std::ptrdiff_t(idx));
    Layer& target = (*list)[idx - 1];
    target.kind = PixelContent{std::move(merged)};
    target.mask.reset();
    target.vector_mask.reset();
    return true;
}

}  // namespace raster
