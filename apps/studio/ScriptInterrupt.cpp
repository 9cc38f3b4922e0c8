#include "apps/studio/ScriptInterrupt.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>

#include "apps/studio/UserInput.h"

#ifdef KORVANE_STUDIO_SCRIPT
#include "host/script/Interrupt.h"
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
