/*
 * Shows a fixed warning whose wording is chosen once, when the rollup is built, by whether the
 * command panel is in create mode; it has no refresh of its own.
 */
#include "ui/NoImporterParams.h"

#include "host/Interface.h"
#include "ui_NoImporterParams.h"
#include "resources/StringIds.h"

NoImporterParams::NoImporterParams(IParamBlock2& block, QWidget* parent)
    : KorvaneRollup(block, parent), ui(std::make_unique<Ui::NoImporterParams>()) {
    ui->setupUi(this);
    ui->noImporterMsg_ad->setStyleSheet(labelStyle);
    const bool creating = GetCOREInterface()->GetCommandPanelTaskMode() == TASK_MODE_CREATE;
    ui->noImporterMsg_ad->setText(ResourceText(creating ? kStrNoImportersCreation : kStrNoImporters));
}

NoImporterParams::~NoImporterParams() = default;
