#include <gtest/gtest.h>

#include <QSvgRenderer>
#include <set>

#include "qt_app.h"
#include "shell/qt/app_assets.h"
#include "shell/qt/embedded_icons.h"

namespace assets_test {

using namespace shell::qt;

TEST(AppAssets, LoadsOwnIconsBeforeThePack) {
    auto own = app_assets_load("icons/search.svg");
    ASSERT_TRUE(own.ok() && *own);
    const char* own_bytes = (*own)->data();
    bool in_own_table = false;
    for (const auto& e : detail::own_icons()) in_own_table |= e.bytes.data() == own_bytes;
    EXPECT_TRUE(in_own_table);
    // With a backslash only the pack matches, and it has its own search icon.
    auto pack = app_assets_load("icons\\search.svg");
    ASSERT_TRUE(pack.ok() && *pack);
    EXPECT_NE((*pack)->data(), own_bytes);
    auto empty = app_assets_load("");
    ASSERT_TRUE(empty.ok());
    EXPECT_FALSE(*empty);
    auto missing = app_assets_load("icons/Search.svg");
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error(), "could not find asset at path \"icons/Search.svg\"");
}

TEST(AppAssets, ListsPackThenShellThenApplication) {
    EXPECT_EQ(app_assets_list("icons/lock"),
              (std::vector<std::string>{"icons/lock.svg", "icons/lock-keyhole.svg",
                                        "icons/lock-open.svg", "icons/lock-keyhole.svg"}));
    // circle is in both lists: listed once from each; the pack has none of that name.
    auto circles = app_assets_list("icons/circle.svg");
    EXPECT_EQ(circles.size(), 2u);
    const auto all = app_assets_list("");
    EXPECT_EQ(all.size(),
              detail::pack_icons().size() + shell_icon_names().size() + app_icon_names().size());
    // Every own icon of the design is embedded and loads as a 24-unit line icon.
    std::set<std::string> distinct;
    for (const auto& name : shell_icon_names()) distinct.insert(std::string(name));
    for (const auto& name : app_icon_names()) distinct.insert(std::string(name));
    EXPECT_EQ(distinct.size(), 107u);
    EXPECT_EQ(detail::own_icons().size(), 107u);
    test_support::qt_app();
    for (const auto& name : distinct) {
        auto b = app_assets_load("icons/" + name + ".svg");
        ASSERT_TRUE(b.ok() && *b) << name;
        QSvgRenderer r(QByteArray((*b)->data(), qsizetype((*b)->size())));
        EXPECT_TRUE(r.isValid()) << name;
        EXPECT_EQ(r.viewBoxF(), QRectF(0, 0, 24, 24)) << name;
        if (!detail::icons_are_placeholders()) {
            EXPECT_NE(std::string_view(**b).find("stroke=\"currentColor\""), std::string_view::npos)
                << name;
        }
    }
}

}  // namespace assets_test
