#pragma once
// The one QApplication of a benchmark that makes widgets: made on first use, on the offscreen
// platform unless QT_QPA_PLATFORM names another, and never destroyed, so widgets a benchmark
// keeps in static state never outlive it.
#include <cstdlib>
#include <string>

#include <QApplication>

namespace bench_support {

// `name` is the program name Qt is given (argv[0]); only the first call's counts.
inline QApplication& qt_app(const char* name) {
    static std::string program = name;
    static int argc = 1;
    static char* argv[] = {program.data(), nullptr};
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

}  // namespace bench_support
