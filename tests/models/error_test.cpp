/*
 * Pins the exact wording of the model errors, both the text meant for display and the quoted debug
 * form. Other tests compare against these strings, so a changed word here is a change others see.
 */
#include "models/error.h"

#include <gtest/gtest.h>

namespace error_test {

using models::ModelError;

TEST(ModelError, DisplayFormsOfEveryKind) {
    // An empty detail text keeps the prefix with its colon and space, as the input case shows.
    struct Case {
        ModelError e;
        const char* display;
    } cases[] = {
        {ModelError::manifest("format 2"), "the model list is damaged: format 2"},
        {ModelError::not_installed("subject"), "the model subject is not downloaded"},
        {ModelError::not_for_this_computer("subject"),
         "the model subject is not made for this computer"},
        {ModelError::download("the server answered 404"), "download: the server answered 404"},
        {ModelError::damaged("a.onnx"), "the model file a.onnx does not match its checksum"},
        {ModelError::io("Permission denied"), "file: Permission denied"},
        {ModelError::cancelled(), "cancelled"},
        {ModelError::model("no output"), "the model could not run: no output"},
        {ModelError::input(""), "the input is not usable: "},
        {ModelError::unavailable("x"), "not available here: x"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.e.display(), c.display) << models::kind_name(c.e.kind());
}

TEST(ModelError, QuotesAndLineBreaksAreEscapedOnlyInTheDebugForm) {
    // Holds a quote, a line break and a backslash, the three characters the debug form must
    // escape.
    ModelError e = ModelError::damaged("a \"b\"\nc\\d");
    EXPECT_EQ(e.display(), "the model file a \"b\"\nc\\d does not match its checksum");
    EXPECT_EQ(e.debug(), "Damaged(\"a \\\"b\\\"\\nc\\\\d\")");
    // The wide form puts the text on a line of its own, indented by four spaces and followed by a
    // comma; a kind without text looks the same in both forms.
    EXPECT_EQ(e.debug(true), "Damaged(\n    \"a \\\"b\\\"\\nc\\\\d\",\n)");
    EXPECT_EQ(ModelError::cancelled().debug(), "Cancelled");
    EXPECT_EQ(ModelError::cancelled().debug(true), "Cancelled");
    // Cancelled carries no text, so one passed to the constructor is dropped.
    EXPECT_TRUE(ModelError(models::ModelErrorKind::Cancelled, "ignored").text().empty());
}

}  // namespace error_test
