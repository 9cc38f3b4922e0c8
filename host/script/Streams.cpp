#include "host/script/Streams.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "host/script/Interpreter.h"
#include "platform/Path.h"
#include "platform/RegularFile.h"
#include "platform/Text.h"

namespace mxs {

namespace {

// What the system said about the last failed call, as the script error's reason.
std::wstring SystemReason(int error) { return platform::Utf8ToWide(std::strerror(error)); }

}  // namespace

Stream::~Stream() {
    if (file) std::fclose(file);  // a stream the script never closed: nobody to tell
}

void Stream::Write(const std::wstring& s) {
    if (inMemory) {
        content += s;
        return;
    }
    if (!file) Interpreter::Fail(L"Stream is not open for writing: " + path);
    const std::string bytes = platform::WideToUtf8(s);
    if (std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size())
        Interpreter::Fail(L"Unable to write to file: " + path + L" (" + SystemReason(errno) + L")");
}

void Stream::Close() {
    std::FILE* open = file;
    file = nullptr;
    closed = !inMemory;
    // Buffered bytes go out only now: a full disk shows here, not at the write.
    if (open && std::fclose(open) != 0)
        Interpreter::Fail(L"Unable to close file: " + path + L" (" + SystemReason(errno) + L")");
}

Stream* StreamOf(const Value& v) {
    if (v.kind != Value::Kind::Stream) Interpreter::Fail(L"Unable to convert: " + PrintForm(v) + L" to type: FileStream");
    auto* stream = static_cast<Stream*>(v.ref.get());
    if (stream->closed) Interpreter::Fail(L"Stream is closed: " + stream->path);
    return stream;
}

Value NewStringStream(std::wstring text) {
    auto* stream = new Stream;
    Value v = Value::Shared(Value::Kind::Stream, stream);
    stream->inMemory = true;
    stream->content = std::move(text);
    stream->text = L"StringStream";
    return v;
}

Value OpenFileStream(const std::wstring& path, const std::wstring& mode) {
    auto* stream = new Stream;
    Value v = Value::Shared(Value::Kind::Stream, stream);
    stream->path = path;
    if (mode.find_first_of(L"wa") == std::wstring::npos) {
        std::optional<std::string> bytes = platform::ReadFileBytes(path);
        if (!bytes) return Value::Undefined();
        stream->content = platform::Utf8ToWide(*bytes);
        if (!stream->content.empty() && stream->content[0] == 0xFEFF) stream->content.erase(0, 1);
    } else {
        const std::optional<std::string> target = platform::ResolvePathForCreation(path);
        const bool append = mode.find(L'a') != std::wstring::npos;
        const int fd = target ? platform::OpenOutputFileOrDevice(*target, O_WRONLY | O_CREAT | (append ? O_APPEND : O_TRUNC)) : -1;
        stream->file = fd >= 0 ? fdopen(fd, append ? "ab" : "wb") : nullptr;
        if (!stream->file) {
            if (fd >= 0) close(fd);
            return Value::Undefined();
        }
    }
    stream->text = L"FileStream";
    return v;
}

}  // namespace mxs
