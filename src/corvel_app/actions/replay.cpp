/*
 * Replays recorded steps on one document while carrying the id of the active layer from step to
 * step. apply_recorded_step visits each step's variant, hands the edit to a StepOperations object
 * and turns a refusal into the end of the run. The small functions before it prepare what a step
 * needs: a layer to start from, an adjustment layer to insert, or a picture size to check. Because
 * layer ids and picture size can change under a step, both are looked at again as the loop goes
 * on.
 */
#include "corvel_app/actions/replay.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "l10n/actions_texts.h"
#include "records/adjust/kinds.h"

namespace corvel_app::actions {
namespace {

using common::err;

// The last entry of the list is the top one. Only the top-level list is looked at, and a document
// without layers gives no id.
std::optional<std::uint32_t> topmost(const raster::Document& doc) {
    if (doc.layers.empty()) return std::nullopt;
    return doc.layers.back().id;
}

}  // namespace

std::string adjustment_layer_name(const records::Adjustment& a) {
    return std::string(records::adjustment_name(a));
}

// The id 0 is a placeholder, since insert_layer gives the real one. The content's kind is the
// index of the adjustment's variant, so both must come from the same record.
raster::Layer make_adjustment_layer(const records::Adjustment& a, std::string name) {
    raster::AdjustmentContent content;
    content.adjustment = std::make_shared<const records::Adjustment>(a);
    content.kind = std::uint8_t(a.index());
    return raster::Layer::make(0, std::move(name), raster::LayerKind(std::move(content)));
}

bool image_size_allowed(std::uint32_t width, std::uint32_t height) {
    // The product is taken in 64 bits because two allowed sides can overflow 32: 300,000 × 300,000
    // is 90,000,000,000. A 40,000 × 25,000 picture lands exactly on the limit and passes.
    return width >= 1 && width <= 300000 && height >= 1 && height <= 300000 &&
           std::uint64_t(width) * height <= 1000000000ull;
}

double proportional_side(double given, KeptSide side, std::uint32_t width, std::uint32_t height) {
    const double ratio =
        double(std::max<std::uint32_t>(width, 1)) / double(std::max<std::uint32_t>(height, 1));
    // For a 1600 × 1200 picture the ratio is 4/3, so a kept width of 800 gives 600 and a kept
    // height of 600 gives 800.
    return std::round(side == KeptSide::width ? given / ratio : given * ratio);
}

PictureSize replayed_size(const step::ImageSize& s, std::uint32_t width, std::uint32_t height) {
    if (!s.keep_proportions) return {s.width, s.height};
    const bool wide = *s.keep_proportions == KeptSide::width;
    // The clamp must come before the cast, as converting a double outside the 32-bit range is
    // undefined. Width 10 on a 4000 × 100 picture gives 0.25, rounds to 0 and is raised to 1.
    const double follows =
        std::clamp(proportional_side(wide ? s.width : s.height, *s.keep_proportions, width, height),
                   1.0, 4'294'967'295.0);
    if (wide) return {s.width, std::uint32_t(follows)};
    return {std::uint32_t(follows), s.height};
}

common::Result<std::optional<std::uint32_t>, EditRefusal> apply_recorded_step(
    raster::Document& doc, std::optional<std::uint32_t> active, const std::vector<Step>& steps,
    const Colours& colours, StepOperations& ops) {
    if (!active) active = topmost(doc);
    for (const Step& s : steps) {
        // Steps bound to a layer refuse without one; a set layer is checked by the operation.
        auto need_layer = [&]() -> EditStatus {
            if (!active) return err(EditRefusal::choose_layer_first);
            return common::ok();
        };
        EditStatus done = std::visit(
            [&](const auto& k) -> EditStatus {
                using K = std::decay_t<decltype(k)>;
                if constexpr (std::is_same_v<K, step::Adjust>) {
                    if (const auto* a = std::get_if<records::Adjustment>(&k.adjust)) {
                        // No layer is needed here, because insertion works without an anchor. The
                        // new layer becomes active, so the next step acts on it.
                        if (k.as_layer) {
                            active = ops.insert_layer(
                                doc, active, make_adjustment_layer(*a, adjustment_layer_name(*a)));
                            return common::ok();
                        }
                        LUMARA_TRY(need_layer());
                        return ops.apply_adjustment_to_layer(doc, *active, *a);
                    }
                    // The target is checked before the colour mode, so a layer that may not be
                    // painted refuses even where the correction would be skipped.
                    LUMARA_TRY(need_layer());
                    LUMARA_TRY(ops.check_paint_target(doc, *active));
                    // Direct corrections work on colour pictures only and change nothing else.
                    if (doc.mode == raster::ColourMode::rgb)
                        ops.apply_local_adjustment(doc, *active, std::get<Local>(k.adjust));
                    return common::ok();
                } else if constexpr (std::is_same_v<K, step::Filter>) {
                    LUMARA_TRY(need_layer());
                    return ops.apply_filter_to_layer(doc, *active, k.filter, colours);
                } else if constexpr (std::is_same_v<K, step::Auto>) {
                    const auto& t = l10n::actions();
                    std::string name(k.how == AutoHow::improve ? t.layer_auto_improve
                                                               : t.layer_auto_tone);
                    // The adjustments are computed once, before the first insertion. Each new
                    // layer is the anchor of the next, so the list ends up stacked from bottom to
                    // top.
                    for (const records::Adjustment& a : ops.compute_auto_adjustment(doc, k.how))
                        active = ops.insert_layer(doc, active, make_adjustment_layer(a, name));
                    return common::ok();
                } else if constexpr (std::is_same_v<K, step::ImageSize>) {
                    // Proportions follow the document as earlier steps left it, not as it was when
                    // the replay began.
                    const PictureSize size = replayed_size(k, doc.width, doc.height);
                    if (!image_size_allowed(size.width, size.height))
                        return err(EditRefusal::too_large);
                    return ops.resize_image(doc, size.width, size.height, k.method);
                } else if constexpr (std::is_same_v<K, step::Turn>) {
                    ops.turn(doc, k.how);
                    return common::ok();
                } else if constexpr (std::is_same_v<K, step::Rotate>) {
                    return ops.rotate_by_degrees(doc, k.degrees);
                } else if constexpr (std::is_same_v<K, step::Grayscale>) {
                    // A picture that is already grey counts as done; the refusal is for a failed
                    // conversion.
                    if (doc.mode != raster::ColourMode::gray && !ops.convert_to_grey(doc))
                        return err(EditRefusal::nothing_to_change);
                    return common::ok();
                } else {
                    active = ops.flatten(doc);
                    return common::ok();
                }
            },
            s);
        if (!done.ok()) return err(done.error());
        // An active id that no longer names a layer would make later steps fail, so the topmost
        // layer takes over, or none in an empty document.
        if (active && !raster::find_layer_by_id(doc, *active)) active = topmost(doc);
    }
    return active;
}

}  // namespace corvel_app::actions
