#include "host/script/Parser.h"

#include <algorithm>
#include <cmath>

#include "host/Time.h"
#include "platform/Text.h"

namespace mxs {

namespace {
// Words that end a function's argument list instead of being an argument.
const wchar_t* const kNotArguments[] = {L"and", L"or", L"not", L"then", L"else", L"do",
                                        L"to", L"by", L"in", L"if", L"for", L"at", L"with"};
}  // namespace

class Parser::Nesting {
public:
    explicit Nesting(Parser& p) : parser(p) {
        if (++parser.nesting > kMaxNesting) {
            --parser.nesting;
            throw SyntaxError{L"expression nested too deeply", parser.Peek().line, false};
        }
    }
    ~Nesting() { --parser.nesting; }
    Nesting(const Nesting&) = delete;
    Nesting& operator=(const Nesting&) = delete;

private:
    Parser& parser;
};

Parser::Parser(const std::wstring& text) : tokens(Tokenize(text)) {}

// A malformed token fails the parse when the parser reaches it.
const Token& Parser::Peek(size_t ahead) const {
    const size_t p = pos + ahead;
    const Token& t = p < tokens.size() ? tokens[p] : tokens.back();
    if (t.kind == TokenKind::Error) throw SyntaxError{t.text, t.line, t.number != 0.0};
    return t;
}

const Token& Parser::Take() {
    const Token& t = Peek();
    if (pos < tokens.size() - 1) ++pos;
    return t;
}

bool Parser::IsPunct(const wchar_t* p, size_t ahead) const {
    return Peek(ahead).kind == TokenKind::Punct && Peek(ahead).text == p;
}

bool Parser::IsWord(const wchar_t* word, size_t ahead) const {
    return Peek(ahead).kind == TokenKind::Name && platform::EqualsNoCase(Peek(ahead).text, word);
}

bool Parser::AcceptPunct(const wchar_t* p) {
    if (!IsPunct(p)) return false;
    Take();
    return true;
}

bool Parser::AcceptWord(const wchar_t* word) {
    if (!IsWord(word)) return false;
    Take();
    return true;
}

void Parser::ExpectPunct(const wchar_t* p, const wchar_t* what) {
    if (!AcceptPunct(p)) Fail(what);
}

void Parser::ExpectWord(const wchar_t* word) {
    if (!AcceptWord(word)) Fail(word);
}

void Parser::SkipNewLines() {
    while (Peek().kind == TokenKind::NewLine) Take();
}

void Parser::Fail(const std::wstring& expected) const {
    const Token& t = Peek();
    std::wstring at;
    switch (t.kind) {
        case TokenKind::End: at = L"end of script"; break;
        case TokenKind::NewLine: at = L"end of line"; break;
        case TokenKind::String: at = L"\"" + t.text + L"\""; break;
        case TokenKind::Path: at = L"$" + t.text; break;
        case TokenKind::Keyword: at = t.text + L":"; break;
        default: at = t.text;
    }
    throw SyntaxError{L"at " + at + L", expected " + expected, t.line, t.kind == TokenKind::End};
}

void Parser::Deepen(Expr& parent, const Expr& kid) const {
    parent.depth = std::max(parent.depth, kid.depth + 1);
    if (parent.depth > kMaxDepth) throw SyntaxError{L"expression nested too deeply", parent.line, false};
}

void Parser::Adopt(Expr& parent, ExprPtr kid) const {
    Deepen(parent, *kid);
    parent.kids.push_back(std::move(kid));
}

ExprPtr Parser::Make(ExprKind kind, int line) const {
    auto e = std::make_unique<Expr>();
    e->kind = kind;
    e->line = line;
    return e;
}

std::optional<ExprPtr> Parser::Next() {
    while (Peek().kind == TokenKind::NewLine || IsPunct(L";")) Take();
    if (Peek().kind == TokenKind::End) return std::nullopt;
    ExprPtr e = Expression();
    if (Peek().kind != TokenKind::NewLine && Peek().kind != TokenKind::End && !IsPunct(L";"))
        Fail(L"<end of expression>");
    return e;
}

ExprPtr Parser::Expression() {
    Nesting nest(*this);
    const int line = Peek().line;
    if (IsWord(L"at") && IsWord(L"time", 1)) {
        pos += 2;
        auto e = Make(ExprKind::AtTime, line);
        Adopt(*e, Operand());
        Adopt(*e, Expression());
        return e;
    }
    if (IsWord(L"with") && (IsWord(L"animate", 1) || IsWord(L"quiet", 1))) Take();
    if ((IsWord(L"animate") || IsWord(L"quiet")) && (IsWord(L"on", 1) || IsWord(L"off", 1))) {
        const std::wstring name = platform::ToLowerAscii(Take().text);
        return ContextExpr(name, line);
    }
    if (IsWord(L"if")) return IfExpr();
    if (IsWord(L"for")) return ForExpr();
    return Assignment();
}

ExprPtr Parser::ContextExpr(const std::wstring& name, int line) {
    auto e = Make(ExprKind::Context, line);
    e->name = name;
    e->flag = platform::EqualsNoCase(Take().text, L"on");
    const Token& next = Peek();
    if (next.kind != TokenKind::NewLine && next.kind != TokenKind::End && !IsPunct(L";") && !IsPunct(L")"))
        Adopt(*e, Expression());
    return e;
}

ExprPtr Parser::IfExpr() {
    auto e = Make(ExprKind::If, Take().line);
    Adopt(*e, Expression());
    SkipNewLines();
    ExpectWord(L"then");
    SkipNewLines();
    Adopt(*e, Expression());
    size_t ahead = 0;
    while (Peek(ahead).kind == TokenKind::NewLine) ++ahead;
    if (IsWord(L"else", ahead)) {
        pos += ahead + 1;
        SkipNewLines();
        Adopt(*e, Expression());
    }
    return e;
}

ExprPtr Parser::ForExpr() {
    auto e = Make(ExprKind::For, Take().line);
    if (Peek().kind != TokenKind::Name) Fail(L"<loop variable>");
    e->name = Take().text;
    if (AcceptWord(L"in")) {
        e->flag = true;
        Adopt(*e, Expression());
    } else {
        ExpectPunct(L"=", L"= or in");
        Adopt(*e, Sum());
        ExpectWord(L"to");
        Adopt(*e, Sum());
        if (AcceptWord(L"by")) Adopt(*e, Sum());
    }
    SkipNewLines();
    ExpectWord(L"do");
    SkipNewLines();
    e->body = Expression();
    Deepen(*e, *e->body);
    return e;
}

ExprPtr Parser::Assignment() {
    ExprPtr target = Or();
    if (!IsPunct(L"=")) return target;
    if (target->kind != ExprKind::Variable && target->kind != ExprKind::Property && target->kind != ExprKind::Index)
        Fail(L"<end of expression>");
    auto e = Make(ExprKind::Assign, Take().line);
    SkipNewLines();
    Adopt(*e, std::move(target));
    Adopt(*e, Expression());
    return e;
}

ExprPtr Parser::Or() {
    ExprPtr left = And();
    while (IsWord(L"or")) {
        auto e = Make(ExprKind::Binary, Take().line);
        e->op = L"or";
        SkipNewLines();
        Adopt(*e, std::move(left));
        Adopt(*e, And());
        left = std::move(e);
    }
    return left;
}

ExprPtr Parser::And() {
    ExprPtr left = Comparison();
    while (IsWord(L"and")) {
        auto e = Make(ExprKind::Binary, Take().line);
        e->op = L"and";
        SkipNewLines();
        Adopt(*e, std::move(left));
        Adopt(*e, Comparison());
        left = std::move(e);
    }
    return left;
}

ExprPtr Parser::Comparison() {
    ExprPtr left = Sum();
    for (const wchar_t* op : {L"==", L"!=", L"<", L">", L"<=", L">="}) {
        if (!IsPunct(op)) continue;
        auto e = Make(ExprKind::Binary, Take().line);
        e->op = op;
        SkipNewLines();
        Adopt(*e, std::move(left));
        Adopt(*e, Sum());
        return e;
    }
    return left;
}

ExprPtr Parser::Sum() {
    ExprPtr left = Product();
    while (IsPunct(L"+") || IsPunct(L"-")) {
        auto e = Make(ExprKind::Binary, Peek().line);
        e->op = Take().text;
        SkipNewLines();
        Adopt(*e, std::move(left));
        Adopt(*e, Product());
        left = std::move(e);
    }
    return left;
}

ExprPtr Parser::Product() {
    ExprPtr left = Unary();
    while (IsPunct(L"*") || IsPunct(L"/")) {
        auto e = Make(ExprKind::Binary, Peek().line);
        e->op = Take().text;
        SkipNewLines();
        Adopt(*e, std::move(left));
        Adopt(*e, Unary());
        left = std::move(e);
    }
    return left;
}

ExprPtr Parser::Unary() {
    Nesting nest(*this);
    if (IsPunct(L"-")) {
        auto e = Make(ExprKind::Negate, Take().line);
        Adopt(*e, Unary());
        return e;
    }
    if (IsWord(L"not")) {
        auto e = Make(ExprKind::Not, Take().line);
        Adopt(*e, Unary());
        return e;
    }
    return CallOrOperand();
}

bool Parser::StartsOperand() const {
    const Token& t = Peek();
    switch (t.kind) {
        case TokenKind::Integer:
        case TokenKind::Float:
        case TokenKind::Time:
        case TokenKind::String:
        case TokenKind::Path: return true;
        case TokenKind::Name:
            for (const wchar_t* word : kNotArguments)
                if (platform::EqualsNoCase(t.text, word)) return false;
            return true;
        case TokenKind::Punct:
            // f -1 passes minus one; f - 1 and f-1 subtract
            if (t.text == L"-" && t.spaceBefore && !Peek(1).spaceBefore)
                return Peek(1).kind == TokenKind::Integer || Peek(1).kind == TokenKind::Float ||
                       Peek(1).kind == TokenKind::Time;
            return t.text == L"(" || t.text == L"#(";
        default: return false;
    }
}

// A call takes the operands and keyword arguments that follow on the same line; f() calls
// with none.
ExprPtr Parser::CallOrOperand() {
    ExprPtr callee = Operand();
    auto call = Make(ExprKind::Call, callee->line);
    if (IsPunct(L"(") && IsPunct(L")", 1)) {
        pos += 2;
        Adopt(*call, std::move(callee));
        return call;
    }
    bool hasArguments = false;
    while (StartsOperand() || Peek().kind == TokenKind::Keyword) {
        hasArguments = true;
        if (Peek().kind == TokenKind::Keyword) {
            std::wstring name = Take().text;
            ExprPtr value = SignedOperand();
            Deepen(*call, *value);
            call->keywords.push_back({std::move(name), std::move(value)});
        } else {
            if (call->kids.empty()) call->kids.emplace_back();
            Adopt(*call, SignedOperand());
        }
    }
    if (!hasArguments) return callee;
    if (call->kids.empty()) call->kids.emplace_back();
    Deepen(*call, *callee);
    call->kids[0] = std::move(callee);
    return call;
}

ExprPtr Parser::SignedOperand() {
    if (!IsPunct(L"-")) return Operand();
    auto e = Make(ExprKind::Negate, Take().line);
    Adopt(*e, Operand());
    return e;
}

ExprPtr Parser::Operand() {
    ExprPtr e = Factor();
    for (;;) {
        if (IsPunct(L".")) {
            auto p = Make(ExprKind::Property, Take().line);
            if (Peek().kind != TokenKind::Name) Fail(L"<property name>");
            p->name = Take().text;
            Adopt(*p, std::move(e));
            e = std::move(p);
        } else if (IsPunct(L"[")) {
            auto p = Make(ExprKind::Index, Take().line);
            Adopt(*p, std::move(e));
            Adopt(*p, Expression());
            ExpectPunct(L"]", L"]");
            e = std::move(p);
        } else {
            return e;
        }
    }
}

ExprPtr Parser::Factor() {
    const Token& t = Peek();
    const int line = t.line;
    auto literal = [&](Value v) {
        Take();
        auto e = Make(ExprKind::Literal, line);
        e->literal = std::move(v);
        return e;
    };
    switch (t.kind) {
        case TokenKind::Integer: return literal(Value::Int(static_cast<int>(t.number)));
        case TokenKind::Float: return literal(Value::Float(static_cast<float>(t.number)));
        case TokenKind::Time:
            return literal(Value::Time(static_cast<TimeValue>(std::lround(t.number * GetTicksPerFrame()))));
        case TokenKind::String: return literal(Value::String(t.text));
        case TokenKind::Path: {
            auto e = Make(ExprKind::Path, line);
            e->name = Take().text;
            return e;
        }
        case TokenKind::Name: {
            if (IsWord(L"true") || IsWord(L"on")) return literal(Value::Bool(true));
            if (IsWord(L"false") || IsWord(L"off")) return literal(Value::Bool(false));
            if (IsWord(L"undefined")) return literal(Value::Undefined());
            if (IsWord(L"ok")) return literal(Value::OkValue());
            for (const wchar_t* word : kNotArguments)
                if (IsWord(word)) Fail(L"<factor>");
            auto e = Make(ExprKind::Variable, line);
            e->name = Take().text;
            return e;
        }
        case TokenKind::Punct:
            if (t.text == L"(") return Parenthesised();
            if (t.text == L"#(") {
                auto e = Make(ExprKind::ArrayLit, Take().line);
                SkipNewLines();
                if (AcceptPunct(L")")) return e;
                for (;;) {
                    Adopt(*e, Expression());
                    SkipNewLines();
                    if (AcceptPunct(L")")) return e;
                    ExpectPunct(L",", L")");
                    SkipNewLines();
                }
            }
            break;
        default: break;
    }
    Fail(L"<factor>");
}

ExprPtr Parser::Parenthesised() {
    auto e = Make(ExprKind::Block, Take().line);
    for (;;) {
        while (Peek().kind == TokenKind::NewLine || IsPunct(L";")) Take();
        if (AcceptPunct(L")")) return e;
        if (Peek().kind == TokenKind::End) Fail(L")");
        Adopt(*e, Expression());
        if (Peek().kind != TokenKind::NewLine && !IsPunct(L";") && !IsPunct(L")")) Fail(L")");
    }
}

}  // namespace mxs
