#pragma once
// BLAKE3 (hash mode, 32-byte output): the content ids of journal and container chunks.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace common {

using Blake3Digest = std::array<std::uint8_t, 32>;

class Blake3Hasher {
  public:
    Blake3Hasher();
    void update(std::span<const std::uint8_t> bytes);
    void update(std::string_view bytes) {
        update({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
    }
    Blake3Digest finalize() const;

    struct Output;

  private:
    struct Chunk {
        std::uint32_t cv[8];
        std::uint64_t counter;
        std::uint8_t block[64];
        std::uint32_t block_len;
        std::uint32_t blocks_done;
        std::size_t len() const { return 64u * blocks_done + block_len; }
    };
    static Output chunk_output(const Chunk& c);
    void start_chunk(std::uint64_t counter);
    void chunk_update(const std::uint8_t* p, std::size_t n);
    void push_chunk_cv(const std::uint32_t cv[8], std::uint64_t total_chunks);

    Chunk chunk_;
    // One chaining value per level of the tree; 54 levels cover 2^64 bytes.
    std::uint32_t stack_[54][8];
    std::size_t stack_len_ = 0;
};

Blake3Digest blake3(std::span<const std::uint8_t> bytes);
inline Blake3Digest blake3(std::string_view bytes) {
    return blake3({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
}
// 64 lower-case hexadecimal digits.
std::string to_hex(const Blake3Digest& d);

}  // namespace common
