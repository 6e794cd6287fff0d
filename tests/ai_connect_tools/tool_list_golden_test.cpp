// The tool table exactly as assistants receive it: one line per tool, name, title, description
// and argument schema, in compact JSON. The schemas are built from the declarations of the
// settings and the filters; whatever builds them, the text assistants see must not move.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "ai_connect/tools/tool_table.h"
#include "common/json.h"

using namespace ai_connect::tools;

namespace {

const std::filesystem::path golden =
    std::filesystem::path(LUMARA_SOURCE_DIR) / "tests/ai_connect_tools/tool_list.golden.jsonl";

std::string table_text() {
    std::string out;
    for (const AiToolSpec& t : ai_tool_table()) {
        common::Json e = common::Json::object();
        e["name"] = std::string(t.name);
        e["title"] = std::string(t.title);
        e["description"] = std::string(t.description);
        e["inputSchema"] = t.schema();
        out += common::write_json(e, common::JsonWriter::Layout::compact) + "\n";
    }
    return out;
}

TEST(ToolListGolden, EveryToolReadsByteForByteAsBefore) {
    std::ifstream in(golden, std::ios::binary);
    ASSERT_TRUE(in) << golden;
    std::stringstream expected;
    expected << in.rdbuf();
    const std::string actual = table_text();
    if (actual != expected.str()) {
        // Kept for a diff against the golden file.
        const auto kept = std::filesystem::temp_directory_path() / "tool_list.actual.jsonl";
        std::ofstream(kept, std::ios::binary) << actual;
        ADD_FAILURE() << "the tool list differs from " << golden << "; it is in " << kept;
    }
    EXPECT_EQ(actual, expected.str());
}

}  // namespace
