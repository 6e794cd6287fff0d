#include "shell/log.h"

#include <gtest/gtest.h>

#include "support.h"

namespace {
using namespace shell_test;
using shell::LogLevel;

TEST(LogLevelFromEnv, ExactNamesIgnoringCaseElseWarn) {
    struct Case {
        const char* value;
        LogLevel level;
    } cases[] = {
        {"Debug", LogLevel::debug}, {"TRACE", LogLevel::trace}, {"error", LogLevel::error},
        {"info", LogLevel::info},   {"debug ", LogLevel::warn}, {"5", LogLevel::warn},
        {"off", LogLevel::warn},    {"", LogLevel::warn},       {nullptr, LogLevel::warn},
    };
    for (const auto& c : cases)
        EXPECT_EQ(shell::log_level_from_env(c.value), c.level) << (c.value ? c.value : "(unset)");
}

shell::LoggerOptions file_only(const fs::path& folder, LogLevel level) {
    shell::LoggerOptions o;
    o.max_level = level;
    o.logs_folder = folder;
    o.to_stderr = false;
    return o;
}

TEST(AppLogger, LinesCarryLocalTimeLevelAndTarget) {
    TempDir d;
    {
        shell::AppLogger log(file_only(d.path / "logs", LogLevel::debug));
        log.log(LogLevel::error, "shell::run", "startup failed");
        log.log(LogLevel::debug, "shell::update", "checking");
        log.log(LogLevel::trace, "shell::update", "dropped by level");
    }
    std::string text = slurp(d.path / "logs" / "app.log");
    // "YYYY-MM-DD HH:MM:SS " then the line.
    auto stamped = [](const std::string& l, const std::string& rest) {
        if (l.size() != 20 + rest.size() || l.substr(20) != rest) return false;
        const std::string shape = "dddd-dd-dd dd:dd:dd ";
        for (std::size_t i = 0; i < shape.size(); ++i)
            if (shape[i] == 'd' ? !std::isdigit((unsigned char)l[i]) : l[i] != shape[i])
                return false;
        return true;
    };
    auto nl = text.find('\n');
    ASSERT_NE(nl, std::string::npos);
    EXPECT_TRUE(stamped(text.substr(0, nl), "[ERROR shell::run] startup failed")) << text;
    EXPECT_TRUE(
        stamped(text.substr(nl + 1, text.size() - nl - 2), "[DEBUG shell::update] checking"))
        << text;
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2);
    EXPECT_EQ(mode_of(d.path / "logs"), 0700u);
}

TEST(AppLogger, HttpClientChatterIsDroppedAtDebugOnly) {
    TempDir d;
    shell::AppLogger log(file_only(d.path, LogLevel::trace));
    EXPECT_FALSE(log.enabled(LogLevel::debug, "http"));
    EXPECT_FALSE(log.enabled(LogLevel::trace, "curl::proto"));
    EXPECT_TRUE(log.enabled(LogLevel::info, "http"));
    EXPECT_TRUE(log.enabled(LogLevel::debug, "shell::update"));
    EXPECT_TRUE(log.enabled(LogLevel::debug, "httpish"));
}

TEST(AppLogger, RotatesOnlyAboveOneMebibyteAtStart) {
    for (std::size_t size : {std::size_t(1048577), std::size_t(1048576)}) {
        TempDir d;
        spit(d.path / "app.log", std::string(size, 'a'));
        spit(d.path / "app.1.log", "older generation");
        {
            shell::AppLogger log(file_only(d.path, LogLevel::warn));
            log.log(LogLevel::warn, "t", "new");
        }
        if (size > 1048576) {
            EXPECT_EQ(fs::file_size(d.path / "app.1.log"), size);
            EXPECT_LT(fs::file_size(d.path / "app.log"), 100u);
        } else {
            EXPECT_EQ(slurp(d.path / "app.1.log"), "older generation");
            EXPECT_GT(fs::file_size(d.path / "app.log"), size);
        }
    }
}

TEST(AppLogger, OneRunStopsAppendingAtItsLimitWithOneNote) {
    TempDir d;
    auto o = file_only(d.path, LogLevel::info);
    o.run_limit = 4096;
    {
        shell::AppLogger log(o);
        for (int i = 0; i < 1000; ++i) log.log(LogLevel::info, "loop", std::string(50, 'x'));
    }
    std::string text = slurp(d.path / "app.log");
    EXPECT_LE(text.size(), 4096u);
    EXPECT_GT(text.size(), 3000u);
    EXPECT_NE(text.find("reached its size limit"), std::string::npos);
    EXPECT_EQ(text.back(), '\n');
}

TEST(AppLogger, UnusableLogsFolderStillLogsWithoutAFile) {
    TempDir d;
    spit(d.path / "logs", "a file where the folder should be");
    shell::AppLogger log(file_only(d.path / "logs", LogLevel::warn));
    EXPECT_FALSE(log.has_file());
    log.log(LogLevel::error, "t", "goes nowhere but does not fail");
}

}  // namespace

// Records of other modules go through the common seam; the installed logger is its sink, so they
// land in "app.log" in the shell's own form.
TEST(InstallLogger, BecomesTheSinkOfTheCommonSeam) {
    TempDir d;
    shell::install_logger(file_only(d.path / "logs", LogLevel::info));
    common::log_info("text_engine", "from the text engine");
    common::log_debug("text_engine", "dropped by level");
    shell::log_flush();
    const std::string text = slurp(d.path / "logs" / "app.log");
    ASSERT_GE(text.size(), 20u) << text;
    EXPECT_EQ(text.substr(20), "[INFO text_engine] from the text engine\n");
}
