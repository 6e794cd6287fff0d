// A guide's "Show me" on a sample picture, through the real file tasks on a manual executor: the
// copy in the samples folder opens, the built-in picture never does.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>

#include "corvel_app/editor/editor.h"
#include "corvel_app/editor/handlers/task_files.h"
#include "shell/app_record.h"
#include "shell/home/builtin_samples.h"
#include "shell/home/samples.h"
#include "support/manual_executor.h"
#include "support/temp_folder.h"

namespace corvel_app::editor {
namespace open_sample_test {
namespace {

namespace fs = std::filesystem;

struct NoCanvas : CanvasPort {
    void refresh(std::optional<IntRect>) override {}
    std::any view_state() const override { return {}; }
    void restore_view_state(const std::any&) override {}
    void drop_drawn_tiles() override {}
};

struct Fixture {
    test_support::TempFolder data{"lumara-samples"};
    tasks::ManualExecutor executor;
    handlers::BackgroundFileTasks file_tasks{executor,
                                             raster::TilePool::create(raster::TilePool::unlimited)};
    NoCanvas canvas;
    std::shared_ptr<Editor> editor;
    int opened = 0;

    Fixture() {
        if (!shell::app_is_set()) shell::set_app(shell::lumara_app_record());
        setenv("XDG_DATA_HOME", data.path.c_str(), 1);
        EditorServices s;
        s.canvas = &canvas;
        editor = Editor::create(std::move(s));
        editor->files_part().change_file_services([&](FileServices& s) { s.tasks = &file_tasks; });
    }
    ~Fixture() { unsetenv("XDG_DATA_HOME"); }
    fs::path folder() const { return *shell::home::samples_folder_path(); }
    void show_me(std::string_view key) {
        editor->files_part().open_sample(key, [this] { ++opened; });
        executor.drain();
    }
    std::vector<std::string> files() const {
        std::vector<std::string> out;
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(folder(), ec))
            out.push_back(e.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    }
    std::string shown_path() const {
        const Editor::Tab* t = editor->current_tab();
        return t && t->record.path ? *t->record.path : std::string();
    }
};

TEST(OpenSample, OneCopyServesEveryShowMeAndTheBuiltInFileIsNeverOpened) {
    Fixture f;
    f.show_me("portrait");
    ASSERT_EQ(f.editor->tabs.size(), 1u);
    EXPECT_EQ(f.shown_path(), (f.folder() / "Portrait.jpg").string());
    EXPECT_EQ(f.editor->current_tab()->document().width, 640u);
    EXPECT_EQ(f.opened, 1);
    // Again: the same copy, already shown, so its tab comes forward and no second copy appears.
    f.show_me("portrait");
    EXPECT_EQ(f.editor->tabs.size(), 1u);
    EXPECT_EQ(f.opened, 2);
    EXPECT_EQ(f.files(), std::vector<std::string>{"Portrait.jpg"});
    // A key no sample has opens nothing and writes nothing.
    f.show_me("Portrait");
    EXPECT_EQ(f.editor->tabs.size(), 1u);
    EXPECT_EQ(f.opened, 2);
    EXPECT_EQ(f.files(), std::vector<std::string>{"Portrait.jpg"});
}

TEST(OpenSample, AnEarlierNumberedCopyIsReusedButNotAFileThatOnlyBeginsLikeIt) {
    Fixture f;
    fs::create_directories(f.folder());
    // A file of the user's whose name only starts with the stem, and an earlier numbered copy
    // (written by a card: the sample's own bytes under "Portrait 3.jpg").
    std::ofstream(f.folder() / "Portraits of family.jpg") << "not the sample";
    shell::home::SamplePicture s;
    s.key = "portrait";
    s.file_name = "Portrait 3.jpg";
    for (const auto& b : shell::home::builtin_samples())
        if (b.key == "portrait") s.contents = b.contents;
    ASSERT_TRUE(shell::home::copy_sample_to_samples_dir(s, f.folder()).ok());
    f.show_me("portrait");
    ASSERT_EQ(f.editor->tabs.size(), 1u);
    EXPECT_EQ(f.shown_path(), (f.folder() / "Portrait 3.jpg").string());
    EXPECT_EQ(f.files(), (std::vector<std::string>{"Portrait 3.jpg", "Portraits of family.jpg"}));
}

TEST(OpenSample, ACopyThatCannotBeWrittenOpensNothing) {
    Fixture f;
    fs::create_directories(f.folder().parent_path());
    std::ofstream(f.folder()) << "a file where the folder goes";
    f.show_me("portrait");
    EXPECT_TRUE(f.editor->tabs.empty());
    EXPECT_EQ(f.opened, 0);
    EXPECT_TRUE(fs::is_regular_file(f.folder())) << "left as it was";
}

// The poster opens as the layered picture its card promises: a photo filling the canvas, a
// vibrance adjustment, a gradient fill and four text layers, bottom to top, each of its kind and
// with its text, through the same open road any PSD takes.
TEST(OpenSample, ThePosterOpensWithItsSevenLayersOfTheirKinds) {
    Fixture f;
    f.show_me("poster");
    ASSERT_EQ(f.editor->tabs.size(), 1u);
    const raster::Document& doc = f.editor->current_tab()->document();
    EXPECT_EQ(doc.width, 1080u);
    EXPECT_EQ(doc.height, 1350u);
    EXPECT_EQ(doc.mode, raster::ColourMode::rgb);
    EXPECT_EQ(doc.depth, raster::SampleDepth::u8);
    ASSERT_EQ(doc.layers.size(), 7u);
    const auto* photo = std::get_if<raster::PixelContent>(&doc.layers[0].kind);
    ASSERT_TRUE(photo);
    const raster::Rect r = photo->image.content_bounds();
    EXPECT_TRUE(r.x0 <= 0 && r.y0 <= 0 && r.x1 >= 1080 && r.y1 >= 1350)
        << "the photo fills the canvas";
    const auto* adjustment = std::get_if<raster::AdjustmentContent>(&doc.layers[1].kind);
    ASSERT_TRUE(adjustment && adjustment->adjustment);
    EXPECT_TRUE(
        std::holds_alternative<records::adjust::Vibrance>(adjustment->adjustment->variant()));
    const auto* fill = std::get_if<raster::FillContent>(&doc.layers[2].kind);
    ASSERT_TRUE(fill && fill->fill);
    EXPECT_TRUE(std::holds_alternative<raster::Gradient>(*fill->fill));
    std::vector<std::string> texts;
    for (std::size_t i = 3; i < 7; ++i) {
        const auto* t = std::get_if<raster::TextContent>(&doc.layers[i].kind);
        ASSERT_TRUE(t) << i;
        texts.push_back(t->text);
    }
    EXPECT_EQ(texts.front(), "RIVER DAYS");
    for (const std::string& t : texts) EXPECT_FALSE(t.empty());
}

}  // namespace
}  // namespace open_sample_test
}  // namespace corvel_app::editor
