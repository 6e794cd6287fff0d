/*
 * Adds a selection to a document's saved channels under a generated name, and wraps that as a step
 * operation. The whole channel list is read from the document, extended by one and written back,
 * after the limits have been checked and before any name is answered. The operation works on the
 * snapshot's document and passes the name out through the shared SavedName.
 */
#include "corvel_app/editor/tasks/saved_selection_step.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "corvel_app/actions/store.h"
#include "records/saved_channels.h"

namespace corvel_app::editor::tasks {

namespace {

// The selection as one byte a sample, read a 256 x 256 tile at a time so that no float copy of
// the whole picture is ever held.
std::vector<std::uint8_t> selection_samples(const Selection* selection, std::uint32_t width,
                                            std::uint32_t height) {
    // No selection means everything is selected, hence 255 throughout. Widening to size_t comes
    // before the multiplication, so the product is not cut to 32 bits.
    std::vector<std::uint8_t> out(std::size_t(width) * height, selection ? 0 : 255);
    if (!selection) return out;
    constexpr std::uint32_t tile = 256;
    for (std::uint32_t y0 = 0; y0 < height; y0 += tile)
        for (std::uint32_t x0 = 0; x0 < width; x0 += tile) {
            // Tiles at the right and bottom edges are cut to the picture: at width 600 the third
            // tile runs from 512 to 600, so w is 88, which is also the row length used to index
            // b.data.
            const std::uint32_t x1 = std::min(width, x0 + tile), y1 = std::min(height, y0 + tile);
            const raster::FloatBuffer b = selection->read_rect(
                {std::int32_t(x0), std::int32_t(y0), std::int32_t(x1), std::int32_t(y1)});
            const std::uint32_t w = x1 - x0;
            for (std::uint32_t y = 0; y < y1 - y0; ++y)
                for (std::uint32_t x = 0; x < w; ++x) {
                    const float v = b.data[std::size_t(y) * w + x];
                    // std::clamp lets NaN through and std::lround has no defined result for it, so
                    // non-finite values become 0 first, infinity included. A value of 0.5 gives
                    // 127.5, which rounds to 128.
                    const float c = std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f;
                    out[std::size_t(y0 + y) * width + x0 + x] = std::uint8_t(std::lround(c * 255));
                }
        }
    return out;
}

}  // namespace

std::string next_saved_selection_name(std::string_view base, const raster::Document& doc) {
    std::set<std::string, std::less<>> taken;
    for (auto& c : records::read_saved_channels(doc.kept_resources))
        taken.insert(std::move(c.name));
    // Gaps are filled: with "Mask 1" and "Mask 3" taken, base "Mask" gives "Mask 2". The loop ends
    // because the set is finite.
    for (std::size_t n = 1;; ++n) {
        std::string name = std::string(base) + " " + std::to_string(n);
        if (!taken.contains(name)) return actions::cut_to_chars(name, max_saved_selection_name);
    }
}

ops::EditResult<std::string> save_selection_to_snapshot(std::string_view base,
                                                        raster::Document& doc,
                                                        const Selection* selection) {
    std::vector<records::SavedChannel> channels = records::read_saved_channels(doc.kept_resources);
    // Checked before the samples are allocated. The product is taken in 64 bits, since 65,536 x
    // 65,536 would wrap to 0 in 32 and pass; a picture of exactly the limit is accepted.
    if (channels.size() >= max_saved_selections ||
        std::uint64_t(doc.width) * doc.height > max_saved_selection_samples)
        return common::err(ops::EditRefusal::too_large);
    if (doc.width == 0 || doc.height == 0) return common::err(ops::EditRefusal::nothing_to_change);
    std::string name = next_saved_selection_name(base, doc);
    channels.push_back(records::make_saved_channel(
        name, doc.width, doc.height, selection_samples(selection, doc.width, doc.height)));
    if (!records::write_saved_channels(doc, channels))
        return common::err(ops::EditRefusal::too_large);
    return name;
}

StepOperation save_selection_step_operation(std::string base,
                                            std::shared_ptr<SavedName> saved_name) {
    return std::make_shared<const StepFunction>(
        [base = std::move(base), saved_name](
            raster::Document& d, const StepContext& context) -> ops::EditResult<StepOutcome> {
            std::string name = LUMARA_TRY(save_selection_to_snapshot(
                base, d, context.selection ? &*context.selection : nullptr));
            if (saved_name) saved_name->set(std::move(name));
            StepOutcome out;
            // commit_step_result takes an all-zero rectangle for "nothing changed" and pushes no
            // step, so the save reports one pixel to get its step.
            out.changed = IntRect{0, 0, 1, 1};
            return out;
        });
}

}  // namespace corvel_app::editor::tasks
