#pragma once
// The one QApplication of the test program, created on first use. It is never destroyed: at the
// exit of the program Qt's clean-up would run after parts of Qt it calls are gone (and crash
// on the icons a message box loaded).
#include <QApplication>

inline QApplication& StudioApp() {
    static int argc = 1;
    static char name[] = "studio_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}
