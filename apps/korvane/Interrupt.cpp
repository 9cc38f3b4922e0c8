/*
 * Turns SIGINT and SIGTERM into a pending state that long work polls through
 * platform::Interrupter. The handler keeps the first signal and its arrival time in two atomics,
 * which the polling, the clearing and the exit code share. Work is left to stop by itself, unless
 * a later, separate signal ends the process from inside the handler.
 */
#include "Interrupt.h"

#include <csignal>
#include <ctime>
#include <unistd.h>

#include <atomic>

namespace {
std::atomic<int> pendingSignal{0};
std::atomic<long long> pendingSince{0};  // monotonic nanoseconds of the first signal

// timeout(1) signals the program and then its whole group: one request arrives twice at once.
constexpr long long kOneRequestNs = 100'000'000;

void OnInterrupt(int signal) {
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const long long ns = now.tv_sec * 1'000'000'000LL + now.tv_nsec;
    long long unset = 0;
    // The time is stored before the signal number, so a handler that finds a signal pending has a
    // time to measure from: SIGINT again after 40 ms returns, after 300 ms it exits with 130.
    pendingSince.compare_exchange_strong(unset, ns);
    int none = 0;
    if (pendingSignal.compare_exchange_strong(none, signal) || ns - pendingSince.load() < kOneRequestNs) return;
    _exit(128 + signal);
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
void ClearInterrupt() {
    pendingSignal = 0;
    pendingSince = 0;
}
int InterruptExitCode() { return 128 + (pendingSignal.load() != 0 ? pendingSignal.load() : SIGINT); }
