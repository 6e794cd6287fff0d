/*
 * Checks how a used file gets into the desktop's list of recently used files. A path first becomes
 * an escaped file URI, then xbel_with_use turns the old list text, or none, into the new list
 * text, and add_to_system_recent_files does the same against a real folder. The text step takes
 * its time as an argument, so the tests compare exact timestamps. Both list tests call set_app
 * before they touch a list.
 */
#include "shell/system_recent.h"

#include <gtest/gtest.h>

#include "shell/app_record.h"
#include "shell/single_instance.h"
#include "support.h"

namespace {
using namespace shell_test;
using namespace std::chrono_literals;

// Moves on by one byte after a match, so overlapping matches count too: "aa" is found twice in
// "aaa".
std::size_t count(const std::string& s, const std::string& what) {
    std::size_t n = 0;
    for (auto at = s.find(what); at != std::string::npos; at = s.find(what, at + 1)) ++n;
    return n;
}

TEST(SystemRecent, FileUrisEscapeEverythingButUnreservedBytes) {
    // Escaping goes byte by byte: the two UTF-8 bytes of the accented letter become %C3%A9 and the
    // ampersand %26, while the slashes stay.
    EXPECT_EQ(shell::file_uri("/home/a/b c/P\xC3\xA9ter&1.psd"),
              "file:///home/a/b%20c/P%C3%A9ter%261.psd");
    // Our own reader of URIs turns it back into the same path.
    auto back = shell::file_uri_list_to_paths({shell::file_uri("/x/100%/ü #?.png")});
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0], std::filesystem::path("/x/100%/ü #?.png"));
}

TEST(SystemRecent, NewListThenAnUpdateInPlaceKeepingOtherEntries) {
    shell::set_app(shell::lumara_app_record());
    // 1766300000 is 20443 whole days plus 24800 seconds, hence the 06:53:20 UTC expected below.
    auto t0 = std::chrono::system_clock::time_point{} + 1766300000s;
    auto first = shell::xbel_with_use(std::nullopt, "file:///p/a.png", "image/png", t0);
    ASSERT_TRUE(first.has_value());
    // The closing tag and its newline are 8 bytes, so this holds only if nothing follows them.
    EXPECT_EQ(first->rfind("</xbel>\n"), first->size() - 8);
    EXPECT_NE(first->find("<bookmark href=\"file:///p/a.png\" added=\"2025-12-21T06:53:20Z\""),
              std::string::npos);

    std::string other =
        "  <bookmark href=\"file:///q/keep.txt\" added=\"x\" modified=\"x\" visited=\"x\">\n"
        "    <info><metadata owner=\"http://freedesktop.org\"/></info>\n  </bookmark>\n";
    std::string with_other = *first;
    with_other.insert(with_other.rfind("</xbel>"), other);
    auto second = shell::xbel_with_use(with_other, "file:///p/a.png", "image/png", t0 + 60s);
    ASSERT_TRUE(second.has_value());
    // The space after the word keeps longer tag names that begin the same way out of the count.
    EXPECT_EQ(count(*second, "<bookmark "), 2u);
    EXPECT_NE(second->find(other), std::string::npos);
    // A second use 60 seconds later moves modified and visited to 06:54:20 but keeps the first
    // added time.
    EXPECT_NE(second->find("added=\"2025-12-21T06:53:20Z\" modified=\"2025-12-21T06:54:20Z\" "
                           "visited=\"2025-12-21T06:54:20Z\""),
              std::string::npos)
        << *second;

    auto third = shell::xbel_with_use(*second, "file:///p/b&c.png", "image/png", t0);
    EXPECT_EQ(count(*third, "<bookmark "), 3u);
    EXPECT_NE(third->find("href=\"file:///p/b&amp;c.png\""), std::string::npos);
}

TEST(SystemRecent, ForeignOrBrokenListIsLeftAlone) {
    shell::set_app(shell::lumara_app_record());
    TempDir d;
    // A file that is no such list must give an error and keep its bytes, since other programs
    // share this path.
    spit(d.path / "recently-used.xbel", "<html>not a list</html>");
    EXPECT_FALSE(shell::add_to_system_recent_files("/p/a.png", d.path).ok());
    EXPECT_EQ(slurp(d.path / "recently-used.xbel"), "<html>not a list</html>");
    std::filesystem::remove(d.path / "recently-used.xbel");
    ASSERT_TRUE(shell::add_to_system_recent_files("/p/a.png", d.path).ok());
    EXPECT_NE(slurp(d.path / "recently-used.xbel").find("image/png"), std::string::npos);
    // Owner read and write only, because the list tells which files the user opened.
    EXPECT_EQ(mode_of(d.path / "recently-used.xbel"), 0600u);
}

}  // namespace
