/*
 * Lets a running script be stopped with Escape although it holds the main thread. The outermost
 * ScriptInterrupt hands the interpreter an interrupter; its periodic question pumps events through
 * a filter that notes Escape and swallows other input.
 */
#include "apps/studio/ScriptInterrupt.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>

#include "apps/studio/UserInput.h"
#include "platform/Interrupter.h"

#ifdef KORVANE_STUDIO_SCRIPT
#include "host/script/scene/ScriptEngine.h"
#endif

namespace {

constexpr int kEventsEveryMs = 50;

class EscapeFilter : public QObject {
public:
    bool escaped = false;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::KeyPress &&
            static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape)
            escaped = true;
        return IsUserInput(event->type());
    }
};

// Asked by the evaluator every few thousand steps: lets the window system's events through every
// kEventsEveryMs, and is interrupted from an Escape among them on.
class EscapeInterrupter : public platform::Interrupter {
public:
    EscapeInterrupter() { sinceEvents.start(); }
    bool WasInterrupted() override {
        // Once escaped, the answer stays true and no more events are pumped.
        if (escaped || sinceEvents.elapsed() < kEventsEveryMs) return escaped;
        qApp->installEventFilter(&filter);
        QApplication::processEvents();
        qApp->removeEventFilter(&filter);
        // Restarted after the pump, so time spent handling events does not count towards the next
        // 50 ms.
        sinceEvents.restart();
        escaped = filter.escaped;
        return escaped;
    }

private:
    EscapeFilter filter;
    QElapsedTimer sinceEvents;
    bool escaped = false;
};

int depth = 0;  // scripts run by scripts share the outermost check
EscapeInterrupter* interrupter = nullptr;

}  // namespace

ScriptInterrupt::ScriptInterrupt() {
    // A nested guard only raises the depth, so an Escape stops the inner and outer script
    // together.
    if (depth++ > 0) return;
    interrupter = new EscapeInterrupter;
#ifdef KORVANE_STUDIO_SCRIPT
    mxs::GetInterpreter().SetInterrupter(interrupter);
#endif
}

ScriptInterrupt::~ScriptInterrupt() {
    if (--depth > 0) return;
#ifdef KORVANE_STUDIO_SCRIPT
    // The interpreter lets go of the interrupter before it is deleted, so it never holds a
    // dangling pointer.
    mxs::GetInterpreter().SetInterrupter(nullptr);
#endif
    delete interrupter;
    interrupter = nullptr;
}

bool ScriptRunning() {
    return depth > 0;
}
