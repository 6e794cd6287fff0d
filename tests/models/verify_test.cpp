/*
 * Checks model files on disk against their manifest and checks the deletion of model folders. A
 * file that passed is remembered by path and checksum for the life of the process, and later
 * checks trust that record instead of hashing again. Deleting a model folder also drops the
 * records beneath it, so files put back there are hashed afresh. The tests work mostly in
 * temporary folders of their own, which keeps one test's records from answering for another's
 * files.
 */
#include "models/verify.h"

#include <cstdio>
#include <functional>

#include <gtest/gtest.h>

#include "helpers.h"
#include "support/oracle.h"

namespace verify_test {

using namespace test_models;
using models::ModelErrorKind;

namespace {
const std::string bytes_a = "first model file";
const std::string bytes_b = "second model file, longer";
}  // namespace

TEST(VerifyModelFiles, IntactModelGivesPathsInManifestOrderAndHashesOnce) {
    TempDir d;
    // Listed b before a, so a result sorted by name would fail the order checks below.
    auto m = make_model("subject", "net", "1", {{"b.onnx", bytes_b}, {"a.onnx", bytes_a}});
    install(d.path, m, {{"b.onnx", bytes_b}, {"a.onnx", bytes_a}});
    auto paths = models::verify_model_files(d.path, m);
    ASSERT_TRUE(paths.ok()) << paths.error().display();
    ASSERT_EQ(paths->size(), 2u);
    EXPECT_EQ((*paths)[0], d.path / "net" / "1" / "b.onnx");
    EXPECT_EQ((*paths)[1], d.path / "net" / "1" / "a.onnx");

    // Same length, one byte changed: a second check in this process does not hash again.
    std::string changed = bytes_a;
    // Flipping the lowest bit turns 'f' into 'g' and keeps the length, so only a new hash could
    // notice the change.
    changed[0] ^= 1;
    write_file(d.path / "net" / "1" / "a.onnx", changed);
    EXPECT_TRUE(models::verify_model_files(d.path, m).ok());
    // After the folder was deleted and the file came back, it is hashed again.
    ASSERT_TRUE(models::delete_model_folder(d.path, "net").ok());
    // The manifest is unchanged but a.onnx now has the altered byte, which surfaces because the
    // deletion dropped its record.
    install(d.path, m, {{"b.onnx", bytes_b}, {"a.onnx", changed}});
    auto again = models::verify_model_files(d.path, m);
    ASSERT_FALSE(again.ok());
    EXPECT_EQ(again.error(), models::ModelError::damaged("a.onnx"));
}

TEST(VerifyModelFiles, FailuresNameTheirCause) {
    TempDir d;
    auto m = make_model("subject", "net", "1", {{"a.onnx", bytes_a}});
    auto fp = d.path / "net" / "1" / "a.onnx";
    // The whole error is compared, name included: not_installed carries the model's id, damaged
    // the file's name.
    struct Case {
        const char* what;
        std::function<void()> arrange;
        models::ModelError expected;
    } cases[] = {
        {"missing", [] {}, models::ModelError::not_installed("subject")},
        {"one byte short", [&] { write_file(fp, bytes_a.substr(1)); },
         models::ModelError::not_installed("subject")},
        {"a folder", [&] { fs::create_directories(fp); },
         models::ModelError::not_installed("subject")},
        {"a link to the right file",
         [&] {
             // The target holds the right bytes, so only the link itself can be the reason for the
             // refusal.
             write_file(d.path / "elsewhere", bytes_a);
             fs::create_directories(fp.parent_path());
             fs::create_symlink(d.path / "elsewhere", fp);
         },
         models::ModelError::not_installed("subject")},
        {"changed byte",
         [&] {
             // The last 'e' becomes 'd' at the same length, so the file gets past the size check
             // and fails on its hash.
             std::string s = bytes_a;
             s.back() ^= 1;
             write_file(fp, s);
         },
         models::ModelError::damaged("a.onnx")},
    };
    for (auto& c : cases) {
        std::error_code ec;
        // Each case starts without the model folder, so nothing from the case before can decide
        // its result.
        fs::remove_all(d.path / "net", ec);
        c.arrange();
        auto r = models::verify_model_files(d.path, m);
        ASSERT_FALSE(r.ok()) << c.what;
        EXPECT_EQ(r.error(), c.expected) << c.what;
    }

    // The file is intact here and only the manifest's checksum is in upper case: the comparison is
    // case-sensitive.
    auto upper = m;
    upper.files[0].sha256 = sha256_hex(bytes_a);
    for (char& ch : upper.files[0].sha256) ch = char(std::toupper(ch));
    fs::remove_all(d.path / "net");
    install(d.path, m, {{"a.onnx", bytes_a}});
    auto r = models::verify_model_files(d.path, upper);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().kind(), ModelErrorKind::Damaged);

    auto elsewhere = m;
    elsewhere.files[0].platform = "windows-x86_64";
    // The folder does not exist either, yet the platform error wins, so the platform is judged
    // before files are looked for.
    auto r2 = models::verify_model_files(d.path / "does-not-exist", elsewhere);
    ASSERT_FALSE(r2.ok());
    EXPECT_EQ(r2.error(), models::ModelError::not_for_this_computer("subject"));
}

TEST(VerifyModelFiles, UnreadableFileIsAnIoError) {
    LUMARA_SKIP_ON_MACHINE(::geteuid() == 0, "root reads every file");
    TempDir d;
    auto m = make_model("subject", "net", "1", {{"a.onnx", bytes_a}});
    install(d.path, m, {{"a.onnx", bytes_a}});
    // Type and size stay visible through the folder; only opening the file fails. That gives an
    // I/O error instead of "not installed".
    fs::permissions(d.path / "net" / "1" / "a.onnx", fs::perms::none);
    auto r = models::verify_model_files(d.path, m);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().kind(), ModelErrorKind::Io);
}

TEST(DeleteModelFolder, RemovesTheTreePrunesTheRecordAndFollowsNoLink) {
    TempDir d;
    TempDir outside;
    write_file(outside.path / "keep", "keep");
    auto m = make_model("subject", "net", "1", {{"a.onnx", bytes_a}});
    install(d.path, m, {{"a.onnx", bytes_a}});
    fs::create_directory_symlink(outside.path, d.path / "net" / "1" / "link");
    models::remember_verified_file(d.path / "net" / "1" / "a.onnx", "x");
    // "netz" starts with "net", so a plain string prefix match would wrongly drop this record too.
    models::remember_verified_file(d.path / "netz" / "1" / "a.onnx", "x");
    ASSERT_TRUE(models::delete_model_folder(d.path, "net").ok());
    EXPECT_FALSE(fs::exists(d.path / "net"));
    EXPECT_EQ(read_file(outside.path / "keep"), "keep");
    EXPECT_FALSE(models::is_verified_file(d.path / "net" / "1" / "a.onnx", "x"));
    EXPECT_TRUE(models::is_verified_file(d.path / "netz" / "1" / "a.onnx", "x"))
        << "only whole components match";

    // A folder that is not there: success, and the record is pruned all the same.
    models::remember_verified_file(d.path / "gone" / "1" / "f", "y");
    EXPECT_TRUE(models::delete_model_folder(d.path, "gone").ok());
    EXPECT_FALSE(models::is_verified_file(d.path / "gone" / "1" / "f", "y"));

    // Names that would reach outside the models folder are refused.
    for (const char* bad : {"", ".", "..", "a/b"}) {
        // "inner" is never created; ".." from it would name the temporary folder itself, which the
        // last check finds still there.
        auto r = models::delete_model_folder(d.path / "inner", bad);
        ASSERT_FALSE(r.ok()) << bad;
        EXPECT_EQ(r.error().kind(), ModelErrorKind::Io);
    }
    EXPECT_TRUE(fs::exists(d.path));
}

TEST(VerifiedFiles, PathsCompareComponentByComponent) {
    // Doubled slashes and "." parts vanish before the comparison, while the checksum must match
    // exactly, case included.
    models::remember_verified_file("/m//net/./1/a", "s");
    EXPECT_TRUE(models::is_verified_file("/m/net/1/a", "s"));
    EXPECT_FALSE(models::is_verified_file("/m/net/1/a", "S"));
    models::remember_verified_file("/m/net/1/a", "s");  // an equal pair changes nothing
    ASSERT_TRUE(models::delete_model_folder("/nonexistent-lumara-root", "x").ok());
    EXPECT_TRUE(models::is_verified_file("/m/net/1/a", "s"));
}

TEST(VerifyModelFiles, HashMatchesAnIndependentDigestAndReadFailuresAreReported) {
    TempDir d;
    // Larger than the 1 MiB read buffer, so the digest spans several reads.
    std::string big(3 * (1 << 20) + 17, '\0');
    // The pattern repeats every 251 bytes, which does not divide 1 MiB, so each full read starts
    // at another point of it and a repeated or swapped block would change the digest.
    for (std::size_t i = 0; i < big.size(); ++i) big[i] = char(i * 131 % 251);
    write_file(d.path / "big", big);
    int fd = ::open((d.path / "big").c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    auto digest = models::sha256_of_fd(fd);
    ::close(fd);
    ASSERT_TRUE(digest.ok());
    // coreutils' sha256sum as the independent oracle.
    std::string oracle;
    if (FILE* p = ::popen(("sha256sum '" + (d.path / "big").string() + "'").c_str(), "r")) {
        char line[128] = {};
        // The digest is the first 64 characters of the line. If the tool gives no output, the
        // string stays empty and the size check fails.
        if (std::fgets(line, sizeof line, p)) oracle.assign(line, 64);
        ::pclose(p);
    }
    ASSERT_EQ(oracle.size(), 64u);
    EXPECT_EQ(*digest, oracle);

    // Linux lets a directory be opened for reading but refuses read() on it, an easy way to get a
    // read error.
    int dir_fd = ::open(d.path.c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(dir_fd, 0);
    auto failed = models::sha256_of_fd(dir_fd);
    ::close(dir_fd);
    ASSERT_FALSE(failed.ok());
    EXPECT_EQ(failed.error(), "Is a directory");
}

}  // namespace verify_test
