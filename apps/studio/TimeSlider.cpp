/*
 * Draws a horizontal slider with a scale of ticks and frame numbers under it. The style's own
 * groove and handle are confined to the upper part of the widget by BarOption, and the painting
 * and the frame-to-pixel mapping both use that option, so ticks line up with the handle.
 * NumberStep picks the spacing of the numbers from the range, the width and the font, and
 * paintEvent derives the small ticks from it.
 */
#include "apps/studio/TimeSlider.h"

#include <QPaintEvent>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleOptionSlider>
#include <algorithm>
#include <cstdlib>

namespace {

class ClickToFrameStyle : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override {
        // This hint names the buttons that move the handle straight to the pointer; every other
        // hint keeps the base style's answer.
        if (hint == QStyle::SH_Slider_AbsoluteSetButtons) return Qt::LeftButton;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

// Room below the groove for the ticks and the numbers.
constexpr int kTickLength = 4, kSmallTickLength = 2, kNumberGap = 1;

}  // namespace

TimeSlider::TimeSlider(QWidget* parent) : QSlider(Qt::Horizontal, parent) {
    auto* style = new ClickToFrameStyle;
    // setStyle does not take ownership, so the slider becomes the parent that deletes the style.
    style->setParent(this);
    setStyle(style);
    setTickPosition(QSlider::NoTicks);  // drawn here, with their numbers
}

int TimeSlider::NumberStep(int frames, int width, int minSpacing) {
    if (frames <= 0 || width <= 0) return 1;
    // Tries 1, 2, 5, 10, 20 and so on. For 100 frames on 400 pixels with a spacing of 30, step *
    // 400 must reach 3000: 5 gives 2000, 10 gives 4000, so 10 is returned. A step as long as the
    // range ends the search on very narrow widgets, and the 64-bit products cannot overflow.
    for (int scale = 1;; scale *= 10)
        for (const int step : {scale, 2 * scale, 5 * scale})
            if (static_cast<long long>(step) * width >=
                    static_cast<long long>(frames) * minSpacing ||
                step >= frames)
                return step;
}

QStyleOptionSlider TimeSlider::BarOption() const {
    QStyleOptionSlider option;
    initStyleOption(&option);
    option.subControls = QStyle::SC_SliderGroove | QStyle::SC_SliderHandle;
    // Without this the style would centre the bar in the full height, over the scale.
    option.rect.setHeight(QSlider::sizeHint().height());
    return option;
}

QRect TimeSlider::Groove() const {
    const QStyleOptionSlider option = BarOption();
    return style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, this);
}

int TimeSlider::XOfFrame(int frame) const {
    const QStyleOptionSlider option = BarOption();
    const QRect handle =
        style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
    const QRect groove = Groove();
    // The handle's centre travels the groove less one handle width. With a groove of 210 from x 0,
    // a handle of 10 and frames 0 to 100, frame 50 lies at 0 + 5 + 100 = 105.
    const int span = groove.width() - handle.width();
    return groove.left() + handle.width() / 2 +
           QStyle::sliderPositionFromValue(minimum(), maximum(), frame, span);
}

QSize TimeSlider::sizeHint() const {
    const QSize base = QSlider::sizeHint();
    return QSize(base.width(), base.height() + kTickLength + kNumberGap + fontMetrics().height());
}

QSize TimeSlider::minimumSizeHint() const {
    const QSize base = QSlider::minimumSizeHint();
    // The full preferred height is also the minimum, so a layout cannot squeeze out the numbers.
    return QSize(base.width(), sizeHint().height());
}

void TimeSlider::paintEvent(QPaintEvent* event) {
    // The groove and handle in the upper part, the scale below.
    const QStyleOptionSlider option = BarOption();
    const int barHeight = option.rect.height();
    QPainter painter(this);
    painter.setClipRegion(event->region());
    style()->drawComplexControl(QStyle::CC_Slider, &option, &painter, this);

    const int frames = maximum() - minimum();
    const QFontMetrics metrics = fontMetrics();
    // The widest number and a gap of two digits.
    const int widest = metrics.horizontalAdvance(
        QString::number(std::max(std::abs(minimum()), std::abs(maximum()))) + QStringLiteral("00"));
    const int step = NumberStep(std::max(frames, 1), std::max(1, width()), widest);
    // Small ticks divide a numbered step evenly: 10 gives 2, 5 and 2 give 1, 20 gives 4, and 1
    // stays 1. So each numbered frame is also visited by the loop below.
    const int minorStep = step >= 5 && step % 5 == 0 ? step / 5 : step >= 2 ? step / 2 : step;
    painter.setPen(
        palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    // Division rounds towards zero: a start of 7 with step 2 gives 6 and is moved on to 8, while
    // -7 gives -6, already inside the range.
    int first = minimum() / minorStep * minorStep;  // the first multiple at or after the start
    if (first < minimum()) first += minorStep;
    for (int frame = first; frame <= maximum(); frame += minorStep) {
        const int x = XOfFrame(frame);
        const bool numbered = frame % step == 0;
        painter.drawLine(x, barHeight, x, barHeight + (numbered ? kTickLength : kSmallTickLength));
        if (!numbered) continue;
        const QString text = QString::number(frame);
        const int w = metrics.horizontalAdvance(text);
        // Numbers near the ends are shifted inwards to stay whole; the inner max keeps the bounds
        // in order when the text is wider than the widget.
        const int left = std::clamp(x - w / 2, 0, std::max(0, width() - w));
        painter.drawText(left, barHeight + kTickLength + kNumberGap + metrics.ascent(), text);
    }
}
