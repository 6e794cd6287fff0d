// The EXIF fuzz corpus replays through the fuzz target's own body.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "support/corpus.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

TEST(ExifFuzz, CorpusReplays) {
    auto root = std::filesystem::path(__FILE__).parent_path().parent_path().parent_path();
    setenv("LUMARA_SOURCE_DIR", root.c_str(), 0);
    EXPECT_GT(test_support::replay_corpus("exif_block", LLVMFuzzerTestOneInput), 0u);
}
