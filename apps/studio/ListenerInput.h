#pragma once
// The listener's input line: Return hands the line over, Up and Down recall the lines handed
// over before (Down past the newest gives an empty line), a pasted block of several lines is
// handed over line by line as if typed. Main thread only.
#include <QLineEdit>
#include <QStringList>

class ListenerInput : public QLineEdit {
    Q_OBJECT
public:
    explicit ListenerInput(QWidget* parent = nullptr);

    const QStringList& History() const { return history; }

Q_SIGNALS:
    void LineEntered(const QString& line);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void PasteLines();
    void Enter(const QString& line);
    void Recall(int step);

    QStringList history;
    int recalled = 0;  // history.size() while no earlier line is shown
};
