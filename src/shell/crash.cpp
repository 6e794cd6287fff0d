/*
 * Turns a fatal error into a small report file and then ends the process. install_crash_hook
 * copies the paths into static buffers; until that has happened, or when they do not fit,
 * write_panic_report returns without writing. fatal and the terminate handler both call
 * write_panic_report and then abort, so the process ends with or without a report. The location is
 * XORed with a key stream that the writer, scramble_location and unscramble_location each generate
 * from the same seed, so their loops must stay in step.
 */
#include "shell/crash.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <mutex>

#include "common/hex.h"
#include "common/version.h"
#include "shell/app_record.h"

namespace shell {
namespace {

constexpr std::uint64_t xorshift_multiplier = 0x2545F4914F6CDD1Dull;

// Fixed at install time; the writer only reads it. Long enough for any sane data folder.
char g_folder[4096];
// The 32 extra bytes take the "/last-panic.txt" added to the longest folder that g_folder can
// hold.
char g_report[4096 + 32];
std::atomic<bool> g_have_path{false};
std::once_flag g_install_once;

// Index 0 uses a fixed key and leaves the state alone; each later index advances it once. Callers
// must therefore go through the indexes in order from 0 with one state.
std::uint8_t scramble_key(std::uint64_t& state, std::size_t index) {
    if (index == 0) return panic_scramble_first;
    state ^= state >> 12;
    state ^= state << 25;
    state ^= state >> 27;
    return std::uint8_t((state * xorshift_multiplier) >> 56);
}

void write_all(int fd, const char* p, std::size_t n) {
    while (n > 0) {
        ssize_t w = ::write(fd, p, n);
        if (w < 0) {
            if (errno == EINTR) continue;
            return;
        }
        p += w;
        n -= std::size_t(w);
    }
}

// Creates the folder and its parents with plain mkdir calls (async-signal-safe).
void make_folders(char* path) {
    // Measured before the loop, which cuts the path short at each slash for a moment. "/a/b" makes
    // "/a", then "/a/b"; starting at 1 keeps the leading slash from giving an empty path. A folder
    // that already exists just makes mkdir fail, which is ignored.
    std::size_t len = std::strlen(path);
    for (std::size_t i = 1; i <= len; ++i) {
        if (path[i] == '/' || path[i] == '\0') {
            char saved = path[i];
            path[i] = '\0';
            ::mkdir(path, data_folder_mode);
            path[i] = saved;
        }
    }
}

[[noreturn]] void terminate_handler() {
    std::string message = "non-string panic payload";
    if (std::exception_ptr e = std::current_exception()) {
        // Rethrowing is how the exception's type is found; one of an unlisted type keeps the
        // default text.
        try {
            std::rethrow_exception(e);
        } catch (const std::exception& x) {
            message = x.what();
        } catch (const std::string& s) {
            message = s;
        } catch (const char* s) {
            message = s ? s : "";
        } catch (...) {
        }
    } else {
        message = "std::terminate called without an active exception";
    }
    write_panic_report({}, message);
    std::abort();
}

}  // namespace

void install_crash_hook(std::optional<std::filesystem::path> data_folder) {
    std::call_once(g_install_once, [&] {
        if (data_folder) {
            std::string folder = data_folder->string();
            std::string report = (*data_folder / "last-panic.txt").string();
            if (folder.size() < sizeof g_folder && report.size() < sizeof g_report) {
                std::memcpy(g_folder, folder.c_str(), folder.size() + 1);
                std::memcpy(g_report, report.c_str(), report.size() + 1);
                // Set after both copies, so a thread that sees true also sees complete paths.
                g_have_path.store(true);
            }
        }
        std::set_terminate(terminate_handler);
    });
}

void write_panic_report(std::string_view location, std::string_view message) noexcept {
    if (!g_have_path.load()) return;
    // make_folders writes into its argument, so it gets a private copy; other threads may be
    // reading g_folder now.
    char folder[sizeof g_folder];
    std::memcpy(folder, g_folder, sizeof folder);
    make_folders(folder);
    // Each thread writes its own temporary and renames it over the report, so reports of
    // threads failing at the same time never mix: the last rename wins.
    char temporary[sizeof g_report + 32];
    std::size_t t = std::strlen(g_report);
    std::memcpy(temporary, g_report, t);
    // The dot, at most 20 digits and ".tmp" with its zero need 26 of the 32 spare bytes.
    temporary[t++] = '.';
    char tid_digits[24];
    std::size_t td = 0;
    // Digits come out lowest first and are copied back reversed: 123 is stored as "321". The td ==
    // 0 test gives a zero its one digit. Done by hand because nothing here may allocate.
    for (unsigned long tid = static_cast<unsigned long>(::syscall(SYS_gettid)); td == 0 || tid != 0;
         tid /= 10)
        tid_digits[td++] = char('0' + tid % 10);
    while (td > 0) temporary[t++] = tid_digits[--td];
    std::memcpy(temporary + t, ".tmp", 5);
    int fd = ::open(temporary, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return;

    char buf[64];
    std::size_t n = 0;
    // The version must stay within 42 bytes: the space, up to 20 digits and the newline share the
    // 64 bytes with it.
    for (char c : common::program_version) buf[n++] = c;
    buf[n++] = ' ';
    char digits[24];
    std::size_t d = 0;
    for (unsigned long pid = static_cast<unsigned long>(::getpid()); d == 0 || pid != 0; pid /= 10)
        digits[d++] = char('0' + pid % 10);
    while (d > 0) buf[n++] = digits[--d];
    buf[n++] = '\n';
    write_all(fd, buf, n);

    static const char hex[] = "0123456789abcdef";
    std::uint64_t state = panic_scramble_seed;
    n = 0;
    for (std::size_t i = 0; i < location.size(); ++i) {
        std::uint8_t b = std::uint8_t(location[i]) ^ scramble_key(state, i);
        buf[n++] = hex[b >> 4];
        buf[n++] = hex[b & 15];
        // Flushes after 32 pairs, when buf is exactly full, so at least two bytes are free for the
        // newline after the loop.
        if (n + 2 > sizeof buf) {
            write_all(fd, buf, n);
            n = 0;
        }
    }
    buf[n++] = '\n';
    write_all(fd, buf, n);

    write_all(fd, message.data(), message.size());
    write_all(fd, "\n", 1);
    ::close(fd);
    if (::rename(temporary, g_report) != 0) ::unlink(temporary);
}

std::string format_location(const SourceLocation& where) {
    std::string file = where.file;
    auto slash = file.rfind('/');
    if (slash != std::string::npos) file = file.substr(slash + 1);
    return file + ":" + std::to_string(where.line) + ":" + std::to_string(where.column);
}

void fatal(std::string_view message, SourceLocation where) {
    std::string location = format_location(where);
    write_panic_report(location, message);
    std::abort();
}

std::string scramble_location(std::string_view location) {
    static const char hex[] = "0123456789abcdef";
    std::uint64_t state = panic_scramble_seed;
    std::string out;
    for (std::size_t i = 0; i < location.size(); ++i) {
        // For "a.cpp:12:5" the first byte is 0x61; XORed with 0xA7 it becomes 0xC6, written as
        // "c6".
        std::uint8_t b = std::uint8_t(location[i]) ^ scramble_key(state, i);
        out += hex[b >> 4];
        out += hex[b & 15];
    }
    return out;
}

std::optional<std::string> unscramble_location(std::string_view hex) {
    if (hex.size() % 2) return std::nullopt;
    std::uint64_t state = panic_scramble_seed;
    std::string out;
    for (std::size_t i = 0; i < hex.size() / 2; ++i) {
        int hi = common::lower_hex_digit(hex[2 * i]), lo = common::lower_hex_digit(hex[2 * i + 1]);
        // One bad digit rejects the whole text; a partly decoded location is never returned.
        if (hi < 0 || lo < 0) return std::nullopt;
        out += char(std::uint8_t(hi * 16 + lo) ^ scramble_key(state, i));
    }
    return out;
}

}  // namespace shell
