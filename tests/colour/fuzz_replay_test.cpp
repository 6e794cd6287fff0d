// The ICC profile fuzz corpus replays through the fuzz target's own body.
#include <gtest/gtest.h>

#include "support/corpus.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

TEST(IccProfileFuzz, CorpusReplays) {
    EXPECT_GT(test_support::replay_corpus("icc_profile", LLVMFuzzerTestOneInput), 0u);
}
