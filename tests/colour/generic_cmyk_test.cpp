// The built-in ink model: its forward model, the grid's invariants and its lookup.
#include <gtest/gtest.h>

#include <cmath>

#include "colour/generic_cmyk.h"

namespace generic_cmyk_test {

using colour::GenericCmykModel;

namespace {

colour::Xyz xyz_of(float l, float a, float b) {
    float lab[3] = {l, a, b}, xyz[3];
    colour::lab_to_xyz(lab, xyz);
    return {xyz[0], xyz[1], xyz[2]};
}

std::array<float, 3> lab_of(colour::Xyz x) {
    float xyz[3] = {x.x, x.y, x.z}, lab[3];
    colour::xyz_to_lab(xyz, lab);
    return {lab[0], lab[1], lab[2]};
}

TEST(GenericCmykForward, PaperIsD50WhiteAndInksAreClamped) {
    const auto& m = GenericCmykModel::get();
    float none[4] = {0, 0, 0, 0};
    colour::Xyz w = m.forward(none);
    EXPECT_NEAR(w.x, 0.9642f, 1e-5);
    EXPECT_NEAR(w.y, 1.0f, 1e-5);
    EXPECT_NEAR(w.z, 0.8249f, 1e-5);
    auto lab = lab_of(w);
    EXPECT_NEAR(lab[0], 100, 1e-3);
    EXPECT_NEAR(lab[1], 0, 1e-3);
    EXPECT_NEAR(lab[2], 0, 1e-3);

    float below[4] = {-0.5f, -1, -2, -0.1f}, over[4] = {1.5f, 2, 9, 1.01f}, full[4] = {1, 1, 1, 1};
    colour::Xyz b = m.forward(below), o = m.forward(over), f = m.forward(full);
    EXPECT_EQ(b.y, w.y);
    EXPECT_EQ(o.x, f.x);
    EXPECT_EQ(o.y, f.y);
    EXPECT_EQ(o.z, f.z);
    // More ink never brightens.
    float half_k[4] = {0, 0, 0, 0.5f};
    EXPECT_LT(m.forward(half_k).y, w.y);
    EXPECT_LT(f.y, m.forward(half_k).y);
}

TEST(GenericCmykGrid, EveryEntryIsInRangeAndUnderTheInkLimit) {
    const auto& m = GenericCmykModel::get();
    for (int i = 0; i < 17; ++i)
        for (int j = 0; j < 17; ++j)
            for (int k = 0; k < 17; ++k) {
                const auto& e = m.grid_entry(i, j, k);
                float sum = 0;
                for (float v : e) {
                    ASSERT_GE(v, 0.0f);
                    ASSERT_LE(v, 1.0f);
                    sum += v;
                }
                ASSERT_LE(sum, 3.2f + 1e-5f) << i << ' ' << j << ' ' << k;
            }
    // Neutral black (L 0, a = b = 0) uses a lot of black ink; a saturated colour none.
    EXPECT_GT(m.grid_entry(0, 8, 8)[3], 0.5f);
    EXPECT_EQ(m.grid_entry(8, 16, 8)[3], 0.0f);  // a = 128, chroma over 60
    // The paper white cell needs no ink.
    for (float v : m.grid_entry(16, 8, 8)) EXPECT_LT(v, 0.02f);
}

TEST(GenericCmykLookup, GridPointsEdgesAndInversion) {
    const auto& m = GenericCmykModel::get();
    struct Cell {
        int i, j, k;
    } cells[] = {{4, 8, 8}, {10, 5, 12}, {16, 8, 8}, {12, 9, 3}};
    for (const auto& c : cells) {
        float ink[4];
        m.lookup(xyz_of(6.25f * c.i, 16.0f * c.j - 128, 16.0f * c.k - 128), ink);
        for (int n = 0; n < 4; ++n)
            EXPECT_NEAR(ink[n], m.grid_entry(c.i, c.j, c.k)[n], 2e-4) << c.i << c.j << c.k;
    }
    // Colours beyond the grid read its nearest edge.
    float far[4], edge[4];
    m.lookup(xyz_of(50, -200, 300), far);
    m.lookup(xyz_of(50, -128, 128), edge);
    for (int n = 0; n < 4; ++n) EXPECT_NEAR(far[n], edge[n], 1e-6);
    float bright[4];
    m.lookup({0.9642f * 2, 2.0f, 0.8249f * 2}, bright);  // neutral, L above 100
    for (int n = 0; n < 4; ++n) EXPECT_NEAR(bright[n], m.grid_entry(16, 8, 8)[n], 0.05);
    // A NaN colour stays inside the grid instead of reading past it.
    float nan_ink[4];
    m.lookup({NAN, NAN, NAN}, nan_ink);
    for (float v : nan_ink) EXPECT_TRUE(v >= 0 && v <= 1);

    // The grid inverts the forward model: in-gamut colours come back within a few dE.
    const float colours[][3] = {
        {70, 0, 0}, {50, 20, -20}, {60, -20, 30}, {80, 5, 40}, {40, 30, 10}};
    for (const auto& lab : colours) {
        float ink[4];
        m.lookup(xyz_of(lab[0], lab[1], lab[2]), ink);
        auto back = lab_of(m.forward(ink));
        float de = std::hypot(back[0] - lab[0], back[1] - lab[1], back[2] - lab[2]);
        EXPECT_LT(de, 4.0f) << lab[0] << ' ' << lab[1] << ' ' << lab[2];
    }
}

}  // namespace
}  // namespace generic_cmyk_test
