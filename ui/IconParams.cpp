/*
 * Drives the controls for the viewport icon. The whole rollup is enabled only while the owner has
 * a node, and a change to one of its parameters redraws the viewports.
 */
#include "ui/IconParams.h"

#include "api/IKorvanePanel.h"
#include "ui_IconParams.h"
#include "resources/StringIds.h"

IconParams::IconParams(IParamBlock2& block, QWidget* parent)
    : KorvaneRollup(block, parent), ui(std::make_unique<Ui::IconParams>()) {
    ui->setupUi(this);
    ui->iconSize->setResetValue(20.0);
}

IconParams::~IconParams() = default;

void IconParams::UpdateUI(TimeValue) {
    if (!owner) return;
    setEnabled(owner->HasNode());
    ui->iconSize->setAccelerated(false);
    RefreshTooltips();
}

// The parameter id is ignored: whatever changes here can alter the icon, so the views are redrawn
// at the given time.
void IconParams::UpdateParameterUI(TimeValue t, ParamID, int) {
    if (owner) RedrawViews(t);
}

void IconParams::RefreshTooltips() {
    if (!owner) return;
    // Goes first, because Tooltip returns texts or empty strings according to this stored setting.
    StoreTooltipSetting();
    const std::pair<QWidget*, int> tips[] = {
        {ui->showIcon, kStrTipShowIcon},       {ui->iconSize, kStrTipSize},    {ui->iconShowText, kStrTipShowText},
        {ui->iconShowTripod, kStrTipShowAxisTripod}, {ui->iconShowORT, kStrTipShowOutOfRangeTypes}, {ui->iconShowSeqNum, kStrTipShowSequenceNumber},
    };
    for (const auto& [widget, id] : tips) widget->setToolTip(Tooltip(id));
}
