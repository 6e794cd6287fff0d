/*
 * Carries out the edits of an action's steps on a document by handing them to the editor's shared
 * routines in ops and raster. Around each call it converts the action's own types to the ones the
 * routine takes and reduces the outcome to a status, a flag or nothing. Edits that change the size
 * or the colour mode also draw the live layers again, as their pixels come from specs. The two
 * free functions at the end supply the filter value limits and colours in the document's mode.
 */
#include "corvel_app/actions/image_operations.h"

#include "corvel_app/ops_live/live_layers.h"

#include "corvel_app/ops/colour_convert.h"
#include "corvel_app/ops/filters/engine.h"
#include "corvel_app/ops/histogram_ops.h"
#include "corvel_app/ops/layer_tree.h"
#include "corvel_app/ops/local_adjust.h"
#include "corvel_app/ops/picture_turn.h"
#include "corvel_app/ops/tile_ops.h"
#include "raster/colour_mode.h"
#include "raster/resample.h"
#include "raster/transform.h"
#include "records/layer_extra.h"

namespace corvel_app::actions {
namespace {

using common::err;

// The last branch takes whatever the first two did not match, so a new kind of local adjustment
// needs its own branch before it. The members are filled by position: their order must follow the
// ops structs.
ops::Local to_ops(const Local& l) {
    return std::visit(
        [](const auto& k) -> ops::Local {
            using K = std::decay_t<decltype(k)>;
            if constexpr (std::is_same_v<K, local::SelectiveColor>)
                return ops::LocalSelectiveColor{k.family, k.cmyk};
            else if constexpr (std::is_same_v<K, local::ShadowsHighlights>)
                return ops::LocalShadowsHighlights{k.shadows, k.highlights};
            else
                return ops::LocalReplaceColor{k.hue, k.tolerance, k.shift, k.saturation,
                                              k.brightness};
        },
        l);
}

// Two distinct types share the name AnyFilter, one here and one in the engine; kind and values are
// carried across unchanged.
ops::filters::AnyFilter to_engine(const AnyFilter& f) {
    ops::filters::AnyFilter out;
    out.kind = f.kind;
    out.values = f.values;
    return out;
}

}  // namespace

std::uint32_t ImageOperations::insert_layer(raster::Document& doc,
                                            std::optional<std::uint32_t> anchor,
                                            raster::Layer layer) {
    return ops::insert_layer(doc, anchor, std::move(layer));
}

// Only the refusal is passed on; what the routine returns on success is dropped.
EditStatus ImageOperations::apply_adjustment_to_layer(raster::Document& doc, std::uint32_t layer,
                                                      const records::Adjustment& a) {
    auto r = ops::apply_adjustment_to_layer(doc, layer, nullptr, a);
    if (!r.ok()) return err(r.error());
    return common::ok();
}

// Asks for the target with the same arguments as apply_local_adjustment, which cannot report a
// refusal itself. Call this first to learn of one.
EditStatus ImageOperations::check_paint_target(raster::Document& doc, std::uint32_t layer) {
    auto t = ops::paint_target(doc, layer, false);
    if (!t.ok()) return err(t.error());
    return common::ok();
}

// Without a paint target the document stays as it is and the caller is not told.
void ImageOperations::apply_local_adjustment(raster::Document& doc, std::uint32_t layer,
                                             const Local& l) {
    auto t = ops::paint_target(doc, layer, false);
    if (t.ok()) ops::apply_local_adjustment(**t, to_ops(l), nullptr, doc.mode);
}

EditStatus ImageOperations::apply_filter_to_layer(raster::Document& doc, std::uint32_t layer,
                                                  const AnyFilter& f, const Colours& colours) {
    return ops::filters::apply_filter_to_layer(
        doc, layer, false, nullptr, to_engine(f),
        ops::filters::FilterColours{colours.main, colours.second});
}

std::vector<records::Adjustment> ImageOperations::compute_auto_adjustment(
    const raster::Document& doc, AutoHow how) {
    // Converted by number, so both enums must keep the same values in the same order.
    return ops::compute_auto_adjustment(doc, ops::AutoCorrection(std::uint8_t(how)));
}

EditStatus ImageOperations::resize_image(raster::Document& doc, std::uint32_t width,
                                         std::uint32_t height, ResizeMethod method) {
    // Taken before the resize, while doc still has its old size; afterwards both would come out as
    // 1. Going from 400 to 1000 pixels wide gives 2.5. A zero side keeps factor 1 and avoids the
    // division.
    const double sx = doc.width ? double(width) / doc.width : 1,
                 sy = doc.height ? double(height) / doc.height : 1;
    // Leaves before the specs are scaled, so a refused resize does not put them out of step with
    // the canvas. Errors other than a full scratch are reported as too large.
    if (auto done = raster::resize_document_image(doc, width, height, method); !done.ok())
        return err(done.error() == raster::RasterOpError::scratch_full ? EditRefusal::scratch_full
                                                                       : EditRefusal::too_large);
    // Text and shape layers keep describing what they show: their specs and the guides scale
    // with the canvas and the layers are drawn again at the new size.
    ops::transform_vector_layers(doc, 0, 0, sx, sy);
    // Comes after the scaling, since the layers are drawn from the specs just changed.
    ops::rerender_live_layers(doc);
    return common::ok();
}

// The turn is passed on as its bare number, so the values of TurnHow must match the codes
// turn_picture expects.
void ImageOperations::turn(raster::Document& doc, TurnHow how) {
    // The editor's own turn: guides and paths turn along, and only the text and shape specs,
    // which no longer describe the turned pixels, leave the layers' kept records.
    ops::turn_picture(doc, std::uint8_t(how));
}

EditStatus ImageOperations::rotate_by_degrees(raster::Document& doc, double degrees) {
    return ops::rotate_by_degrees(doc, degrees);
}

// The converted picture arrives as a separate document and replaces `doc` only on success; the
// depth is kept.
bool ImageOperations::convert_to_grey(raster::Document& doc) {
    auto grey = raster::change_mode(doc, raster::ColourMode::gray, doc.depth, {});
    if (!grey.ok()) return false;
    doc = std::move(*grey);
    // After the assignment, so that it is the converted document's layers that are drawn.
    ops::rerender_live_layers(doc);
    return true;
}

std::uint32_t ImageOperations::flatten(raster::Document& doc) {
    return ops::flatten(doc);
}

// The rule clamps a converted copy and takes back only its values; the filter's kind is untouched.
FilterRule catalogue_filter_rule() {
    return [](AnyFilter& f) {
        auto clamped = ops::filters::clamp_filter_values(to_engine(f));
        f.values = std::move(clamped.values);
    };
}

// The colours fit the profile and mode `doc` has at the call. After a mode change, such as
// convert_to_grey, they have to be computed anew.
Colours mode_colours(const raster::Document& doc, const std::array<float, 3>& main,
                     const std::array<float, 3>& second) {
    return {ops::rgb_to_mode_colour(doc.profile, doc.mode, main),
            ops::rgb_to_mode_colour(doc.profile, doc.mode, second)};
}

}  // namespace corvel_app::actions
