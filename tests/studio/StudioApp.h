#pragma once
// The one QApplication of the test program, created on first use.
#include <QApplication>

inline QApplication& StudioApp() {
    static int argc = 1;
    static char name[] = "studio_tests";
    static char* argv[] = {name, nullptr};
    static QApplication app(argc, argv);
    return app;
}
