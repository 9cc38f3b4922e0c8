#pragma once
// The syntax tree of a script: one node type with a kind and its operands, as the parser
// builds it and the interpreter walks it.
#include <memory>
#include <string>
#include <vector>

#include "host/script/Value.h"

namespace mxs {

enum class ExprKind {
    Literal,   // literal
    Variable,  // name (key: lower case)
    Path,      // name ("" for $; wildcards give every matching node)
    Property,  // kids[0].name
    Index,     // kids[0][kids[1]]
    Call,      // kids[0] with arguments kids[1..] and keywords
    Assign,    // kids[0] = kids[1]; with op "+", "-", "*" or "/": kids[0] op= kids[1]
    Binary,    // kids[0] op kids[1]
    As,        // kids[0] as kids[1]
    Not,       // not kids[0]
    Negate,    // -kids[0]
    Block,     // ( kids; ... ): the last value
    ArrayLit,  // #(kids, ...)
    PointLit,  // [kids[0], kids[1], kids[2]]
    AtTime,    // at time kids[0] kids[1]
    Context,   // name on/off (flag), body kids[0] or none: animate, quiet, redraw, undo
    If,        // if kids[0] then kids[1] [else kids[2]]
    For,       // for name = kids[0] to kids[1] [by kids[2]] / for name in kids[0] (flag) [where filter] do|collect body
    While,     // while kids[0] do body
    DoWhile,   // do body while kids[0]
    Exit,      // exit [with kids[0]]
    Continue,  // continue
    Return,    // return [kids[0]]
    Case,      // case [kids[0] (flag)] of ( labels ): kids[1..] are label, value pairs; a null label is default
    Try,       // try kids[0] catch kids[1]
    Function,  // fn name params (names) keywords (defaults) = body
    Declare,   // local or global (flag) keywords (name = initial value or none)
};

// The operators of Binary and of compound Assign.
enum class Op { None, Add, Sub, Mul, Div, Pow, Eq, Ne, Lt, Gt, Le, Ge, And, Or };

struct Expr;
using ExprPtr = std::unique_ptr<Expr>;

struct Keyword {
    std::wstring name;
    ExprPtr value;
};

struct Expr {
    ExprKind kind;
    int line = 0;
    int depth = 1;  // levels of the tree below and including this node
    Value literal;
    std::wstring name;
    std::wstring key;  // name in lower case: variables, loop variables, functions, properties
    std::wstring op;  // the operator as written
    Op binary = Op::None;
    mutable int builtin = -1;  // a variable found to name a built-in function, once looked up
    // Where a variable was found (none: nowhere), by which interpreter, and the bindings then:
    // while no name is bound anew and no scope begins or ends, it is found there again.
    mutable Value* slot = nullptr;
    mutable const void* slotOwner = nullptr;
    mutable uint64_t slotBindings = 0;
    bool flag = false;
    bool collect = false;  // for ... collect
    std::vector<ExprPtr> kids;
    std::vector<Keyword> keywords;
    std::vector<std::wstring> params;  // a function's positional parameters, lower case
    ExprPtr body;    // the loop's or function's body
    ExprPtr filter;  // for ... where filter
};

}  // namespace mxs
