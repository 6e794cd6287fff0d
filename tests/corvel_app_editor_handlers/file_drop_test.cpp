// Dropped files routed by their extension: opened, placed, or refused one by one.
#include "corvel_app/editor/commands/file_drop.h"
#include "canvas_rig.h"

namespace corvel_app::editor::test {
namespace {

namespace fs = std::filesystem;

struct RecordingTasks : FileTasks {
    std::vector<std::string> calls;
    void read_document(fs::path p, std::function<void(OpenOutcome)>) override {
        calls.push_back("open " + p.filename().string());
    }
    void save_document(raster::Document, fs::path, bool,
                       std::function<void(SaveOutcome)>) override {}
    SaveTarget save_target(const fs::path& p, bool) override { return {p, false}; }
    void place_file(fs::path p, raster::Document, std::function<void(PlaceOutcome)>) override {
        calls.push_back("place " + p.filename().string());
    }
    void place_bytes(raster::SharedBytes, std::string, raster::Document,
                     std::function<void(PlaceOutcome)>) override {}
    SaveTarget export_target(const fs::path& p, picture_io::ExportFormat, bool) override {
        return {p, false};
    }
    void export_document(raster::Document, fs::path, ExportOptions,
                         std::function<void(ExportOutcome)>) override {}
    void run_folder(std::vector<actions::Step>, fs::path, fs::path, ExportOptions,
                    std::function<void(actions::FolderRunResult)>) override {}
    void read_journal(fs::path, std::string, std::function<void(RecoveryOutcome)>) override {}
};

TEST(FileDrop, EachFileOpensIsPlacedOrIsRefusedByItsExtension) {
    struct Case {
        bool picture_open;
        std::vector<fs::path> dropped;
        std::vector<std::string> calls;
        std::size_t refusals;
    };
    const Case cases[] = {
        {true,
         {"/p/a.PNG", "/p/b.psd", "/p/c.txt", "/p/d.Jpeg", "/p/e.PSB"},
         {"place a.PNG", "open b.psd", "place d.Jpeg", "open e.PSB"},
         1},
        {false, {"/p/a.png", "/p/b.tif"}, {"open a.png", "open b.tif"}, 0},
        {true, {"/p/.png", "/p/noext", "/p/x.png..", "", "/p/y.psd.zip"}, {}, 5},
    };
    for (const Case& c : cases) {
        CanvasRig r;
        RecordingTasks tasks;
        r.editor->file_services.tasks = &tasks;
        if (c.picture_open) r.white(10, 10);
        files_dropped(*r.editor, c.dropped);
        EXPECT_EQ(tasks.calls, c.calls);
        EXPECT_EQ(r.toasts.shown.size(), c.refusals);
        for (const ToastRequest& t : r.toasts.shown) {
            EXPECT_EQ(t.text, "This kind of file cannot be opened here.");
            EXPECT_TRUE(t.sticky);
        }
    }
}

}  // namespace
}  // namespace corvel_app::editor::test
