#pragma once
// The main window's status panel, of class "StatusPanel": it holds the host's own progress bar,
// hidden while the host shows no progress. Plug-in dialogs lie over it.
#include <QProgressBar>
#include <QWidget>

class StatusPanel : public QWidget {
    Q_OBJECT
public:
    explicit StatusPanel(QWidget* parent = nullptr);

    QProgressBar* ProgressBar() const { return progressBar; }

private:
    QProgressBar* progressBar;
};
