#pragma once
// The base of the object's rollups: the parameter block, its Korvane owner (none when the block
// belongs to something else; every refresh then does nothing) and the status-label style in the
// host's colour 58. Each rollup registers itself as the object's link to it while it exists.
// Main thread only.
#include <QString>

#include "host/qt/QMaxParamBlockWidget.h"
#include "api/RollupLinks.h"

class IKorvanePanel;

class KorvaneRollup : public MaxSDK::QMaxParamBlockWidget, public virtual RollupLink {
    Q_OBJECT
public:
    explicit KorvaneRollup(IParamBlock2& block, QWidget* parent = nullptr);
    ~KorvaneRollup() override;

    void SetParamBlock(ReferenceMaker* owner, IParamBlock2* paramBlock) override {}
    void UpdateUI(TimeValue t) override {}
    void UpdateParameterUI(TimeValue t, ParamID paramId, int tabIndex) override {}
    void RefreshTooltips() override {}
    void Restyle() override;

protected:
    // Redraws the viewports at t.
    static void RedrawViews(TimeValue t);
    // Stores showTooltips into the owner's panel preference; the tooltip of id, or empty when off.
    void StoreTooltipSetting();
    QString Tooltip(int stringId) const;

    IParamBlock2* paramBlock;
    IKorvanePanel* owner;
    QString labelStyle;
};

// A resource string as Qt text.
QString ResourceText(int stringId);
