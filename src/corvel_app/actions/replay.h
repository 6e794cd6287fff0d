#pragma once
// Replay turns recorded steps back into edits of one document, keeping track of the active
// layer, and stops at the first step that cannot apply. Every step maps to one operation of the
// image operations or the raster engine; replay reaches them through StepOperations, whose one
// binding calls the same functions as the editor's own commands.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "corvel_app/actions/steps.h"
#include "corvel_app/ops/refusal.h"
#include "raster/document.h"

namespace corvel_app::actions {

using ops::EditRefusal;
using EditStatus = common::Status<EditRefusal>;

// The main and second colour, as channel values of the document's colour mode.
struct Colours {
    std::vector<float> main, second;
};

// The operations steps call. Each changes the document it is given or refuses, as the editor's
// command of the same name does.
class StepOperations {
  public:
    virtual ~StepOperations() = default;
    // Gives the layer the next id and puts it directly above the anchor (in the anchor's list),
    // or on top of the top-level list when there is no anchor or it is not found.
    virtual std::uint32_t insert_layer(raster::Document& doc, std::optional<std::uint32_t> anchor,
                                       raster::Layer layer) = 0;
    // The layer's pixels changed over the whole layer, no selection.
    virtual EditStatus apply_adjustment_to_layer(raster::Document& doc, std::uint32_t layer,
                                                 const records::Adjustment& a) = 0;
    // Whether the layer's pixels may be changed (the paint target's refusals, not on the mask).
    virtual EditStatus check_paint_target(raster::Document& doc, std::uint32_t layer) = 0;
    // A direct correction of the layer's pixels over the whole layer (RGB documents only).
    virtual void apply_local_adjustment(raster::Document& doc, std::uint32_t layer,
                                        const Local& l) = 0;
    virtual EditStatus apply_filter_to_layer(raster::Document& doc, std::uint32_t layer,
                                             const AnyFilter& f, const Colours& colours) = 0;
    // From the document's histograms as it stands: one adjustment, two for improve.
    virtual std::vector<records::Adjustment> compute_auto_adjustment(const raster::Document& doc,
                                                                     AutoHow how) = 0;
    // Every pixel and mask store resampled with the method's kernel, clipped to the old
    // picture; vector data scaled. Sizes are checked by the caller; too_large when the
    // resampling's working memory would be.
    virtual EditStatus resize_image(raster::Document& doc, std::uint32_t width,
                                    std::uint32_t height, ResizeMethod method) = 0;
    // The whole picture turned or mirrored; then every layer loses its text or shape spec.
    virtual void turn(raster::Document& doc, TurnHow how) = 0;
    virtual EditStatus rotate_by_degrees(raster::Document& doc, double degrees) = 0;
    // Converted to grey at its depth, live layers drawn again; false when conversion fails.
    virtual bool convert_to_grey(raster::Document& doc) = 0;
    // One pixel layer holding the composite; returns its id.
    virtual std::uint32_t flatten(raster::Document& doc) = 0;
};

// The name of the adjustment layer an adjust step adds, in the current language.
std::string adjustment_layer_name(const records::Adjustment& a);
// The adjustment layer a replay adds: visible, opacity 1, normal, no mask or locks.
raster::Layer make_adjustment_layer(const records::Adjustment& a, std::string name);

// Whether an image-size step's size may be applied: each side 1 to 300,000, at most
// 1,000,000,000 pixels.
bool image_size_allowed(std::uint32_t width, std::uint32_t height);

// The side that follows when a size keeps the proportions of a `width` × `height` picture (a
// side of 0 counts as 1): `given` is the side the user gave, the width when `side` is width.
// Rounded to whole pixels, halves away from zero; not held to any range. The Picture size sheet
// and replay both take it from here, so a replayed step makes what the sheet would have shown.
double proportional_side(double given, KeptSide side, std::uint32_t width, std::uint32_t height);

// The size an image-size step gives a `width` × `height` picture: the recorded one, or with
// proportions kept the recorded side and the other from the picture, at least 1 and at most
// 4,294,967,295.
struct PictureSize {
    std::uint32_t width = 0, height = 0;
};
PictureSize replayed_size(const step::ImageSize& s, std::uint32_t width, std::uint32_t height);

// Applies the steps in order to `doc`. Without an active layer the topmost top-level layer is
// active. Returns the active layer after the last step, or the first refusal; the steps before
// a refusal stay applied.
common::Result<std::optional<std::uint32_t>, EditRefusal> apply_recorded_step(
    raster::Document& doc, std::optional<std::uint32_t> active, const std::vector<Step>& steps,
    const Colours& colours, StepOperations& ops);

}  // namespace corvel_app::actions
