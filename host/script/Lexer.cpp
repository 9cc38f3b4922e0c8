/*
 * Turns script text into a flat list of tokens in one pass from left to right. The scan loop picks
 * a reader from the current character and, where needed, what follows it; the reader consumes its
 * whole token and moves the shared position and line count past it. The first error is thrown as a
 * LexError, which ends the scan and becomes an Error token behind the tokens already read. An End
 * token closes the list in both cases.
 */
#include "host/script/Lexer.h"

#include <cerrno>
#include <cstdint>
#include <cwctype>

namespace mxs {

namespace {

// atEnd is set when the text ran out inside a comment, string or quoted name, so that more text
// could still complete it. It travels in the number of the Error token, as 1.0 or 0.0.
struct LexError {
    std::wstring message;
    int line;
    bool atEnd;
};

bool IsNameStart(wchar_t c) { return std::iswalpha(c) || c == L'_'; }
bool IsNameChar(wchar_t c) { return std::iswalnum(c) || c == L'_'; }

// Keeps a reference to the text, which must outlive the lexer. Run moves the tokens out, so a
// lexer serves for one run.
class Lexer {
public:
    explicit Lexer(const std::wstring& text) : src(text) {}

    std::vector<Token> Run() {
        try {
            Scan();
        } catch (const LexError& e) {
            tokens.push_back({TokenKind::Error, e.message, e.atEnd ? 1.0 : 0.0, e.line});
        }
        Add(TokenKind::End, L"");
        return std::move(tokens);
    }

private:
    void Scan() {
        while (pos < src.size()) {
            const wchar_t c = src[pos];
            // Set before any reader moves pos, so it describes the token's first character. In "a
            // -1" the minus is spaced and the 1 is not; a token straight after a line break or a
            // comment is not spaced either.
            spaced = pos > 0 && (src[pos - 1] == L' ' || src[pos - 1] == L'\t');
            if (c == L'\n') {
                // Added before line is raised, so the token belongs to the line it ends.
                Add(TokenKind::NewLine, L"\n");
                ++pos;
                ++line;
            } else if (c == L' ' || c == L'\t' || c == L'\r') {
                ++pos;
            } else if (c == L'-' && Peek(1) == L'-') {
                while (pos < src.size() && src[pos] != L'\n') ++pos;
            } else if (c == L'/' && Peek(1) == L'*') {
                BlockComment();
            } else if (c == L'\\' && RestOfLineBlank(pos + 1)) {
                SkipToNextLine();  // a backslash at the line end continues the line
            } else if (std::iswdigit(c) || (c == L'.' && std::iswdigit(Peek(1)))) {
                Number();
            } else if (c == L'"') {
                String();
            } else if (c == L'@' && Peek(1) == L'"') {
                VerbatimString();
            } else if (c == L'#' && IsNameStart(Peek(1))) {
                NameLiteral();
            } else if (c == L'$') {
                PathName();
            } else if (IsNameStart(c)) {
                Name();
            } else {
                Punct();
            }
        }
    }

    // Past the end this gives a null character, which is neither a digit nor a name character, so
    // the readers' loops stop there without a bounds check of their own.
    wchar_t Peek(size_t ahead) const { return pos + ahead < src.size() ? src[pos + ahead] : L'\0'; }

    void Add(TokenKind kind, std::wstring text, double number = 0.0) {
        tokens.push_back({kind, std::move(text), number, line, spaced});
    }

    [[noreturn]] void Fail(const std::wstring& message, bool atEnd = false) { throw LexError{message, line, atEnd}; }

    bool RestOfLineBlank(size_t from) const {
        for (size_t p = from; p < src.size() && src[p] != L'\n'; ++p)
            if (src[p] != L' ' && src[p] != L'\t' && src[p] != L'\r') return false;
        return true;
    }

    // Steps over the line break without a NewLine token, which is what joins the two lines, but
    // still counts it so that later tokens keep their right line.
    void SkipToNextLine() {
        while (pos < src.size() && src[pos] != L'\n') ++pos;
        if (pos < src.size()) {
            ++pos;
            ++line;
        }
    }

    void BlockComment() {
        pos += 2;
        while (pos < src.size() && !(src[pos] == L'*' && Peek(1) == L'/')) {
            if (src[pos] == L'\n') ++line;
            ++pos;
        }
        if (pos >= src.size()) Fail(L"unterminated comment", true);
        pos += 2;
    }

    // 0x1F: an integer, an Integer64 when it does not fit 32 bits.
    void HexNumber() {
        const size_t start = pos;
        pos += 2;
        while (std::iswxdigit(Peek(0))) ++pos;
        const std::wstring text = src.substr(start, pos - start);
        if (pos == start + 2 || IsNameChar(Peek(0))) Fail(L"bad number: " + src.substr(start, pos + 1 - start));
        errno = 0;
        const unsigned long long value = std::wcstoull(text.c_str() + 2, nullptr, 16);
        // A value past INT64_MAX is refused instead of wrapping to a negative number. Between the
        // limits, 0xFFFFFFFF becomes the Integer64 4294967295, not -1.
        if (errno == ERANGE || value > uint64_t(INT64_MAX)) Fail(L"number too large: " + text);
        Add(value > 2147483647ull ? TokenKind::Integer64 : TokenKind::Integer, text, double(value));
        // The exact value, since a double cannot hold every integer above 2^53.
        tokens.back().whole = static_cast<int64_t>(value);
    }

    void Number() {
        if (Peek(0) == L'0' && (Peek(1) == L'x' || Peek(1) == L'X')) return HexNumber();
        const size_t start = pos;
        bool isFloat = false;
        while (std::iswdigit(Peek(0))) ++pos;
        // The dot is also left alone before a name, so 1.x reads as 1, a dot and x, while "1." is
        // a float.
        if (Peek(0) == L'.' && Peek(1) != L'.' && !IsNameStart(Peek(1))) {  // 1..5 is a range
            isFloat = true;
            ++pos;
            while (std::iswdigit(Peek(0))) ++pos;
        }
        // An exponent needs a digit, after a sign or directly, so skipping two characters is right
        // in both forms: "e5" whole, or "e-" with its digits left to the loop. A bare 2e ends as a
        // bad number.
        if ((Peek(0) == L'e' || Peek(0) == L'E') &&
            (std::iswdigit(Peek(1)) || ((Peek(1) == L'-' || Peek(1) == L'+') && std::iswdigit(Peek(2))))) {
            isFloat = true;
            pos += 2;
            while (std::iswdigit(Peek(0))) ++pos;
        }
        const std::wstring text = src.substr(start, pos - start);
        const double value = std::wcstod(text.c_str(), nullptr);
        // A suffix counts only when no name character follows: 10f is a time, but 10fx falls
        // through to the bad number error.
        if ((Peek(0) == L'f' || Peek(0) == L'F') && !IsNameChar(Peek(1))) {
            ++pos;
            Add(TokenKind::Time, text + L"f", value);
        } else if ((Peek(0) == L'L' || Peek(0) == L'l') && !isFloat && !IsNameChar(Peek(1))) {
            ++pos;  // 5L: an Integer64
            errno = 0;
            const long long whole = std::wcstoll(text.c_str(), nullptr, 10);
            if (errno == ERANGE) Fail(L"number too large: " + text + L"L");
            Add(TokenKind::Integer64, text + L"L", value);
            tokens.back().whole = whole;
        } else if (IsNameChar(Peek(0))) {
            Fail(L"bad number: " + text + Peek(0));
        } else {
            // Without the L suffix, a decimal integer too large for 32 bits becomes a Float:
            // 3000000000 is a Float, though the same value in hex is an Integer64.
            Add(isFloat || value > 2147483647.0 ? TokenKind::Float : TokenKind::Integer, text, value);
        }
    }

    // A string may span lines. Its token and the unterminated error carry the line it opened on,
    // which is why they bypass Add and Fail; an unknown escape reports the line reached.
    void String() {
        const int startLine = line;
        ++pos;
        std::wstring value;
        for (;;) {
            if (pos >= src.size()) throw LexError{L"unterminated string", startLine, true};
            const wchar_t c = src[pos++];
            if (c == L'"') break;
            if (c == L'\n') ++line;
            if (c != L'\\') {
                value += c;
                continue;
            }
            if (pos >= src.size()) throw LexError{L"unterminated string", startLine, true};
            const wchar_t e = src[pos++];
            switch (e) {
                case L'n': value += L'\n'; break;
                case L't': value += L'\t'; break;
                case L'r': value += L'\r'; break;
                case L'"': value += L'"'; break;
                case L'\\': value += L'\\'; break;
                case L'%': value += L"\\%"; break;  // kept for format, which writes it as %
                default: Fail(std::wstring(L"unknown escape: \\") + e);
            }
        }
        tokens.push_back({TokenKind::String, std::move(value), 0.0, startLine, spaced});
    }

    // Backslashes are kept as they are, so @"c:\new" holds no line break, and the next quote ends
    // the string.
    void VerbatimString() {
        const int startLine = line;
        pos += 2;
        std::wstring value;
        while (pos < src.size() && src[pos] != L'"') {
            if (src[pos] == L'\n') ++line;
            value += src[pos++];
        }
        if (pos >= src.size()) throw LexError{L"unterminated string", startLine, true};
        ++pos;
        tokens.push_back({TokenKind::String, std::move(value), 0.0, startLine, spaced});
    }

    void NameLiteral() {
        const size_t start = ++pos;
        while (IsNameChar(Peek(0))) ++pos;
        Add(TokenKind::NameLiteral, src.substr(start, pos - start));
    }

    // Quotes allow characters a plain name cannot hold, such as spaces. Unquoted, * and ? are
    // taken too, and a lone $ gives a Path token with empty text.
    void PathName() {
        ++pos;
        std::wstring name;
        if (Peek(0) == L'\'') {
            ++pos;
            while (pos < src.size() && src[pos] != L'\'' && src[pos] != L'\n') name += src[pos++];
            // Only running out of text counts as incomplete; a line break inside the quotes is a
            // plain error, as more text would not mend it.
            if (Peek(0) != L'\'') Fail(L"unterminated name", pos >= src.size());
            ++pos;
        } else {
            while (IsNameChar(Peek(0)) || Peek(0) == L'*' || Peek(0) == L'?') name += src[pos++];
        }
        Add(TokenKind::Path, name);
    }

    // The colon must touch the name: "width:5" gives the keyword width and then 5, while "width
    // :5" gives a name and a separate colon.
    void Name() {
        const size_t start = pos;
        while (IsNameChar(Peek(0))) ++pos;
        std::wstring name = src.substr(start, pos - start);
        // name: is a keyword argument, but not the start of name::member
        if (Peek(0) == L':' && Peek(1) != L':') {
            ++pos;
            Add(TokenKind::Keyword, name);
        } else {
            Add(TokenKind::Name, name);
        }
    }

    // Pairs are tried first, or <= would split into < and =. A # that starts neither a name nor
    // one of these pairs ends as an unexpected character.
    void Punct() {
        static const wchar_t* kTwo[] = {L"==", L"!=", L"<=", L">=", L"#(", L"#{", L"+=", L"-=", L"*=", L"/=", L".."};
        for (const wchar_t* two : kTwo) {
            if (src.compare(pos, 2, two) == 0) {
                Add(TokenKind::Punct, two);
                pos += 2;
                return;
            }
        }
        const wchar_t c = src[pos];
        if (std::wstring(L"()[]},.:=<>+-*/^;").find(c) == std::wstring::npos)
            Fail(std::wstring(L"unexpected character: ") + c);
        Add(TokenKind::Punct, std::wstring(1, c));
        ++pos;
    }

    const std::wstring& src;
    size_t pos = 0;
    int line = 1;
    bool spaced = false;
    std::vector<Token> tokens;
};

}  // namespace

std::vector<Token> Tokenize(const std::wstring& text) { return Lexer(text).Run(); }

}  // namespace mxs
