#include "Interrupt.h"

#include <csignal>
#include <unistd.h>

#include <atomic>

namespace {
std::atomic<bool> interrupted{false};

void OnInterrupt(int) {
    if (interrupted.exchange(true)) _exit(130);
}
}  // namespace

void InstallInterruptHandler() {
    static const bool installed = [] {
        struct sigaction action {};
        action.sa_handler = OnInterrupt;
        sigemptyset(&action.sa_mask);
        sigaction(SIGINT, &action, nullptr);
        return true;
    }();
    (void)installed;
}

bool Interrupted() { return interrupted.load(); }
void ClearInterrupt() { interrupted = false; }
