#pragma once
// The one error of reading, checking and writing project containers. Its texts go to the
// log, never in front of the user.
#include <cstdint>
#include <string>

namespace corvel_app::document {

struct JournalError {
    enum class Kind { Io, NotProjectFile, WrongFormat, TooNew, Damaged, OverLimit, UpgradeFailed };
    Kind kind = Kind::Io;
    std::string text;      // Io: the system's text; Damaged, OverLimit, UpgradeFailed: the detail
    std::string found;     // WrongFormat
    std::string expected;  // WrongFormat
    std::uint32_t version = 0;  // TooNew, UpgradeFailed

    static JournalError io(std::string t) { return {Kind::Io, std::move(t), {}, {}, 0}; }
    static JournalError not_project_file() { return {Kind::NotProjectFile, {}, {}, {}, 0}; }
    static JournalError wrong_format(std::string f, std::string e) {
        return {Kind::WrongFormat, {}, std::move(f), std::move(e), 0};
    }
    static JournalError too_new(std::uint32_t v) { return {Kind::TooNew, {}, {}, {}, v}; }
    static JournalError damaged(std::string t) { return {Kind::Damaged, std::move(t), {}, {}, 0}; }
    static JournalError over_limit(std::string t) { return {Kind::OverLimit, std::move(t), {}, {}, 0}; }
    static JournalError upgrade_failed(std::uint32_t v, std::string t) {
        return {Kind::UpgradeFailed, std::move(t), {}, {}, v};
    }

    // "damaged: …", "over a limit: …", "a project file of X, not Y", …
    std::string message() const;
};

}  // namespace corvel_app::document
