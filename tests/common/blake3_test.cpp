/*
 * Checks the hasher three ways: against a fixed digest for empty input, against the b3sum tool
 * where it is installed, and against itself when the same bytes arrive in pieces. The longer
 * inputs come from one generator, so no sample files are stored and a failing length or step can
 * be rebuilt from its number alone.
 */
#include "common/blake3.h"
#include "support/oracle.h"

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <vector>

#include <gtest/gtest.h>

namespace {
// The official test vectors' input: byte i is i mod 251.
std::vector<std::uint8_t> vector_input(std::size_t n) {
    std::vector<std::uint8_t> v(n);
    for (std::size_t i = 0; i < n; ++i) v[i] = std::uint8_t(i % 251);
    return v;
}
std::string b3sum(const std::vector<std::uint8_t>& bytes) {
    // mkstemp replaces the six X's in place, so this must be a writable array, and the command
    // below then names the created file.
    char path[] = "/tmp/lumara-b3-XXXXXX";
    int fd = ::mkstemp(path);
    ::close(fd);
    // The stream is a temporary, closed at the end of this statement, so all bytes are in the file
    // before b3sum opens it.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    std::string cmd = std::string("b3sum --no-names ") + path;
    std::string out;
    if (FILE* p = ::popen(cmd.c_str(), "r")) {
        char buf[128];
        while (std::fgets(buf, sizeof buf, p)) out += buf;
        ::pclose(p);
    }
    std::remove(path);
    while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
    return out;
}
}  // namespace

TEST(Blake3, KnownDigests) {
    EXPECT_EQ(common::to_hex(common::blake3(std::string_view())),
              "af1349b9f5f9a1a6a0404dea36dcc9499bcb25c9adc112b7cc9a93cae41f3262");
}

TEST(Blake3, MatchesB3sumOnTheOfficialVectorLengths) {
    LUMARA_SKIP_WITHOUT_ORACLE(std::system("command -v b3sum >/dev/null 2>&1") != 0, "b3sum");
    // Lengths sit on and beside the 64-byte block and the 1024-byte chunk, where the algorithm
    // changes its path: 1024 fills one chunk, 1025 starts a second and needs a parent node.
    const std::size_t lengths[] = {0,    1,    63,    64,    65,     1023,   1024, 1025,
                                   2048, 2049, 3072,  3073,  4096,   4097,   5120, 5121,
                                   8192, 8193, 16384, 31744, 102400, 1 << 20};
    for (std::size_t n : lengths) {
        auto in = vector_input(n);
        EXPECT_EQ(common::to_hex(common::blake3(in)), b3sum(in)) << "length " << n;
    }
}

TEST(Blake3, IncrementalEqualsOneShotForAnySplit) {
    auto in = vector_input(5000);
    auto whole = common::blake3(in);
    for (std::size_t step : {1u, 7u, 64u, 1000u, 1024u, 1025u}) {
        common::Blake3Hasher h;
        // The last piece is cut to what remains: with step 1025, four full pieces cover 4100 bytes
        // and the fifth has 900.
        for (std::size_t i = 0; i < in.size(); i += step)
            h.update(std::span(in).subspan(i, std::min(step, in.size() - i)));
        EXPECT_EQ(h.finalize(), whole) << "step " << step;
    }
}
