// The layers panel's row pictures kept by step, so an undo or a redo shows them at once.
#include "corvel_app/editor/layer_thumbnails_part.h"

#include <algorithm>

namespace corvel_app::editor {
namespace {

// The pictures kept for the step `serial`, made the last to go: a tab goes back and forth over
// the steps it comes back to, an undone stroke's and the one before it.
const ThumbnailMap* kept_for_step(LayerRowPictures& panels, std::uint64_t serial) {
    auto& kept = panels.step_thumbnails;
    const auto it = std::find_if(kept.begin(), kept.end(),
                                 [serial](const auto& s) { return s.first == serial; });
    if (it == kept.end()) return nullptr;
    std::rotate(it, it + 1, kept.end());
    return &kept.back().second;
}

// Whether two layer trees hold the same layers with the same pixels, whatever their opacity,
// blend, visibility, masks or names: all that row pictures draw. A tile map is copied before it
// changes while another document holds it, so a shared one holds the same pixels.
bool same_pictured_layers(const raster::LayerList& a, const raster::LayerList& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const raster::Layer& x = a[i];
        const raster::Layer& y = b[i];
        if (x.id != y.id || x.kind.index() != y.kind.index()) return false;
        const raster::TiledImage* xi = x.content_image();
        const raster::TiledImage* yi = y.content_image();
        if (bool(xi) != bool(yi)) return false;
        if (xi && (!xi->shares_tiles_with(*yi) || xi->mode() != yi->mode() ||
                   xi->extra_channels() != yi->extra_channels()))
            return false;
        const raster::LayerList* xc = x.children();
        const raster::LayerList* yc = y.children();
        if (bool(xc) != bool(yc)) return false;
        if (xc && !same_pictured_layers(*xc, *yc)) return false;
    }
    return true;
}

bool same_pictures(const raster::Document& a, const raster::Document& b) {
    return a.width == b.width && a.height == b.height && a.mode == b.mode &&
           a.profile == b.profile && same_pictured_layers(a.layers, b.layers);
}

bool is_redo_step(const DocumentTab& tab, std::uint64_t serial) {
    for (std::size_t i = tab.current_step + 1; i < tab.steps.size(); ++i)
        if (tab.steps[i].serial == serial) return true;
    return false;
}

}  // namespace

std::optional<ThumbnailsDue> LayerThumbnailsPart::start_thumbnails_job() {
    const DocumentTab* tab = s_.documents.current_tab();
    if (!tab) return std::nullopt;
    LayerRowPictures& panels = pictures_.of(tab->id);
    if (panels.layer_thumbnails_edit_count == tab->edit_count) return std::nullopt;
    // A step is never changed in place: its serial names its pixels. Checked before the
    // running job, which may be drawing the very step this undo has just left.
    const std::uint64_t serial = tab->current_history_step().serial;
    if (const ThumbnailMap* kept = kept_for_step(panels, serial)) {
        panels.layer_thumbnails = *kept;
        panels.layer_thumbnails_edit_count = tab->edit_count;
        panels.layer_thumbnails_source =
            std::make_shared<const raster::Document>(tab->document().shallow_clone());
        return std::nullopt;
    }
    // An opacity, blend or visibility step leaves every picture as it stands: no job.
    if (panels.layer_thumbnails_source &&
        same_pictures(*panels.layer_thumbnails_source, tab->document())) {
        panels.layer_thumbnails_edit_count = tab->edit_count;
        return std::nullopt;
    }
    if (panels.thumbnails_pending) return std::nullopt;
    panels.thumbnails_pending = true;
    return ThumbnailsDue{tab->id, tab->edit_count, serial,
                         std::make_shared<const raster::Document>(tab->document().shallow_clone())};
}

void LayerThumbnailsPart::keep_layer_thumbnails(std::uint32_t tab_id, std::uint64_t edit_count,
                                                std::uint64_t step_serial, ThumbnailMap thumbnails,
                                                std::shared_ptr<const raster::Document> source) {
    if (const DocumentTab* tab = s_.tab_by_id(tab_id)) {
        LayerRowPictures& panels = pictures_.of(tab_id);
        panels.thumbnails_pending = false;
        auto& kept = panels.step_thumbnails;
        std::erase_if(kept, [&](const auto& s) { return s.first == step_serial; });
        if (kept.size() >= kept_thumbnail_steps) kept.pop_front();
        kept.emplace_back(step_serial, thumbnails);
        // An undo that came back to a step drawn before already shows newer pictures than a
        // job started ahead of it; one that came back to a step not drawn yet waits for that
        // step's own job, and the pictures of the step it left are kept for a redo alone.
        if (edit_count > panels.layer_thumbnails_edit_count && !is_redo_step(*tab, step_serial)) {
            panels.layer_thumbnails = std::move(thumbnails);
            panels.layer_thumbnails_edit_count = edit_count;
            panels.layer_thumbnails_source = std::move(source);
        }
    }
    // Only the layers panel's rows show them.
    s_.changes.announce(ChangeKind::layers);
}

}  // namespace corvel_app::editor
