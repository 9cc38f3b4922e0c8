#pragma once
// A rollup of a parameter map. The host binds each descendant widget whose object name is the
// internal name of a parameter of the block (check boxes by check state, spin boxes by value,
// combo boxes by item data, a button group by button id) and keeps widget and block in step both
// ways; it calls UpdateParameterUI after every change of a parameter and UpdateUI when the whole
// map is to be refreshed. Push buttons and texts are left to the rollup. Main thread only.
#include <QWidget>
#include <memory>

#include "host/ParamBlock2.h"

namespace MaxSDK {

class ParamMapBinding;

class QMaxParamBlockWidget : public QWidget {
    Q_OBJECT
public:
    explicit QMaxParamBlockWidget(QWidget* parent = nullptr);
    ~QMaxParamBlockWidget() override;

    // The host's three operations, in their slot order.
    virtual void SetParamBlock(ReferenceMaker* owner, IParamBlock2* paramBlock) = 0;
    virtual void UpdateUI(TimeValue t) = 0;
    virtual void UpdateParameterUI(TimeValue t, ParamID paramId, int tabIndex) = 0;

    // Host side: binds the widgets of this rollup to block (replacing an earlier binding), shows
    // the block's values and keeps both in step until the rollup or the block goes away.
    void BindParamBlock(IParamBlock2& block, MapID mapId);
    // The bound block and map, or none / -1 before BindParamBlock.
    IParamBlock2* BoundParamBlock() const;
    MapID BoundMapId() const;
    // Shows the block's current values in every bound widget, then UpdateUI(t).
    void RefreshFromParamBlock(TimeValue t);

private:
    std::unique_ptr<ParamMapBinding> binding;
};

}  // namespace MaxSDK
