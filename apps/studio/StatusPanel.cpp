/*
 * Lays out a strip of fixed height with one line of status text at the left and a progress bar,
 * hidden at first, at the right.
 */
#include "apps/studio/StatusPanel.h"

#include <QHBoxLayout>

namespace {
// The progress dialog's own height, so that it fits the panel as designed.
constexpr int kPanelHeight = 54;
}  // namespace

StatusPanel::StatusPanel(QWidget* parent)
    : QWidget(parent), status(new QLabel(this)), progressBar(new QProgressBar(this)) {
    setObjectName(QStringLiteral("StatusPanel"));
    setFixedHeight(kPanelHeight);
    status->setObjectName(QStringLiteral("statusText"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 4, 8, 4);
    layout->addWidget(status);
    layout->addStretch(1);
    layout->addWidget(progressBar);
    progressBar->hide();
}

// Empty parts leave no gap. With 24 fps, file "a.bin" and failure "no data" the text is "24.0 fps
// a.bin: import failed: no data".
void StatusPanel::SetStatus(std::optional<double> fps, const QString& file,
                            const QString& failure, const QString& note) {
    QString text = fps ? QStringLiteral("%1 fps").arg(*fps, 0, 'f', 1) : QString();
    if (!file.isEmpty()) text += (text.isEmpty() ? QString() : QStringLiteral("    ")) + file;
    if (!failure.isEmpty()) text += QStringLiteral(": import failed: ") + failure;
    if (!note.isEmpty()) text += (text.isEmpty() ? QString() : QStringLiteral("    ")) + note;
    // An unchanged text is not set again, which spares the label needless work on frequent calls.
    if (text != status->text()) status->setText(text);
}
