#pragma once
// Writing files so that a reader sees the old content or the new, never a torn one.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

#include "common/result.h"

namespace common {

// A system failure: what was being done and the system's own text for errno.
std::string system_error_text(std::string_view what, int errnum);

// Writes `bytes` to a new file "." + 6 random letters or digits + ".tmp" beside `target`,
// flushes it, renames it over `target` and flushes the folder. A folder target ("the target is
// a folder") and a file without the owner's write bit ("the file is read-only") are refused
// before anything is written; on failure the temporary is deleted and the target untouched. An existing target keeps its file mode; when `target` is a symbolic
// link the file it points to is replaced and the link stays. A new file gets 0666 less the
// umask, or `new_mode` when given.
Status<> write_file_atomically(const std::filesystem::path& target, std::string_view bytes,
                               int new_mode = -1);

// Follows symbolic links from `target` to the file they name (at most 40, as the kernel); the
// path where resolution stops. The file every whole-file writer replaces, so a link stays a link.
std::filesystem::path resolve_links(std::filesystem::path target);

// Moves a finished temporary file (in the target's folder) over `target`. With
// `target_existed` false this is a plain replacing rename. With it true, a target that has
// vanished meanwhile is a failure and the temporary stays where it is.
Status<> replace_file_atomically(const std::filesystem::path& temporary,
                                 const std::filesystem::path& target, bool target_existed);

// Flushes a folder's entries (after a rename or unlink in it).
Status<> sync_folder(const std::filesystem::path& folder);

// Fills `out` from the operating system's random source.
Status<> random_bytes(std::span<std::uint8_t> out);

// `n` random bytes as 2n lower-case hexadecimal digits, in the order drawn.
Result<std::string> random_hex(std::size_t n);

// `n` random letters and digits.
Result<std::string> random_name(std::size_t n);

// Creates `folder` and its missing parents; folders this call creates get `mode`.
Status<> create_folders(const std::filesystem::path& folder, int mode = 0700);

}  // namespace common
