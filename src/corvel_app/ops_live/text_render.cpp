#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <span>
#include <unordered_map>

#include "common/pool.h"

#include "corvel_app/ops_live/colour.h"
#include "corvel_app/ops_live/curves.h"
#include "corvel_app/ops_live/render.h"
#include "corvel_app/ops_live/text_coverage_fill.h"
#include "corvel_app/ops_live/text_glyph_masks.h"
#include "raster/coverage.h"
#include "raster/fill_render.h"
#include "raster/sample_buffer.h"
#include "raster/tile_pool.h"
#include "raster/tiled_image.h"
#include "text_engine/font_context.h"
#include "text_engine/layout.h"
#include "text_engine/shaped_text_cache.h"

namespace corvel_app::ops {

using raster::PathElement;
using raster::Rect;
using raster::TiledImage;

namespace {

text_engine::Paragraph paragraph_for(const records::TextSpec& spec, std::string text, bool point) {
    text_engine::TextStyle style;
    style.family = spec.font.empty() ? std::string("Segoe UI") : spec.font;
    style.weight = spec.bold ? 700 : 400;
    style.stretch = 100;
    style.style = spec.italic ? 1 : 0;
    style.size = spec.size;
    style.tracking = spec.tracking;

    text_engine::Paragraph p;
    if (spec.leading > 0)
        p.line_height = {1, spec.leading * spec.size};
    else
        p.line_height = {0, 1.2f};
    p.hyphen_penalty = 50;
    p.hyphenate_min_word = 5;
    p.hyphenate_min_before = 2;
    p.hyphenate_min_after = 2;
    p.hyphenate_max_lines = 3;
    if (point) {
        p.hyphenate = 0;
        p.greedy_breaking = 1;
        p.align = 4;  // the renderer aligns point text itself
    } else {
        p.hyphenate = 1;
        p.hyphenate_capitalised = 1;
        p.align = spec.align == records::TextAlign::center  ? 5
                  : spec.align == records::TextAlign::right ? 6
                                                            : 4;
    }
    const std::uint64_t end = text.size();
    p.text = std::move(text);
    p.spans.push_back({std::move(style), end});
    return p;
}

std::vector<std::string> split_paragraphs(const std::string& text) {
    std::vector<std::string> out;
    std::size_t start = 0;
    for (;;) {
        const std::size_t lf = text.find('\n', start);
        if (lf == std::string::npos) {
            out.push_back(text.substr(start));
            return out;
        }
        out.push_back(text.substr(start, lf - start));
        start = lf + 1;
    }
}

// Puts every line of point text at the anchor by its alignment, then lifts the block so the
// first baseline lies 0.8 x size below the anchor.
void place_point_lines(text_engine::TextLayout& layout,
                       const std::vector<text_engine::Paragraph>& paras,
                       const records::TextSpec& spec) {
    (void)paras;
    for (text_engine::LayoutLine& line : layout.lines) {
        double l = line.x, r = line.x;
        if (!line.carets.empty()) {
            l = std::numeric_limits<double>::infinity();
            r = -l;
            for (const auto& c : line.carets) {
                l = std::min({l, double(c.x_start), double(c.x_end)});
                r = std::max({r, double(c.x_start), double(c.x_end)});
            }
        }
        const double shift = spec.align == records::TextAlign::center  ? -(r - l) / 2
                             : spec.align == records::TextAlign::right ? -(r - l)
                                                                       : 0.0;
        const float d = float(shift - (l - spec.x));
        line.x += d;
        for (auto& c : line.carets) c.x_start += d, c.x_end += d;
        for (auto& dec : line.decorations) dec.x_start += d, dec.x_end += d;
        for (auto& run : line.runs)
            for (auto& g : run.glyphs) g.x += d;
    }
    if (layout.lines.empty()) return;
    const float up = layout.lines.front().ascent;
    for (text_engine::LayoutLine& line : layout.lines) {
        line.baseline -= up;
        for (auto& dec : line.decorations) dec.y -= up;
        for (auto& run : line.runs)
            for (auto& g : run.glyphs) g.y -= up;
    }
}

// A glyph's outline in font units (y up) at its face's default instance, without emboldening
// or slant, as the font gives it: kept per face and glyph, so a render at a size the text never
// had maps these points through its own transform instead of asking the font again. The
// points are the font's floats held in doubles, so the mapped path is the one a pen with that
// transform draws. Bounded in bytes; shared by renders on any thread.
struct UnitOutlineKey {
    const text_engine::FontData* face;
    std::uint32_t face_index, glyph;
    bool operator==(const UnitOutlineKey&) const = default;
};
struct UnitOutlineKeyHash {
    std::size_t operator()(const UnitOutlineKey& k) const {
        return std::hash<const void*>()(k.face) ^
               ((std::size_t(k.face_index) << 32 | k.glyph) * 0x9e3779b97f4a7c15u);
    }
};
struct UnitOutline {
    std::weak_ptr<text_engine::FontData> face;  // expired: the key's face is gone
    text_engine::Path path;                     // empty: the glyph draws nothing
    // Of every point, control points too: the outline lies within it.
    double u0 = 0, v0 = 0, u1 = 0, v1 = 0;
};

class UnitOutlineCache {
  public:
    static UnitOutlineCache& instance() {
        static UnitOutlineCache cache;
        return cache;
    }
    std::shared_ptr<const UnitOutline> find(const UnitOutlineKey& key) {
        std::shared_lock lock(mutex_);
        const auto it = outlines_.find(key);
        if (it == outlines_.end() || it->second->face.expired()) return nullptr;
        return it->second;
    }
    void keep(const UnitOutlineKey& key, std::shared_ptr<const UnitOutline> outline) {
        const std::size_t bytes = bytes_of(*outline);
        Outlines dropped;  // let go of after the lock
        std::unique_lock lock(mutex_);
        // Full: start again; a text uses a few hundred glyphs at most.
        if (bytes_ + bytes > limit) {
            dropped.swap(outlines_);
            bytes_ = 0;
        }
        auto [it, added] = outlines_.try_emplace(key, outline);
        if (!added) {
            bytes_ -= bytes_of(*it->second);
            it->second = std::move(outline);
        }
        bytes_ += bytes;
    }
    void clear() {
        Outlines dropped;
        std::unique_lock lock(mutex_);
        dropped.swap(outlines_);
        bytes_ = 0;
    }
    static constexpr std::size_t limit = std::size_t(16) << 20;

  private:
    static std::size_t bytes_of(const UnitOutline& o) {
        return o.path.size() * sizeof(text_engine::PathElement) + 96;
    }
    using Outlines =
        std::unordered_map<UnitOutlineKey, std::shared_ptr<const UnitOutline>, UnitOutlineKeyHash>;
    std::shared_mutex mutex_;
    Outlines outlines_;
    std::size_t bytes_ = 0;
};

// The outline through x' = a u + c v + e, y' = b u + d v + f, as picture path elements: the
// same arithmetic as text_engine::OutlinePathPen's, so the points are the pen's to the bit.
struct OutlineMap {
    double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
    raster::PointF operator()(double u, double v) const {
        return {a * u + c * v + e, b * u + d * v + f};
    }
};

void map_outline(const text_engine::Path& unit, const OutlineMap& m, PathElement* out) {
    for (const text_engine::PathElement& e : unit) {
        PathElement& p = *out++;
        p = PathElement{};
        switch (e.kind) {
            case text_engine::PathElement::Move:
                p.kind = PathElement::Kind::move;
                p.pts[0] = m(e.x, e.y);
                break;
            case text_engine::PathElement::Line:
                p.kind = PathElement::Kind::line;
                p.pts[0] = m(e.x, e.y);
                break;
            case text_engine::PathElement::Quad:
                p.kind = PathElement::Kind::quad;
                p.pts[0] = m(e.c1x, e.c1y);
                p.pts[1] = m(e.x, e.y);
                break;
            case text_engine::PathElement::Cubic:
                p.kind = PathElement::Kind::cubic;
                p.pts[0] = m(e.c1x, e.c1y);
                p.pts[1] = m(e.c2x, e.c2y);
                p.pts[2] = m(e.x, e.y);
                break;
            case text_engine::PathElement::Close:
                p.kind = PathElement::Kind::close;
                break;
        }
    }
}

}  // namespace

namespace {

// The glyphs of a text, each as its outline in font units and the map that places it in
// picture pixels: a render maps only the glyphs it fills, on the worker that fills them.
struct GlyphOutlines {
    struct Placed {
        const text_engine::Path* unit = nullptr;  // never empty
        OutlineMap map;
    };
    std::vector<Placed> placed;
    std::vector<std::shared_ptr<const UnitOutline>> held;  // what `placed` points into
    // What each glyph's coverage depends on: its face, glyph, the font-units-to-pixels map and
    // its origin.
    struct Source {
        std::weak_ptr<text_engine::FontData> face;
        const text_engine::FontData* face_id = nullptr;
        std::uint32_t glyph = 0;
        double a = 0, c = 0, d = 0, x = 0, y = 0;
    };
    std::vector<Source> sources;
    // Each glyph's box in picture pixels: the corners of its font-unit box mapped, so it holds
    // every mapped point (rounding keeps order) and the curves between them.
    std::vector<BoundsF> boxes;
};

// Glyph origins lie on a grid of a quarter pixel each way: a glyph at one size then has at
// most sixteen masks, so a render at a size never drawn fills each glyph a few times instead
// of once for every place it stands in. An origin moves by an eighth of a pixel at most.
constexpr double origin_steps = 4;
double on_origin_grid(double v) {
    return std::round(v * origin_steps) / origin_steps;
}

// Appends glyph `g` of `o` mapped into picture pixels to `out`.
void append_glyph_path(const GlyphOutlines& o, std::size_t g, std::vector<PathElement>& out) {
    const std::size_t at = out.size();
    out.resize(at + o.placed[g].unit->size());
    map_outline(*o.placed[g].unit, o.placed[g].map, out.data() + at);
}

GlyphOutlines glyph_outlines(const records::TextSpec& spec) {
    text_engine::FontContextLease ctx;
    const bool point = !spec.width.has_value();
    std::vector<text_engine::Paragraph> paras;
    for (std::string& piece : split_paragraphs(spec.text))
        paras.push_back(paragraph_for(spec, std::move(piece), point));

    text_engine::LayoutFrame frame;
    if (point) {
        frame.shape = text_engine::RectShape{spec.x, spec.y + 0.8 * spec.size, spec.x + 1'000'000.0,
                                             spec.y + 0.8 * spec.size};
    } else {
        const double w = *spec.width;
        const double left = spec.align == records::TextAlign::center  ? spec.x - w / 2
                            : spec.align == records::TextAlign::right ? spec.x - w
                                                                      : spec.x;
        frame.shape = text_engine::RectShape{left, spec.y, left + w, spec.y};
    }
    frame.unbounded = 1;
    frame.columns = 1;
    frame.column_gap = 12;
    text_engine::TextLayout layout = text_engine::layout_text(
        paras, frame, *ctx, text_engine::HyphenationSettings{"en"}, text_engine::LayoutStart{});
    if (point) place_point_lines(layout, paras, spec);

    // Outlines at the face's default instance without emboldening; only a synthetic slant is
    // drawn, by the map below. Looked up once per face and glyph a render, drawn by the font
    // only when no render had them before.
    std::unordered_map<UnitOutlineKey, std::shared_ptr<const UnitOutline>, UnitOutlineKeyHash> held;
    std::map<const text_engine::FontInstance*, text_engine::FontRef> plain;
    auto& cache = UnitOutlineCache::instance();
    const auto unit_outline = [&](const text_engine::FontInstance& font,
                                  std::uint32_t glyph) -> const UnitOutline* {
        const UnitOutlineKey key{font.face.get(), font.face_index, glyph};
        std::shared_ptr<const UnitOutline>& slot = held[key];
        if (!slot) slot = cache.find(key);
        if (!slot) {
            text_engine::FontRef& inst = plain[&font];
            if (!inst)
                inst = text_engine::build_font_instance(font.face, font.source_id, font.face_index,
                                                        {}, false, false, 0);
            if (!inst) return nullptr;  // not kept: the next render asks again
            auto made = std::make_shared<UnitOutline>();
            made->face = font.face;
            text_engine::OutlinePathPen pen;  // the identity: font units as they stand
            if (text_engine::draw_glyph_outline(*inst, glyph, pen))
                made->path = std::move(pen.path);
            bool first = true;
            const auto grow = [&](double u, double v) {
                if (first) made->u0 = made->u1 = u, made->v0 = made->v1 = v, first = false;
                made->u0 = std::min(made->u0, u), made->u1 = std::max(made->u1, u);
                made->v0 = std::min(made->v0, v), made->v1 = std::max(made->v1, v);
            };
            for (const text_engine::PathElement& e : made->path) {
                if (e.kind == text_engine::PathElement::Close) continue;
                grow(e.x, e.y);
                if (e.kind == text_engine::PathElement::Quad ||
                    e.kind == text_engine::PathElement::Cubic)
                    grow(e.c1x, e.c1y);
                if (e.kind == text_engine::PathElement::Cubic) grow(e.c2x, e.c2y);
            }
            if (first) made->path.clear();  // only closes: nothing to fill
            cache.keep(key, made);
            slot = std::move(made);
        }
        return slot->path.empty() ? nullptr : slot.get();
    };

    GlyphOutlines out;
    for (const text_engine::LayoutLine& line : layout.lines)
        for (const text_engine::GlyphRun& run : line.runs) {
            if (!run.font || !run.font->face) continue;
            const double upem = run.font->units_per_em > 0 ? run.font->units_per_em : 1000.0;
            const double s = run.size / upem, h = run.horizontal_scale;
            const double t = run.font->has_skew && std::isfinite(run.font->skew)
                                 ? std::tan(run.font->skew * 3.14159265358979323846 / 180.0)
                                 : 0.0;
            for (const text_engine::PositionedGlyph& g : run.glyphs) {
                const UnitOutline* unit = unit_outline(*run.font, g.glyph_id);
                if (!unit) continue;
                // x' = gx + s h u + s t v, y' = gy - s v: font units (y up) to picture pixels,
                // leaning right for a positive slant as the engine's own outlines do.
                OutlineMap m;
                m.a = s * h, m.c = s * t, m.e = on_origin_grid(g.x);
                m.b = 0, m.d = -s, m.f = on_origin_grid(g.y);
                out.placed.push_back({&unit->path, m});
                out.sources.push_back(
                    {run.font->face, run.font->face.get(), g.glyph_id, m.a, m.c, m.d, m.e, m.f});
                std::optional<BoundsF> box;
                for (double u : {unit->u0, unit->u1})
                    for (double v : {unit->v0, unit->v1}) {
                        const raster::PointF q = m(u, v);
                        if (!box) box = BoundsF{q.x, q.y, q.x, q.y};
                        box->x0 = std::min(box->x0, q.x), box->x1 = std::max(box->x1, q.x);
                        box->y0 = std::min(box->y0, q.y), box->y1 = std::max(box->y1, q.y);
                    }
                out.boxes.push_back(*box);
            }
        }
    out.held.reserve(held.size());
    for (auto& [key, unit] : held)
        if (unit) out.held.push_back(std::move(unit));
    return out;
}

}  // namespace

std::vector<PathElement> text_outline_path(const records::TextSpec& spec) {
    const GlyphOutlines o = glyph_outlines(spec);
    std::vector<PathElement> path;
    for (std::size_t g = 0; g < o.placed.size(); ++g) append_glyph_path(o, g, path);
    return path;
}

namespace {

// Glyphs whose outline boxes overlap, filled together. Glyphs apart from each other cover
// disjoint areas, so the coverage of the whole text is the sum of their coverages; only where
// outlines may overlap (a kerned pair, a mark on its base) does the nonzero rule need them in
// one fill.
struct GlyphCluster {
    std::vector<std::size_t> glyphs;  // in text order
    BoundsF box;
};

std::vector<GlyphCluster> glyph_clusters(const GlyphOutlines& o) {
    const std::size_t n = o.placed.size();
    const std::vector<BoundsF>& boxes = o.boxes;
    std::vector<std::size_t> parent(n);
    for (std::size_t i = 0; i < n; ++i) parent[i] = i;
    const auto root = [&](std::size_t i) {
        while (parent[i] != i) i = parent[i] = parent[parent[i]];
        return i;
    };
    // A sweep from left to right: only boxes still open at a glyph's left edge can meet it.
    std::vector<std::size_t> order(n);
    for (std::size_t i = 0; i < n; ++i) order[i] = i;
    std::sort(order.begin(), order.end(),
              [&](std::size_t a, std::size_t b) { return boxes[a].x0 < boxes[b].x0; });
    std::vector<std::size_t> open;
    for (std::size_t i : order) {
        const BoundsF& b = boxes[i];
        std::erase_if(open, [&](std::size_t j) { return !(boxes[j].x1 > b.x0); });
        for (std::size_t j : open)
            if (boxes[j].y0 < b.y1 && b.y0 < boxes[j].y1) parent[root(i)] = root(j);
        open.push_back(i);
    }
    std::vector<GlyphCluster> clusters;
    std::vector<std::size_t> slot(n, std::size_t(-1));
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t r = root(i);
        if (slot[r] == std::size_t(-1)) {
            slot[r] = clusters.size();
            clusters.push_back({{}, boxes[i]});
        }
        GlyphCluster& c = clusters[slot[r]];
        c.glyphs.push_back(i);
        c.box.x0 = std::min(c.box.x0, boxes[i].x0), c.box.y0 = std::min(c.box.y0, boxes[i].y0);
        c.box.x1 = std::max(c.box.x1, boxes[i].x1), c.box.y1 = std::max(c.box.y1, boxes[i].y1);
    }
    return clusters;
}

// A text laid out, its glyphs mapped and grouped: all a render needs from the text engine.
using MaskMemo = std::vector<std::weak_ptr<const GlyphMask>>;

struct LaidText {
    GlyphOutlines outlines;
    std::vector<GlyphCluster> clusters;
    std::optional<BoundsF> box;  // the union of the glyphs' boxes: it holds the whole path
    std::size_t bytes = 0;
    // The kept mask of each single-glyph cluster as the last render of this layout found it:
    // the next render takes those still kept without asking the shared cache, whose lookups
    // (a hash of five doubles, a shared lock, a walk through a big table) cost more than
    // laying the masks down. Weak: the cache alone decides what stays.
    mutable std::atomic<std::shared_ptr<const MaskMemo>> masks;
};

std::shared_ptr<const LaidText> lay_out(const records::TextSpec& spec) {
    auto laid = std::make_shared<LaidText>();
    laid->outlines = glyph_outlines(spec);
    laid->clusters = glyph_clusters(laid->outlines);
    for (const BoundsF& g : laid->outlines.boxes) {
        std::optional<BoundsF>& all = laid->box;
        if (!all) all = g;
        all->x0 = std::min(all->x0, g.x0), all->y0 = std::min(all->y0, g.y0);
        all->x1 = std::max(all->x1, g.x1), all->y1 = std::max(all->y1, g.y1);
    }
    const std::size_t glyphs = laid->outlines.placed.size();
    laid->bytes = glyphs * (sizeof(GlyphOutlines::Placed) + sizeof(GlyphOutlines::Source) +
                            sizeof(BoundsF) + sizeof(std::size_t)) +
                  laid->clusters.size() * (sizeof(GlyphCluster) + sizeof(MaskMemo::value_type)) +
                  256;
    return laid;
}

// What a layout depends on in a spec: all of it but the colour.
struct LayoutKey {
    std::string text, font;
    float size = 0, tracking = 0, leading = 0;
    bool bold = false, italic = false;
    records::TextAlign align = records::TextAlign::left;
    double x = 0, y = 0;
    std::optional<double> width;
    bool operator==(const LayoutKey&) const = default;
};

LayoutKey layout_key(const records::TextSpec& s) {
    return {s.text,   s.font,  s.size, s.tracking, s.leading, s.bold,
            s.italic, s.align, s.x,    s.y,        s.width};
}

// Texts laid out moments ago, the latest first: a size dragged back and forth, a colour
// changed or a layer drawn again lays out nothing anew. Laying out a long text is most of a
// render's work on the calling thread, which no worker can take over. A few entries, bounded
// in bytes too; shared by renders on any thread.
class LayoutCache {
  public:
    static LayoutCache& instance() {
        static LayoutCache cache;
        return cache;
    }
    std::shared_ptr<const LaidText> get(const records::TextSpec& spec) {
        LayoutKey key = layout_key(spec);
        {
            std::lock_guard lock(mutex_);
            for (std::size_t i = 0; i < entries_.size(); ++i) {
                if (!(entries_[i].key == key)) continue;
                if (!faces_alive(*entries_[i].laid)) break;
                std::rotate(entries_.begin(), entries_.begin() + std::ptrdiff_t(i),
                            entries_.begin() + std::ptrdiff_t(i) + 1);
                return entries_.front().laid;
            }
        }
        auto laid = lay_out(spec);
        const std::size_t bytes = laid->bytes + key.text.size() + key.font.size();
        if (bytes > byte_limit / 4) return laid;  // a text this long would crowd out the rest
        std::vector<Entry> dropped;               // let go of after the lock
        std::lock_guard lock(mutex_);
        std::erase_if(entries_, [&](const Entry& e) {
            if (!(e.key == key)) return false;
            dropped.push_back(e);
            return true;
        });
        entries_.insert(entries_.begin(), Entry{std::move(key), laid, bytes});
        std::size_t sum = 0, keep = 0;
        for (; keep < entries_.size() && keep < max_entries; ++keep) {
            if (sum + entries_[keep].bytes > byte_limit) break;
            sum += entries_[keep].bytes;
        }
        for (std::size_t i = keep; i < entries_.size(); ++i) dropped.push_back(entries_[i]);
        entries_.resize(keep);
        return laid;
    }
    void clear() {
        std::vector<Entry> dropped;
        std::lock_guard lock(mutex_);
        dropped.swap(entries_);
    }
    static constexpr std::size_t max_entries = 16;
    static constexpr std::size_t byte_limit = std::size_t(16) << 20;

  private:
    struct Entry {
        LayoutKey key;
        std::shared_ptr<const LaidText> laid;
        std::size_t bytes = 0;
    };
    // A face let go of (its font unloaded) may come back at another address: lay out again.
    static bool faces_alive(const LaidText& laid) {
        for (const auto& unit : laid.outlines.held)
            if (unit->face.expired()) return false;
        return true;
    }
    std::mutex mutex_;
    std::vector<Entry> entries_;
};

struct TextPlacement {
    std::shared_ptr<const LaidText> laid;
    Rect rect;
};

TextPlacement place_text(const raster::Document& doc, const records::TextSpec& spec) {
    TextPlacement p{LayoutCache::instance().get(spec), {}};
    BoundsF b{spec.x, spec.y, spec.x + 0.6 * spec.size, spec.y + spec.size};
    if (p.laid->box) b = *p.laid->box;
    p.rect = live_pixel_rect(doc, b.x0, b.y0, b.x1, b.y1, 2);
    return p;
}

// The pixels a box touches, within `clip`.
Rect pixels_of(const BoundsF& b, const Rect& clip) {
    const auto at = [](double v, std::int32_t lo, std::int32_t hi) {
        return std::int32_t(std::clamp(v, double(lo), double(hi)));
    };
    return Rect{at(std::floor(b.x0), clip.x0, clip.x1), at(std::floor(b.y0), clip.y0, clip.y1),
                at(std::ceil(b.x1), clip.x0, clip.x1), at(std::ceil(b.y1), clip.y0, clip.y1)};
}

// The key of glyph `g`'s mask: its glyph, its scale and its origin's fraction of a pixel.
std::optional<GlyphKey> mask_key(const GlyphOutlines& o, std::size_t g) {
    const GlyphOutlines::Source& src = o.sources[g];
    const double ix = std::floor(src.x), iy = std::floor(src.y);
    if (!(std::abs(ix) < 1e9 && std::abs(iy) < 1e9)) return std::nullopt;
    return GlyphKey{src.face_id, src.glyph, src.a, src.c, src.d, src.x - ix, src.y - iy};
}

// The mask of `key`, made from glyph `g` (which has that key) when missing; none when it would
// be too large to keep. The outline is placed at the key's fraction alone, so the mask is the
// same whichever of the glyphs with that key made it.
std::shared_ptr<const GlyphMask> glyph_mask(const GlyphOutlines& o, std::size_t g,
                                            const GlyphKey& key) {
    auto& cache = GlyphMaskCache::instance();
    if (auto hit = cache.find(key)) return hit;
    thread_local std::vector<PathElement> local;
    GlyphOutlines::Placed at = o.placed[g];
    at.map.e = key.fx, at.map.f = key.fy;
    local.resize(at.unit->size());
    map_outline(*at.unit, at.map, local.data());
    const auto b = path_bounds(local);
    if (!b || !(std::abs(b->x0) < 1e5 && std::abs(b->x1) < 1e5 && std::abs(b->y0) < 1e5 &&
                std::abs(b->y1) < 1e5))
        return nullptr;
    const Rect area{std::int32_t(std::floor(b->x0)), std::int32_t(std::floor(b->y0)),
                    std::int32_t(std::ceil(b->x1)), std::int32_t(std::ceil(b->y1))};
    if (std::size_t(area.width()) * area.height() > GlyphMaskCache::largest_mask) return nullptr;
    auto mask = std::make_shared<GlyphMask>();
    mask->face = o.sources[g].face;
    mask->x0 = area.x0, mask->y0 = area.y0;
    mask->coverage = raster::path_coverage(local, area);
    cache.keep(key, mask);
    return mask;
}

// What a render has still to make: each mask once, however many glyphs share its key, and the
// clusters filled in place.
struct FillWork {
    std::vector<std::pair<GlyphKey, std::size_t>> masks;  // key, a glyph with it
    std::vector<std::size_t> mask_of;                     // per cluster, npos: none wanted
    std::vector<std::size_t> in_place;                    // clusters
    bool asked = false;                                   // the memo lacked a mask
};

FillWork fill_work(const LaidText& laid, const std::vector<std::size_t>& left, const MaskMemo* memo,
                   std::vector<std::shared_ptr<const GlyphMask>>& masks) {
    FillWork work;
    work.mask_of.assign(laid.clusters.size(), std::size_t(-1));
    std::unordered_map<GlyphKey, std::size_t, GlyphKeyHash> seen;
    for (std::size_t k : left) {
        const GlyphCluster& cl = laid.clusters[k];
        if (cl.glyphs.size() == 1) {
            if (memo && (masks[k] = (*memo)[k].lock())) continue;
            work.asked = true;
            if (const auto key = mask_key(laid.outlines, cl.glyphs[0])) {
                const auto [it, added] = seen.try_emplace(*key, work.masks.size());
                if (added) work.masks.emplace_back(*key, cl.glyphs[0]);
                work.mask_of[k] = it->second;
                continue;
            }
        }
        work.in_place.push_back(k);
    }
    return work;
}

// The text's coverage over `rect`, laid into the image: every cluster filled over its own
// pixels only (the edges of other glyphs never enter its scanlines), side by side on the
// workers, then added up per tile in cluster order.
void fill_text_coverage(TiledImage& image, const LaidText& laid, const Rect& rect,
                        std::span<const float> colour) {
    const GlyphOutlines& o = laid.outlines;
    const std::vector<GlyphCluster>& clusters = laid.clusters;
    std::vector<Rect> areas(clusters.size());
    std::vector<raster::FloatBuffer> parts(clusters.size());
    std::vector<std::shared_ptr<const GlyphMask>> masks(clusters.size());
    std::vector<std::size_t> left;
    for (std::size_t k = 0; k < clusters.size(); ++k) {
        areas[k] = pixels_of(clusters[k].box, rect);
        if (!areas[k].empty()) left.push_back(k);
    }
    const std::shared_ptr<const MaskMemo> memo = laid.masks.load();
    FillWork work = fill_work(laid, left, memo.get(), masks);
    const auto fill_in_place = [&](std::size_t k) {
        thread_local std::vector<PathElement> path;
        path.clear();
        for (std::size_t g : clusters[k].glyphs) append_glyph_path(o, g, path);
        parts[k] = raster::path_coverage(path, areas[k]);
    };
    // Kept masks are looked up on the workers, side by side (the cache's readers share its
    // lock), beside the masks made anew and the clusters filled in place.
    std::vector<std::shared_ptr<const GlyphMask>> made(work.masks.size());
    common::parallel_for(work.masks.size() + work.in_place.size(), [&](std::size_t i) {
        if (i < work.masks.size())
            made[i] = glyph_mask(o, work.masks[i].second, work.masks[i].first);
        else
            fill_in_place(work.in_place[i - work.masks.size()]);
    });
    // A glyph too large for a mask is filled in place after all.
    std::vector<std::size_t> late;
    for (std::size_t k : left)
        if (work.mask_of[k] != std::size_t(-1) && !(masks[k] = made[work.mask_of[k]]))
            late.push_back(k);
    common::parallel_for(late.size(), [&](std::size_t i) { fill_in_place(late[i]); });
    if (!memo || work.asked) {
        auto fresh = std::make_shared<MaskMemo>(clusters.size());
        for (std::size_t k = 0; k < clusters.size(); ++k)
            if (masks[k]) (*fresh)[k] = masks[k];
        laid.masks.store(std::move(fresh));
    }
    std::vector<CoveragePiece> pieces;
    pieces.reserve(clusters.size());
    for (std::size_t k = 0; k < clusters.size(); ++k) {
        if (areas[k].empty()) continue;
        if (const GlyphMask* m = masks[k].get()) {
            const auto& src = o.sources[clusters[k].glyphs[0]];
            pieces.push_back({&m->coverage, std::int64_t(std::floor(src.x)) + m->x0,
                              std::int64_t(std::floor(src.y)) + m->y0});
        } else {
            pieces.push_back({&parts[k], areas[k].x0, areas[k].y0});
        }
    }
    fill_covered_tiles(image, rect, colour, pieces);
}

TiledImage fill_text(const raster::Document& doc, const records::TextSpec& spec,
                     const TextPlacement& p) {
    TiledImage image = TiledImage::new_layer_image(doc.pool, doc.mode, doc.depth);
    if (p.rect.empty() || p.laid->outlines.placed.empty()) return image;
    std::vector<float> colour = live_mode_colour(doc, spec.color);
    colour.push_back(1.0f);
    fill_text_coverage(image, *p.laid, p.rect, colour);
    return image;
}

}  // namespace

std::size_t text_glyph_cache_bytes() {
    return GlyphMaskCache::instance().bytes();
}

void clear_text_glyph_cache() {
    GlyphMaskCache::instance().clear();
    UnitOutlineCache::instance().clear();
    LayoutCache::instance().clear();
    text_engine::clear_shaped_text_cache();
    clear_text_tile_buffers();
}

TiledImage render_text_layer_pixels(const raster::Document& doc, const records::TextSpec& spec) {
    return fill_text(doc, spec, place_text(doc, spec));
}

EditResult<TiledImage> render_text_layer_checked(const raster::Document& doc,
                                                 const records::TextSpec& spec,
                                                 std::uint32_t max_side) {
    const TextPlacement p = place_text(doc, spec);
    if (p.rect.width() > max_side || p.rect.height() > max_side)
        return common::err(EditRefusal::too_large);
    return fill_text(doc, spec, p);
}

}  // namespace corvel_app::ops
