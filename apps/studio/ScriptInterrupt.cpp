#include "apps/studio/ScriptInterrupt.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>

#ifdef KORVANE_STUDIO_SCRIPT
#include "host/script/Interrupt.h"
#include "host/script/scene/ScriptEngine.h"
#endif

namespace {

constexpr int kEventsEveryMs = 50;

bool IsInput(QEvent::Type type) {
    switch (type) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::Wheel:
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
        case QEvent::Close:
            return true;
        default:
            return false;
    }
}

class EscapeFilter : public QObject {
public:
    bool escaped = false;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::KeyPress &&
            static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape)
            escaped = true;
        return IsInput(event->type());
    }
};

int depth = 0;  // scripts run by scripts share the outermost check
EscapeFilter* filter = nullptr;
QElapsedTimer sinceEvents;

}  // namespace

ScriptInterrupt::ScriptInterrupt() {
    if (depth++ > 0) return;
    filter = new EscapeFilter;
    sinceEvents.start();
#ifdef KORVANE_STUDIO_SCRIPT
    mxs::GetInterpreter().ClearStop();
    mxs::SetInterruptPoll([] {
        if (sinceEvents.elapsed() < kEventsEveryMs) return;
        qApp->installEventFilter(filter);
        QApplication::processEvents();
        qApp->removeEventFilter(filter);
        sinceEvents.restart();
        if (std::exchange(filter->escaped, false)) mxs::GetInterpreter().RequestStop();
    });
#endif
}

ScriptInterrupt::~ScriptInterrupt() {
    if (--depth > 0) return;
#ifdef KORVANE_STUDIO_SCRIPT
    mxs::SetInterruptPoll(nullptr);
    mxs::GetInterpreter().ClearStop();
#endif
    delete filter;
    filter = nullptr;
}

bool ScriptRunning() {
    return depth > 0;
}
