#pragma once
// The one QApplication of a widget test binary, offscreen whatever the environment says.
#include <QApplication>
#include <cstdlib>

#include "ui/components/focus_ring.h"

inline QApplication& test_app() {
    static int argc = 1;
    static char name[] = "widgets-test";
    static char* argv[] = {name, nullptr};
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static QApplication* a = [] {
        auto* app = new QApplication(argc, argv);
        ui::components::track_input_kind();
        return app;
    }();
    return *a;
}
