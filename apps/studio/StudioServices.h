#pragma once
// The studio's faces of the host services: Qt message boxes, the Escape key, the listener pane,
// posting to the Qt event loop, redraws of the viewport. Installed once the main window exists.
#include <functional>

class QPlainTextEdit;
class QWidget;

// text goes to the listener pane; redraw repaints the viewports.
void InstallStudioServices(QWidget* mainWindow, QPlainTextEdit* listenerPane,
                           std::function<void()> redraw);
// Back to the defaults, before the main window goes.
void ResetStudioServices();
