#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "shell/update/update_fetch.h"
#include "support/corpus.h"

#include <sodium.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace shell::update {
namespace {

// The fuzz entry point aborts when an accepted input breaks its rules.
TEST(UpdateInformationCorpus, Replays) {
    EXPECT_GE(test_support::replay_corpus("update_information", LLVMFuzzerTestOneInput), 9u);
}

// The signed seed really reaches the offer, so the corpus covers the whole check.
TEST(UpdateInformationCorpus, SignedSeedIsAnOffer) {
    unsigned char seed[32] = {}, pk[32], sk[64];
    ASSERT_GE(sodium_init(), 0);
    crypto_sign_seed_keypair(pk, sk, seed);
    UpdateSource source;
    source.address = "https://x";
    source.keys.push_back({"fuzz", {}});
    std::copy(pk, pk + 32, source.keys[0].public_key.begin());
    std::ifstream f(test_support::source_dir() /
                    "fuzz/corpus/update_information/envelope-available");
    const std::string body((std::istreambuf_iterator<char>(f)), {});
    EXPECT_TRUE(std::holds_alternative<Available>(verify_update_information(body, source)));
}

}  // namespace
}  // namespace shell::update
