#include "shell/file_helpers.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>

#include <thread>

#include <gtest/gtest.h>

#include "support.h"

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
    for (const auto& c : cases) EXPECT_EQ(shell::backup_file_path(c.in).string(), c.out) << c.in;
}

TEST(OpenableImage, ExtensionTableIgnoringAsciiCase) {
    for (const char* yes : {"A.PNG", "b.Jpeg", "c.HDR", "/x/y.psb", "z.tIfF"})
        EXPECT_TRUE(shell::is_openable_image_path(yes)) << yes;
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
    auto empty = shell::read_file_limited(d.path / "ten", 0);
    EXPECT_FALSE(empty.ok());
}

TEST(ReadFileLimited, MissingFileIsAnIoErrorWithTheSystemText) {
    TempDir d;
    auto r = shell::read_file_limited(d.path / "none", 100);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().kind, shell::JournalError::Kind::Io);
    EXPECT_EQ(r.error().errnum, ENOENT);
    EXPECT_NE(r.error().message().find("No such file"), std::string::npos);
}

// A pipe reports size 0 and then keeps delivering: the reader must stop after limit + 1 bytes.
TEST(ReadFileLimited, FileThatGrowsWhileReadIsRefusedAfterLimitPlusOne) {
    TempDir d;
    auto fifo = d.path / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    ::signal(SIGPIPE, SIG_IGN);
    std::thread writer([&] {
        int fd = ::open(fifo.c_str(), O_WRONLY);
        std::string chunk(1 << 16, 'x');
        for (int i = 0; i < 64; ++i)
            if (::write(fd, chunk.data(), chunk.size()) < 0) break;
        ::close(fd);
    });
    auto r = shell::read_file_limited(fifo, 10);
    writer.join();
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().message(), "over a limit: " + fifo.string() + " grew while read");
}

}  // namespace
