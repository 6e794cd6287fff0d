#include "common/files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <set>

#include <gtest/gtest.h>

#include "common/pool.h"
#include "support/failing_disk_hooks.h"
#include "support/temp_folder.h"

namespace fs = std::filesystem;

namespace {
using TempDir = test_support::TempFolder;
const auto slurp = test_support::read_file;
// Gives the permission bits without the file type. stat follows links, and the zeroed struct makes
// a failed call give 0, which matches none of the modes expected here.
mode_t mode_of(const fs::path& p) {
    struct stat st {};
    ::stat(p.c_str(), &st);
    return st.st_mode & 07777;
}
}  // namespace

TEST(AtomicWrite, ReplacesContentKeepsModeAndLeavesNoTemporary) {
    TempDir d;
    auto target = d.path / "a.json";
    ASSERT_TRUE(common::write_file_atomically(target, "one", 0640).ok());
    EXPECT_EQ(slurp(target), "one");
    EXPECT_EQ(mode_of(target), 0640u);
    ::chmod(target.c_str(), 0604);
    // No mode is passed this time, so the one on disk must carry over: 0604 from the chmod, not
    // the 0640 of the first write.
    ASSERT_TRUE(common::write_file_atomically(target, "two").ok());
    EXPECT_EQ(slurp(target), "two");
    EXPECT_EQ(mode_of(target), 0604u);
    // A directory iterator skips "." and "..", so 1 means the target alone.
    EXPECT_EQ(std::distance(fs::directory_iterator(d.path), fs::directory_iterator()), 1);
}

TEST(AtomicWrite, SymlinkedTargetReplacesTheFileBehindTheLink) {
    TempDir d;
    fs::create_directory(d.path / "real");
    auto real = d.path / "real" / "f.txt";
    std::ofstream(real) << "old";
    // The link's text is relative and resolves against the link's own folder, not the working
    // directory of the test.
    fs::create_symlink("real/f.txt", d.path / "link.txt");
    ASSERT_TRUE(common::write_file_atomically(d.path / "link.txt", "new").ok());
    // Renaming over the link itself would turn it into a plain file and leave "old" behind it.
    EXPECT_TRUE(fs::is_symlink(d.path / "link.txt"));
    EXPECT_EQ(slurp(real), "new");
}

TEST(AtomicWrite, RefusesFolderAndReadOnlyTargetsBeforeWriting) {
    TempDir d;
    fs::create_directory(d.path / "dir");
    EXPECT_EQ(common::write_file_atomically(d.path / "dir", "x").error(), "the target is a folder");
    auto ro = d.path / "ro.txt";
    std::ofstream(ro) << "keep";
    ::chmod(ro.c_str(), 0444);
    // A rename needs write permission on the folder, not on the file, so a read-only target has to
    // be refused by an explicit check. The test expects this for root too.
    EXPECT_EQ(common::write_file_atomically(ro, "x").error(), "the file is read-only");
    EXPECT_EQ(slurp(ro), "keep");
    EXPECT_EQ(std::distance(fs::directory_iterator(d.path), fs::directory_iterator()), 2);
}

TEST(AtomicWrite, MissingFolderIsAnError) {
    TempDir d;
    auto r = common::write_file_atomically(d.path / "no" / "x", "a");
    ASSERT_FALSE(r.ok());
    // Only the system's part of the message is compared; the wording around it may change.
    EXPECT_NE(r.error().find("No such file"), std::string::npos) << r.error();
}

TEST(FileReplacement, TargetChangesOnlyOnCommit) {
    TempDir d;
    auto target = d.path / "a.psd";
    std::ofstream(target) << "old";
    {
        auto r = common::FileReplacement::begin(target);
        ASSERT_TRUE(r.ok()) << r.error();
        auto f = r->stream();
        ASSERT_TRUE(f.ok());
        std::fputs("half", *f);
        EXPECT_TRUE(fs::exists(r->temporary()));
        // The temporary must be in the target's folder, because a rename can't cross file systems.
        EXPECT_EQ(r->temporary().parent_path(), d.path);
    }  // dropped without commit
    EXPECT_EQ(slurp(target), "old");
    EXPECT_EQ(std::distance(fs::directory_iterator(d.path), fs::directory_iterator()), 1);

    auto r = common::FileReplacement::begin(target);
    ASSERT_TRUE(r.ok());
    // stdio may still hold these four bytes in its buffer when the write below is called, so that
    // write has to respect them or "bytes" would land first.
    std::fputs("new ", *r->stream());
    ASSERT_TRUE(r->write("bytes").ok());  // after the stream's bytes, in order
    ASSERT_TRUE(r->commit(true).ok());
    EXPECT_EQ(slurp(target), "new bytes");
    EXPECT_EQ(std::distance(fs::directory_iterator(d.path), fs::directory_iterator()), 1);
    EXPECT_FALSE(r->commit().ok());  // once only
}

TEST(FileReplacement, VanishedTargetIsRefusedOnlyWhenAsked) {
    for (bool refuse : {true, false}) {
        TempDir d;
        auto target = d.path / "gone";
        std::ofstream(target) << "x";
        auto r = common::FileReplacement::begin(target);
        ASSERT_TRUE(r.ok());
        ASSERT_TRUE(r->write("y").ok());
        fs::remove(target);
        // The same deletion gives opposite results: with refuse set the commit fails and the
        // target stays gone, without it the commit creates the file anew.
        EXPECT_EQ(r->commit(refuse).ok(), !refuse);
        // The new replacement is begun before the old one is destroyed by the assignment. What
        // remains is its temporary, plus the target if the commit went through: 1 entry or 2.
        r = common::FileReplacement::begin(d.path / "other");  // drops the first
        EXPECT_EQ(fs::exists(target), !refuse);
        EXPECT_EQ(std::distance(fs::directory_iterator(d.path), fs::directory_iterator()),
                  refuse ? 1 : 2);
    }
}

TEST(Random, HexNamesAreDistinctAndLowerCase) {
    std::set<std::string> seen;
    for (int i = 0; i < 100; ++i) {
        // Each byte becomes two digits, so 8 bytes give 16 characters.
        auto h = common::random_hex(8).value();
        EXPECT_EQ(h.size(), 16u);
        EXPECT_EQ(h.find_first_not_of("0123456789abcdef"), std::string::npos);
        seen.insert(h);
    }
    // The set drops duplicates, so a size of 100 proves that no name came twice.
    EXPECT_EQ(seen.size(), 100u);
}

TEST(CreateFolders, CreatesParentsWithMode) {
    TempDir d;
    // 0700 has no group or other bits, so a common umask such as 022 doesn't change the result.
    // The parent must get the mode as well as the last folder.
    ASSERT_TRUE(common::create_folders(d.path / "a" / "b", 0700).ok());
    EXPECT_EQ(mode_of(d.path / "a"), 0700u);
    EXPECT_EQ(mode_of(d.path / "a" / "b"), 0700u);
}

TEST(Pool, EveryIndexOnceWithAnyThreadCount) {
    // 0 comes last, so the pool is left at that setting for whatever test runs next in this
    // process.
    for (std::size_t threads : {1u, 3u, 0u}) {
        common::set_worker_count(threads);
        std::vector<int> hits(10007, 0);
        // Each index writes only its own element, so the plain ints need no lock. A skipped index
        // would leave 0 and a repeated one would give 2.
        common::parallel_for(hits.size(), [&](std::size_t i) { hits[i]++; });
        for (int h : hits) ASSERT_EQ(h, 1);
    }
}

// Replacing a file in place keeps who it belongs to and who may read it; a file with other
// names (hard links) is told apart, since those names keep the former content.
TEST(FileReplacement, KeepsOwnerGroupAndModeAndTellsOfHardLinks) {
    TempDir d;
    const auto target = d.path / "photo.psd";
    std::ofstream(target) << "former";
    ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
    // Only root may give a file to another user. Otherwise the test's own ids are used, and the
    // checks below still hold.
    const bool root = ::geteuid() == 0;
    // As root the file is given away as a user would find it: nobody's, group nogroup.
    const uid_t uid = root ? 65534 : ::geteuid();
    const gid_t gid = root ? 65534 : ::getegid();
    if (root) {
        ASSERT_EQ(::chown(target.c_str(), uid, gid), 0);
    }
    {
        auto r = common::FileReplacement::begin(target, common::ReplacementOptions{});
        ASSERT_TRUE(r);
        EXPECT_FALSE(r->splits_hard_link());
        EXPECT_FALSE(r->ownership_lost());
        ASSERT_TRUE(r->write("new"));
        ASSERT_TRUE(r->commit());
    }
    struct stat st {};
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, uid);
    EXPECT_EQ(st.st_gid, gid);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(slurp(target), "new");

    // Both names now share one inode. The commit puts a new inode under the target's name only, so
    // the other name goes on showing "new" after "newer" is written.
    fs::create_hard_link(target, d.path / "other name.psd");
    {
        auto r = common::FileReplacement::begin(target, common::ReplacementOptions{});
        ASSERT_TRUE(r);
        EXPECT_TRUE(r->splits_hard_link());
        ASSERT_TRUE(r->write("newer"));
        ASSERT_TRUE(r->commit());
    }
    EXPECT_EQ(slurp(target), "newer");
    EXPECT_EQ(slurp(d.path / "other name.psd"), "new");
    // A new file has no links to split.
    auto fresh = common::FileReplacement::begin(d.path / "new.psd", common::ReplacementOptions{});
    ASSERT_TRUE(fresh);
    EXPECT_FALSE(fresh->splits_hard_link());
}

TEST(FileReplacement, FailuresSayWhichKindAndTheSystemsNumber) {
    TempDir d;
    using Kind = common::FileFailure::Kind;
    fs::create_directory(d.path / "folder");
    const auto ro = d.path / "ro.txt";
    std::ofstream(ro) << "x";
    ::chmod(ro.c_str(), 0444);
    // Refusals decided by a check still carry a matching errno, so callers can treat them like
    // system errors.
    struct Case {
        fs::path target;
        Kind kind;
        int errnum;
    } cases[] = {
        {d.path / "folder", Kind::is_folder, EISDIR},
        {ro, Kind::read_only, EACCES},
        {d.path / "missing" / "a.txt", Kind::system, ENOENT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target.filename().string().substr(0, 20));
        auto r = common::FileReplacement::begin(c.target, common::ReplacementOptions{});
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error().kind, c.kind);
        EXPECT_EQ(r.error().errnum, c.errnum);
    }
    // A target deleted while it was being replaced.
    const auto gone = d.path / "gone.txt";
    std::ofstream(gone) << "x";
    auto r = common::FileReplacement::begin(gone, common::ReplacementOptions{});
    ASSERT_TRUE(r);
    fs::remove(gone);
    // begin reports its failure in the returned result, but a later step's failure is kept in the
    // replacement, hence failure() here instead of error().
    ASSERT_FALSE(r->commit(/*refuse_vanished_target=*/true));
    EXPECT_EQ(r->failure().kind, Kind::vanished);
}

// A file written piece by piece is sent to the disk as it grows: each time a writeback piece
// more is written, its writeback starts without waiting, and only the tail is left to the
// flush at commit. A small file asks for nothing.
TEST(FileReplacement, WritebackStartsBehindEachPieceAsTheFileGrows) {
    constexpr std::uint64_t piece = common::FileReplacement::writeback_piece;
    // Two writes of 0.6 make 1.2 pieces and start one writeback over both. Writes three and four
    // do the same, and the fifth leaves a 0.6 tail that starts nothing. A single large block is
    // instead cut into whole pieces: 3.5 gives three starts and half a piece of tail.
    constexpr std::uint64_t w = piece * 6 / 10;
    using Start = std::pair<std::uint64_t, std::uint64_t>;  // offset, bytes
    struct Case {
        const char* name;
        std::vector<std::uint64_t> writes;
        std::vector<Start> started;
    } cases[] = {
        {"small", {100, 200}, {}},
        {"pieces of 0.6", {w, w, w, w, w}, {{0, 2 * w}, {2 * w, 2 * w}}},
        {"one block of 3.5", {piece * 7 / 2}, {{0, piece}, {piece, piece}, {2 * piece, piece}}},
        {"exactly one", {piece}, {{0, piece}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir d;
        const auto target = d.path / "photo.jpg";
        test_support::FailingDisk disk(d.path);
        auto r = common::FileReplacement::begin(target, common::ReplacementOptions{});
        ASSERT_TRUE(r);
        std::string all;
        for (std::uint64_t n : c.writes) {
            // The fill letter follows from the offset, so misplaced blocks can show in the final
            // comparison: writes of 100 and 200 bytes give 'a's, then 'w's, as 100 % 26 is 22.
            const std::string bytes(n, char('a' + all.size() % 26));
            ASSERT_TRUE(r->write(bytes));
            all += bytes;
        }
        // Collected before the commit, so the list holds only what the writes themselves started.
        std::vector<Start> started;
        for (const test_support::WritebackStart& s : disk.writeback_started()) {
            started.emplace_back(s.offset, s.bytes);
            EXPECT_EQ(s.flags, unsigned(SYNC_FILE_RANGE_WRITE)) << "a start, never a wait";
        }
        EXPECT_EQ(started, c.started);
        ASSERT_TRUE(r->commit());
        EXPECT_EQ(slurp(target), all);
    }
}

// A disk that fills up in the middle of the file, a flush the disk refuses, and a replacement
// given up after much of the file was written behind: the target keeps its old content (a new
// one is never made) and no temporary is left.
TEST(FileReplacement, AFullDiskAFailedFlushOrAGivenUpWriteLeaveTheTargetAndNoTemporary) {
    constexpr std::uint64_t piece = common::FileReplacement::writeback_piece;
    struct Case {
        const char* name;
        bool existing;
        // The loop below writes up to six half pieces. Room for 1.5 pieces takes three and fails
        // the fourth; room for 10 takes them all, so only the flush can fail.
        std::uint64_t room;
        bool broken_flush, commit;
        int errnum;  // of the failed step
    } cases[] = {
        {"disk full", true, piece * 3 / 2, false, true, ENOSPC},
        {"disk full, new file", false, piece * 3 / 2, false, true, ENOSPC},
        {"failed flush", true, piece * 10, true, true, EIO},
        {"given up", true, piece * 10, false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir d;
        const auto target = d.path / "photo.jpg";
        if (c.existing) std::ofstream(target) << "former";
        {
            // Declared before the replacement and so destroyed after it: the temporary is cleaned
            // up while the simulated disk is still in force, and the folder is listed once both
            // are gone.
            test_support::FailingDisk disk(d.path);
            disk.set_room(c.room);
            if (c.broken_flush) disk.break_flush();
            auto r = common::FileReplacement::begin(target, common::ReplacementOptions{});
            ASSERT_TRUE(r);
            bool written = true;
            for (int i = 0; i < 6 && written; ++i)
                written = r->write(std::string(piece / 2, 'x')).ok();
            if (c.commit) {
                // If a write failed, commit isn't called and the failure read below is the
                // write's. If all were written, the commit itself must fail.
                EXPECT_FALSE(written && r->commit());
                EXPECT_EQ(r->failure().kind, common::FileFailure::Kind::system);
                EXPECT_EQ(r->failure().errnum, c.errnum) << r->failure().text;
            }
        }
        std::set<std::string> names;
        for (const auto& e : fs::directory_iterator(d.path)) names.insert(e.path().filename());
        // For a new file the folder must end up empty: a failed replacement may not leave even an
        // empty target.
        EXPECT_EQ(names, c.existing ? std::set<std::string>{"photo.jpg"} : std::set<std::string>{});
        if (c.existing) {
            EXPECT_EQ(slurp(target), "former");
        }
    }
}

// Bytes reserved in the middle of a file and filled later in any order: the file is as if
// written in order, each filling starts its own writeback, and a disk without the room refuses
// the reservation itself, leaving the target as it was.
TEST(FileReplacement, ReservedBytesFilledOutOfOrder) {
    constexpr std::uint64_t piece = common::FileReplacement::writeback_piece;
    TempDir d;
    const auto target = d.path / "photo.psd";
    {
        test_support::FailingDisk disk(d.path);
        auto r = common::FileReplacement::begin(target, common::ReplacementOptions{});
        ASSERT_TRUE(r);
        ASSERT_TRUE(r->write(std::string(piece, 'h')));
        // The reservation moves the append position, so "tail" lands at piece + 3000, and the gap
        // is then filled back half first.
        ASSERT_TRUE(r->reserve(3000));
        ASSERT_TRUE(r->write("tail"));
        ASSERT_TRUE(r->write_at(piece + 2000, std::string(1000, 'c')));
        ASSERT_TRUE(r->write_at(piece, std::string(2000, 'b')));
        std::vector<std::pair<std::uint64_t, std::uint64_t>> started;
        for (const test_support::WritebackStart& s : disk.writeback_started())
            started.emplace_back(s.offset, s.bytes);
        // Starts come in the order of the calls, not of the offsets. The reservation and the
        // four-byte tail add none of their own.
        EXPECT_EQ(started, (std::vector<std::pair<std::uint64_t, std::uint64_t>>{
                               {0, piece}, {piece + 2000, 1000}, {piece, 2000}}));
        ASSERT_TRUE(r->commit());
    }
    EXPECT_EQ(slurp(target),
              std::string(piece, 'h') + std::string(2000, 'b') + std::string(1000, 'c') + "tail");

    std::ofstream(target) << "former";
    {
        test_support::FailingDisk disk(d.path);
        // 4 bytes of "head" and 8000 reserved exceed the 5000 available, so the shortage shows at
        // the reservation, before any of those bytes are filled.
        disk.set_room(5000);
        auto r = common::FileReplacement::begin(target, common::ReplacementOptions{});
        ASSERT_TRUE(r);
        ASSERT_TRUE(r->write("head"));
        EXPECT_FALSE(r->reserve(8000));
        EXPECT_EQ(r->failure().errnum, ENOSPC) << r->failure().text;
    }
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(d.path)) names.insert(e.path().filename());
    EXPECT_EQ(names, std::set<std::string>{"photo.psd"});
    EXPECT_EQ(slurp(target), "former");
}
