/*
 * Pulls the thumbnail out of a ZIP archive without unpacking anything else. Both public readers
 * wrap their source, a file descriptor or a span, in a ReadAt and hand it to read_archive, so the
 * parsing is the same for files and memory. From there control goes to the end record, the central
 * directory, its entries in order, and at last the one thumbnail entry. Counts and sizes come from
 * the archive itself, so each is compared with a limit or the file size before a buffer is sized
 * by it.
 */
#include "corvel_app/document/packed.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>
#include <zstd.h>
#include <zstd_errors.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <string>

#include "common/files.h"
#include "common/utf8.h"

namespace corvel_app::document {
namespace {

using common::err;
using Preview = std::optional<std::vector<std::uint8_t>>;
using PreviewResult = common::Result<Preview, JournalError>;

// Positioned reads from a file or a buffer; false when the range is not all there.
using ReadAt = std::function<bool(std::uint64_t offset, void* out, std::size_t n)>;

// Built from single bytes, so the pointer needs no alignment and the host's byte order doesn't
// matter: the bytes 50 4B give 0x4B50. The caller must have made sure that the bytes are there.
std::uint16_t le16(const std::uint8_t* p) {
    return std::uint16_t(p[0] | p[1] << 8);
}
std::uint32_t le32(const std::uint8_t* p) {
    return std::uint32_t(le16(p)) | std::uint32_t(le16(p + 2)) << 16;
}
std::uint64_t le64(const std::uint8_t* p) {
    return std::uint64_t(le32(p)) | std::uint64_t(le32(p + 4)) << 32;
}

// Sizes and offset are 64 bits wide although the central record stores 32, because
// read_zip64_extra may replace them with larger values.
struct Entry {
    std::string name;
    std::uint16_t method = 0;
    std::uint64_t packed = 0, unpacked = 0, local_offset = 0;
};

JournalError damaged(std::string t) {
    return JournalError::damaged(std::move(t));
}

// When this is returned, bytes holds at least 46 bytes for each of the count records; the walk
// over them must still check the variable parts.
struct CentralDirectory {
    std::uint64_t count = 0;
    std::vector<std::uint8_t> bytes;
};

// The archive's central directory, found from its end record (a ZIP64 one when the classic
// fields are saturated), within the limits and the file.
common::Result<CentralDirectory, JournalError> read_central_directory(const ReadAt& read_at,
                                                                      std::uint64_t file_size,
                                                                      const PackedLimits& limits) {
    // End of central directory: 22 bytes plus a comment of at most 65535.
    std::uint64_t tail_len = std::min<std::uint64_t>(file_size, 22 + 65535);
    std::vector<std::uint8_t> tail(tail_len);
    if (tail_len < 22 || !read_at(file_size - tail_len, tail.data(), tail_len))
        return err(JournalError::not_project_file());
    std::int64_t eocd = -1;
    // Searches backwards, so the match nearest the end of the file wins. In a 1000-byte file
    // without a comment the record is found at once at 978; a comment of 10 bytes puts it at 968.
    // The index is signed so that the loop can end below 0.
    for (std::int64_t i = std::int64_t(tail_len) - 22; i >= 0; --i)
        if (le32(&tail[i]) == 0x06054b50) {
            eocd = i;
            break;
        }
    if (eocd < 0) return err(JournalError::not_project_file());
    const std::uint8_t* e = &tail[eocd];
    std::uint64_t count = le16(e + 10), cd_size = le32(e + 12), cd_offset = le32(e + 16);
    // One saturated field is enough to take all three values from the ZIP64 record, which holds
    // them in full.
    if (count == 0xFFFF || cd_size == 0xFFFFFFFF || cd_offset == 0xFFFFFFFF) {
        // ZIP64: the locator stands just before the classic record.
        std::uint64_t eocd_pos = file_size - tail_len + std::uint64_t(eocd);
        std::uint8_t loc[20];
        if (eocd_pos < 20 || !read_at(eocd_pos - 20, loc, 20) || le32(loc) != 0x07064b50)
            return err(damaged("zip64 locator"));
        std::uint8_t rec[56];
        if (!read_at(le64(loc + 8), rec, 56) || le32(rec) != 0x06064b50)
            return err(damaged("zip64 directory"));
        count = le64(rec + 32);
        cd_size = le64(rec + 40);
        cd_offset = le64(rec + 48);
    }
    // Comes before the multiplication below, so that count * 46 works on a bounded number: at the
    // default limit it is at most 9'200'000. Likewise cd_offset is compared with the file size
    // before it is subtracted from it.
    if (count > limits.entries)
        return err(JournalError::over_limit(std::to_string(count) + " entries"));
    // Every central record takes at least 46 bytes, which bounds what a lying count can cost.
    if (cd_offset > file_size || cd_size > file_size - cd_offset || count * 46 > cd_size)
        return err(damaged("central directory"));
    std::vector<std::uint8_t> cd(cd_size);
    if (!read_at(cd_offset, cd.data(), cd_size)) return err(damaged("central directory"));
    return CentralDirectory{count, std::move(cd)};
}

// ZIP64 sizes and offset from an entry's extra field, in this order, for each field that is
// saturated.
void read_zip64_extra(Entry& en, const std::uint8_t* x, std::size_t extra_len) {
    // The extra field is a run of blocks, each a 2-byte tag, a 2-byte length and the data; a block
    // with 16 data bytes moves off by 20. A block that runs past the end stops the walk, and the
    // entry keeps the values it has by then.
    for (std::size_t off = 0; off + 4 <= extra_len;) {
        std::uint16_t tag = le16(x + off), len = le16(x + off + 2);
        if (off + 4 + len > extra_len) break;
        if (tag == 1) {
            const std::uint8_t* f = x + off + 4;
            std::size_t left = len;
            // Moves on in the block only when the field was saturated, since values that fit in 32
            // bits are left out of it. With unpacked and local_offset saturated but packed not,
            // the first 8 bytes go to unpacked and the next 8 to local_offset.
            auto take = [&](std::uint64_t& v) {
                if (v == 0xFFFFFFFF && left >= 8) {
                    v = le64(f);
                    f += 8;
                    left -= 8;
                }
            };
            take(en.unpacked);
            take(en.packed);
            take(en.local_offset);
        }
        off += 4 + len;
    }
}

// The entry's bytes, unpacked (stored, deflated or zstd) within the limits and checked against
// the size it claims.
PreviewResult unpack_entry(const ReadAt& read_at, std::uint64_t file_size, const Entry& t,
                           const PackedLimits& limits) {
    if (t.unpacked > limits.preview_bytes)
        return err(JournalError::over_limit(t.name + " unpacks to " + std::to_string(t.unpacked) +
                                            " bytes"));
    // The divisor is at least 1, so an entry that claims no packed bytes can't divide by zero. Up
    // to 1 MiB the ratio is ignored. With the default limit, 4'194'304 bytes from 4'000 gives 1048
    // and is refused.
    std::uint64_t ratio = t.unpacked / std::max<std::uint64_t>(t.packed, 1);
    if (t.unpacked > (1u << 20) && ratio > limits.ratio)
        return err(
            JournalError::over_limit(t.name + " is packed " + std::to_string(ratio) + " to 1"));
    std::uint8_t local[30];
    if (!read_at(t.local_offset, local, 30) || le32(local) != 0x04034b50)
        return err(damaged(t.name + " header"));
    // Name and extra lengths are taken from the local header, not the central record, because the
    // two extra fields may differ in length and the data starts after the local one.
    std::uint64_t data_at = t.local_offset + 30 + le16(local + 26) + le16(local + 28);
    // Must stay ahead of the allocation below, which takes its size from the archive's claim.
    if (t.packed > file_size) return err(damaged(t.name + " is not the size it claims"));
    std::vector<std::uint8_t> packed(t.packed);
    if (!read_at(data_at, packed.data(), packed.size()))
        return err(damaged(t.name + " is not the size it claims"));
    std::vector<std::uint8_t> out;
    try {
        out.resize(t.unpacked);
    } catch (const std::bad_alloc&) {
        return err(JournalError::over_limit(t.name + " does not fit in memory"));
    }
    std::uint64_t got = 0;
    if (t.method == 0) {
        got = std::min(packed.size(), out.size());
        if (got > 0) std::memcpy(out.data(), packed.data(), got);
        // When the sizes differ, got becomes the stored size, which can't equal t.unpacked, so the
        // common check after the branches refuses the entry.
        if (packed.size() != out.size()) got = packed.size();
    } else if (t.method == 8) {
        z_stream z{};
        // Negative window bits select raw deflate, as ZIP entries carry no zlib header or
        // checksum.
        if (inflateInit2(&z, -MAX_WBITS) != Z_OK)
            return err(damaged(t.name + " cannot be unpacked"));
        z.next_in = packed.data();
        z.avail_in = uInt(packed.size());
        z.next_out = out.data();
        z.avail_out = uInt(out.size());
        int rc = inflate(&z, Z_FINISH);
        got = z.total_out;
        // Output that would go past the stated size shows up as a full buffer without stream end.
        if (rc != Z_STREAM_END) got = rc == Z_BUF_ERROR && z.avail_out == 0 ? out.size() + 1 : got;
        inflateEnd(&z);
    } else if (t.method == 93) {
        std::size_t n = ZSTD_decompress(out.data(), out.size(), packed.data(), packed.size());
        // A buffer that is too small is reported as one byte too many, to end in the same size
        // error as deflate; other zstd errors become 0 and are reported as unpacking failures.
        got = ZSTD_isError(n)
                  ? (ZSTD_getErrorCode(n) == ZSTD_error_dstSize_tooSmall ? out.size() + 1 : 0)
                  : n;
        if (ZSTD_isError(n) && got == 0) return err(damaged(t.name + " cannot be unpacked"));
    } else {
        return err(damaged(t.name + " uses an unknown packing"));
    }
    if (got != t.unpacked) return err(damaged(t.name + " is not the size it claims"));
    return Preview{std::move(out)};
}

// The thumbnail of a project archive: the first entry must be its "mimetype", stored; no
// thumbnail is no preview.
PreviewResult read_archive(const ReadAt& read_at, std::uint64_t file_size,
                           const PackedLimits& limits) {
    auto directory = read_central_directory(read_at, file_size, limits);
    if (!directory) return err(std::move(directory).error());
    const std::uint64_t count = directory->count;
    const std::vector<std::uint8_t>& cd = directory->bytes;
    std::optional<Entry> thumbnail;
    std::size_t pos = 0;
    // The walk goes on after the thumbnail is found, so a broken record later in the directory
    // still refuses the archive.
    for (std::uint64_t index = 0; index < count; ++index) {
        if (pos + 46 > cd.size() || le32(&cd[pos]) != 0x02014b50)
            return err(damaged("central directory"));
        const std::uint8_t* h = &cd[pos];
        Entry en;
        en.method = le16(h + 10);
        en.packed = le32(h + 20);
        en.unpacked = le32(h + 24);
        std::size_t name_len = le16(h + 28), extra_len = le16(h + 30), comment_len = le16(h + 32);
        en.local_offset = le32(h + 42);
        if (pos + 46 + name_len + extra_len + comment_len > cd.size())
            return err(damaged("central directory"));
        en.name.assign(reinterpret_cast<const char*>(h + 46), name_len);
        read_zip64_extra(en, h + 46 + name_len, extra_len);
        pos += 46 + name_len + extra_len + comment_len;

        // Entry 0 decides whether this is a project archive at all, so failures here say "not a
        // project file" and not "damaged". The 128-byte cap also bounds the string allocated
        // below.
        if (index == 0) {
            if (en.name != "mimetype" || en.method != 0 || en.unpacked > 128 ||
                en.packed != en.unpacked)
                return err(JournalError::not_project_file());
            std::uint8_t local[30];
            if (!read_at(en.local_offset, local, 30) || le32(local) != 0x04034b50)
                return err(JournalError::not_project_file());
            std::string text(en.unpacked, '\0');
            if (!read_at(en.local_offset + 30 + le16(local + 26) + le16(local + 28), text.data(),
                         text.size()))
                return err(JournalError::not_project_file());
            if (text.size() < 20 || !common::is_valid_utf8(text) ||
                !text.starts_with("application/x-suite-") || !text.ends_with("+zip"))
                return err(JournalError::not_project_file());
        } else if (en.name == "thumbnail.png" && !thumbnail) {
            // Copied, as en ends with this pass. With duplicate names the first one is kept.
            thumbnail = en;
        }
    }
    if (count == 0) return err(JournalError::not_project_file());
    if (!thumbnail) return Preview{};
    return unpack_entry(read_at, file_size, *thumbnail, limits);
}

}  // namespace

common::Result<std::optional<std::vector<std::uint8_t>>, JournalError> read_packed_preview(
    const std::filesystem::path& archive, const PackedLimits& limits) {
    // A pipe under the archive's name would hold the open until a writer came.
    int fd = ::open(archive.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return err(JournalError::io(common::system_error_text("open " + archive.string(), errno)));
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        // Saved first, because close may overwrite errno before the message is built.
        int e = errno;
        ::close(fd);
        return err(JournalError::io(common::system_error_text("stat " + archive.string(), e)));
    }
    // Also stops pipes and devices, which the non-blocking open may let through and which have no
    // usable st_size.
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        return err(JournalError::io(archive.string() + " is not a regular file"));
    }
    // Loops because pread may return fewer bytes than asked for. End of file before n bytes counts
    // as failure, so callers never work on a partly filled buffer. The lambda borrows fd and must
    // not run after the close below.
    ReadAt read_at = [fd](std::uint64_t off, void* out, std::size_t n) {
        auto* p = static_cast<char*>(out);
        while (n > 0) {
            ssize_t r = ::pread(fd, p, n, off_t(off));
            if (r < 0 && errno == EINTR) continue;
            if (r <= 0) return false;
            p += r;
            n -= std::size_t(r);
            off += std::uint64_t(r);
        }
        return true;
    };
    auto r = read_archive(read_at, std::uint64_t(st.st_size), limits);
    ::close(fd);
    return r;
}

common::Result<std::optional<std::vector<std::uint8_t>>, JournalError> read_packed_preview_bytes(
    std::span<const std::uint8_t> archive, const PackedLimits& limits) {
    ReadAt read_at = [archive](std::uint64_t off, void* out, std::size_t n) {
        // Written as a subtraction so that a huge offset can't wrap around: with 100 bytes, offset
        // 90 and n 20, 20 is more than the 10 left and the read fails.
        if (off > archive.size() || n > archive.size() - off) return false;
        if (n > 0) std::memcpy(out, archive.data() + off, n);
        return true;
    };
    return read_archive(read_at, archive.size(), limits);
}

}  // namespace corvel_app::document
