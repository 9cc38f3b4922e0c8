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
    Variable,  // name
    Path,      // name ("" for $)
    Property,  // kids[0].name
    Index,     // kids[0][kids[1]]
    Call,      // kids[0] with arguments kids[1..] and keywords
    Assign,    // kids[0] = kids[1]
    Binary,    // kids[0] op kids[1]
    Not,       // not kids[0]
    Negate,    // -kids[0]
    Block,     // ( kids; ... ): the last value
    ArrayLit,  // #(kids, ...)
    AtTime,    // at time kids[0] kids[1]
    Context,   // name on/off (flag), body kids[0] or none: animate, quiet
    If,        // if kids[0] then kids[1] [else kids[2]]
    For,       // for name = kids[0] to kids[1] [by kids[2]] do body / for name in kids[0] do body (flag)
};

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
    std::wstring op;
    bool flag = false;
    std::vector<ExprPtr> kids;
    std::vector<Keyword> keywords;
    ExprPtr body;  // the loop body of For
};

}  // namespace mxs
