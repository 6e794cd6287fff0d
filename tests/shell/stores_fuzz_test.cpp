// Replays the fuzz corpus of the shell's store readers through the fuzz entry itself.
#include <stdlib.h>

#include <gtest/gtest.h>

#include "../../fuzz/shell_stores.cpp"
#include "support/corpus.h"

TEST(ShellStoresFuzz, CorpusReplays) {
    ::setenv("LUMARA_SOURCE_DIR", LUMARA_SOURCE_TREE, 0);
    EXPECT_GT(test_support::replay_corpus(
                  "shell_stores",
                  [](const std::uint8_t* d, std::size_t n) { LLVMFuzzerTestOneInput(d, n); }),
              0u);
}
