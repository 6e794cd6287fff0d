#pragma once
// The error of reading and writing project containers and journals. Only the cases that file
// reading needs exist so far; the container code adds its own beside them.
#include <string>
#include <utility>

namespace shell {

struct JournalError {
    enum class Kind { Io, OverLimit };
    Kind kind;
    // Io: the system's text of the failure; OverLimit: what went over which limit.
    std::string text;
    // Io only: the errno value, 0 when there is none.
    int errnum = 0;

    static JournalError io(std::string system_text, int errnum) {
        return {Kind::Io, std::move(system_text), errnum};
    }
    static JournalError over_limit(std::string what) {
        return {Kind::OverLimit, std::move(what), 0};
    }

    // Lower-case, no final full stop; for log lines, never shown to the user.
    std::string message() const { return kind == Kind::OverLimit ? "over a limit: " + text : text; }
};

}  // namespace shell
