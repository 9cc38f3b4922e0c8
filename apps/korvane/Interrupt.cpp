#include "Interrupt.h"

#include <csignal>
#include <unistd.h>

#include <atomic>

namespace {
std::atomic<int> pendingSignal{0};

void OnInterrupt(int signal) {
    int none = 0;
    if (!pendingSignal.compare_exchange_strong(none, signal)) _exit(128 + signal);
}

class SignalInterrupter : public platform::Interrupter {
public:
    bool WasInterrupted() override { return pendingSignal.load() != 0; }
};
}  // namespace

void InstallInterruptHandler() {
    static const bool installed = [] {
        struct sigaction action {};
        action.sa_handler = OnInterrupt;
        sigemptyset(&action.sa_mask);
        sigaction(SIGINT, &action, nullptr);
        sigaction(SIGTERM, &action, nullptr);
        return true;
    }();
    (void)installed;
}

platform::Interrupter& ProgramInterrupter() {
    static SignalInterrupter interrupter;
    return interrupter;
}
void ClearInterrupt() { pendingSignal = 0; }
int InterruptExitCode() { return 128 + (pendingSignal.load() != 0 ? pendingSignal.load() : SIGINT); }
