#pragma once
// The host's editor for importer options: one key=value per line, OK, Apply and Cancel.
#include <QDialog>

#include <functional>

#include "host/Services.h"

class QPlainTextEdit;

namespace MaxSDK {

class OptionsEditorDialog : public QDialog {
public:
    // onApply, when given, receives the text each time the user presses Apply.
    OptionsEditorDialog(const std::wstring& title, const std::wstring& options,
                        std::function<void(const std::wstring&)> onApply, QWidget* parent = nullptr);
    // The text as the importers read it: pairs separated by ";".
    std::wstring Options() const;

private:
    QPlainTextEdit* editor;
};

// Installs the dialog as the host's options editor service.
void InstallOptionsEditor(QWidget* parent);

}  // namespace MaxSDK
