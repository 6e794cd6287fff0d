// The runtime state of the session opener against a stand-in library. Each case runs in a child
// process of its own, since a loaded runtime stays for the life of a process.
#include <cstdio>
#include <cstdlib>

#include <gtest/gtest.h>

#include "helpers.h"
#include "models/session.h"
#include "support/oracle.h"

namespace runtime_load_test {

using namespace test_models;

namespace {

models::RuntimeLibrary library_at(const fs::path& p) {
    return {p, sha256_hex(read_file(p))};
}

// Exits 0 when the open gives `want`, else prints what it gave and exits 1.
void expect_open(const fs::path& model, const models::RuntimeLibrary& lib,
                 const models::ModelError& want) {
    auto r = models::open_model_session(model, lib, models::subject_model_spec);
    const std::string got = r.ok() ? "<session>" : r.error().debug();
    if (got != want.debug()) {
        std::fprintf(stderr, "got %s, want %s\n", got.c_str(), want.debug().c_str());
        std::_Exit(1);
    }
}

const std::string lead = "the ONNX Runtime library could not be loaded: ";

}  // namespace

class RuntimeLoad : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
    TempDir d;
    fs::path model = d.path / "m.onnx";
    fs::path fake = LUMARA_MODELS_FAKE_ORT;
    void SetUp() override { write_file(model, "not read by the fake"); }
};

TEST_F(RuntimeLoad, TooOldALibraryIsRefused) {
    EXPECT_EXIT(
        {
            setenv("LUMARA_FAKE_ORT", "old", 1);
            expect_open(
                model, library_at(fake),
                models::ModelError::unavailable(lead + "version 1.23.0 is older than 1.24"));
            std::_Exit(models::onnx_runtime_ready() ? 1 : 0);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(RuntimeLoad, ALibraryWithoutOurApiVersionIsRefused) {
    EXPECT_EXIT(
        {
            setenv("LUMARA_FAKE_ORT", "noapi", 1);
            expect_open(model, library_at(fake),
                        models::ModelError::unavailable(lead + "API version 22 is not offered"));
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(RuntimeLoad, ALibraryWithoutTheExportIsRefused) {
    // The test program links libsodium: a real shared library that is no runtime.
    fs::path other;
    for (const char* p :
         {"/usr/lib/x86_64-linux-gnu/libsodium.so.23", "/lib/x86_64-linux-gnu/libsodium.so.23"})
        if (fs::exists(p)) other = fs::canonical(p);
    LUMARA_SKIP_WITHOUT_ORACLE(other.empty(), "libsodium.so.23");
    EXPECT_EXIT(
        {
            expect_open(model, library_at(other),
                        models::ModelError::unavailable(lead + "OrtGetApiBase is not exported"));
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(RuntimeLoad, AFailedEnvironmentIsRetriedWithTheLibraryLoadedFirst) {
    EXPECT_EXIT(
        {
            setenv("LUMARA_FAKE_ORT", "envfail-once", 1);
            expect_open(model, library_at(fake),
                        models::ModelError::unavailable("ONNX Runtime: no environment today"));
            // The library stays loaded: a path that could not load is not even looked at now.
            expect_open(model, {d.path / "nothing-here.so", std::string(64, '0')},
                        models::ModelError::model("the fake runtime opens no session"));
            std::_Exit(models::onnx_runtime_ready() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace runtime_load_test
