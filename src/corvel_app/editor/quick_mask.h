#pragma once
// The quick mask overlay: the shown step's document with a half-transparent red layer on top over
// everything that is not selected (over the whole picture without a selection).
#include <cstdint>
#include <optional>

#include "corvel_app/editor/history.h"
#include "raster/document.h"

namespace corvel_app::editor {

struct QuickMaskOverlay {
    raster::Document document;
    std::uint32_t tab_id = 0;
    std::uint64_t change_count = 0;  // the tab's change counter it was built for
    std::uint32_t layer_id = 0;      // the red layer's id
};

// A copy of `document` with the red "quick mask" layer above every other layer.
QuickMaskOverlay build_quick_mask_overlay(const raster::Document& document,
                                          const std::optional<Selection>& selection);

}  // namespace corvel_app::editor
