/*
 * Checks the helpers that name backup files, recognise image paths and read files under a size
 * limit. The limited readers get the most attention: they must refuse a file that is too large by
 * its stated size, one that delivers more than its size promised, and entries that are not regular
 * files. The tests build real files, pipes and links in a temporary folder and also read from
 * /proc and /dev.
 */
#include "shell/file_helpers.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <optional>

#include <gtest/gtest.h>

#include "support.h"
#include "support/ends_soon.h"
#include "support/largest_allocation.h"

namespace {
using namespace shell_test;

TEST(BackupPath, KeepsFolderAndPutsBakBeforeTheLastExtension) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"/p/photo.psd", "/p/photo.bak.psd"}, {"/p/archive.tar.gz", "/p/archive.tar.bak.gz"},
        {"/p/notes", "/p/notes.bak"},         {"/p/.profile", "/p/.profile.bak"},
        {"rel/a.png", "rel/a.bak.png"},       {"/p/odd\xff.png", "/p/odd\xEF\xBF\xBD.bak.png"},
    };
    // Just the last extension moves: archive.tar.gz becomes archive.tar.bak.gz. The leading dot of
    // .profile starts no extension, so .bak goes at the end. A byte that is not valid UTF-8 comes
    // out as the replacement character, EF BF BD.
    for (const auto& c : cases) EXPECT_EQ(shell::backup_file_path(c.in).string(), c.out) << c.in;
}

TEST(OpenableImage, ExtensionTableIgnoringAsciiCase) {
    for (const char* yes : {"A.PNG", "b.Jpeg", "c.HDR", "/x/y.psb", "z.tIfF"})
        EXPECT_TRUE(shell::is_openable_image_path(yes)) << yes;
    // A name that is nothing but ".png" has no extension, "g." has an empty one, and in
    // "d.png.txt" the last one decides.
    for (const char* no : {"d.png.txt", "e", ".png", "f.jpe", "..", "g.", "h.p\xffg"})
        EXPECT_FALSE(shell::is_openable_image_path(no)) << no;
}

TEST(ReadFileLimited, LimitIsInclusiveAndTheErrorNamesPathAndSize) {
    TempDir d;
    spit(d.path / "ten", "0123456789");
    spit(d.path / "eleven", "0123456789A");
    auto ok = shell::read_file_limited(d.path / "ten", 10);
    ASSERT_TRUE(ok.ok());
    EXPECT_EQ(std::string(ok->begin(), ok->end()), "0123456789");
    auto big = shell::read_file_limited(d.path / "eleven", 10);
    ASSERT_FALSE(big.ok());
    EXPECT_EQ(big.error().kind, shell::JournalError::Kind::OverLimit);
    EXPECT_EQ(big.error().message(),
              "over a limit: " + (d.path / "eleven").string() + " is 11 bytes");
    // Zero is a real limit, not a sign for unlimited: ten bytes are over it.
    auto empty = shell::read_file_limited(d.path / "ten", 0);
    EXPECT_FALSE(empty.ok());
}

TEST(ReadFileLimited, MissingFileIsAnIoErrorWithTheSystemText) {
    TempDir d;
    auto r = shell::read_file_limited(d.path / "none", 100);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().kind, shell::JournalError::Kind::Io);
    // The errno value is kept beside the text, so callers can tell a missing file from other
    // failures.
    EXPECT_EQ(r.error().errnum, ENOENT);
    EXPECT_NE(r.error().message().find("No such file"), std::string::npos);
}

// A file whose size says 0 and whose reads then keep delivering (the kernel's own files do): the
// reader stops after limit + 1 bytes.
TEST(ReadFileLimited, FileThatGrowsWhileReadIsRefusedAfterLimitPlusOne) {
    const fs::path grows = "/proc/self/maps";
    // These checks make sure the file is regular and reports size 0. It therefore passes both the
    // file type check and the size check, and just the count kept while reading can refuse it.
    struct stat st {};
    ASSERT_EQ(::stat(grows.c_str(), &st), 0);
    ASSERT_TRUE(S_ISREG(st.st_mode));
    ASSERT_EQ(st.st_size, 0);
    auto r = shell::read_file_limited(grows, 10);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().message(), "over a limit: " + grows.string() + " grew while read");
    // With a limit of 16 MiB the same file reads to its end, so a stated size of 0 is not taken as
    // an empty file.
    auto whole = shell::read_text_limited(grows, 1 << 24);
    ASSERT_TRUE(whole.ok()) << whole.error().message();
    // Nor is more memory taken than those limit + 1 bytes, where a growing buffer might double.
    const std::uint64_t limit = 6000;
    // The file must be longer than 6001 bytes, or the read below would end before it reaches the
    // cap.
    ASSERT_GT(whole->size(), limit + 1);
    test_support::reset_largest_allocation();
    auto capped = shell::read_file_limited(grows, limit);
    // Taken right after the read, before the checks can allocate anything themselves. A buffer
    // doubling from 4096 would show 8192 here, above the allowed 6001.
    const std::size_t largest = test_support::largest_allocation_seen;
    ASSERT_FALSE(capped.ok());
    if (test_support::allocations_measured()) {
        EXPECT_LE(largest, limit + 1);
    }
}

// What a damaged or hostile folder may hold under a store's name: none of it has an end, so each
// is refused at once, before any byte is read, and never waits for a writer.
TEST(ReadFileLimited, EntriesThatAreNotPlainFilesAreRefusedAtOnce) {
    TempDir d;
    const fs::path fifo = d.path / "pipe";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    fs::create_symlink("/dev/zero", d.path / "zero");
    fs::create_symlink(fifo, d.path / "to-pipe");
    fs::create_directory(d.path / "folder");
    for (const fs::path& p :
         {fifo, d.path / "zero", d.path / "to-pipe", d.path / "folder", fs::path("/dev/zero")}) {
        SCOPED_TRACE(p.string());
        const std::uint64_t limit = 1 << 20;
        std::optional<shell::JournalError> bytes_error, text_error;
        ASSERT_TRUE(test_support::ends_soon(
            [&] {
                // Both readers run on each entry, as either could block on a pipe or read
                // /dev/zero without end.
                auto r = shell::read_file_limited(p, limit);
                if (!r) bytes_error = r.error();
                auto t = shell::read_text_limited(p, limit);
                if (!t) text_error = t.error();
            },
            fifo));
        // Stops here if a reader succeeded, since the loop below dereferences both errors.
        ASSERT_TRUE(bytes_error && text_error);
        for (const auto& e : {*bytes_error, *text_error}) {
            EXPECT_EQ(e.kind, shell::JournalError::Kind::Io);
            // The message names the path as it was passed in, so a link is reported under its own
            // name and not its target's.
            EXPECT_EQ(e.message(), p.string() + " is not a regular file");
        }
    }
    // A link to a plain file is read as that file.
    spit(d.path / "plain", "abc");
    fs::create_symlink(d.path / "plain", d.path / "to-plain");
    // Three bytes under a limit of 3: the limit applies to the target's size and is inclusive here
    // too.
    auto linked = shell::read_text_limited(d.path / "to-plain", 3);
    ASSERT_TRUE(linked.ok());
    EXPECT_EQ(*linked, "abc");
}

}  // namespace
