/*
 * Computes 32-byte BLAKE3 digests, either incrementally or in one call. Input fills 64-byte
 * blocks, sixteen blocks make a 1024-byte chunk, and each closed chunk's chaining value goes to a
 * stack that merges equal-sized subtrees as they complete. The last block and the last chunk stay
 * pending until more bytes arrive, because the final node needs flags that cannot be added after
 * compression. Finalizing works on a copy of the pending node and folds the stack into it, so the
 * hasher can take further updates afterwards.
 */
#include "common/blake3.h"

#include <cstring>

namespace common {
namespace {

constexpr std::uint32_t kIv[8] = {0x6A09E667, 0xBB67AE85, 0x3C6EF372, 0xA54FF53A,
                                  0x510E527F, 0x9B05688C, 0x1F83D9AB, 0x5BE0CD19};
constexpr std::uint8_t kPerm[16] = {2, 6, 3, 10, 7, 0, 4, 13, 1, 11, 12, 5, 9, 14, 15, 8};
// Single bits, so a node can carry several: a chunk that fits in one block has CHUNK_START |
// CHUNK_END = 3, and 11 once ROOT is added.
constexpr std::uint32_t CHUNK_START = 1, CHUNK_END = 2, PARENT = 4, ROOT = 8;

// n must be 1 to 31, since 0 would shift a 32-bit value by 32, which is undefined.
inline std::uint32_t rotr(std::uint32_t x, int n) {
    return (x >> n) | (x << (32 - n));
}

inline void g(std::uint32_t* s, int a, int b, int c, int d, std::uint32_t mx, std::uint32_t my) {
    s[a] = s[a] + s[b] + mx;
    s[d] = rotr(s[d] ^ s[a], 16);
    s[c] = s[c] + s[d];
    s[b] = rotr(s[b] ^ s[c], 12);
    s[a] = s[a] + s[b] + my;
    s[d] = rotr(s[d] ^ s[a], 8);
    s[c] = s[c] + s[d];
    s[b] = rotr(s[b] ^ s[c], 7);
}

// `out` must not overlap `cv`: out[i] is written before cv[i] is read for the upper half, and 16
// words come out where a chaining value holds 8.
void compress(const std::uint32_t cv[8], const std::uint32_t block[16], std::uint64_t counter,
              std::uint32_t block_len, std::uint32_t flags, std::uint32_t out[16]) {
    std::uint32_t s[16] = {cv[0],
                           cv[1],
                           cv[2],
                           cv[3],
                           cv[4],
                           cv[5],
                           cv[6],
                           cv[7],
                           kIv[0],
                           kIv[1],
                           kIv[2],
                           kIv[3],
                           std::uint32_t(counter),
                           std::uint32_t(counter >> 32),
                           block_len,
                           flags};
    std::uint32_t m[16];
    std::memcpy(m, block, sizeof m);
    for (int r = 0; r < 7; ++r) {
        // The first four calls mix the columns of the 4x4 state, the next four its diagonals, so
        // each round spreads changes across the whole state.
        g(s, 0, 4, 8, 12, m[0], m[1]);
        g(s, 1, 5, 9, 13, m[2], m[3]);
        g(s, 2, 6, 10, 14, m[4], m[5]);
        g(s, 3, 7, 11, 15, m[6], m[7]);
        g(s, 0, 5, 10, 15, m[8], m[9]);
        g(s, 1, 6, 11, 12, m[10], m[11]);
        g(s, 2, 7, 8, 13, m[12], m[13]);
        g(s, 3, 4, 9, 14, m[14], m[15]);
        std::uint32_t p[16];
        // The permutation goes through `p` because doing it in place would read words already
        // overwritten.
        for (int i = 0; i < 16; ++i) p[i] = m[kPerm[i]];
        std::memcpy(m, p, sizeof m);
    }
    for (int i = 0; i < 8; ++i) {
        out[i] = s[i] ^ s[i + 8];
        out[i + 8] = s[i + 8] ^ cv[i];
    }
}

// Little-endian on any host: bytes 01 02 03 04 give 0x04030201. All 64 bytes are read, so a short
// block must be zero-padded.
void words_of(const std::uint8_t* bytes, std::uint32_t w[16]) {
    for (int i = 0; i < 16; ++i)
        w[i] = std::uint32_t(bytes[4 * i]) | std::uint32_t(bytes[4 * i + 1]) << 8 |
               std::uint32_t(bytes[4 * i + 2]) << 16 | std::uint32_t(bytes[4 * i + 3]) << 24;
}

}  // namespace

// The node that is still to be compressed: a chunk's last block or a parent.
struct Blake3Hasher::Output {
    std::uint32_t cv[8];
    std::uint32_t block[16];
    std::uint64_t counter;
    std::uint32_t block_len;
    std::uint32_t flags;
    void chaining_value(std::uint32_t out[8]) const {
        std::uint32_t w[16];
        compress(cv, block, counter, block_len, flags, w);
        std::memcpy(out, w, 32);
    }
};

namespace {

Blake3Hasher::Output parent_output(const std::uint32_t left[8], const std::uint32_t right[8]) {
    Blake3Hasher::Output o{};
    std::memcpy(o.cv, kIv, 32);
    std::memcpy(o.block, left, 32);
    std::memcpy(o.block + 8, right, 32);
    o.counter = 0;
    o.block_len = 64;
    o.flags = PARENT;
    return o;
}

}  // namespace

// A chunk's last block, still to be compressed with CHUNK_END (and ROOT when it is the root).
Blake3Hasher::Output Blake3Hasher::chunk_output(const Chunk& c) {
    Output o{};
    std::memcpy(o.cv, c.cv, 32);
    words_of(c.block, o.block);
    o.counter = c.counter;
    o.block_len = c.block_len;
    o.flags = CHUNK_END | (c.blocks_done == 0 ? CHUNK_START : 0);
    return o;
}

Blake3Hasher::Blake3Hasher() {
    start_chunk(0);
}

void Blake3Hasher::start_chunk(std::uint64_t counter) {
    std::memcpy(chunk_.cv, kIv, 32);
    chunk_.counter = counter;
    std::memset(chunk_.block, 0, 64);
    chunk_.block_len = 0;
    chunk_.blocks_done = 0;
}

void Blake3Hasher::chunk_update(const std::uint8_t* p, std::size_t n) {
    while (n > 0) {
        // A full block is compressed only when another byte follows, so a chunk's last block, even
        // a full one, is left for chunk_output to flag with CHUNK_END.
        if (chunk_.block_len == 64) {
            std::uint32_t w[16], out[16];
            words_of(chunk_.block, w);
            compress(chunk_.cv, w, chunk_.counter, 64, chunk_.blocks_done == 0 ? CHUNK_START : 0,
                     out);
            std::memcpy(chunk_.cv, out, 32);
            chunk_.blocks_done++;
            // Clears old bytes so that a shorter next block is padded with zeros.
            std::memset(chunk_.block, 0, 64);
            chunk_.block_len = 0;
        }
        std::size_t take = std::min<std::size_t>(64 - chunk_.block_len, n);
        std::memcpy(chunk_.block + chunk_.block_len, p, take);
        chunk_.block_len += std::uint32_t(take);
        p += take;
        n -= take;
    }
}

// `total_chunks` counts the chunk being added and must not be 0, or the loop would never end. With
// 6 (binary 110), chunk 6 merges with chunk 5, the count becomes 3 and the loop stops, leaving the
// subtrees of 4 and 2 chunks on the stack.
void Blake3Hasher::push_chunk_cv(const std::uint32_t cv_in[8], std::uint64_t total_chunks) {
    std::uint32_t cv[8];
    std::memcpy(cv, cv_in, 32);
    // Each trailing zero bit of the chunk count completes one subtree.
    while ((total_chunks & 1) == 0) {
        --stack_len_;
        parent_output(stack_[stack_len_], cv).chaining_value(cv);
        total_chunks >>= 1;
    }
    std::memcpy(stack_[stack_len_++], cv, 32);
}

void Blake3Hasher::update(std::span<const std::uint8_t> bytes) {
    const std::uint8_t* p = bytes.data();
    std::size_t n = bytes.size();
    while (n > 0) {
        // A full chunk is closed only once more input arrives: the last chunk may be the root.
        if (chunk_.len() == 1024) {
            std::uint32_t cv[8];
            chunk_output(chunk_).chaining_value(cv);
            // The counter starts at 0, so the number of closed chunks is one more, which is also
            // the next chunk's counter.
            std::uint64_t total = chunk_.counter + 1;
            push_chunk_cv(cv, total);
            start_chunk(total);
        }
        std::size_t take = std::min<std::size_t>(1024 - chunk_.len(), n);
        chunk_update(p, take);
        p += take;
        n -= take;
    }
}

Blake3Digest Blake3Hasher::finalize() const {
    Output o = chunk_output(chunk_);
    // Folds from the newest, smallest subtree to the oldest, with the pending node always as the
    // right child. Each parent stays uncompressed until the next pass, so the last one can still
    // receive ROOT.
    for (std::size_t i = stack_len_; i > 0; --i) {
        std::uint32_t cv[8];
        o.chaining_value(cv);
        o = parent_output(stack_[i - 1], cv);
    }
    std::uint32_t w[16];
    // Passing 0 loses nothing: a lone chunk has counter 0 and so do parents. Empty input also ends
    // here, as a zeroed block of length 0.
    compress(o.cv, o.block, 0, o.block_len, o.flags | ROOT, w);
    Blake3Digest d{};
    for (int i = 0; i < 8; ++i)
        for (int b = 0; b < 4; ++b) d[4 * i + b] = std::uint8_t(w[i] >> (8 * b));
    return d;
}

Blake3Digest blake3(std::span<const std::uint8_t> bytes) {
    Blake3Hasher h;
    h.update(bytes);
    return h.finalize();
}

std::string to_hex(const Blake3Digest& d) {
    static const char* hex = "0123456789abcdef";
    std::string s;
    s.reserve(64);
    for (auto b : d) {
        // High half first, so 0xA5 becomes "a5".
        s.push_back(hex[b >> 4]);
        s.push_back(hex[b & 15]);
    }
    return s;
}

}  // namespace common
