#pragma once
// The one error of reading, checking and writing project containers and journals. Its texts are
// lower-case without a final full stop; they go to the log, never in front of the user.
#include <cstdint>
#include <string>
#include <utility>

namespace shell {

struct JournalError {
    enum class Kind { Io, NotProjectFile, WrongFormat, TooNew, Damaged, OverLimit, UpgradeFailed };
    Kind kind = Kind::Io;
    std::string text;      // Io: the system's text; Damaged, OverLimit, UpgradeFailed: the detail
    std::string found;     // WrongFormat
    std::string expected;  // WrongFormat
    std::uint32_t version = 0;  // TooNew, UpgradeFailed
    int errnum = 0;             // Io: the errno value, 0 when there is none

    static JournalError make(Kind k, std::string t = {}, std::uint32_t v = 0) {
        JournalError e;
        e.kind = k;
        e.text = std::move(t);
        e.version = v;
        return e;
    }
    static JournalError io(std::string system_text, int errnum = 0) {
        JournalError e = make(Kind::Io, std::move(system_text));
        e.errnum = errnum;
        return e;
    }
    static JournalError not_project_file() { return make(Kind::NotProjectFile); }
    static JournalError wrong_format(std::string found, std::string expected) {
        JournalError e = make(Kind::WrongFormat);
        e.found = std::move(found);
        e.expected = std::move(expected);
        return e;
    }
    static JournalError too_new(std::uint32_t v) { return make(Kind::TooNew, {}, v); }
    static JournalError damaged(std::string t) { return make(Kind::Damaged, std::move(t)); }
    static JournalError over_limit(std::string what) {
        return make(Kind::OverLimit, std::move(what));
    }
    static JournalError upgrade_failed(std::uint32_t v, std::string t) {
        return make(Kind::UpgradeFailed, std::move(t), v);
    }

    // "damaged: …", "over a limit: …", "a project file of X, not Y", …
    std::string message() const {
        switch (kind) {
            case Kind::Io:
                return text;
            case Kind::NotProjectFile:
                return "not a project file";
            case Kind::WrongFormat:
                return "a project file of " + found + ", not " + expected;
            case Kind::TooNew:
                return "needs a newer version (format " + std::to_string(version) + ")";
            case Kind::Damaged:
                return "damaged: " + text;
            case Kind::OverLimit:
                return "over a limit: " + text;
            case Kind::UpgradeFailed:
                return "could not upgrade from format " + std::to_string(version) + ": " + text;
        }
        return text;
    }
};

}  // namespace shell
