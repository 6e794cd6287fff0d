// A save killed part way leaves its hidden temporary beside the user's file; the next start
// removes it, because the instance noted it, and removes nothing it did not note or that is
// no longer the file it noted.
#include "shell/left_temporaries.h"

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <set>

#include <gtest/gtest.h>

#include "common/files.h"
#include "shell/recovery.h"
#include "support.h"

namespace {
using namespace shell_test;

std::set<std::string> names_in(const fs::path& folder) {
    std::set<std::string> out;
    for (const auto& e : fs::directory_iterator(folder)) out.insert(e.path().filename().string());
    return out;
}

std::string temporary_in(const fs::path& folder) {
    for (const auto& n : names_in(folder))
        if (n.size() == 11 && n[0] == '.' && n.ends_with(".tmp")) return n;
    return {};
}

// An instance that starts a noted save of `target`, writes into it and is killed there.
void killed_while_saving(const fs::path& data, const fs::path& target) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        auto own = shell::create_own_recovery_folder(data);
        if (!own) ::_exit(2);
        common::set_temporary_ledger(shell::temporary_ledger_in(own->path));
        auto r = common::FileReplacement::begin(target, common::ReplacementOptions{.noted = true});
        if (!r || !r->write(std::string(70000, 'x'))) ::_exit(3);
        ::raise(SIGKILL);
        ::_exit(4);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status)) << "child ended with " << WEXITSTATUS(status);
}

fs::path only_instance(const fs::path& data) {
    std::vector<fs::path> found;
    for (const auto& e : fs::directory_iterator(data / "recovery")) found.push_back(e.path());
    EXPECT_EQ(found.size(), 1u);
    return found.empty() ? fs::path() : found[0];
}

std::string note(std::uint64_t dev, std::uint64_t ino, const fs::path& path) {
    return "lumara temporary 1\n" + std::to_string(dev) + " " + std::to_string(ino) + "\n" +
           path.string();
}

TEST(LeftTemporaries, AKilledSavesTemporaryGoesAtTheNextStartAndNothingElse) {
    TempDir d;
    const fs::path data = d.path / "data", pictures = d.path / "pictures";
    fs::create_directories(pictures);
    spit(pictures / "photo.psd", "the user's picture");
    killed_while_saving(data, pictures / "photo.psd");
    const std::string left = temporary_in(pictures);
    ASSERT_FALSE(left.empty()) << "the kill left no temporary";
    const fs::path instance = only_instance(data);
    ASSERT_EQ(fs::file_size(pictures / left), 70000u);

    // Notes the instance could have left that name files it did not make, or no longer:
    // the user's own file, a temporary-like file that is another file now, an unreadable note.
    struct stat user {};
    ASSERT_EQ(::stat((pictures / "photo.psd").c_str(), &user), 0);
    spit(pictures / ".AbCdEf.tmp", "someone else's");
    struct stat other {};
    ASSERT_EQ(::stat((pictures / ".AbCdEf.tmp").c_str(), &other), 0);
    spit(instance / "temporaries" / "a1.note",
         note(user.st_dev, user.st_ino, pictures / "photo.psd"));
    spit(instance / "temporaries" / "a2.note",
         note(other.st_dev, other.st_ino + 1, pictures / ".AbCdEf.tmp"));
    spit(instance / "temporaries" / "a3.note", "not a note");
    spit(pictures / "notes.txt", "beside");

    // The next start.
    auto offered = shell::scan_recovery_folders(data);
    EXPECT_TRUE(offered.empty());
    EXPECT_EQ(names_in(pictures), (std::set<std::string>{"photo.psd", ".AbCdEf.tmp", "notes.txt"}));
    EXPECT_EQ(slurp(pictures / "photo.psd"), "the user's picture");
    EXPECT_EQ(slurp(pictures / ".AbCdEf.tmp"), "someone else's");
    // The instance folder held nothing else and is gone with its notes.
    EXPECT_FALSE(fs::exists(instance));
}

TEST(LeftTemporaries, ARunningInstancesTemporariesStay) {
    TempDir d;
    const fs::path data = d.path / "data", pictures = d.path / "pictures";
    fs::create_directories(pictures);
    auto own = shell::create_own_recovery_folder(data);
    ASSERT_TRUE(own);
    auto ledger = shell::temporary_ledger_in(own->path);
    common::set_temporary_ledger(ledger);
    {
        auto r = common::FileReplacement::begin(pictures / "a.psd",
                                                common::ReplacementOptions{.noted = true});
        ASSERT_TRUE(r);
        EXPECT_EQ(names_in(own->path / "temporaries").size(), 1u);
        // Another instance starting now finds the folder locked and leaves the save alone.
        EXPECT_TRUE(shell::scan_recovery_folders(data).empty());
        EXPECT_TRUE(fs::exists(r->temporary()));
        ASSERT_TRUE(r->write("abc"));
        ASSERT_TRUE(r->commit());
        // Committed: the note is gone with the temporary.
        EXPECT_TRUE(names_in(own->path / "temporaries").empty());
    }
    {
        auto r = common::FileReplacement::begin(pictures / "b.psd",
                                                common::ReplacementOptions{.noted = true});
        ASSERT_TRUE(r);
    }  // given up: the temporary and its note go together
    EXPECT_TRUE(names_in(own->path / "temporaries").empty());
    EXPECT_EQ(names_in(pictures), (std::set<std::string>{"a.psd"}));
    // Unnoted replacements leave no note.
    ASSERT_TRUE(common::write_file_atomically(pictures / "c.txt", "c"));
    EXPECT_TRUE(names_in(own->path / "temporaries").empty());
    common::set_temporary_ledger(nullptr);
}

}  // namespace
