#pragma once
// The main window's status panel, of class "StatusPanel": a status line and the host's own
// progress bar, hidden while the host shows no progress. Plug-in dialogs lie over it.
#include <QLabel>
#include <QProgressBar>
#include <QWidget>

class StatusPanel : public QWidget {
    Q_OBJECT
public:
    explicit StatusPanel(QWidget* parent = nullptr);

    QLabel* Text() const { return text; }
    QProgressBar* ProgressBar() const { return progressBar; }

private:
    QLabel* text;
    QProgressBar* progressBar;
};
