#pragma once
// The main window's status panel, of class "StatusPanel": a status line (the playback rate and
// the file shown) and the host's own progress bar, hidden while the host shows no progress.
// Plug-in dialogs lie over it.
#include <QLabel>
#include <QProgressBar>
#include <QWidget>
#include <optional>

class StatusPanel : public QWidget {
    Q_OBJECT
public:
    explicit StatusPanel(QWidget* parent = nullptr);

    QProgressBar* ProgressBar() const { return progressBar; }
    // Frames per second while playing (none: not playing), the file shown (may be empty), why it
    // failed to import (empty when it did not) and a note on it (such as its reload).
    void SetStatus(std::optional<double> fps, const QString& file, const QString& failure = {},
                   const QString& note = {});
    QString StatusText() const { return status->text(); }

private:
    QLabel* status;
    QProgressBar* progressBar;
};
