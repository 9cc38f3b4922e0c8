// korvane-studio: the desktop host. Loads the plug-ins beside the program, shows the main window,
// opens the file given and runs the script given; with --screenshot it then renders one frame of
// the window into a PNG file and exits.
#include <QApplication>
#include <QCommandLineParser>
#include <QFileInfo>
#include <cstdio>

#include "apps/studio/MainWindow.h"
#include "apps/studio/ProgressCtrl.h"
#include "apps/studio/StudioServices.h"
#include "apps/studio/Viewport.h"
#include "host/Interface.h"
#include "host/PluginLoader.h"
#include "host/qt/HostLook.h"
#ifdef KORVANE_STUDIO_SCRIPT
#include "host/script/ScriptEngine.h"
#endif

namespace {

struct Options {
    QString screenshot;  // empty: interactive
    QString file;
    QString script;  // empty: none
    int frame = -1;
};

Options ParseOptions(const QApplication& app) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("The Korvane desktop host"));
    parser.addHelpOption();
    const QCommandLineOption screenshot(
        QStringLiteral("screenshot"),
        QStringLiteral("Render one frame of the window into OUT.png and exit."),
        QStringLiteral("OUT.png"));
    const QCommandLineOption frame(QStringLiteral("frame"), QStringLiteral("The frame to show."),
                                   QStringLiteral("N"));
    const QCommandLineOption script(
        QStringLiteral("script"),
        QStringLiteral("Run a script after the scene or file is opened (before "
                       "the screenshot); its output also goes to stdout."),
        QStringLiteral("FILE.ms"));
    parser.addOption(screenshot);
    parser.addOption(frame);
    parser.addOption(script);
    parser.addPositionalArgument(
        QStringLiteral("FILE"),
        QStringLiteral("A scene file to open, or a mesh file or sequence to link."),
        QStringLiteral("[SCENE|FILE]"));
    parser.process(app);
    Options options;
    options.screenshot = parser.value(screenshot);
    if (!parser.positionalArguments().isEmpty())
        options.file = QFileInfo(parser.positionalArguments().first()).absoluteFilePath();
    if (parser.isSet(frame)) options.frame = parser.value(frame).toInt();
    if (parser.isSet(script)) options.script = QFileInfo(parser.value(script)).absoluteFilePath();
    return options;
}

int Run(const Options& options, PluginLoader& plugins) {
    MainWindow window;
    InstallStudioServices(&window, window.ListenerPane(), [&window] { window.SceneChanged(); });
#ifdef KORVANE_STUDIO_SCRIPT
    mxs::InstallScriptEngine();
#endif
    plugins.LoadFolder(PluginFolder());
    PrintLoadFailures(plugins, "korvane-studio");

    window.show();
    // Laid out (the viewport's size frames the file) before anything heavy is drawn.
    QApplication::processEvents();
    if (!options.file.isEmpty()) {
        const bool opened = IsSceneFile(options.file)
                                ? window.OpenScene(options.file)
                                : window.CreateLinkedObject(options.file) != nullptr;
        if (!opened)
            std::fprintf(stderr, "korvane-studio: cannot open %s\n", qPrintable(options.file));
    }
    if (options.frame >= 0) window.SetFrame(options.frame);
    // A failed script still leaves its picture; the exit code tells.
    const bool scriptOk = options.script.isEmpty() || window.RunScriptFile(options.script);

    int result = scriptOk ? 0 : 1;
    if (options.screenshot.isEmpty()) {
        result = QApplication::exec();
    } else {
        // The listener's text, without a paint: the grab draws the one frame the picture needs.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
        if (!window.grab().save(options.screenshot)) {
            std::fprintf(stderr, "korvane-studio: cannot write %s\n",
                         qPrintable(options.screenshot));
            result = 1;
        }
    }
    window.Select(nullptr);
    GetCOREInterface()->GetScene().Reset();
    ResetStudioServices();
    return result;
}

}  // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("korvane-studio"));
    MaxSDK::ApplyHostLook();
    const Options options = ParseOptions(app);

    // The plug-in registers the progress bar's class name; the widget behind it is the studio's.
    RegisterProgressCtrlWidget();
    // The plug-ins outlive the window and the scene, whose objects are theirs.
    PluginLoader plugins;
    return Run(options, plugins);
}
