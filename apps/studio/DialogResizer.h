#pragma once
// Keeps a dialog's controls in place when the dialog is resized: each registered control keeps its
// distance to the left or to the right edge, and may grow with the dialog's width. Controls are
// found by their control id (the widget property "controlId"). Main thread only.
#include <QPointer>
#include <QRect>
#include <QSize>
#include <map>

class QWidget;

class DialogResizer {
public:
    // Anchors and size flags of SetControlInfo.
    static constexpr int kLockToLeft = 1, kLockToRight = 2;
    static constexpr int kWidthChangesWithDialog = 256;

    // Takes the dialog's present size and its controls' geometries as their design.
    void Initialize(QWidget* dialog);
    void SetControlInfo(int controlId, int anchor, int sizeFlags);
    // Lays the controls out for the dialog's new size.
    void Process_WM_SIZE(const QSize& size);

private:
    struct Control {
        QPointer<QWidget> widget;
        QRect design;
        int anchor = kLockToLeft;
        int sizeFlags = 0;
    };
    QPointer<QWidget> dialog;
    QSize designSize;
    std::map<int, Control> controls;
};

// The control of dialog with the given id, or none.
QWidget* GetDlgItem(QWidget* dialog, int controlId);
