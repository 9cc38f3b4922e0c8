// korvane-studio: the desktop host. Loads the plug-ins beside the program, shows the main window,
// opens the file given and runs the script given; with --screenshot it then renders one frame of
// the window into a PNG file and exits.
#include <QApplication>
#include <QCommandLineParser>
#include <QFileInfo>
#include <cstdio>
#include <cstring>
#include <optional>

#include "apps/studio/MainWindow.h"
#include "apps/studio/ProgressCtrl.h"
#include "apps/studio/StudioServices.h"
#include "apps/studio/Viewport.h"
#include "host/Interface.h"
#include "host/PluginLoader.h"
#include "host/qt/HostLook.h"
#ifdef KORVANE_STUDIO_SCRIPT
#include "host/script/scene/ScriptEngine.h"
#endif

namespace {

struct Options {
    QString screenshot;  // empty: interactive
    QString file;
    QString script;  // empty: none
    int frame = -1;
};

// The studio's options, declared once for both passes over the arguments.
struct Parser {
    QCommandLineParser parser;
    const QCommandLineOption screenshot{
        QStringLiteral("screenshot"),
        QStringLiteral("Render one frame of the window into OUT.png and exit."),
        QStringLiteral("OUT.png")};
    const QCommandLineOption frame{QStringLiteral("frame"), QStringLiteral("The frame to show."),
                                   QStringLiteral("N")};
    const QCommandLineOption script{
        QStringLiteral("script"),
        QStringLiteral("Run a script after the scene or file is opened (before "
                       "the screenshot); its output also goes to stdout."),
        QStringLiteral("FILE.ms")};

    Parser() {
        parser.setApplicationDescription(QStringLiteral("The Korvane desktop host"));
        parser.addHelpOption();
        parser.addOption(screenshot);
        parser.addOption(frame);
        parser.addOption(script);
        parser.addPositionalArgument(
            QStringLiteral("FILE"),
            QStringLiteral("A scene file to open, or a mesh file or sequence to link."),
            QStringLiteral("[SCENE|FILE]"));
    }
};

Options ParseOptions(const QApplication& app) {
    Parser p;
    p.parser.process(app);
    Options options;
    options.screenshot = p.parser.value(p.screenshot);
    if (!p.parser.positionalArguments().isEmpty())
        options.file = QFileInfo(p.parser.positionalArguments().first()).absoluteFilePath();
    if (p.parser.isSet(p.frame)) options.frame = p.parser.value(p.frame).toInt();
    if (p.parser.isSet(p.script))
        options.script = QFileInfo(p.parser.value(p.script)).absoluteFilePath();
    return options;
}

// What needs no display is answered before the application connects to one: the help, and the
// lack of a display (where Qt would abort). An exit code, or none to go on.
std::optional<int> AnswerWithoutDisplay(int argc, char* argv[]) {
    {
        QCoreApplication probe(argc, argv);
        Parser p;
        // Qt's own options (-platform, -display) are unknown here: then only the second pass
        // judges the arguments.
        if (p.parser.parse(QCoreApplication::arguments()) &&
            p.parser.isSet(QStringLiteral("help"))) {
            std::fputs(qPrintable(p.parser.helpText()), stdout);
            return 0;
        }
    }
    const auto set = [](const char* name) { return !qEnvironmentVariableIsEmpty(name); };
    bool platformArgument = false;
    for (int i = 1; i < argc; ++i)
        for (const char* qtOption : {"-platform", "--platform", "-display", "--display"})
            if (std::strcmp(argv[i], qtOption) == 0) platformArgument = true;
    if (!set("DISPLAY") && !set("WAYLAND_DISPLAY") && !set("QT_QPA_PLATFORM") &&
        !platformArgument) {
        std::fputs(
            "korvane-studio: no display (DISPLAY is not set); on a machine without one, run "
            "it under xvfb-run -a\n",
            stderr);
        return 1;
    }
    return std::nullopt;
}

int Run(const Options& options, PluginLoader& plugins) {
    MainWindow window;
    InstallStudioServices(&window, window.ListenerPane(), [&window] { window.SceneChanged(); });
#ifdef KORVANE_STUDIO_SCRIPT
    mxs::InstallScriptEngine();
#endif
    // No one answers a box in a screenshot run: it is printed, and the run fails.
    if (!options.screenshot.isEmpty()) PrintMessageBoxes();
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

    int result = scriptOk && MessageBoxesPrinted() == 0 ? 0 : 1;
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
    if (const std::optional<int> code = AnswerWithoutDisplay(argc, argv)) return *code;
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
