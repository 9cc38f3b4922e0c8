#pragma once
// A whole file read into memory with parallel reads. Not a mapping: a file that another process
// truncates or rewrites while it is read must fail the import, not kill the process with SIGBUS.
// The file's size and times are compared before and after the read, so a file that changed
// meanwhile is refused ("file changed while it was read") and the bytes handed on are one
// consistent state of the file (it is read up to three times, a little apart, before that
// refusal, since a writer is often just saving it). Names that are not regular files (FIFOs,
// devices, folders) are refused before they are opened. The path is Windows-style text as the host
// gives it (platform/Path.h resolves it). Not copyable.
#include <string>
#include <string_view>

#include "importers/common/ImportProgress.h"

namespace importers {

// Why the on-disk path (UTF-8) cannot be read as a file, without opening it; empty when it is a
// regular file.
std::string RegularFileProblem(const std::string& onDisk);

class FileBytes {
public:
    FileBytes();
    ~FileBytes();
    FileBytes(const FileBytes&) = delete;
    FileBytes& operator=(const FileBytes&) = delete;

    // False, with Error() saying why ("cannot open: permission denied", "not a regular file"),
    // when the file cannot be read whole. An empty file opens with no bytes.
    // With progress (an import's first step) the read reports from fromPercent to toPercent as
    // its blocks arrive, since a large file takes a while to come in, and a cancel ends it (Error()
    // "cancelled").
    bool Open(std::wstring_view path, ImportProgress* progress = nullptr, int fromPercent = 0, int toPercent = 0);
    std::string_view Bytes() const { return {data, size}; }
    const std::string& Error() const { return error; }

private:
    bool ReadOnce(std::wstring_view path, ImportProgress* progress, int fromPercent, int toPercent);
    void Release();
    bool Fail(std::string reason);

    char* data = nullptr;
    size_t size = 0;
    std::string error;
};

}  // namespace importers
