#pragma once
// The one QApplication of a widget test binary, offscreen whatever the environment says.
#include <unistd.h>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QSize>
#include <cstdlib>
#include <string>

#include "ui/components/focus_ring.h"

// `screen`, when given, is the size of the offscreen screen (its own is 800×800), for tests of
// windows as large as people use; the first call makes the application, so a binary that needs
// a size asks for it in every call.
inline QApplication& test_app(QSize screen = {}) {
    static int argc = 1;
    static char name[] = "widgets-test";
    static std::string platform;
    static char* argv[] = {name, nullptr, nullptr, nullptr};
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static QApplication* a = [&] {
        if (screen.isValid()) {
            // The offscreen platform reads its screens from a file named on the command line,
            // which wins over the environment's platform.
            const QString config = QDir::temp().filePath(
                QStringLiteral("widgets-test-screen-%1.json").arg(qint64(::getpid())));
            QFile f(config);
            if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
                f.write(QStringLiteral("{\"screens\": [{\"name\": \"test\", \"x\": 0, \"y\": 0, "
                                       "\"width\": %1, \"height\": %2, \"logicalDpi\": 96, "
                                       "\"dpr\": 1}]}")
                            .arg(screen.width())
                            .arg(screen.height())
                            .toUtf8());
            f.close();
            platform = "offscreen:configfile=" + config.toStdString();
            static char flag[] = "-platform";
            argv[1] = flag;
            argv[2] = platform.data();
            argc = 3;
        }
        auto* app = new QApplication(argc, argv);
        if (screen.isValid()) QFile::remove(QString::fromStdString(platform).section('=', 1));
        ui::components::track_input_kind();
        return app;
    }();
    return *a;
}
