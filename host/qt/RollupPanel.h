#pragma once
// The command panel's rollups for the object being edited: BeginEditParams asks the class
// descriptor for one Qt rollup per parameter map of every auto-UI block of the object, binds it
// to its block and stacks it under a title bar that collapses it. Main thread only.
#include <QWidget>
#include <vector>

#include "host/EditPanel.h"
#include "host/ParamBlock2.h"

class QVBoxLayout;
class QToolButton;

namespace MaxSDK {

class RollupPanel : public QWidget, public IEditPanel {
    Q_OBJECT
public:
    explicit RollupPanel(QWidget* parent = nullptr);
    ~RollupPanel() override;

    void BeginEditParams(ClassDesc2& cd, ReferenceTarget& obj) override;
    void EndEditParams(ClassDesc2& cd, ReferenceTarget& obj) override;
    QMaxParamBlockWidget* GetMapWidget(IParamBlock2& block, int mapId) override;
    // Refreshes every open rollup of blocks of desc at the current time.
    void InvalidateUI(ParamBlockDesc2& desc) override;

    // Number of open rollups, and their titles in panel order (for the studio and tests).
    int RollupCount() const { return static_cast<int>(rollups.size()); }
    QString RollupTitle(int i) const;

private:
    struct Rollup {
        QWidget* frame;
        QToolButton* titleBar;
        QMaxParamBlockWidget* widget;
        IParamBlock2* block;
        int mapId;
    };
    void CloseAll();

    QVBoxLayout* stack;
    std::vector<Rollup> rollups;
};

}  // namespace MaxSDK
