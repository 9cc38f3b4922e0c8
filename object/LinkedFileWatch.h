#pragma once
// The object's watch of its linked file (a single file or an object file list), of the files of a
// sequence or list with monitorFile on, and of the material files its importer names: what it
// registers with the directory watcher (files of one folder share its one request), the reaction
// to a change on the host's main thread, and the check that a reload of a single file read one
// whole save, with its retries. Main thread, but the watcher's callback, which only posts the
// reaction.
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "api/KorvaneState.h"
#include "values/MaterialSet.h"
#include "sequence/FileSequence.h"
#include "watch/FileWatchCallback.h"
#include "watch/ReloadCheck.h"
#include "watch/WatchId.h"

class INode;

namespace korvane {

class LinkedFileWatch {
public:
    // What the watch reads of its object and tells it. Main thread.
    class Owner {
    public:
        virtual const FileSequence& WatchedSequence() const = 0;
        // The file name of the filename parameter's asset.
        virtual std::wstring LinkedFileName() const = 0;
        virtual bool MonitorFile() const = 0;
        // The object is deleted: its watch reacts to nothing.
        virtual bool Gone() const = 0;
        // The linked file changed, or a reload set aside is tried again: the next build imports it.
        virtual void LinkedFileChanged() = 0;
        virtual void MaterialFilesChanged() = 0;
        // The file at index of a sequence of two or more was saved (or replaced, or removed).
        virtual void SequenceFileChanged(int32_t index) = 0;

    protected:
        ~Owner() = default;
    };

    // The ids registered with the watcher.
    struct Ids {
        WatchId file = kNoWatch;
        // The files of a sequence of two or more, by index; empty until monitorFile is on.
        std::vector<WatchId> files;
        std::vector<WatchId> materials;
    };

    explicit LinkedFileWatch(Owner& owner);
    // Removes every registration; reactions still queued do nothing.
    ~LinkedFileWatch();
    LinkedFileWatch(const LinkedFileWatch&) = delete;
    LinkedFileWatch& operator=(const LinkedFileWatch&) = delete;

    // A new list: watches this one as monitorFile says and removes the watches of the list before
    // that it does not need, so that their folders are read no more.
    void Renew();
    // Resumes or pauses the watches of the linked file and of the sequence's files as monitorFile
    // says; registers them when monitorFile turns on for the first time (nothing is registered
    // while it is off).
    void ApplyMonitorFile();
    // Registers the material files of current when on and not registered yet; pauses or resumes
    // those registered.
    void ApplyMonitorMaterial(bool on, const MaterialSet& current);
    // The materials name other files: watches these as above and removes the earlier watches
    // that they do not need.
    void RenewMaterialWatches(bool on, const MaterialSet& current);

    // The reaction to a change of watch id, on the main thread; again: a reload set aside is tried
    // once more.
    void React(WatchId id, bool again = false);

    // Before the import of index: what the watcher knows of the linked file's writes, when this
    // import is the reload a change of the watched file asked for; none otherwise.
    std::optional<ReloadCheck> CheckBeforeReload(int index);
    bool ReadRacedAChange(ReloadCheck& check);
    // What becomes of a reload of path set aside, with what the read gave (empty: it was not read,
    // or read whole): a save under way reloads at its close; a change that no close follows is
    // read again later, a few times at most. Logs it for node.
    ImportReport SetAside(const std::wstring& path, const std::wstring& reason,
                          const ReloadCheck& check, INode* node);
    // Whether the last import's result was set aside (the mesh shown stays); Take clears it.
    void NoteReadSetAside(bool setAside) { readSetAside = setAside; }
    bool TakeReadSetAside() { return std::exchange(readSetAside, false); }

    const Ids& Registered() const { return ids; }
    FileWatchCallback& Callback();

private:
    class WatchCallback;
    WatchId WatchFile(const std::wstring& path);
    void Retry(uint64_t changesThen);
    // Removes those of before that the watch does not hold now (a file kept keeps its id and phase).
    void Release(const std::vector<WatchId>& before);
    void ReleaseAll();

    Owner& owner;
    std::unique_ptr<WatchCallback> callback;
    Ids ids;
    // A change of the linked file asked for the next import of it.
    bool reloadDue = false;
    // Changes of the linked file (and new lists) seen; a retry that finds another was made for a
    // change gone by.
    uint64_t changes = 0;
    // Reloads set aside in a row for changes that no close follows, tried again.
    int retries = 0;
    bool readSetAside = false;
};

}  // namespace korvane
