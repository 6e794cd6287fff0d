#pragma once
// The editor's file tasks as the drop and open tests stand them in: every task does nothing and
// never finishes, and a test overrides only the ones it watches.
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "corvel_app/editor/files.h"

namespace test_support {

struct SilentFileTasks : corvel_app::editor::FileTasks {
    using Path = std::filesystem::path;
    template <class T>
    using Done = std::function<void(T)>;
    void read_document(Path, Done<corvel_app::editor::OpenOutcome>) override {}
    void save_document(raster::Document, Path, bool,
                       Done<corvel_app::editor::SaveOutcome>) override {}
    corvel_app::editor::SaveTarget save_target(const Path& p, bool) override { return {p, false}; }
    void place_file(Path, raster::Document, Done<corvel_app::editor::PlaceOutcome>) override {}
    void place_bytes(raster::SharedBytes, std::string, raster::Document,
                     Done<corvel_app::editor::PlaceOutcome>) override {}
    corvel_app::editor::SaveTarget export_target(const Path& p, picture_io::ExportFormat,
                                                 bool) override {
        return {p, false};
    }
    void export_document(raster::Document, Path, corvel_app::editor::ExportOptions,
                         Done<corvel_app::editor::ExportOutcome>) override {}
    void run_folder(std::vector<corvel_app::actions::Step>, Path, Path,
                    corvel_app::editor::ExportOptions,
                    Done<corvel_app::actions::FolderRunResult>) override {}
    void read_journal(Path, std::string, Done<corvel_app::editor::RecoveryOutcome>) override {}
};

// Records the file name of each open and each place asked for, as "open a.png", "place b.jpg".
struct RecordingFileTasks : SilentFileTasks {
    std::vector<std::string> calls;
    void read_document(Path p, Done<corvel_app::editor::OpenOutcome>) override {
        calls.push_back("open " + p.filename().string());
    }
    void place_file(Path p, raster::Document, Done<corvel_app::editor::PlaceOutcome>) override {
        calls.push_back("place " + p.filename().string());
    }
};

// Reads that never finish until the test calls their `done`.
struct HeldReads : SilentFileTasks {
    std::vector<std::pair<Path, Done<corvel_app::editor::OpenOutcome>>> reads;
    void read_document(Path p, Done<corvel_app::editor::OpenOutcome> done) override {
        reads.emplace_back(std::move(p), std::move(done));
    }
};

}  // namespace test_support
