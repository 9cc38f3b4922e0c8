#pragma once
// The icon rollup (map 4, "Viewport Icon"): what the object's viewport icon shows.
#include <memory>

#include "ui/KorvaneRollup.h"

namespace Ui {
class IconParams;
}

class IconParams : public KorvaneRollup {
    Q_OBJECT
public:
    explicit IconParams(IParamBlock2& block, QWidget* parent = nullptr);
    ~IconParams() override;

    void UpdateUI(TimeValue t) override;
    void UpdateParameterUI(TimeValue t, ParamID paramId, int tabIndex) override;
    void RefreshTooltips() override;

    Ui::IconParams* Form() const { return ui.get(); }

private:
    std::unique_ptr<Ui::IconParams> ui;
};
