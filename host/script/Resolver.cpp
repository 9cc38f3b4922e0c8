/*
 * Walks the syntax tree of one top-level expression and writes into its nodes where each name is
 * kept: a frame slot, a struct member or a global entry. Visit goes through the children in an
 * order that matters, since a name is bound by what the scopes hold at that moment. Scopes tell
 * which names are visible, while frames count the slots that the top level, a function or a
 * construction needs, and several scopes can share one frame. On the way back up, the walk also
 * simplifies nodes and marks sums and appends, which relies on the children being resolved first.
 */
#include "host/script/Resolver.h"

#include <climits>

#include "host/script/ObjectModel.h"

namespace mxs {

// Frame 0 is the top level's and must exist before the walk, because PushScope and the declaring
// methods index into frames. An empty scopes is how those methods recognise the top level. Slots
// of top-level blocks and loops count in frame 0. The root goes in as an Expr, so it stays in
// place and only nodes below it can be replaced.
void Resolver::Resolve(Program& program) {
    scopes.clear();
    frames.assign(1, Frame());
    Visit(*program.expr);
    program.frameSize = frames[0].slots;
    program.definesFunctions = frames[0].definesFunctions;
}

// Searches from the innermost scope outwards and stops at the first hit, so an inner name hides an
// outer one. A miss gives the global entry with declared false, which lets AssignmentTarget tell
// it from a name that a scope declares global.
Binding Resolver::Lookup(const std::wstring& key, bool* declared) {
    if (declared) *declared = true;
    for (size_t s = scopes.size(); s-- > 0;)
        for (const auto& [name, slot] : scopes[s].names) {
            if (name != key) continue;
            Binding b;
            if (scopes[s].members) {
                // A member: of the instance of the innermost method or construction around.
                size_t owner = frames.size() - 1;
                while (owner > scopes[s].function && !frames[owner].hasSelf) --owner;
                // With a method in frame 1 and a function inside it in frame 2, a member used in
                // the function gets hops 1 and marks frame 2. Used in the method itself, it gets
                // hops 0 and marks nothing.
                for (size_t f = owner + 1; f < frames.size(); ++f) frames[f].reachesOut = true;
                b.where = Binding::Where::Member;
                b.hops = static_cast<uint16_t>(frames.size() - 1 - owner);
                b.slot = slot;
            } else if (slot < 0) {
                // The -1 entry ends the search here, so a global declaration also hides a local of
                // the same name further out.
                b.where = Binding::Where::Global;
                b.global = &globals.Get(key);
            } else {
                b.where = Binding::Where::Local;
                // Hops are relative to the frame doing the reading: a slot of frame 1 read from
                // frame 3 has hops 2, and frames 2 and 3 are marked.
                b.hops = static_cast<uint16_t>(frames.size() - 1 - scopes[s].function);
                b.slot = slot;
                // Every frame between here and the slot's reaches out of itself.
                for (size_t f = scopes[s].function + 1; f < frames.size(); ++f) frames[f].reachesOut = true;
            }
            return b;
        }
    if (declared) *declared = false;
    Binding b;
    b.where = Binding::Where::Global;
    b.global = &globals.Get(key);
    return b;
}

Binding Resolver::AssignmentTarget(const std::wstring& key) {
    bool declared = false;
    Binding b = Lookup(key, &declared);
    // The order of these tests matters: a declared name can be a local, which has no global entry
    // to look at, so declared must come before b.global->set. Past that test b is the global
    // binding of a miss.
    if (declared || scopes.empty() || b.global->set || model.IsSettableGlobal(key)) return b;
    return DeclareLocal(key);
}

Binding Resolver::DeclareLocal(const std::wstring& key) {
    Binding b;
    if (scopes.empty()) {
        b.where = Binding::Where::Global;
        b.global = &globals.Get(key);
        return b;
    }
    Scope& inner = scopes.back();
    b.where = Binding::Where::Local;
    for (auto& [name, slot] : inner.names)
        if (name == key) {
            // The name was declared global in this scope earlier. From here on it has a slot,
            // while bindings made before keep the global.
            if (slot < 0) {
                slot = frames[inner.function].slots++;
                if (inner.owned) inner.owned->push_back(slot);
            }
            b.slot = slot;
            return b;
        }
    // Slots only count up and are not reused when a scope ends: two sibling blocks with one local
    // each take slots 0 and 1, so their frame needs 2.
    b.slot = frames[inner.function].slots++;
    inner.names.emplace_back(key, b.slot);
    if (inner.owned) inner.owned->push_back(b.slot);
    return b;
}

Binding Resolver::DeclareParameter(const std::wstring& key) {
    // A call puts its arguments into the first slots in order, so each parameter has a slot of its
    // own even where two share a name (the last one is the name's).
    Scope& inner = scopes.back();
    Binding b;
    b.where = Binding::Where::Local;
    b.slot = frames[inner.function].slots++;
    if (inner.owned) inner.owned->push_back(b.slot);
    // For parameters a and a, the slots are 0 and 1 and the name ends up at 1. The entry is
    // repointed first, then the binding is returned.
    for (auto& [name, slot] : inner.names)
        if (name == key) return slot = b.slot, b;
    inner.names.emplace_back(key, b.slot);
    return b;
}

namespace {

// Meaningful only for two bindings made from the same frame, because hops counts from the frame
// that reads.
bool SameBinding(const Binding& a, const Binding& b) {
    return a.where == b.where && a.hops == b.hops && a.slot == b.slot && a.global == b.global;
}

// Whether evaluating e runs no script code, so it cannot change a variable.
bool Pure(const Expr& e) {
    switch (e.kind) {
        case NodeKind::Literal:
        case NodeKind::Variable:
        case NodeKind::Path: return true;
        case NodeKind::Property: return Pure(*As<Property>(e).object);
        case NodeKind::Index: return Pure(*As<Index>(e).object) && Pure(*As<Index>(e).index);
        case NodeKind::As: return Pure(*As<AsType>(e).value) && Pure(*As<AsType>(e).type);
        case NodeKind::Binary: {
            const Expr* link = &e;  // down a chain in a loop
            // For a + b + c this checks c, then b, and leaves the loop with a.
            for (; link->kind == NodeKind::Binary; link = As<Binary>(*link).left.get())
                if (!Pure(*As<Binary>(*link).right)) return false;
            return Pure(*link);
        }
        case NodeKind::Not: return Pure(*As<Not>(e).operand);
        case NodeKind::Negate: return Pure(*As<Negate>(e).operand);
        // Calls, assignments and other kinds not listed count as impure. A block of one item
        // without locals has been replaced by its item before this is asked, so parentheses alone
        // do not make an operand impure.
        default: return false;
    }
}

}  // namespace

// Recognises x = x + a + b. The chain is walked from the right, collecting b and then a, until x
// is left; the reversed copy puts a before b. The pointers in appends do not own their nodes, so
// this must run after the value is visited, when its nodes are no longer replaced.
void Resolver::FindAppends(Assign& a) {
    std::vector<const Expr*> operands;
    const Expr* e = a.value.get();
    while (e->kind == NodeKind::Binary && As<Binary>(*e).op == Op::Add) {
        const auto& b = As<Binary>(*e);
        // An operand that runs script code could change the target while the sum is worked out, so
        // a single one leaves appends as it is.
        if (!Pure(*b.right)) return;
        operands.push_back(b.right.get());
        e = b.left.get();
    }
    if (operands.empty() || e->kind != NodeKind::Variable) return;
    if (!SameBinding(As<Variable>(*e).binding, As<Variable>(*a.target).binding)) return;
    a.appends.assign(operands.rbegin(), operands.rend());
}

// -1 and -0.5 as the literals they are: the negation of a number that has a negative.
static ExprPtr NegatedLiteral(const Negate& n) {
    if (n.operand->kind != NodeKind::Literal) return nullptr;
    const Value& v = As<Literal>(*n.operand).value;
    auto literal = std::make_unique<Literal>(n.line);
    // The smallest integer has no positive counterpart and negating it would overflow, so it keeps
    // its Negate node. The 64-bit case below follows the same rule.
    if (v.kind == Value::Kind::Integer && v.i != INT_MIN)
        literal->value = Value::Int(-v.i);
    else if (v.kind == Value::Kind::Integer64 && v.i64 != INT64_MIN)
        literal->value = Value::Int64(-v.i64);
    else if (v.kind == Value::Kind::Float)
        literal->value = Value::Float(-v.f);
    else
        return nullptr;
    return literal;
}

// An absent optional child is null and is skipped. The node is visited before it is simplified,
// because that visit fills in a block's locals and simplifies the operand: in -(5) the block
// becomes the literal 5 first, then the Negate becomes -5.
void Resolver::Visit(ExprPtr& e) {
    if (!e) return;
    Visit(*e);
    // ( expr ) that binds no local of its own is expr: nothing is left for it to do.
    if (e->kind == NodeKind::Block) {
        auto& b = As<Block>(*e);
        if (b.items.size() == 1 && b.locals.empty()) e = std::move(b.items.front());
    }
    if (e->kind == NodeKind::Negate)
        if (ExprPtr literal = NegatedLiteral(As<Negate>(*e))) e = std::move(literal);
}

// The loop variable gets a scope of its own around filter and body. No owner list is passed, so
// its slot is noted in loop.slot alone.
void Resolver::VisitLoop(LoopBody& loop) {
    PushScope(nullptr);
    loop.slot = DeclareLocal(loop.variable).slot;
    Visit(loop.filter);
    Visit(loop.body);
    scopes.pop_back();
}

// The name is declared before the body is visited, so the body can refer to the function itself.
// The definesFunctions mark goes to the frame around the definition, not to the function's own.
void Resolver::VisitFunction(Function& f) {
    frames.back().definesFunctions = true;
    f.self = DeclareLocal(f.key);
    VisitFunctionBody(f, false);
}

void Resolver::VisitStruct(Struct& s) {
    frames.back().definesFunctions = true;
    s.self = DeclareLocal(s.key);
    frames.emplace_back();
    frames.back().hasSelf = true;
    PushScope(nullptr);
    scopes.back().members = true;
    // Names go in before the first initial value is visited, so an initial value can refer to a
    // member listed after it. The number is the member's index, not a frame slot.
    for (size_t n = 0; n < s.members.size(); ++n) scopes.back().names.emplace_back(s.members[n].key, int(n));
    for (StructMember& m : s.members) Visit(m.initial);
    Visit(s.onCreate);
    s.frameSize = frames.back().slots;
    s.reachesOut = frames.back().reachesOut;
    // The methods run in frames of their own, whose frame around is the one the struct is
    // defined in, as a function's is.
    frames.pop_back();
    // The member scope is still open although its frame is gone. Each method's frame takes the
    // same index the construction's had, for example 1 for a struct defined at top level, so the
    // scope's function index still fits.
    for (StructMember& m : s.members)
        if (m.method) VisitFunctionBody(*m.method, true);
    scopes.pop_back();
}

void Resolver::VisitFunctionBody(Function& f, bool method) {
    frames.emplace_back();
    frames.back().hasSelf = method;
    PushScope(nullptr);
    for (const std::wstring& p : f.parameters) DeclareParameter(p);
    for (KeywordParameter& k : f.keywords) {
        // A default is visited before its own parameter is declared, so it sees the positional
        // parameters and earlier keywords but not itself. It may take slots of its own, which is
        // why k.slot is recorded rather than counted from the position.
        Visit(k.initial);
        k.slot = DeclareParameter(k.name).slot;
    }
    Visit(f.body);
    scopes.pop_back();
    f.frameSize = frames.back().slots;
    f.definesFunctions = frames.back().definesFunctions;
    f.reachesOut = frames.back().reachesOut;
    frames.pop_back();
}

void Resolver::Visit(Expr& e) {
    switch (e.kind) {
        case NodeKind::Literal:
        case NodeKind::Path:
        case NodeKind::Continue: return;
        case NodeKind::Variable: {
            auto& v = As<Variable>(e);
            v.binding = Lookup(v.key);
            return;
        }
        case NodeKind::Property: Visit(As<Property>(e).object); return;
        case NodeKind::Index: {
            auto& x = As<Index>(e);
            Visit(x.object);
            Visit(x.index);
            return;
        }
        case NodeKind::Call: {
            auto& c = As<Call>(e);
            Visit(c.callee);
            for (ExprPtr& a : c.arguments) Visit(a);
            for (KeywordArgument& k : c.keywords) Visit(k.value);
            return;
        }
        case NodeKind::Assign: {
            auto& a = As<Assign>(e);
            if (a.target->kind == NodeKind::Variable) {
                // A compound assignment such as x += 1 needs an existing value, so it only looks
                // the name up and does not create a local.
                auto& v = As<Variable>(*a.target);
                // The target first: a name that becomes local is that local on the right too.
                v.binding = a.op == Op::None ? AssignmentTarget(v.key) : Lookup(v.key);
            } else {
                Visit(a.target);
            }
            Visit(a.value);
            if (a.op == Op::None && a.target->kind == NodeKind::Variable) FindAppends(a);
            return;
        }
        case NodeKind::Binary: {
            // a + b + c ...: the innermost operand first, then each link's right operand, in a loop.
            std::vector<Binary*> chain{&As<Binary>(e)};
            while (chain.back()->left->kind == NodeKind::Binary) chain.push_back(&As<Binary>(*chain.back()->left));
            // The chain was collected from the outermost link inwards, so its last entry holds the
            // innermost left operand. The reversed loop then visits operands from left to right,
            // as written.
            Visit(chain.back()->left);
            auto plain = [](const Expr& x) { return x.kind == NodeKind::Literal || x.kind == NodeKind::Variable; };
            for (auto link = chain.rbegin(); link != chain.rend(); ++link) {
                Binary& b = **link;
                Visit(b.right);
                // Asked only after the visit, which may have put another node in b.right.
                b.rightChangesNothing = Pure(*b.right);
                b.plainOperands = b.op != Op::And && b.op != Op::Or && plain(*b.left) && plain(*b.right);
            }
            return;
        }
        case NodeKind::As: {
            auto& a = As<AsType>(e);
            Visit(a.value);
            Visit(a.type);
            return;
        }
        case NodeKind::Not: Visit(As<Not>(e).operand); return;
        case NodeKind::Negate: Visit(As<Negate>(e).operand); return;
        case NodeKind::Block: {
            auto& b = As<Block>(e);
            // The scope notes the block's new slots in b.locals, and Visit(ExprPtr&) reads that
            // list afterwards to decide whether the block can go.
            PushScope(&b.locals);
            for (ExprPtr& item : b.items) Visit(item);
            scopes.pop_back();
            return;
        }
        case NodeKind::ArrayLiteral:
            for (ExprPtr& item : As<ArrayLiteral>(e).items) Visit(item);
            return;
        case NodeKind::BitArrayLiteral:
            for (auto& [first, last] : As<BitArrayLiteral>(e).items) {
                Visit(first);
                Visit(last);
            }
            return;
        case NodeKind::PointLiteral:
            for (ExprPtr& c : As<PointLiteral>(e).coordinates) Visit(c);
            return;
        case NodeKind::AtTime: {
            auto& a = As<AtTime>(e);
            Visit(a.time);
            Visit(a.body);
            return;
        }
        case NodeKind::Context: Visit(As<Context>(e).body); return;
        case NodeKind::If: {
            auto& i = As<If>(e);
            // The branches open no scope: inside a function, a new x set in both then and
            // otherwise is one local with one slot.
            Visit(i.condition);
            Visit(i.then);
            Visit(i.otherwise);
            return;
        }
        case NodeKind::ForRange: {
            auto& f = As<ForRange>(e);
            // The bounds are visited outside the loop's scope, so in a loop over i a bound that
            // mentions i means an outer i.
            Visit(f.from);
            Visit(f.to);
            Visit(f.by);
            VisitLoop(f);
            return;
        }
        case NodeKind::ForIn: {
            auto& f = As<ForIn>(e);
            Visit(f.collection);
            VisitLoop(f);
            return;
        }
        case NodeKind::While: {
            auto& w = As<While>(e);
            Visit(w.condition);
            Visit(w.body);
            return;
        }
        case NodeKind::DoWhile: {
            auto& w = As<DoWhile>(e);
            // Body first, as it runs: a local the body adds to the surrounding scope is known to
            // the condition.
            Visit(w.body);
            Visit(w.condition);
            return;
        }
        case NodeKind::Exit: Visit(As<Exit>(e).value); return;
        case NodeKind::Return: Visit(As<Return>(e).value); return;
        case NodeKind::Case: {
            auto& c = As<Case>(e);
            Visit(c.subject);
            for (CaseArm& arm : c.arms) {
                Visit(arm.label);
                Visit(arm.value);
            }
            return;
        }
        case NodeKind::Try: {
            auto& t = As<Try>(e);
            Visit(t.body);
            Visit(t.handler);
            return;
        }
        case NodeKind::Function: VisitFunction(As<Function>(e)); return;
        case NodeKind::Struct: VisitStruct(As<Struct>(e)); return;
        case NodeKind::Declare: {
            auto& d = As<Declare>(e);
            for (Declaration& n : d.names) {
                // The value comes before the name, so local x = x reads the outer x. The visit can
                // also make scopes reallocate, so names must be fetched after it.
                Visit(n.value);
                if (!d.global) {
                    n.binding = DeclareLocal(n.name);
                    continue;
                }
                n.binding.where = Binding::Where::Global;
                n.binding.global = &globals.Get(n.name);
                if (scopes.empty()) continue;
                auto& names = scopes.back().names;
                bool marked = false;
                for (auto& [name, slot] : names)
                    if (name == n.name) {
                        // Later lookups now go to the global; bindings already made keep their
                        // slot.
                        slot = -1;
                        marked = true;
                    }
                if (!marked) names.emplace_back(n.name, -1);
            }
            return;
        }
    }
}

}  // namespace mxs
