#pragma once
// Writing files so that a reader sees the old content or the new, never a torn one.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/result.h"

namespace common {

// A system failure: what was being done and the system's own text for errno.
std::string system_error_text(std::string_view what, int errnum);

// Why a file could not be replaced, in a form the caller can put into words of its own;
// `text` (what was being done, the path and the system's text) is for the log.
struct FileFailure {
    enum class Kind : std::uint8_t {
        system,     // the system refused a step: `errnum` says why
        is_folder,  // "the target is a folder"
        read_only,  // "the file is read-only"
        vanished,   // the target was moved or deleted while it was being replaced
        closed,     // the replacement was used after its commit
    };
    Kind kind = Kind::system;
    int errnum = 0;
    std::string text;
};

// The notes a process keeps of the temporaries it is writing, so that the ones a killed
// process left behind can be found and removed at a later start, and never another file.
class TemporaryLedger {
  public:
    virtual ~TemporaryLedger() = default;
    // The temporary exists and is this file (device, inode); gives the note's handle, or
    // nothing when no note could be made (the temporary is then written unnoted).
    virtual std::optional<std::string> note(const std::filesystem::path& temporary,
                                            std::uint64_t device, std::uint64_t inode) = 0;
    // The temporary was renamed over its target or deleted.
    virtual void forget(const std::string& handle) = 0;
};

// The process-wide ledger of noted replacements (none: nothing is noted). Any thread.
void set_temporary_ledger(std::shared_ptr<TemporaryLedger> ledger);
std::shared_ptr<TemporaryLedger> temporary_ledger();

struct ReplacementOptions {
    int new_mode = -1;   // the mode of a new file; -1: 0666 less the umask
    bool noted = false;  // the temporary goes into the process's ledger while it exists
};

// A new file beside a target that takes the target's place only when committed: an exclusive
// "." + 6 random letters or digits + ".tmp" in the folder of the file `target` names (symbolic
// links followed, so a link stays a link). A folder target ("the target is a folder") and a
// file without the owner's write bit ("the file is read-only") are refused before anything is
// created. An existing target's mode, owner and group are kept (the owner as far as the
// process may give files away); a new file gets 0666 less the umask, or `new_mode` when given.
// Until `commit` succeeds the temporary is deleted when this goes away, so a failure at any
// step leaves the target and its folder as they were.
// What `write` is given goes to the disk behind the writer: each time `writeback_piece` more
// bytes have been written, the system is told to start writing them out without anyone waiting
// for it, so a file written piece by piece as it is made (an encoder's output) is mostly on the
// disk by its end and `commit`'s flush waits only for the tail.
class FileReplacement {
  public:
    static Result<FileReplacement> begin(const std::filesystem::path& target, int new_mode = -1);
    static Result<FileReplacement, FileFailure> begin(const std::filesystem::path& target,
                                                      const ReplacementOptions& options);
    FileReplacement(FileReplacement&& other) noexcept;
    FileReplacement& operator=(FileReplacement&& other) noexcept;
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;
    ~FileReplacement();

    const std::filesystem::path& target() const { return target_; }  // links resolved
    const std::filesystem::path& temporary() const { return temporary_; }
    bool target_existed() const { return existed_; }
    // The target has other names (hard links): they keep the former content once the new
    // file is renamed over this one.
    bool splits_hard_link() const { return links_ > 1; }
    // The owner or group of the target could not be given to the new file.
    bool ownership_lost() const { return ownership_lost_; }

    static constexpr std::uint64_t writeback_piece = std::uint64_t(1) << 20;

    Status<> write(std::string_view bytes);
    // Writes over bytes `write` wrote before, at `at` from the file's start (a length that is
    // known only once what it measures is written); the next `write` still appends. Their
    // writeback, if started already, is taken up again by the flush at commit.
    Status<> write_at(std::uint64_t at, std::string_view bytes);
    // Lengthens the file by `n` bytes that `write_at` fills later (a part made in another order
    // than the file's); the next `write` appends after them. The disk space is claimed here, so
    // a full disk fails now rather than halfway through the filling, and each `write_at` into
    // them starts its own writeback, as `write` does a piece at a time.
    Status<> reserve(std::uint64_t n);
    // Drops every byte written, so that the file is written again from its start.
    Status<> restart();
    // The temporary as a stream, made once and owned here; it is unbuffered, so whatever
    // buffer the caller's writer keeps is the only one.
    Result<std::FILE*> stream();
    // Flushes the temporary to disk, closes it, renames it over the target and flushes the
    // folder. With `refuse_vanished_target`, a target that existed at `begin` and is gone now
    // fails the commit (someone moved or deleted it meanwhile) and nothing is renamed.
    Status<> commit(bool refuse_vanished_target = false);
    // Why the latest `write`, `stream` or `commit` failed.
    const FileFailure& failure() const { return failure_; }

  private:
    FileReplacement() = default;
    void discard();
    Status<> failed(FileFailure f);
    void start_writeback();
    std::filesystem::path target_, temporary_;
    bool existed_ = false;
    std::uint64_t links_ = 0;
    bool ownership_lost_ = false;
    int fd_ = -1;
    std::uint64_t written_ = 0;                                      // by `write`
    std::uint64_t sent_ = 0;                                         // of those, told to the disk
    std::vector<std::pair<std::uint64_t, std::uint64_t>> reserved_;  // [from, to) by `reserve`
    std::FILE* stream_ = nullptr;
    std::optional<std::string> note_;
    FileFailure failure_;
};

// Writes `bytes` through a `FileReplacement` of `target` and commits it.
Status<> write_file_atomically(const std::filesystem::path& target, std::string_view bytes,
                               int new_mode = -1);

// Follows symbolic links from `target` to the file they name (at most 40, as the kernel); the
// path where resolution stops. The file every whole-file writer replaces, so a link stays a link.
std::filesystem::path resolve_links(std::filesystem::path target);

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
