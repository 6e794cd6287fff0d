/*
 * Follows a picture through the model code in both directions: RGBA bytes to normalised float
 * planes, and the model's floats back to a mask of the picture's size. The first tests call the
 * sizing, input and output functions alone and compare them with values worked out by hand or by a
 * slow reference. The PictureModelRun tests then write tiny generated models to a temporary
 * folder, open them with the real ONNX Runtime and check the finished masks. The specs made by
 * identity_spec switch off scaling and normalisation, so expected bytes can be derived from the
 * pixels directly.
 */
#include "models/picture_model.h"

#include <cmath>
#include <limits>
#include <thread>

#include <gtest/gtest.h>

#include "helpers.h"
#include "onnx_builder.h"
#include "support/oracle.h"

namespace picture_model_test {

using namespace test_models;
using models::ModelErrorKind;

namespace {

std::vector<std::uint8_t> rgba(std::uint32_t w, std::uint32_t h, std::uint8_t r, std::uint8_t g,
                               std::uint8_t b, std::uint8_t a = 255) {
    // Widening w first makes the whole product 64-bit, where std::size_t is that wide.
    std::vector<std::uint8_t> px(std::size_t(w) * h * 4);
    for (std::size_t i = 0; i < px.size(); i += 4)
        px[i] = r, px[i + 1] = g, px[i + 2] = b, px[i + 3] = a;
    return px;
}

// Passes on a pointer into px rather than a copy, so px has to outlive the use of the result.
models::ModelPicture picture(const std::vector<std::uint8_t>& px, std::uint32_t w,
                             std::uint32_t h) {
    return {px.data(), px.size(), w, h};
}

// Keeps proportions with a long side equal to the picture's: the input is the picture itself.
models::PictureModelSpec identity_spec(std::uint32_t long_side, bool squash) {
    models::PictureModelSpec s;
    s.resize_mode = 2;
    s.long_side = long_side;
    // A multiple of 1 means no rounding of the sides: with long_side 6 a 6x4 picture stays 6x4.
    s.size_multiple = 1;
    // Mean 0 and deviation 1 leave each channel at byte / 255.
    s.mean = {0, 0, 0};
    s.std_dev = {1, 1, 1};
    s.squash_output = squash;
    return s;
}

double sigmoid(double v) {
    return 1.0 / (1.0 + std::exp(-v));
}

}  // namespace

TEST(PictureModelInput, SizesForBothResizeModes) {
    models::PictureModelSpec keep = identity_spec(1024, false);
    keep.size_multiple = 32;
    struct Case {
        std::uint32_t w, h, iw, ih;
    } cases[] = {
        {1000, 500, 1024, 512}, {3000, 20, 1024, 32}, {20, 3000, 32, 1024}, {1, 1, 1024, 1024}};
    // 1000x500 scales by 1.024 to 1024x512. For 3000x20 the short side would be about 6.8, yet the
    // result is one full multiple, 32, rather than 0. Small pictures are enlarged, so 1x1 becomes
    // 1024x1024.
    for (auto c : cases) {
        auto [iw, ih] = models::model_input_size(keep, c.w, c.h);
        EXPECT_EQ(iw, c.iw) << c.w << "x" << c.h;
        EXPECT_EQ(ih, c.ih) << c.w << "x" << c.h;
    }
    // The subject spec uses a fixed square and ignores proportions, so even 3000x20 gives
    // 1024x1024.
    auto [sw, sh] = models::model_input_size(models::subject_model_spec, 3000, 20);
    EXPECT_EQ(sw, 1024u);
    EXPECT_EQ(sh, 1024u);
}

TEST(PictureModelInput, OnePixelFillsTheWholeInputNormalisedPerChannel) {
    auto px = rgba(1, 1, 200, 100, 50, 0);
    auto in = models::prepare_model_input(models::subject_model_spec, picture(px, 1, 1));
    ASSERT_TRUE(in.ok());
    ASSERT_EQ(in->width, 1024u);
    ASSERT_EQ(in->height, 1024u);
    // The data is planar: all of channel 0, then channel 1, then channel 2, so value i of channel
    // k sits at k * plane + i.
    const std::size_t plane = 1024 * 1024;
    const float want[3] = {(200 / 255.0f - 0.485f) / 0.229f, (100 / 255.0f - 0.456f) / 0.224f,
                           (50 / 255.0f - 0.406f) / 0.225f};
    // Checking all three million values would be slow. A step of 4099, which is 4 * 1024 + 3,
    // takes 256 samples per plane and shifts three columns each time, so they are spread over rows
    // and columns.
    for (int k = 0; k < 3; ++k)
        for (std::size_t i = 0; i < plane; i += 4099)
            ASSERT_FLOAT_EQ(in->data[k * plane + i], want[k]) << k << " " << i;

    // The fourth byte is never read.
    auto other = rgba(1, 1, 200, 100, 50, 77);
    auto in2 = models::prepare_model_input(models::subject_model_spec, picture(other, 1, 1));
    EXPECT_EQ(in->data, in2->data);
}

TEST(PictureModelInput, BilinearSamplesMatchABruteForceReference) {
    // A 5x3 picture scaled to 7x4: every input value against a direct double-precision formula.
    const std::uint32_t w = 5, h = 3;
    std::vector<std::uint8_t> px(w * h * 4);
    // 37 is odd, so these 60 bytes all differ, and a mixed-up pixel, row or channel would change
    // the result.
    for (std::size_t i = 0; i < px.size(); ++i) px[i] = std::uint8_t((i * 37 + 11) % 256);
    models::PictureModelSpec s = identity_spec(0, false);
    // Mode 1 takes the exact width and height set below, so the long side of 0 plays no part.
    s.resize_mode = 1;
    s.width = 7;
    s.height = 4;
    auto in = models::prepare_model_input(s, picture(px, w, h));
    ASSERT_TRUE(in.ok());
    // Maps the centre of an output pixel to a source position and returns the weight of the second
    // neighbour. For 5 columns scaled to 7, column 1 lands at 1.5 * 5 / 7 - 0.5 = 0.571, between
    // pixels 0 and 1. Column 6 would land at 4.14, is clamped to 4, and both neighbours become
    // pixel 4.
    auto sample = [&](double pos, std::uint32_t n, std::uint32_t src, std::uint32_t& i0,
                      std::uint32_t& i1) {
        double v = std::clamp((pos + 0.5) * src / n - 0.5, 0.0, double(src - 1));
        i0 = std::uint32_t(v);
        i1 = std::min(i0 + 1, src - 1);
        return v - i0;
    };
    for (std::uint32_t r = 0; r < 4; ++r)
        for (std::uint32_t c = 0; c < 7; ++c)
            for (int k = 0; k < 3; ++k) {
                std::uint32_t x0, x1, y0, y1;
                double fx = sample(c, 7, w, x0, x1), fy = sample(r, 4, h, y0, y1);
                auto at = [&](std::uint32_t x, std::uint32_t y) {
                    return double(px[(y * w + x) * 4 + k]);
                };
                double v = (at(x0, y0) * (1 - fx) + at(x1, y0) * fx) * (1 - fy) +
                           (at(x0, y1) * (1 - fx) + at(x1, y1) * fx) * fy;
                // 28 is one 7x4 plane. The tolerance allows for the input being float while the
                // reference is double.
                EXPECT_NEAR(in->data[k * 28 + r * 7 + c], v / 255, 1e-5)
                    << r << "," << c << "," << k;
            }
}

TEST(PictureModelInput, PicturesOutsideTheLimitsAreRefused) {
    struct Case {
        std::uint32_t w, h;
        bool ok;
    } cases[] = {{30000, 13334, false}, {20000, 20000, true}, {30001, 1, false}, {1, 30001, false},
                 {0, 5, false},         {5, 0, false},        {30000, 1, true}};
    auto spec = identity_spec(8, false);
    spec.size_multiple = 8;
    for (auto c : cases) {
        // A byte count of one keeps the test small: size refusals come before the data check.
        std::uint8_t one = 0;
        auto r = models::prepare_model_input(spec, {&one, 1, c.w, c.h});
        // Every case is refused, since one byte is too little for any of these sizes. The ok flag
        // tells whether the size itself passed: 20000 x 20000 is 400,000,000 pixels and gets as
        // far as the data check, while 30000 x 13334 is 400,020,000 and does not.
        ASSERT_FALSE(r.ok());
        if (c.ok) {
            EXPECT_EQ(r.error(),
                      models::ModelError::input("the picture data is shorter than its size"))
                << c.w;
        } else {
            EXPECT_EQ(r.error(), models::ModelError::input(std::to_string(c.w) + " x " +
                                                           std::to_string(c.h) + " pixels"));
        }
    }
    auto px = rgba(3, 2, 1, 2, 3);
    // A 3x2 picture needs exactly 24 bytes: 23 are refused and 24 accepted.
    auto short_by_one = models::prepare_model_input(spec, {px.data(), px.size() - 1, 3, 2});
    ASSERT_FALSE(short_by_one.ok());
    EXPECT_EQ(short_by_one.error().kind(), ModelErrorKind::Input);
    EXPECT_TRUE(models::prepare_model_input(spec, {px.data(), px.size(), 3, 2}).ok());
}

TEST(PictureModelOutput, ValuesBecomeBytes) {
    const float inf = std::numeric_limits<float>::infinity(),
                nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        bool squash;
        float value;
        std::uint8_t byte;
    } cases[] = {{true, 0.0f, 128}, {true, 1e6f, 255}, {true, -1e6f, 0},   {false, 1.5f, 255},
                 {false, nan, 0},   {false, -inf, 0},  {false, 0.5f, 128}, {true, nan, 0}};
    for (auto c : cases) {
        // Four equal values scale to the same value everywhere, so only the conversion to a byte
        // is tested. 0.5 gives 0.5 * 255 + 0.5 = 128, values beyond the range are clamped, and NaN
        // becomes 0 with or without squashing.
        std::vector<float> v(4, c.value);
        auto m = models::mask_from_model_output(c.squash, v.data(), v.size(), 2, 2, 3, 5);
        ASSERT_TRUE(m.ok());
        EXPECT_EQ(m->width, 3u);
        EXPECT_EQ(m->height, 5u);
        ASSERT_EQ(m->bytes.size(), 15u);
        for (auto b : m->bytes) EXPECT_EQ(b, c.byte) << c.squash << " " << c.value;
    }
    // A 2x2 answer needs four values, so three must give an error instead of a read past the end.
    std::vector<float> three(3, 0.0f);
    auto little = models::mask_from_model_output(true, three.data(), 3, 2, 2, 1, 1);
    ASSERT_FALSE(little.ok());
    EXPECT_EQ(little.error(), models::ModelError::model("the model answered with too little"));
}

TEST(PictureModelOutput, ScalesBackBilinearly) {
    // A 2x1 answer 0 | 1 spread over 4 pixels: centres aligned, edges clamped.
    const float v[2] = {0.0f, 1.0f};
    auto m = models::mask_from_model_output(false, v, 2, 2, 1, 4, 1);
    ASSERT_TRUE(m.ok());
    // The four centres map to -0.25, 0.25, 0.75 and 1.25. The outer two clamp to 0 and 1; the
    // inner two give 63.75 and 191.25, which round to 64 and 191.
    EXPECT_EQ(m->bytes, (std::vector<std::uint8_t>{0, 64, 191, 255}));
}

// Gives each test its own temporary folder and the means to open generated models in the real
// runtime; the skip check runs before the test body.
class PictureModelRun : public ::testing::Test {
  protected:
    TempDir dir;
    models::SharedModelSession open(const std::string& bytes,
                                    const models::PictureModelSpec& spec) {
        // Static, so the number goes on counting across tests and no two models opened in this
        // process share a file name.
        static int n = 0;
        fs::path p = dir.path / ("m" + std::to_string(n++) + ".onnx");
        write_file(p, bytes);
        auto s = models::open_model_session(
            p, models::RuntimeLibrary{onnxruntime_library(), onnxruntime_sha256}, spec);
        // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a
        // value. A failure therefore yields nullptr, and callers must check it before use.
        EXPECT_TRUE(s.ok()) << s.error().display();
        return s.ok() ? s.value() : nullptr;
    }
    void SetUp() override {
        LUMARA_SKIP_WITHOUT_ORACLE(onnxruntime_library().empty(),
                                   "ONNX Runtime (scripts/setup.d/onnxruntime.sh)");
    }
};

TEST_F(PictureModelRun, TinyModelThroughTheRealRuntime) {
    // sigmoid(0) is 128: a black picture, no normalisation, the channel mean squashed.
    auto squashed = open(test_onnx::channel_mean_model(), identity_spec(6, true));
    ASSERT_TRUE(squashed);
    auto black = rgba(6, 4, 0, 0, 0);
    auto m = models::run_model_on_picture(*squashed, picture(black, 6, 4));
    ASSERT_TRUE(m.ok()) << m.error().display();
    EXPECT_EQ(m->width, 6u);
    EXPECT_EQ(m->height, 4u);
    EXPECT_EQ(m->bytes, std::vector<std::uint8_t>(24, 128));

    // Without squashing, a grey picture comes back as itself, pixel by pixel.
    auto plain = open(test_onnx::channel_mean_model(), identity_spec(6, false));
    std::vector<std::uint8_t> px(6 * 4 * 4);
    std::vector<std::uint8_t> want(24);
    for (std::size_t i = 0; i < 24; ++i) {
        // The largest value is 23 * 11 = 253, so nothing wraps and all 24 pixels differ. With the
        // three channels equal, their mean is the pixel's own value.
        want[i] = std::uint8_t(i * 11);
        px[i * 4] = px[i * 4 + 1] = px[i * 4 + 2] = want[i];
    }
    auto grey = models::run_model_on_picture(*plain, picture(px, 6, 4));
    ASSERT_TRUE(grey.ok()) << grey.error().display();
    EXPECT_EQ(grey->bytes, want);
}

TEST_F(PictureModelRun, SubjectSpecOnOnePixelMatchesAHandComputedValue) {
    auto s = open(test_onnx::channel_mean_model(), models::subject_model_spec);
    ASSERT_TRUE(s);
    auto px = rgba(1, 1, 200, 100, 50);
    auto m = models::run_model_on_picture(*s, picture(px, 1, 1));
    ASSERT_TRUE(m.ok()) << m.error().display();
    // The channels normalise to about 1.307, -0.285 and -0.933, with a mean of 0.0297. Its
    // sigmoid, 0.5074, makes the byte 129; the margin of 1 covers float rounding.
    const double mean = ((200 / 255.0 - 0.485) / 0.229 + (100 / 255.0 - 0.456) / 0.224 +
                         (50 / 255.0 - 0.406) / 0.225) /
                        3;
    ASSERT_EQ(m->bytes.size(), 1u);
    EXPECT_NEAR(m->bytes[0], std::floor(sigmoid(mean) * 255 + 0.5), 1.0);
}

TEST_F(PictureModelRun, OnlyTheLastOutputIsUsed) {
    // Using the first output by mistake would give sigmoid(1), which is 186, so the two are easy
    // to tell apart.
    auto s = open(test_onnx::two_output_model(), identity_spec(3, true));
    ASSERT_TRUE(s);
    auto white = rgba(3, 3, 255, 255, 255);
    auto m = models::run_model_on_picture(*s, picture(white, 3, 3));
    ASSERT_TRUE(m.ok()) << m.error().display();
    // The second output is minus the mean (1): sigmoid(-1) * 255 + 0.5 cut is 69.
    EXPECT_EQ(m->bytes, std::vector<std::uint8_t>(9, 69));
}

TEST_F(PictureModelRun, OutputOfOneDimensionIsRefused) {
    auto s = open(test_onnx::one_dim_output_model(), identity_spec(4, false));
    ASSERT_TRUE(s);
    auto px = rgba(4, 2, 1, 2, 3);
    auto m = models::run_model_on_picture(*s, picture(px, 4, 2));
    ASSERT_FALSE(m.ok());
    // 4 x 2 pixels times 3 channels are the 24 values in the message.
    EXPECT_EQ(m.error(), models::ModelError::model("unexpected output shape [24]"));
    // The session stays usable after a failed run.
    auto again = models::run_model_on_picture(*s, picture(px, 4, 2));
    EXPECT_EQ(again.error(), m.error());
}

TEST_F(PictureModelRun, RunsOfOneSessionFromTwoThreadsBothSucceed) {
    auto s = open(test_onnx::channel_mean_model(), identity_spec(32, true));
    ASSERT_TRUE(s);
    auto px = rgba(32, 16, 0, 0, 0);
    // Each thread writes just its own slot, so no lock is needed; the slots are read after both
    // joins.
    std::vector<std::uint8_t> results[2];
    std::thread threads[2];
    for (int t = 0; t < 2; ++t)
        threads[t] = std::thread([&, t] {
            for (int i = 0; i < 5; ++i) {
                auto m = models::run_model_on_picture(*s, picture(px, 32, 16));
                if (m.ok()) results[t] = m->bytes;
            }
        });
    for (auto& t : threads) t.join();
    // 512 is 32 * 16 pixels. A thread whose runs all failed would leave its slot empty and fail
    // here.
    EXPECT_EQ(results[0], std::vector<std::uint8_t>(512, 128));
    EXPECT_EQ(results[1], results[0]);
}

}  // namespace picture_model_test
