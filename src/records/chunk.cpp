/*
 * Names blocks of bytes by the BLAKE3 digest of their content and keeps them in a map under that
 * name, so equal bytes added twice take one entry. Lookups hand out the shared pointer held in the
 * map, not a copy.
 */
#include "records/chunk.h"

#include "common/blake3.h"
#include "common/hex.h"

namespace records {

ChunkId ChunkId::of(std::span<const std::uint8_t> content) {
    ChunkId id;
    id.bytes = common::blake3(content);
    return id;
}

std::optional<ChunkId> ChunkId::parse(std::string_view text) {
    if (text.size() != 64) return std::nullopt;
    ChunkId id;
    for (std::size_t i = 0; i < 32; ++i) {
        // Upper-case hex gives no digit here, so an id has one accepted spelling.
        int hi = common::lower_hex_digit(text[2 * i]),
            lo = common::lower_hex_digit(text[2 * i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        id.bytes[i] = std::uint8_t(hi << 4 | lo);
    }
    return id;
}

std::string ChunkId::text() const {
    return common::to_hex(bytes);
}

ChunkId add_chunk(ChunkSet& set, std::string kind, SharedBytes bytes) {
    // The digest is taken before bytes is moved into the map; bytes must not be null.
    ChunkId id = ChunkId::of(*bytes);
    set.try_emplace(id, Chunk{std::move(kind), std::move(bytes)});
    return id;
}

ChunkId add_bin_chunk(ChunkSet& set, const SharedBytes& bytes) {
    return add_chunk(set, "bin", bytes);
}

ChunkId add_bin_chunk(ChunkSet& set, std::span<const std::uint8_t> bytes) {
    return add_chunk(set, "bin", make_shared_bytes({bytes.begin(), bytes.end()}));
}

std::optional<SharedBytes> find_chunk(const ChunkSet& set, const ChunkId& id) {
    auto it = set.find(id);
    if (it == set.end()) return std::nullopt;
    return it->second.bytes;
}

SharedBytes make_shared_bytes(std::vector<std::uint8_t> bytes) {
    return std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes));
}

}  // namespace records
