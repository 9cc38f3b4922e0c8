#pragma once
// A regular file read in pieces at their offsets (pread), so an import holds what it builds and a
// few buffers, not a copy of the file. Not a mapping: a file cut short while it is read fails the
// import instead of killing the process with SIGBUS. Problem() compares the file's size and times
// with those it had when opened, and waits for a file written a moment ago to stay as it is, so a
// parse that read every piece of one state of the file can be told from one that raced a writer
// ("changed while it was read"). Names that are not
// regular files (FIFOs, devices, folders) are refused before they are opened. ReadAt may run on
// many threads at once. Not copyable.
#include <sys/stat.h>

#include <atomic>
#include <functional>
#include <string>
#include <string_view>

#include "importers/common/ByteSource.h"

namespace importers {

inline constexpr const char* kChangedWhileRead = "changed while it was read";

// Why the on-disk path (UTF-8) cannot be read as a file, without opening it; empty when it is a
// regular file.
std::string RegularFileProblem(const std::string& onDisk);
// The system's text for an errno value, starting in lower case ("permission denied").
std::string SystemReason(int code);

class FileSource final : public ByteSource {
public:
    FileSource() = default;
    ~FileSource() override;
    FileSource(const FileSource&) = delete;
    FileSource& operator=(const FileSource&) = delete;

    // False, with Error() saying why ("cannot open: permission denied", "not a regular file").
    bool Open(std::wstring_view path);
    const std::string& Error() const { return error; }

    uint64_t Size() const override { return static_cast<uint64_t>(opened.st_size); }
    bool ReadAt(uint64_t offset, size_t size, char* buffer) const override;
    std::string Problem() const override;

private:
    int fd = -1;
    struct stat opened {};
    mutable std::atomic<int> readError{0};  // the first failed read's errno, or -1 for an early end
    std::string error;
};

// Runs read on the file at path until it has read one state of the file: a read that raced a
// writer ("changed while it was read", whatever the parse made of its bytes) runs again, up
// to three times, a little apart, since a reload often meets the next save under way; undo runs
// before each new try. read gives its failure's reason, empty on success. The reason of the last
// failure, empty on success.
std::string ReadConsistently(std::wstring_view path, const std::function<std::string(const FileSource&)>& read,
                             const std::function<void()>& undo);

}  // namespace importers
