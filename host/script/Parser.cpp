/*
 * Turns script text into expression trees by recursive descent over a token list, handing out one
 * top-level expression for each call of Next. Expression looks at the leading word to pick a
 * construct and otherwise falls through a ladder of methods, from assignment down to single
 * factors, in which a later method binds more tightly than the one before. The methods share one
 * cursor, pos, and leave it on the first token they did not use, so the caller decides whether
 * that token is acceptable. Newlines are tokens and can end an expression, which is why they are
 * skipped only at chosen places. Errors leave as SyntaxError, and two separate limits bound the
 * recursion while parsing and the height of the finished tree.
 */
#include "host/script/Parser.h"

#include <algorithm>
#include <cmath>

#include "host/script/Operators.h"
#include "platform/Text.h"

namespace mxs {

namespace {

// Words that end a function's argument list instead of being an argument.
const wchar_t* const kNotArguments[] = {L"and",   L"or",      L"not",     L"then",  L"else",  L"do",    L"to",
                                        L"by",    L"in",      L"if",      L"for",   L"at",    L"with",  L"of",
                                        L"where", L"collect", L"while",   L"catch", L"as",    L"case",  L"try",
                                        L"fn",    L"function", L"local",  L"global", L"exit", L"return", L"continue"};
// Constructs of the language this host does not run: refused where they start.
const wchar_t* const kUnsupported[] = {L"rollout", L"utility", L"macroScript", L"plugin", L"tool",
                                       L"rcmenu",  L"when",    L"coordsys",    L"about"};
}  // namespace

// Counts the parser's recursion for as long as it lives. Expression, NotExpr and Unary hold one,
// and any cycle among the grammar methods passes through at least one of these; a new recursive
// path has to keep that true, or deep input could exhaust the stack.
class Parser::Nesting {
public:
    explicit Nesting(Parser& p) : parser(p) {
        if (++parser.nesting > kMaxNesting) {
            // A constructor that throws gets no destructor call, so the count is taken back by
            // hand before throwing.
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

// The token list must hold at least one token, since Peek falls back on the last one and Take
// computes size() - 1.
Parser::Parser(const std::wstring& text) : tokens(Tokenize(text)) {}

// A malformed token fails the parse when the parser reaches it.
const Token& Parser::Peek(size_t ahead) const {
    // Looking past the end gives the last token again, so callers may look ahead any distance
    // without checking bounds. Looking ahead at a malformed token throws too, even if the parser
    // would not have taken it yet.
    const size_t p = pos + ahead;
    const Token& t = p < tokens.size() ? tokens[p] : tokens.back();
    if (t.kind == TokenKind::Error) throw SyntaxError{t.text, t.line, t.number != 0.0};
    return t;
}

// The last token is handed out but never passed, so pos stays a valid index. A loop that takes
// tokens must therefore stop at the end token itself, or it would spin on it. The reference points
// into tokens and stays usable after the cursor moves.
const Token& Parser::Take() {
    const Token& t = Peek();
    if (pos < tokens.size() - 1) ++pos;
    return t;
}

bool Parser::IsPunct(const wchar_t* p, size_t ahead) const {
    return Peek(ahead).kind == TokenKind::Punct && Peek(ahead).text == p;
}

// Reserved words are ordinary Name tokens, told apart only by this comparison, which ignores case.
// That lets the same word be a construct in one place and a property name in another.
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

// what is the text shown after "expected" in the message, not the token that is tested.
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
    // The end of the script is named at the line of its last token, not at the empty line after it.
    int line = t.line;
    if (t.kind == TokenKind::End)
        for (size_t p = std::min(pos, tokens.size() - 1); p-- > 0;)
            if (tokens[p].kind != TokenKind::NewLine) {
                line = tokens[p].line;
                break;
            }
    // The last field is true when the text ran out rather than being wrong where it stands, so a
    // catcher can tell an incomplete script from a faulty one.
    throw SyntaxError{L"at " + at + L", expected " + expected, line, t.kind == TokenKind::End};
}

// Call this once the kid is finished, because its depth is read here and not followed later. A kid
// of depth 4 lifts the parent to 5, and a second kid of depth 2 leaves it there. The kid is only
// passed through: the caller must store the returned pointer.
ExprPtr Parser::Own(Expr& parent, ExprPtr kid) const {
    parent.depth = std::max(parent.depth, kid->depth + 1);
    if (parent.depth > kMaxDepth) throw SyntaxError{L"expression nested too deeply", parent.line, false};
    return kid;
}

ExprPtr Parser::Binary(Op op, int line, ExprPtr left, ExprPtr right) const {
    auto e = Make<mxs::Binary>(line);
    e->op = op;
    const auto logic = [](Op o) { return o == Op::And || o == Op::Or; };
    // links grows by one for each arithmetic or comparison operator chained down the left side;
    // and and or are left out because Balanced keeps them shallow. The left node has to be read
    // before it is moved into e below.
    if (left->kind == NodeKind::Binary && !logic(op) && !logic(As<mxs::Binary>(*left).op))
        e->links = As<mxs::Binary>(*left).links + 1;
    // The left operand is walked in a loop: it adds no depth.
    e->depth = left->depth;
    // Stored without Own on purpose. In a + b + c each right operand asks for its own depth plus
    // one and the left adds nothing, so a sum of a thousand names is no deeper than a + b.
    e->left = std::move(left);
    e->right = Own(*e, std::move(right));
    return e;
}

// Each call goes on where the previous one stopped, and none is returned once only separators are
// left.
std::optional<ExprPtr> Parser::Next() {
    while (Peek().kind == TokenKind::NewLine || IsPunct(L";")) Take();
    if (Peek().kind == TokenKind::End) return std::nullopt;
    ExprPtr e = Expression();
    // A closing parenthesis also counts as an end, so for "1 )" this call returns the 1 and the
    // next call fails at the parenthesis.
    if (!EndsExpression()) Fail(L"<end of expression>");
    return e;
}

// Only looks: the terminator stays for the caller, since a ) belongs to the enclosing block and a
// newline may still be followed by else, catch or while.
bool Parser::EndsExpression() const {
    const Token& t = Peek();
    return t.kind == TokenKind::NewLine || t.kind == TokenKind::End || IsPunct(L";") || IsPunct(L")");
}

ExprPtr Parser::Expression() {
    Nesting nest(*this);
    const int line = Peek().line;
    // These words are refused only at the start of an expression; after a dot or as a right
    // operand they are read as plain names.
    if (Peek().kind == TokenKind::Name)
        for (const wchar_t* word : kUnsupported)
            if (IsWord(word))
                throw SyntaxError{L"at " + Peek().text + L", expected <expression> (" + Peek().text +
                                      L" is not supported by this host)",
                                  line, false};
    if (IsWord(L"at") && IsWord(L"time", 1)) {
        pos += 2;
        auto e = Make<AtTime>(line);
        // Operand rather than Expression, so that in "at time 10f (...)" the parenthesis is left
        // for the body instead of becoming an argument of 10f.
        e->time = Own(*e, Operand());
        e->body = Own(*e, Expression());
        return e;
    }
    static const std::pair<const wchar_t*, Context::Mode> kContexts[] = {{L"animate", Context::Mode::Animate},
                                                                         {L"quiet", Context::Mode::Quiet},
                                                                         {L"redraw", Context::Mode::Redraw},
                                                                         {L"undo", Context::Mode::Undo}};
    // The context words are not reserved: without on or off behind them nothing is consumed and
    // they are read as names, so a variable called quiet can still be assigned. For with undo
    // "move" on, at is 1 and label is 1, so on is looked for three tokens ahead and pos moves by
    // 3.
    for (const auto& [context, mode] : kContexts) {
        const bool with = IsWord(L"with") && IsWord(context, 1);
        const size_t at = with ? 1 : 0;
        if (!IsWord(context, at)) continue;
        // undo "label" on: the label names the undo record, which this host does not keep
        const size_t label = Peek(at + 1).kind == TokenKind::String ? 1 : 0;
        if (IsWord(L"on", at + 1 + label) || IsWord(L"off", at + 1 + label)) {
            pos += at + 1 + label;
            return ContextExpr(mode, line);
        }
    }
    if (IsWord(L"if")) return IfExpr();
    if (IsWord(L"for")) return ForExpr();
    if (IsWord(L"while")) return WhileExpr();
    if (IsWord(L"do")) return DoExpr();
    if (IsWord(L"case")) return CaseExpr();
    if (IsWord(L"try")) return TryExpr();
    if (IsWord(L"fn") || IsWord(L"function")) return FunctionExpr();
    // Both words are needed, so mapped alone stays usable as a name. FunctionExpr does not see the
    // prefix, hence the flag is set afterwards.
    if (IsWord(L"mapped") && (IsWord(L"fn", 1) || IsWord(L"function", 1))) {
        Take();
        ExprPtr f = FunctionExpr();
        As<Function>(*f).mapped = true;
        return f;
    }
    if (IsWord(L"struct")) return StructExpr();
    if (IsWord(L"local") || IsWord(L"global")) return DeclareExpr();
    if (IsWord(L"exit")) return ExitExpr();
    if (IsWord(L"return")) return ReturnExpr();
    if (IsWord(L"continue")) return Make<Continue>(Take().line);
    return Assignment();
}

// Expects the cursor on the on or off that Expression has already checked. With nothing after it
// on the line, body stays null.
ExprPtr Parser::ContextExpr(Context::Mode mode, int line) {
    auto e = Make<Context>(line);
    e->mode = mode;
    e->on = platform::EqualsNoCase(Take().text, L"on");
    if (!EndsExpression()) e->body = Own(*e, Expression());
    return e;
}

ExprPtr Parser::IfExpr() {
    auto e = Make<If>(Take().line);
    e->condition = Own(*e, Expression());
    SkipNewLines();
    if (AcceptWord(L"do")) {
        SkipNewLines();
        e->then = Own(*e, Expression());
        return e;
    }
    if (!AcceptWord(L"then")) Fail(L"then or do");
    SkipNewLines();
    e->then = Own(*e, Expression());
    // Newlines before else are counted, not taken. If no else follows they must remain, because
    // the first of them ends this if; taking them would run the next statement into it and fail
    // the parse. With one newline before else, ahead is 1 and pos moves by 2. In nested ifs the
    // innermost one gets the else.
    size_t ahead = 0;
    while (Peek(ahead).kind == TokenKind::NewLine) ++ahead;
    if (IsWord(L"else", ahead)) {
        pos += ahead + 1;
        SkipNewLines();
        e->otherwise = Own(*e, Expression());
    }
    return e;
}

// Both kinds of for pass their node twice: as loop, whose depth Own raises, and as body, whose
// fields are filled. The filter has to come before do or collect, and it stops there because those
// words cannot start an argument.
void Parser::LoopBodyOf(Expr& loop, LoopBody& body) {
    SkipNewLines();
    if (AcceptWord(L"where")) {
        body.filter = Own(loop, Expression());
        SkipNewLines();
    }
    if (AcceptWord(L"collect"))
        body.collect = true;
    else if (!AcceptWord(L"do"))
        Fail(L"do or collect");
    SkipNewLines();
    body.body = Own(loop, Expression());
}

ExprPtr Parser::ForExpr() {
    const int line = Take().line;
    if (Peek().kind != TokenKind::Name) Fail(L"<loop variable>");
    std::wstring variable = platform::ToLowerAscii(Take().text);
    // Which loop it is shows only after the first expression behind in, so the range node is made
    // first. When no to follows, it is dropped and its variable name moves to the ForIn node.
    auto range = Make<ForRange>(line);
    range->variable = std::move(variable);
    if (AcceptWord(L"in")) {
        ExprPtr first = Sum();
        if (!AcceptWord(L"to")) {
            auto e = Make<ForIn>(line);
            e->variable = std::move(range->variable);
            e->collection = Own(*e, std::move(first));
            LoopBodyOf(*e, *e);
            return e;
        }
        range->from = Own(*range, std::move(first));  // for i in 1 to n
    } else {
        ExpectPunct(L"=", L"= or in");
        range->from = Own(*range, Sum());
        ExpectWord(L"to");
    }
    range->to = Own(*range, Sum());
    // Without by the step stays null, which leaves the default to whoever runs the loop.
    if (AcceptWord(L"by")) range->by = Own(*range, Sum());
    LoopBodyOf(*range, *range);
    return range;
}

ExprPtr Parser::WhileExpr() {
    auto e = Make<While>(Take().line);
    e->condition = Own(*e, Expression());
    SkipNewLines();
    ExpectWord(L"do");
    SkipNewLines();
    e->body = Own(*e, Expression());
    return e;
}

ExprPtr Parser::DoExpr() {
    auto e = Make<DoWhile>(Take().line);
    SkipNewLines();
    e->body = Own(*e, Expression());
    SkipNewLines();
    ExpectWord(L"while");
    // The condition has to begin on the line of the while; newlines are skipped before that word
    // but not after it.
    e->condition = Own(*e, Expression());
    return e;
}

ExprPtr Parser::CaseExpr() {
    auto e = Make<Case>(Take().line);
    // "case of" has no subject, and it stays null.
    if (!IsWord(L"of")) e->subject = Own(*e, Expression());
    SkipNewLines();
    ExpectWord(L"of");
    SkipNewLines();
    ExpectPunct(L"(", L"(");
    for (;;) {
        while (Peek().kind == TokenKind::NewLine || IsPunct(L";")) Take();
        if (AcceptPunct(L")")) return e;
        CaseArm arm;
        // A name with a colon directly behind it arrives as one Keyword token, so a label such as
        // red: has to be turned back into a variable here. default: leaves the label null, which
        // is what marks that arm.
        if (Peek().kind == TokenKind::Keyword) {
            const Token& t = Take();
            if (!platform::EqualsNoCase(t.text, L"default")) {
                auto label = Make<Variable>(t.line);
                label->name = t.text;
                label->key = platform::ToLowerAscii(t.text);
                arm.label = Own(*e, std::move(label));
            }
        } else {
            // Or rather than Expression: a label can be a comparison or a logical expression, but
            // not an assignment or a statement.
            arm.label = Own(*e, Or());
            ExpectPunct(L":", L":");
        }
        SkipNewLines();
        arm.value = Own(*e, Expression());
        e->arms.push_back(std::move(arm));
        if (!EndsExpression()) Fail(L")");
    }
}

ExprPtr Parser::TryExpr() {
    auto e = Make<Try>(Take().line);
    SkipNewLines();
    e->body = Own(*e, Expression());
    SkipNewLines();
    ExpectWord(L"catch");
    SkipNewLines();
    e->handler = Own(*e, Expression());
    return e;
}

// The parameters and the = must stand on one line, since a newline among them is neither a name
// nor a keyword; the body may start on a later line.
ExprPtr Parser::FunctionExpr() {
    auto e = Make<Function>(Take().line);
    if (Peek().kind != TokenKind::Name) Fail(L"<function name>");
    e->name = Take().text;
    e->key = platform::ToLowerAscii(e->name);
    while (!IsPunct(L"=")) {
        if (Peek().kind == TokenKind::Name) {
            e->parameters.push_back(platform::ToLowerAscii(Take().text));
        } else if (Peek().kind == TokenKind::Keyword) {
            // key:default, where the default is any operand (true, a variable, -1); key: alone
            // leaves the parameter unsupplied when the call gives none.
            KeywordParameter k{platform::ToLowerAscii(Take().text), nullptr};
            // In "fn f a b:2 c: = ..." b gets 2 and c has a null default. An operand is read, not
            // an expression, because an expression would take the following parameters as call
            // arguments. A plain name right after key: is taken as its default, so positional
            // parameters belong before such a key.
            if (!IsPunct(L"=") && Peek().kind != TokenKind::Keyword) k.initial = Own(*e, SignedOperand());
            e->keywords.push_back(std::move(k));
        } else {
            Fail(L"<parameter> or =");
        }
    }
    Take();
    SkipNewLines();
    e->body = Own(*e, Expression());
    return e;
}

ExprPtr Parser::StructExpr() {
    auto e = Make<Struct>(Take().line);
    if (Peek().kind != TokenKind::Name) Fail(L"<struct name>");
    e->name = Take().text;
    e->key = platform::ToLowerAscii(e->name);
    SkipNewLines();
    ExpectPunct(L"(", L"(");
    for (;;) {
        while (Peek().kind == TokenKind::NewLine || IsPunct(L",")) Take();
        if (AcceptPunct(L")")) return e;
        if (AcceptWord(L"public") || AcceptWord(L"private")) continue;  // every member is reachable here
        if (IsWord(L"on") && IsWord(L"create", 1)) {
            pos += 2;
            // The do after on create is optional.
            AcceptWord(L"do");
            SkipNewLines();
            if (e->onCreate) Fail(L"<member> (on create is given once)");
            e->onCreate = Own(*e, Expression());
        } else if (IsWord(L"fn") || IsWord(L"function") || (IsWord(L"mapped") && IsWord(L"fn", 1))) {
            const bool mapped = AcceptWord(L"mapped");
            ExprPtr f = Own(*e, FunctionExpr());
            StructMember m;
            // The node passes from the ExprPtr to the member's typed pointer without a copy;
            // release comes first so that only one of them owns it.
            m.method.reset(&As<Function>(*f.release()));
            m.method->mapped = mapped;
            m.name = m.method->name;
            m.key = m.method->key;
            e->members.push_back(std::move(m));
        } else {
            if (Peek().kind != TokenKind::Name) Fail(L"<member>");
            StructMember m;
            m.name = Take().text;
            m.key = platform::ToLowerAscii(m.name);
            if (AcceptPunct(L"=")) {
                SkipNewLines();
                m.initial = Own(*e, Expression());
            }
            e->members.push_back(std::move(m));
        }
        // Compares the newest member with all earlier ones by lower case key, so Size and size
        // clash, and so do a field and a method. Writing n + 1 < size() keeps an empty list, as
        // after a leading on create, from wrapping below zero.
        for (size_t n = 0; n + 1 < e->members.size(); ++n)
            if (e->members[n].key == e->members.back().key) Fail(L"<member> (" + e->members.back().name + L" is there twice)");
        // A newline separates members as well as a comma does.
        if (!IsPunct(L",") && !IsPunct(L")") && Peek().kind != TokenKind::NewLine) Fail(L", or )");
    }
}

ExprPtr Parser::DeclareExpr() {
    auto e = Make<Declare>(Peek().line);
    e->global = IsWord(L"global");
    Take();
    for (;;) {
        if (Peek().kind != TokenKind::Name) Fail(L"<variable name>");
        Declaration d{platform::ToLowerAscii(Take().text), nullptr, {}};
        if (AcceptPunct(L"=")) {
            SkipNewLines();
            // The comma is no operator, so the value ends there and "local a = 1, b" declares two
            // names, the second with a null value.
            d.value = Own(*e, Expression());
        }
        e->names.push_back(std::move(d));
        if (!AcceptPunct(L",")) return e;
        SkipNewLines();
    }
}

ExprPtr Parser::ExitExpr() {
    auto e = Make<Exit>(Take().line);
    if (AcceptWord(L"with")) e->value = Own(*e, Expression());
    return e;
}

ExprPtr Parser::ReturnExpr() {
    auto e = Make<Return>(Take().line);
    // A bare return ends at a newline, a semicolon or a closing parenthesis and keeps a null
    // value.
    if (!EndsExpression()) e->value = Own(*e, Expression());
    return e;
}

ExprPtr Parser::Assignment() {
    ExprPtr target = Or();
    // Op::Eq serves as the mark for "no assignment" and Op::None as plain =. IsPunct compares the
    // whole token, so == is not mistaken for =.
    const Op op = IsPunct(L"=") ? Op::None : IsPunct(L"+=") ? Op::Add : IsPunct(L"-=") ? Op::Sub
                : IsPunct(L"*=") ? Op::Mul : IsPunct(L"/=") ? Op::Div : Op::Eq;
    if (op == Op::Eq) return target;  // no assignment
    // The left side has been parsed in full by now, so a + b = 3 arrives with a sum as its target
    // and is refused here.
    if (target->kind != NodeKind::Variable && target->kind != NodeKind::Property && target->kind != NodeKind::Index)
        Fail(L"<end of expression>");
    auto e = Make<Assign>(Take().line);
    e->op = op;
    SkipNewLines();
    e->target = Own(*e, std::move(target));
    // The value is a whole expression again, which makes assignment group to the right: a = b = 3
    // is a = (b = 3).
    e->value = Own(*e, Expression());
    return e;
}

ExprPtr Parser::Or() { return Chain(Op::Or, L"or", &Parser::And); }

ExprPtr Parser::And() { return Chain(Op::And, L"and", &Parser::NotExpr); }

// a op b op c ..., as a balanced tree: and and or are associative and evaluate their operands
// from left to right either way, so a chain of any length stays shallow.
ExprPtr Parser::Chain(Op op, const wchar_t* word, ExprPtr (Parser::*operand)()) {
    std::vector<ExprPtr> operands;
    std::vector<int> lines;  // lines[n]: the line of the operator before operands[n + 1]
    operands.push_back((this->*operand)());
    while (IsWord(word)) {
        lines.push_back(Take().line);
        SkipNewLines();
        operands.push_back((this->*operand)());
    }
    return Balanced(op, operands, lines, 0, operands.size());
}

// Builds the tree for operands[begin, end), which must not be empty, and moves each operand out
// once. The operator joining the halves stands just before operands[middle], hence lines[middle -
// 1]. With four operands middle is 2: the halves are 0-1 and 2-3, and the root gets lines[1].
ExprPtr Parser::Balanced(Op op, std::vector<ExprPtr>& operands, const std::vector<int>& lines, size_t begin,
                         size_t end) const {
    if (end - begin == 1) return std::move(operands[begin]);
    const size_t middle = begin + (end - begin) / 2;
    ExprPtr left = Balanced(op, operands, lines, begin, middle);
    return Binary(op, lines[middle - 1], std::move(left), Balanced(op, operands, lines, middle, end));
}

// not binds more loosely than comparisons: not a == b is not (a == b).
ExprPtr Parser::NotExpr() {
    Nesting nest(*this);
    if (!IsWord(L"not")) return Comparison();
    auto e = Make<Not>(Take().line);
    e->operand = Own(*e, NotExpr());
    return e;
}

// Takes at most one comparison. In a < b < c the second < is left over and the caller rejects it.
ExprPtr Parser::Comparison() {
    ExprPtr left = Sum();
    for (const wchar_t* op : {L"==", L"!=", L"<", L">", L"<=", L">="}) {
        if (!IsPunct(op)) continue;
        const int line = Take().line;
        SkipNewLines();
        return Binary(OperatorOf(op), line, std::move(left), Sum());
    }
    return left;
}

// Groups to the left: 10 - 3 - 2 is (10 - 3) - 2, which is 5. A line may break after the operator
// but not before it, since a newline in front ends the loop. Product works the same way one level
// tighter.
ExprPtr Parser::Sum() {
    ExprPtr left = Product();
    while (IsPunct(L"+") || IsPunct(L"-")) {
        const int line = Peek().line;
        const Op op = OperatorOf(Take().text);
        SkipNewLines();
        left = Binary(op, line, std::move(left), Product());
    }
    return left;
}

ExprPtr Parser::Product() {
    ExprPtr left = Unary();
    while (IsPunct(L"*") || IsPunct(L"/")) {
        const int line = Peek().line;
        const Op op = OperatorOf(Take().text);
        SkipNewLines();
        left = Binary(op, line, std::move(left), Unary());
    }
    return left;
}

// The minus covers a whole power: -2^2 is -(2^2), which is -4.
ExprPtr Parser::Unary() {
    Nesting nest(*this);
    if (IsPunct(L"-")) {
        auto e = Make<Negate>(Take().line);
        e->operand = Own(*e, Unary());
        return e;
    }
    return Power();
}

ExprPtr Parser::Power() {
    ExprPtr left = AsExpr();
    if (!IsPunct(L"^")) return left;
    const int line = Take().line;
    // The right side goes back to Unary, which allows 2^-1 and groups to the right: 2^3^2 is 2^9,
    // or 512. Unlike the other binary operators, ^ does not allow a line break behind it.
    return Binary(Op::Pow, line, std::move(left), Unary());
}

// as binds more tightly than ^ and the leading minus but takes a whole call: f x as string
// converts the result of f x, and -x as string negates the converted value. Repeated conversions
// apply from left to right, and each adds a level of depth.
ExprPtr Parser::AsExpr() {
    ExprPtr left = CallOrOperand();
    while (IsWord(L"as")) {
        auto e = Make<AsType>(Take().line);
        e->value = Own(*e, std::move(left));
        e->type = Own(*e, Operand());
        left = std::move(e);
    }
    return left;
}

// Decides where a call's argument list ends. A token accepted here by mistake would turn the
// operand before it into a function.
bool Parser::StartsOperand() const {
    const Token& t = Peek();
    switch (t.kind) {
        case TokenKind::Integer:
        case TokenKind::Integer64:
        case TokenKind::Float:
        case TokenKind::Time:
        case TokenKind::String:
        case TokenKind::NameLiteral:
        case TokenKind::Path: return true;
        case TokenKind::Name:
            for (const wchar_t* word : kNotArguments)
                if (platform::EqualsNoCase(t.text, word)) return false;
            return true;
        case TokenKind::Punct:
            // f -1 passes minus one; f - 1 and f-1 subtract
            if (t.text == L"-" && t.spaceBefore && !Peek(1).spaceBefore)
                return Peek(1).kind == TokenKind::Integer || Peek(1).kind == TokenKind::Integer64 ||
                       Peek(1).kind == TokenKind::Float || Peek(1).kind == TokenKind::Time;
            // A [ counts only with a space in front: f [1,2,3] passes a point, while f[1] has
            // already been read by Operand as an index. For ( the space makes no difference.
            return t.text == L"(" || t.text == L"#(" || t.text == L"#{" || (t.text == L"[" && t.spaceBefore);
        default: return false;
    }
}

// A call takes the operands and keyword arguments that follow on the same line; f() calls
// with none.
ExprPtr Parser::CallOrOperand() {
    ExprPtr callee = Operand();
    // Made before it is known whether this is a call, and dropped if no argument follows. The
    // callee's kind is not checked, so even a number followed by an operand parses as a call.
    auto call = Make<Call>(callee->line);
    if (IsPunct(L"(") && IsPunct(L")", 1)) {
        pos += 2;
        call->callee = Own(*call, std::move(callee));
        return call;
    }
    bool hasArguments = false;
    while (StartsOperand() || Peek().kind == TokenKind::Keyword) {
        hasArguments = true;
        if (Peek().kind == TokenKind::Keyword) {
            // The name is passed on as the token spells it, not lowered as parameter names are in
            // FunctionExpr.
            std::wstring name = Take().text;
            call->keywords.push_back({std::move(name), Own(*call, SignedOperand())});
        } else {
            // Arguments are operands, not calls: f g 1 passes g and 1 to f, and passing the result
            // of g 1 takes parentheses.
            call->arguments.push_back(Own(*call, SignedOperand()));
        }
    }
    if (!hasArguments) return callee;
    call->callee = Own(*call, std::move(callee));
    return call;
}

// Accepts a single minus, which covers the operand with its properties and indexes: -a.x is
// -(a.x).
ExprPtr Parser::SignedOperand() {
    if (!IsPunct(L"-")) return Operand();
    auto e = Make<Negate>(Take().line);
    e->operand = Own(*e, Operand());
    return e;
}

ExprPtr Parser::Operand() {
    ExprPtr e = Factor();
    // Each suffix wraps what has been read so far, so a.b[1].c ends as property c of an index into
    // a.b. Any word may follow the dot, reserved ones included. A [ after a space is left alone,
    // as it may start a point argument.
    for (;;) {
        if (IsPunct(L".")) {
            auto p = Make<Property>(Take().line);
            if (Peek().kind != TokenKind::Name) Fail(L"<property name>");
            p->name = Take().text;
            p->key = platform::ToLowerAscii(p->name);
            p->object = Own(*p, std::move(e));
            e = std::move(p);
        } else if (IsPunct(L"[") && !Peek().spaceBefore) {
            auto p = Make<Index>(Take().line);
            p->object = Own(*p, std::move(e));
            p->index = Own(*p, Expression());
            ExpectPunct(L"]", L"]");
            e = std::move(p);
        } else {
            return e;
        }
    }
}

// Exactly three coordinates are required; line breaks are allowed around each of them.
ExprPtr Parser::PointLiteral() {
    auto e = Make<mxs::PointLiteral>(Take().line);
    for (int n = 0; n < 3; ++n) {
        SkipNewLines();
        e->coordinates[n] = Own(*e, Expression());
        SkipNewLines();
        if (n < 2) ExpectPunct(L",", L", (a point has three coordinates)");
    }
    ExpectPunct(L"]", L"] (a point has three coordinates)");
    return e;
}

ExprPtr Parser::Factor() {
    const Token& t = Peek();
    const int line = t.line;
    // The token is taken only after the caller has built v from it.
    auto literal = [&](Value v) -> ExprPtr {
        Take();
        auto e = Make<Literal>(line);
        e->value = std::move(v);
        return e;
    };
    switch (t.kind) {
        case TokenKind::Integer: return literal(Value::Int(static_cast<int>(t.number)));
        // The 64-bit value comes from whole because number is a double, which is exact only up to
        // 2^53.
        case TokenKind::Integer64: return literal(Value::Int64(t.whole));
        case TokenKind::Float: return literal(Value::Float(t.number));
        case TokenKind::Time: {
            Ticks ticks = 0;
            // Thrown directly instead of through Fail: the token is of the right kind, only its
            // value does not fit.
            if (!FramesToTicks(t.number, &ticks))
                throw SyntaxError{L"time out of range: " + t.text, line, false};
            return literal(Value::Time(ticks));
        }
        case TokenKind::String: return literal(Value::String(t.text));
        case TokenKind::NameLiteral: return literal(Value::Name(t.text));
        case TokenKind::Path: {
            auto e = Make<Path>(line);
            e->name = Take().text;
            return e;
        }
        case TokenKind::Name: {
            if (IsWord(L"true") || IsWord(L"on")) return literal(Value::Bool(true));
            if (IsWord(L"false") || IsWord(L"off")) return literal(Value::Bool(false));
            if (IsWord(L"undefined")) return literal(Value::Undefined());
            if (IsWord(L"ok")) return literal(Value::OkValue());
            // Reserved words cannot be read as variables, so a missing operand, as in "if then",
            // is reported at the word itself.
            for (const wchar_t* word : kNotArguments)
                if (IsWord(word)) Fail(L"<factor>");
            auto e = Make<Variable>(line);
            e->name = Take().text;
            e->key = platform::ToLowerAscii(e->name);
            return e;
        }
        case TokenKind::Punct:
            if (t.text == L"(") return Parenthesised();
            if (t.text == L"[") return PointLiteral();
            if (t.text == L"#{") {
                auto e = Make<BitArrayLiteral>(Take().line);
                SkipNewLines();
                if (AcceptPunct(L"}")) return e;
                for (;;) {
                    // An item is a pair whose second half is null for a single number: #{1..3, 7}
                    // gives (1, 3) and (7, null). A comma must be followed by another item.
                    ExprPtr first = Own(*e, Sum());
                    ExprPtr last;
                    if (AcceptPunct(L"..")) last = Own(*e, Sum());
                    e->items.emplace_back(std::move(first), std::move(last));
                    SkipNewLines();
                    if (AcceptPunct(L"}")) return e;
                    ExpectPunct(L",", L"}");
                    SkipNewLines();
                }
            }
            if (t.text == L"#(") {
                auto e = Make<ArrayLiteral>(Take().line);
                SkipNewLines();
                if (AcceptPunct(L")")) return e;
                for (;;) {
                    // As in the bit array, a trailing comma is an error, because the closing
                    // parenthesis cannot start an expression.
                    e->items.push_back(Own(*e, Expression()));
                    SkipNewLines();
                    if (AcceptPunct(L")")) return e;
                    ExpectPunct(L",", L")");
                    SkipNewLines();
                }
            }
            break;
        default: break;
    }
    // Fail always throws, so no value is returned from here.
    Fail(L"<factor>");
}

// Parentheses always give a Block, for (1 + 2) as much as for several statements, and () gives an
// empty one.
ExprPtr Parser::Parenthesised() {
    auto e = Make<Block>(Take().line);
    for (;;) {
        while (Peek().kind == TokenKind::NewLine || IsPunct(L";")) Take();
        if (AcceptPunct(L")")) return e;
        // Checked before Expression so that an unclosed parenthesis is reported as a missing ) and
        // not as a missing factor.
        if (Peek().kind == TokenKind::End) Fail(L")");
        e->items.push_back(Own(*e, Expression()));
        if (!EndsExpression()) Fail(L")");
    }
}

}  // namespace mxs
