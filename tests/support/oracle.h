#pragma once
// The one way a test leaves early. A test whose oracle (an outside tool, library, package or
// data file it checks us against) is missing skips in a developer's run and fails when
// LUMARA_REQUIRE_ORACLES is set (scripts/test.sh sets it), so a missing oracle never passes as
// green in CI. A test the machine itself cannot run (no such processor feature, running as
// root) is skipped everywhere.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string_view>

namespace test_support {

inline bool oracles_required() {
    const char* v = std::getenv("LUMARA_REQUIRE_ORACLES");
    return v && *v && std::string_view(v) != "0";
}

// For an oracle used by one check inside a test: true when it is present; otherwise false,
// after recording a failure when oracles are required.
inline bool oracle_present(bool present, std::string_view what) {
    if (!present && oracles_required())
        ADD_FAILURE() << "oracle missing: " << what << " (LUMARA_REQUIRE_ORACLES is set)";
    return present;
}

}  // namespace test_support

// Leaves the test (or the void helper it is in) when `missing` holds: a skip, or a failure
// when oracles are required. `what` names the oracle and how to get it.
#define LUMARA_SKIP_WITHOUT_ORACLE(missing, what)                                                 \
    do {                                                                                          \
        if (missing) {                                                                            \
            if (::test_support::oracles_required())                                               \
                GTEST_FAIL() << "oracle missing: " << what << " (LUMARA_REQUIRE_ORACLES is set)"; \
            GTEST_SKIP() << "oracle missing: " << what;                                           \
        }                                                                                         \
    } while (0)

// Leaves the test when the machine cannot run it at all; a skip in every run.
#define LUMARA_SKIP_ON_MACHINE(cannot_run, why)             \
    do {                                                    \
        if (cannot_run) GTEST_SKIP() << "machine: " << why; \
    } while (0)
