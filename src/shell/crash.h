#pragma once
// Fatal programming errors: a three-line report in "last-panic.txt" of the data folder
// (version and process id, the scrambled source location, the message), then the process ends.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <version>
#if defined(__cpp_lib_source_location)
#include <source_location>
#endif
#include <string>
#include <string_view>

namespace shell {

// Where a call was written. The fuzz builds' clang has no std::source_location; its builtins
// stand in there.
struct SourceLocation {
    const char* file = "";
    unsigned line = 0;
    unsigned column = 0;
#if defined(__cpp_lib_source_location)
    static constexpr SourceLocation current(
        std::source_location l = std::source_location::current()) {
        return {l.file_name(), l.line(), l.column()};
    }
#else
    static constexpr SourceLocation current(const char* file = __builtin_FILE(),
                                            unsigned line = __builtin_LINE(),
                                            unsigned column = __builtin_COLUMN()) {
        return {file, line, column};
    }
#endif
};

// Fixes where reports go (the data folder) and routes std::terminate into the report.
// Runs once; the report path is fixed now because the writer itself may not allocate.
void install_crash_hook(std::optional<std::filesystem::path> data_folder);

// Ends the process after writing the report. Any thread may call it.
[[noreturn]] void fatal(std::string_view message, SourceLocation where = SourceLocation::current());

// Writes the report only; async-signal-safe (no allocation, no locks, no stdio), so it may run
// inside a signal handler or on several threads at once (the last writer's report stays).
// `location` is "file:line:column"; an empty one gives an empty second line.
void write_panic_report(std::string_view location, std::string_view message) noexcept;

// "file:line:column" of a source location.
std::string format_location(const SourceLocation& where);

// The location bytes scrambled as the report holds them, as lower-case hex; and the reverse,
// for whoever reads reports.
std::string scramble_location(std::string_view location);
std::optional<std::string> unscramble_location(std::string_view hex);

inline constexpr std::uint8_t panic_scramble_first = 0xA7;
inline constexpr std::uint64_t panic_scramble_seed = 0x6C8E9CF570932BD5ull;

}  // namespace shell
