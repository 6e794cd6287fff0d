// A group of settings rows draws one separator line between each two rows and none above the
// first or below the last, read from the drawn pixels.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QWidget>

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
