// Saving as PSD or PSB: what reaches the disk, what is refused, and what a failure leaves.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>

#include "common/files.h"
#include "corvel_app/file_tasks/file_tasks.h"
#include "corvel_app_file_tasks/support.h"
#include "psd/writer_document.h"
#include "psd/writer_sink.h"
#include "raster/composite.h"
#include "raster/tile_pool.h"
#include "support/failing_disk.h"
#include "support/oracle.h"

namespace {

using namespace tasks_test;
using corvel_app::file_tasks::read_document_file;
using corvel_app::file_tasks::save_document_task;
using test_support::read_file;
using test_support::TempFolder;
using test_support::write_file;

TEST(SaveDocument, ReadsBackAsTheSameDocument) {
    TempFolder dir;
    const raster::Document doc = sample_document();
    const fs::path target = dir.path / "photo.psd";
    auto failed = save_document_task(doc.shallow_clone(), target, false);
    ASSERT_FALSE(failed) << *failed;
    EXPECT_EQ(names_in(dir.path), (std::set<std::string>{"photo.psd"}));

    auto back = read_document_file(target, pool());
    ASSERT_TRUE(back.ok()) << picture_io::debug_name(back.error());
    EXPECT_EQ(back->name, "photo.psd");
    EXPECT_EQ(back->path, target);
    EXPECT_FALSE(back->save_as_required);
    const raster::Document& got = back->document;
    EXPECT_EQ(got.width, doc.width);
    EXPECT_EQ(got.height, doc.height);
    EXPECT_EQ(got.mode, doc.mode);
    EXPECT_EQ(got.depth, doc.depth);
    EXPECT_DOUBLE_EQ(got.resolution, 240.0);
    const raster::Rect canvas{0, 0, std::int32_t(doc.width), std::int32_t(doc.height)};
    expect_same_layers(doc.layers, got.layers, canvas);
    ASSERT_TRUE(back->active_layer);
    EXPECT_EQ(*back->active_layer, got.layers.back().id);
    expect_same_pixels(raster::composite_all(doc), raster::composite_all(got), canvas, "composite");
}

TEST(SaveDocument, RefusesFoldersAndReadOnlyFilesAndChangesNothing) {
    TempFolder dir;
    const fs::path locked = dir.path / "locked.psd";
    write_file(locked, "former");
    fs::permissions(locked, fs::perms::owner_read | fs::perms::group_read);
    fs::create_directory(dir.path / "folder.psd");
    struct Case {
        fs::path target;
        const char* error;
    } cases[] = {{locked, "the file is read-only"},
                 {dir.path / "folder.psd", "the target is a folder"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target.filename().string());
        auto failed = save_document_task(sample_document(), c.target, true);
        ASSERT_TRUE(failed);
        EXPECT_EQ(*failed, c.error);
    }
    EXPECT_EQ(read_file(locked), "former");
    EXPECT_TRUE(fs::is_empty(dir.path / "folder.psd"));
    EXPECT_EQ(names_in(dir.path), (std::set<std::string>{"locked.psd", "folder.psd"}));
}

TEST(SaveDocument, WritesThroughASymbolicLinkWhichStaysALink) {
    TempFolder dir;
    fs::create_directory(dir.path / "real");
    write_file(dir.path / "real" / "photo.psd", "former");
    fs::create_symlink("real/photo.psd", dir.path / "link.psd");
    auto failed = save_document_task(sample_document(), dir.path / "link.psd", true);
    ASSERT_FALSE(failed) << *failed;
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(dir.path / "link.psd")));
    EXPECT_EQ(fs::read_symlink(dir.path / "link.psd"), "real/photo.psd");
    EXPECT_TRUE(is_psd_bytes(read_file(dir.path / "real" / "photo.psd")));
    // The backup sits beside the file the link leads to; the temporary was moved, not left.
    EXPECT_EQ(read_file(dir.path / "real" / "photo.bak.psd"), "former");
    EXPECT_EQ(names_in(dir.path), (std::set<std::string>{"real", "link.psd"}));
    EXPECT_EQ(names_in(dir.path / "real"), (std::set<std::string>{"photo.psd", "photo.bak.psd"}));
}

TEST(SaveDocument, BackupHoldsTheFormerFileOnlyWhenThereWasOne) {
    TempFolder dir;
    const fs::path photo = dir.path / "photo.psd";
    // A new file: no backup, whatever the flag says.
    ASSERT_FALSE(save_document_task(sample_document(40, 30), photo, true));
    EXPECT_EQ(names_in(dir.path), (std::set<std::string>{"photo.psd"}));
    const std::string first = read_file(photo);

    // Over an existing file: the backup is the former content, an older backup replaced.
    write_file(dir.path / "photo.bak.psd", "older backup");
    ASSERT_FALSE(save_document_task(sample_document(50, 20), photo, true));
    EXPECT_EQ(read_file(dir.path / "photo.bak.psd"), first);
    EXPECT_NE(read_file(photo), first);

    // Without the flag the backup stays as it was.
    const std::string second = read_file(photo);
    ASSERT_FALSE(save_document_task(sample_document(60, 20), photo, false));
    EXPECT_EQ(read_file(dir.path / "photo.bak.psd"), first);
    EXPECT_NE(read_file(photo), second);
}

TEST(SaveDocument, KeepsTheModeOfTheFileItReplaces) {
    TempFolder dir;
    const fs::path photo = dir.path / "photo.psd";
    write_file(photo, "former");
    ::chmod(photo.c_str(), 0640);
    ASSERT_FALSE(save_document_task(sample_document(10, 10), photo, false));
    struct stat st {};
    ASSERT_EQ(::stat(photo.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST(SaveDocument, PsbFromAWidthOf30001) {
    TempFolder dir;
    for (std::uint32_t w : {30000u, 30001u}) {
        SCOPED_TRACE(w);
        raster::Document doc = sample_document(w, 2);
        const fs::path target = dir.path / "wide.psd";
        ASSERT_FALSE(save_document_task(std::move(doc), target, false));
        const std::string b = read_file(target);
        ASSERT_TRUE(is_psd_bytes(b));
        EXPECT_EQ(int(b[5]), w > 30000 ? 2 : 1);   // the version: PSB is 2
        EXPECT_EQ(target.filename(), "wide.psd");  // the name stays as chosen
    }
}

// The events of one folder, as "create name", "from name", "to name".
std::vector<std::string> folder_events(int fd) {
    std::vector<std::string> out;
    alignas(inotify_event) char buf[8192];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n <= 0) break;
        for (char* p = buf; p < buf + n;) {
            auto* e = reinterpret_cast<inotify_event*>(p);
            std::string name = e->len ? e->name : "";
            if (e->mask & IN_CREATE) out.push_back("create " + name);
            if (e->mask & IN_MOVED_FROM) out.push_back("from " + name);
            if (e->mask & IN_MOVED_TO) out.push_back("to " + name);
            p += sizeof(inotify_event) + e->len;
        }
    }
    return out;
}

// "." + 6 letters or digits + ".tmp"
bool is_temporary_name(const std::string& n) {
    if (n.size() != 11 || n[0] != '.' || n.compare(7, 4, ".tmp") != 0) return false;
    for (std::size_t i = 1; i < 7; ++i)
        if (!std::isalnum(static_cast<unsigned char>(n[i]))) return false;
    return true;
}

TEST(SaveDocument, ATargetWithoutAFolderPutsTheTemporaryIntoTheCurrentFolder) {
    TempFolder dir;
    CurrentFolder here(dir.path);
    int fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    const bool watching =
        fd >= 0 &&
        ::inotify_add_watch(fd, dir.path.c_str(), IN_CREATE | IN_MOVED_FROM | IN_MOVED_TO) >= 0;
    if (!watching && fd >= 0) ::close(fd);
    LUMARA_SKIP_ON_MACHINE(!watching, "no folder events here");
    ASSERT_FALSE(save_document_task(sample_document(20, 20), "photo.psd", false));
    const std::vector<std::string> events = folder_events(fd);
    ::close(fd);
    ASSERT_EQ(events.size(), 3u);
    EXPECT_TRUE(is_temporary_name(events[0].substr(std::min<std::size_t>(7, events[0].size()))))
        << events[0];
    EXPECT_EQ(events[1], "from " + events[0].substr(7));
    EXPECT_EQ(events[2], "to photo.psd");
    EXPECT_TRUE(is_psd_bytes(read_file(dir.path / "photo.psd")));
}

// A tile that cannot be read back while the file is written fails the save after bytes went
// out; the temporary is deleted and the target, with its backup, is as before.
TEST(SaveDocument, ALostTileMidwayLeavesTheTargetAndNoTemporary) {
    TempFolder dir, scratch;
    const fs::path photo = dir.path / "photo.psd";
    write_file(photo, "former");
    {
        auto p = raster::TilePool::create(64 * 256 * 256 * 2, scratch.path);
        raster::Document doc = sample_document(300, 300, p);
        p->set_budget(1);  // every tile goes to the scratch file
        p->faults().read = 1;
        auto failed = save_document_task(std::move(doc), photo, true);
        ASSERT_TRUE(failed);
        EXPECT_NE(failed->find("could not be read back"), std::string::npos) << *failed;
    }
    EXPECT_EQ(read_file(photo), "former");
    EXPECT_EQ(names_in(dir.path), (std::set<std::string>{"photo.psd"}));
}

// A disk that fills up: the file size limit makes a write fail with EFBIG part way.
TEST(SaveDocument, AFullDiskLeavesTheTargetAndNoTemporary) {
    TempFolder dir;
    const fs::path photo = dir.path / "photo.psd";
    write_file(photo, "former");
    rlimit before{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
    auto old_handler = ::signal(SIGXFSZ, SIG_IGN);
    rlimit small = before;
    small.rlim_cur = 40000;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    auto failed = save_document_task(sample_document(400, 300), photo, false);
    ::setrlimit(RLIMIT_FSIZE, &before);
    ::signal(SIGXFSZ, old_handler);
    ASSERT_TRUE(failed);
    EXPECT_NE(failed->find(std::strerror(EFBIG)), std::string::npos) << *failed;
    EXPECT_EQ(read_file(photo), "former");
    EXPECT_EQ(names_in(dir.path), (std::set<std::string>{"photo.psd"}));
}

TEST(SaveDocument, AMissingFolderFailsWithTheSystemsText) {
    TempFolder dir;
    auto failed = save_document_task(sample_document(4, 4), dir.path / "gone" / "photo.psd", false);
    ASSERT_TRUE(failed);
    EXPECT_NE(failed->find(std::strerror(ENOENT)), std::string::npos) << *failed;
    EXPECT_TRUE(fs::is_empty(dir.path));
}

}  // namespace

namespace {

// Saving in place: the new file keeps the former one's owner, group and mode; a second name
// (hard link) of the former file is reported, and keeps the former content.
TEST(SaveDocument, InPlaceKeepsOwnerGroupAndModeAndReportsASplitHardLink) {
    TempFolder dir;
    const fs::path photo = dir.path / "photo.psd";
    write_file(photo, "former");
    ::chmod(photo.c_str(), 0640);
    const bool root = ::geteuid() == 0;
    const uid_t uid = root ? 65534 : ::geteuid();  // nobody:nogroup, as root can make it
    const gid_t gid = root ? 65534 : ::getegid();
    if (root) {
        ASSERT_EQ(::chown(photo.c_str(), uid, gid), 0);
    }

    auto report = corvel_app::file_tasks::save_document_file(sample_document(10, 10), photo, false);
    ASSERT_FALSE(report.failure) << report.failure->text;
    EXPECT_FALSE(report.hard_link_split);
    EXPECT_FALSE(report.ownership_lost);
    struct stat st {};
    ASSERT_EQ(::stat(photo.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(st.st_uid, uid);
    EXPECT_EQ(st.st_gid, gid);

    fs::create_hard_link(photo, dir.path / "linked.psd");
    const std::string first = read_file(photo);
    report = corvel_app::file_tasks::save_document_file(sample_document(12, 10), photo, false);
    ASSERT_FALSE(report.failure) << report.failure->text;
    EXPECT_TRUE(report.hard_link_split);
    EXPECT_EQ(read_file(dir.path / "linked.psd"), first);
    EXPECT_NE(read_file(photo), first);
}

TEST(SaveDocument, FailuresSayAtWhichStepAndWhy) {
    using Step = corvel_app::file_tasks::SaveFailure::Step;
    TempFolder dir;
    auto missing = corvel_app::file_tasks::save_document_file(sample_document(4, 4),
                                                              dir.path / "gone" / "a.psd", false);
    ASSERT_TRUE(missing.failure);
    EXPECT_EQ(missing.failure->step, Step::file);
    EXPECT_EQ(missing.failure->file.errnum, ENOENT);

    // The disk fills up while the layers are written (the size limit stands in for it).
    rlimit before{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
    auto old_handler = ::signal(SIGXFSZ, SIG_IGN);
    rlimit small = before;
    small.rlim_cur = 40000;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    auto full = corvel_app::file_tasks::save_document_file(sample_document(400, 300),
                                                           dir.path / "full.psd", false);
    ::setrlimit(RLIMIT_FSIZE, &before);
    ::signal(SIGXFSZ, old_handler);
    ASSERT_TRUE(full.failure);
    EXPECT_EQ(full.failure->step, Step::file);
    EXPECT_EQ(full.failure->file.errnum, EFBIG);
    EXPECT_TRUE(fs::is_empty(dir.path));
}

// A PSD goes to the disk as it is written: each megabyte's writeback starts behind the writer
// (and each piece of the merged image's as it is placed),
// never waited for, so that the flush at the end waits for the last piece alone; the file is
// the one the memory sink makes.
TEST(SaveDocument, APsdReachesTheDiskInPiecesAsItIsWritten) {
    constexpr std::uint64_t piece = common::FileReplacement::writeback_piece;
    TempFolder dir;
    const raster::Document doc = sample_document(1200, 900);
    const fs::path target = dir.path / "photo.psd";
    test_support::FailingDisk disk(dir.path);
    auto report = corvel_app::file_tasks::save_document_file(doc.shallow_clone(), target, false);
    ASSERT_FALSE(report.failure) << report.failure->text;
    const std::string on_disk = read_file(target);
    psd::PsdMemorySink memory;
    ASSERT_TRUE(psd::write_psd_document(doc, memory).ok());
    EXPECT_EQ(on_disk, std::string(memory.bytes().begin(), memory.bytes().end()));
    ASSERT_GT(on_disk.size(), 3 * piece);
    // The merged image's channels are placed band by band, so their starts come out of order.
    std::vector<test_support::WritebackStart> starts = disk.writeback_started();
    std::sort(starts.begin(), starts.end(),
              [](const auto& a, const auto& b) { return a.offset < b.offset; });
    std::uint64_t started = 0;
    for (const test_support::WritebackStart& w : starts) {
        EXPECT_EQ(w.offset, started) << "each byte once, none left out";
        EXPECT_EQ(w.flags, unsigned(SYNC_FILE_RANGE_WRITE)) << "a start, never a wait";
        started += w.bytes;
    }
    EXPECT_GE(started + piece, on_disk.size()) << "only the tail is left to the flush";
    EXPECT_EQ(names_in(dir.path), (std::set<std::string>{"photo.psd"}));
}

// A disk that fills up while the layers are written, a flush the disk refuses, and a save given
// up for a tile lost after the file's first megabytes were written: the target keeps its old
// content, a new one is never made, and no temporary is left. The disk's reason is the file's.
TEST(SaveDocument, AFullDiskAFailedFlushOrAnAbandonedSaveLeaveTheTargetAndNoTemporary) {
    using Step = corvel_app::file_tasks::SaveFailure::Step;
    struct Case {
        const char* name;
        bool existing;
        std::uint64_t room;
        bool broken_flush, lost_tile;
        int errnum;  // of the file's failure; 0: the picture's
    } cases[] = {
        {"disk full", true, 100'000, false, false, ENOSPC},
        {"disk full, new file", false, 100'000, false, false, ENOSPC},
        {"disk full after the first megabytes", true, 3'500'000, false, false, ENOSPC},
        {"failed flush", true, ~0ull, true, false, EIO},
        {"given up for a lost tile", true, ~0ull, false, true, 0},
        {"given up, new file", false, ~0ull, false, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder dir, scratch;
        const fs::path target = dir.path / "photo.psd";
        if (c.existing) write_file(target, "former");
        const auto p = raster::TilePool::create(raster::TilePool::unlimited - 1, scratch.path);
        raster::Document doc = sample_document(1200, 900, p);
        if (c.lost_tile) {
            // Every tile goes to the scratch file; the first read back, the writer's, fails.
            p->set_budget(1);
            p->faults().read = 1;
        }
        {
            test_support::FailingDisk disk(dir.path);
            disk.set_room(c.room);
            if (c.broken_flush) disk.break_flush();
            auto report = corvel_app::file_tasks::save_document_file(std::move(doc), target, false);
            ASSERT_TRUE(report.failure);
            if (c.errnum != 0) {
                EXPECT_EQ(report.failure->step, Step::file);
                EXPECT_EQ(report.failure->file.kind, common::FileFailure::Kind::system);
                EXPECT_EQ(report.failure->file.errnum, c.errnum) << report.failure->text;
            } else {
                EXPECT_EQ(report.failure->step, Step::picture);
                EXPECT_EQ(report.failure->picture.kind, raster::ImageWriteError::Kind::lost_pixels);
                EXPECT_GT(disk.writes().size(), 1u) << "the file was well begun";
            }
        }
        EXPECT_EQ(names_in(dir.path),
                  c.existing ? std::set<std::string>{"photo.psd"} : std::set<std::string>{});
        if (c.existing) {
            EXPECT_EQ(read_file(target), "former");
        }
    }
}

}  // namespace
