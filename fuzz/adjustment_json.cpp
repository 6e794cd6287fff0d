// Fuzzes the adjustment reader of recorded actions: an adjustment that reads must write to text
// that reads again and writes the same, and must apply to pixels of every mode.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "raster/adjust.h"
#include "records/adjust/adjustment.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto a = records::read_adjustment_json_text(
        std::string_view(reinterpret_cast<const char*>(data), size));
    if (!a.ok()) return 0;
    common::JsonWriter w(common::JsonWriter::Layout::compact);
    records::write_adjustment_json(w, *a);
    auto again = records::read_adjustment_json_text(w.str());
    if (!again.ok()) std::abort();
    common::JsonWriter w2(common::JsonWriter::Layout::compact);
    records::write_adjustment_json(w2, *again);
    if (w2.str() != w.str()) std::abort();
    if (!records::read_adjustment_json(records::adjustment_to_json(*a)).ok()) std::abort();
    for (auto mode : {raster::ColourMode::gray, raster::ColourMode::rgb, raster::ColourMode::cmyk,
                      raster::ColourMode::lab}) {
        raster::CompiledAdjustment c = raster::compile_adjustment(*a, mode);
        float px[4] = {0.2f, 0.7f, 0.4f, 0.9f};
        raster::apply_compiled_adjustment(px, raster::colour_channels(mode), c, mode);
    }
    return 0;
}
