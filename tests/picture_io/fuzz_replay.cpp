// The fuzz corpus of the flat picture decoder replays in the normal suite.
#include <gtest/gtest.h>

#include "support/corpus.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

TEST(FlatPictureFuzzCorpus, ReplaysWithoutFault) {
    const std::size_t n = test_support::replay_corpus(
        "flat_picture", [](const std::uint8_t* d, std::size_t s) { LLVMFuzzerTestOneInput(d, s); });
    EXPECT_GT(n, 0u);
}
