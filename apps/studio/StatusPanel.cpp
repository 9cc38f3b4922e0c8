#include "apps/studio/StatusPanel.h"

#include <QHBoxLayout>

namespace {
// The progress dialog's own height, so that it fits the panel as designed.
constexpr int kPanelHeight = 54;
}  // namespace

StatusPanel::StatusPanel(QWidget* parent) : QWidget(parent), progressBar(new QProgressBar(this)) {
    setObjectName(QStringLiteral("StatusPanel"));
    setFixedHeight(kPanelHeight);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 4, 8, 4);
    layout->addStretch(1);
    layout->addWidget(progressBar);
    progressBar->hide();
}
