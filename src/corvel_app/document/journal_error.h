#pragma once
// The container's error is the shell's: file reading and the journal share one type.
#include "shell/journal_error.h"

namespace corvel_app::document {
using shell::JournalError;
}  // namespace corvel_app::document
