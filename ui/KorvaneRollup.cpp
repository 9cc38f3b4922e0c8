/*
 * Supplies what the rollups share: the owner lookup, the label style, the link registration, and
 * tooltips that follow one setting. A refresh stores that setting in the owner first and then asks
 * Tooltip for each text.
 */
#include "ui/KorvaneRollup.h"

#include "host/ColorManager.h"
#include "host/Interface.h"
#include "host/qt/HostLook.h"
#include "api/IKorvanePanel.h"
#include "api/ParamIds.h"
#include "resources/ResourceStrings.h"
#include "ui/UIStyle.h"

namespace {
constexpr int kRedrawFlag = 8;
constexpr int kStatusColor = 58;
}  // namespace

QString ResourceText(int stringId) { return QString::fromStdWString(GetStringObject(stringId)); }

KorvaneRollup::KorvaneRollup(IParamBlock2& block, QWidget* parent)
    : QMaxParamBlockWidget(parent), paramBlock(&block), owner(dynamic_cast<IKorvanePanel*>(block.GetOwner())) {
    const QColor c = MaxSDK::FromColorRef(GetColorManager()->GetColor(kStatusColor, 0));
    labelStyle = QString::asprintf("QLabel {color: rgb(%d, %d, %d) }", c.red(), c.green(), c.blue());
    // The base-class pointer is the key of the registration, and the destructor passes the same
    // cast to remove it.
    RegisterRollupLink(static_cast<MaxSDK::QMaxParamBlockWidget*>(this), this);
}

KorvaneRollup::~KorvaneRollup() { UnregisterRollupLink(static_cast<MaxSDK::QMaxParamBlockWidget*>(this)); }

void KorvaneRollup::Restyle() { ApplyUIStyle(this); }

void KorvaneRollup::RedrawViews(TimeValue t) { GetCOREInterface()->RedrawViews(t, kRedrawFlag); }

// Uses owner unchecked, so callers test it first.
void KorvaneRollup::StoreTooltipSetting() { owner->SetTooltipsShown(paramBlock->GetInt(kParamShowTooltips, 0) != 0); }

QString KorvaneRollup::Tooltip(int stringId) const {
    // An empty string removes a widget's tooltip in Qt, so switching tooltips off also clears
    // those already set.
    return owner && owner->TooltipsShown() ? ResourceText(stringId) : QString();
}
