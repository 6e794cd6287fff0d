#include "shell/single_instance.h"

#include <sys/file.h>

#include <thread>

#include <gtest/gtest.h>

#include <optional>

#include "support.h"

namespace {
using namespace shell_test;
using namespace std::chrono_literals;
using Kind = shell::InstanceOutcome::Kind;

TEST(HandOffJson, CompactArrayWithStandardEscapes) {
    EXPECT_EQ(shell::hand_off_json({}), "[]");
    EXPECT_EQ(shell::hand_off_json({"/p/a.png", "/b c/\"q\"\\.psd"}),
              R"(["/p/a.png","/b c/\"q\"\\.psd"])");
    EXPECT_EQ(shell::hand_off_json({std::string("\b\t\n\f\r\x01\x1f") + "é"}),
              "[\"\\b\\t\\n\\f\\r\\u0001\\u001fé\"]");
    EXPECT_FALSE(shell::hand_off_json({"/ok", "/bad\xff"}).has_value());
    auto back = shell::parse_hand_off(*shell::hand_off_json({"/x/\x01y", "/z"}));
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, (shell::PathList{"/x/\x01y", "/z"}));
}

TEST(HandOffJson, OnlyAnArrayOfStringsIsAHandOff) {
    EXPECT_TRUE(shell::parse_hand_off("[\"/a.png\"]  \n").has_value());
    for (const char* bad : {"{\"a\": 1}", "[1, 2]", "[\"a\"] x", "[[\"a\"]]", "", "\xEF\xBB\xBF[]"})
        EXPECT_FALSE(shell::parse_hand_off(bad).has_value()) << bad;
}

TEST(AbsolutePath, ResolvesAgainstTheCurrentFolderLexically) {
    TempDir d;
    fs::create_directories(d.path / "p" / "q");
    auto old = fs::current_path();
    fs::current_path(d.path / "p" / "q");
    EXPECT_EQ(shell::absolute_path("../b.png"), d.path / "p" / "b.png");
    EXPECT_EQ(shell::absolute_path("./c/./d.png"), d.path / "p" / "q" / "c" / "d.png");
    fs::current_path(old);
    EXPECT_EQ(shell::absolute_path("/x/../y.png"), fs::path("/y.png"));
    EXPECT_EQ(shell::absolute_path(""), fs::path(""));
}

TEST(Inbox, OnlyJsonFilesOldestFirstAndEachIsTakenOnce) {
    TempDir d;
    auto at = [&](const char* name, const std::string& text, int seconds) {
        spit(d.path / name, text);
        fs::last_write_time(d.path / name,
                            fs::file_time_type::clock::now() - std::chrono::seconds(seconds));
    };
    at("b.json", "[\"/second\"]", 50);
    at("a.json", "[\"/first\", \"/first2\"]", 100);
    at("c.json", "[\"/third-same-time\"]", 50);
    at("x.JSON", "[\"/never\"]", 200);
    at("y.part", "[\"/never\"]", 200);
    at(".json", "[\"/never\"]", 200);
    at("obj.json", "{\"a\": 1}", 10);
    at("nums.json", "[1]", 10);
    auto lists = shell::take_inbox(d.path);
    ASSERT_EQ(lists.size(), 3u);
    EXPECT_EQ(lists[0], (shell::PathList{"/first", "/first2"}));
    EXPECT_EQ(lists[1], (shell::PathList{"/second"}));
    EXPECT_EQ(lists[2], (shell::PathList{"/third-same-time"}));
    std::set<std::string> left;
    for (const auto& e : fs::directory_iterator(d.path)) left.insert(e.path().filename().string());
    EXPECT_EQ(left, (std::set<std::string>{"x.JSON", "y.part", ".json"}));
    EXPECT_TRUE(shell::take_inbox(d.path).empty());
}

TEST(FileUris, FileSchemeOnlyWithStrictPercentEscapes) {
    auto paths = shell::file_uri_list_to_paths({"file:///home/a/x%41.png", "mailto:a", "file://%zz",
                                                "FILE:///a", "file://localhost/home/b%20c.psd",
                                                "file:///t%2", "file:///u%+4", "file:///v%e2%82%ac",
                                                "file:///w%ff", "file://"});
    shell::PathList expected = {"/home/a/xA.png", "/home/b c.psd", "/t%2",
                                "/u%+4",          "/v€",           "/w\xFF"};
    EXPECT_EQ(paths, expected);
}

TEST(FileUris, OtherHostsAndEscapedNulsAreNoPaths) {
    struct Case {
        const char* uri;
        std::optional<std::string> path;
    };
    const Case cases[] = {
        {"file://host/x.png", std::nullopt},  // not "host/x.png" relative to the current folder
        {"file://localhost", std::nullopt},
        {"file://localhost.example/x", std::nullopt},
        {"file:///a%00b.png", std::nullopt},
        {"file:///a%2500.png", "/a%00.png"},     // an escaped percent sign, then text
        {"file:///caf%E9.png", "/caf\xE9.png"},  // Latin-1 bytes stay the file's bytes
        {"file:///", "/"},
    };
    for (const auto& c : cases) {
        const auto paths = shell::file_uri_list_to_paths({c.uri});
        if (!c.path) {
            EXPECT_TRUE(paths.empty()) << c.uri;
            continue;
        }
        ASSERT_EQ(paths.size(), 1u) << c.uri;
        EXPECT_EQ(paths[0].native(), *c.path) << c.uri;
    }
}

class SingleInstance : public ::testing::Test {
  protected:
    TempDir dir;
    fs::path data() const { return dir.path / "com.orvane.corvel"; }
};

TEST_F(SingleInstance, FirstHoldsSecondHandsOverAndExits) {
    auto first = shell::take_single_instance(data(), {});
    ASSERT_EQ(first.kind, Kind::holder);
    EXPECT_EQ(first.inbox, data() / "inbox");
    EXPECT_EQ(mode_of(data()), 0700u);
    EXPECT_EQ(mode_of(data() / "inbox"), 0700u);

    auto [tx, rx] = shell::OpenChannel::make();
    std::thread watcher(shell::poll_inbox, first.inbox, std::move(first.lock), tx, 20ms);
    tx.reset();
    TempDir files;
    auto old = fs::current_path();
    fs::current_path(files.path);
    auto second = shell::take_single_instance(data(), {"a.png", "/abs/b.psd"});
    fs::current_path(old);
    EXPECT_EQ(second.kind, Kind::exit);
    auto got = rx.receive_for(2s);
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(*got, (shell::PathList{files.path / "a.png", "/abs/b.psd"}));

    rx.close();  // the watcher ends at its next look and releases the lock
    watcher.join();
    EXPECT_EQ(shell::take_single_instance(data(), {}).kind, Kind::holder);
}

TEST_F(SingleInstance, UntakenHandOffIsDeletedAndStartsWithoutTheLock) {
    auto first = shell::take_single_instance(data(), {});
    ASSERT_EQ(first.kind, Kind::holder);
    auto start = std::chrono::steady_clock::now();
    auto second =
        shell::take_single_instance(data(), {"/x.png"}, {.deadline = 300ms, .poll = 10ms});
    EXPECT_GE(std::chrono::steady_clock::now() - start, 300ms);
    EXPECT_EQ(second.kind, Kind::no_lock);
    EXPECT_TRUE(fs::is_empty(data() / "inbox"));
}

// Nobody took the files and they cannot be deleted: exiting would lose them, so start instead.
TEST_F(SingleInstance, UndeletableUntakenHandOffStartsWithoutTheLock) {
    auto first = shell::take_single_instance(data(), {});
    ASSERT_EQ(first.kind, Kind::holder);
    std::thread blocker([&] {
        for (int i = 0; i < 500; ++i) {
            for (const auto& e : fs::directory_iterator(data() / "inbox"))
                if (e.path().extension() == ".json") {
                    fs::rename(e.path(), dir.path / "taken-aside");
                    fs::create_directory(e.path());  // unlink(2) cannot remove a folder
                    return;
                }
            std::this_thread::sleep_for(2ms);
        }
    });
    auto second =
        shell::take_single_instance(data(), {"/x.png"}, {.deadline = 300ms, .poll = 10ms});
    blocker.join();
    EXPECT_EQ(second.kind, Kind::no_lock);
}

TEST_F(SingleInstance, UnusableDataFolderStartsWithoutTheLock) {
    EXPECT_EQ(shell::take_single_instance(std::nullopt, {}).kind, Kind::no_lock);
    spit(dir.path / "file", "x");
    EXPECT_EQ(shell::take_single_instance(dir.path / "file" / "data", {}).kind, Kind::no_lock);
}

TEST_F(SingleInstance, UnicodeLessPathStartsWithoutTheLockAndWritesNothing) {
    auto first = shell::take_single_instance(data(), {});
    ASSERT_EQ(first.kind, Kind::holder);
    EXPECT_EQ(shell::take_single_instance(data(), {"/bad\xff.png"}).kind, Kind::no_lock);
    EXPECT_TRUE(fs::is_empty(data() / "inbox"));
}

}  // namespace
