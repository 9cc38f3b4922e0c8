#pragma once
// The playback rollup (map 3, "Playback"): playback type and its fields, snapping, the
// out-of-range type and whether sub-frame interpolation works.
#include <memory>

#include "ui/KorvaneRollup.h"

namespace Ui {
class PlaybackParams;
}

class PlaybackParams : public KorvaneRollup, public PlaybackRollupLink {
    Q_OBJECT
public:
    explicit PlaybackParams(IParamBlock2& block, QWidget* parent = nullptr);
    ~PlaybackParams() override;

    void UpdateUI(TimeValue t) override;
    void UpdateParameterUI(TimeValue t, ParamID paramId, int tabIndex) override;
    void RefreshTooltips() override;
    void ShowPlaybackType(int type) override;
    void SetPlaybackResetValues() override;
    void UpdateInterpolationStatus() override;
    void FillPlaybackTypeList();

    Ui::PlaybackParams* Form() const { return ui.get(); }

private:
    std::unique_ptr<Ui::PlaybackParams> ui;
};
