#pragma once
// The logical lines of a piece of OBJ text: a line that ends in a backslash is joined with the
// next one (with a blank between). Joined lines are copied into a buffer that is reused, so a
// continued line allocates only when it is longer than every one before it.
#include <cstring>
#include <string>
#include <string_view>

namespace importers {

class ObjLines {
public:
    explicit ObjLines(std::string_view text) : p(text.data()), end(text.data() + text.size()) {}

    // The next line without its line end; false after the last one. start is where the
    // line begins in the text (for error positions).
    bool Next(std::string_view& line, const char*& start) {
        if (p >= end) return false;
        start = p;
        const char* stop = LineEnd(p);
        const char* content = ContentEnd(p, stop);
        if (content == nullptr) {
            line = {p, static_cast<size_t>(stop - p)};
            p = stop < end ? stop + 1 : end;
            return true;
        }
        joined.clear();
        for (;;) {
            joined.append(p, content);
            p = stop < end ? stop + 1 : end;
            if (p >= end) break;
            joined += ' ';
            stop = LineEnd(p);
            content = ContentEnd(p, stop);
            if (content == nullptr) {
                joined.append(p, stop);
                p = stop < end ? stop + 1 : end;
                break;
            }
        }
        line = joined;
        return true;
    }

    // Where the next line begins.
    const char* Rest() const { return p; }
    // Goes on from a line start inside the text.
    void Seek(const char* lineStart) { p = lineStart; }

private:
    const char* LineEnd(const char* from) const {
        const void* found = std::memchr(from, '\n', static_cast<size_t>(end - from));
        return found ? static_cast<const char*>(found) : end;
    }
    // Where the text of a continued line ends (at its backslash); null when it does not continue.
    static const char* ContentEnd(const char* begin, const char* stop) {
        if (stop > begin && stop[-1] == '\r') --stop;
        return stop > begin && stop[-1] == '\\' ? stop - 1 : nullptr;
    }

    const char* p;
    const char* end;
    std::string joined;
};

}  // namespace importers
