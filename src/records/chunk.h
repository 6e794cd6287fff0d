#pragma once
// Content-addressed chunks: the bytes of tiles and blocks that document records refer to by id.
#include <array>
#include <compare>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace records {

using SharedBytes = std::shared_ptr<const std::vector<std::uint8_t>>;

// The BLAKE3 digest of a chunk's bytes; ordered by its bytes, as its text form is.
struct ChunkId {
    std::array<std::uint8_t, 32> bytes{};
    static ChunkId of(std::span<const std::uint8_t> content);
    // Exactly 64 characters 0-9 or a-f; anything else is no id.
    static std::optional<ChunkId> parse(std::string_view text);
    std::string text() const;
    auto operator<=>(const ChunkId&) const = default;
};

struct Chunk {
    std::string kind;  // "tile" or "bin" from the document writer
    SharedBytes bytes;
    // The length of bytes already written out and let go (`bytes` then empty).
    std::uint64_t spilled = 0;
    std::uint64_t length() const { return bytes ? bytes->size() : spilled; }
};

// Ascending by id; adding bytes whose id is present keeps the first entry.
using ChunkSet = std::map<ChunkId, Chunk>;

ChunkId add_chunk(ChunkSet& set, std::string kind, SharedBytes bytes);
// Shares the block rather than copying it: blocks are immutable once made.
ChunkId add_bin_chunk(ChunkSet& set, const SharedBytes& bytes);
ChunkId add_bin_chunk(ChunkSet& set, std::span<const std::uint8_t> bytes);

// The chunk's bytes (shared), or "a chunk is missing".
std::optional<SharedBytes> find_chunk(const ChunkSet& set, const ChunkId& id);

SharedBytes make_shared_bytes(std::vector<std::uint8_t> bytes);

}  // namespace records
