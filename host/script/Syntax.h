#pragma once
// The syntax tree of a script: one node type per form, as the parser builds it. The resolver
// binds its names to where they are kept; the interpreter then runs it and changes nothing in it.
#include <memory>
#include <string>
#include <vector>

#include "host/script/Value.h"

namespace mxs {

enum class NodeKind : uint8_t {
    Literal,
    Variable,
    Path,
    Property,
    Index,
    Call,
    Assign,
    Binary,
    As,
    Not,
    Negate,
    Block,
    ArrayLiteral,
    BitArrayLiteral,
    PointLiteral,
    AtTime,
    Context,
    If,
    ForRange,
    ForIn,
    While,
    DoWhile,
    Exit,
    Continue,
    Return,
    Case,
    Try,
    Function,
    Struct,
    Declare,
};

// The operators of Binary and of compound Assign.
enum class Op : uint8_t { None, Add, Sub, Mul, Div, Pow, Eq, Ne, Lt, Gt, Le, Ge, And, Or };

struct Expr {
    Expr(NodeKind k, int l) : kind(k), line(l) {}
    virtual ~Expr() = default;
    Expr(const Expr&) = delete;
    Expr& operator=(const Expr&) = delete;

    NodeKind kind;
    int line;
    int depth = 1;  // levels of the tree below and including this node
};
using ExprPtr = std::unique_ptr<Expr>;

// The node e is, by its kind.
template <class T>
const T& As(const Expr& e) {
    return static_cast<const T&>(e);
}
template <class T>
T& As(Expr& e) {
    return static_cast<T&>(e);
}

struct Global;

// Where a name is kept, as the resolver found it: a slot of the running frame or of a frame
// around it, or a global of the interpreter (which may still be unset).
struct Binding {
    // Member: a member of the struct instance whose method (or construction) runs in the frame
    // hops out; slot is the member's index.
    enum class Where : uint8_t { Unresolved, Local, Global, Member };
    Where where = Where::Unresolved;
    uint16_t hops = 0;  // frames to go out: 0 is the running one, 1 the frame its function was defined in
    int slot = 0;
    Global* global = nullptr;
};

template <NodeKind K>
struct Node : Expr {
    static constexpr NodeKind kKind = K;
    explicit Node(int line) : Expr(K, line) {}
};

struct Literal : Node<NodeKind::Literal> {
    using Node::Node;
    Value value;
};

struct Variable : Node<NodeKind::Variable> {
    using Node::Node;
    std::wstring name;  // as written
    std::wstring key;   // lower case
    Binding binding;
};

// $ (name empty), $name, $wild*.
struct Path : Node<NodeKind::Path> {
    using Node::Node;
    std::wstring name;
};

struct Property : Node<NodeKind::Property> {
    using Node::Node;
    ExprPtr object;
    std::wstring name;  // as written
    std::wstring key;   // lower case
};

struct Index : Node<NodeKind::Index> {
    using Node::Node;
    ExprPtr object, index;
};

struct KeywordArgument {
    std::wstring name;
    ExprPtr value;
};

struct Call : Node<NodeKind::Call> {
    using Node::Node;
    ExprPtr callee;
    std::vector<ExprPtr> arguments;
    std::vector<KeywordArgument> keywords;
};

// target = value; with an operator, target op= value. The target is a Variable, Property or Index.
struct Assign : Node<NodeKind::Assign> {
    using Node::Node;
    Op op = Op::None;
    ExprPtr target, value;
    // For v = v + a + b ... with operands that cannot change v: a, b, ..., which are appended to
    // v in place when all are strings, as v += a does (set by the resolver).
    std::vector<const Expr*> appends;
};

struct Binary : Node<NodeKind::Binary> {
    using Node::Node;
    ~Binary() override;
    Op op = Op::None;
    ExprPtr left, right;
    // a + b + c ...: the binaries, this one included, down the left operands (and and or, which
    // are kept balanced, end a chain). The left operand adds no depth: the chain is walked in a
    // loop, so any length of it stays within the stack.
    int links = 1;
    // Set by the resolver: the right operand cannot change the left one; both operands are
    // literals or variables and the operator is neither and nor or.
    bool rightChangesNothing = false;
    bool plainOperands = false;
};

// A chain's links are freed one after another, not by recursion.
inline Binary::~Binary() {
    while (left && left->kind == NodeKind::Binary) {
        ExprPtr next = std::move(As<Binary>(*left).left);
        left = std::move(next);
    }
}

struct AsType : Node<NodeKind::As> {
    using Node::Node;
    ExprPtr value, type;
};

struct Not : Node<NodeKind::Not> {
    using Node::Node;
    ExprPtr operand;
};

struct Negate : Node<NodeKind::Negate> {
    using Node::Node;
    ExprPtr operand;
};

// ( items; ... ): the value of the last. The locals first bound in it end with it.
struct Block : Node<NodeKind::Block> {
    using Node::Node;
    std::vector<ExprPtr> items;
    std::vector<int> locals;  // their slots in the running frame
};

struct ArrayLiteral : Node<NodeKind::ArrayLiteral> {
    using Node::Node;
    std::vector<ExprPtr> items;
};

// #{1..5, 7}: single indices and ranges (last none for a single index).
struct BitArrayLiteral : Node<NodeKind::BitArrayLiteral> {
    using Node::Node;
    std::vector<std::pair<ExprPtr, ExprPtr>> items;
};

struct PointLiteral : Node<NodeKind::PointLiteral> {
    using Node::Node;
    ExprPtr coordinates[3];
};

struct AtTime : Node<NodeKind::AtTime> {
    using Node::Node;
    ExprPtr time, body;
};

// animate, quiet, redraw or undo, on or off, with a body or (a switch) without one.
struct Context : Node<NodeKind::Context> {
    using Node::Node;
    enum class Mode : uint8_t { Animate, Quiet, Redraw, Undo };
    Mode mode = Mode::Animate;
    bool on = false;
    ExprPtr body;  // none: switches the mode
};

struct If : Node<NodeKind::If> {
    using Node::Node;
    ExprPtr condition, then, otherwise;  // otherwise: none without else
};

// What the two for loops share: the loop variable (a slot of its own), where, do or collect.
struct LoopBody {
    std::wstring variable;  // lower case
    int slot = 0;
    ExprPtr filter;  // none without where
    ExprPtr body;
    bool collect = false;
};

// for name = from to to [by by]; also for name in from to to.
struct ForRange : Node<NodeKind::ForRange>, LoopBody {
    using Node::Node;
    ExprPtr from, to, by;  // by: none for 1
};

// for name in collection (an array or a string).
struct ForIn : Node<NodeKind::ForIn>, LoopBody {
    using Node::Node;
    ExprPtr collection;
};

struct While : Node<NodeKind::While> {
    using Node::Node;
    ExprPtr condition, body;
};

struct DoWhile : Node<NodeKind::DoWhile> {
    using Node::Node;
    ExprPtr body, condition;
};

struct Exit : Node<NodeKind::Exit> {
    using Node::Node;
    ExprPtr value;  // none: the loop's value is ok
};

struct Continue : Node<NodeKind::Continue> {
    using Node::Node;
};

struct Return : Node<NodeKind::Return> {
    using Node::Node;
    ExprPtr value;  // none: ok
};

struct CaseArm {
    ExprPtr label;  // none: default
    ExprPtr value;
};

// case subject of (label: value; ...); without a subject each label is a condition.
struct Case : Node<NodeKind::Case> {
    using Node::Node;
    ExprPtr subject;
    std::vector<CaseArm> arms;
};

struct Try : Node<NodeKind::Try> {
    using Node::Node;
    ExprPtr body, handler;
};

struct KeywordParameter {
    std::wstring name;  // lower case
    ExprPtr initial;    // none: undefined when not given
    int slot = -1;      // in the call's frame, set by the resolver
};

// fn name positional... keyword:default... = body. A call's frame holds the positional
// parameters in slots 0..n-1 (each its own, even where two share a name), the keyword parameters
// in the slots their resolver noted, then the body's locals.
struct Function : Node<NodeKind::Function> {
    using Node::Node;
    std::wstring name, key;
    Binding self;  // where the definition puts the function
    std::vector<std::wstring> parameters;  // lower case
    std::vector<KeywordParameter> keywords;
    ExprPtr body;
    int frameSize = 0;
    bool definesFunctions = false;  // its frame may outlive the call, reached by the functions it defines
    bool reachesOut = false;        // it reads or sets locals of the frames around its definition
    bool mapped = false;            // mapped fn: called with an array first, it runs for each element
};

struct StructMember {
    std::wstring name;                // as written
    std::wstring key;                 // lower case
    ExprPtr initial;                  // a data member's default, or none (undefined)
    std::unique_ptr<Function> method;  // a method, or none for a data member
};

// struct name (member [= default], ..., fn method ... = body, on create do expr). Making an
// instance runs the defaults and on create in a frame of their own, whose instance is the new one.
struct Struct : Node<NodeKind::Struct> {
    using Node::Node;
    std::wstring name, key;
    Binding self;  // where the definition puts the struct
    std::vector<StructMember> members;
    ExprPtr onCreate;
    int frameSize = 0;
    bool reachesOut = false;
};

struct Declaration {
    std::wstring name;  // lower case
    ExprPtr value;      // none: local x is undefined, global x keeps its value
    Binding binding;
};

// local or global name [= value], ...
struct Declare : Node<NodeKind::Declare> {
    using Node::Node;
    bool global = false;
    std::vector<Declaration> names;
};

// A top-level expression with the size of the frame its blocks and loops need.
struct Program {
    ExprPtr expr;
    int frameSize = 0;
    bool definesFunctions = false;
};

}  // namespace mxs
