/*
 * Works out what the start screen shows, without drawing it: column counts for a width, labels for
 * recent files, and search hits. Dates are compared as local calendar days, through a day number
 * that is free of month and year borders. A search trims the query, then appends tasks, sizes and
 * templates, and recent files in that order, with each group sorted by score on its own.
 */
#include "shell/home/home.h"

#include <algorithm>
#include <string>

#include "common/utf8.h"
#include "l10n/l10n.h"
#include "l10n/shell_texts.h"
#include "shell/learn/search_words.h"
#include "ui/core/text_format.h"

namespace shell::home {

float content_width(float measured_width) {
    // The result stays within 240 to 1000. A measured width of 1000 leaves 752 after the first
    // step, and 672 in the end.
    return std::clamp(measured_width - 248.0f, 320.0f, 1080.0f) - 80.0f;
}

int recent_columns(float w) {
    return w >= 760 ? 4 : w >= 520 ? 3 : 2;
}

int new_row_columns(float w) {
    // Breaks at 520 and 760 like recent_columns, but with other counts: a width of 672 gives 4
    // here and 3 there.
    return w >= 760 ? 5 : w < 520 ? 2 : 4;
}

int sample_columns(float w) {
    return w >= 760 ? 3 : 2;
}

int tool_columns(float w) {
    return w >= 760 ? 4 : w < 520 ? 2 : 3;
}

std::size_t recent_shown_count(std::size_t count, int columns, bool expanded) {
    return expanded ? count : std::min(count, std::size_t(2 * columns));
}

bool recent_offers_see_all(std::size_t count, int columns) {
    // Must use the same two-row limit as recent_shown_count, or the offer no longer matches what
    // is held back. With 4 columns, 8 files give no offer and 9 do.
    return count > std::size_t(2 * columns);
}

namespace {

// Days since 1970-01-01 on the proleptic Gregorian calendar.
long days_from_civil(long y, unsigned m, unsigned d) {
    // January and February count as the end of the year before, which puts the leap day last in
    // the year.
    y -= m <= 2;
    // Subtracting 399 makes the division round down for negative years, so yoe stays within 0 to
    // 399.
    const long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = unsigned(y - era * 400);
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // For 1970-01-01 the year becomes 1969, era 4, yoe 369, doy 306 and doe 135080; 584388 +
    // 135080 - 719468 is 0.
    return era * 146097 + long(doe) - 719468;
}

long day_number(const std::tm& t) {
    return days_from_civil(long(t.tm_year) + 1900, unsigned(t.tm_mon + 1), unsigned(t.tm_mday));
}

std::string two_digits(int v) {
    return std::string{char('0' + v / 10 % 10), char('0' + v % 10)};
}

std::string month_name(int month0) {
    std::string_view list = l10n::shell().month_names;
    // Skips one comma for each month before the wanted one; a list that is too short gives an
    // empty name.
    for (int i = 0; i < month0; ++i) {
        std::size_t comma = list.find(',');
        if (comma == std::string_view::npos) return {};
        list.remove_prefix(comma + 1);
    }
    return std::string(list.substr(0, list.find(',')));
}

std::string_view last_component(std::string_view path) {
    while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
    // Trailing slashes are gone by now, so "/a/b/" gives "b", while "/" alone gives an empty text.
    std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

}  // namespace

std::string recent_date_label(std::time_t written, std::time_t now) {
    std::tm file{}, today{};
    if (!localtime_r(&written, &file) || !localtime_r(&now, &today)) return {};
    // Counts calendar days, not hours: a file written at 23:50 and looked at 00:10 is -1,
    // yesterday. A date in the future matches neither test below and gets the plain date form.
    const long d = day_number(file) - day_number(today);
    const std::string time = two_digits(file.tm_hour) + ":" + two_digits(file.tm_min);
    if (d == 0) return l10n::fill_placeholders(l10n::shell().today_at, {{"time", time}});
    if (d == -1) return l10n::fill_placeholders(l10n::shell().yesterday_at, {{"time", time}});
    const std::string day = std::to_string(file.tm_mday);
    const std::string month = month_name(file.tm_mon);
    if (file.tm_year == today.tm_year) {
        return l10n::fill_placeholders(l10n::shell().day_month, {{"day", day}, {"month", month}});
    }
    const std::string year = std::to_string(long(file.tm_year) + 1900);
    return l10n::fill_placeholders(l10n::shell().day_month_year,
                                   {{"day", day}, {"month", month}, {"year", year}});
}

std::string file_name_of(std::string_view path) {
    std::string_view name = last_component(path);
    return common::utf8_lossy(name == "/" ? std::string_view{} : name);
}

std::string parent_folder_name(std::string_view path) {
    while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
    // "/home/u/pics/a.jpg" gives "pics"; a file directly under "/" or a bare name gives an empty
    // text.
    std::size_t slash = path.rfind('/');
    if (slash == std::string_view::npos) return {};
    std::string_view parent = path.substr(0, slash);
    while (!parent.empty() && parent.back() == '/') parent.remove_suffix(1);
    return common::utf8_lossy(last_component(parent));
}

std::string recent_second_line(std::string_view path, const std::optional<std::string>& date) {
    std::string folder = parent_folder_name(path);
    if (!date) return folder;
    if (folder.empty()) return *date;
    return folder + ", " + *date;
}

std::string trimmed_query(std::string_view text) {
    // Returns the byte length of the white-space character at the front, or 0 when there is none,
    // which ends the trimming loops.
    auto space_at_front = [](std::string_view s) -> std::size_t {
        if (s.empty()) return 0;
        unsigned char c = static_cast<unsigned char>(s[0]);
        if (c == ' ' || (c >= '\t' && c <= '\r')) return 1;
        if (s.starts_with("\xc2\xa0") || s.starts_with("\xc2\x85")) return 2;
        if (s.starts_with("\xe3\x80\x80") || s.starts_with("\xe2\x80\xaf") ||
            s.starts_with("\xe2\x81\x9f") || s.starts_with("\xe2\x80\xa8") ||
            s.starts_with("\xe2\x80\xa9")) {
            return 3;
        }
        if (s.starts_with("\xe2\x80") && s.size() >= 3) {
            unsigned char d = static_cast<unsigned char>(s[2]);
            if (d >= 0x80 && d <= 0x8a) return 3;  // U+2000 to U+200A
        }
        return 0;
    };
    while (std::size_t n = space_at_front(text)) text.remove_prefix(n);
    for (;;) {
        bool cut = false;
        for (std::size_t n = 1; n <= 3 && n <= text.size(); ++n) {
            std::string_view tail = text.substr(text.size() - n);
            // The tail must be exactly one white-space character. For " b" the two-byte tail
            // starts with a space, but its length 1 is not 2, so the "b" stays.
            if (space_at_front(tail) == n) {
                text.remove_suffix(n);
                cut = true;
                break;
            }
        }
        if (!cut) break;
    }
    return std::string(text);
}

namespace {

void sort_hits(std::vector<SearchHit>& hits) {
    // Stable, so hits with equal scores keep the order of the list they came from.
    std::stable_sort(hits.begin(), hits.end(),
                     [](const SearchHit& a, const SearchHit& b) { return a.score > b.score; });
}

void collect_entries(std::string_view query, SearchHit::Kind kind,
                     const std::vector<HomeEntry>& entries, std::vector<SearchHit>& out) {
    std::vector<SearchHit> hits;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const HomeEntry& e = entries[i];
        std::string keywords = e.title;
        if (!e.keywords.empty()) keywords += " " + e.keywords;
        shell::learn::WordMatch m = shell::learn::search_words_match(query, e.title, keywords);
        // The index i points into the caller's list, not into the sorted hits, so the hit can be
        // traced back to its entry as long as that list is unchanged.
        if (m.matches) hits.push_back({kind, e.title, e.description, i, m.score});
    }
    sort_hits(hits);
    out.insert(out.end(), hits.begin(), hits.end());
}

std::string parent_text(std::string_view path) {
    while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
    std::size_t slash = path.rfind('/');
    if (slash == std::string_view::npos) return {};
    // Unlike parent_folder_name this keeps the whole path, and "/a.jpg" gives "/" instead of an
    // empty text.
    return common::utf8_lossy(slash == 0 ? path.substr(0, 1) : path.substr(0, slash));
}

}  // namespace

std::vector<SearchHit> collect_search_hits(std::string_view query,
                                           const std::vector<HomeEntry>& tasks,
                                           const std::vector<HomeEntry>& sizes_and_templates,
                                           const std::vector<std::string>& recent_paths) {
    std::vector<SearchHit> out;
    const std::string q = trimmed_query(query);
    // A query of white space only ends here with no hits, so the matcher never gets an empty
    // query.
    if (q.empty()) return out;
    collect_entries(q, SearchHit::Kind::task, tasks, out);
    collect_entries(q, SearchHit::Kind::size_or_template, sizes_and_templates, out);
    std::vector<SearchHit> files;
    for (std::size_t i = 0; i < recent_paths.size(); ++i) {
        std::string name = file_name_of(recent_paths[i]);
        std::string parent = parent_text(recent_paths[i]);
        // The folder path goes where the other groups pass their keywords, and it also becomes the
        // hit's description.
        shell::learn::WordMatch m = shell::learn::search_words_match(q, name, parent);
        if (m.matches) {
            files.push_back({SearchHit::Kind::recent_file, name, parent, i, m.score});
        }
    }
    sort_hits(files);
    out.insert(out.end(), files.begin(), files.end());
    return out;
}

std::vector<std::string> openable_dropped_paths(
    const std::vector<std::string>& paths,
    const std::function<bool(const std::string&)>& openable) {
    std::vector<std::string> kept;
    for (const std::string& p : paths) {
        // Order and duplicates are kept. The callback must be set, since calling an empty
        // std::function throws.
        if (openable(p)) kept.push_back(p);
    }
    return kept;
}

}  // namespace shell::home
