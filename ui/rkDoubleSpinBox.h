#pragma once
// The maker's floating-point spin box: the host's, with its own drag stepping (one step per two
// pixels at 100 % scale, the cursor wrapping at the screen's edges), right click, coarse steps
// with Ctrl and fine ones with Alt on keys and wheel. Main thread only.
#include <memory>

#include "host/qt/QmaxSpinBox.h"
#include "ui/SpinDrag.h"

namespace rkMax {

class rkDoubleSpinBox : public MaxSDK::QmaxDoubleSpinBox {
    Q_OBJECT
public:
    explicit rkDoubleSpinBox(QWidget* parent = nullptr);
    ~rkDoubleSpinBox() override;

    // Swallows Return and Enter, so they commit nothing on their own.
    bool eventFilter(QObject* watched, QEvent* event) override;
    void stepBy(int steps) override;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    std::unique_ptr<DragState<double>> drag;
};

}  // namespace rkMax
