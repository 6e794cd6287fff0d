// The bridge against the official MCP TypeScript SDK client, with ajv as the schema oracle.
#include <gtest/gtest.h>

#include <thread>

#include "harness.h"
#include "process.h"
#include "support/oracle.h"

namespace interop_test {

using namespace test_ai;

namespace {

// Node is tried only when the SDK folder exists; a missing or failing node gives a nonzero status
// and so false.
bool have_oracle() {
    return fs::exists(fs::path(LUMARA_DEPS_DIR) / "node" / "node_modules" /
                      "@modelcontextprotocol" / "sdk") &&
           std::system("node --version > /dev/null 2>&1") == 0;
}

// Joins exit status, output and err_buf into one text, so a single comparison with "status
// 0\nOK\n" also fails on any stray error output.
std::string run_client(const char* mode) {
    ::setenv("MCP_DEPS", (fs::path(LUMARA_DEPS_DIR) / "node").c_str(), 1);
    ::setenv("FAKE_LUMARA", FAKE_LUMARA_PATH, 1);
    Child node = Child::spawn({"/usr/bin/env", "node", MCP_CLIENT_SCRIPT, mode});
    int status = node.wait(30000);  // its few lines fit the pipe
    return "status " + std::to_string(status) + "\n" + node.rest_of_output() + node.err_buf;
}

TEST(Interop, SdkClientListsAndCallsThroughTheBridge) {
    LUMARA_SKIP_WITHOUT_ORACLE(!have_oracle(),
                               "the MCP SDK (scripts/setup.d/mcp-sdk.sh, needs node and npm)");
    TempHome home;
    fs::path marker = home.root / "marker";
    ::setenv("FAKE_EDITOR_MARKER", marker.c_str(), 1);
    ::setenv("FAKE_EDITOR_TAG", "interop", 1);
    ::setenv("FAKE_EDITOR_LIFETIME_MS", "30000", 1);
    Child editor = Child::spawn({FAKE_LUMARA_PATH});
    // Waits up to 10 s (1000 times 10 ms). The editor writes "listening" only once its broker has
    // started, so the client can't run too early.
    for (int i = 0; i < 1000 && read_file(marker).find("listening") == std::string::npos; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_NE(read_file(marker).find("listening"), std::string::npos);
    EXPECT_EQ(run_client("serve"), "status 0\nOK\n");
}

// No editor is started here, so the marker can only come from one the bridge launched. That editor
// lives 3000 ms, longer than the bridge's wait of 1500 ms, so the wait runs out while the editor
// is still alive.
TEST(Interop, SdkClientHearsNotListeningAfterTheBridgeStartedTheEditor) {
    LUMARA_SKIP_WITHOUT_ORACLE(!have_oracle(),
                               "the MCP SDK (scripts/setup.d/mcp-sdk.sh, needs node and npm)");
    TempHome home;
    fs::path marker = home.root / "marker";
    ::setenv("FAKE_EDITOR_MARKER", marker.c_str(), 1);
    ::setenv("FAKE_EDITOR_MODE", "silent", 1);
    ::setenv("FAKE_EDITOR_LIFETIME_MS", "3000", 1);
    ::setenv("FAKE_BRIDGE_WAIT_MS", "1500", 1);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    EXPECT_EQ(run_client("silent"), "status 0\nOK\n");
    // Shows that the editor got no arguments and had all three standard streams on /dev/null; the
    // match starts after the pid, which varies.
    EXPECT_NE(read_file(marker).find("args=0 null_streams=1 mode=silent"), std::string::npos);
}

}  // namespace
}  // namespace interop_test
