// A group of settings rows draws one separator line between each two rows and none above the
// first or below the last, read from the drawn pixels.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QWidget>
#include <algorithm>
#include <cmath>

#include "shell/settings/qt/rows.h"
#include "support/widgets_test_app.h"
#include "ui/components/theme.h"

namespace {

namespace sq = shell::settings::qt;

// Lines of the border colour crossing the group's right part, away from its rounded edges.
int separators(int rows) {
    std::vector<QWidget*> cards;
    for (int i = 0; i < rows; ++i)
        cards.push_back(
            sq::settings_card(QString("Row %1").arg(i), i % 2 ? "A description" : "", nullptr));
    QWidget* group = sq::card_list(cards);
    group->resize(400, group->sizeHint().height());
    group->show();
    QApplication::processEvents();
    const QImage img = group->grab().toImage();
    const QColor border = ui::theme_color("border");
    int lines = 0;
    bool in_line = false;
    const int x = img.width() - 40;
    for (int y = 12; y < img.height() - 12; ++y) {
        const QColor c = img.pixelColor(x, y);
        const bool hit = std::abs(c.red() - border.red()) + std::abs(c.green() - border.green()) +
                             std::abs(c.blue() - border.blue()) <
                         24;
        if (hit && !in_line) ++lines;
        in_line = hit;
    }
    delete group;
    return lines;
}

TEST(SettingsCardList, SeparatorsStandBetweenRowsOnly) {
    test_app();
    struct Case {
        int rows, lines;
    };
    for (const Case c : {Case{1, 0}, Case{2, 1}, Case{3, 2}})
        EXPECT_EQ(separators(c.rows), c.lines) << c.rows;
}

}  // namespace

namespace {

// An off switch's track stands out from the card it sits on at 3:1, in light and dark, read
// from the drawn pixels.
TEST(SettingsSwitch, TheOffTrackStandsOutFromItsCard) {
    test_app();
    auto luminance = [](const QColor& c) {
        auto lin = [](double v) {
            v /= 255.0;
            return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * lin(c.red()) + 0.7152 * lin(c.green()) + 0.0722 * lin(c.blue());
    };
    for (bool dark : {false, true}) {
        ui::apply_theme(dark);
        auto* sw = new sq::Switch(QStringLiteral("s"), false);
        QWidget* group = sq::card_list({sq::settings_card(QStringLiteral("Guides"), {}, sw)});
        group->resize(400, group->sizeHint().height());
        group->show();
        QApplication::processEvents();
        const QImage img = group->grab().toImage();
        const QPoint at = sw->mapTo(group, QPoint(0, 0));
        // The track's right end (the knob rests at the left while off), and the card beside it.
        const QColor track = img.pixelColor(at + QPoint(sw->width() - 7, sw->height() / 2));
        const QColor card = img.pixelColor(at + QPoint(-8, sw->height() / 2));
        const double lt = luminance(track), lc = luminance(card);
        EXPECT_GE((std::max(lt, lc) + 0.05) / (std::min(lt, lc) + 0.05), 3.0)
            << dark << " track " << track.name().toStdString() << " on "
            << card.name().toStdString();
        delete group;
    }
    ui::apply_theme(false);
}

}  // namespace
