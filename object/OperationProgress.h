#pragma once
// The progress dialog of the object's operations (import, caching, cache files): what it shows
// for the object's progress mode and counters, and the modal run that starts the background
// work. Shown through the host's progress-dialog service (host/ProgressDialogService.h).
#include <cstdint>
#include <functional>

class Korvane;

// Bar colours (COLORREF) of the cache operations and of everything else.
constexpr uint32_t kBarColorCaching = 0x0067913E;
constexpr uint32_t kBarColorImport = 0x003FA8C9;

// Modeless (importDialogShown set): opens the dialog, kept in progressDialog until
// EndProgressDialog, and returns 0. Otherwise runs the modal dialog, which starts work, the body
// of a cache operation, on a thread of its own and ends when it is done; returns the result.
// Main thread.
int ShowProgressDialog(Korvane& object, const std::function<void()>& work = {});

// Refreshes the open dialog from the object's counters; percent is the importer's, -1 when
// there is none. Nothing happens without an open dialog. Any thread; never under cacheLock.
void UpdateProgress(Korvane& object, int32_t percent);

// Whether the host's status panel shows a progress bar of its own.
bool FindVisibleProgressBar();
