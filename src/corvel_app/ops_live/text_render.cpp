#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

#include "corvel_app/ops_live/colour.h"
#include "corvel_app/ops_live/curves.h"
#include "corvel_app/ops_live/render.h"
#include "raster/coverage.h"
#include "text_engine/font_context.h"
#include "text_engine/layout.h"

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

void append_converted(std::vector<PathElement>& out, const text_engine::Path& path) {
    for (const text_engine::PathElement& e : path) {
        PathElement p;
        switch (e.kind) {
            case text_engine::PathElement::Move:
                p.kind = PathElement::Kind::move;
                p.pts[0] = {e.x, e.y};
                break;
            case text_engine::PathElement::Line:
                p.kind = PathElement::Kind::line;
                p.pts[0] = {e.x, e.y};
                break;
            case text_engine::PathElement::Quad:
                p.kind = PathElement::Kind::quad;
                p.pts[0] = {e.c1x, e.c1y};
                p.pts[1] = {e.x, e.y};
                break;
            case text_engine::PathElement::Cubic:
                p.kind = PathElement::Kind::cubic;
                p.pts[0] = {e.c1x, e.c1y};
                p.pts[1] = {e.c2x, e.c2y};
                p.pts[2] = {e.x, e.y};
                break;
            case text_engine::PathElement::Close:
                p.kind = PathElement::Kind::close;
                break;
        }
        out.push_back(p);
    }
}

}  // namespace

std::vector<PathElement> text_outline_path(const records::TextSpec& spec) {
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
    // drawn, by the map below.
    std::map<const text_engine::FontInstance*, text_engine::FontRef> plain;
    std::vector<PathElement> path;
    for (const text_engine::LayoutLine& line : layout.lines)
        for (const text_engine::GlyphRun& run : line.runs) {
            if (!run.font || !run.font->face) continue;
            text_engine::FontRef& inst = plain[run.font.get()];
            if (!inst)
                inst = text_engine::build_font_instance(run.font->face, run.font->source_id,
                                                        run.font->face_index, {}, false, false, 0);
            if (!inst) continue;
            const double upem = run.font->units_per_em > 0 ? run.font->units_per_em : 1000.0;
            const double s = run.size / upem, h = run.horizontal_scale;
            const double t = run.font->has_skew && std::isfinite(run.font->skew)
                                 ? std::tan(run.font->skew * 3.14159265358979323846 / 180.0)
                                 : 0.0;
            for (const text_engine::PositionedGlyph& g : run.glyphs) {
                text_engine::OutlinePathPen pen;
                // x' = gx + s h u + s t v, y' = gy - s v: font units (y up) to picture pixels,
                // leaning right for a positive slant as the engine's own outlines do.
                pen.a = s * h, pen.c = s * t, pen.e = g.x;
                pen.b = 0, pen.d = -s, pen.f = g.y;
                if (text_engine::draw_glyph_outline(*inst, g.glyph_id, pen))
                    append_converted(path, pen.path);
            }
        }
    return path;
}

namespace {
struct TextPlacement {
    std::vector<PathElement> path;
    Rect rect;
};
TextPlacement place_text(const raster::Document& doc, const records::TextSpec& spec) {
    TextPlacement p{text_outline_path(spec), {}};
    BoundsF b{spec.x, spec.y, spec.x + 0.6 * spec.size, spec.y + spec.size};
    if (auto pb = path_bounds(p.path)) b = *pb;
    p.rect = live_pixel_rect(doc, b.x0, b.y0, b.x1, b.y1, 2);
    return p;
}
TiledImage fill_text(const raster::Document& doc, const records::TextSpec& spec,
                     const TextPlacement& p) {
    TiledImage image = TiledImage::new_layer_image(doc.pool, doc.mode, doc.depth);
    if (p.rect.empty() || p.path.empty()) return image;
    std::vector<float> colour = live_mode_colour(doc, spec.color);
    colour.push_back(1.0f);
    fill_with_coverage(image, p.rect, colour, raster::path_coverage(p.path, p.rect));
    return image;
}
}  // namespace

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
