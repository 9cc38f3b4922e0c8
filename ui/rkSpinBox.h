#pragma once
// The maker's whole-number spin box: the host's, with its own drag stepping (one step per four
// pixels at 100 % scale, the cursor wrapping at the screen's edges), right click, coarse steps
// with Ctrl and fine ones with Alt on keys and wheel. Main thread only.
#include "host/qt/QmaxSpinBox.h"
#include "ui/SpinBoxBehaviour.h"

namespace rkMax {

class rkSpinBox : public SpinBoxBehaviour<MaxSDK::QmaxSpinBox, int> {
    Q_OBJECT
public:
    explicit rkSpinBox(QWidget* parent = nullptr);

    void stepBy(int steps) override;

protected:
    int DragSteps(double pixels) const override;
    void RightClicked(QMouseEvent* event) override;
};

}  // namespace rkMax
