#pragma once
// Only this very program may be at the other end of the socket, in both directions: the peer
// must run as our user and execute the same file as we do (same device and inode).
#include <sys/types.h>

#include <filesystem>
#include <string>
#include <string_view>

#include "common/result.h"

namespace ai_connect {

struct ProgramIdentity {
    std::filesystem::path path;  // canonical path, for messages only
    dev_t device = 0;
    ino_t inode = 0;
};

struct PeerError {
    enum class Kind { OtherProgram, Unidentified };
    Kind kind = Kind::Unidentified;
    std::string detail;  // OtherProgram: the peer's program path; Unidentified: why

    // Never shows the path.
    std::string display() const;
};

// The running executable (/proc/self/exe).
common::Result<ProgramIdentity> build_program_identity();
// The file at `path`; the broker of a test names the program it admits this way.
common::Result<ProgramIdentity> program_identity_of(const std::filesystem::path& path);

// Checks the process at the other end of the connected Unix socket `fd`.
common::Status<PeerError> identify_pipe_peer(const ProgramIdentity& identity, int fd);

// Control characters dropped, at most 64 characters, white space trimmed, "AI" when empty.
std::string clean_client_name(std::string_view name);

// Unicode White_Space trimmed at both ends.
std::string trim_white_space(std::string_view text);

}  // namespace ai_connect
