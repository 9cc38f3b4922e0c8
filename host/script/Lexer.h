#pragma once
// Turns script text into tokens. Names are kept as written; the parser compares them ignoring
// case, as the language does.
#include <cstdint>
#include <string>
#include <vector>

namespace mxs {

enum class TokenKind {
    Integer,
    Integer64,  // 5L, or a hexadecimal number beyond 32 bits
    Float,
    Time,     // a number with the frame suffix: 12f
    String,
    Name,
    Keyword,  // name: (a keyword argument's name; the colon is consumed)
    Path,     // $ or $name; text is the name (empty for $), with any wildcards as written
    NameLiteral,  // #name; text is the name
    Punct,    // ( ) [ ] } , . .. : = == != < > <= >= + - * / ^ += -= *= /= #( #{ ;
    NewLine,
    Error,    // a malformed token; text is the reason, number 1 when the text ended inside it
    End,
};

struct Token {
    TokenKind kind = TokenKind::End;
    std::wstring text;  // name, string contents, punctuation, or the number as written
    double number = 0.0;
    int line = 1;
    bool spaceBefore = false;  // blank space right before the token (tells -1 from a - 1)
    int64_t whole = 0;         // an Integer64's value
};

// All tokens of text, ending with End; a malformed token becomes an Error token, after which
// nothing more is read.
std::vector<Token> Tokenize(const std::wstring& text);

}  // namespace mxs
