/*
 * Shows the main rollup's state in its widgets and turns its button clicks into calls on the owner
 * or a new filename parameter. UpdateUI is the full refresh: it works out the file status from the
 * owner's sequence, hands it through fileStatus to UpdateUsedFile, and ends in RefreshTooltips,
 * which also redoes the file button unless caching runs. Texts that must fit a widget are
 * shortened to its current width, so a resize computes them again. Without an owner the refreshes
 * and clicks do nothing.
 */
#include "ui/MainParams.h"

#include <QApplication>
#include <QFontMetrics>
#include <QResizeEvent>
#include <QSignalBlocker>

#include "host/Interface.h"
#include "host/Services.h"
#include "host/qt/FileDialogs.h"
#include "host/qt/UIScale.h"
#include "sequence/FindIllegalPathCharacter.h"
#include "api/IKorvanePanel.h"
#include "registry/ImporterRegistry.h"
#include "platform/Path.h"
#include "platform/Text.h"
#include "platform/WideFormat.h"
#include "api/ParamIds.h"
#include "resources/ResourceStrings.h"
#include "resources/StringIds.h"
#include "sequence/PathText.h"
#include "ui/PathFitting.h"
#include "values/SequencePosition.h"
#include "ui_MainParams.h"

using korvane::FindIllegalPathCharacter;
using korvane::GetImportFilterList;
using korvane::ImporterRecord;
using korvane::kNoFile;
using korvane::PathParts;
using korvane::SplitPath;

namespace {

// The file button's folder, kept for the whole process.
std::wstring& FileButtonFolder() {
    static std::wstring folder;
    return folder;
}

// Built anew for each call, so a changed application font counts from the next measurement on.
QFontMetrics AppFontMetrics() { return QFontMetrics(QApplication::font()); }

}  // namespace

MainParams::MainParams(IParamBlock2& block, QWidget* parent)
    : KorvaneRollup(block, parent), ui(std::make_unique<Ui::MainParams>()) {
    // Creates the widgets, so it comes before any use of ui->. It also connects the
    // on_<widget>_clicked slots by object name: renaming a slot or its widget on one side only
    // breaks the connection without a compile error.
    ui->setupUi(this);
    // The form's own text serves as the status until the first UpdateUI, since a resize may call
    // UpdateUsedFile earlier.
    fileStatus = ui->numFiles->text();
    ui->numFiles->setWordWrap(true);  // a failure's reason goes on lines of its own
    // An importer of many formats describes itself with all their patterns: the list keeps the
    // rollup's width and shows the whole text in its drop-down and tooltip.
    ui->importers->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    ui->importers->setMinimumContentsLength(12);
    FillImporterList();
    // The parameter holds an index into owner->Importers(), not a row: the list is sorted by
    // description, so importer 2 may stand in row 0. The lookup therefore goes through the item
    // data and must use qulonglong, the type FillImporterList stores.
    const int index = ui->importers->findData(QVariant::fromValue<qulonglong>(block.GetInt(kParamImporters, 0)));
    if (index >= 0) ui->importers->setCurrentIndex(index);
    UpdateConfigureButton();
}

// Defined here because unique_ptr needs the complete Ui::MainParams to delete it, and the header
// only declares that type.
MainParams::~MainParams() = default;

std::wstring MainParams::LinkedName() const { return paramBlock->GetAssetUser(kParamFilename, 0).GetFileName(); }

void MainParams::FillImporterList() {
    // Clearing and refilling move the current index; with signals blocked, no listener takes that
    // for a choice made by the user.
    const QSignalBlocker blocker(ui->importers);
    ui->importers->clear();
    if (owner)
        for (size_t i = 0; i < owner->Importers().size(); ++i)
        {
            const QString description = QString::fromStdWString(owner->Importers()[i].description);
            ui->importers->addItem(description, QVariant::fromValue<qulonglong>(i));
            ui->importers->setItemData(ui->importers->count() - 1, description, Qt::ToolTipRole);
        }
    // Sorting comes after filling and moves each item with its data and tooltip, so the importer
    // index stays with its description.
    ui->importers->model()->sort(0, Qt::AscendingOrder);
}

// Finds the importer by the text the list shows, so the list must already stand on the new choice.
// The first record with that description wins; its first extension, say "obj", goes into the
// button text as "OBJ". Without a match the button keeps its text.
void MainParams::UpdateConfigureButton() {
    if (!owner) return;
    const std::wstring current = ui->importers->currentText().toStdWString();
    for (const ImporterRecord& record : owner->Importers()) {
        if (record.description != current) continue;
        const std::wstring ext = record.extensions.empty() ? std::wstring() : platform::ToUpperAscii(record.extensions[0]);
        ui->configImporter->setText(
            QString::fromStdWString(platform::FormatWide(GetStringObject(kStrConfigureImporter).c_str(), ext.c_str())));
        return;
    }
}

void MainParams::UpdateUI(TimeValue t) {
    if (!owner) return;
    const std::wstring name = LinkedName();
    const bool named = !name.empty();
    const SequenceView& sequence = owner->Sequence();
    if (!owner->Importers().empty()) {
        ui->reloadFile->setEnabled(named);
        QString status = ResourceText(kStrNoFilesFound);
        const bool list = sequence.IsListFile();
        const int count = sequence.Count();
        // A list file that yields no files is not treated as missing: it takes the other branch,
        // stays watchable and reports a count of 0.
        if (count == 0 && !list) {
            ui->monitorFile->setEnabled(false);
            ui->monitorMaterial->setEnabled(false);
        } else {
            // The files of a sequence are watched as a single file is.
            ui->monitorFile->setEnabled(true);
            // Material files can be watched only for exactly one file that does not come from a
            // list file, and only if the owner allows it.
            ui->monitorMaterial->setEnabled(!list && count == 1 && owner->MaterialFilesWatchable());
            if (count != 1)
                status = QStringLiteral("%1 %2").arg(count).arg(ResourceText(kStrFilesInSequence));
            else
                status = ResourceText(platform::DoesFileExist(sequence.PathAt(0).value_or(L"")) ? kStrSingleFileCacheDisabled : kStrSingleFileNotFound);
        }
        // Must be set before UpdateUsedFile, which writes it to the label and may add an import
        // failure below it.
        fileStatus = status;
        UpdateUsedFile();
        for (QWidget* w : std::initializer_list<QWidget*>{ui->numFiles, ui->label_scale, ui->scale, ui->singleFile,
                                                         ui->useSequenceMaterial, ui->showVertexColors,
                                                         ui->label_usedFile, ui->usedFile})
            w->setEnabled(named);
    } else {
        // With no importer nothing can be loaded, so the controls that need one are switched off
        // whatever the filename; the status label still follows the name.
        for (QWidget* w : std::initializer_list<QWidget*>{ui->supportedImporters, ui->configImporter, ui->filename,
                                                         ui->singleFile, ui->reloadFile, ui->monitorFile,
                                                         ui->monitorMaterial})
            w->setEnabled(false);
        ui->numFiles->setEnabled(named);
        UpdateUsedFile();
    }
    RefreshTooltips();
}

void MainParams::UpdateParameterUI(TimeValue t, ParamID paramId, int) {
    if (!owner) return;
    if (paramId == kParamImporters) UpdateConfigureButton();
    if (paramId == kParamFilename) UpdateFileButton();
    RedrawViews(t);
}

void MainParams::UpdateUsedFile() {
    if (!owner) return;
    // Starting from the plain status removes the failure of the file shown before, also on the
    // early returns below.
    ui->numFiles->setText(fileStatus);
    const SequenceView& sequence = owner->Sequence();
    if (sequence.Count() == 0 || paramBlock->GetInt(kParamEnabled, 0) == 0) {
        ui->usedFile->setText(ResourceText(kStrNoUsedFile));
        return;
    }
    int index = 0;
    // A single file is index 0 at any time; only a sequence has to ask the owner which file
    // belongs to the current time.
    if (sequence.Count() > 1) {
        index = owner->ShownIndex(GetCOREInterface()->GetTime());
    }
    if (index == kNoFile) {
        ui->usedFile->setText(ResourceText(kStrNoUsedFile));
        return;
    }
    // An index outside the sequence leaves the label's former text in place.
    if (index < 0 || index >= sequence.Count()) return;
    const std::wstring path = sequence.PathAt(index).value_or(L"");
    const size_t slash = path.find_last_of(L"\\/");
    std::wstring file = slash == std::wstring::npos ? std::wstring() : path.substr(slash + 1);
    // Only the name after the last separator is fitted: "C:\seq\a_01.obj" is measured as
    // "a_01.obj".
    CompactPathToWidth(file, ui->usedFile->width(), AppFontMetrics());
    ui->usedFile->setText(QString::fromStdWString(file));
    const std::wstring error = owner->ImportError(index);
    if (!error.empty())
        ui->numFiles->setText(fileStatus + QLatin1Char('\n') +
                              QString::fromStdWString(platform::FormatWide(
                                  GetStringObject(kStrImportFailed).c_str(), error.c_str())));
}

void MainParams::UpdateFileButton() {
    if (!owner) return;
    const std::wstring name = LinkedName();
    if (!name.empty()) {
        // Shortened in a copy, because the tooltip below wraps the whole name.
        std::wstring text = name;
        CompactPathToWidth(text, ui->filename->width() - 10, AppFontMetrics());
        ui->filename->setText(QString::fromStdWString(platform::PathForDisplay(text)));
        // Line width of the tooltip in pixels, growing with the interface scale: 288 at 1.0, 432
        // at 1.5.
        const int limit = static_cast<int>(MaxSDK::GetUIScaleFactor() * 288);
        ui->filename->setToolTip(owner->TooltipsShown() ? QString::fromStdWString(platform::PathForDisplay(WrapPathAtSeparators(
                                                            name, limit, AppFontMetrics()))) + ResourceText(kStrFilenameProperty)
                                                      : QString());
    } else {
        ui->filename->setText(ResourceText(kStrNoFileName));
        ui->filename->setToolTip(Tooltip(kStrTipChooseFile));
        // In the create panel the button waits for the object's node while no file is named; in
        // other modes its enabled state is left alone.
        if (GetCOREInterface()->GetCommandPanelTaskMode() == TASK_MODE_CREATE)
            ui->filename->setEnabled(owner->HasNode());
    }
}

// UpdateFileButton runs last and can override enable: in the create panel, without a filename,
// HasNode decides.
void MainParams::EnableFileButton(bool enable) {
    if (!owner) return;
    ui->filename->setEnabled(enable);
    UpdateFileButton();
}

void MainParams::RefreshTooltips() {
    if (!owner || owner->CachingRuns()) return;
    // Stored before any tooltip is fetched, so a switch just changed already applies to this pass.
    StoreTooltipSetting();
    const std::pair<QWidget*, int> tips[] = {
        {ui->importers, kStrTipSupportedImporters},       {ui->configImporter, kStrTipConfigureImporter}, {ui->enabled, kStrTipEnabled},
        {ui->showTooltips, kStrTipShowTooltips},    {ui->numFiles, kStrTipFilesInSequence},       {ui->usedFile, kStrTipUsedFile},
        {ui->singleFile, kStrTipSingleFile},      {ui->useSequenceMaterial, kStrTipUseSequenceMaterial}, {ui->showVertexColors, kStrTipShowVertexColors},
        {ui->scale, kStrTipScale},           {ui->monitorFile, kStrTipMonitorFile},    {ui->monitorMaterial, kStrTipMonitorMaterial},
        {ui->reloadFile, kStrTipReload},
    };
    for (const auto& [widget, id] : tips) widget->setToolTip(Tooltip(id));
    // The file button is not in the table because its tooltip depends on the linked name.
    UpdateFileButton();
}

void MainParams::resizeEvent(QResizeEvent* event) {
    KorvaneRollup::resizeEvent(event);
    UpdateUsedFile();
    UpdateFileButton();
}

void MainParams::on_configImporter_clicked() {
    if (owner) owner->ConfigureImporter(paramBlock->GetInt(kParamImporters, 0));
}

void MainParams::on_filename_clicked() {
    if (!owner) return;
    Interface* core = GetCOREInterface();
    std::wstring file;
    if (!MaxSDK::DoMaxOpenDialog(core->GetMAXHWnd(), GetStringObject(kStrSelectImportFile), file, FileButtonFolder(),
                                 GetImportFilterList()))
        return;
    const PathParts parts = SplitPath(file);
    // The extension comes with its dot, which is dropped for the lookup: ".obj" becomes "obj".
    const std::wstring ext = parts.extension.empty() ? std::wstring() : parts.extension.substr(1);
    if (!ext.empty() && owner->IsSupportedExtension(ext) && FindIllegalPathCharacter(parts.folder, parts.fileName) == 0) {
        paramBlock->SetValue(kParamFilename, 0, MaxSDK::AssetManagement::AssetUser(file, MaxSDK::AssetManagement::kExternalLink));
        return;
    }
    // Reached for a missing or unsupported extension and for an illegal character in the path; the
    // parameter keeps its former file.
    const std::wstring text = platform::FormatWide(GetStringObject(kStrUnsupportedFileType).c_str(), parts.fileName.c_str(), parts.extension.c_str());
    MessageBoxW(core->GetMAXHWnd(), text.c_str(), GetString(kStrClassName), MB_OK);
}

void MainParams::on_reloadFile_clicked() {
    if (!owner) return;
    // Ctrl limits the reload to the current frame, but only in a sequence of two or more files; a
    // single file is reloaded in full either way.
    if (owner->Sequence().Count() >= 2 && GetHostServices().KeyState().IsKeyDown(VK_CONTROL))
        owner->ReloadCurrentFrame();
    else
        owner->Reload();
}
