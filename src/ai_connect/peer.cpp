/*
 * Decides whether the process at the other end of a Unix socket runs the same executable as a
 * given identity, and tidies text such as a client's name. Identity means the device and inode
 * that stat reports: build_program_identity takes them from the running program, and
 * identify_pipe_peer compares them with those behind the peer's /proc entry. The text half decodes
 * UTF-8 into code points, filters or trims these and encodes what is left.
 */
#include "ai_connect/peer.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace ai_connect {

namespace fs = std::filesystem;

std::string PeerError::display() const {
    if (kind == Kind::OtherProgram) return "the connection comes from another program";
    return "the connecting program could not be identified: " + detail;
}

common::Result<ProgramIdentity> program_identity_of(const fs::path& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return common::err(std::string(std::strerror(errno)));
    std::error_code ec;
    fs::path canonical = fs::canonical(path, ec);
    // A failure of canonical costs only the tidy path. The comparison rests on device and inode,
    // so the path as given will do.
    return ProgramIdentity{ec ? path : canonical, st.st_dev, st.st_ino};
}

common::Result<ProgramIdentity> build_program_identity() {
    return program_identity_of("/proc/self/exe");
}

common::Status<PeerError> identify_pipe_peer(const ProgramIdentity& identity, int fd) {
    // The kernel records these credentials when the sockets are connected; nothing the peer sends
    // goes into them.
    struct ucred cred {};
    socklen_t len = sizeof cred;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0)
        return common::err(PeerError{PeerError::Kind::Unidentified, std::strerror(errno)});
    // The kernel reports 0 for a process that our pid namespace cannot see.
    if (cred.pid <= 0)
        return common::err(PeerError{PeerError::Kind::Unidentified, "no peer process"});
    if (cred.uid != ::getuid())
        return common::err(PeerError{PeerError::Kind::Unidentified, "it runs as another user"});
    // The magic link reaches the very file the process runs, also after a rename or delete.
    std::string exe = "/proc/" + std::to_string(cred.pid) + "/exe";
    struct stat st {};
    if (::stat(exe.c_str(), &st) != 0)
        return common::err(PeerError{PeerError::Kind::Unidentified, std::strerror(errno)});
    if (st.st_dev == identity.device && st.st_ino == identity.inode) return common::ok();
    std::error_code ec;
    // Read just for the detail text. The verdict is already reached, so a failure here falls back
    // to the /proc path.
    fs::path shown = fs::read_symlink(exe, ec);
    return common::err(PeerError{PeerError::Kind::OtherProgram, ec ? exe : shown.string()});
}

namespace {

// Decodes one UTF-8 character at `i`; a broken sequence counts as one U+FFFD.
char32_t next_char(std::string_view s, std::size_t& i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
        ++i;
        return c;
    }
    int extra = (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
    // On a bad lead byte, a missing byte or a wrong one, i moves on by one byte only, so what
    // follows is decoded afresh and a good character there is kept.
    if (extra < 0 || i + static_cast<std::size_t>(extra) >= s.size()) {
        ++i;
        return 0xFFFD;
    }
    // The mask keeps the payload bits of the lead byte. For "é", C3 A9, 0x3F >> 1 leaves 3, and (3
    // << 6) | 0x29 gives 0xE9.
    char32_t cp = c & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
        unsigned char cc = static_cast<unsigned char>(s[i + k]);
        if ((cc & 0xC0) != 0x80) {
            ++i;
            return 0xFFFD;
        }
        cp = (cp << 6) | (cc & 0x3F);
    }
    i += static_cast<std::size_t>(extra) + 1;
    return cp;
}

void append_utf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

bool is_white_space(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
           c == 0x205F || c == 0x3000;
}

std::vector<char32_t> decode(std::string_view s) {
    std::vector<char32_t> out;
    for (std::size_t i = 0; i < s.size();) out.push_back(next_char(s, i));
    return out;
}

std::string encode(const std::vector<char32_t>& cps, std::size_t from, std::size_t to) {
    std::string out;
    for (std::size_t i = from; i < to; ++i) append_utf8(out, cps[i]);
    return out;
}

std::string trim_chars(const std::vector<char32_t>& cps) {
    std::size_t a = 0, b = cps.size();
    while (a < b && is_white_space(cps[a])) ++a;
    while (b > a && is_white_space(cps[b - 1])) --b;
    return encode(cps, a, b);
}

}  // namespace

std::string trim_white_space(std::string_view text) {
    return trim_chars(decode(text));
}

std::string clean_client_name(std::string_view name) {
    std::vector<char32_t> kept;
    for (char32_t c : decode(name)) {
        // Control characters are dropped before the count, so they do not use up the 64. Tabs and
        // line feeds go too: "A\tB" becomes "AB".
        if (c < 32 || (c >= 127 && c <= 159)) continue;
        if (kept.size() == 64) break;
        kept.push_back(c);
    }
    // Trimming comes after the cut, so leading spaces count towards the 64 and a space left at the
    // cut goes as well.
    std::string out = trim_chars(kept);
    return out.empty() ? "AI" : out;
}

}  // namespace ai_connect
