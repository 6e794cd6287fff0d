// Style records: merging pieces into spans, deep copies, and layout without any installed font.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "text_engine/layout.h"

namespace records_test {

using namespace text_engine;

// The second push passes a clone, so merging has to rest on equal values and not on shared
// storage. It moves the last span's end forward instead of adding a span: ends are exclusive byte
// offsets into the text, so 2 becomes 4.
TEST(StyleRecords, PushStyledTextMergesEqualStyles) {
    Paragraph p;
    TextStyle st;
    st.features = {{make_tag('l', 'i', 'g', 'a'), 0}};
    st.locale = "de";
    push_styled_text(p, "ab", st);
    push_styled_text(p, "cd", clone_text_style(st));
    ASSERT_EQ(p.spans.size(), 1u);
    EXPECT_EQ(p.spans[0].end, 4u);
    EXPECT_EQ(p.text, "abcd");
    // Any difference makes a new span: a field, a list element, the locale, a box, a NaN size.
    auto differs = [&](auto change) {
        // A new paragraph per change keeps the cases apart. The end of 2 for the second span shows
        // that ends count from the start of the text, not from the start of the span.
        Paragraph q;
        push_styled_text(q, "x", st);
        TextStyle other = clone_text_style(st);
        change(other);
        push_styled_text(q, "y", other);
        return q.spans.size() == 2 && q.spans[1].end == 2;
    };
    EXPECT_TRUE(differs([](TextStyle& s) { s.weight = 700; }));
    EXPECT_TRUE(differs([](TextStyle& s) { s.features[0].value = 1; }));
    EXPECT_TRUE(differs([](TextStyle& s) { s.locale.reset(); }));
    EXPECT_TRUE(differs([](TextStyle& s) { s.inline_box = InlineBox{1, 2}; }));
    EXPECT_TRUE(differs([](TextStyle& s) { s.caps = 2; }));
    TextStyle nan = st;
    nan.size = NAN;
    Paragraph q;
    push_styled_text(q, "x", nan);
    push_styled_text(q, "y", nan);
    EXPECT_EQ(q.spans.size(), 2u) << "a NaN equals nothing, itself included";
}

// The copy's strings and lists are changed in different ways (text appended, list grown, element
// overwritten, optional's string replaced), then the source is read back to show that none of them
// is shared.
TEST(StyleRecords, CloneIsDeep) {
    TextStyle st;
    st.family = "DejaVu Sans";
    st.features = {{make_tag('s', 'm', 'c', 'p'), 1}};
    st.variations = {{make_tag('w', 'g', 'h', 't'), 650}};
    st.locale = "hu";
    TextStyle copy = clone_text_style(st);
    EXPECT_TRUE(styles_equal(copy, st));
    copy.family += "x";
    copy.features.push_back({1, 1});
    copy.variations[0].value = 1;
    *copy.locale = "ro";
    EXPECT_EQ(st.family, "DejaVu Sans");
    EXPECT_EQ(st.features.size(), 1u);
    EXPECT_EQ(st.variations[0].value, 650);
    EXPECT_EQ(*st.locale, "hu");
    EXPECT_EQ(default_text_style().family, "Helvetica");
    EXPECT_EQ(default_text_style().size, 12);
}

TEST(StyleRecords, LayoutWithoutInstalledFonts) {
    // A thread whose font service finds no fonts lays text out without runs, and never stops.
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "te_nofonts";
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "fonts.conf") << "<?xml version=\"1.0\"?><fontconfig><cachedir>"
                                      << (dir / "cache").string() << "</cachedir></fontconfig>";
    const char* old = std::getenv("FONTCONFIG_FILE");
    // Copied before setenv runs, because the pointer from getenv may go stale once the variable is
    // changed.
    const std::string saved = old ? old : "";
    setenv("FONTCONFIG_FILE", (dir / "fonts.conf").c_str(), 1);
    TextLayout t;
    // Starts at 1 so that the 0 expected below can only come from the thread.
    std::size_t families = 1;
    // The variable is set before the thread starts and put back after join, so the test does not
    // change the environment while the thread may read it. t and families are read only once the
    // thread has finished.
    std::thread th([&] {
        FontContextLease ctx;
        families = ctx->collection.families().size();
        Paragraph p;
        p.text = "No fonts at all \xE6\xBC\xA2";
        p.spans.push_back({TextStyle{}, p.text.size()});
        LayoutFrame f;
        f.shape = RectShape{0, 0, 200, 200};
        t = layout_text({p}, f, *ctx, {}, {});
    });
    th.join();
    if (old)
        setenv("FONTCONFIG_FILE", saved.c_str(), 1);
    else
        unsetenv("FONTCONFIG_FILE");
    EXPECT_EQ(families, 0u);
    ASSERT_EQ(t.lines.size(), 1u);
    EXPECT_TRUE(t.lines[0].runs.empty());
    EXPECT_FALSE(t.overflow);
}

}  // namespace records_test
