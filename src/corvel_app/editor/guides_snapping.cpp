// Guides pulled from the rulers, and the snapping of dragged points and boxes to guides, the
// grid and the picture's edges and centre lines.
#include <cmath>

#include "corvel_app/editor/guides_snapping.h"
#include "corvel_app/editor/refresh.h"
#include "l10n/canvas_tool_texts.h"
#include "l10n/edit_texts.h"
#include "records/doc_extra.h"

namespace corvel_app::editor {

namespace {

// The first resource 4077: none when there is none; an empty optional record when its bytes
// do not read.
struct ExtraFound {
    bool present = false;
    std::optional<records::DocExtra> extra;
};
// Only the first matching resource counts, and it is reported as present even when unreadable, so
// that add_guide can tell it from a missing one.
ExtraFound find_doc_extra(const raster::Document& d) {
    for (const raster::ImageResource& r : d.kept_resources)
        if (r.id == records::kDocExtraResource) {
            if (!r.bytes) return {true, std::nullopt};
            return {true, records::parse_doc_extra(*r.bytes)};
        }
    return {};
}

}  // namespace

double GuideSnapping::canvas_zoom() const {
    if (show_.canvas) return show_.canvas->view.transform.zoom;
    return 1;
}

void add_guide(DocumentEditing& editor, bool vertical, double position) {
    DocumentTab* tab = editor.current_tab();
    if (!tab || !std::isfinite(position)) return;
    const raster::Document& cur = tab->document();
    const double limit = vertical ? cur.width : cur.height;
    // The far edge itself is allowed: a picture 100 wide takes vertical guides from 0 to 100.
    // Since the limit is whole, the rounding below cannot push a guide past it.
    if (position < 0 || position > limit) return;
    ExtraFound found = find_doc_extra(cur);
    if (found.present && !found.extra) {
        // A record this program cannot read belongs to someone else: keep its bytes.
        editor.notice({std::string(l10n::edit().nothing_to_change), true, {}, {}});
        return;
    }
    records::DocExtra extra = found.extra ? std::move(*found.extra) : records::DocExtra{};
    extra.guides.push_back({vertical, std::round(position)});
    raster::Document doc = cur.shallow_clone();
    if (!records::store_doc_extra(doc, extra)) {
        editor.notice({std::string(l10n::edit().too_large), true, {}, {}});
        return;
    }
    editor.commit_document(std::string(l10n::canvas_tools().step_guide), std::move(doc),
                           {tab->active_layer, tab->selection}, IntRect{0, 0, 1, 1});
}

std::pair<double, double> GuideSnapping::snap_positions(const std::vector<double>& xs,
                                                        const std::vector<double>& ys) const {
    if (!preferences_.snap) return {0, 0};
    const raster::Document* d = shown_ ? shown_() : nullptr;
    if (!d) return {0, 0};
    // The reach is 8 screen pixels turned into picture pixels: 4 at zoom 2, 16 at zoom 0.5. The
    // lower bound on the zoom prevents a division by zero.
    const double r = 8 / std::max(canvas_zoom(), 1e-6);
    const double w = d->width, h = d->height;
    std::vector<double> lx{0, w / 2, w}, ly{0, h / 2, h};
    if (preferences_.guides) {
        ExtraFound found = find_doc_extra(*d);
        if (found.extra)
            for (const records::Guide& g : found.extra->guides)
                (g.vertical ? lx : ly).push_back(g.at);
    }
    if (preferences_.grid) {
        const double s = std::max<std::uint32_t>(preferences_.grid_size, 2);
        // Every candidate is compared with every line, so a grid of more than 2000 cells along
        // either side is left out on both axes: spacing 2 on a width of 5000 gives 2500.
        if (w / s <= 2000 && h / s <= 2000) {
            for (double k = 0; k <= std::floor(w / s); ++k) lx.push_back(k * s);
            for (double k = 0; k <= std::floor(h / s); ++k) ly.push_back(k * s);
        }
    }
    auto best = [r](const std::vector<double>& cs, const std::vector<double>& lines) {
        std::optional<double> found, dist;
        for (double c : cs)
            for (double l : lines) {
                // The nearest line within reach wins, and the shift keeps its sign. On equal
                // distances the earlier find stays, so for one coordinate the edges and centre go
                // before guides, and guides before the grid.
                const double dd = std::abs(l - c);
                if (dd <= r && (!dist || dd < *dist)) dist = dd, found = l - c;
            }
        return found.value_or(0);
    };
    return {best(xs, lx), best(ys, ly)};
}

PicturePoint GuideSnapping::snap_point(PicturePoint p) const {
    const auto [dx, dy] = snap_positions({p.x}, {p.y});
    return {p.x + dx, p.y + dy};
}

// Returns the shift, not the moved box. Either edge or the centre may snap: 395 to 595 in a
// picture 1000 wide at zoom 1, with no guides or grid, shifts by 5 to centre on 500. Adding as
// doubles keeps the sum from overflowing 32 bits.
std::pair<double, double> GuideSnapping::snap_box(const IntRect& b) const {
    return snap_positions({double(b.x0), (double(b.x0) + b.x1) / 2, double(b.x1)},
                          {double(b.y0), (double(b.y0) + b.y1) / 2, double(b.y1)});
}

}  // namespace corvel_app::editor
