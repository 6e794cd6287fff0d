/*
 * Turns the picture and sends the geometry kept beside its pixels through the same mapping. The
 * size is taken before the raster library turns the document, because the point maps are measured
 * on the old canvas. Outdated layer descriptions are then dropped, and the document's extra record
 * is read, mapped and stored again. Moving paths alone reuses that last step with the guides left
 * out.
 */
#include "corvel_app/ops/picture_turn.h"

#include <functional>

#include "raster/svg_path.h"
#include "raster/transform.h"
#include "records/doc_extra.h"
#include "records/layer_extra.h"

namespace corvel_app::ops {

namespace {

using PointMap = std::function<raster::PointF(raster::PointF)>;

// Guides and paths through the point map; `swaps_axes` for quarter turns, where a vertical
// guide becomes a horizontal one.
void map_doc_extra(raster::Document& doc, const PointMap& map, bool swaps_axes,
                   bool guides = true) {
    const auto* resource = [&]() -> const raster::ImageResource* {
        for (const auto& r : doc.kept_resources)
            if (r.id == records::kDocExtraResource) return &r;
        return nullptr;
    }();
    // The pointer serves only as a test of presence: a document without the record does not gain
    // one by being turned.
    if (!resource) return;
    records::DocExtra extra = records::doc_extra(doc);
    for (records::Guide& g : extra.guides) {
        if (!guides) break;
        // A guide has a single coordinate, so the other is passed as 0. On a picture 100 high, a
        // clockwise turn maps a horizontal guide at 30 from (0, 30) to (70, 0), making it vertical
        // at 70.
        const raster::PointF p =
            map(g.vertical ? raster::PointF{g.at, 0} : raster::PointF{0, g.at});
        // The direction must be updated first, since the next line uses the new one to pick the
        // coordinate.
        g.vertical = g.vertical != swaps_axes;
        g.at = g.vertical ? p.x : p.y;
    }
    auto map_svg = [&](std::string& svg) {
        auto path = raster::parse_svg_path(svg);
        // Path text that cannot be parsed is kept unchanged.
        if (!path) return;
        for (raster::PathElement& e : *path)
            for (raster::PointF& p : e.pts) p = map(p);
        svg = raster::path_to_svg(*path);
    };
    for (records::SavedPath& p : extra.paths) map_svg(p.svg);
    if (extra.work_path) map_svg(*extra.work_path);
    records::store_doc_extra(doc, extra);
}

}  // namespace

void drop_text_and_shape_specs(raster::LayerList& layers) {
    for (raster::Layer& l : layers) {
        if (auto extra = records::read_layer_extra(l.kept_blocks); extra) {
            extra->text.reset();
            extra->shape.reset();
            records::write_layer_extra(l, extra);
        }
        // Groups are entered at any depth, whether or not they carry a record themselves.
        if (auto* children = l.children()) drop_text_and_shape_specs(*children);
    }
}

void turn_picture(raster::Document& doc, std::uint8_t kind) {
    // Guards both the cast to the enum and the index into the five maps below.
    if (kind > 4) return;
    const double w = doc.width, h = doc.height;
    raster::turn_document(doc, raster::TurnKind(kind));
    drop_text_and_shape_specs(doc.layers);
    // Indexed by kind, so the order here must match the turn kinds. A clockwise turn, for example,
    // takes the old top left corner to (h, 0), the new top right one.
    const PointMap maps[] = {
        [h](raster::PointF p) {
            return raster::PointF{h - p.y, p.x};
        },
        [w](raster::PointF p) {
            return raster::PointF{p.y, w - p.x};
        },
        [w, h](raster::PointF p) {
            return raster::PointF{w - p.x, h - p.y};
        },
        [w](raster::PointF p) {
            return raster::PointF{w - p.x, p.y};
        },
        [h](raster::PointF p) {
            return raster::PointF{p.x, h - p.y};
        },
    };
    map_doc_extra(doc, maps[kind], kind < 2);
}

void offset_picture_paths(raster::Document& doc, double dx, double dy) {
    const PointMap by = [dx, dy](raster::PointF p) { return raster::PointF{p.x + dx, p.y + dy}; };
    map_doc_extra(doc, by, false, false);
}

}  // namespace corvel_app::ops
