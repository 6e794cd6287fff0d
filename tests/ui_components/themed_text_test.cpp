// A label's colour taken from the palette follows a live switch between light and dark, once
// per switch however often it was set.
#include "ui/components/themed_text.h"

#include <gtest/gtest.h>

#include <QLabel>

#include "support/widgets_test_app.h"
#include "ui/components/appearance.h"
#include "ui/components/theme.h"

namespace {

TEST(ThemedText, FollowsALiveSwitchBetweenLightAndDark) {
    test_app();
    auto& appearance = ui::Appearance::instance();
    appearance.set_appearance_mode(ui::appearance_light);
    QLabel note(QStringLiteral("This layer has no mask."));
    ui::components::set_text_role(&note, ui::pal::secondary_text);
    ui::components::set_text_role(&note, ui::pal::secondary_text);  // set twice, one follower
    auto colour = [&] { return note.palette().color(QPalette::WindowText); };
    auto expected = [](bool dark) {
        return ui::to_qcolor(ui::ui_palette(dark)[ui::pal::secondary_text]);
    };
    EXPECT_EQ(colour(), expected(false));
    appearance.set_appearance_mode(ui::appearance_dark);
    EXPECT_EQ(colour(), expected(true));
    appearance.set_appearance_mode(ui::appearance_light);
    EXPECT_EQ(colour(), expected(false));
    // Another entry replaces the first; its own role untouched elsewhere.
    ui::components::set_text_role(&note, ui::pal::tertiary_text);
    appearance.set_appearance_mode(ui::appearance_dark);
    EXPECT_EQ(colour(), ui::to_qcolor(ui::ui_palette(true)[ui::pal::tertiary_text]));
    appearance.set_appearance_mode(ui::appearance_light);
    // Out-of-range entries change nothing.
    const QColor before = colour();
    ui::components::set_text_role(&note, -1);
    ui::components::set_text_role(&note, ui::palette_size);
    EXPECT_EQ(colour(), before);
}

}  // namespace
