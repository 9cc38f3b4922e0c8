#pragma once
// What the object's rollups read of it and ask of it, beside its parameters and its script
// functions: the rollups know the object only through this and KorvaneInterface. Main thread.
#include <cstdint>
#include <string>
#include <vector>

#include "api/KorvaneInterface.h"
#include "host/Time.h"
#include "api/SequenceView.h"
#include "values/ImporterRecord.h"

class IKorvanePanel : public KorvaneInterface {
public:
    // ---- what the rollups show
    virtual bool HasNode() = 0;
    virtual const SequenceView& Sequence() const = 0;
    virtual const std::vector<korvane::ImporterRecord>& Importers() const = 0;
    virtual bool IsSupportedExtension(const std::wstring& ext) const = 0;
    virtual int CachedCount() = 0;
    // Estimated memory of the cached meshes, in MiB.
    virtual int64_t CachedSizeMB() = 0;
    // While background caching runs, the rollups leave the object alone.
    virtual bool CachingRuns() = 0;
    // Whether the applied materials came from files that can be watched.
    virtual bool MaterialFilesWatchable() const = 0;
    // The index of the file shown at t: the nearer of the two a blend mixes.
    virtual int ShownIndex(TimeValue t) = 0;
    // String id of the blend's status text.
    virtual int InterpolationStatusText() const = 0;
    // Why the last import of the file at index failed; empty when it did not.
    virtual std::wstring ImportError(int index) = 0;

    // ---- panel preferences, kept by the object while its rollups come and go
    virtual bool TooltipsShown() const = 0;
    virtual void SetTooltipsShown(bool shown) = 0;
    virtual bool ShowUsedMemory() const = 0;
    virtual void SetShowUsedMemory(bool used) = 0;
    // The last cache file chosen to load from / save to.
    virtual std::wstring& CacheFileToLoad() = 0;
    virtual std::wstring& CacheFileToSave() = 0;

    // ---- commands of the buttons
    virtual void ConfigureImporter(int recordIndex) = 0;
    // Imports the files at the current position again (the Reload button with Ctrl).
    virtual void ReloadCurrentFrame() = 0;
};
