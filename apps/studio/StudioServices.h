#pragma once
// The studio's faces of the host services: Qt message boxes, the Escape key, the listener pane,
// posting to the Qt event loop, redraws of the viewport. Installed once the main window exists.
#include <functional>
#include <string>

class QPlainTextEdit;
class QWidget;

// text goes to the listener pane; redraw repaints the viewports.
void InstallStudioServices(QWidget* mainWindow, QPlainTextEdit* listenerPane,
                           std::function<void()> redraw);
// For a run without a person (--screenshot): message boxes print "caption: text" on stderr and
// answer their default, until ResetStudioServices; MessageBoxesPrinted counts them.
void PrintMessageBoxes();
int MessageBoxesPrinted();
// Back to the defaults, before the main window goes.
void ResetStudioServices();
// The listener's text also goes to stdout while on (a script given on the command line).
void SetListenerToStdout(bool on);
// Shows a line the user entered in the listener pane, on a line of its own, in order with the
// output written before and after it.
void EchoListenerInput(const std::wstring& line);
