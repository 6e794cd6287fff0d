#pragma once
// One QApplication per test process, on the offscreen platform.
#include <QApplication>
#include <cstdlib>

namespace test_support {

inline QApplication& qt_app() {
    static int argc = 1;
    static char name[] = "lumara-test";
    static char* argv[] = {name, nullptr};
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

}  // namespace test_support
