/*
 * Runs Qt's file dialog for opening and saving; the two public functions differ only in the accept
 * mode they pass to Run. The filter list becomes Qt name filters, and fileName and initialDir set
 * the starting point. Both strings are written only after the user confirms, so a cancel leaves
 * them unchanged.
 */
#include "host/qt/FileDialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QStringList>

namespace MaxSDK {
namespace {

QStringList NameFilters(const FilterList& filters) {
    QStringList list;
    // Entries come in pairs, description then patterns; a last description without patterns is
    // dropped.
    for (int i = 0; i + 1 < filters.Count(); i += 2) {
        QString description = QString::fromStdWString(filters[i]);
        const QString patterns = QString::fromStdWString(filters[i + 1]).replace(QLatin1Char(';'), QLatin1Char(' '));
        // Qt takes the patterns from the parentheses, separated by spaces: "Scene" with "*.a;*.b"
        // becomes "Scene (*.a *.b)". A description that already has a parenthesis is kept as it
        // is.
        if (!description.contains(QLatin1Char('('))) description += QStringLiteral(" (") + patterns + QLatin1Char(')');
        list << description;
    }
    return list;
}

bool Run(QFileDialog::AcceptMode mode, void* parentWindow, const std::wstring& title, std::wstring& fileName,
         std::wstring& initialDir, const FilterList& filters, int filterIndex) {
    QFileDialog dialog(static_cast<QWidget*>(parentWindow), QString::fromStdWString(title));
    dialog.setAcceptMode(mode);
    // Saving must also accept a name that does not exist yet.
    dialog.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    const QStringList names = NameFilters(filters);
    if (!names.isEmpty()) {
        dialog.setNameFilters(names);
        // filterIndex counts pairs from 0; an index outside the list selects the first filter.
        dialog.selectNameFilter(names.value(filterIndex, names.front()));
    }
    QString start = QString::fromStdWString(initialDir);
    start.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (!start.isEmpty()) dialog.setDirectory(start);
    if (!fileName.empty()) dialog.selectFile(QString::fromStdWString(fileName));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
    const QFileInfo chosen(dialog.selectedFiles().front());
    fileName = chosen.absoluteFilePath().toStdWString();
    // The folder without the file name, ready to be the next dialog's start.
    initialDir = chosen.absolutePath().toStdWString();
    return true;
}

}  // namespace

bool DoMaxOpenDialog(void* parentWindow, const std::wstring& title, std::wstring& fileName, std::wstring& initialDir,
                     const FilterList& filters, int filterIndex) {
    return Run(QFileDialog::AcceptOpen, parentWindow, title, fileName, initialDir, filters, filterIndex);
}

bool DoMaxSaveAsDialog(void* parentWindow, const std::wstring& title, std::wstring& fileName,
                       std::wstring& initialDir, const FilterList& filters, int filterIndex) {
    return Run(QFileDialog::AcceptSave, parentWindow, title, fileName, initialDir, filters, filterIndex);
}


}  // namespace MaxSDK
