// The hue/saturation formula, whatever shortcuts its fast path takes, against the independent
// double-precision reference of the adjustment goldens (golden_reference.py, through
// hue_saturation_reference.py): over a grid of colours, the edges of the colour cube and beyond
// it, and settings at their ends. The buffer paths must give the scalar formula's bits exactly.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "raster/adjust.h"
#include "raster/adjust_pixel.h"
#include "support/oracle.h"
#include "support/temp_folder.h"

namespace hue_saturation_identity_test {

using raster::Rgb;
namespace adjust = records::adjust;

namespace {

// The same bits, or NaN on both sides.
bool same(float a, float b) {
    if (std::isnan(a) && std::isnan(b)) return true;
    std::uint32_t x, y;
    std::memcpy(&x, &a, 4);
    std::memcpy(&y, &b, 4);
    return x == y;
}

// Single-precision work against a double reference: a few float steps of rounding, relative
// for the colours far outside 0..1.
bool close(float got, double want) {
    return std::fabs(double(got) - want) <= 1e-5 * std::max(1.0, std::fabs(want));
}

// For the reference: a grid over the cube and a little beyond it. Its values keep hues off the
// ranges' ends and lightness above 0: there a weight or a clip switches on the last bit, which
// float and double reach for different colours.
std::vector<Rgb> reference_colours() {
    const float v[] = {0.0f, 0.013f, 0.21f, 0.37f, 0.5f, 0.64f, 0.88f, 1.0f};
    std::vector<Rgb> out;
    for (float r : v)
        for (float g : v)
            for (float b : v) out.push_back({r, g, b});
    for (float x : {-0.25f, 1.25f})
        for (float y : {0.37f, 0.88f}) {
            out.push_back({x, y, 0.64f});
            out.push_back({0.64f, x, y});
            out.push_back({y, 0.64f, x});
        }
    return out;
}

// For the bit-for-bit comparison of the paths: also the edges of the cube, tiny and denormal
// values, and colours a million away from it.
std::vector<Rgb> colours() {
    std::vector<Rgb> out;
    for (int r = 0; r < 16; ++r)
        for (int g = 0; g < 16; ++g)
            for (int b = 0; b < 16; ++b) out.push_back({r / 15.0f, g / 15.0f, b / 15.0f});
    const float tiny = std::numeric_limits<float>::min(), denorm = tiny / 64;
    const float edges[] = {0.0f,
                           -0.0f,
                           1.0f,
                           tiny,
                           denorm,
                           1e-7f,
                           1e-6f,
                           0.5f,
                           std::nextafter(0.5f, 0.0f),
                           std::nextafter(1.0f, 0.0f),
                           -0.25f,
                           1.25f,
                           1e6f,
                           -1e6f};
    for (float r : edges)
        for (float g : edges)
            for (float b : edges) out.push_back({r, g, b});
    return out;
}

// With `one_hue_ranges`, also a range that weighs one exact hue only: float and double
// arithmetic land on that hue for different colours, so only the bit-for-bit path comparison
// takes it.
std::vector<adjust::HueSaturation> settings(bool one_hue_ranges = false) {
    const std::vector<std::vector<records::HueRange>> range_sets = {
        {},
        {{{330, 345, 15, 30}, 20, 30, -10}},                                     // wraps through 0
        {{{0, 20, 60, 90}, 15, 10, 5}, {{100, 100, 100, 100}, -40, -100, 100}},  // one degenerate
        {{{-30, 400, 10, 725}, 180, 100, -100}},  // bounds outside 0..360
    };
    std::vector<adjust::HueSaturation> out;
    for (float hue : {0.0f, 30.0f, -180.0f, 725.0f, -1e-8f})
        for (float sat : {-100.0f, -50.0f, 0.0f, 100.0f, 250.0f})
            for (float light : {-100.0f, 0.0f, 50.0f, 100.0f})
                for (bool colorize : {false, true})
                    for (std::size_t r = 0; r < (colorize ? 1 : range_sets.size()); ++r)
                        if (r != 2 || one_hue_ranges)
                            out.push_back({hue, sat, light, colorize, range_sets[r]});
    return out;
}

std::string num(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.17g", double(v));  // the float exactly, as a double
    return buf;
}

// Sends the requests to the Python reference and returns one line of numbers per request;
// empty when python3 is missing or the script failed.
std::vector<std::vector<double>> reference(const std::vector<Rgb>& cs,
                                           const std::vector<std::string>& requests) {
    test_support::TempFolder dir;
    {
        std::ofstream in(dir.path / "requests.txt");
        in << "colours";
        for (const Rgb& c : cs) in << ' ' << num(c[0]) << ' ' << num(c[1]) << ' ' << num(c[2]);
        in << '\n';
        for (const std::string& r : requests) in << r << '\n';
    }
    const std::string script =
        std::string(LUMARA_SOURCE_DIR) + "/tests/raster/adjust/hue_saturation_reference.py";
    const std::string cmd = "python3 '" + script + "' < '" + (dir.path / "requests.txt").string() +
                            "' > '" + (dir.path / "answers.txt").string() + "'";
    if (std::system(cmd.c_str()) != 0) return {};
    std::vector<std::vector<double>> out;
    std::ifstream answers(dir.path / "answers.txt");
    for (std::string line; std::getline(answers, line);) {
        std::istringstream words(line);
        std::vector<double> row;
        for (std::string w; words >> w;) row.push_back(std::strtod(w.c_str(), nullptr));
        out.push_back(std::move(row));
    }
    return out;
}

bool have_python() {
    return std::system("command -v python3 >/dev/null 2>&1") == 0;
}

std::string hs_request(const adjust::HueSaturation& a) {
    std::string r = "hs " + num(a.hue) + " " + num(a.saturation) + " " + num(a.lightness) + " " +
                    (a.colorize ? "1" : "0") + " " + std::to_string(a.ranges.size());
    for (const auto& h : a.ranges) {
        for (float b : h.bounds) r += " " + num(b);
        r += " " + num(h.hue) + " " + num(h.saturation) + " " + num(h.lightness);
    }
    return r;
}

TEST(HueSaturationIdentity, EveryColourAndSettingAgreesWithTheReference) {
    LUMARA_SKIP_WITHOUT_ORACLE(!have_python(), "python3");
    const std::vector<Rgb> cs = reference_colours();
    const std::vector<adjust::HueSaturation> all = settings();
    std::vector<std::string> requests;
    for (const auto& a : all) requests.push_back(hs_request(a));
    const auto want = reference(cs, requests);
    ASSERT_EQ(want.size(), all.size()) << "the reference script did not answer";
    std::size_t differ = 0;
    for (std::size_t s = 0; s < all.size(); ++s) {
        const auto& a = all[s];
        ASSERT_EQ(want[s].size(), cs.size() * 3);
        for (std::size_t i = 0; i < cs.size(); ++i) {
            const Rgb got = raster::detail::apply_formula(a, cs[i]);
            for (int ch = 0; ch < 3; ++ch)
                if (!close(got[ch], want[s][i * 3 + ch]) && differ++ < 10)
                    ADD_FAILURE() << "hue " << a.hue << " sat " << a.saturation << " light "
                                  << a.lightness << " colorize " << a.colorize << " ranges "
                                  << a.ranges.size() << " in (" << cs[i][0] << ", " << cs[i][1]
                                  << ", " << cs[i][2] << ") channel " << ch << ": " << got[ch]
                                  << " vs " << want[s][i * 3 + ch];
        }
    }
    EXPECT_EQ(differ, 0u);
}

TEST(HueSaturationIdentity, HslToRgbAgreesWithTheReference) {
    LUMARA_SKIP_WITHOUT_ORACLE(!have_python(), "python3");
    struct Hsl {
        float h, s, l;
    };
    std::vector<Hsl> in;
    for (float h = -1080; h <= 1080; h += 1.37f)
        for (float s : {-0.5f, 0.0f, 1e-7f, 0.3f, 1.0f, 2.0f})
            for (float l : {-0.5f, 0.0f, 0.25f, 0.5f, std::nextafter(0.5f, 0.0f), 1.0f, 1.5f})
                in.push_back({h, s, l});
    for (float h : {-360.0f, -1e-8f, -0.0f, 0.0f, 1e-8f, 359.99997f, 360.0f, 720.0f, 1e30f, -1e30f})
        in.push_back({h, 0.7f, 0.4f});
    std::vector<std::string> requests;
    for (const Hsl& x : in) requests.push_back("hsl " + num(x.h) + " " + num(x.s) + " " + num(x.l));
    const auto want = reference({}, requests);
    ASSERT_EQ(want.size(), in.size()) << "the reference script did not answer";
    std::size_t differ = 0;
    for (std::size_t i = 0; i < in.size(); ++i) {
        const Rgb got = raster::hsl_to_rgb(in[i].h, in[i].s, in[i].l);
        for (int ch = 0; ch < 3; ++ch)
            if (!close(got[ch], want[i][ch]) && differ++ < 10)
                ADD_FAILURE() << "hsl (" << in[i].h << ", " << in[i].s << ", " << in[i].l
                              << ") channel " << ch << ": " << got[ch] << " vs " << want[i][ch];
    }
    EXPECT_EQ(differ, 0u);
}

// Replace colour reuses the formula for the colours it picks.
TEST(HueSaturationIdentity, ReplaceColourAgreesWithTheReference) {
    LUMARA_SKIP_WITHOUT_ORACLE(!have_python(), "python3");
    const std::vector<Rgb> cs = reference_colours();
    std::vector<adjust::ReplaceColor> all;
    for (float hue : {0.0f, 90.0f, 350.0f})
        for (float shift : {-180.0f, 30.0f, 180.0f}) all.push_back({hue, 60, shift, -40, 25});
    std::vector<std::string> requests;
    for (const auto& rc : all)
        requests.push_back("repl " + num(rc.hue) + " " + num(rc.tolerance) + " " + num(rc.shift) +
                           " " + num(rc.saturation) + " " + num(rc.brightness));
    const auto want = reference(cs, requests);
    ASSERT_EQ(want.size(), all.size()) << "the reference script did not answer";
    std::size_t differ = 0;
    for (std::size_t s = 0; s < all.size(); ++s)
        for (std::size_t i = 0; i < cs.size(); ++i) {
            const Rgb got = raster::detail::apply_formula(all[s], cs[i]);
            for (int ch = 0; ch < 3; ++ch)
                if (!close(got[ch], want[s][i * 3 + ch]) && differ++ < 10)
                    ADD_FAILURE() << "replace hue " << all[s].hue << " shift " << all[s].shift
                                  << " in (" << cs[i][0] << ", " << cs[i][1] << ", " << cs[i][2]
                                  << ") channel " << ch << ": " << got[ch] << " vs "
                                  << want[s][i * 3 + ch];
        }
    EXPECT_EQ(differ, 0u);
}

// The buffer path of rgb and gray documents gives the scalar formula's bits: alpha untouched,
// gray as the luminance of the formula applied to its grey.
TEST(HueSaturationIdentity, BufferPathsGiveTheScalarFormulasBits) {
    const std::vector<Rgb> cs = colours();
    raster::FloatBuffer rgb = raster::FloatBuffer::filled(cs.size(), 1, 4, 1.0f);
    raster::FloatBuffer gray = raster::FloatBuffer::filled(cs.size(), 1, 2, 1.0f);
    for (std::size_t i = 0; i < cs.size(); ++i) {
        std::copy_n(cs[i].data(), 3, rgb.pixel(i, 0));
        gray.pixel(i, 0)[0] = cs[i][1];
    }
    std::size_t differ = 0;
    for (const auto& a : settings(true)) {
        raster::FloatBuffer r = rgb, g = gray;
        raster::apply_adjustment_chunks(r, a, raster::ColourMode::rgb);
        raster::apply_adjustment_chunks(g, a, raster::ColourMode::gray);
        for (std::size_t i = 0; i < cs.size(); ++i) {
            const Rgb want = raster::detail::apply_formula(a, cs[i]);
            for (int ch = 0; ch < 3; ++ch) differ += !same(r.pixel(i, 0)[ch], want[ch]);
            differ += !same(r.pixel(i, 0)[3], 1.0f);
            const float v = cs[i][1];
            differ +=
                !same(g.pixel(i, 0)[0], raster::lum(raster::detail::apply_formula(a, {v, v, v})));
        }
    }
    EXPECT_EQ(differ, 0u);
}

}  // namespace
}  // namespace hue_saturation_identity_test
