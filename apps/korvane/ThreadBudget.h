#pragma once
// A run under an address-space limit (ulimit -v, as farm nodes set): the threads it starts and the
// heaps they reserve are fitted to the limit up front, and the workers are started while memory is
// plentiful, so that no thread start fails later in the middle of the work (the thread pool
// cannot report such a failure; it would end the program). Without a limit nothing changes.
#include <tbb/global_control.h>

#include <memory>

class ThreadBudget {
public:
    ThreadBudget();
    ~ThreadBudget();
    ThreadBudget(const ThreadBudget&) = delete;
    ThreadBudget& operator=(const ThreadBudget&) = delete;

private:
    std::unique_ptr<tbb::global_control> control;  // none without a limit
};
