#pragma once
// The one QApplication of the test program, created on first use and destroyed when the last test
// has run, before the program's static objects go: Qt's own (the icon-engine plug-ins behind the
// style's icons, which its icon cache still holds) are destroyed before a static application would
// be, and the application's end would then run code that is gone.
#include <gtest/gtest.h>

#include <QApplication>
#include <memory>

class StudioAppEnvironment : public ::testing::Environment {
public:
    QApplication& App() {
        static int argc = 1;
        static char name[] = "studio_tests";
        static char* argv[] = {name, nullptr};
        if (!app) app = std::make_unique<QApplication>(argc, argv);
        return *app;
    }
    void TearDown() override { app.reset(); }

private:
    std::unique_ptr<QApplication> app;
};

inline StudioAppEnvironment* const studioAppEnvironment =
    static_cast<StudioAppEnvironment*>(::testing::AddGlobalTestEnvironment(new StudioAppEnvironment));

inline QApplication& StudioApp() { return studioAppEnvironment->App(); }
