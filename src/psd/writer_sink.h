#pragma once
// The output of the PSD writer: a buffered file or a growable memory buffer with the same
// operations, so that both give the same bytes. Lengths are written as placeholders and patched
// later, so both allow writing at an earlier position.
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

#include "common/files.h"
#include "common/result.h"
#include "raster/image_write_error.h"

namespace psd {

using WriteStatus = common::Status<raster::ImageWriteError>;

raster::ImageWriteError image_write_error_from_display(std::string text);

class PsdSink {
  public:
    virtual ~PsdSink() = default;
    // The position of the next append; the number of bytes written so far.
    virtual std::uint64_t pos() const = 0;
    virtual WriteStatus write(std::span<const std::uint8_t> bytes) = 0;
    // Writes over bytes already written at `at` and returns to the end.
    virtual WriteStatus write_at(std::uint64_t at, std::span<const std::uint8_t> bytes) = 0;
    // Appends `n` bytes that write_at fills later, for a part whose pieces are made in another
    // order than the file's; a file sink claims their space without writing them.
    virtual WriteStatus reserve(std::uint64_t n) = 0;
    // Drops everything written, so that the file can be written again from its start (as PSB
    // when it turned out too large for PSD).
    virtual WriteStatus restart() = 0;
};

// Appends into chunks that never move, so that a large file is not copied and faulted in again
// at every doubling; the chunks are joined once, when the bytes are asked for.
class PsdMemorySink final : public PsdSink {
  public:
    std::uint64_t pos() const override { return end_; }
    WriteStatus write(std::span<const std::uint8_t> bytes) override;
    WriteStatus write_at(std::uint64_t at, std::span<const std::uint8_t> bytes) override;
    WriteStatus reserve(std::uint64_t n) override;
    WriteStatus restart() override;
    const std::vector<std::uint8_t>& bytes() const;
    std::vector<std::uint8_t> take();

  private:
    // The first bytes, then the chunks after them; each chunk is filled to its capacity
    // before the next starts.
    mutable std::vector<std::uint8_t> buf_;
    mutable std::vector<std::vector<std::uint8_t>> more_;
    std::uint64_t end_ = 0;
};

// Buffers 8 KiB over a file it does not own; flushes before every seek.
class PsdFileSink final : public PsdSink {
  public:
    explicit PsdFileSink(std::FILE* f) : f_(f) { buf_.reserve(8192); }
    PsdFileSink(const PsdFileSink&) = delete;
    PsdFileSink& operator=(const PsdFileSink&) = delete;
    std::uint64_t pos() const override { return end_; }
    WriteStatus write(std::span<const std::uint8_t> bytes) override;
    WriteStatus write_at(std::uint64_t at, std::span<const std::uint8_t> bytes) override;
    WriteStatus reserve(std::uint64_t n) override;
    // Truncates the file to nothing.
    WriteStatus restart() override;
    WriteStatus flush();
    // The system's error number of the latest failed write, seek or flush; 0 when none failed.
    int error_number() const { return errno_; }

  private:
    WriteStatus put(std::span<const std::uint8_t> bytes);
    raster::ImageWriteError os_error();
    std::FILE* f_;
    int errno_ = 0;
    std::vector<std::uint8_t> buf_;
    std::uint64_t end_ = 0;
};

// Writes through the one atomic writer's own writes, a writeback piece at a time, so that the
// disk takes each megabyte while the next is encoded and the save's final flush waits only for
// the tail. A length patched after its section goes into the bytes still held when it lies
// there, else to its place in the temporary.
class PsdReplacementSink final : public PsdSink {
  public:
    explicit PsdReplacementSink(common::FileReplacement& file);
    PsdReplacementSink(const PsdReplacementSink&) = delete;
    PsdReplacementSink& operator=(const PsdReplacementSink&) = delete;
    std::uint64_t pos() const override { return end_; }
    WriteStatus write(std::span<const std::uint8_t> bytes) override;
    WriteStatus write_at(std::uint64_t at, std::span<const std::uint8_t> bytes) override;
    WriteStatus reserve(std::uint64_t n) override;
    // Truncates the temporary to nothing.
    WriteStatus restart() override;
    // Hands the bytes still held to the file.
    WriteStatus flush();
    // Whether a write of the file failed (its reason is the writer's `failure()`).
    bool file_failed() const { return file_failed_; }

  private:
    WriteStatus refused();
    common::FileReplacement& file_;
    std::vector<std::uint8_t> held_;  // the bytes from handed_ on
    std::uint64_t handed_ = 0;        // bytes given to the file
    std::uint64_t end_ = 0;
    bool file_failed_ = false;
};

// Appends a zero length field (4 bytes, 8 in PSB) and returns where it starts.
common::Result<std::uint64_t, raster::ImageWriteError> psd_write_zeros(PsdSink& s, bool psb);
WriteStatus psd_write_u32(PsdSink& s, std::uint32_t v);
WriteStatus psd_write_key(PsdSink& s, const char (&key)[5]);
WriteStatus psd_patch_section_length(PsdSink& s, std::uint64_t at,
                                     std::span<const std::uint8_t> bytes);
// Sets the length field at `field` to the bytes between it and `end`.
WriteStatus psd_write_section_length(PsdSink& s, std::uint64_t end, std::uint64_t field, bool psb);

void put_be(std::vector<std::uint8_t>& out, std::uint64_t v, unsigned bytes);

// The largest length a 4-byte PSD field holds (0xFFFFFFFF). Tests lower it to reach the
// too-large roads without writing gigabytes; nothing else changes it.
std::uint64_t psd_length_limit();
void set_psd_length_limit_for_tests(std::uint64_t limit);

// The refusals of PSD's field widths ("... save as PSB", "an RLE row is too long for PSD"),
// which writing the file as PSB avoids.
bool is_psd_size_refusal(const raster::ImageWriteError& e);

}  // namespace psd
