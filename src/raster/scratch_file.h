#pragma once
// The pool's scratch file: an unnamed file (O_TMPFILE, else a name unlinked at once), mode 0600,
// that the system deletes when it is closed; positioned reads and writes.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "common/result.h"

namespace raster {

class ScratchFile {
  public:
    // In `folder` when given, else the first usable of $TMPDIR, $XDG_CACHE_HOME, ~/.cache, /tmp.
    // The error is the system's text.
    static common::Result<std::unique_ptr<ScratchFile>> open(
        const std::optional<std::filesystem::path>& folder);
    ~ScratchFile();
    // The folder a scratch file would be made in now: `folder` when given, else the first of
    // the candidates above that exists (the last one when none does).
    static std::filesystem::path folder_for(const std::optional<std::filesystem::path>& folder);
    const std::filesystem::path& folder() const { return folder_; }

    bool write_at(std::uint64_t offset, const std::uint8_t* data, std::uint64_t length);
    // Exactly `length` bytes; an early end of file is a failure.
    bool read_at(std::uint64_t offset, std::uint8_t* data, std::uint64_t length);
    bool truncate(std::uint64_t length);
    std::uint64_t length() const;

    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;

  private:
    ScratchFile(int fd, std::filesystem::path folder) : fd_(fd), folder_(std::move(folder)) {}
    int fd_;
    std::filesystem::path folder_;
};

}  // namespace raster
