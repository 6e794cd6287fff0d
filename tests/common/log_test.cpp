// The process-wide log seam: standard error until a sink is installed, then every record goes to
// the sink, whichever thread records it and even while another thread replaces the sink.
#include "common/log.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "common/log_line.h"

namespace {

using common::LogLevel;

TEST(LogSeam, WithoutASinkWarningsAndErrorsGoToStandardError) {
    // set_log_sink returns the sink it replaces, so an empty return shows that none was there. The
    // tests below put the empty sink back, which keeps this true in whatever order they run.
    ASSERT_FALSE(common::set_log_sink({}));  // nothing was installed in this process
    ::testing::internal::CaptureStderr();
    common::log_error("text_engine", "the font service listed no fonts");
    common::log_warn("models::store", "no model");
    common::log_info("doc::jobs", "dropped");
    common::log_debug("doc::jobs", "dropped");
    common::log_trace("doc::jobs", "dropped");
    // The exact match also proves that info, debug and trace wrote nothing.
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "[ERROR text_engine] the font service listed no fonts\n"
              "[WARN models::store] no model\n");
}

TEST(LogSeam, AnInstalledSinkGetsEveryLevelAndHandsBackThePreviousOne) {
    std::vector<std::string> a, b;
    // Builds a sink that holds a reference to the vector, so the vector has to outlive the time
    // the sink is installed.
    auto into = [](std::vector<std::string>& out) {
        return [&out](LogLevel level, std::string_view target, std::string_view message) {
            out.push_back(std::string(common::log_level_name(level)) + " " + std::string(target) +
                          " " + std::string(message));
        };
    };
    EXPECT_FALSE(common::set_log_sink(into(a)));
    for (LogLevel l :
         {LogLevel::error, LogLevel::warn, LogLevel::info, LogLevel::debug, LogLevel::trace})
        common::log(l, "t", "m");
    common::LogSink previous = common::set_log_sink(into(b));
    ASSERT_TRUE(previous);
    common::log_info("u", "to b");
    // The sink handed back still works on its own: this record lands in a although b's sink is the
    // installed one.
    previous(LogLevel::warn, "v", "straight to a");
    EXPECT_EQ(a, (std::vector<std::string>{"ERROR t m", "WARN t m", "INFO t m", "DEBUG t m",
                                           "TRACE t m", "WARN v straight to a"}));
    EXPECT_EQ(b, std::vector<std::string>{"INFO u to b"});

    // Also needed for cleanup, as the installed sink refers to b, which dies with this test.
    common::set_log_sink({});  // standard error again
    ::testing::internal::CaptureStderr();
    common::log_warn("w", "back on stderr");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "[WARN w] back on stderr\n");
    // Still 1, so the warning did not reach the replaced sink as well.
    EXPECT_EQ(b.size(), 1u);
}

TEST(LogSeam, RecordsFromManyThreadsEachReachOneSinkWhileSinksAreSwapped) {
    // constexpr lets the logging lambda below read per_thread without capturing it.
    constexpr int threads = 8, per_thread = 2000;
    std::atomic<int> first{0}, second{0};
    auto counting = [](std::atomic<int>& n) {
        return [&n](LogLevel, std::string_view, std::string_view) { n.fetch_add(1); };
    };
    // Installed before the loggers start: a debug record that met no sink would be dropped and
    // missing from the sum.
    common::set_log_sink(counting(first));
    std::atomic<bool> done{false};
    std::thread swapper([&] {
        // Even rounds install second, odd ones first. How the records split between them depends
        // on timing, so the test checks their sum alone.
        for (int i = 0; !done.load(); ++i)
            common::set_log_sink(i % 2 ? counting(first) : counting(second));
    });
    std::vector<std::thread> loggers;
    for (int t = 0; t < threads; ++t)
        loggers.emplace_back([] {
            for (int i = 0; i < per_thread; ++i) common::log_debug("t", "m");
        });
    // The loggers are joined before done is set, so swapping goes on until the last record. The
    // swapper is joined before the sink is cleared, or it could install a sink that refers to
    // counters about to die.
    for (std::thread& t : loggers) t.join();
    done = true;
    swapper.join();
    common::set_log_sink({});
    // 8 threads of 2000 records make 16000, with none lost or counted twice.
    EXPECT_EQ(first.load() + second.load(), threads * per_thread);
}

// A line far larger than a pipe holds arrives whole and in order while the reader drains it.
TEST(LogLine, AWriteLargerThanThePipeArrivesWholeAndInOrder) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    std::string text;
    // Just over 1 MiB of counted numbers, so a lost or swapped piece shows, which a single
    // repeated byte would hide.
    for (int i = 0; text.size() < (1u << 20); ++i) text += std::to_string(i) + ' ';
    std::string read_back;
    // Started before the write, which would otherwise block for good once the pipe is full.
    std::thread reader([&] {
        char buffer[4096];
        for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;)
            read_back.append(buffer, std::size_t(n));
    });
    common::write_all(fds[1], text);
    ::close(fds[1]);
    // The reader stops when read returns 0, which needs the write end closed, so a join before
    // that close would hang.
    reader.join();
    ::close(fds[0]);
    // EXPECT_TRUE keeps a failure from printing both texts in full.
    EXPECT_TRUE(read_back == text) << read_back.size() << " of " << text.size() << " bytes";
}

// A log with nowhere to go is dropped quietly: no retry loop, no crash.
TEST(LogLine, AWriteToAClosedOrReadOnlyDescriptorReturns) {
    common::write_all(-1, "[WARN x] lost\n");
    const int read_only = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    ASSERT_GE(read_only, 0);
    common::write_all(read_only, "[WARN x] lost\n");
    ::close(read_only);
}

TEST(LogLine, EveryLevelNamesItselfBeforeTheTarget) {
    struct Case {
        LogLevel level;
        const char* target;
        const char* message;
        const char* line;
    };
    // An empty target or message keeps its space, as in "[INFO ] ready", and a newline inside a
    // message goes through unchanged, so a record can span two lines.
    const Case cases[] = {
        {LogLevel::error, "psd", "bad block", "[ERROR psd] bad block\n"},
        {LogLevel::warn, "models::store", "", "[WARN models::store] \n"},
        {LogLevel::info, "", "ready", "[INFO ] ready\n"},
        {LogLevel::debug, "http", "a\nb", "[DEBUG http] a\nb\n"},
        {LogLevel::trace, "corvel_app::editor", "option size 12",
         "[TRACE corvel_app::editor] option size 12\n"},
    };
    for (const Case& c : cases) EXPECT_EQ(common::log_line(c.level, c.target, c.message), c.line);
}

}  // namespace
