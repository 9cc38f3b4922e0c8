#pragma once
// The host's editor for importer options: one key=value per line, OK, Apply and Cancel.
#include <QDialog>

#include "host/Services.h"

class QPlainTextEdit;

namespace MaxSDK {

class OptionsEditorDialog : public QDialog {
    Q_OBJECT
public:
    OptionsEditorDialog(const std::wstring& title, const std::wstring& options, QWidget* parent = nullptr);
    // The text as the importers read it: pairs separated by ";".
    std::wstring Options() const;

Q_SIGNALS:
    void applied(const QString& options);

private:
    QPlainTextEdit* editor;
};

// Installs the dialog as the host's options editor service.
void InstallOptionsEditor(QWidget* parent);

}  // namespace MaxSDK
