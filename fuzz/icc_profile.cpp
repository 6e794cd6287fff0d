// Fuzzes the reading of ICC profile bytes from documents and pictures: a profile that parses
// must build its connection stages and transforms and convert colours without harm.
#include <cstddef>
#include <cstdint>
#include <span>

#include "colour/transform.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto parsed = colour::parse_icc_profile(std::span<const std::uint8_t>(data, size));
    if (!parsed.ok()) return 0;
    const colour::SharedProfile& p = *parsed;
    float device[64 * 4], lab[64 * 3];
    for (int i = 0; i < 64 * 4; ++i) device[i] = float(i % 17) / 16;
    for (int intent = 0; intent < 4; ++intent) {
        auto ri = colour::RenderingIntent(intent);
        (void)colour::profile_black_point(*p, ri);
        if (auto to_lab = colour::PixelTransform::make(p, colour::lab_profile(), true, ri);
            to_lab.ok())
            (void)(*to_lab)->run(device, lab, 64);
        // The screen's road reads a lookup-table profile's own tables.
        if (auto shown = colour::PixelTransform::make(p, colour::srgb_profile(), true, ri);
            shown.ok())
            (void)(*shown)->run_for_screen(device, lab, 64);
        if (auto from_srgb = colour::PixelTransform::make(colour::srgb_profile(), p, true, ri);
            from_srgb.ok())
            (void)(*from_srgb)->run(device, device, 64 * 3 / 4);
    }
    return 0;
}
