#pragma once
// The free transform's preview made off the UI thread (the canvas tools' roads,
// editor/canvas_tools.h: request_transform_preview ... take_back_transform_apply), so that the box
// and its handles follow a typed value or a drag at once: the layer warped at the level the canvas
// shows (from the layer reduced once for the whole transform) comes first, handed to the canvas as
// the picture at that level, the full-resolution warp follows on the workers, and a newer request
// stops what an older one still has to do. The full result of the latest request is kept for Apply,
// which commits it as it stands; an Apply that comes before it waits for it off the UI thread
// and commits it when it arrives.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>

#include "corvel_app/editor/gesture.h"
#include "raster/document.h"
#include "raster/transform.h"
#include "raster/view_level.h"

namespace corvel_app::editor {

// The layer reduced to a level and read whole, made once for all the looks of one transform
// and kept while the layer's pixels are the ones it was made from.
class ReducedLayer {
  public:
    struct Planes {
        unsigned level = 0;
        raster::TiledImage content_from, mask_from;  // what it was made from (shared tiles)
        std::shared_ptr<const raster::FlatSource> content, mask;
    };
    // The planes of `layer` at `level`, made now when none are kept for them; on any thread.
    std::shared_ptr<const Planes> at(const raster::Layer& layer, unsigned level);

  private:
    std::mutex lock_;
    std::shared_ptr<const Planes> kept_;
};

struct TransformWork {
    TransformWork() = default;
    TransformWork(const TransformWork&) = delete;
    TransformWork& operator=(const TransformWork&) = delete;
    ~TransformWork() { stop.request_stop(); }

    std::uint64_t generation = 0;  // of the latest request; UI thread only
    std::stop_source stop;         // of the latest request
    std::shared_ptr<ReducedLayer> reduced = std::make_shared<ReducedLayer>();
    // The full-resolution result of the latest request once it is made, with what it answers.
    std::optional<raster::Document> full;
    std::array<PicturePoint, 4> full_quad{};
    std::uint32_t full_tab = 0;
    std::uint64_t full_change_count = 0;
    // The latest request's full warp is still to come (made, refused or stopped), and what it
    // answers.
    bool full_pending = false;
    std::array<PicturePoint, 4> pending_quad{};
    std::uint32_t pending_tab = 0;
    std::uint64_t pending_change_count = 0;
    // Set by an Apply that came before the full warp: the warp, once made, is committed to
    // tab `tab` as the step `label`, and `done` takes the notice of the work away.
    struct Applying {
        std::string label;
        std::function<void()> done;
        std::uint32_t tab = 0;
    };
    std::optional<Applying> applying;
};

// The matrix taking the transform's source box to its quad; none when degenerate.
std::optional<raster::Matrix3> transform_matrix(const TransformState& t);

// The document with layer `id` warped through `m` from the layer reduced to `level` (1 or
// deeper), each reduced pixel spread over its block, so that it shows at that level as the full
// warp would; none when the layer is not plain pixels or is locked, or once `stop` is asked.
std::optional<raster::Document> transform_at_level(const raster::Document& doc, std::uint32_t id,
                                                   const raster::Matrix3& m, unsigned level,
                                                   ReducedLayer& reduced, std::stop_token stop);

// The document reduced to `level` (1 to raster::deepest_reduced_level) as the view shows it
// there, with layer `id` warped through `m` at that level from the layer reduced once
// (`reduced`); the other layers' reductions come from `kept`. What the canvas composites as it
// stands for the transform's first look. None where transform_at_level gives none, where the
// document has no reduction at the level (raster::reduced_document), or once `stop` is asked.
std::optional<raster::Document> transform_look(const raster::Document& doc, std::uint32_t id,
                                               const raster::Matrix3& m, unsigned level,
                                               ReducedLayer& reduced, raster::LevelReductions* kept,
                                               std::stop_token stop);

}  // namespace corvel_app::editor
