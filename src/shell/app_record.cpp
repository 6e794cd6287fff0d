/*
 * Keeps this program's identity record and one process-wide pointer to the record in use. set_app
 * fills the pointer at start, and app() reads it from then on. app_data_dir ends its path with
 * that record's identity, so set_app has to run before it too. create_data_folders works only on
 * the path it is given.
 */
#include "shell/app_record.h"

#include <atomic>
#include <cstdlib>

#include "common/files.h"
#include "shell/crash.h"

namespace shell {
namespace {

std::optional<std::string> no_hidden_text() {
    return std::nullopt;
}

constexpr std::string_view logo =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 64 64\">"
    "<rect width=\"64\" height=\"64\" rx=\"14\" fill=\"#d70a0f\"/>"
    "<circle cx=\"32\" cy=\"32\" r=\"17\" fill=\"none\" stroke=\"#ffffff\" stroke-width=\"6\"/>"
    "<circle cx=\"32\" cy=\"32\" r=\"6\" fill=\"#ffffff\"/></svg>";

const AppRecord record{
    .codename = "corvel",
    .display_name = "Orvane Lumara",
    .identity = "com.orvane.corvel",
    .web_address = "https://www.orvane.com",
    .short_name = "orvane-corvel",
    .short_name_2 = "orvane-corvel",
    .logo_svg = logo,
    .hidden_text_1 = no_hidden_text,
    .hidden_text_2 = no_hidden_text,
};

std::atomic<const AppRecord*> g_app{nullptr};

}  // namespace

const AppRecord& lumara_app_record() {
    return record;
}

void set_app(const AppRecord& r) {
    // The swap succeeds only while the pointer is null, so of two racing calls one wins and the
    // other is ignored. Only the address is kept: the record must outlive every later app() call.
    const AppRecord* expected = nullptr;
    g_app.compare_exchange_strong(expected, &r);
}

bool app_is_set() {
    return g_app.load() != nullptr;
}

const AppRecord& app() {
    const AppRecord* r = g_app.load();
    if (!r) fatal("shell::set_app runs before anything asks for the app");
    return *r;
}

std::optional<std::filesystem::path> app_data_dir() {
    std::filesystem::path base;
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // The base directory rules say a relative XDG_DATA_HOME is to be ignored.
    if (xdg && xdg[0] == '/') {
        base = xdg;
    } else {
        const char* home = std::getenv("HOME");
        if (!home || home[0] != '/') return std::nullopt;
        base = std::filesystem::path(home) / ".local" / "share";
    }
    // With HOME=/home/u and no XDG_DATA_HOME this gives /home/u/.local/share/com.orvane.corvel.
    return base / std::string(app().identity);
}

bool create_data_folders(const std::filesystem::path& folder) {
    return common::create_folders(folder, data_folder_mode).ok();
}

}  // namespace shell
