// The fuzz corpus of the PSD reader, replayed under the sanitizers of the test build.
#include <gtest/gtest.h>

#include "support/corpus.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

TEST(PsdReadFuzzCorpus, ReplaysCleanly) {
    std::size_t n = test_support::replay_corpus(
        "psd_read", [](const std::uint8_t* d, std::size_t s) { LLVMFuzzerTestOneInput(d, s); });
    EXPECT_GT(n, 0u);
}
