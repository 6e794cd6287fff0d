#pragma once
// Adjustment layers as the PSD blocks other applications open as the matching adjustment; the
// three kinds PSD has no block for go into the program's own "qvaj" block.
#include <cstdint>
#include <variant>
#include <vector>

#include "psd/layer_data.h"
#include "psd/writer_layers.h"
#include "records/adjust/adjustment.h"

namespace psd {

// The bytes of a "qvaj" block (selective-color, replace-color, shadows-highlights).
struct OwnAdjustmentBlock {
    std::vector<std::uint8_t> bytes;
};

// Never fails: every value is clamped, saturated or reduced into its field.
std::variant<PsdAdjustment, OwnAdjustmentBlock> to_psd_adjustment(const records::Adjustment& a);

// One block per kind, except brightness-contrast: "brit" then "CgEd".
std::vector<PsdWriteBlock> write_adjustment_blocks(const PsdAdjustment& a);

// Both steps: the blocks an adjustment layer's record carries for its adjustment.
std::vector<PsdWriteBlock> adjustment_layer_blocks(const records::Adjustment& a);

}  // namespace psd
