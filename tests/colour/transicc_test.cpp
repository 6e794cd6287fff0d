// Conversions between real ICC profiles, the built-in Lab and grey profiles agree with
// Little CMS's own transicc tool run on the same colours.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "colour/transform.h"
#include "support/oracle.h"

namespace transicc_test {

using colour::ColourSpace;

namespace {

const char* srgb_icc = "/usr/share/color/icc/sRGB.icc";            // icc-profiles-free
const char* colord_srgb = "/usr/share/color/icc/colord/sRGB.icc";  // colord-data
const char* adobe_icc = "/usr/share/color/icc/colord/AdobeRGB1998.icc";
const char* cmyk_icc = "/usr/share/color/icc/ghostscript/default_cmyk.icc";  // libgs-common

// The two members have to describe the same profile, one for the tool's command line and one for
// our transform; otherwise the comparison means nothing.
struct Side {
    std::string spec;  // a file, or a transicc built-in such as *Lab
    colour::SharedProfile profile;
};

std::vector<std::uint8_t> read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

Side side(const std::string& spec) {
    if (spec == "*Lab") return {spec, colour::lab_profile()};
    if (spec == "*Gray22") return {spec, colour::gray_gamma_profile(2.2f)};
    if (spec == "*sRGB") return {spec, colour::srgb_profile()};
    // A file that does not parse is reported here and returned with a null profile; the test then
    // stops at its own check before using it.
    auto p = colour::parse_icc_profile(read_file(spec));
    EXPECT_TRUE(p.ok()) << spec;
    return {spec, p.ok() ? *p : nullptr};
}

// transicc's float units: RGB and grey 0..255, CMYK 0..100, Lab real units (ours: 0..1,
// inks 0..1, Lab real units).
double tool_scale(ColourSpace s) {
    switch (s) {
        case ColourSpace::cmyk:
            return 100;
        case ColourSpace::lab:
            return 1;
        default:
            return 255;
    }
}

// The allowed difference: 1/255 of each channel's stored 0..1 range.
double tolerance(ColourSpace s, int channel) {
    // One step is 100 / 255, about 0.39, for L and a full 1.0 for a and b, as those span 255
    // units.
    if (s == ColourSpace::lab) return (channel == 0 ? 100.0 : 255.0) / 255.0;
    return 1.0 / 255.0;
}

std::vector<double> run_transicc(const Side& in, const Side& out,
                                 const std::vector<std::vector<double>>& colours, int intent,
                                 bool bpc) {
    // The process id in the name keeps test processes that run at the same time from overwriting
    // each other's input.
    auto dir =
        std::filesystem::temp_directory_path() / ("lumara-transicc-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    auto input = dir / "in.txt";
    {
        // The stream lives in its own block so that it is flushed and closed before the tool opens
        // the file.
        std::ofstream f(input);
        for (const auto& c : colours) {
            for (double v : c) f << v << ' ';
            f << '\n';
        }
    }
    // The single quotes stop the shell from expanding the star of a built-in such as *Lab. -n asks
    // for terse output, which leaves bare numbers to parse, and -b turns on black point
    // compensation.
    std::string cmd = "transicc -n -t" + std::to_string(intent) + (bpc ? " -b" : "") + " '-i" +
                      in.spec + "' '-o" + out.spec + "' < " + input.string() + " 2>/dev/null";
    std::vector<double> values;
    // If the command cannot be started the list stays empty, and the caller's size check reports
    // it.
    if (FILE* p = popen(cmd.c_str(), "r")) {
        char buf[4096];
        std::string text;
        while (std::size_t n = fread(buf, 1, sizeof buf, p)) text.append(buf, n);
        pclose(p);
        // Reading stops at the first token that is not a number, so unexpected text shortens the
        // list and is caught by the same size check.
        std::istringstream s(text);
        double v;
        while (s >> v) values.push_back(v);
    }
    std::filesystem::remove_all(dir);
    return values;
}

// The colours are in our own units; the caller scales them for the tool. The grids are small: 7
// greys, 36 RGB, 54 CMYK and 36 Lab colours.
std::vector<std::vector<double>> sample_colours(ColourSpace s) {
    std::vector<std::vector<double>> out;
    switch (s) {
        case ColourSpace::gray:
            for (double g : {0.0, 0.1, 0.25, 0.5, 0.75, 0.9, 1.0}) out.push_back({g});
            break;
        case ColourSpace::rgb:
            for (double r : {0.0, 0.3, 0.7, 1.0})
                for (double g : {0.0, 0.5, 1.0})
                    for (double b : {0.0, 0.2, 0.9}) out.push_back({r, g, b});
            break;
        case ColourSpace::cmyk:
            for (double c : {0.0, 0.4, 1.0})
                for (double m : {0.0, 0.6})
                    for (double y : {0.0, 0.5, 1.0})
                        for (double k : {0.0, 0.3, 0.8}) out.push_back({c, m, y, k});
            break;
        case ColourSpace::lab:
            // Inside the sRGB and print gamuts, where no clipping rule can differ.
            for (double l : {30.0, 50.0, 75.0, 90.0})
                for (double a : {-15.0, 0.0, 15.0})
                    for (double b : {-15.0, 0.0, 20.0}) out.push_back({l, a, b});
            break;
    }
    return out;
}

struct Case {
    const char* name;
    const char* in;
    const char* out;
    // The ICC number of the intent: 0 perceptual, 1 relative colorimetric, 2 saturation, 3
    // absolute colorimetric. It goes to the tool as is and is cast to `RenderingIntent`, so that
    // enum's values must keep these numbers.
    int intent;
    bool bpc;
};

class TransiccAgreement : public ::testing::TestWithParam<Case> {};

TEST_P(TransiccAgreement, SpotColoursAgreeWithinOneStep) {
    const Case& c = GetParam();
    // A spec that starts with a slash is a file and has to exist; the built-ins start with a star
    // and need none.
    for (const char* f : {c.in, c.out})
        LUMARA_SKIP_WITHOUT_ORACLE(f[0] == '/' && !std::filesystem::exists(f), f);
    LUMARA_SKIP_WITHOUT_ORACLE(std::system("command -v transicc >/dev/null 2>&1") != 0,
                               "transicc (liblcms2-utils)");

    // This comes after the skips, since `side` records a failure for a file it cannot parse and a
    // missing profile would then fail the test instead of skipping it.
    Side in = side(c.in), out = side(c.out);
    ASSERT_TRUE(in.profile && out.profile);
    ColourSpace is = in.profile->space(), os = out.profile->space();
    auto t = colour::PixelTransform::make(in.profile, out.profile, c.bpc,
                                          colour::RenderingIntent(c.intent));
    ASSERT_TRUE(t.ok()) << t.error().message();

    // The same colours are laid out twice: scaled for the tool and unscaled for us. An ink of 0.4
    // goes out as 40 and into `src` as 0.4.
    auto ours_in = sample_colours(is);
    std::vector<std::vector<double>> tool_in;
    std::vector<float> src;
    for (const auto& col : ours_in) {
        std::vector<double> tv;
        for (std::size_t ch = 0; ch < col.size(); ++ch) {
            tv.push_back(col[ch] * tool_scale(is));
            src.push_back(float(col[ch]));
        }
        tool_in.push_back(tv);
    }
    const int oc = colour::channel_count(os);
    std::vector<float> dst(ours_in.size() * std::size_t(oc));
    ASSERT_TRUE((*t)->run(src.data(), dst.data(), ours_in.size()).ok());

    auto tool = run_transicc(in, out, tool_in, c.intent, c.bpc);
    // Both lists are indexed together below, so their lengths must match first. RGB to CMYK, for
    // example, needs 36 * 4 = 144 numbers.
    ASSERT_EQ(tool.size(), dst.size()) << "transicc gave an unexpected output";
    for (std::size_t i = 0; i < dst.size(); ++i) {
        int ch = int(i % std::size_t(oc));
        // The tool's answer is brought back to our units, so 127.5 from an RGB output is compared
        // as 0.5.
        double expected = tool[i] / tool_scale(os);
        EXPECT_NEAR(dst[i], expected, tolerance(os, ch))
            << c.name << ": colour " << i / std::size_t(oc) << " channel " << ch;
    }
}

// The cases use each of the four colour spaces as input and as output, and each of the four
// intents at least once. The name of a case becomes part of the test's name, so it must be unique
// and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Profiles, TransiccAgreement,
    ::testing::Values(Case{"RgbToCmyk", srgb_icc, cmyk_icc, 1, true},
                      Case{"CmykToRgb", cmyk_icc, srgb_icc, 1, true},
                      Case{"RgbToCmykPerceptual", srgb_icc, cmyk_icc, 0, false},
                      Case{"RgbToCmykAbsolute", srgb_icc, cmyk_icc, 3, false},
                      Case{"CmykToLabAbsolute", cmyk_icc, "*Lab", 3, false},
                      Case{"AdobeToLabSaturation", adobe_icc, "*Lab", 2, false},
                      Case{"RgbToLab", srgb_icc, "*Lab", 1, true},
                      Case{"LabToRgb", "*Lab", srgb_icc, 1, true},
                      Case{"LabToCmyk", "*Lab", cmyk_icc, 1, false},
                      Case{"CmykToLab", cmyk_icc, "*Lab", 1, true},
                      Case{"GrayToRgb", "*Gray22", srgb_icc, 1, true},
                      Case{"RgbToGray", srgb_icc, "*Gray22", 1, true},
                      Case{"LabToGray", "*Lab", "*Gray22", 1, true},
                      Case{"GrayToCmyk", "*Gray22", cmyk_icc, 1, true},
                      Case{"BuiltInSrgbToAdobe", "*sRGB", adobe_icc, 1, true},
                      Case{"ColordSrgbToLab", colord_srgb, "*Lab", 1, true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace transicc_test
