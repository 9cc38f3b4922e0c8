/*
 * Hands a cache-file operation's counts to the object's shared cache state and progress display.
 * Cancelling goes through the object's flag, which AskCancel refreshes with the Escape check
 * first.
 */
#include "object/CacheFileProgressCB.h"

#include "object/BackgroundWork.h"
#include "object/Korvane.h"
#include "object/OperationProgress.h"

void CacheFileProgressCB::Count(int32_t done, int32_t total) {
    object.cache.cacheFileDone = done;
    object.cache.cacheFileTotal = total;
}

void CacheFileProgressCB::Report() { UpdateProgress(object, -1); }

bool CacheFileProgressCB::AskCancel() {
    CheckEscape(object, question);
    return object.cache.cancelRequested;
}

bool CacheFileProgressCB::CancelRequested() { return object.cache.cancelRequested; }
