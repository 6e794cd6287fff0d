// A guide's "Show me" on a sample picture, through the real file tasks on a manual executor: the
// copy in the samples folder opens, the built-in picture never does.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>

#include "corvel_app/editor/editor.h"
#include "corvel_app/editor/handlers/task_files.h"
#include "corvel_app_editor/manual_executor.h"
#include "shell/app_record.h"
#include "shell/home/builtin_samples.h"
#include "shell/home/samples.h"
#include "support/temp_folder.h"

namespace corvel_app::editor {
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
        editor->file_services.tasks = &file_tasks;
    }
    ~Fixture() { unsetenv("XDG_DATA_HOME"); }
    fs::path folder() const { return *shell::home::samples_folder_path(); }
    void show_me(std::string_view key) {
        editor->open_sample(key, [this](Editor&) { ++opened; });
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

}  // namespace
}  // namespace corvel_app::editor
