/*
 * Checks where the models folder lies, how a program's catalogue is named and read, and what
 * housekeeping deletes. The housekeeping tests build a folder with files of chosen ages, run the
 * clean-up once with a fixed time and then look at what is left. A version folder survives when
 * the program's own catalogue or a readable, young enough catalogue of another program lists it,
 * so most cases pair one catalogue file with one version number.
 */
#include "models/folder.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cstdlib>

#include "helpers.h"
#include "shell/app_record.h"

namespace folder_test {

using namespace test_models;
using std::chrono::seconds;

namespace {

// Sets an environment variable for one scope, or removes it when the value is null, and puts the
// earlier state back at the end. A variable that wasn't set before is removed again, not left
// empty.
struct EnvGuard {
    std::string name;
    std::optional<std::string> old;
    EnvGuard(const char* n, const char* v) : name(n) {
        // The value is copied before the change below, because the pointer from getenv may not
        // outlive it.
        if (const char* o = std::getenv(n)) old = o;
        if (v)
            setenv(n, v, 1);
        else
            unsetenv(n);
    }
    ~EnvGuard() {
        if (old)
            setenv(name.c_str(), old->c_str(), 1);
        else
            unsetenv(name.c_str());
    }
};

// Has no files: the catalogue text needs only the name and version.
models::Model named(const std::string& name, const std::string& version) {
    models::Model m;
    m.id = name;
    m.name = name;
    m.version = version;
    return m;
}

}  // namespace

TEST(ModelsFolder, PlaceFollowsTheIdentityAndTheDataHome) {
    {
        EnvGuard data("XDG_DATA_HOME", "/data");
        // The last part of the identity is replaced by "models", so programs with the same prefix
        // share one folder. An identity without a dot has no part to replace and gets the ending
        // added.
        EXPECT_EQ(models::model_store_dir("com.orvane.corvel"),
                  fs::path("/data/com.orvane.models"));
        EXPECT_EQ(models::model_store_dir("corvel"), fs::path("/data/corvel.models"));
        EXPECT_EQ(models::model_store_dir("a.b.c.d"), fs::path("/data/a.b.c.models"));
    }
    {
        // A relative data home is ignored and the place under HOME is used instead.
        EnvGuard data("XDG_DATA_HOME", "relative/not/used");
        EnvGuard home("HOME", "/home/u");
        EXPECT_EQ(models::model_store_dir("com.orvane.corvel"),
                  fs::path("/home/u/.local/share/com.orvane.models"));
    }
    {
        // With neither variable set there is no place at all, and the result is empty instead of a
        // guessed path.
        EnvGuard data("XDG_DATA_HOME", nullptr);
        EnvGuard home("HOME", nullptr);
        EXPECT_FALSE(models::model_store_dir("com.orvane.corvel"));
    }
}

TEST(ModelsFolder, CatalogueFileStemAndText) {
    EXPECT_EQ(models::catalogue_file_stem("com.orvane.corvel"), "com.orvane.corvel");
    // Each character outside the allowed set becomes one underscore, counted by character and not
    // by byte: "ü" takes two bytes but gives a single "_".
    EXPECT_EQ(models::catalogue_file_stem("my app_1.ünï"), "my_app_1._n_");
    EXPECT_EQ(models::catalogue_file_stem(std::string(200, 'x')), std::string(96, 'x'));
    // The limit is 96 characters after the replacement: 95 letters leave room for one of the two
    // underscores.
    EXPECT_EQ(models::catalogue_file_stem(std::string(95, 'x') + "éé"), std::string(95, 'x') + "_");
    EXPECT_EQ(models::catalogue_text({named("a", "1"), named("b", "2")}), "a/1\nb/2\n");
    EXPECT_EQ(models::catalogue_text({}), "");
    using V = std::vector<std::string>;
    EXPECT_EQ(models::catalogue_lines(""), V{});
    // A carriage return before the line break is dropped, and the last line needs no line break.
    EXPECT_EQ(models::catalogue_lines("a/1\r\nb/2"), (V{"a/1", "b/2"}));
    // The final line break ends a line and doesn't open another, so two in a row give one empty
    // line, not two.
    EXPECT_EQ(models::catalogue_lines("a/1\n\n"), (V{"a/1", ""}));
}

// One folder with a fixed "now" and files dated relative to it, checked after one run.
class Housekeeping : public ::testing::Test {
  protected:
    TempDir dir;
    fs::path folder = dir.path / "com.orvane.models";
    // Passed to housekeeping as the current time, so ages are exact to the second and don't depend
    // on how long the test runs.
    std::chrono::system_clock::time_point now =
        std::chrono::system_clock::time_point(seconds(1'800'000'000));
    std::vector<models::Model> catalogue = {named("net", "2"), named("aux", "1")};

    // The time is set after writing, since writing would change it. A negative age gives a time in
    // the future.
    fs::path catalogue_file(const std::string& stem, const std::string& text, seconds age) {
        fs::path p = folder / ".catalogues" / (stem + ".txt");
        write_file(p, text);
        set_mtime(p, now - age);
        return p;
    }
    fs::path partial_file(const std::string& name, seconds age) {
        fs::path p = folder / ".partial" / name;
        write_file(p, "x");
        set_mtime(p, now - age);
        return p;
    }
    // Puts a file inside, so removing a version means removing a folder that isn't empty.
    fs::path version(const std::string& model, const std::string& v) {
        fs::path p = folder / model / v;
        write_file(p / "weights.bin", "w");
        return p;
    }
    void run() { models::models_folder_housekeeping(folder, "com.orvane.corvel", catalogue, now); }
};

TEST_F(Housekeeping, FirstRunWritesOwnCatalogue) {
    run();
    EXPECT_EQ(read_file(folder / ".catalogues" / "com.orvane.corvel.txt"), "net/2\naux/1\n");
}

TEST_F(Housekeeping, CatalogueAgesDecideWhatProtectsAVersion) {
    const seconds limit = models::catalogue_max_age;
    // Each catalogue lists a version number no other one lists, so whether that folder survives
    // tells whether this one file was read.
    auto at_limit = catalogue_file("at-limit", "net/10\n", limit);
    auto past_limit = catalogue_file("past-limit", "net/11\n", limit + seconds(1));
    auto future = catalogue_file("future", "net/12\r\n", -seconds(3600));
    auto ten_days = catalogue_file("ten-days", "net/13", seconds(10 * 86400));
    // "net/14" and its line break are 7 bytes, so the filler brings the file to exactly 65536
    // bytes; the next one is a single byte longer.
    auto big = catalogue_file("big", "net/14\n" + std::string(65536 - 7, '#'), seconds(0));
    auto too_big = catalogue_file("too-big", "net/15\n" + std::string(65537 - 7, '#'), seconds(0));
    auto not_utf8 = catalogue_file("bad", "net/16\n\xff\n", seconds(0));
    auto old_folder = folder / ".catalogues" / "old-folder";
    fs::create_directories(old_folder);
    // Dated last, and older than the limit, so its age alone would be enough to remove it if it
    // were a file.
    set_mtime(old_folder, now - limit - seconds(5));
    for (int v = 1; v <= 17; ++v) version("net", std::to_string(v));
    write_file(folder / "net" / "notes.txt", "kept");
    version("other", "1");

    run();

    auto kept = [&](int v) { return fs::exists(folder / "net" / std::to_string(v)); };
    EXPECT_FALSE(kept(1));
    EXPECT_TRUE(kept(2)) << "our own catalogue lists it";
    EXPECT_TRUE(kept(10)) << "exactly 120 days is still young";
    EXPECT_FALSE(kept(11));
    EXPECT_FALSE(fs::exists(past_limit));
    EXPECT_TRUE(fs::exists(at_limit));
    EXPECT_TRUE(kept(12)) << "a time in the future cannot be told and the file is read";
    EXPECT_TRUE(kept(13));
    EXPECT_TRUE(kept(14)) << "65536 bytes are read";
    EXPECT_FALSE(kept(15)) << "65537 bytes are not";
    EXPECT_TRUE(fs::exists(too_big));
    EXPECT_FALSE(kept(16)) << "a file that is not UTF-8 protects nothing";
    EXPECT_TRUE(fs::exists(not_utf8));
    EXPECT_TRUE(fs::exists(old_folder)) << "an old folder among the catalogues stays";
    EXPECT_EQ(read_file(folder / "net" / "notes.txt"), "kept");
    EXPECT_TRUE(fs::exists(folder / "other" / "1"))
        << "names the catalogue does not know are not looked at";
    EXPECT_TRUE(fs::exists(folder / "net")) << "the name folder stays";
}

TEST_F(Housekeeping, LeftoverDownloadsOlderThanADayGo) {
    // The limit itself still counts as young; one second more and the file goes.
    auto young = partial_file("a.1.part", models::partial_max_age);
    auto old = partial_file("b.1.part", models::partial_max_age + seconds(1));
    auto future = partial_file("c.1.part", -seconds(10));
    run();
    EXPECT_TRUE(fs::exists(young));
    EXPECT_FALSE(fs::exists(old));
    EXPECT_TRUE(fs::exists(future));
}

TEST_F(Housekeeping, LinksAreNeitherFollowedNorRemoved) {
    TempDir outside;
    write_file(outside.path / "precious" / "data", "keep me");
    write_file(outside.path / "old.txt", "net/7\n");
    // The target is as old as the link will be, so its list couldn't protect net/7 even if it were
    // read through the link.
    set_mtime(outside.path / "old.txt", now - seconds(200 * 86400));
    version("net", "7");
    fs::create_directories(folder / "net");
    // A version entry that is a link to a folder elsewhere, an old link among the catalogues
    // pointing at an old file, and an old link among the partial downloads.
    fs::create_directory_symlink(outside.path / "precious", folder / "net" / "9");
    fs::create_directories(folder / ".catalogues");
    fs::create_symlink(outside.path / "old.txt", folder / ".catalogues" / "link.txt");
    // Dates the link itself and not its target, which makes it old enough to be deleted if links
    // were treated like files.
    set_mtime(folder / ".catalogues" / "link.txt", now - seconds(200 * 86400));
    fs::create_directories(folder / ".partial");
    fs::create_symlink(outside.path / "old.txt", folder / ".partial" / "x.part");
    set_mtime(folder / ".partial" / "x.part", now - seconds(200 * 86400));
    // A version folder holding a link to outside: the link goes, its target stays.
    fs::create_directory_symlink(outside.path / "precious", folder / "net" / "7" / "inner");

    run();

    EXPECT_EQ(read_file(outside.path / "precious" / "data"), "keep me");
    EXPECT_TRUE(fs::exists(outside.path / "old.txt"));
    EXPECT_TRUE(fs::is_symlink(folder / "net" / "9"));
    EXPECT_TRUE(fs::is_symlink(folder / ".catalogues" / "link.txt"));
    EXPECT_TRUE(fs::is_symlink(folder / ".partial" / "x.part"));
    EXPECT_FALSE(fs::exists(folder / "net" / "7")) << "a link's old target lists nothing";
}

// Opening a pipe for reading normally blocks until a writer appears, and none ever does here. That
// net/1 is gone shows the run went past the pipe and finished its work.
TEST_F(Housekeeping, AFifoAmongTheCataloguesDoesNotHang) {
    fs::create_directories(folder / ".catalogues");
    ASSERT_EQ(::mkfifo((folder / ".catalogues" / "pipe.txt").c_str(), 0600), 0);
    version("net", "1");
    run();
    EXPECT_FALSE(fs::exists(folder / "net" / "1"));
}

TEST(ModelsFolder, ThisProgramsFolderAndHousekeeping) {
    TempDir d;
    // Keeps the run out of the user's real data folder. Declared after the temporary folder, so
    // the variable is restored before that folder is removed.
    EnvGuard data("XDG_DATA_HOME", d.path.c_str());
    // The calls without arguments below take the identity from this record, so it has to be set
    // first.
    shell::set_app(shell::lumara_app_record());
    const auto folder = models::model_store_dir();
    ASSERT_TRUE(folder);
    EXPECT_EQ(*folder, d.path / "com.orvane.models");
    models::models_folder_housekeeping();
    EXPECT_EQ(read_file(*folder / ".catalogues" / "com.orvane.corvel.txt"),
              models::catalogue_text(models::model_catalogue().models));
}

}  // namespace folder_test
