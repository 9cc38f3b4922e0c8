/*
 * Runs the panel section for an object's mesh cache. UpdateUI sets which controls are usable and
 * the cache count in the title from the owner's state, while a one-second timer refreshes only the
 * memory figures. The button handlers pass their work on to the owner, which holds the cache and
 * the used-or-free choice. Without an owner, updates and clicks do nothing.
 */
#include "ui/CacheParams.h"

#include <QTimerEvent>
#include <algorithm>

#include "host/Interface.h"
#include "host/qt/FileDialogs.h"
#include "api/IKorvanePanel.h"
#include "platform/ProcessMemory.h"
#include "platform/SystemInfo.h"
#include "platform/WideFormat.h"
#include "api/ParamIds.h"
#include "resources/ResourceStrings.h"
#include "resources/StringIds.h"
#include "ui_CacheParams.h"

namespace {

// The cache-file dialogs' folder, shared by all objects of the process.
std::wstring& CacheFolder() {
    // Starts empty on first use and lasts as long as the process; the reference lets a dialog's
    // change carry over to the next dialog.
    static std::wstring folder;
    return folder;
}

FilterList CacheFilter() {
    FilterList filter;
    filter.Append(L"Korvane Cache Files (*.kvc)", L"*.kvc");
    return filter;
}

// Below a GiB in whole MB, above in GB with one decimal.
QString MemoryText(uint64_t bytes) {
    // The shift drops the fraction, so one byte below a GiB reads "1023 MB"; 1.5 GiB reads "1.5
    // GB".
    if (bytes < (uint64_t(1) << 30)) return QStringLiteral("%1 MB").arg(bytes >> 20);
    return QString::asprintf("%.1f GB", static_cast<double>(bytes) / double(uint64_t(1) << 30));
}

void SetIfChanged(QLabel* label, const QString& text) {
    if (label->text() != text) label->setText(text);
}

}  // namespace

CacheParams::CacheParams(IParamBlock2& block, QWidget* parent)
    : KorvaneRollup(block, parent), ui(std::make_unique<Ui::CacheParams>()) {
    // Creates the widgets used below and connects the on_<widget>_clicked slots by name, so
    // renaming a widget or slot on one side only loses the connection.
    ui->setupUi(this);
    ui->limitReached->setStyleSheet(labelStyle);
    UpdateMemoryButton();
    timerId = startTimer(1000, Qt::CoarseTimer);
}

CacheParams::~CacheParams() { killTimer(timerId); }

void CacheParams::UpdateUI(TimeValue) {
    if (!owner) return;
    const platform::MemoryStatus memory = platform::GetMemoryStatus();
    // Whole GiB, rounded down: 15.9 GiB of physical memory gives a maximum of 15.
    ui->freeMem->setRange(0, static_cast<int>(memory.totalPhysical >> 30));
    if (owner->HasNode()) {
        ui->groupCache->setEnabled(true);
        ui->loadCache->setEnabled(true);
        const bool sequence = owner->Sequence().Count() >= 2;
        for (QWidget* w : std::initializer_list<QWidget*>{ui->useCache, ui->clearCache, ui->label_keep, ui->freeMem,
                                                         ui->label_freeMem, ui->memoryUsedOrFree, ui->gbFree,
                                                         ui->limitReached})
            w->setEnabled(sequence);
        // During a run the click handler has disabled this button; setting it here would let a
        // second run be started.
        if (!owner->CachingRuns()) ui->cacheMeshes->setEnabled(sequence);
        ui->saveCache->setEnabled(owner->CachedCount() >= 1);
    } else {
        ui->groupCache->setEnabled(false);
    }
    const int cached = owner->CachedCount();
    // The resource string takes the count first, then the plural ending: empty for 1, "s" for 5.
    const std::wstring title = cached > 0 ? platform::FormatWide(GetStringObject(kStrMeshCacheCount).c_str(), cached,
                                                                 cached == 1 ? L"" : L"s")
                                          : GetStringObject(kStrMeshCacheEmpty);
    ui->groupCache->setTitle(QString::fromStdWString(title));
    RefreshTooltips();
}

void CacheParams::RefreshTooltips() {
    if (!owner || owner->CachingRuns()) return;
    StoreTooltipSetting();
    const std::pair<QWidget*, int> tips[] = {
        {ui->useCache, kStrTipUseCache},  {ui->cacheMeshes, kStrTipCacheMeshSequence}, {ui->clearCache, kStrTipClearCache},
        {ui->freeMem, kStrTipKeepGBMemoryFree},   {ui->memoryUsedOrFree, owner->ShowUsedMemory() ? kStrTipShowFreeMemory : kStrTipShowUsedMemory},
        {ui->loadCache, kStrTipLoadCache}, {ui->saveCache, kStrTipSaveCache},
    };
    for (const auto& [widget, id] : tips) widget->setToolTip(Tooltip(id));
}

void CacheParams::UpdateMemoryButton() {
    if (!owner) return;
    // The caption names the figure shown now, the tooltip the one a click switches to.
    ui->memoryUsedOrFree->setText(ResourceText(owner->ShowUsedMemory() ? kStrUsed : kStrFree));
    ui->memoryUsedOrFree->setToolTip(Tooltip(owner->ShowUsedMemory() ? kStrTipShowFreeMemory : kStrTipShowUsedMemory));
    UpdateMemoryDisplay();
}

void CacheParams::UpdateMemoryDisplay() {
    if (!owner) return;
    const platform::MemoryStatus memory = platform::GetMemoryStatus();
    // Used: what this program holds, and of that the cache's meshes; free: the machine's.
    QString text = MemoryText(memory.availablePhysical);
    if (owner->ShowUsedMemory()) {
        // In whole MB. A negative size is raised to 0 before the unsigned cast, which would
        // otherwise make it huge; 1536 becomes bytes again and reads "1.5 GB".
        const int64_t cacheMB = owner->CachedSizeMB();
        // A cache of small meshes holds less than the figure's unit, but not nothing.
        const QString cache = cacheMB == 0 && owner->CachedCount() > 0 ? QStringLiteral("< 1 MB")
                                                                       : MemoryText(uint64_t(std::max<int64_t>(cacheMB, 0)) << 20);
        text = QStringLiteral("%1 (cache %2)").arg(MemoryText(platform::ProcessWorkingSetBytes().value_or(0)), cache);
    }
    SetIfChanged(ui->gbFree, text);
    // Free memory is rounded down to whole GiB first: with 8 to keep free, 7.9 GiB counts as 7 and
    // shows the notice, exactly 8 does not.
    const bool enough = static_cast<int64_t>(memory.availablePhysical >> 30) >= paramBlock->GetInt(kParamFreeMem, 0);
    SetIfChanged(ui->limitReached, enough ? QString() : ResourceText(kStrLimitReached));
}

void CacheParams::timerEvent(QTimerEvent*) { UpdateMemoryDisplay(); }

void CacheParams::on_cacheMeshes_clicked() {
    if (!owner) return;
    // Disabled before the call, so that a click handled while caching runs cannot start it again.
    ui->cacheMeshes->setEnabled(false);
    owner->CacheMeshes();
    ui->cacheMeshes->setEnabled(true);
}

void CacheParams::on_clearCache_clicked() {
    if (owner) owner->ClearCache();
}

void CacheParams::on_memoryUsedOrFree_clicked() {
    if (!owner) return;
    owner->SetShowUsedMemory(!owner->ShowUsedMemory());
    UpdateMemoryButton();
}

void CacheParams::on_loadCache_clicked() {
    if (!owner) return;
    Interface* core = GetCOREInterface();
    const std::wstring title = GetStringObject(kStrClassName) + GetStringObject(kStrLoadCacheTitle);
    // The name is read back from the owner after the dialog, so the choice must arrive through
    // this argument. Cancelling loads nothing.
    if (MaxSDK::DoMaxOpenDialog(core->GetMAXHWnd(), title, owner->CacheFileToLoad(), CacheFolder(), CacheFilter()))
        owner->LoadCache(owner->CacheFileToLoad());
}

void CacheParams::on_saveCache_clicked() {
    if (!owner) return;
    Interface* core = GetCOREInterface();
    const std::wstring title = GetStringObject(kStrClassName) + GetStringObject(kStrSaveCacheTitle);
    // Uses a file name separate from loading's, but the same folder and filter.
    if (MaxSDK::DoMaxSaveAsDialog(core->GetMAXHWnd(), title, owner->CacheFileToSave(), CacheFolder(), CacheFilter()))
        owner->SaveCache(owner->CacheFileToSave());
}
