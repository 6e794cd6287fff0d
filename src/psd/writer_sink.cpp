// The writer's two sinks and the length fields patched in place.
#include <stdio.h>
#include <unistd.h>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>

#include "psd/writer_sink.h"

namespace psd {

// Takes the bytes of a PSD file in order and lets earlier ones be overwritten, which is how a
// length is filled in once its section is done. Three sinks offer the same calls: chunks in
// memory, a stdio stream behind a small buffer, and a file replacement fed in pieces. In each,
// end_ is the logical length with buffered bytes included. A caller writes a zero field with
// psd_write_zeros, keeps the returned position, writes the content and then has
// psd_write_section_length patch the field.
raster::ImageWriteError image_write_error_from_display(std::string text) {
    return raster::ImageWriteError::write_failed(std::move(text));
}

namespace {
// Starts at the largest length four bytes can hold. Atomic so that setting it while another thread
// writes is no data race; relaxed order is enough, as no other data depends on it.
std::atomic<std::uint64_t> length_limit{0xFFFFFFFFull};
// is_psd_size_refusal recognises errors by these texts, so a size refusal has to be built from one
// of them to be found.
constexpr std::string_view section_too_large = "a section is too large for PSD; save as PSB";
constexpr std::string_view layer_too_large = "a layer is too large for PSD; save as PSB";
constexpr std::string_view row_too_long = "an RLE row is too long for PSD";
}  // namespace

std::uint64_t psd_length_limit() {
    return length_limit.load(std::memory_order_relaxed);
}

void set_psd_length_limit_for_tests(std::uint64_t limit) {
    length_limit.store(limit, std::memory_order_relaxed);
}

bool is_psd_size_refusal(const raster::ImageWriteError& e) {
    for (std::string_view t : {section_too_large, layer_too_large, row_too_long})
        if (e == image_write_error_from_display(std::string(t))) return true;
    return false;
}

void put_be(std::vector<std::uint8_t>& out, std::uint64_t v, unsigned bytes) {
    // Appends the highest byte first, and bits above the given width are dropped: 0x1234 in 2
    // bytes gives 12 34. The test lowers i before the body runs, so the shift ends at 0.
    for (unsigned i = bytes; i-- > 0;) out.push_back(std::uint8_t(v >> (8 * i)));
}

WriteStatus PsdMemorySink::write(std::span<const std::uint8_t> bytes) {
    while (!bytes.empty()) {
        // Chunks are filled only up to their capacity, so bytes already stored are not copied as
        // the file grows.
        if (more_.empty() || more_.back().size() == more_.back().capacity()) {
            // Chunks grow with the file, so that a large one has few.
            more_.emplace_back();
            // At least 1 MiB, or an eighth of the length so far: after 80 MiB the next chunk
            // reserves 10 MiB.
            more_.back().reserve(std::max<std::uint64_t>(std::uint64_t(1) << 20, end_ / 8));
        }
        std::vector<std::uint8_t>& c = more_.back();
        const std::size_t k = std::min(bytes.size(), c.capacity() - c.size());
        c.insert(c.end(), bytes.begin(), bytes.begin() + std::ptrdiff_t(k));
        bytes = bytes.subspan(k);
        end_ += k;
    }
    return common::ok();
}

WriteStatus PsdMemorySink::write_at(std::uint64_t at, std::span<const std::uint8_t> bytes) {
    if (at + bytes.size() > end_) {
        // A patch that reaches past the end first lengthens the data with zeros, so that its whole
        // range exists.
        const std::vector<std::uint8_t> zeros(at + bytes.size() - end_, 0);
        LUMARA_TRY(write(zeros));
    }
    std::uint64_t start = 0;
    // Goes through the parts in order, with start as the file position of the current one, and
    // splits a patch that crosses a border. Four bytes at 8 with a first part of 10 bytes put two
    // at its end and two at the start of the next.
    auto patch = [&](std::vector<std::uint8_t>& part) {
        const std::uint64_t stop = start + part.size();
        if (!bytes.empty() && at < stop) {
            const std::size_t k = std::size_t(std::min<std::uint64_t>(bytes.size(), stop - at));
            std::memcpy(part.data() + (at - start), bytes.data(), k);
            bytes = bytes.subspan(k);
            at += k;
        }
        start = stop;
    };
    // buf_ holds what bytes() gathered earlier, which is the front of the file, so it comes before
    // the chunks.
    patch(buf_);
    for (auto& c : more_) patch(c);
    return common::ok();
}

WriteStatus PsdMemorySink::reserve(std::uint64_t n) {
    static constexpr std::uint8_t zeros[4096] = {};
    for (std::uint64_t left = n; left > 0;) {
        // Zeros go out in pieces of at most 4096: 10000 are written as 4096, 4096 and 1808.
        const std::size_t k = std::size_t(std::min<std::uint64_t>(left, sizeof zeros));
        LUMARA_TRY(write({zeros, k}));
        left -= k;
    }
    return common::ok();
}

WriteStatus PsdMemorySink::restart() {
    buf_.clear();
    more_.clear();
    end_ = 0;
    return common::ok();
}

const std::vector<std::uint8_t>& PsdMemorySink::bytes() const {
    // Joins the chunks behind what buf_ already holds. Later writes start new chunks, which the
    // next call appends in turn.
    if (!more_.empty()) {
        buf_.reserve(std::size_t(end_));
        for (const auto& c : more_) buf_.insert(buf_.end(), c.begin(), c.end());
        more_.clear();
    }
    return buf_;
}

std::vector<std::uint8_t> PsdMemorySink::take() {
    // Called for its effect of gathering everything in buf_, which is then handed over. end_ keeps
    // its value until restart().
    bytes();
    return std::move(buf_);
}

raster::ImageWriteError PsdFileSink::os_error() {
    // Read at once, before another library call can change it. EIO stands in when a failed call
    // left errno at 0.
    errno_ = errno ? errno : EIO;
    return image_write_error_from_display(std::strerror(errno_));
}

WriteStatus PsdFileSink::put(std::span<const std::uint8_t> bytes) {
    if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), f_) != bytes.size())
        return common::err(os_error());
    return common::ok();
}

WriteStatus PsdFileSink::flush() {
    LUMARA_TRY(put(buf_));
    buf_.clear();
    if (std::fflush(f_) != 0) return common::err(os_error());
    return common::ok();
}

WriteStatus PsdFileSink::write(std::span<const std::uint8_t> bytes) {
    // Held bytes go out first, which keeps the order. With 8000 held, a write of 500 sends the
    // 8000 and starts the buffer anew with the 500.
    if (buf_.size() + bytes.size() > 8192) {
        LUMARA_TRY(put(buf_));
        buf_.clear();
    }
    // A large block skips the buffer, which is empty here: with even one byte held the sum would
    // have passed 8192 above.
    if (bytes.size() >= 8192)
        LUMARA_TRY(put(bytes));
    else
        buf_.insert(buf_.end(), bytes.begin(), bytes.end());
    end_ += bytes.size();
    return common::ok();
}

WriteStatus PsdFileSink::write_at(std::uint64_t at, std::span<const std::uint8_t> bytes) {
    // The range to patch may still be in the buffer, and held bytes belong at the current end, so
    // they are written before the seek.
    LUMARA_TRY(flush());
    if (::fseeko(f_, off_t(at), SEEK_SET) != 0) return common::err(os_error());
    LUMARA_TRY(put(bytes));
    if (std::fflush(f_) != 0) return common::err(os_error());
    // Back to the end, so that the next write appends again.
    if (::fseeko(f_, off_t(end_), SEEK_SET) != 0) return common::err(os_error());
    return common::ok();
}

WriteStatus PsdFileSink::reserve(std::uint64_t n) {
    // ftruncate works on the descriptor beneath the stream, so pending bytes must be in the file
    // before its length changes. The added part reads as zeros.
    LUMARA_TRY(flush());
    const off_t end = off_t(end_ + n);
    if (::ftruncate(::fileno(f_), end) != 0 || ::fseeko(f_, end, SEEK_SET) != 0)
        return common::err(os_error());
    end_ += n;
    return common::ok();
}

WriteStatus PsdFileSink::restart() {
    buf_.clear();
    end_ = 0;
    // The stream is flushed before the cut; otherwise bytes it still held would reach the file
    // after it was emptied.
    if (std::fflush(f_) != 0 || ::ftruncate(::fileno(f_), 0) != 0 || ::fseeko(f_, 0, SEEK_SET) != 0)
        return common::err(os_error());
    return common::ok();
}

namespace {

std::string_view chars(std::span<const std::uint8_t> bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

}  // namespace

PsdReplacementSink::PsdReplacementSink(common::FileReplacement& file) : file_(file) {
    // Room for a full piece is made once, since write() does not hold more than that.
    held_.reserve(common::FileReplacement::writeback_piece);
}

WriteStatus PsdReplacementSink::refused() {
    // Marks the failure as the file's own; the text is that of the replacement's last failure.
    file_failed_ = true;
    return common::err(image_write_error_from_display(file_.failure().text));
}

WriteStatus PsdReplacementSink::flush() {
    if (held_.empty()) return common::ok();
    if (!file_.write(chars(held_))) return refused();
    // handed_ is the file position at which held_ begins, so the two move together and handed_
    // plus the held size stays equal to end_.
    handed_ += held_.size();
    held_.clear();
    return common::ok();
}

WriteStatus PsdReplacementSink::write(std::span<const std::uint8_t> bytes) {
    constexpr std::size_t piece = common::FileReplacement::writeback_piece;
    end_ += bytes.size();
    while (!bytes.empty()) {
        // A block of a piece or more, with nothing held before it, goes on as it is.
        if (held_.empty() && bytes.size() >= piece) {
            if (!file_.write(chars(bytes))) return refused();
            handed_ += bytes.size();
            return common::ok();
        }
        // Fills the held bytes up to one piece. If 10 are missing and 25 arrive, 10 complete the
        // piece and are flushed with it, and 15 begin the next.
        const std::size_t k = std::min(bytes.size(), piece - held_.size());
        held_.insert(held_.end(), bytes.begin(), bytes.begin() + std::ptrdiff_t(k));
        bytes = bytes.subspan(k);
        if (held_.size() == piece) LUMARA_TRY(flush());
    }
    return common::ok();
}

WriteStatus PsdReplacementSink::write_at(std::uint64_t at, std::span<const std::uint8_t> bytes) {
    if (at + bytes.size() > end_) {
        const std::vector<std::uint8_t> zeros(at + bytes.size() - end_, 0);
        LUMARA_TRY(write(zeros));
    }
    // The part before the held bytes is in the file already.
    if (at < handed_) {
        // A patch may lie on both sides of the border. With 100 bytes handed on, four bytes at 98
        // put two into the file and two at the front of held_.
        const std::size_t k = std::size_t(std::min<std::uint64_t>(bytes.size(), handed_ - at));
        if (!file_.write_at(at, chars(bytes.first(k)))) return refused();
        bytes = bytes.subspan(k);
        at += k;
    }
    if (!bytes.empty()) std::memcpy(held_.data() + (at - handed_), bytes.data(), bytes.size());
    return common::ok();
}

WriteStatus PsdReplacementSink::reserve(std::uint64_t n) {
    // Held bytes come before the reserved range, so they go first. Afterwards nothing is held and
    // handed_ equals end_.
    LUMARA_TRY(flush());
    if (!file_.reserve(n)) return refused();
    handed_ += n;
    end_ += n;
    return common::ok();
}

WriteStatus PsdReplacementSink::restart() {
    held_.clear();
    handed_ = end_ = 0;
    if (!file_.restart()) return refused();
    return common::ok();
}

common::Result<std::uint64_t, raster::ImageWriteError> psd_write_zeros(PsdSink& s, bool psb) {
    static constexpr std::uint8_t zeros[8] = {};
    // The position is taken before the write, so it is that of the field itself: 8 bytes wide in
    // PSB, 4 in PSD.
    std::uint64_t at = s.pos();
    LUMARA_TRY(s.write({zeros, psb ? 8u : 4u}));
    return at;
}

WriteStatus psd_write_u32(PsdSink& s, std::uint32_t v) {
    std::uint8_t b[4] = {std::uint8_t(v >> 24), std::uint8_t(v >> 16), std::uint8_t(v >> 8),
                         std::uint8_t(v)};
    return s.write(b);
}

WriteStatus psd_write_key(PsdSink& s, const char (&key)[5]) {
    // The array has four characters and a terminator, and the terminator is not written.
    return s.write({reinterpret_cast<const std::uint8_t*>(key), 4});
}

WriteStatus psd_patch_section_length(PsdSink& s, std::uint64_t at,
                                     std::span<const std::uint8_t> bytes) {
    return s.write_at(at, bytes);
}

// The length counts what follows the field: a 4-byte field at 100 with the section ending at 150
// gets 46. The end must lie behind the field, as the subtraction is unsigned.
WriteStatus psd_write_section_length(PsdSink& s, std::uint64_t end, std::uint64_t field, bool psb) {
    std::vector<std::uint8_t> b;
    if (psb) {
        put_be(b, end - field - 8, 8);
    } else {
        std::uint64_t len = end - field - 4;
        // Checked before anything is patched, so on refusal the field keeps its zeros. Only the
        // 4-byte form has this limit.
        if (len > psd_length_limit())
            return common::err(image_write_error_from_display(std::string(section_too_large)));
        put_be(b, len, 4);
    }
    return psd_patch_section_length(s, field, b);
}

}  // namespace psd
