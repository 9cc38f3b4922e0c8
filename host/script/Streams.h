#pragma once
// File and string streams: the host's createFile and openFile hand out file streams,
// stringStream a text in memory; format and print write to them with to:, readLine and eof read
// them.
#include <cstdio>
#include <string>

#include "host/script/Value.h"

namespace mxs {

struct Stream : SharedData {
    bool inMemory = false;
    std::wstring path;
    std::wstring content;  // a string stream's text, or what a file stream opened for reading holds
    size_t readPos = 0;
    std::FILE* file = nullptr;  // a file stream open for writing
    bool closed = false;

    ~Stream() override;
    void Write(const std::wstring& s);
    void Close();
    // Writes out what a file stream buffers (a full disk shows here).
    void Flush();
};

// The stream of a stream value; fails the script for other values and closed streams.
Stream* StreamOf(const Value& v);
Value NewStringStream(std::wstring text);

}  // namespace mxs
