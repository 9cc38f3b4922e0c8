#pragma once
// The flat progress bar "rkProgressCtrl": a one-pixel sunken frame and a bar in the colour
// manager's colours. The plug-in registers the class name; the studio supplies this widget as its
// factory before the plug-ins load (RegisterProgressCtrlWidget). Main thread only.
#include <QWidget>
#include <cstdint>

class ProgressCtrl : public QWidget {
    Q_OBJECT
public:
    explicit ProgressCtrl(QWidget* parent = nullptr);

    // colour as 0x00BBGGRR.
    void SetBarColor(uint32_t color);
    uint32_t BarColor() const { return barColor; }
    // Clamped to [0, 1]; the bar is drawn at once.
    void SetPosition(float fraction);
    float Position() const { return position; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    uint32_t barColor = 0x00800000;
    float position = 0.0f;
};

// Registers ProgressCtrl as the factory of the control class "rkProgressCtrl"; true when it is
// registered now (false when a factory was there already).
bool RegisterProgressCtrlWidget();
