#include "host/script/Streams.h"

#include <cerrno>
#include <cstring>

#include "host/script/Interpreter.h"
#include "host/script/TextLimits.h"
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
        CheckTextLength(content.size() + s.size(), L"format to a string stream");
        content += s;
        return;
    }
    if (!file) Interpreter::Fail(L"Stream is not open for writing: " + path);
    const std::string bytes = platform::WideToUtf8(s);
    if (std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size())
        Interpreter::Fail(L"Unable to write to file: " + path + L" (" + SystemReason(errno) + L")");
}

void Stream::Close() {
    // The handle is forgotten before fclose, because the failure below throws and the destructor
    // would otherwise close it a second time. A string stream isn't marked closed and stays
    // usable.
    std::FILE* open = file;
    file = nullptr;
    closed = !inMemory;
    // Buffered bytes go out only now: a full disk shows here, not at the write.
    if (open && std::fclose(open) != 0)
        Interpreter::Fail(L"Unable to close file: " + path + L" (" + SystemReason(errno) + L")");
}

void Stream::Flush() {
    if (file && std::fflush(file) != 0)
        Interpreter::Fail(L"Unable to write to file: " + path + L" (" + SystemReason(errno) + L")");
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

}  // namespace mxs
