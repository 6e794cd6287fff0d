// The subject search: the edge-colour method on synthetic pictures, the reduction the model is
// fed, and the model road through the real ONNX Runtime with a generated model.
#include <gtest/gtest.h>

#include <cmath>
#include <mutex>

#include "common/log.h"
#include "corvel_app/ops_live/subject.h"
#include "fixtures.h"
#include "models/helpers.h"
#include "models/onnx_builder.h"
#include "raster/composite.h"
#include "support/oracle.h"

namespace {

using corvel_app::ops::ReducedPicture;
using corvel_app::ops::run_subject_model;
using corvel_app::ops::subject_mask_from_edge_colours;
using corvel_app::ops::SubjectModelPlace;
using live_test::add_painted_layer;
using live_test::make_doc;
using live_test::sample;
using raster::ColourMode;

// Red, green, blue and alpha, both opaque and far apart in brightness, so the square stands out in
// grey documents too.
constexpr std::array<float, 4> white{1, 1, 1, 1}, dark{0.1f, 0.1f, 0.15f, 1};

// Paints the middle third dark and leaves white along the whole border, which is what the
// edge-colour search takes as background. Integer division sets the sides: for 800 by 640 the
// square covers columns 266 to 532 and rows 213 to 425.
raster::Document square_doc(std::uint32_t w, std::uint32_t h, ColourMode mode = ColourMode::rgb) {
    auto d = make_doc(w, h, mode);
    add_painted_layer(d, [&](std::uint32_t x, std::uint32_t y) {
        const bool in = x >= w / 3 && x < 2 * w / 3 && y >= h / 3 && y < 2 * h / 3;
        return in ? dark : white;
    });
    return d;
}

TEST(SubjectEdge, SquareOnWhiteGivesItsMask) {
    for (ColourMode mode : {ColourMode::rgb, ColourMode::gray, ColourMode::lab, ColourMode::cmyk}) {
        SCOPED_TRACE(int(mode));
        // Reduced by 800 / 384 for the analysis, so the outline comes back soft.
        const auto d = square_doc(800, 640, mode);
        const auto m = subject_mask_from_edge_colours(d);
        ASSERT_TRUE(m.has_value());
        EXPECT_EQ(m->mode(), ColourMode::gray);
        EXPECT_FLOAT_EQ(sample(*m, 400, 320), 1.0f);
        // A point 14 columns and 17 rows inside the square's corner, beyond the reach of the soft
        // edge.
        EXPECT_FLOAT_EQ(sample(*m, 280, 230), 1.0f);
        EXPECT_FLOAT_EQ(sample(*m, 5, 5), 0.0f);
        // 46 columns left of the square, so the mask must not spread this far.
        EXPECT_FLOAT_EQ(sample(*m, 220, 320), 0.0f);
        // A soft edge a few pixels wide around the square's side at x = 266.
        int soft = 0;
        // Walks along the middle row across the left side and counts the values strictly between 0
        // and 1.
        for (int x = 250; x < 285; ++x) {
            const float v = sample(*m, x, 320);
            if (v > 0.0f && v < 1.0f) ++soft;
        }
        // At least one soft column shows that the mask is scaled up smoothly. The limit of 8 is
        // just under four pixels of the reduced picture, at 800 / 384, about 2.08, each.
        EXPECT_GE(soft, 1);
        EXPECT_LE(soft, 8);
        // Nothing is stored outside the document.
        EXPECT_TRUE(raster::Rect({0, 0, 800, 640}).contains(m->content_bounds()));
    }
}

TEST(SubjectEdge, RingBecomesFilledDisc) {
    auto d = make_doc(200, 200);
    // The hole is as white as the background, so colour alone would leave it out. It counts as
    // subject because the ring cuts it off from the border.
    add_painted_layer(d, [](std::uint32_t x, std::uint32_t y) {
        const double r = std::hypot(x + 0.5 - 100, y + 0.5 - 100);
        return r > 40 && r < 60 ? dark : white;
    });
    const auto m = subject_mask_from_edge_colours(d);
    ASSERT_TRUE(m.has_value());
    EXPECT_FLOAT_EQ(sample(*m, 100, 100), 1.0f);  // the hole
    EXPECT_FLOAT_EQ(sample(*m, 100, 50), 1.0f);   // the ring
    EXPECT_FLOAT_EQ(sample(*m, 10, 10), 0.0f);
}

// Each case must give no mask at all, not an empty one. The large subject covers 198 * 198 of
// 40000 pixels, about 98 %, and the speck 16 of 160000, or 0.01 %. The last picture is 7 pixels
// wide, one short of the smallest side the search accepts.
TEST(SubjectEdge, NoMaskCases) {
    struct Case {
        const char* name;
        std::uint32_t w, h;
        live_test::RgbaAt at;
    };
    const Case cases[] = {
        {"flat colour", 120, 90,
         [](auto, auto) {
             return std::array<float, 4>{0.3f, 0.6f, 0.2f, 1};
         }},
        {"transparent", 120, 90,
         [](auto, auto) {
             return std::array<float, 4>{0, 0, 0, 0};
         }},
        {"subject over 97 %", 200, 200,
         [](std::uint32_t x, std::uint32_t y) {
             return x == 0 || y == 0 || x == 199 || y == 199 ? white : dark;
         }},
        {"tiny speck", 400, 400,
         [](std::uint32_t x, std::uint32_t y) {
             return x >= 200 && x < 204 && y >= 200 && y < 204 ? dark : white;
         }},
        {"side under 8", 7, 500,
         [](std::uint32_t x, std::uint32_t) { return x == 3 ? dark : white; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto d = make_doc(c.w, c.h);
        add_painted_layer(d, c.at);
        EXPECT_FALSE(subject_mask_from_edge_colours(d).has_value());
    }
}

TEST(SubjectModelInput, ReductionSizesAndColours) {
    struct Case {
        std::uint32_t W, H, w, h;
    };
    // The longer side is brought down to 2048 and the other follows, rounded: 10 * 2048 / 3000 is
    // 6.83 and becomes 7. Pictures already within 2048 are not enlarged.
    for (const Case& c : {Case{4096, 1000, 2048, 500}, Case{3000, 10, 2048, 7},
                          Case{2048, 8, 2048, 8}, Case{100, 60, 100, 60}}) {
        const auto d = make_doc(c.W, c.H);
        const ReducedPicture p =
            corvel_app::ops::reduce_for_subject_model(d, raster::composite_all(d));
        EXPECT_EQ(p.width, c.w);
        EXPECT_EQ(p.height, c.h);
        // Nothing painted: fully transparent reaches the model as white.
        ASSERT_EQ(p.bytes.size(), std::size_t(c.w) * c.h * 4);
        EXPECT_EQ(p.bytes[0], 255);
        // Each pixel takes four bytes with alpha last, so the second byte from the end is the last
        // pixel's blue.
        EXPECT_EQ(p.bytes[p.bytes.size() - 2], 255);
    }
    // Lab and CMYK pictures reach the model as RGB, not as their stored channels; grey repeats.
    for (ColourMode mode : {ColourMode::rgb, ColourMode::lab, ColourMode::cmyk, ColourMode::gray}) {
        SCOPED_TRACE(int(mode));
        auto d = make_doc(16, 16, mode);
        const bool gray = mode == ColourMode::gray;
        add_painted_layer(d, [&](auto, auto) {
            return gray ? std::array<float, 4>{0.5f, 0.5f, 0.5f, 1}
                        : std::array<float, 4>{0.9f, 0.1f, 0.2f, 1};
        });
        const ReducedPicture p =
            corvel_app::ops::reduce_for_subject_model(d, raster::composite_all(d));
        // The painted values times 255, rounded: 0.9 gives 230, 0.1 gives 26, 0.2 gives 51 and 0.5
        // gives 128.
        const int want[3] = {gray ? 128 : 230, gray ? 128 : 26, gray ? 128 : 51};
        // Stored at 8 bits and, for Lab and CMYK, round-tripped through their profiles.
        const int tol = mode == ColourMode::cmyk ? 40 : 4;
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(int(p.bytes[c]), want[c], tol) << c;
        EXPECT_EQ(p.bytes[3], 255);
    }
}

// ---- The model road ----

namespace fs = std::filesystem;

// Collects log lines as text from construction to destruction, then puts the former sink back. The
// lines are static because the sink is a plain function without an object, so use one capture at a
// time: a second would clear the lines of the first.
struct LogCapture {
    // Guards the lines, since a message may arrive from another thread while a test reads them.
    static std::mutex& mutex() {
        static std::mutex m;
        return m;
    }
    static std::vector<std::string>& lines() {
        static std::vector<std::string> l;
        return l;
    }
    static void sink(common::LogLevel level, std::string_view target, std::string_view message) {
        std::lock_guard g(mutex());
        // Levels other than info are all written as "warn", so a test cannot tell them apart by
        // this prefix.
        lines().push_back(std::string(level == common::LogLevel::info ? "info " : "warn ") +
                          std::string(target) + " " + std::string(message));
    }
    common::LogSink old;
    // The sink is swapped before the lines are cleared, so what an earlier capture left behind is
    // gone when the test's own calls start.
    LogCapture() : old(common::set_log_sink(&sink)) {
        std::lock_guard g(mutex());
        lines().clear();
    }
    ~LogCapture() { common::set_log_sink(old); }
    // Returns a copy and leaves the lines in place; only the next capture clears them.
    std::vector<std::string> take() {
        std::lock_guard g(mutex());
        return lines();
    }
};

// A model folder with the runtime and a subject model of the given bytes.
struct Installed {
    test_models::TempDir dir;
    std::vector<models::Model> catalogue;
    // The place points at this object's own catalogue, so it must not outlive the object.
    // install() hands out a unique_ptr, which keeps that address fixed.
    SubjectModelPlace place() const { return {&catalogue, dir.path}; }
};

std::string read_bytes(const fs::path& p) {
    return test_models::read_file(p);
}

// Puts model_bytes on disk, while the catalogue entry describes listed_bytes when they are given.
// Passing different bytes there produces a file that fails its checksum.
std::unique_ptr<Installed> install(const std::string& model_bytes, bool with_runtime = true,
                                   const std::string* listed_bytes = nullptr) {
    auto in = std::make_unique<Installed>();
    models::Model subject =
        test_models::make_model("subject", "subject-test", "1",
                                {{"subject.onnx", listed_bytes ? *listed_bytes : model_bytes}});
    test_models::write_file(in->dir.path / "subject-test" / "1" / "subject.onnx", model_bytes);
    if (with_runtime) {
        // Ties the subject model to the runtime entry added below. Without the runtime the field
        // stays unset, and the subject model counts as installed on its own.
        subject.needs = "onnx-runtime";
        // Static, so the library is read from disk once and reused by each later install in this
        // process.
        static const std::string ort = read_bytes(test_models::onnxruntime_library());
        models::Model rt = test_models::make_model("onnx-runtime", "onnxruntime", "1",
                                                   {{"libonnxruntime.so.1", ort}});
        test_models::install(in->dir.path, rt, {{"libonnxruntime.so.1", ort}});
        in->catalogue.push_back(rt);
    }
    in->catalogue.push_back(subject);
    return in;
}

bool have_runtime() {
    return !test_models::onnxruntime_library().empty();
}

bool same_mask(const std::optional<raster::TiledImage>& a,
               const std::optional<raster::TiledImage>& b, const raster::Rect& r) {
    // Two missing masks count as equal, a missing and a present one do not. Pixels are compared
    // only when both exist, and only within r.
    if (a.has_value() != b.has_value()) return false;
    return !a || a->read_rect(r) == b->read_rect(r);
}

// sigmoid(mean of the normalised channels) of a colour, as the channel-mean model answers it.
float channel_mean_answer(float r, float g, float b) {
    // White gives 2.25, 2.43 and 2.64 for the three channels, a mean of about 2.44, which the
    // sigmoid turns into about 0.92.
    const float v = ((r - 0.485f) / 0.229f + (g - 0.456f) / 0.224f + (b - 0.406f) / 0.225f) / 3.0f;
    const float p = 1.0f / (1.0f + std::exp(-v));
    // Rounds to the nearest of 255 steps, the precision at which the answer is expected back.
    return float(int(p * 255.0f + 0.5f)) / 255.0f;
}

// With an empty catalogue there is no model to try. That is a normal state and not a failure, so
// the edge-colour mask comes back and nothing is logged.
TEST(SubjectModel, NotInstalledUsesTheEdgeColoursSilently) {
    LogCapture log;
    const auto d = square_doc(120, 90);
    test_models::TempDir empty;
    const std::vector<models::Model> catalogue;
    const auto m = run_subject_model(d, SubjectModelPlace{&catalogue, empty.path});
    EXPECT_TRUE(same_mask(m, subject_mask_from_edge_colours(d), {0, 0, 120, 90}));
    EXPECT_TRUE(log.take().empty());
    // Sides under 8 give no mask on both roads.
    EXPECT_FALSE(run_subject_model(make_doc(7, 5000), SubjectModelPlace{&catalogue, empty.path}));
}

TEST(SubjectModel, ModelRunsThroughTheRuntime) {
    LUMARA_SKIP_WITHOUT_ORACLE(!have_runtime(), "ONNX Runtime (scripts/setup.d/onnxruntime.sh)");
    LogCapture log;
    const auto in = install(test_onnx::channel_mean_model());
    const auto d = square_doc(300, 240);
    const auto m = run_subject_model(d, in->place());
    ASSERT_TRUE(m.has_value());
    EXPECT_TRUE(log.take().empty());
    // Far from the square's edges the answer is the model's value for that colour.
    EXPECT_NEAR(sample(*m, 10, 10), channel_mean_answer(1, 1, 1), 1.5f / 255);
    EXPECT_NEAR(sample(*m, 150, 120), channel_mean_answer(0.1f, 0.1f, 0.15f), 1.5f / 255);
    // The model answers above zero for the dark colour as well, about 0.19, so the mask covers the
    // whole document.
    EXPECT_EQ(m->content_bounds(), (raster::Rect{0, 0, 300, 240}));
    // The limit on the side length holds even when a working model is installed.
    EXPECT_FALSE(run_subject_model(make_doc(7, 5000), in->place()));
}

TEST(SubjectModel, EmptyAnswerGivesNoMaskWithoutFallback) {
    LUMARA_SKIP_WITHOUT_ORACLE(!have_runtime(), "ONNX Runtime (scripts/setup.d/onnxruntime.sh)");
    using namespace test_onnx;
    // Multiplies the channel mean by 0 and adds -100, so every pixel gets -100 whatever the
    // picture shows. The sigmoid of that is practically 0, which leaves an empty mask. Height and
    // width are left open, so the model takes a picture of any size.
    const std::string model_bytes =
        model({node("ReduceMean", {"image"}, {"m"},
                    {Attr::ints("axes", {1}), Attr::integer("keepdims", 1)}),
               node("Constant", {}, {"zero"}, {Attr::tensor_value("value", tensor({1}, {0}))}),
               node("Constant", {}, {"low"}, {Attr::tensor_value("value", tensor({1}, {-100}))}),
               node("Mul", {"m", "zero"}, {"z"}), node("Add", {"z", "low"}, {"mask"})},
              {value_info("image", {{1}, {3}, {-1, "h"}, {-1, "w"}})},
              {value_info("mask", {{1}, {1}, {-1, "h"}, {-1, "w"}})});
    const auto in = install(model_bytes);
    LogCapture log;
    // The edge colours would find this square; the model's empty answer wins.
    EXPECT_FALSE(run_subject_model(square_doc(120, 90), in->place()).has_value());
    EXPECT_TRUE(log.take().empty());
}

// Each block installs its model first and starts the capture afterwards, so the log holds only
// what run_subject_model wrote. In all three the result must equal the edge-colour mask worked out
// up front.
TEST(SubjectModel, FailuresFallBackAndLogTheirText) {
    LUMARA_SKIP_WITHOUT_ORACLE(!have_runtime(), "ONNX Runtime (scripts/setup.d/onnxruntime.sh)");
    const auto d = square_doc(120, 90);
    const auto edge = subject_mask_from_edge_colours(d);
    ASSERT_TRUE(edge.has_value());

    {  // The run fails: a flat output has no height and width.
        const auto in = install(test_onnx::one_dim_output_model());
        LogCapture log;
        EXPECT_TRUE(same_mask(run_subject_model(d, in->place()), edge, {0, 0, 120, 90}));
        const auto lines = log.take();
        ASSERT_EQ(lines.size(), 1u);
        // rfind with position 0 tests for a prefix. The rest of the line is left open, as it
        // carries the details of the error.
        EXPECT_EQ(lines[0].rfind("warn corvel_app::ops the subject model failed: ", 0), 0u)
            << lines[0];
    }
    {  // The file is no model.
        const auto in = install("not a model at all");
        LogCapture log;
        EXPECT_TRUE(same_mask(run_subject_model(d, in->place()), edge, {0, 0, 120, 90}));
        const auto lines = log.take();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].rfind("warn corvel_app::ops the subject model could not open: ", 0), 0u)
            << lines[0];
    }
    {  // The file does not match its checksum: logged, deleted, fallen back.
        // Both strings have the same length, so a comparison of sizes would pass and only the
        // checksum can tell them apart.
        const std::string listed = "same size, other bytes.";
        const std::string actual = "same size, wrong bytes.";
        const auto in = install(actual, true, &listed);
        LogCapture log;
        EXPECT_TRUE(same_mask(run_subject_model(d, in->place()), edge, {0, 0, 120, 90}));
        const auto lines = log.take();
        // Other lines may come before the expected one, so only the last is compared, and it must
        // exist before back() is called.
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back(),
                  "info corvel_app::ops no subject model: the model file subject.onnx does not "
                  "match its checksum");
        // The model's whole folder goes, not just the file.
        EXPECT_FALSE(fs::exists(in->dir.path / "subject-test"));
    }
}

TEST(SubjectModel, MissingFolderOrEntryIsNotInstalled) {
    const std::vector<models::Model> catalogue;
    EXPECT_FALSE(corvel_app::ops::model_is_installed(SubjectModelPlace{&catalogue, std::nullopt},
                                                     "subject"));
    // The bytes are no usable model and there is no runtime, yet the entry counts as installed:
    // the check does not try to open the model.
    const auto in = install("abc", false);
    EXPECT_TRUE(corvel_app::ops::model_is_installed(in->place(), "subject"));
    // The folder and the catalogue entry stay, so the missing file alone turns the answer to
    // false.
    fs::remove(in->dir.path / "subject-test" / "1" / "subject.onnx");
    EXPECT_FALSE(corvel_app::ops::model_is_installed(in->place(), "subject"));
}

}  // namespace
