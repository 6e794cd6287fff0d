// Every filter's run reads each of its settings by the name its row gives it: moving any one
// setting away from its default changes the result, so no run reads a name its row lacks (which
// would read as 0) or misses a setting.
#include <gtest/gtest.h>

#include "corvel_app/ops/filters/engine.h"
#include "support.h"

namespace settings_by_name_test {

namespace cf = corvel_app::ops::filters;
using namespace filters_test;

namespace {

TEST(FilterSettingsByName, EverySettingOfEveryFilterReachesItsResult) {
    const Rect r{0, 0, 300, 180};
    const cf::FilterColours colours{{0.9f, 0.2f, 0.1f}, {0.1f, 0.3f, 0.8f}};
    const auto result = [&](const cf::AnyFilter& f) {
        TiledImage img = layer_plane(ColourMode::rgb, SampleDepth::f32, r);
        cf::run_filter(img, f, nullptr, 300, 180, colours);
        return img.read_rect(r).data;
    };
    for (cf::FilterKind k = 0; k < cf::filter_count; ++k) {
        const auto specs = cf::filter_setting_specs(k);
        const cf::AnyFilter defaults = cf::filter_default_values(k);
        const auto base = result(defaults);
        for (std::size_t i = 0; i < specs.size(); ++i) {
            cf::AnyFilter moved = defaults;
            const cf::FilterSetting& s = specs[i];
            float v =
                s.toggle ? 1.0f - s.default_value : s.minimum + (s.maximum - s.minimum) * 0.37f;
            if (v == s.default_value) v = s.minimum + (s.maximum - s.minimum) * 0.8f;
            moved.values[i] = v;
            EXPECT_NE(result(moved), base) << cf::filter_id(k) << " setting " << i;
        }
    }
}

}  // namespace
}  // namespace settings_by_name_test
