/*
 * Lets the user edit importer options as lines of text and offers that dialog as the host's
 * options editor service. The option string is split at ";" for display, and Options() joins the
 * lines again for both Apply and OK. The caller's string changes only on OK, though Apply may
 * already have passed the text to onChange.
 */
#include "host/qt/OptionsEditorDialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace MaxSDK {

OptionsEditorDialog::OptionsEditorDialog(const std::wstring& title, const std::wstring& options,
                                         std::function<void(const std::wstring&)> onApply, QWidget* parent)
    : QDialog(parent), editor(new QPlainTextEdit(this)) {
    setWindowTitle(QString::fromStdWString(title));
    setObjectName("OptionsEditorDialog");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(tr("One option per line, key=value (for example up=y or scale=0.01):"), this));
    editor->setObjectName("options");
    // Empty parts are skipped, so "up=y;;scale=0.01" shows as two lines.
    editor->setPlainText(QString::fromStdWString(options).split(';', Qt::SkipEmptyParts).join('\n'));
    layout->addWidget(editor);
    auto* buttons =
        new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Apply | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // onApply is copied into the lambda because the connection outlives the constructor's
    // argument.
    connect(buttons->button(QDialogButtonBox::Apply), &QPushButton::clicked, this, [this, onApply] {
        if (onApply) onApply(Options());
    });
    resize(420, 260);
}

std::wstring OptionsEditorDialog::Options() const {
    QStringList pairs;
    for (const QString& line : editor->toPlainText().split('\n')) {
        const QString pair = line.trimmed();
        // Blank lines are dropped and outer spaces trimmed, so "up=y ", "" and "scale=0.01" give
        // "up=y;scale=0.01".
        if (!pair.isEmpty()) pairs << pair;
    }
    return pairs.join(';').toStdWString();
}

namespace {

class DialogOptionsEditor : public IOptionsEditorService {
public:
    explicit DialogOptionsEditor(QWidget* p) : parent(p) {}
    bool EditOptions(const std::wstring& title, std::wstring& text,
                     const std::function<void(const std::wstring&)>& onChange) override {
        OptionsEditorDialog dialog(title, text, onChange, parent);
        if (dialog.exec() != QDialog::Accepted) return false;
        // exec() has closed the dialog, but the object still lives here and its editor can be
        // read.
        text = dialog.Options();
        return true;
    }

private:
    // Not owned, and used each time the dialog opens, so it must outlive the service.
    QWidget* parent;
};

}  // namespace

void InstallOptionsEditor(QWidget* parent) {
    GetHostServices().SetOptionsEditor(std::make_unique<DialogOptionsEditor>(parent));
}

}  // namespace MaxSDK
