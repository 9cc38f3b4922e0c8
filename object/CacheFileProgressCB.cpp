#include "object/CacheFileProgressCB.h"

#include "object/BackgroundWork.h"
#include "object/Korvane.h"
#include "object/OperationProgress.h"

void CacheFileProgressCB::Count(int32_t done, int32_t total) {
    object.cacheFileDone = done;
    object.cacheFileTotal = total;
}

void CacheFileProgressCB::Report() { UpdateProgress(object, -1); }

bool CacheFileProgressCB::AskCancel() {
    CheckEscape(object, question);
    return object.cancelRequested;
}

bool CacheFileProgressCB::CancelRequested() { return object.cancelRequested; }
