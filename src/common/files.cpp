/*
 * Replaces a file by writing a temporary in the target's own folder and renaming it over the
 * target, and supplies the steps this needs: following links, flushing folders, drawing random
 * names and creating folders. A replacement is begun, filled by appends, overwrites or a stream,
 * then committed; if it is destroyed first, the temporary is closed and unlinked. A negative fd_
 * marks a closed replacement, which the writing calls refuse. written_ and sent_ hold the append
 * position and how far writeback has been started. A process-wide ledger behind a mutex is told of
 * temporaries when the options ask for it.
 */
#include "common/files.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <system_error>
#include <utility>

namespace common {
namespace fs = std::filesystem;

std::string system_error_text(std::string_view what, int errnum) {
    std::string s(what);
    s += ": ";
    s += std::strerror(errnum);
    return s;
}

namespace {

// The default for e reads errno at the call, before the body builds strings that could change it.
// Callers that make another system call in between pass a saved value.
FileFailure system_failure(std::string_view what, const fs::path& p, int e = errno) {
    return FileFailure{FileFailure::Kind::system, e,
                       system_error_text(std::string(what) + " " + p.string(), e)};
}

Status<> fail(std::string_view what, const fs::path& p, int e = errno) {
    return err(system_failure(what, p, e).text);
}

std::mutex g_ledger_lock;
std::shared_ptr<TemporaryLedger> g_ledger;  // guarded by g_ledger_lock

}  // namespace

void set_temporary_ledger(std::shared_ptr<TemporaryLedger> ledger) {
    std::lock_guard<std::mutex> held(g_ledger_lock);
    g_ledger = std::move(ledger);
}

// Returns a shared_ptr copy taken under the lock, so the caller can go on using the ledger even if
// another thread installs a different one meanwhile.
std::shared_ptr<TemporaryLedger> temporary_ledger() {
    std::lock_guard<std::mutex> held(g_ledger_lock);
    return g_ledger;
}

fs::path resolve_links(fs::path target) {
    // The bound ends a cycle such as a to b to a; the path reached after the fortieth step is then
    // returned.
    for (int i = 0; i < 40; ++i) {
        std::error_code ec;
        // A missing path is not a symbolic link, so a dangling link resolves to the name it points
        // at, and a replacement creates the file there.
        if (!fs::is_symlink(fs::symlink_status(target, ec))) return target;
        fs::path next = fs::read_symlink(target, ec);
        if (ec) return target;
        // A relative link counts from the folder holding it: /a/l pointing to ../b/f becomes
        // /a/../b/f.
        target = next.is_absolute() ? next : target.parent_path() / next;
    }
    return target;
}

Status<> sync_folder(const fs::path& folder) {
    // parent_path gives an empty path for a bare file name, which here means the current folder.
    int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return fail("open folder", folder);
    int rc = ::fsync(fd);
    // Saved because close may overwrite errno before it is tested.
    int e = errno;
    ::close(fd);
    // Some file systems cannot flush folders; that is not a failure of the write.
    if (rc != 0 && e != EINVAL && e != EROFS) return fail("flush folder", folder, e);
    return ok();
}

// Runs the detailed overload and passes on only the failure's text, dropping its kind and errno.
Result<FileReplacement> FileReplacement::begin(const fs::path& target, int new_mode) {
    auto r = begin(target, ReplacementOptions{new_mode, false});
    if (!r) return err(std::move(r).error().text);
    return std::move(r).value();
}

Result<FileReplacement, FileFailure> FileReplacement::begin(const fs::path& target_in,
                                                            const ReplacementOptions& options) {
    using Kind = FileFailure::Kind;
    FileReplacement r;
    r.target_ = resolve_links(target_in);
    struct stat st {};
    // A target whose attributes cannot be read counts as new.
    r.existed_ = ::stat(r.target_.c_str(), &st) == 0;
    if (r.existed_ && S_ISDIR(st.st_mode))
        return err(FileFailure{Kind::is_folder, EISDIR, "the target is a folder"});
    if (r.existed_ && !(st.st_mode & S_IWUSR))
        return err(FileFailure{Kind::read_only, EACCES, "the file is read-only"});
    if (r.existed_ && S_ISREG(st.st_mode)) r.links_ = st.st_nlink;

    const int new_mode = options.new_mode;
    // The mask drops the file type: 0100640 gives 0640. A new file without new_mode asks for 0666,
    // which open narrows by the umask, so 022 leaves 0644.
    const int mode = r.existed_ ? int(st.st_mode & 07777) : (new_mode >= 0 ? new_mode : 0666);
    // The temporary must share the target's file system, since rename cannot cross from one to
    // another.
    const fs::path folder =
        r.target_.parent_path().empty() ? fs::path(".") : r.target_.parent_path();
    fs::path tmp;
    int fd = -1;
    // A name clash draws a new name; anything else is a real failure.
    for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
        auto name = random_name(6);
        if (!name) return err(FileFailure{Kind::system, 0, name.error()});
        tmp = folder / ("." + *name + ".tmp");
        // O_EXCL fails with EEXIST when the name is taken, even by a symbolic link, so a file
        // already there is never opened.
        fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd < 0 && errno != EEXIST) return err(system_failure("create", tmp));
    }
    if (fd < 0) return err(system_failure("create", tmp, EEXIST));
    // From here r owns the descriptor and the path, so an error return below closes and unlinks
    // the temporary through its destructor.
    r.fd_ = fd;
    r.temporary_ = tmp;
    if (options.noted) {
        struct stat own {};
        // Device and inode are read from the open descriptor, so they describe this very file.
        // Without a ledger, or if fstat fails, note_ stays empty and there is nothing to forget
        // later.
        if (auto ledger = temporary_ledger(); ledger && ::fstat(fd, &own) == 0)
            r.note_ = ledger->note(tmp, std::uint64_t(own.st_dev), std::uint64_t(own.st_ino));
    }
    if (r.existed_) {
        // The owner first: changing it clears the set-id bits the mode below puts back. A
        // process that may not give files away still keeps the group where it belongs to it.
        struct stat own {};
        const bool same =
            ::fstat(fd, &own) == 0 && own.st_uid == st.st_uid && own.st_gid == st.st_gid;
        if (!same && ::fchown(fd, st.st_uid, st.st_gid) != 0) {
            // A uid of -1 leaves the owner alone and changes just the group. Keeping the group
            // does not clear the flag when the owners differ.
            const bool group_kept = ::fchown(fd, uid_t(-1), st.st_gid) == 0;
            r.ownership_lost_ = own.st_uid != st.st_uid || !group_kept;
        }
    }
    // An explicit mode must not be narrowed by the umask; an existing file keeps its own.
    if ((r.existed_ || new_mode >= 0) && ::fchmod(fd, mode) != 0)
        return err(system_failure("set mode of", tmp));
    return r;
}

FileReplacement::FileReplacement(FileReplacement&& o) noexcept
    : target_(std::move(o.target_)),
      temporary_(std::move(o.temporary_)),
      existed_(o.existed_),
      links_(o.links_),
      ownership_lost_(o.ownership_lost_),
      fd_(std::exchange(o.fd_, -1)),
      written_(o.written_),
      sent_(o.sent_),
      reserved_(std::move(o.reserved_)),
      stream_(std::exchange(o.stream_, nullptr)),
      note_(std::exchange(o.note_, std::nullopt)),
      failure_(std::move(o.failure_)) {
    // A moved-from path has an unspecified value. Left as it is, it could make o's destructor
    // unlink the temporary that now belongs to this object.
    o.temporary_.clear();
}

FileReplacement& FileReplacement::operator=(FileReplacement&& o) noexcept {
    if (this != &o) {
        // The replacement held so far is abandoned, its temporary deleted, before its handles are
        // overwritten and lost.
        discard();
        target_ = std::move(o.target_);
        temporary_ = std::exchange(o.temporary_, {});
        existed_ = o.existed_;
        links_ = o.links_;
        ownership_lost_ = o.ownership_lost_;
        fd_ = std::exchange(o.fd_, -1);
        written_ = o.written_;
        sent_ = o.sent_;
        reserved_ = std::move(o.reserved_);
        stream_ = std::exchange(o.stream_, nullptr);
        note_ = std::exchange(o.note_, std::nullopt);
        failure_ = std::move(o.failure_);
    }
    return *this;
}

FileReplacement::~FileReplacement() {
    discard();
}

// Leaves the handles, the path and the note empty, so a second call, or one after a successful
// commit, does nothing.
void FileReplacement::discard() {
    // fclose also closes the descriptor under the stream. Closing fd_ as well could hit a number
    // that another thread has since been given.
    if (stream_)
        std::fclose(stream_);
    else if (fd_ >= 0)
        ::close(fd_);
    stream_ = nullptr;
    fd_ = -1;
    if (!temporary_.empty()) ::unlink(temporary_.c_str());
    temporary_.clear();
    if (note_)
        if (auto ledger = temporary_ledger()) ledger->forget(*note_);
    note_.reset();
}

// Keeps the failure for failure() and returns its text as the error. A later success does not
// clear it, so failure() has meaning only after a call that failed.
Status<> FileReplacement::failed(FileFailure f) {
    failure_ = std::move(f);
    return err(failure_.text);
}

Status<> FileReplacement::write(std::string_view bytes) {
    if (fd_ < 0) return failed({FileFailure::Kind::closed, EBADF, "the file is closed"});
    // Whatever the stream still holds goes out before these bytes, which keeps the order of the
    // calls.
    if (stream_ && std::fflush(stream_) != 0) return failed(system_failure("write", temporary_));
    const char* p = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        // A large block goes in pieces, so its first ones are on their way before the last is in.
        ssize_t n = ::write(fd_, p, std::min<std::size_t>(left, writeback_piece));
        if (n < 0) {
            // A signal came before any byte was taken, so the same block is tried again.
            if (errno == EINTR) continue;
            return failed(system_failure("write", temporary_));
        }
        p += n;
        left -= std::size_t(n);
        written_ += std::uint64_t(n);
        // With a piece of 1048576 bytes and appends of 600000, the first append starts nothing;
        // the second brings the difference to 1200000, so all of it is started and sent_ moves to
        // 1200000.
        if (written_ - sent_ >= writeback_piece) start_writeback();
    }
    return ok();
}

Status<> FileReplacement::write_at(std::uint64_t at, std::string_view bytes) {
    if (fd_ < 0) return failed({FileFailure::Kind::closed, EBADF, "the file is closed"});
    if (stream_ && std::fflush(stream_) != 0) return failed(system_failure("write", temporary_));
    // Subtracting instead of adding at and the size keeps a huge value from wrapping round. With
    // written_ at 100, ten bytes at 90 pass and eleven are refused.
    if (at > written_ || bytes.size() > written_ - at)
        return failed({FileFailure::Kind::system, EINVAL, "a write past the file's end"});
    const std::uint64_t from = at;
    const char* p = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        // pwrite leaves the file offset alone, so the next append still lands at the end.
        ssize_t n = ::pwrite(fd_, p, left, off_t(at));
        if (n < 0) {
            if (errno == EINTR) continue;
            return failed(system_failure("write", temporary_));
        }
        p += n;
        left -= std::size_t(n);
        at += std::uint64_t(n);
    }
    // By now at is the end of the bytes written. Only a block lying wholly inside one reserved
    // range starts its own writeback. An empty block is left out because sync_file_range takes a
    // length of 0 as everything up to the file's end.
    for (const auto& [lo, hi] : reserved_)
        if (from >= lo && at <= hi && at > from)
            (void)::sync_file_range(fd_, off64_t(from), off64_t(at - from), SYNC_FILE_RANGE_WRITE);
    return ok();
}

Status<> FileReplacement::reserve(std::uint64_t n) {
    if (fd_ < 0) return failed({FileFailure::Kind::closed, EBADF, "the file is closed"});
    if (stream_ && std::fflush(stream_) != 0) return failed(system_failure("write", temporary_));
    // fallocate refuses a length of zero, so an empty reservation succeeds here.
    if (n == 0) return ok();
    const off_t end = off_t(written_ + n);
    int r;
    while ((r = ::fallocate(fd_, 0, off_t(written_), off_t(n))) != 0 && errno == EINTR) {
    }
    // A file system without the call still takes the bytes, claimed as they are written.
    if (r != 0 && (errno == EOPNOTSUPP || errno == ENOSYS)) r = ::ftruncate(fd_, end);
    // Neither fallocate nor ftruncate moves the file offset; the seek makes the next append follow
    // the reserved range.
    if (r != 0 || ::lseek(fd_, end, SEEK_SET) != end)
        return failed(system_failure("write", temporary_));
    // Appended bytes still waiting are started now, because sent_ is about to jump past them. With
    // written_ at 300 and n at 1000, the range is [300, 1300) and both counters end at 1300.
    if (written_ > sent_) start_writeback();
    reserved_.emplace_back(written_, written_ + n);
    written_ += n;
    sent_ = written_;
    return ok();
}

Status<> FileReplacement::restart() {
    if (fd_ < 0) return failed({FileFailure::Kind::closed, EBADF, "the file is closed"});
    // Flushed before the cut, so that bytes left in the stream are dropped with the rest instead
    // of landing in the new content.
    if (stream_ && std::fflush(stream_) != 0) return failed(system_failure("write", temporary_));
    if (::ftruncate(fd_, 0) != 0 || ::lseek(fd_, 0, SEEK_SET) != 0)
        return failed(system_failure("write", temporary_));
    // The old ranges describe bytes that are gone; kept, they would make write_at start writeback
    // by stale bounds.
    reserved_.clear();
    if (stream_ && std::fseek(stream_, 0, SEEK_SET) != 0)
        return failed(system_failure("write", temporary_));
    written_ = sent_ = 0;
    return ok();
}

void FileReplacement::start_writeback() {
    // Only a start: the call returns once the pages are queued. Where the file system cannot
    // do this, or refuses, nothing is lost: the flush at commit writes them and says so.
    (void)::sync_file_range(fd_, off64_t(sent_), off64_t(written_ - sent_), SYNC_FILE_RANGE_WRITE);
    // Moves on even when the call was refused, so the same range is not asked for again at each
    // append.
    sent_ = written_;
}

Result<std::FILE*> FileReplacement::stream() {
    if (fd_ < 0) {
        failure_ = {FileFailure::Kind::closed, EBADF, "the file is closed"};
        return err(failure_.text);
    }
    if (!stream_) {
        // On success the stream takes over the descriptor, and fclose must be what closes it; fd_
        // keeps the number for direct calls. On failure fd_ still owns it.
        stream_ = ::fdopen(fd_, "wb");
        if (!stream_) {
            failure_ = system_failure("open", temporary_);
            return err(failure_.text);
        }
        std::setvbuf(stream_, nullptr, _IONBF, 0);
    }
    return stream_;
}

Status<> FileReplacement::commit(bool refuse_vanished_target) {
    if (fd_ < 0) return failed({FileFailure::Kind::closed, EBADF, "the file is closed"});
    if (stream_ && std::fflush(stream_) != 0) return failed(system_failure("write", temporary_));
    // The content must be on the disk before the rename, or a crash could leave the target's name
    // on an incomplete file.
    if (::fsync(fd_) != 0) return failed(system_failure("flush", temporary_));
    const int rc = stream_ ? std::fclose(stream_) : ::close(fd_);
    const int e = errno;
    // Both handles are dropped before the result is looked at, since Linux releases the descriptor
    // even when close reports an error. The path stays set, so the destructor still deletes the
    // temporary.
    stream_ = nullptr;
    fd_ = -1;
    if (rc != 0) return failed(system_failure("close", temporary_, e));
    if (refuse_vanished_target && existed_) {
        struct stat st {};
        // Without this check the rename would bring back a target that somebody has deleted. Only
        // ENOENT counts as vanished; other errors stay system failures.
        if (::lstat(target_.c_str(), &st) != 0) {
            FileFailure f = system_failure("find", target_);
            if (f.errnum == ENOENT) f.kind = FileFailure::Kind::vanished;
            return failed(std::move(f));
        }
    }
    if (::rename(temporary_.c_str(), target_.c_str()) != 0)
        return failed(system_failure("rename over", target_));
    // The name no longer belongs to this object after the rename, so discard must not unlink it.
    temporary_.clear();
    if (note_)
        if (auto ledger = temporary_ledger()) ledger->forget(*note_);
    note_.reset();
    // The new content is already in place here. An error now means only that the rename itself may
    // not survive a crash.
    auto synced = sync_folder(target_.parent_path());
    if (!synced) failure_ = {FileFailure::Kind::system, EIO, synced.error()};
    return synced;
}

Status<> write_file_atomically(const fs::path& target, std::string_view bytes, int new_mode) {
    auto r = FileReplacement::begin(target, new_mode);
    if (!r) return err(r.error());
    LUMARA_TRY(r->write(bytes));
    return r->commit();
}

Status<> random_bytes(std::span<std::uint8_t> out) {
    std::size_t done = 0;
    while (done < out.size()) {
        // getrandom may deliver less than asked for, so each round continues after the bytes
        // already filled.
        ssize_t n = ::getrandom(out.data() + done, out.size() - done, 0);
        if (n < 0) {
            if (errno == EINTR) continue;
            return err(system_error_text("random source", errno));
        }
        done += std::size_t(n);
    }
    return ok();
}

Result<std::string> random_hex(std::size_t n) {
    std::string bytes(n, '\0');
    auto r = random_bytes({reinterpret_cast<std::uint8_t*>(bytes.data()), n});
    if (!r) return err(r.error());
    static const char* hex = "0123456789abcdef";
    std::string s;
    s.reserve(2 * n);
    // The high half comes first: 0x3f gives 3, then f. The unsigned type keeps bytes from 0x80 up
    // from becoming negative indexes.
    for (unsigned char b : bytes) {
        s.push_back(hex[b >> 4]);
        s.push_back(hex[b & 15]);
    }
    return s;
}

Result<std::string> random_name(std::size_t n) {
    static const char* alphabet = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::string s;
    s.reserve(n);
    // Rejection sampling keeps every character equally likely (62 does not divide 256).
    while (s.size() < n) {
        std::uint8_t b[16];
        auto r = random_bytes(b);
        if (!r) return err(r.error());
        // 248 is 4 times 62, so bytes 0 to 247 fall on each character four times and 248 to 255
        // are dropped. Byte 63 gives index 1, the letter b.
        for (std::uint8_t x : b)
            if (x < 248 && s.size() < n) s.push_back(alphabet[x % 62]);
    }
    return s;
}

Status<> create_folders(const fs::path& folder, int mode) {
    if (folder.empty()) return ok();
    std::error_code ec;
    if (fs::is_directory(folder, ec)) return ok();
    auto parent = folder.parent_path();
    // The root is its own parent, so the comparison ends the recursion there; an empty parent is
    // the current folder.
    if (!parent.empty() && parent != folder) {
        auto r = create_folders(parent, mode);
        if (!r) return r;
    }
    // EEXIST is accepted because another process may create the folder first. It also covers a
    // trailing slash: the parent of a/b/ is a/b, which the recursion has just made.
    if (::mkdir(folder.c_str(), mode) != 0 && errno != EEXIST) return fail("create folder", folder);
    return ok();
}

}  // namespace common
