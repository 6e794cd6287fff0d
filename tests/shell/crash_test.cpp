/*
 * Checks the report a dying process leaves in last-panic.txt: a version line, a scrambled source
 * location and a message. Each death test installs the crash hook in a child process and ends it
 * by a fatal call, an uncaught exception or a missing app record. The parent then reads the file
 * back from the folder both share and unscrambles the location.
 */
#include "shell/crash.h"

#include <sstream>
#include <stdexcept>
#include <thread>

#include <gtest/gtest.h>

#include "common/version.h"
#include "shell/app_record.h"
#include "support.h"

namespace {
using namespace shell_test;

// Computed independently (a few lines of Python over the same xorshift64* definition).
TEST(PanicScramble, MatchesTheReferenceAndReadsBack) {
    // Each byte becomes two hex digits, so these 13 characters give 26; text that is not hex is
    // refused on the way back.
    EXPECT_EQ(shell::scramble_location("main.cpp:12:5"), "ca063af58433842a28973f2810");
    EXPECT_EQ(shell::scramble_location(""), "");
    EXPECT_EQ(shell::unscramble_location("ca063af58433842a28973f2810"), "main.cpp:12:5");
    EXPECT_FALSE(shell::unscramble_location("zz").has_value());
}

// Captured once, so the line and column given to fatal are the same ones the test later builds its
// expected location from.
constexpr shell::SourceLocation fatal_site = shell::SourceLocation::current();
[[noreturn]] void die_with_known_line() {
    shell::fatal("the current step is never spilled", fatal_site);
}

struct Report {
    std::string version_line, location, message;
};

// Reads the lines in the order they are written. A location that cannot be decoded turns into
// "(bad hex)", so a failed check shows it plainly.
Report read_report(const fs::path& p) {
    std::istringstream in(slurp(p));
    Report r;
    std::getline(in, r.version_line);
    std::string hex;
    std::getline(in, hex);
    r.location = shell::unscramble_location(hex).value_or("(bad hex)");
    std::getline(in, r.message);
    return r;
}

// Death tests run their statement in a freshly started copy of this program, which must
// find the parent's folder: it is handed over in the environment.
class CrashReport : public ::testing::Test {
  protected:
    // Runs in the parent and again in the child. The parent makes the folder and exports its path;
    // the child finds the variable, uses that folder and leaves dir empty, so it never owns or
    // removes what the parent still has to read.
    void SetUp() override {
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        if (const char* inherited = ::getenv("LUMARA_CRASH_TEST_DIR")) {
            folder = inherited;
        } else {
            dir.emplace();
            folder = dir->path;
            ::setenv("LUMARA_CRASH_TEST_DIR", folder.c_str(), 1);
        }
    }
    // Without this the next test in the same process would take the finished test's folder for an
    // inherited one.
    void TearDown() override { ::unsetenv("LUMARA_CRASH_TEST_DIR"); }
    std::optional<TempDir> dir;
    fs::path folder;
    fs::path data() const { return folder / "data" / "com.orvane.corvel"; }
};

TEST_F(CrashReport, FatalWritesThreeLinesIntoAFreshDataFolder) {
    // The old report has four lines, so the count of three newlines below shows it was replaced,
    // not appended to or partly overwritten.
    spit(data() / "last-panic.txt", "an older report that is replaced\nx\ny\nz\n");
    EXPECT_DEATH(
        {
            shell::install_crash_hook(data());
            die_with_known_line();
        },
        "");
    Report r = read_report(data() / "last-panic.txt");
    const std::string version = std::string(common::program_version) + " ";
    EXPECT_EQ(r.version_line.substr(0, version.size()), version);
    // A positive number follows the version and one space; stol throws if no number is there.
    EXPECT_GT(std::stol(r.version_line.substr(version.size())), 0);
    EXPECT_EQ(r.location, "crash_test.cpp:" + std::to_string(fatal_site.line) + ":" +
                              std::to_string(fatal_site.column))
        << r.location;
    EXPECT_EQ(r.message, "the current step is never spilled");
    std::string text = slurp(data() / "last-panic.txt");
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 3);
    // The report is the folder's single entry, so no helper file stays beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(data()), fs::directory_iterator()), 1);
}

TEST_F(CrashReport, UncaughtExceptionOnAnotherThreadReportsItsText) {
    EXPECT_DEATH(
        {
            shell::install_crash_hook(data());
            std::thread([] { throw std::runtime_error("worker gave up"); }).join();
        },
        "");
    Report r = read_report(data() / "last-panic.txt");
    EXPECT_EQ(r.location, "");
    EXPECT_EQ(r.message, "worker gave up");
}

// A thrown int carries no text, so a fixed message takes its place.
TEST_F(CrashReport, NonTextPayloadIsNamedSo) {
    EXPECT_DEATH(
        {
            shell::install_crash_hook(data());
            std::thread([] { throw 42; }).join();
        },
        "");
    EXPECT_EQ(read_report(data() / "last-panic.txt").message, "non-string panic payload");
}

// The child starts afresh and runs this test alone, so a record set by another test in the parent
// cannot hide the failure.
TEST_F(CrashReport, AskingForTheAppBeforeItIsSetIsFatal) {
    EXPECT_DEATH(
        {
            shell::install_crash_hook(data());
            (void)shell::app();
        },
        "");
    EXPECT_EQ(read_report(data() / "last-panic.txt").message,
              "shell::set_app runs before anything asks for the app");
}

}  // namespace
