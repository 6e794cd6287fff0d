#pragma once
// The update information as served: a signed envelope around a manifest of offered files.
// The program only reads this format.
#include <compare>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"

namespace shell::update {

struct Envelope {
    // The manifest's JSON bytes in Base64; the signature covers exactly the decoded bytes.
    std::string manifest;
    // Id of the signing key, compared byte for byte.
    std::string key;
    // Ed25519 signature in Base64.
    std::string signature;
};

struct Asset {
    std::string url;
    std::string sha256;
    std::uint64_t size = 0;
};

struct Manifest {
    std::uint32_t format = 0;
    std::string product;
    std::string version;
    std::optional<std::string> notes;
    // By platform key, in ascending byte order; a key named twice keeps its later asset.
    std::map<std::string, Asset> files;
};

// Major, minor, patch; compared in that order.
struct UpdateVersion {
    std::uint32_t major = 0;
    std::uint32_t minor = 0;
    std::uint32_t patch = 0;
    friend auto operator<=>(const UpdateVersion&, const UpdateVersion&) = default;
};

// Exactly three dot-separated parts, each "0" or 1 to 9 digits without a leading zero.
std::optional<UpdateVersion> parse_update_version(std::string_view text);

// Standard alphabet, canonical "=" padding required, unused bits zero, nothing else allowed.
std::optional<std::vector<std::uint8_t>> decode_base64(std::string_view text);

// The two readers share the rules of these records: an object with exactly the listed members
// (only "notes" may be missing) or an array of their values in order; plain integers within
// the field's width. The error is the reason of an Unreadable refusal: the reader's message,
// followed by " at line L column C" when it has a position.
common::Result<Envelope> read_update_envelope(std::string_view body);
common::Result<Manifest> read_update_manifest(std::string_view bytes);

}  // namespace shell::update
