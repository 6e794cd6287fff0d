// Where the end of a download is told on Qt: in the window the user started it from — a
// settings window gets a toast of its own, the editor's window shows the application's toast —
// and in the editor's window once the other has closed. The download runs for real against a
// models server nobody answers, as with no network.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QTest>
#include <memory>

#include "l10n/l10n.h"
#include "models/catalogue.h"
#include "models/store/qt/ml_host.h"
#include "models/store/store.h"
#include "shell/qt/main_window.h"
#include "support/temp_folder.h"
#include "support/widgets_test_app.h"
#include "ui/components/toast_view.h"

namespace {

namespace mq = models::store::qt;

// The toast text a window shows, or none when its layers show nothing.
std::optional<std::string> shown_toast(QWidget* window) {
    for (auto* layer : window->findChildren<QWidget*>("toast-layer")) {
        if (!layer->isVisible()) continue;
        auto* text = layer->findChild<QLabel*>("toast-text");
        if (text) return text->text().toStdString();
    }
    return std::nullopt;
}

struct Rig {
    test_support::TempFolder dir{"lumara-ml-qt"};
    models::ModelCatalogue catalogue;
    std::unique_ptr<shell::qt::MainWindow> editor;
    std::unique_ptr<QWidget> settings;

    Rig() {
        test_app();
        l10n::set_ui_language(0);
        models::store::reset_model_store_for_tests();
        ui::components::dismiss_toast();
        models::Model subject;
        subject.id = "subject";
        subject.name = "net";
        subject.version = "1";
        models::ModelFile file;
        file.name = "net.onnx";
        file.size = 3;
        file.sha256 = std::string(64, '0');
        subject.files = {file};
        catalogue.models = {subject};
        // Nothing listens on this port of this computer: the connection is refused at once.
        catalogue.base_url = "https://127.0.0.1:9/m";
        mq::install_qt_ml_host();
        models::store::MlHost host = models::store::ml_host();
        host.catalogue = &catalogue;
        host.models_folder = [this] { return std::optional<std::filesystem::path>(dir.path); };
        host.user_agent = "Lumara/1.2.1 models";
        models::store::set_ml_host(std::move(host));
        editor = std::make_unique<shell::qt::MainWindow>("Orvane Lumara");
        editor->show();
        settings = std::make_unique<QWidget>();
        settings->setObjectName("settings-window");
        settings->resize(760, 540);
        settings->show();
    }
    ~Rig() {
        settings.reset();
        editor.reset();
        models::store::reset_model_store_for_tests();
        models::store::set_ml_host({});
        ui::components::dismiss_toast();
    }
    // Runs the event loop until the download has ended; false after 20 s.
    bool until_ended() {
        for (int i = 0; i < 2000; ++i) {
            QApplication::processEvents(QEventLoop::AllEvents, 10);
            const models::store::ModelStore* s = models::store::find_model_store();
            if (s && !s->is_downloading("subject")) {
                for (int j = 0; j < 5; ++j) QApplication::processEvents();
                return true;
            }
            QTest::qWait(10);
        }
        return false;
    }
};

bool is_failure_toast(const std::optional<std::string>& text) {
    return text && text->starts_with("The download did not finish: ") &&
           text->size() > std::string("The download did not finish: ").size();
}

TEST(DownloadToast, TheFailureShowsInTheWindowTheDownloadWasStartedFrom) {
    {
        Rig r;
        models::store::start_model_download("subject", mq::window_ref(r.settings.get()));
        ASSERT_TRUE(r.until_ended());
        EXPECT_TRUE(is_failure_toast(shown_toast(r.settings.get())))
            << shown_toast(r.settings.get()).value_or("<none>");
        EXPECT_EQ(shown_toast(r.editor.get()), std::nullopt);
        // Its close button closes it there, and only there.
        auto* layer = r.settings->findChild<QWidget*>("toast-layer");
        ASSERT_NE(layer, nullptr);
        QTest::mouseClick(layer->findChild<QWidget*>("toast-close"), Qt::LeftButton);
        EXPECT_EQ(shown_toast(r.settings.get()), std::nullopt);
    }
    {
        Rig r;
        models::store::start_model_download("subject", mq::window_ref(r.editor.get()));
        ASSERT_TRUE(r.until_ended());
        EXPECT_TRUE(is_failure_toast(shown_toast(r.editor.get())));
        EXPECT_EQ(shown_toast(r.settings.get()), std::nullopt);
    }
    {
        // The settings window closed while the download ran: the editor's window tells it.
        Rig r;
        models::store::start_model_download("subject", mq::window_ref(r.settings.get()));
        r.settings.reset();
        ASSERT_TRUE(r.until_ended());
        EXPECT_TRUE(is_failure_toast(shown_toast(r.editor.get())));
    }
}

}  // namespace
