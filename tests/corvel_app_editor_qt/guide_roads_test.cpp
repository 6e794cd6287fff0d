// Every task card of the start screen driven in the simple mode from its card to its last step,
// as a new user follows it: a click on each step's row of the checklist leads to the step's
// work (a tool, a sheet, a dialog), doing that work ticks the step, no step meets a refusal, and
// the last one brings the card's Done button.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QTest>
#include <chrono>
#include <functional>
#include <map>

#include "corvel_app/editor/editor.h"
#include "corvel_app/editor/handlers/start_screen.h"
#include "corvel_app/editor/qt/preferences.h"
#include "editor_window.h"
#include "shell/home/guides.h"
#include "support/temp_folder.h"

namespace corvel_app::editor::qt {
namespace guide_roads_test {
namespace {

namespace fs = std::filesystem;

// A photo with something in it: a gradient and a dark disc, so that spots, grain and tones have
// pixels to work on.
void write_photo(const fs::path& path, QColor disc) {
    QImage img(240, 180, QImage::Format_RGB32);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            img.setPixel(x, y, qRgb(80 + x / 3, 90 + y / 3, 140 + ((x * 7 + y * 13) % 23)));
    QPainter p(&img);
    p.setBrush(disc);
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPoint(120, 90), 40, 40);
    p.end();
    ASSERT_TRUE(img.save(QString::fromStdString(path.string())));
}

struct Road {
    QPointer<shell::qt::MainWindow> window;
    std::shared_ptr<EditorHost> host = std::make_shared<EditorHost>(std::nullopt);
    test_support::TempFolder dir{"lumara-guide-roads"};
    fs::path photo = dir.path / "photo.png";
    fs::path second = dir.path / "second.png";

    Road() {
        window = start_editor_window(host, QSize(1280, 820));
        write_photo(photo, QColor(40, 30, 30));
        write_photo(second, QColor(200, 220, 90));
    }
    ~Road() {
        shell::home::guide_progress().set_active_guide(std::nullopt);
        delete window.data();
    }

    Editor& editor() { return *host->editor(); }
    template <class W = QWidget>
    W* shown(const QString& id) {
        for (W* w : window->findChildren<W*>(id))
            if (w->isVisible()) return w;
        return nullptr;
    }
    // Dialogs are windows of their own, found among the application's top-level widgets too.
    QFileDialog* dialog(const char* id) {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<QFileDialog*>(w);
                d && d->objectName() == id && d->isVisible())
                return d;
        return nullptr;
    }
    bool wait(const std::function<bool()>& done, int ms = 15000) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            QApplication::processEvents();
            QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QTest::qWait(10);
        }
        for (int i = 0; i < 3; ++i) QApplication::processEvents();
        return true;
    }
    bool ticked(const std::string& step) {
        const shell::RunningGuide* g = shell::home::guide_progress().running();
        return g && g->done.contains(step);
    }
    void answer(const char* id, const fs::path& path) {
        QFileDialog* d = nullptr;
        ASSERT_TRUE(wait([&] { return (d = dialog(id)) != nullptr; })) << "no " << id;
        // Typed into the name field, as a user types a path.
        auto* name = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_TRUE(name);
        name->setText(QString::fromStdString(path.string()));
        static_cast<QDialog*>(d)->accept();  // the dialog's own Open or Save
    }
    void ok(const char* sheet) {
        ASSERT_TRUE(wait([&] { return shown(QString::fromLatin1(sheet)) != nullptr; }))
            << "no " << sheet;
        QWidget* button = nullptr;
        ASSERT_TRUE(wait([&] { return (button = shown("sheet-ok")) && button->isEnabled(); }));
        QTest::mouseClick(button, Qt::LeftButton);
    }
    QPoint canvas_middle() {
        QWidget* c = shown("canvas");
        return c ? c->rect().center() : QPoint();
    }
    void drag(QPoint from, QPoint to) {
        QWidget* c = shown("canvas");
        ASSERT_TRUE(c);
        QTest::mousePress(c, Qt::LeftButton, {}, from);
        for (int i = 1; i <= 6; ++i) QTest::mouseMove(c, from + (to - from) * i / 6);
        QTest::mouseRelease(c, Qt::LeftButton, {}, to);
    }
    void click_canvas(QPoint at) {
        QWidget* c = shown("canvas");
        ASSERT_TRUE(c);
        QTest::mouseClick(c, Qt::LeftButton, {}, at);
    }
};

TEST(GuideRoads, EveryTaskCardsStepsTickFromTheirRowsInTheSimpleMode) {
    test_support::qt_app();
    // The simple mode and the opened pictures' recent files are written to the test's own place.
    DataFolder data;
    apply_preference_switch([](shell::Preferences& p, bool on) { p.shell_fields.advanced = on; },
                            false);
    // The work of each step once its row was clicked, by its name; a step whose row runs its
    // command at once (the mask from the selection, the one-click tones) needs none.
    const std::map<std::string, std::function<void(Road&)>> work = {
        {"select", [](Road& r) { r.drag(r.canvas_middle() - QPoint(30, 10), r.canvas_middle()); }},
        {"refine", [](Road& r) { r.ok("refine-sheet"); }},
        {"mask", [](Road&) {}},
        {"export",
         [](Road& r) {
             r.ok("export-sheet");
             r.answer("save-dialog", r.dir.path / "copy.png");
         }},
        {"place", [](Road& r) { r.answer("open-dialog", r.second); }},
        {"text", [](Road& r) { r.click_canvas(r.canvas_middle() + QPoint(-60, -40)); }},
        {"style",
         [](Road& r) {
             auto* field = r.shown<QLineEdit>("font-size");
             ASSERT_TRUE(field) << "no font size on the options bar";
             field->setFocus();
             field->selectAll();
             QTest::keyClicks(field, QStringLiteral("96"));
             QTest::keyClick(field, Qt::Key_Return);
         }},
        {"shape",
         [](Road& r) {
             r.drag(r.canvas_middle() + QPoint(20, 20), r.canvas_middle() + QPoint(80, 70));
         }},
        {"arrange", [](Road& r) { r.drag(r.canvas_middle(), r.canvas_middle() + QPoint(40, 25)); }},
        {"smooth",
         [](Road& r) {
             r.drag(r.canvas_middle() - QPoint(40, 0), r.canvas_middle() + QPoint(40, 0));
         }},
        {"spots",
         [](Road& r) {
             r.drag(r.canvas_middle() - QPoint(6, 0), r.canvas_middle() + QPoint(6, 0));
         }},
        {"tone", [](Road&) {}},
        {"noise", [](Road& r) { r.ok("filter-sheet"); }},
        {"size", [](Road& r) { r.ok("num-sheet"); }},
    };
    for (std::uint8_t lesson = 0; lesson < handlers::lesson_count; ++lesson) {
        const shell::RunningGuide guide = handlers::lesson_guide(lesson);
        SCOPED_TRACE(guide.key);
        Road r;
        QWidget* card = r.shown(QString::fromStdString("task-" + guide.key));
        ASSERT_TRUE(card) << "no task card";
        QTest::mouseClick(card, Qt::LeftButton);
        if (!handlers::lesson_picture_size(lesson)) r.answer("open-photo-dialog", r.photo);
        ASSERT_TRUE(r.wait([&] { return r.shown("guide") && r.shown("canvas"); }))
            << "no checklist over the picture: " << r.editor().tabs.size() << " tabs, guide "
            << (shell::home::guide_progress().running() ? "running" : "not running");
        for (const shell::GuideStep& step : guide.steps) {
            SCOPED_TRACE(step.name);
            if (step.name == "open") {
                EXPECT_TRUE(r.wait([&] { return r.ticked("open"); }));
                continue;
            }
            ASSERT_FALSE(r.ticked(step.name)) << "done before its work";
            QWidget* row = r.shown(QString::fromStdString("guide-step-" + step.name));
            ASSERT_TRUE(row) << "no row for the step";
            QTest::mouseClick(row, Qt::LeftButton);
            ASSERT_TRUE(work.contains(step.name)) << "no work known for the step";
            work.at(step.name)(r);
            EXPECT_TRUE(r.wait([&] { return r.ticked(step.name); })) << "the step did not tick";
            // No refusal on the way: a sticky notice carries the alert icon.
            if (QLabel* alert = r.shown<QLabel>("toast-alert")) {
                QLabel* text = r.shown<QLabel>("toast-text");
                ADD_FAILURE() << "refused: " << (text ? text->text().toStdString() : "?");
                (void)alert;
            }
        }
        EXPECT_TRUE(r.wait([&] { return r.shown("guide-done") != nullptr; }))
            << "no Done button after the last step";
    }
}

}  // namespace
}  // namespace guide_roads_test
}  // namespace corvel_app::editor::qt
