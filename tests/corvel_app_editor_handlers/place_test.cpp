// Placing a picture as a layer: the fit into the canvas, the colour conversion, and the step the
// editor commits once the background half is done.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <set>

#include "colour/profile.h"
#include "corvel_app/editor/editor.h"
#include "corvel_app/editor/handlers/place_task.h"
#include "corvel_app/editor/handlers/task_files.h"
#include "corvel_app_ops/fixtures.h"
#include "picture_io/export.h"
#include "shell/learn/lesson_events.h"
#include "support/manual_executor.h"
#include "support/rgb_profiles.h"
#include "support/temp_folder.h"

namespace corvel_app::editor {
namespace place_test {
namespace {

namespace fs = std::filesystem;
using handlers::placed_layer;
using raster::ColourMode;
using raster::SampleDepth;

// One pixel layer holding a single colour inside the given rectangle. Where the rectangle is
// smaller than the picture, the rest stays transparent, which is how the fitting test gets its
// border.
raster::Document picture(std::uint32_t w, std::uint32_t h, raster::Rect filled,
                         std::vector<float> px, SampleDepth depth = SampleDepth::u8) {
    raster::Document d = ops_test::document(w, h, ColourMode::rgb, depth);
    ops_test::add_pixel_layer(d, ops_test::image_with(ColourMode::rgb, filled, px, depth));
    return d;
}

// A placed picture must be a smart layer. For any other kind std::get throws, which fails the
// test.
const raster::TiledImage& placed_image(const raster::Layer& layer) {
    return std::get<raster::SmartContent>(layer.kind).image;
}

// A wide-gamut RGB profile (Display P3 primaries, sRGB tone curve), made with Little CMS.
colour::SharedProfile wide_gamut() {
    return test_support::rgb_profile(test_support::p3_primaries);
}

// The scale is the smaller of the two side ratios, but never above 1. For 4000 x 2000 in a canvas
// of 1000 it is 0.25, giving 1000 x 500 and a top edge of (1000 - 500) / 2 = 250. The 400 x 300
// picture keeps its size and starts at 300,350.
TEST(PlacedLayer, IsCentredAndOnlyEverShrunk) {
    struct Case {
        std::uint32_t w, h;
        raster::Rect filled;
        raster::Rect expected;  // in the 1000 x 1000 canvas
    } cases[] = {
        {400, 300, {0, 0, 400, 300}, {300, 350, 700, 650}},
        {4000, 2000, {0, 0, 4000, 2000}, {0, 250, 1000, 750}},
        // Only the visible pixels count: a picture with a transparent border is fitted by them.
        {600, 600, {100, 200, 300, 300}, {400, 450, 600, 550}},
    };
    const raster::Document target =
        ops_test::document(1000, 1000, ColourMode::rgb, SampleDepth::u8);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h));
        auto layer = placed_layer(picture(c.w, c.h, c.filled, {1, 0.5f, 0.25f, 1}), nullptr,
                                  "photo", target);
        ASSERT_TRUE(layer.ok()) << layer.error();
        const raster::Rect b = placed_image(*layer).content_bounds();
        // One pixel of tolerance on each side, as a shrunk picture is resampled and its edge need
        // not end exactly on the computed pixel.
        EXPECT_NEAR(b.x0, c.expected.x0, 1);
        EXPECT_NEAR(b.y0, c.expected.y0, 1);
        EXPECT_NEAR(b.x1, c.expected.x1, 1);
        EXPECT_NEAR(b.y1, c.expected.y1, 1);
        EXPECT_EQ(layer->name, "photo");
        // The name is kept twice, on the layer and on the embedded source inside it, and both must
        // be the one passed in.
        const auto* source = std::get_if<raster::SmartContent::Embedded>(
            &std::get<raster::SmartContent>(layer->kind).source);
        ASSERT_TRUE(source);
        EXPECT_EQ(source->name, "photo");
    }
    // Nothing visible: the fit still applies (scale 1), and placing does not fail.
    auto empty =
        placed_layer(picture(200, 100, {0, 0, 0, 0}, {0, 0, 0, 0}), nullptr, "clear", target);
    ASSERT_TRUE(empty.ok()) << empty.error();
}

TEST(PlacedLayer, ColoursAreConvertedWheneverModeDepthOrProfileDiffer) {
    const auto wide = wide_gamut();
    const auto wide_again = wide_gamut();  // the same profile by content, another object
    ASSERT_TRUE(wide && wide_again);
    const std::vector<float> colour{0.5f, 0.6f, 0.2f, 1.0f};
    // Here converted means that the colour visibly moves. Going from 8 to 16 bits does change the
    // samples' depth, but the colour must stay, so that case expects false.
    struct Case {
        const char* what;
        colour::SharedProfile source, target;
        SampleDepth target_depth;
        bool converted;
    } cases[] = {
        {"wide-gamut photo into an sRGB picture", wide, colour::srgb_profile(), SampleDepth::u8,
         true},
        {"untagged photo into a wide-gamut picture", nullptr, wide, SampleDepth::u8, true},
        {"the same profile on both sides", wide, wide_again, SampleDepth::u8, false},
        {"untagged into untagged", nullptr, nullptr, SampleDepth::u8, false},
        {"8-bit into 16-bit", nullptr, nullptr, SampleDepth::u16, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        raster::Document source = picture(8, 8, {0, 0, 8, 8}, colour);
        source.profile = c.source;
        // Source and target are both 8 x 8, so the picture is placed at scale 1 and the pixel read
        // at 4,4 is not altered by resampling.
        raster::Document target = ops_test::document(8, 8, ColourMode::rgb, c.target_depth);
        target.profile = c.target;
        auto layer = placed_layer(std::move(source), nullptr, "p", target);
        ASSERT_TRUE(layer.ok()) << layer.error();
        const raster::TiledImage& img = placed_image(*layer);
        EXPECT_EQ(img.depth(), c.target_depth);
        const std::vector<float> got = ops_test::pixel(img, 4, 4);
        ASSERT_EQ(got.size(), 4u);
        double largest = 0;
        for (int i = 0; i < 3; ++i)
            largest = std::max(largest, std::abs(double(got[i] - colour[i])));
        // The two limits leave a gap between rounding and conversion. Storing 0.5 in 8 bits means
        // 127.5, which is off by half a step of 1/255 at most, while a real change of profile must
        // move some channel by more than three steps.
        if (c.converted)
            EXPECT_GT(largest, 3.0 / 255);
        else
            EXPECT_LT(largest, 1.0 / 255);
        // Alpha is left out of the colour comparison and checked by itself: a profile conversion
        // must not touch it.
        EXPECT_NEAR(got[3], 1.0f, 1e-6);
    }
}

// The editor's half, with the real background task on a manual executor.
struct PlaceFixture {
    // The order of the members matters. The file tasks hold the executor and the editor's services
    // point to the file tasks, so each is declared after what it uses and destroyed before it.
    test_support::TempFolder dir;
    tasks::ManualExecutor executor;
    handlers::BackgroundFileTasks file_tasks{executor, ops_test::pool()};
    std::vector<FileNotice> notices;
    std::shared_ptr<Editor> editor = Editor::create({});

    PlaceFixture() {
        FileServices s;
        s.tasks = &file_tasks;
        // The callback captures this, so a fixture must stay at its address while the editor can
        // still report a notice.
        s.notice = [this](FileNotice n) { notices.push_back(std::move(n)); };
        editor->files_part().change_file_services(
            [&](FileServices& wired) { wired = std::move(s); });
        // A white layer that fills the canvas with a small black one above it. The tests place
        // pictures between them or on top.
        raster::Document d = ops_test::document(100, 100, ColourMode::rgb, SampleDepth::u8);
        ops_test::add_pixel_layer(
            d,
            ops_test::image_with(ColourMode::rgb, {0, 0, 100, 100}, {1, 1, 1, 1}, SampleDepth::u8),
            "Bottom");
        ops_test::add_pixel_layer(
            d, ops_test::image_with(ColourMode::rgb, {0, 0, 10, 10}, {0, 0, 0, 1}, SampleDepth::u8),
            "Top");
        editor->add_document_tab(std::move(d), std::string("a.psd"), std::nullopt);
    }
    fs::path png(const char* name, std::uint32_t w, std::uint32_t h) {
        raster::FlatPicture p;
        p.width = w;
        p.height = h;
        p.mode = ColourMode::rgb;
        // The width is widened to size_t before multiplying, so the sample count is not computed
        // in 32 bits. Three samples a pixel means there is no alpha: the whole picture counts as
        // visible and is centred by its full size.
        p.samples = raster::SampleBuffer(SampleDepth::u8, std::size_t(w) * h * 3);
        for (auto& v : p.samples.u8()) v = 200;
        auto b = picture_io::encode_export_picture(p, picture_io::PictureKind::png, {});
        EXPECT_TRUE(b.ok());
        const fs::path path = dir.path / name;
        test_support::write_file(path, std::string(b->begin(), b->end()));
        return path;
    }
};

// A running guide that asks to place a photo ("place", or "photo").
shell::RunningGuide placing_guide() {
    return shell::RunningGuide{{{"place", "Place"}, {"photo", "Photo"}}, "combine", "Combine", {}};
}

TEST(EditorPlace, EachFileBecomesAStepAboveTheActiveLayer) {
    PlaceFixture f;
    shell::learn::lesson_progress().set_active_guide(placing_guide());
    Editor::Tab& tab = *f.editor->current_tab();
    tab.active_layer = 1;  // "Bottom": the new layer goes between the two
    // The upper-case extension must be recognised too, and the layer names are the file names
    // without their extension.
    f.editor->files_part().place_chosen_files({f.png("b.png", 20, 10), f.png("c.PNG", 30, 30)});
    EXPECT_EQ(tab.steps.size(), 1u);  // nothing is decoded on the UI thread
    // Runs the queued work here on the test's thread. Until this call the tab still has its
    // opening step and no more.
    f.executor.drain();
    EXPECT_TRUE(f.notices.empty());
    ASSERT_EQ(tab.steps.size(), 3u);
    EXPECT_EQ(tab.steps[1].label, "Place picture");
    EXPECT_EQ(tab.steps[2].label, "Place picture");
    const auto& layers = tab.document().layers;
    ASSERT_EQ(layers.size(), 4u);
    EXPECT_EQ(layers[0].name, "Bottom");
    EXPECT_EQ(layers[1].name, "b");
    // The second picture lies above the first because placing makes the new layer the active one,
    // and the next picture goes directly above that.
    EXPECT_EQ(layers[2].name, "c");
    EXPECT_EQ(layers[3].name, "Top");
    EXPECT_EQ(tab.active_layer, layers[2].id);
    // A picture of 20 x 10 in a canvas of 100 x 100 starts at (100 - 20) / 2 = 40 and (100 - 10) /
    // 2 = 45. It is not scaled, so the bounds are exact.
    EXPECT_EQ(placed_image(layers[1]).content_bounds(), (raster::Rect{40, 45, 60, 55}));
    EXPECT_TRUE(tab.has_unsaved_changes());
    // A placed picture is the guide's place step.
    EXPECT_EQ(shell::learn::lesson_progress().running()->done,
              (std::set<std::string>{"place", "photo"}));
    // The lesson progress is shared by the whole process. It is cleared so that later tests do not
    // start with this guide running.
    shell::learn::lesson_progress().set_active_guide(std::nullopt);
    // One undo takes back one picture.
    f.editor->undo_redo(true, Instant{});
    EXPECT_EQ(tab.document().layers.size(), 3u);
}

TEST(EditorPlace, FailuresShowTheirNoticeAndAddNoStep) {
    PlaceFixture f;
    test_support::write_file(f.dir.path / "notes.txt", "hello");
    // The eight signature bytes make the file look like a PNG, so it gets as far as decoding and
    // fails there. The text file is turned away earlier for its kind, with a different notice.
    test_support::write_file(f.dir.path / "broken.png",
                             std::string("\x89PNG\r\n\x1a\n", 8) + "but no more");
    const fs::path big = f.dir.path / "big.png";
    test_support::write_file(big, "");
    // Grows the empty file to one byte over 4 GiB without writing that data, which tests the size
    // limit cheaply on file systems that support sparse files.
    ASSERT_EQ(::truncate(big.c_str(), off_t(4294967296ll + 1)), 0);
    shell::learn::lesson_progress().set_active_guide(placing_guide());
    f.editor->files_part().place_chosen_files(
        {f.dir.path / "notes.txt", f.dir.path / "broken.png", big, f.dir.path / "gone.png"});
    f.executor.drain();
    std::vector<std::string> texts;
    for (const auto& n : f.notices) texts.push_back(n.text);
    // One notice per file, in the order in which the files were chosen. A failure does not stop
    // the files after it, and the missing file gets the same text as the broken one.
    EXPECT_EQ(texts,
              (std::vector<std::string>{
                  "This kind of file cannot be opened here.", "The picture could not be opened.",
                  "The picture is too large to open.", "The picture could not be opened."}));
    EXPECT_EQ(f.editor->current_tab()->steps.size(), 1u);
    EXPECT_TRUE(shell::learn::lesson_progress().running()->done.empty())
        << "nothing placed, no step of the guide done";
    shell::learn::lesson_progress().set_active_guide(std::nullopt);
}

TEST(EditorPlace, PastedBytesArePlacedUnderTheirName) {
    PlaceFixture f;
    const fs::path png = f.png("clip.png", 10, 10);
    // The lambda is called on the spot, so the vector is complete before it becomes const behind
    // the shared pointer.
    auto bytes = std::make_shared<const std::vector<std::uint8_t>>([&] {
        const std::string s = test_support::read_file(png);
        return std::vector<std::uint8_t>(s.begin(), s.end());
    }());
    f.editor->files_part().place_picture(bytes, "Pasted picture");
    f.executor.drain();
    const auto& layers = f.editor->current_tab()->document().layers;
    ASSERT_EQ(layers.size(), 3u);
    // No layer was chosen in this test, and the pasted picture ends on top of the two existing
    // ones.
    EXPECT_EQ(layers.back().name, "Pasted picture");
    const auto& smart = std::get<raster::SmartContent>(layers.back().kind);
    const auto* source = std::get_if<raster::SmartContent::Embedded>(&smart.source);
    ASSERT_TRUE(source);
    EXPECT_EQ(source->bytes, bytes);  // the bytes are kept, not copied
    // The 10 x 10 picture is centred in the 100 x 100 canvas like a file would be: (100 - 10) / 2
    // = 45.
    EXPECT_EQ(smart.image.content_bounds(), (raster::Rect{45, 45, 55, 55}));
}

TEST(NewPicture, OneFilledBackgroundOrOneTransparentLayer) {
    auto with = create_new_picture(ops_test::pool(), 1, 1, std::array<float, 3>{0.2f, 0.4f, 0.6f});
    ASSERT_EQ(with.layers.size(), 1u);
    EXPECT_EQ(with.layers[0].name, "Background");
    EXPECT_EQ(with.layers[0].id, 1u);
    // The id counter has to be past the ids already used, otherwise the next layer added would
    // share id 1 with the background.
    EXPECT_EQ(with.next_layer_id, 2u);
    EXPECT_EQ(with.resolution, 72.0);
    const auto px = ops_test::pixel(*with.layers[0].content_image(), 0, 0);
    ASSERT_EQ(px.size(), 4u);
    // Half a step of 1/255 is the largest error that rounding to 8 bits can cause.
    EXPECT_NEAR(px[0], 0.2f, 0.5 / 255);
    EXPECT_NEAR(px[1], 0.4f, 0.5 / 255);
    EXPECT_NEAR(px[2], 0.6f, 0.5 / 255);
    EXPECT_EQ(px[3], 1.0f);
    auto without = create_new_picture(ops_test::pool(), 300, 200, std::nullopt);
    ASSERT_EQ(without.layers.size(), 1u);
    EXPECT_EQ(without.layers[0].name, "Layer 1");
    EXPECT_EQ(without.width, 300u);
    // Empty bounds mean that the layer has no visible pixel, although the picture itself is 300 x
    // 200.
    EXPECT_EQ(without.layers[0].content_image()->content_bounds(), (raster::Rect{0, 0, 0, 0}));
}

TEST(EditorPlace, APictureReadyAfterItsTabClosedGoesNowhere) {
    PlaceFixture f;
    f.editor->files_part().place_picture_file(f.png("b.png", 4, 4));
    // The tab is closed while the picture still waits in the executor. When the work finishes it
    // must find its tab gone and drop the result quietly, with no notice and no new tab.
    f.editor->remove_document_tab(0);
    f.executor.drain();
    EXPECT_TRUE(f.editor->tabs.empty());
    EXPECT_TRUE(f.notices.empty());
}

}  // namespace
}  // namespace place_test
}  // namespace corvel_app::editor
