// The adjustment JSON fuzz corpus replays through the fuzz target's own body.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "support/corpus.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

// The source tree from this file's place, for runs where LUMARA_SOURCE_DIR is not set.
static void find_source_dir() {
    auto root = std::filesystem::path(__FILE__).parent_path().parent_path().parent_path();
    setenv("LUMARA_SOURCE_DIR", root.c_str(), 0);
}

TEST(AdjustmentJsonFuzz, CorpusReplays) {
    find_source_dir();
    EXPECT_GT(test_support::replay_corpus("adjustment_json", LLVMFuzzerTestOneInput), 0u);
}
