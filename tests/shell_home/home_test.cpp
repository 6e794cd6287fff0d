// Layout rules, date lines, the search over tasks, sizes and files, and the drop filter.
#include "shell/home/home.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <ctime>
#include <string>
#include <vector>

#include "shell/file_helpers.h"

namespace home_test {

namespace {

using namespace shell::home;

TEST(HomeLayout, ContentWidthAndGridColumns) {
    EXPECT_EQ(content_width(0), 240);  // a narrow window still lays out for 240
    EXPECT_EQ(content_width(500), 240);
    EXPECT_EQ(content_width(1200), 872);
    EXPECT_EQ(content_width(4000), 1000);
    struct Case {
        float w;
        int recent, fresh, samples, tools;
    } cases[] = {
        {519, 2, 2, 2, 2},    {520, 3, 4, 2, 3}, {600, 3, 4, 2, 3},
        {759.5f, 3, 4, 2, 3}, {760, 4, 5, 3, 4},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(recent_columns(c.w), c.recent) << c.w;
        EXPECT_EQ(new_row_columns(c.w), c.fresh) << c.w;
        EXPECT_EQ(sample_columns(c.w), c.samples) << c.w;
        EXPECT_EQ(tool_columns(c.w), c.tools) << c.w;
    }
    // Nine files in four columns: eight and "See all"; exactly eight: all and no toggle.
    EXPECT_EQ(recent_shown_count(9, 4, false), 8u);
    EXPECT_TRUE(recent_offers_see_all(9, 4));
    EXPECT_EQ(recent_shown_count(9, 4, true), 9u);
    EXPECT_EQ(recent_shown_count(8, 4, false), 8u);
    EXPECT_FALSE(recent_offers_see_all(8, 4));
}

class DateLabels : public ::testing::Test {
  protected:
    void SetUp() override {
        const char* tz = std::getenv("TZ");
        saved_ = tz ? std::optional<std::string>(tz) : std::nullopt;
        // Central European time with its summer rule, without needing the zone database.
        setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
        tzset();
    }
    void TearDown() override {
        if (saved_) {
            setenv("TZ", saved_->c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        tzset();
    }
    static std::time_t local(int y, int mo, int d, int h, int mi) {
        std::tm t{};
        t.tm_year = y - 1900;
        t.tm_mon = mo - 1;
        t.tm_mday = d;
        t.tm_hour = h;
        t.tm_min = mi;
        t.tm_isdst = -1;
        return std::mktime(&t);
    }
    std::optional<std::string> saved_;
};

TEST_F(DateLabels, TodayYesterdayAndDayMonthAcrossMonthAndYearEnds) {
    struct Case {
        std::time_t written, now;
        const char* label;
    } cases[] = {
        {local(2026, 6, 3, 9, 5), local(2026, 6, 3, 18, 0), "Today, 09:05"},
        {local(2026, 6, 2, 23, 59), local(2026, 6, 3, 0, 1), "Yesterday, 23:59"},
        {local(2025, 12, 31, 12, 0), local(2026, 1, 1, 8, 0), "Yesterday, 12:00"},
        {local(2026, 2, 28, 12, 0), local(2026, 3, 1, 8, 0), "Yesterday, 12:00"},
        {local(2026, 6, 1, 10, 0), local(2026, 6, 3, 8, 0), "1 Jun"},
        {local(2026, 6, 4, 10, 0), local(2026, 6, 3, 8, 0), "4 Jun"},  // future: no "Today"
        {local(2026, 6, 3, 23, 0), local(2026, 6, 3, 8, 0), "Today, 23:00"},
        {local(2024, 3, 9, 10, 0), local(2026, 6, 3, 8, 0), "9 Mar 2024"},
        {local(2025, 12, 30, 10, 0), local(2026, 1, 1, 8, 0), "30 Dec 2025"},
    };
    for (const Case& c : cases) EXPECT_EQ(recent_date_label(c.written, c.now), c.label);
}

TEST(RecentLines, FolderNameAndDateJoined) {
    EXPECT_EQ(recent_second_line("/home/ann/Photos/a.jpg", "Today, 09:05"), "Photos, Today, 09:05");
    EXPECT_EQ(recent_second_line("/home/ann/Photos//a.jpg", std::nullopt), "Photos");
    EXPECT_EQ(recent_second_line("/a.jpg", "3 Jun"), "3 Jun");  // the root has no folder name
    EXPECT_EQ(file_name_of("/home/ann/Photos/holiday.psd"), "holiday.psd");
    EXPECT_EQ(parent_folder_name("a.jpg"), "");
}

std::vector<HomeEntry> entries(std::initializer_list<std::pair<const char*, const char*>> list) {
    std::vector<HomeEntry> out;
    for (auto [title, words] : list) out.push_back({title, title, "", words, ""});
    return out;
}

struct Hit {
    SearchHit::Kind kind;
    std::size_t index;
    bool operator==(const Hit&) const = default;
};

std::vector<Hit> hits_of(std::string_view q, const std::vector<HomeEntry>& tasks,
                         const std::vector<HomeEntry>& sizes,
                         const std::vector<std::string>& files) {
    std::vector<Hit> out;
    for (const SearchHit& h : collect_search_hits(q, tasks, sizes, files)) {
        out.push_back({h.kind, h.index});
    }
    return out;
}

TEST(HomeSearch, GroupsBySourceAndRanksWithinEachInListOrderOnTies) {
    using K = SearchHit::Kind;
    const auto tasks = entries({{"Cut out a subject", "remove background"},
                                {"Make a social post", "instagram post square"},
                                {"Make a collage", "grid several photos"},
                                {"Combine two photos", "blend"}});
    const auto sizes = entries({{"Instagram post", ""}, {"Large square", ""}});
    const std::vector<std::string> files = {"/home/ann/post/instagram post.psd",
                                            "/home/ann/Holiday/beach.jpg"};
    // The task group comes first even though the file scores higher.
    EXPECT_EQ(hits_of("instagram", tasks, sizes, files),
              (std::vector<Hit>{{K::task, 1}, {K::size_or_template, 0}, {K::recent_file, 0}}));
    // Equal scores keep the list order.
    EXPECT_EQ(hits_of("make", tasks, sizes, files), (std::vector<Hit>{{K::task, 1}, {K::task, 2}}));
    // A better score moves up inside its group: a title word start beats a keyword.
    EXPECT_EQ(hits_of("photos", tasks, sizes, files),
              (std::vector<Hit>{{K::task, 3}, {K::task, 2}}));
    EXPECT_EQ(hits_of("square", tasks, sizes, files),
              (std::vector<Hit>{{K::task, 1}, {K::size_or_template, 1}}));
    EXPECT_EQ(hits_of("grid", tasks, sizes, files), (std::vector<Hit>{{K::task, 2}}));
    // A file is found by its folder's words too.
    EXPECT_EQ(hits_of("holiday", tasks, sizes, files), (std::vector<Hit>{{K::recent_file, 1}}));
    EXPECT_TRUE(hits_of(" \t ", tasks, sizes, files).empty());
    EXPECT_TRUE(hits_of("zebra", tasks, sizes, files).empty());
}

TEST(HomeSearch, FileHitsCarryNameAndFolderText) {
    auto hits = collect_search_hits("beach", {}, {}, {"/home/ann/Holiday/beach.jpg", "/b.jpg"});
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].title, "beach.jpg");
    EXPECT_EQ(hits[0].second_line, "/home/ann/Holiday");
}

TEST(HomeSearch, QueryTrimmedOfUnicodeSpace) {
    EXPECT_EQ(trimmed_query("\xc2\xa0 crop \xe3\x80\x80"), "crop");
    EXPECT_EQ(trimmed_query("  "), "");
    EXPECT_EQ(trimmed_query("a b"), "a b");
}

TEST(HomeDrop, OnlyOpenableNamesPassInDropOrder) {
    const std::vector<std::string> dropped = {"/p/a.JPG", "/p/b.Tiff", "/p/c.exr",
                                              "/p/d.txt", "/p/e.zip",  "/p/noext",
                                              "/p/.psd",  "/p/x.png",  "/p/f.PsD"};
    auto kept = openable_dropped_paths(
        dropped, [](const std::string& p) { return shell::is_openable_image_path(p); });
    // "x.png" is a folder in the user's world: the test is by name, so it passes.
    EXPECT_EQ(kept, (std::vector<std::string>{"/p/a.JPG", "/p/b.Tiff", "/p/c.exr", "/p/x.png",
                                              "/p/f.PsD"}));
    EXPECT_TRUE(openable_dropped_paths({"/p/notes.txt"}, shell::is_openable_image_path).empty());
    EXPECT_TRUE(openable_dropped_paths({}, shell::is_openable_image_path).empty());
}

}  // namespace
}  // namespace home_test
