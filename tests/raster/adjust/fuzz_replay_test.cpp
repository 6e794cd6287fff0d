// The adjustment JSON fuzz corpus replays through the fuzz target's own body.
#include <gtest/gtest.h>

#include "support/corpus.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

TEST(AdjustmentJsonFuzz, CorpusReplays) {
    EXPECT_GT(test_support::replay_corpus("adjustment_json", LLVMFuzzerTestOneInput), 0u);
}
