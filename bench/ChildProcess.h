#pragma once
// Runs a program as a child process on a limited set of processors (as taskset does), so each
// measurement starts with thread pools sized for those processors; gives its output, wall time and
// peak memory.
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

struct ChildRun {
    std::string output;  // what it wrote to stdout
    int status = -1;     // its exit code, -1 when it did not exit normally
    bool timedOut = false;  // killed after the time it was given
    double seconds = 0;  // wall time from start to exit
    double peakBytes = 0;  // its peak resident memory as the kernel counts it (wait4's ru_maxrss)
};

// The first count processors this process may use (all of them when count is 0 or too large).
inline cpu_set_t FirstProcessors(int count) {
    cpu_set_t allowed, chosen;
    sched_getaffinity(0, sizeof allowed, &allowed);
    if (count <= 0 || count >= CPU_COUNT(&allowed)) return allowed;
    CPU_ZERO(&chosen);
    for (int cpu = 0, added = 0; cpu < CPU_SETSIZE && added < count; ++cpu)
        if (CPU_ISSET(cpu, &allowed)) CPU_SET(cpu, &chosen), ++added;
    return chosen;
}

// A child still running after timeoutSeconds is killed.
inline ChildRun RunOnProcessors(const std::vector<std::string>& args, int processors, double timeoutSeconds = 900) {
    ChildRun run;
    int out[2];
    if (pipe(out) != 0) return run;
    const cpu_set_t set = FirstProcessors(processors);
    // Made before the fork: the child only calls what is safe in a copy of a threaded process.
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        sched_setaffinity(0, sizeof set, &set);
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        close(out[1]);
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(out[1]);
    const auto deadline = start + std::chrono::duration<double>(timeoutSeconds);
    char buffer[4096];
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd ready{out[0], POLLIN, 0};
        if (left.count() <= 0 || poll(&ready, 1, int(left.count())) == 0) {
            run.timedOut = true;
            kill(pid, SIGKILL);
            break;
        }
        const ssize_t n = read(out[0], buffer, sizeof buffer);
        if (n <= 0) break;
        run.output.append(buffer, size_t(n));
    }
    close(out[0]);
    int status = 0;
    rusage usage{};
    if (pid > 0 && wait4(pid, &status, 0, &usage) == pid) {
        if (WIFEXITED(status)) run.status = WEXITSTATUS(status);
        run.peakBytes = usage.ru_maxrss * 1024.0;
    }
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return run;
}

// This program's own path, for running itself as a child.
inline std::string SelfPath() {
    char path[4096];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    return n > 0 ? std::string(path, size_t(n)) : std::string();
}
