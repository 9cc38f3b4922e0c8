#pragma once
// A whole file read into memory with parallel reads of a FileSource, for formats whose files are
// small or read whole. A file that changed while it was read is refused ("changed while it
// was read"), so the bytes handed on are one consistent state of the file (it is read up to three
// times, a little apart, before that refusal, since a writer is often just saving it). The path is
// Windows-style text as the host gives it (platform/Path.h resolves it). Not copyable.
#include <string>
#include <string_view>

#include "importers/common/FileSource.h"
#include "importers/common/CallbackInterrupter.h"

namespace importers {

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
    bool Open(std::wstring_view path, platform::Interrupter* progress = nullptr, int fromPercent = 0, int toPercent = 0);
    std::string_view Bytes() const { return {data, size}; }
    const std::string& Error() const { return error; }

private:
    // Bytes [from, to) of an open source in parallel blocks; false when they cannot be read (the
    // source's Problem() says why) or the import was cancelled.
    bool Read(const ByteSource& source, uint64_t from, uint64_t to, platform::Interrupter* progress, int fromPercent,
              int toPercent);
    bool ReadOnce(std::wstring_view path, platform::Interrupter* progress, int fromPercent, int toPercent);
    void Release();
    bool Fail(std::string reason);

    char* data = nullptr;
    size_t size = 0;
    std::string error;
};

}  // namespace importers
