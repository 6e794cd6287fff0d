#pragma once
// Where the update information comes from and which Ed25519 keys may sign it. Both are built
// into the program; no setting or environment variable can replace them.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace shell::update {

struct UpdateKey {
    std::string id;
    std::array<std::uint8_t, 32> public_key{};
};

struct UpdateSource {
    std::string address;
    // In the order of the key text; with a repeated id the first one is used.
    std::vector<UpdateKey> keys;
    // Plain HTTP to this computer; false in the program.
    bool allow_local = false;
};

// Reads a key text: lines "<key id>:<Base64 of 32 bytes>", trimmed; empty lines and lines
// starting with "#" are skipped. One bad line (no ":", not Base64, not 32 bytes, not a point
// of the curve, a point of small order) makes the whole text unusable, and so does a text
// without any key line or a missing address.
std::optional<UpdateSource> update_source_from(std::optional<std::string> address,
                                               std::string_view key_text);

// The program's own source: the built-in address and key text, read anew at every call.
std::optional<UpdateSource> parse_update_key();
bool update_key_usable();

// The built-in key text (58 bytes), deciphered for this call.
std::string built_in_key_text();
// The built-in address of the update information; none in a build without an update check.
std::optional<std::string> built_in_update_address();

// The 30 bytes that go before the manifest bytes in every signed message; they bind the
// signatures to this use.
std::array<std::uint8_t, 30> update_signing_context();

}  // namespace shell::update
