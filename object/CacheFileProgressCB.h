#pragma once
// The object's progress dialog and cancel flag as the cache-file reader and writer see them.
#include "cache/CacheFileProgress.h"

class Korvane;

class CacheFileProgressCB : public ICacheFileProgress {
public:
    // question is the Escape check's: "Cancel Caching" or "Cancel Loading Cache".
    CacheFileProgressCB(Korvane& owner, const wchar_t* question) : object(owner), question(question) {}

    void Count(int32_t done, int32_t total) override;
    void Report() override;
    bool AskCancel() override;
    bool CancelRequested() override;

private:
    Korvane& object;
    const wchar_t* question;
};
