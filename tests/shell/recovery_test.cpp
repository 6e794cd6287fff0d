#include "shell/recovery.h"

#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include "support.h"
#include "support/ends_soon.h"

namespace {
using namespace shell_test;

void entry(const fs::path& folder, int n, const std::string& name, long saved_at,
           bool journal = true) {
    spit(folder / (std::to_string(n) + ".json"),
         "{\"name\": \"" + name +
             "\", \"original\": null, \"saved_at\": " + std::to_string(saved_at) + "}");
    if (journal) fs::create_directories(folder / (std::to_string(n) + ".journal"));
}

// A child process that holds the lock of `folder` until it is killed, like a running instance.
struct LiveInstance {
    pid_t pid = -1;
    explicit LiveInstance(const fs::path& folder) {
        int ready[2];
        EXPECT_EQ(::pipe(ready), 0);
        pid = ::fork();
        if (pid == 0) {
            int fd = ::open((folder / "session.lock").c_str(), O_WRONLY | O_CREAT, 0600);
            ::flock(fd, LOCK_EX);
            char c = 1;
            (void)!::write(ready[1], &c, 1);
            for (;;) ::pause();
        }
        char c;
        EXPECT_EQ(::read(ready[0], &c, 1), 1);
        ::close(ready[0]);
        ::close(ready[1]);
    }
    ~LiveInstance() {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
    }
};

TEST(RecoveryScan, OffersEndedFoldersOnlyNewestFirstAndDropsEmptyOnes) {
    TempDir d;
    fs::path rec = d.path / "recovery";
    fs::path live = rec / "1111111111111111", ended = rec / "2222222222222222",
             ended2 = rec / "3333333333333333";
    fs::path empty = rec / "4444444444444444", pdf_only = rec / "5555555555555555";
    for (const auto& f : {live, ended, ended2, empty, pdf_only}) fs::create_directories(f);
    entry(live, 1, "Live work", 500);
    entry(ended, 1, "A", 300);
    entry(ended, 2, "C", 100);
    entry(ended2, 7, "B", 200);
    spit(empty / "session.lock", "");
    entry(pdf_only, 3, "Old kind", 400, false);
    spit(pdf_only / "3.pdf", "%PDF");
    spit(rec / "stray-file", "x");

    LiveInstance running(live);
    auto entries = shell::scan_recovery_folders(d.path);
    std::vector<std::string> names;
    for (const auto& e : entries) names.push_back(e.name);
    EXPECT_EQ(names, (std::vector<std::string>{"Old kind", "A", "B", "C"}));
    EXPECT_EQ(entries[1].document, ended / "1.journal");
    EXPECT_EQ(entries[1].info, ended / "1.json");
    EXPECT_TRUE(fs::exists(live / "1.json"));
    EXPECT_FALSE(fs::exists(empty));
    EXPECT_TRUE(fs::exists(ended));
    EXPECT_TRUE(fs::exists(pdf_only / "3.pdf"));
}

TEST(RecoveryScan, NoRecoveryFolderIsAnEmptyList) {
    TempDir d;
    EXPECT_TRUE(shell::scan_recovery_folders(d.path).empty());
}

TEST(RecoveryScan, ScannerDecidesWhatAnEndedFolderHolds) {
    TempDir d;
    fs::create_directories(d.path / "recovery" / "aa");
    int calls = 0;
    auto none = [&](const fs::path&) {
        ++calls;
        return std::vector<shell::RecoveryEntry>{};
    };
    EXPECT_TRUE(shell::scan_recovery_folders(d.path, none).empty());
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(fs::exists(d.path / "recovery" / "aa"));
}

TEST(JournalEntries, NameTestPairsAndRecords) {
    TempDir d;
    entry(d.path, 7, "no content beside", 1, false);  // no 7.journal, no 7.pdf: left out
    spit(d.path / "+8.json", R"({"name": "plus", "saved_at": 8})");
    fs::create_directories(d.path / "+8.journal");
    entry(d.path, 9, "pdf", 9, false);
    spit(d.path / "9.pdf", "x");
    spit(d.path / "007.json",
         R"({"name": "zeros", "saved_at": 7, "original": "/p/a.psd", "extra": true})");
    fs::create_directories(d.path / "007.journal");
    for (const char* skipped : {"12.json.tmp", "notes.json", "4294967296.json", "-1.json"}) {
        spit(d.path / skipped, R"({"name": "never", "saved_at": 1})");
        fs::create_directories(d.path / (std::string(skipped) + ".journal"));
    }
    spit(d.path / "10.json", R"({"name": "missing time"})");
    fs::create_directories(d.path / "10.journal");
    spit(d.path / "11.json", R"({"name": "trailing", "saved_at": 1} x)");
    fs::create_directories(d.path / "11.journal");
    spit(d.path / "12.json", R"({"name": "fraction", "saved_at": 1.5})");
    fs::create_directories(d.path / "12.journal");
    spit(d.path / "document.pdf", "x");
    spit(d.path / "info.json", R"({"name": "older layout", "saved_at": 3})");

    auto entries = shell::scan_journal_entries(d.path);
    ASSERT_FALSE(entries.empty());
    EXPECT_EQ(entries[0].name, "older layout");
    std::set<std::string> names;
    for (const auto& e : entries) names.insert(e.name);
    EXPECT_EQ(names, (std::set<std::string>{"older layout", "plus", "pdf", "zeros"}));
    for (const auto& e : entries)
        if (e.name == "zeros") {
            EXPECT_EQ(e.original, "/p/a.psd");
            EXPECT_EQ(e.document, d.path / "007.journal");
        }
}

// Records that are not plain files (a pipe, links to a device) are left out at once, and the
// folder's other entries are still offered.
TEST(RecoveryScan, RecordsThatAreNotPlainFilesAreLeftOutAtOnce) {
    TempDir d;
    const fs::path folder = d.path / "recovery" / "ab";
    entry(folder, 1, "kept", 5);
    ASSERT_EQ(::mkfifo((folder / "2.json").c_str(), 0600), 0);
    fs::create_directories(folder / "2.journal");
    fs::create_symlink("/dev/zero", folder / "3.json");
    fs::create_directories(folder / "3.journal");
    fs::create_symlink("/dev/urandom", folder / "4.json");
    fs::create_directories(folder / "4.journal");
    std::vector<shell::RecoveryEntry> entries;
    ASSERT_TRUE(test_support::ends_soon([&] { entries = shell::scan_recovery_folders(d.path); },
                                        folder / "2.json"));
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].name, "kept");
    EXPECT_EQ(entries[0].document, folder / "1.journal");
}

TEST(JournalEntries, DiscardingTheLastEntryRemovesTheFolder) {
    TempDir d;
    fs::path f = d.path / "ab";
    entry(f, 1, "one", 1);
    entry(f, 2, "two", 2);
    auto entries = shell::scan_journal_entries(f);
    ASSERT_EQ(entries.size(), 2u);
    shell::discard_journal_entry(entries[0]);
    EXPECT_TRUE(fs::exists(f));
    EXPECT_EQ(shell::scan_journal_entries(f).size(), 1u);
    shell::discard_journal_entry(entries[1]);
    EXPECT_FALSE(fs::exists(f));
}

TEST(OwnRecoveryFolder, PrivateLockedAndSetOnce) {
    TempDir d;
    auto own = shell::create_own_recovery_folder(d.path);
    ASSERT_TRUE(own.has_value());
    EXPECT_EQ(own->path.parent_path(), d.path / "recovery");
    EXPECT_EQ(own->path.filename().string().size(), 16u);
    EXPECT_EQ(mode_of(own->path), 0700u);
    EXPECT_FALSE(shell::try_lock_file(own->path / "session.lock").has_value());
    // A scan by another instance leaves this folder alone.
    EXPECT_TRUE(shell::scan_recovery_folders(d.path).empty());
    EXPECT_TRUE(fs::exists(own->path));

    fs::path kept = own->path;
    shell::set_recovery_folder(std::move(own));
    shell::set_recovery_folder(std::nullopt);
    EXPECT_EQ(shell::recovery_folder(), kept);

    spit(d.path / "blocked", "x");
    EXPECT_FALSE(shell::create_own_recovery_folder(d.path / "blocked").has_value());
}

}  // namespace
