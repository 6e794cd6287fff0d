/*
 * Turns a journal error into one line of text, with the format name, version number or detail text
 * that its kind carries.
 */
#include "corvel_app/document/journal_error.h"

namespace corvel_app::document {

std::string JournalError::message() const {
    switch (kind) {
        case Kind::Io: return text;
        case Kind::NotProjectFile: return "not a project file";
        case Kind::WrongFormat: return "a project file of " + found + ", not " + expected;
        case Kind::TooNew: return "needs a newer version (format " + std::to_string(version) + ")";
        case Kind::Damaged: return "damaged: " + text;
        case Kind::OverLimit: return "over a limit: " + text;
        case Kind::UpgradeFailed:
            return "could not upgrade from format " + std::to_string(version) + ": " + text;
    }
    // Reached when kind holds a value that no case names; the bare detail text is returned then.
    return text;
}

}  // namespace corvel_app::document
