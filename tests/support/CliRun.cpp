/*
 * Runs the korvane program for tests: through a shell with popen, through fork and execv with its
 * output sent to files, or in the background. The first two wait for the end and return code and
 * output together. A pid from StartKorvane has to reach KillKorvane, or be polled with
 * KorvaneEnded until that returns true, so that the child is reaped. After that the system may
 * reuse the pid, so it must not be killed.
 */
#include "tests/support/CliRun.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>

std::string ShellWord(const std::filesystem::path& path) {
    // Appended a piece at a time: "'" + a temporary string trips GCC 12's -Wrestrict at -O3.
    std::string word(1, '\'');
    // it's becomes 'it'\''s': the quote closes, an escaped quote follows, and a new quote opens.
    for (const char c : path.string()) word.append(c == '\'' ? "'\\''" : std::string(1, c));
    word += '\'';
    return word;
}

CliResult RunKorvane(const std::string& args, const std::string& launcher) {
    const std::filesystem::path errFile =
        std::filesystem::temp_directory_path() / ("korvane-cli-err-" + std::to_string(::getpid()));
    const std::string command = (launcher.empty() ? "" : launcher + " ") + KORVANE_CLI + " " +
                                args + " 2>" + errFile.string();
    CliResult r;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return r;
    std::array<char, 4096> buf;
    size_t n;
    while ((n = std::fread(buf.data(), 1, buf.size(), pipe)) > 0) r.out.append(buf.data(), n);
    const int status = ::pclose(pipe);
    // This is the status of the shell popen started; -1 stands for no normal exit, as it does when
    // popen fails.
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream err(errFile);
    r.err.assign(std::istreambuf_iterator<char>(err), {});
    std::filesystem::remove(errFile);
    return r;
}

CliResult RunKorvaneIn(const std::string& folder, const std::vector<std::string>& args) {
    const std::string base = (std::filesystem::temp_directory_path() /
                              ("korvane-cli-" + std::to_string(::getpid()))).string();
    const std::string outFile = base + ".out", errFile = base + ".err";
    std::vector<std::string> words = {KORVANE_CLI};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // argv points into the strings of words, so words must not change before execv.
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    std::fflush(stdout);
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int out = ::open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(out, 1);
        ::dup2(err, 2);
        ::setenv("LC_ALL", "C", 1);
        ::setenv("LANG", "C", 1);
        // 126 marks a failed chdir and 127 a failed execv. A relative KORVANE_CLI would be looked
        // up from folder.
        if (::chdir(folder.c_str()) != 0) ::_exit(126);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    CliResult r;
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A child ended by signal 9 gives 137, as a shell reports it.
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    std::ifstream out(outFile, std::ios::binary), err(errFile, std::ios::binary);
    r.out.assign(std::istreambuf_iterator<char>(out), {});
    r.err.assign(std::istreambuf_iterator<char>(err), {});
    std::filesystem::remove(outFile);
    std::filesystem::remove(errFile);
    return r;
}

pid_t StartKorvane(const std::vector<std::string>& args) {
    std::vector<std::string> words = {KORVANE_CLI};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 1);
        ::dup2(null, 2);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    return pid;
}

void KillKorvane(pid_t pid) {
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
}

bool KorvaneEnded(pid_t pid) {
    int status = 0;
    // WNOHANG gives 0 while the child runs, so this is true just once, on the call that reaps it.
    return ::waitpid(pid, &status, WNOHANG) == pid;
}

std::string ReadWholeFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}
