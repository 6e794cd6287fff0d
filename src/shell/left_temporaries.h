#pragma once
// The temporaries this instance writes beside the user's files while it saves, noted in its
// recovery folder, so that those a killed instance left behind (the whole picture's size,
// hidden beside the file) are removed at the next start, and nothing the program did not make.
#include <filesystem>
#include <memory>

#include "common/files.h"

namespace shell {

// Notes in "temporaries" of `instance_folder`, one file each, while the temporary exists.
std::shared_ptr<common::TemporaryLedger> temporary_ledger_in(
    const std::filesystem::path& instance_folder);

// For the folder of an instance that has ended: deletes every noted temporary that is still
// the file that was noted (the same path, a plain file with the same device and inode and a
// temporary's name), then the notes; a note that cannot be read is dropped. Failures are ignored.
void remove_left_temporaries(const std::filesystem::path& instance_folder);

}  // namespace shell
