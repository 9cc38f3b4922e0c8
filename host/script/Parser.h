#pragma once
// Parses tokens into top-level expressions, one at a time, so a script runs up to the point
// where it stops being valid.
#include <optional>
#include <string>
#include <vector>

#include "host/script/Syntax.h"
#include "host/script/Lexer.h"

namespace mxs {

struct SyntaxError {
    std::wstring message;  // "at <token>, expected <what>"
    int line;
    bool atEnd;  // the text ended before the expression did: more input may complete it
};

class Parser {
public:
    explicit Parser(const std::wstring& text);

    // The next top-level expression, or none at the end. Throws SyntaxError.
    std::optional<ExprPtr> Next();

private:
    const Token& Peek(size_t ahead = 0) const;
    const Token& Take();
    bool IsPunct(const wchar_t* p, size_t ahead = 0) const;
    bool IsWord(const wchar_t* word, size_t ahead = 0) const;
    bool AcceptPunct(const wchar_t* p);
    bool AcceptWord(const wchar_t* word);
    void ExpectPunct(const wchar_t* p, const wchar_t* what);
    void ExpectWord(const wchar_t* word);
    void SkipNewLines();
    [[noreturn]] void Fail(const std::wstring& expected) const;
    template <class T>
    std::unique_ptr<T> Make(int line) const {
        return std::make_unique<T>(line);
    }
    // kid, as an operand of parent; a tree deeper than kMaxDepth is refused, so evaluating and
    // destroying it stays within the stack (a binary's left operand adds no depth: chains are
    // walked in loops).
    ExprPtr Own(Expr& parent, ExprPtr kid) const;

    ExprPtr Expression();
    ExprPtr Assignment();
    ExprPtr Or();
    ExprPtr And();
    // Operands separated by word, each parsed by operand, combined by op.
    ExprPtr Chain(Op op, const wchar_t* word, ExprPtr (Parser::*operand)());
    // The operands from begin to end as a tree of op no deeper than their count's logarithm.
    ExprPtr Balanced(Op op, std::vector<ExprPtr>& operands, const std::vector<int>& lines, size_t begin, size_t end) const;
    ExprPtr NotExpr();
    ExprPtr Comparison();
    ExprPtr Sum();
    ExprPtr Product();
    ExprPtr Unary();
    ExprPtr Power();
    ExprPtr AsExpr();
    ExprPtr CallOrOperand();
    ExprPtr Operand();
    // A keyword argument's value: an operand, optionally negated (playbackRate:-1).
    ExprPtr SignedOperand();
    ExprPtr Factor();
    ExprPtr Parenthesised();
    ExprPtr ContextExpr(Context::Mode mode, int line);
    ExprPtr IfExpr();
    ExprPtr ForExpr();
    ExprPtr WhileExpr();
    ExprPtr DoExpr();
    ExprPtr CaseExpr();
    ExprPtr TryExpr();
    ExprPtr FunctionExpr();
    ExprPtr StructExpr();
    ExprPtr DeclareExpr();
    ExprPtr ExitExpr();
    ExprPtr ReturnExpr();
    ExprPtr PointLiteral();
    // The body after do or collect, with any where filter before it.
    void LoopBodyOf(Expr& loop, LoopBody& body);
    ExprPtr Binary(Op op, int line, ExprPtr left, ExprPtr right) const;
    bool StartsOperand() const;
    bool EndsExpression() const;

    // Counts the nesting of expressions; a text nested deeper than the limit is refused rather
    // than overflowing the stack of the parser and the interpreter.
    class Nesting;
    static constexpr int kMaxNesting = 300;
    static constexpr int kMaxDepth = 1000;

    std::vector<Token> tokens;
    size_t pos = 0;
    int nesting = 0;
};

}  // namespace mxs
