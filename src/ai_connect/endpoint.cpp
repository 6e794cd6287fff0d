/*
 * Works out the folder, secret file and socket path where two processes meet, using just the
 * environment, the user id and the identity string. ai_connect_pipe_name starts from data_home,
 * hashes the user id and the "ai" folder into a short suffix, then puts the socket in the runtime
 * folder or, failing that, in the "ai" folder.
 */
#include "ai_connect/endpoint.h"

#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

namespace ai_connect {

namespace fs = std::filesystem;

std::optional<fs::path> data_home() {
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && x[0] == '/') return fs::path(x);
    if (const char* h = std::getenv("HOME"); h && h[0] == '/')
        return fs::path(h) / ".local" / "share";
    return std::nullopt;
}

std::string sanitise_identity(std::string_view identity) {
    std::string out;
    for (std::size_t i = 0; i < identity.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(identity[i]);
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
            c == '.') {
            out.push_back(static_cast<char>(c));
        } else if (c >= 0x80) {
            // One "-" per character: skip the continuation bytes of a UTF-8 sequence.
            out.push_back('-');
            // "é" is C3 A9: the lead byte gives "-" and A9 is skipped, so "né" becomes "n-".
            while (i + 1 < identity.size() &&
                   (static_cast<unsigned char>(identity[i + 1]) & 0xC0) == 0x80)
                ++i;
        } else {
            out.push_back('-');
        }
    }
    return out;
}

namespace {

// The runtime folder counts only when it is ours and closed to others, as the login manager
// makes it; anything else falls back to our own 0700 folder.
std::optional<fs::path> runtime_dir() {
    const char* r = std::getenv("XDG_RUNTIME_DIR");
    if (!r || r[0] != '/') return std::nullopt;
    struct stat st {};
    if (::stat(r, &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid() ||
        (st.st_mode & 077) != 0)
        return std::nullopt;
    return fs::path(r);
}

}  // namespace

std::optional<AiConnectEndpoint> ai_connect_pipe_name(std::string_view identity) {
    auto home = data_home();
    if (!home) return std::nullopt;
    AiConnectEndpoint e;
    e.data_dir = *home / std::string(identity);
    e.ai_dir = e.data_dir / "ai";
    e.secret_path = e.ai_dir / "secret";

    // The user id stands where the design has the user's security identifier.
    std::string input = std::to_string(::getuid());
    // The zero byte is part of the hashed input. Leaving it out would change the suffix and so the
    // socket name, and two ends built differently would no longer meet.
    input.push_back('\0');
    input += e.ai_dir.string();
    unsigned char digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(input.data()), input.size());
    static const char* hex = "0123456789abcdef";
    std::string suffix;
    // The first 8 digest bytes give 16 digits, high half first: 0xA3 becomes "a3".
    for (int i = 0; i < 8; ++i) {
        suffix.push_back(hex[digest[i] >> 4]);
        suffix.push_back(hex[digest[i] & 15]);
    }
    e.pipe_name = sanitise_identity(identity) + "-ai-" + suffix;

    if (auto run = runtime_dir()) {
        fs::path p = *run / e.pipe_name;
        // When the path is too long, socket_path stays empty, which sends the code on to the "ai"
        // folder below.
        if (p.string().size() <= max_socket_path_bytes) e.socket_path = p;
    }
    if (e.socket_path.empty()) {
        fs::path p = e.ai_dir / (e.pipe_name + ".sock");
        if (p.string().size() > max_socket_path_bytes) return std::nullopt;
        e.socket_path = p;
    }
    return e;
}

}  // namespace ai_connect
