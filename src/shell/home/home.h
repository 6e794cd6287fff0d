#pragma once
// The start screen's rules that need no display: how wide its content is and how many columns
// each grid has, the date line of a recent file, the search over tasks, sizes and files, and
// which dropped files the editor is handed.
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace shell::home {

// What the start screen shows of a task, a size preset or a template; the action stays with
// the host's own record.
struct HomeEntry {
    std::string key;  // never translated: "cut-out", "instagram"
    std::string title, description, keywords;
    std::string icon;  // "icons/image.svg"
};

// The width the grids lay out in: the window's width less the navigation column and the
// padding, kept between 240 and 1000.
float content_width(float measured_width);
int recent_columns(float w);   // also the Templates grid
int new_row_columns(float w);  // the size presets and "Custom"
int sample_columns(float w);
int tool_columns(float w);
// Recent cards shown: two rows unless expanded.
std::size_t recent_shown_count(std::size_t count, int columns, bool expanded);
// Whether "See all" is offered: more than two rows.
bool recent_offers_see_all(std::size_t count, int columns);

// "Today, 09:05", "Yesterday, 23:59", "31 Dec", "4 Mar 2025", in the current UI language and
// the local time zone.
std::string recent_date_label(std::time_t written, std::time_t now);
// The last component of the folder that holds `path`; empty for a file in the root.
std::string parent_folder_name(std::string_view path);
std::string file_name_of(std::string_view path);
// "Photos, Today, 09:05": the folder and the date, either alone when the other is missing.
std::string recent_second_line(std::string_view path, const std::optional<std::string>& date);

// White space (ASCII and Unicode) cut at both ends.
std::string trimmed_query(std::string_view text);

struct SearchHit {
    enum class Kind : std::uint8_t { task = 0, size_or_template = 1, recent_file = 2 };
    Kind kind = Kind::task;
    std::string title;
    std::string second_line;  // the description, or the folder of a recent file
    std::size_t index = 0;    // position in its source list
    std::uint32_t score = 0;
};

// Tasks, then presets and templates, then recent files; within each, the better match first
// and equal scores in list order. The query is trimmed first; an empty one finds nothing.
std::vector<SearchHit> collect_search_hits(std::string_view query,
                                           const std::vector<HomeEntry>& tasks,
                                           const std::vector<HomeEntry>& sizes_and_templates,
                                           const std::vector<std::string>& recent_paths);

// The dropped paths the editor can open, in drop order; empty means the toast "cannot open".
std::vector<std::string> openable_dropped_paths(
    const std::vector<std::string>& paths, const std::function<bool(const std::string&)>& openable);

}  // namespace shell::home
