#include "ui/IconParams.h"

#include "object/Korvane.h"
#include "ui_IconParams.h"

IconParams::IconParams(IParamBlock2& block, QWidget* parent)
    : KorvaneRollup(block, parent), ui(std::make_unique<Ui::IconParams>()) {
    ui->setupUi(this);
    ui->iconSize->setResetValue(20.0);
}

IconParams::~IconParams() = default;

void IconParams::UpdateUI(TimeValue) {
    if (!owner) return;
    setEnabled(owner->FindNode() != nullptr);
    ui->iconSize->setAccelerated(false);
    RefreshTooltips();
}

void IconParams::UpdateParameterUI(TimeValue t, ParamID, int) {
    if (owner) RedrawViews(t);
}

void IconParams::RefreshTooltips() {
    if (!owner) return;
    StoreTooltipSetting();
    const std::pair<QWidget*, int> tips[] = {
        {ui->showIcon, 210},       {ui->iconSize, 211},    {ui->iconShowText, 215},
        {ui->iconShowTripod, 212}, {ui->iconShowORT, 213}, {ui->iconShowSeqNum, 214},
    };
    for (const auto& [widget, id] : tips) widget->setToolTip(Tooltip(id));
}
