#pragma once
// The time slider: a horizontal slider over the scene's frames with ticks and frame numbers
// below its groove, at a step that keeps the numbers apart. A click on the track goes to the
// clicked frame (and a drag follows) instead of stepping a page towards it. Main thread only.
#include <QSlider>
#include <QStyleOptionSlider>

class TimeSlider : public QSlider {
    Q_OBJECT
public:
    explicit TimeSlider(QWidget* parent = nullptr);

    // Frames between two numbered ticks for a range of frames on width pixels: 1, 2, 5, 10, 20,
    // 50 ... so that numbers stand at least minSpacing pixels apart.
    static int NumberStep(int frames, int width, int minSpacing);
    // The x of frame inside the slider.
    int XOfFrame(int frame) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // The groove and handle take the upper part of the widget.
    QStyleOptionSlider BarOption() const;
    QRect Groove() const;
};
