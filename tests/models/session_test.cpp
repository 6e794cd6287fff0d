/*
 * Opens ONNX models through the runtime library and checks which opens fail, with what error, and
 * which share a session. The loaded library and the open sessions belong to the whole process, so
 * what a test can observe depends on what ran before it. The first session test therefore tries
 * the refusals only while no library is loaded, then makes one good load and opens further files
 * without naming a runtime. The tests that need the real library skip themselves when its path is
 * empty.
 */
#include "models/session.h"

#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "helpers.h"
#include "onnx_builder.h"
#include "support/oracle.h"

namespace session_test {

using namespace test_models;
using models::ModelErrorKind;

namespace {
// Pairs the library's path with the checksum it must have. Call it only after the skip check,
// since the path may be empty before that.
models::RuntimeLibrary real_runtime() {
    return {onnxruntime_library(), onnxruntime_sha256};
}
}  // namespace

TEST(ModelSession, IntraOpThreadsFollowTheProcessorCount) {
    // Zero gives 4; the other rows fit a clamp to 2..8: 1 rises to 2, 6 stays 6, and 16 and 256
    // both come down to 8.
    const std::pair<unsigned, int> cases[] = {{0, 4}, {1, 2},  {2, 2},  {6, 6},
                                              {8, 8}, {16, 8}, {256, 8}};
    for (auto [logical, threads] : cases)
        EXPECT_EQ(models::intra_op_threads(logical), threads) << logical;
}

TEST(ModelSession, RuntimeIsLoadedOnceFromACheckedFileAndSessionsAreShared) {
    LUMARA_SKIP_WITHOUT_ORACLE(onnxruntime_library().empty(),
                               "ONNX Runtime (scripts/setup.d/onnxruntime.sh)");
    TempDir d;
    const fs::path model = d.path / "mean.onnx";
    write_file(model, test_onnx::channel_mean_model());

    // These refusals show only before the first successful load. After it, an open no longer needs
    // a runtime argument, so the block is skipped.
    if (!models::onnx_runtime_ready()) {
        auto none = models::open_model_session(model, std::nullopt, models::subject_model_spec);
        ASSERT_FALSE(none.ok());
        EXPECT_EQ(none.error(),
                  models::ModelError::unavailable("the ONNX Runtime library is not loaded"));

        // A file that is not a runtime library, with a matching checksum so that loading is tried.
        const std::string not_a_library = "this is not a shared object";
        write_file(d.path / "fake.so", not_a_library);
        auto fake = models::open_model_session(
            model, models::RuntimeLibrary{d.path / "fake.so", sha256_hex(not_a_library)},
            models::subject_model_spec);
        ASSERT_FALSE(fake.ok());
        EXPECT_EQ(fake.error().kind(), ModelErrorKind::Unavailable);
        // Searching from position 0 for a match at 0 is a prefix test; the reason after the prefix
        // is left open.
        EXPECT_EQ(fake.error().text().rfind("the ONNX Runtime library could not be loaded: ", 0),
                  0u)
            << fake.error().text();

        // The real library under a wrong checksum, and a link to it, are refused before loading.
        fs::create_symlink(onnxruntime_library(), d.path / "link.so");
        for (const models::RuntimeLibrary& bad :
             {models::RuntimeLibrary{onnxruntime_library(), std::string(64, '0')},
              models::RuntimeLibrary{d.path / "link.so", onnxruntime_sha256},
              models::RuntimeLibrary{d.path / "missing.so", onnxruntime_sha256}}) {
            auto r = models::open_model_session(model, bad, models::subject_model_spec);
            ASSERT_FALSE(r.ok()) << bad.path;
            EXPECT_EQ(r.error().text().rfind("the ONNX Runtime library could not be loaded: ", 0),
                      0u)
                << r.error().text();
        }
        // Refused libraries must not count as loaded, or the open below would prove nothing.
        EXPECT_FALSE(models::onnx_runtime_ready());
    }

    auto first = models::open_model_session(model, real_runtime(), models::subject_model_spec);
    ASSERT_TRUE(first.ok()) << first.error().display();
    EXPECT_TRUE(models::onnx_runtime_ready());

    // The same file, also written another way, with another spec and no runtime: the same session.
    models::PictureModelSpec other = models::subject_model_spec;
    // The differing width shows that the spec plays no part in finding an already open session.
    other.width = 7;
    auto second = models::open_model_session(d.path / "." / "mean.onnx", std::nullopt, other);
    ASSERT_TRUE(second.ok());
    EXPECT_EQ(first.value(), second.value());

    // Another model file opens without a runtime path now.
    write_file(d.path / "two.onnx", test_onnx::two_output_model());
    auto third = models::open_model_session(d.path / "two.onnx", std::nullopt, other);
    ASSERT_TRUE(third.ok()) << third.error().display();
    EXPECT_NE(third.value(), first.value());
}

TEST(ModelSession, ModelsThatCannotOpenAreReportedAndNotCached) {
    LUMARA_SKIP_WITHOUT_ORACLE(onnxruntime_library().empty(),
                               "ONNX Runtime (scripts/setup.d/onnxruntime.sh)");
    TempDir d;
    const fs::path model = d.path / "later.onnx";

    // The opens below name no runtime and still expect model errors, so the library has to be
    // loaded by this point.
    auto missing = models::open_model_session(model, real_runtime(), models::subject_model_spec);
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error().kind(), ModelErrorKind::Model);
    EXPECT_NE(missing.error().text().find("later.onnx"), std::string::npos)
        << missing.error().text();

    write_file(d.path / "garbage.onnx", std::string("\x08\xff\xff\xff", 4) + "not a model");
    auto garbage = models::open_model_session(d.path / "garbage.onnx", std::nullopt,
                                              models::subject_model_spec);
    ASSERT_FALSE(garbage.ok());
    EXPECT_EQ(garbage.error().kind(), ModelErrorKind::Model);

    write_file(d.path / "constant.onnx", test_onnx::constant_model());
    // The second round would succeed if the rejected session had been kept after the first.
    for (int i = 0; i < 2; ++i) {
        auto constant = models::open_model_session(d.path / "constant.onnx", std::nullopt,
                                                   models::subject_model_spec);
        ASSERT_FALSE(constant.ok());
        EXPECT_EQ(constant.error(), models::ModelError::model("the model has no input"));
    }

    // The failed open left nothing behind: once the file is there, it opens.
    write_file(model, test_onnx::channel_mean_model());
    EXPECT_TRUE(models::open_model_session(model, std::nullopt, models::subject_model_spec).ok());
}

TEST(ModelSession, ThreadsOpeningOneFileAtOnceGetOneSession) {
    LUMARA_SKIP_WITHOUT_ORACLE(onnxruntime_library().empty(),
                               "ONNX Runtime (scripts/setup.d/onnxruntime.sh)");
    TempDir d;
    write_file(d.path / "mean.onnx", test_onnx::channel_mean_model());
    // Sized before the threads start and never resized, so each thread writes its own slot without
    // a lock.
    std::vector<models::SharedModelSession> got(4);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < got.size(); ++i)
        threads.emplace_back([&, i] {
            auto s = models::open_model_session(d.path / "mean.onnx", real_runtime(),
                                                models::subject_model_spec);
            // A failed open leaves the slot empty, which the checks after the joins detect.
            if (s.ok()) got[i] = s.value();
        });
    for (auto& t : threads) t.join();
    // Without this, four empty slots would be equal and the test would pass.
    ASSERT_TRUE(got[0]);
    for (const auto& s : got) EXPECT_EQ(s, got[0]);
}

}  // namespace session_test
