// The views' account of their texts: what a label needs against what it got, its parents'
// clipping counted, a cut on purpose told apart from one by accident.
#include "ui/components/layout_report.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <QFontMetricsF>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "support/widgets_test_app.h"
#include "ui/components/fit_label.h"

namespace {

using ui::components::TextFit;

const TextFit* find(const QList<TextFit>& fits, const QString& id_end, const QString& slot = {}) {
    for (const TextFit& f : fits)
        if (f.id.endsWith(id_end) && f.slot == slot) return &f;
    return nullptr;
}

TEST(LayoutReport, TellsFittedTextsFromCutOnes) {
    test_app();
    ui::components::set_layout_report_on(true);
    QWidget root;
    root.setObjectName(QStringLiteral("root"));
    root.resize(600, 300);
    const QString long_text = QStringLiteral("Modelle auf dem Gerät und noch viel mehr Text");
    auto label = [&](const char* id, const QString& text, QRect at, QWidget* parent) {
        auto* l = new QLabel(text, parent);
        l->setObjectName(QLatin1String(id));
        l->setGeometry(at);
        return l;
    };
    label("roomy", QStringLiteral("Fits"), {10, 10, 200, 20}, &root);
    label("narrow", long_text, {10, 40, 60, 20}, &root);
    auto* wrapped = label("wrapped", long_text + long_text + long_text, {10, 70, 80, 18}, &root);
    wrapped->setWordWrap(true);
    // Wide enough itself, but its parent cuts it off.
    auto* box = new QWidget(&root);
    box->setObjectName(QStringLiteral("box"));
    box->setGeometry(300, 10, 80, 30);
    label("clipped", long_text, {0, 0, 400, 20}, box);
    // Roomy, right-aligned, its right part under its parent's edge: the text is what is cut.
    auto* edge = new QWidget(&root);
    edge->setGeometry(300, 50, 100, 30);
    auto* right = label("right", QStringLiteral("Ctrl+M"), {0, 0, 130, 20}, edge);
    right->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto* fit = new ui::components::FitLabel(QStringLiteral("fit"), &root);
    fit->set_text(long_text);
    fit->setGeometry(10, 100, 70, 20);
    auto* hidden = label("hidden", long_text, {10, 130, 30, 20}, &root);
    hidden->hide();
    auto* painted = new QWidget(&root);
    painted->setObjectName(QStringLiteral("painted"));
    painted->setGeometry(10, 160, 100, 30);
    root.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&root));
    ui::components::note_text_fit(painted, QStringLiteral("title"), QStringLiteral("Title"), 140,
                                  90);
    ui::components::note_text_fit(painted, QStringLiteral("size"), QStringLiteral("46 MB"), 40, 90);
    // A chooser that shortens its value with "…" when it must: fitted only when it had to.
    ui::components::note_text_fit(painted, QStringLiteral("mode"), QStringLiteral("Normal"), 40, 90,
                                  false, true);
    ui::components::note_text_fit(painted, QStringLiteral("long-mode"),
                                  QStringLiteral("Blend group into layers below"), 180, 90, false,
                                  true);

    const QList<TextFit> fits = ui::components::layout_report();
    struct Row {
        const char* id;
        const char* slot;
        bool cut;
    } rows[] = {{"roomy", "", false},      {"narrow", "", true}, {"wrapped", "", true},
                {"clipped", "", true},     {"fit", "", false},   {"painted", "title", true},
                {"painted", "size", false}};
    for (const Row& r : rows) {
        const TextFit* f = find(fits, QLatin1String(r.id), QLatin1String(r.slot));
        ASSERT_TRUE(f) << r.id << " " << r.slot;
        EXPECT_EQ(f->cut(), r.cut)
            << r.id << " " << r.slot << ": " << f->needed << " in " << f->given;
        EXPECT_EQ(f->window, QStringLiteral("root"));
    }
    EXPECT_TRUE(find(fits, QStringLiteral("fit"))->fitted);
    EXPECT_FALSE(find(fits, QStringLiteral("painted"), QStringLiteral("mode"))->fitted)
        << "a whole text is not shortened";
    EXPECT_FALSE(find(fits, QStringLiteral("painted"), QStringLiteral("mode"))->cut());
    EXPECT_TRUE(find(fits, QStringLiteral("painted"), QStringLiteral("long-mode"))->fitted);
    EXPECT_FALSE(find(fits, QStringLiteral("painted"), QStringLiteral("long-mode"))->cut());
    EXPECT_TRUE(find(fits, QStringLiteral("wrapped"))->wrapped);
    // The clipped label's room is what its parent lets show.
    EXPECT_LE(find(fits, QStringLiteral("clipped"))->given, 80.5);
    EXPECT_FALSE(find(fits, QStringLiteral("hidden")));

    // One JSON object a line, with the verdict.
    const QString json = ui::components::layout_report_json();
    EXPECT_EQ(json.count(QLatin1Char('\n')), fits.size());
    EXPECT_TRUE(json.contains(QStringLiteral("\"cut\":true")));

    // A widget that goes takes its notes with it; off, nothing is noted.
    delete painted;
    EXPECT_FALSE(
        find(ui::components::layout_report(), QStringLiteral("painted"), QStringLiteral("title")));
    ui::components::set_layout_report_on(false);
    auto* later = new QWidget(&root);
    later->setObjectName(QStringLiteral("later"));
    later->setGeometry(10, 200, 50, 20);
    later->show();
    ui::components::note_text_fit(later, {}, QStringLiteral("Later"), 500, 10);
    EXPECT_FALSE(find(ui::components::layout_report(), QStringLiteral("later")));
}

// A button of two lines (a name over a size) needs its longest line, not the two end to end.
TEST(LayoutReport, MeasuresATwoLineButtonByItsLongestLine) {
    test_app();
    ui::components::set_layout_report_on(true);
    QWidget root;
    root.resize(600, 200);
    const QString name = QStringLiteral("Story sau reel"), size = QStringLiteral("1080 × 1920 px");
    const QString wide = QStringLiteral("Tipărire A4 (300 ppi) și încă ceva");
    const QPushButton probe;
    const QFontMetricsF m(probe.font());
    const double longest = std::max(m.horizontalAdvance(name), m.horizontalAdvance(size));
    struct Row {
        const char* id;
        QString text;
        int width;
        bool cut;
    } rows[] = {
        // Roomy for each line, though not for both end to end.
        {"two-lines", name + QLatin1Char('\n') + size, int(longest) + 20, false},
        // Its longer line does not fit.
        {"long-line", wide + QLatin1Char('\n') + size, int(longest) + 20, true},
        {"one-line", name + QLatin1Char(' ') + size, int(longest) + 20, true},
    };
    int y = 10;
    for (const Row& r : rows) {
        auto* b = new QPushButton(r.text, &root);
        b->setObjectName(QLatin1String(r.id));
        b->setGeometry(10, y, r.width, 48);
        y += 56;
    }
    root.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&root));
    const QList<TextFit> fits = ui::components::layout_report();
    for (const Row& r : rows) {
        const TextFit* f = find(fits, QLatin1String(r.id));
        ASSERT_TRUE(f) << r.id;
        EXPECT_EQ(f->cut(), r.cut) << r.id << ": " << f->needed << " in " << f->given;
    }
    ui::components::set_layout_report_on(false);
}

}  // namespace
