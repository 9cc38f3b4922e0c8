/*
 * Turns key presses in a one-line edit into whole lines, announces each through LineEntered and
 * keeps them for recall. Return and a multi-line paste both end in Enter, which stores the line
 * and resets the position that Up and Down move through Recall. Other keys keep the line edit's
 * own behaviour.
 */
#include "apps/studio/ListenerInput.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <algorithm>

ListenerInput::ListenerInput(QWidget* parent) : QLineEdit(parent) {
    setObjectName(QStringLiteral("listenerInput"));
    setPlaceholderText(QStringLiteral("script"));
}

// Blank lines and a repeat of the newest line are not stored, but they are still emitted.
void ListenerInput::Enter(const QString& line) {
    if (!line.trimmed().isEmpty() && (history.isEmpty() || history.back() != line))
        history.append(line);
    recalled = static_cast<int>(history.size());
    Q_EMIT LineEntered(line);
}

void ListenerInput::Recall(int step) {
    // With three lines stored, Up from 3 shows history[2], and Down from 2 gives 3, the empty
    // line. At either end nothing changes, so text being typed survives a Down.
    const int next = std::clamp(recalled + step, 0, static_cast<int>(history.size()));
    if (next == recalled) return;
    recalled = next;
    setText(recalled < history.size() ? history[recalled] : QString());
}

void ListenerInput::PasteLines() {
    QString text = QGuiApplication::clipboard()->text();
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QStringList lines = text.split(QLatin1Char('\n'));
    if (lines.size() == 1) {
        insert(text);
        return;
    }
    // The first line completes what is typed; a last line without its line end stays to edit.
    lines[0] = this->text().left(cursorPosition()) + lines[0];
    const QString rest = lines.takeLast();
    clear();
    for (const QString& line : lines) Enter(line);
    setText(rest);
}

void ListenerInput::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::Paste)) {
        PasteLines();
        return;
    }
    switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter: {
            const QString line = text();
            clear();
            Enter(line);
            return;
        }
        case Qt::Key_Up:
            Recall(-1);
            return;
        case Qt::Key_Down:
            Recall(+1);
            return;
        default:
            QLineEdit::keyPressEvent(event);
    }
}
