#pragma once
// A whole file mapped read-only into memory, the fastest way to hand a parser its bytes: no copy,
// and the pages fault in on the threads that parse them. The path is Windows-style text as the
// host gives it (platform/Path.h resolves it). Not copyable; unmapped when destroyed.
#include <string>
#include <string_view>

namespace importers {

class MappedFile {
public:
    MappedFile() = default;
    ~MappedFile();
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    // False, with Error() saying why, when the file is missing, a folder or unreadable.
    // An empty file opens with no bytes.
    bool Open(std::wstring_view path);
    std::string_view Bytes() const { return {data, size}; }
    const std::string& Error() const { return error; }

private:
    void Close();

    const char* data = nullptr;
    size_t size = 0;
    std::string error;
};

}  // namespace importers
