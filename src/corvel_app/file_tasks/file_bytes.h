#pragma once
// A file's bytes read whole into storage of their own, as the open task reads a picture file.
// A layered file of a few hundred megabytes spent most of its read in the system's page faults
// of a fresh allocation, one at a time on the reading thread: the storage comes from the system
// in huge pages where it allows them, is read in pieces side by side, and can give the pages of
// a part the decoder is done with back at once.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "common/result.h"

namespace corvel_app::file_tasks {

class FileBytes {
  public:
    FileBytes() = default;
    FileBytes(FileBytes&& o) noexcept;
    FileBytes& operator=(FileBytes&& o) noexcept;
    FileBytes(const FileBytes&) = delete;
    FileBytes& operator=(const FileBytes&) = delete;
    ~FileBytes();

    // Room for `n` bytes, of which none is held yet; none when the memory is not there.
    static std::optional<FileBytes> with_room(std::size_t n);

    std::span<const std::uint8_t> bytes() const { return {data_, size_}; }
    std::size_t size() const { return size_; }
    std::size_t room() const { return room_; }
    // The room past the bytes held, to be read into; `keep` then counts what was.
    std::uint8_t* free_room() { return data_ + size_; }
    void keep(std::size_t n);
    // Appends, growing the room; false when the memory is not there (nothing changes then).
    bool append(const std::uint8_t* p, std::size_t n);
    // Gives the whole pages inside `part` (a part of bytes()) back to the system; they read as
    // zeros afterwards. Nothing happens for a part that is not ours.
    void give_back(std::span<const std::uint8_t> part);

  private:
    void release();
    std::uint8_t* data_ = nullptr;
    std::size_t size_ = 0, room_ = 0;
    bool mapped_ = false;  // from the system (else `fallback_`'s storage)
    std::vector<std::uint8_t> fallback_;
};

// Reads up to `n` bytes of `fd` from offset 0 into `out`, in pieces of at least `piece` bytes
// side by side on the worker pool. The answer is the length of the part read without a gap (a
// file that ended early ends there) or the first failure's errno, in the file's order.
common::Result<std::size_t, int> read_in_pieces(int fd, std::uint8_t* out, std::size_t n,
                                                std::size_t piece = std::size_t(16) << 20);

}  // namespace corvel_app::file_tasks
