/*
 * Checks the tool table and the types that carry a tool's answer. Table tests walk the entries by
 * position and look single ones up by name, so both order and spelling count. Reply tests collect
 * results through a callback into a vector and count them after the reply objects have gone out of
 * scope, because destroying those objects can itself produce an answer. Error codes are converted
 * to their wire text and back.
 */
#include "ai_connect/tools/tool_table.h"

#include <gtest/gtest.h>

#include <set>

#include "ai_connect/tools/tool_types.h"

using namespace ai_connect::tools;

namespace {

TEST(ToolTable, ThirteenEntriesInOrderWithKinds) {
    struct Row {
        const char* name;
        const char* title;
        AiToolKind kind;
    };
    // Rows are matched by index, so a tool added or moved in the table needs the same change here.
    const Row expected[] = {
        {"app_status", "App status", AiToolKind::ReadOnly},
        {"list_layers", "List layers", AiToolKind::ReadOnly},
        {"get_image_size", "Get picture size", AiToolKind::ReadOnly},
        {"select_layer", "Select layer", AiToolKind::ReadOnly},
        {"select_subject", "Select subject", AiToolKind::ChangesPicture},
        {"apply_adjustment", "Apply adjustment", AiToolKind::ChangesPicture},
        {"apply_filter", "Apply filter", AiToolKind::ChangesPicture},
        {"resize_image", "Resize picture", AiToolKind::ChangesPicture},
        {"resize_canvas", "Resize canvas", AiToolKind::ChangesPicture},
        {"crop", "Crop", AiToolKind::ChangesPicture},
        {"add_text_layer", "Add text", AiToolKind::ChangesPicture},
        {"flip_rotate", "Flip or rotate", AiToolKind::ChangesPicture},
        {"export", "Export", AiToolKind::ExportsFile},
    };
    auto table = ai_tool_table();
    // Stops the test on a different size, since the loop would otherwise read past the end of the
    // expected rows.
    ASSERT_EQ(table.size(), 13u);
    std::set<std::string_view> names;
    for (std::size_t i = 0; i < table.size(); ++i) {
        EXPECT_EQ(table[i].name, expected[i].name);
        EXPECT_EQ(table[i].title, expected[i].title);
        EXPECT_EQ(table[i].kind, expected[i].kind);
        EXPECT_FALSE(table[i].description.empty());
        names.insert(table[i].name);
        // Every schema is an object schema that refuses unknown keys.
        auto s = table[i].schema();
        EXPECT_EQ(s["type"], "object");
        EXPECT_EQ(s["additionalProperties"], false);
        EXPECT_FALSE(s.contains("$schema"));
        // Looks at the top level of the schema only; a property called title further down would
        // not fail here.
        EXPECT_FALSE(s.contains("title"));
        // Descriptions are plain ASCII.
        for (char c : table[i].description) EXPECT_LT(static_cast<unsigned char>(c), 0x80);
    }
    // A set drops duplicates, so two entries sharing a name would leave 12.
    EXPECT_EQ(names.size(), 13u);
}

TEST(ToolTable, FindMatchesBytesExactly) {
    ASSERT_NE(find_ai_tool("crop"), nullptr);
    EXPECT_EQ(find_ai_tool("crop")->title, "Crop");
    // Wrong case, a space on either side, the empty string and an absent name all miss: lookup
    // neither trims nor folds case.
    for (const char* miss : {"Crop", "App_Status", " crop", "crop ", "", "list_documents"})
        EXPECT_EQ(find_ai_tool(miss), nullptr) << miss;
}

TEST(ToolTable, TextsDescribeThisProgram) {
    for (const auto& t : ai_tool_table()) {
        // These are case-sensitive substring searches, so "pages" would fail the check for "page"
        // as well.
        EXPECT_EQ(t.description.find("macOS"), std::string_view::npos) << t.name;
        EXPECT_EQ(t.description.find("page"), std::string_view::npos) << t.name;
        EXPECT_EQ(t.description.find("list_documents"), std::string_view::npos) << t.name;
    }
    EXPECT_NE(find_ai_tool("select_subject")->description.find("subject model"),
              std::string_view::npos);
}

TEST(ToolReply, FirstAnswerCountsAndDroppedReplyAnswersCancelled) {
    std::vector<ToolResult> got;
    {
        ToolReply r([&](ToolResult res) { got.push_back(std::move(res)); });
        ToolReply copy = r;
        EXPECT_TRUE(copy.send(ToolOutput{"done", std::nullopt, std::nullopt}));
        // Copies share one answered state: the send through the copy makes this one return false,
        // and its error never reaches the callback.
        EXPECT_FALSE(r.send(ToolError{ToolErrorCode::Failed, "late"}));
        EXPECT_TRUE(r.answered());
    }
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(std::get<ToolOutput>(got[0]).text, "done");

    got.clear();
    {
        ToolReply r([&](ToolResult res) { got.push_back(std::move(res)); });
        ToolReply copy = r;
        // The job is never run and only holds a third copy. Nothing is sent, so the cancelled
        // answer comes as the copies are destroyed, once for all three.
        AiEditJob job = [copy](ToolReply) {};
        (void)job;
    }
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(std::get<ToolError>(got[0]),
              (ToolError{ToolErrorCode::Cancelled, "The user closed it without finishing."}));
}

TEST(ToolErrorCodes, WireNamesRoundTripInOrder) {
    // The position is the numeric value of the code: index 9 is rate_limited. A new code needs its
    // string at the matching place, or the loop reads wrong or missing entries.
    const char* wire[] = {
        "denied",     "expired",           "busy",         "off",       "no_document",
        "restricted", "invalid_arguments", "unknown_tool", "not_found", "rate_limited",
        "too_large",  "cancelled",         "failed"};
    for (int i = 0; i < tool_error_code_count; ++i) {
        auto c = static_cast<ToolErrorCode>(i);
        EXPECT_EQ(tool_error_code_wire_name(c), wire[i]);
        EXPECT_EQ(tool_error_code_from_wire(wire[i]), c);
    }
    EXPECT_EQ(tool_error_code_variant_name(ToolErrorCode::RateLimited), "RateLimited");
    // Only the lower-case wire spelling is accepted; other text gives an empty optional.
    EXPECT_FALSE(tool_error_code_from_wire("Denied").has_value());
}

}  // namespace
