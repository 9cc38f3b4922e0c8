#pragma once
// The host's spin boxes. A left press starts an interactive change (isInteractive is true until
// the button is released, the user drags the value meanwhile); releasing without a change steps
// once by the arrow that was pressed. A right press during an interactive change cancels it and
// restores the value from before; outside one it returns to the reset value. Both size
// themselves by a typical value, not by their range. Main thread only.
#include <QDoubleSpinBox>
#include <QSpinBox>

namespace MaxSDK {

class QmaxSpinBox : public QSpinBox {
    Q_OBJECT
public:
    explicit QmaxSpinBox(QWidget* parent = nullptr);

    bool isInteractive() const { return interactive; }
    void setResetValue(int value);
    int resetValue() const { return reset; }
    // True once setResetValue was called (the parameter binding leaves such a value alone).
    bool hasResetValue() const { return resetSet; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool interactive = false;
    int pressValue = 0;
    int pressY = 0;
    int reset = 0;
    bool resetSet = false;
};

class QmaxDoubleSpinBox : public QDoubleSpinBox {
    Q_OBJECT
public:
    explicit QmaxDoubleSpinBox(QWidget* parent = nullptr);

    bool isInteractive() const { return interactive; }
    void setResetValue(double value);
    double resetValue() const { return reset; }
    bool hasResetValue() const { return resetSet; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool interactive = false;
    double pressValue = 0.0;
    int pressY = 0;
    double reset = 0.0;
    bool resetSet = false;
};

}  // namespace MaxSDK
