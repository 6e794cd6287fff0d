// Every filter on every kind of plane: the result does not depend on the thread count, pixels a
// selection leaves out keep their samples exactly, a transparency-locked layer keeps every
// alpha value, a part worked alone (the part on screen) is that part of the whole result, and a
// run stopped before it began leaves the plane as it was.
#include <gtest/gtest.h>

#include <stop_token>

#include "common/pool.h"
#include "corvel_app/ops/filters/engine.h"
#include "support.h"

namespace matrix_test {

namespace cf = corvel_app::ops::filters;
using namespace filters_test;

namespace {

constexpr std::uint32_t W = 300, H = 200;  // two tiles across; the right one partly outside
const Rect content{0, 0, std::int32_t(W), std::int32_t(H)};

cf::FilterColours colours_for(unsigned cc) {
    cf::FilterColours c;
    for (unsigned i = 0; i < cc; ++i) {
        c.main.push_back(0.1f + 0.2f * i);
        c.second.push_back(0.9f - 0.1f * i);
    }
    return c;
}

struct Plane {
    const char* name;
    ColourMode mode;
    bool mask;
};
const Plane planes[] = {{"gray", ColourMode::gray, false},
                        {"rgb", ColourMode::rgb, false},
                        {"cmyk", ColourMode::cmyk, false},
                        {"lab", ColourMode::lab, false},
                        {"mask", ColourMode::gray, true}};
const SampleDepth depths[] = {SampleDepth::u8, SampleDepth::u16, SampleDepth::f32};

TiledImage make(const Plane& p, SampleDepth d) {
    return p.mask ? mask_plane(content, d) : layer_plane(p.mode, d, content);
}

// The defaults, made lighter for the neighbourhood filters: this test is about how every kind
// meets planes, selections and threads, not about their cost.
cf::AnyFilter settings(int kind) {
    switch (kind) {
        case 0:
            return {0, {1.5f}};
        case 1:
            return {1, {2}};
        case 2:
            return {2, {4, 30}};
        case 4:
            return {4, {1}};
        case 5:
            return {5, {2, 50, 20}};
        case 6:
            return {6, {100, 1, 0}};
        case 7:
            return {7, {120, 1}};
        case 8:
            return {8, {1.5f}};
        case 10:
            return {10, {2, 1}};
        case 11:
            return {11, {1}};
        case 14:
            return {14, {2, 50}};
        case 15:
            return {15, {2, 50}};
        default:
            return cf::filter_default_values(cf::FilterKind(kind));
    }
}

class EveryFilter : public ::testing::TestWithParam<std::tuple<int, int>> {};
class EveryFilterLocked : public EveryFilter {};

}  // namespace

TEST_P(EveryFilter, SameResultOnAnyThreadCountAndSelectionHonoured) {
    const cf::AnyFilter f = settings(std::get<0>(GetParam()));
    const Plane& p = planes[std::get<1>(GetParam())];
    const TiledImage sel = soft_selection(content);
    const Rect wide{-64, -64, std::int32_t(W) + 320, std::int32_t(H) + 64};
    for (SampleDepth d : depths) {
        // Every mode at u8; the other depths on RGB layers and masks.
        if (d != SampleDepth::u8 && p.mode != ColourMode::rgb && !p.mask) continue;
        SCOPED_TRACE(std::string(p.name) + " depth " + raster::depth_name(d));
        const TiledImage before = make(p, d);
        const auto colours = colours_for(raster::colour_channels(p.mode));

        common::set_worker_count(1);
        TiledImage one = before;
        cf::run_filter(one, f, nullptr, W, H, colours);
        common::set_worker_count(0);
        TiledImage all = before;
        cf::run_filter(all, f, nullptr, W, H, colours);
        TiledImage all_sel = before;
        cf::run_filter(all_sel, f, &sel, W, H, colours);

        EXPECT_EQ(read(one, wide), read(all, wide));

        // Where the selection is 0 the plane is as it was, bit for bit.
        const Rect right{std::int32_t(W / 2), 0, std::int32_t(W) + 300, std::int32_t(H) + 64};
        EXPECT_EQ(read(all_sel, right), read(before, right));
        const FloatBuffer out = read(all, content);
        for (float v : out.data) ASSERT_TRUE(std::isfinite(v));
    }
}

TEST_P(EveryFilter, APartWorkedAloneIsThatPartOfTheWholeResult) {
    const cf::AnyFilter f = settings(std::get<0>(GetParam()));
    const Plane& p = planes[std::get<1>(GetParam())];
    const TiledImage sel = soft_selection(content);
    const auto colours = colours_for(raster::colour_channels(p.mode));
    const Rect wide{-256, -256, 768, 512};
    const Rect left{0, 0, 256, 256};  // the left tile on screen; the right one and around it not
    for (const TiledImage* s : {static_cast<const TiledImage*>(nullptr), &sel}) {
        SCOPED_TRACE(s ? "inside a selection" : "no selection");
        const TiledImage before = make(p, SampleDepth::u8);
        TiledImage whole = before, part = before, stopped = before;
        cf::run_filter(whole, f, s, W, H, colours);
        cf::run_filter(part, f, s, W, H, colours, {}, {left, {}});
        EXPECT_EQ(read(part, left), read(whole, left));
        for (const Rect& off : {Rect{256, -256, 768, 512}, Rect{-256, -256, 0, 512},
                                Rect{0, -256, 256, 0}, Rect{0, 256, 256, 512}})
            EXPECT_EQ(read(part, off), read(before, off));
        std::stop_source stop;
        stop.request_stop();
        cf::run_filter(stopped, f, s, W, H, colours, {}, {raster::unheld_plane, stop.get_token()});
        EXPECT_EQ(read(stopped, wide), read(before, wide));
    }
}

TEST_P(EveryFilterLocked, TransparencyLockKeepsEveryAlpha) {
    const cf::AnyFilter f = settings(std::get<0>(GetParam()));
    const Plane& p = planes[std::get<1>(GetParam())];
    const TiledImage sel = soft_selection(content);
    const ColourMode mode = p.mode;
    for (const TiledImage* s : {static_cast<const TiledImage*>(nullptr), &sel}) {
        raster::Document doc = document(mode, W, H, layer_plane(mode, SampleDepth::u16, content));
        doc.layers[0].locks.transparency = true;
        const TiledImage before = pixels(doc);
        ASSERT_TRUE(cf::apply_filter_to_layer(doc, 1, false, s, f,
                                              colours_for(raster::colour_channels(mode)))
                        .ok());
        const Rect wide{-256, -256, 768, 512};
        const FloatBuffer a = read(before, wide), b = read(pixels(doc), wide);
        const std::size_t n = a.channels;
        for (std::size_t i = n - 1; i < a.data.size(); i += n)
            ASSERT_EQ(a.data[i], b.data[i]) << "pixel " << i / n;
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, EveryFilter,
                         ::testing::Combine(::testing::Range(0, int(cf::filter_count)),
                                            ::testing::Range(0, 5)),
                         [](const auto& info) {
                             return std::string(
                                        cf::filter_id(cf::FilterKind(std::get<0>(info.param)))) +
                                    "_" + planes[std::get<1>(info.param)].name;
                         });

// Layers only: a mask has no alpha to keep.
INSTANTIATE_TEST_SUITE_P(Kinds, EveryFilterLocked,
                         ::testing::Combine(::testing::Range(0, int(cf::filter_count)),
                                            ::testing::Range(0, 4)),
                         [](const auto& info) {
                             return std::string(
                                        cf::filter_id(cf::FilterKind(std::get<0>(info.param)))) +
                                    "_" + planes[std::get<1>(info.param)].name;
                         });

}  // namespace matrix_test
