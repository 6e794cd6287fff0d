// The settings-file editors' fuzz corpus replays in the test suite.
#include <cstddef>
#include <cstdint>

#include <gtest/gtest.h>

#include "support/corpus.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

TEST(AssistantConfigFuzz, CorpusReplays) {
    EXPECT_GT(test_support::replay_corpus("assistant_config", LLVMFuzzerTestOneInput), 0u);
}
