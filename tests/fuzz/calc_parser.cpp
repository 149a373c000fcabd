// Fuzzes the calculation parser and its lexer (the input as UTF-8 text; its
// malformed bytes become U+FFFD as in every caller). Nothing is evaluated: a
// parsed tree is walked and checked for the shape the evaluator relies on,
// and an error must point into the text.
#include "calc/builtins.h"
#include "calc/evaluator.h"
#include "calc/parser.h"
#include "calc/simple_context.h"
#include "calc/utf8.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace {

using calc::Node;
using calc::NodeKind;

// Prints the rule a tree breaks, with the offending node's span, and aborts so that libFuzzer
// keeps the input as a crash.
[[noreturn]] void broken(const char *what, const Node &node) {
    std::fprintf(stderr, "parse tree: %s (node at %zu..%zu)\n", what, node.pos, node.end);
    std::abort();
}

// A negative maxArgs means no upper bound, as for jdbcEcho registered with -1. With minArgs 1 and
// maxArgs 3, two children pass and four fail.
void check_count(const Node &node, int minArgs, int maxArgs) {
    const auto n = static_cast<int>(node.children.size());
    if (n < minArgs || (maxArgs >= 0 && n > maxArgs))
        broken("argument count out of range", node);
}

void walk(const Node &node, std::size_t length, int depth);

// Each binding must have both a name and a value tree. Its value is walked one level deeper than
// the node that owns it, as a child would be.
void walk_bindings(const Node &node, const std::vector<calc::Binding> &bindings, std::size_t length, int depth) {
    for (const auto &binding : bindings) {
        if (binding.name.empty() || !binding.value)
            broken("binding without a name or a value", node);
        walk(*binding.value, length, depth + 1);
    }
}

// Walks the whole tree recursively. At each node it checks that the span lies inside the decoded
// text, that no child is null, that the node has the child count its kind needs, and that List
// nodes sit only under calls that accept lists.
void walk(const Node &node, std::size_t length, int depth) {
    // The parser bounds nesting; each level adds at most one node per
    // precedence level.
    if (depth > calc::kMaxNesting * 12)
        broken("tree deeper than the nesting limit allows", node);
    // An empty span, where pos equals end, is allowed. So is an end equal to length, which points
    // just past the last code point.
    if (node.pos > node.end || node.end > length)
        broken("position outside the text", node);
    for (const auto &child : node.children)
        if (!child)
            broken("null child", node);
    bool listsAllowed = false;
    switch (node.kind) {
    case NodeKind::Literal:
    case NodeKind::Field:
    case NodeKind::Variable:
    case NodeKind::Get:
        if (!node.children.empty())
            broken("leaf with children", node);
        break;
    case NodeKind::Unary:
        check_count(node, 1, 1);
        break;
    // A chain of n operands has n−1 operators, each with its position. For example, "1 + 2 − 3"
    // gives three children, two ops and two opPositions.
    case NodeKind::Chain:
        if (node.children.size() < 2 || node.ops.size() + 1 != node.children.size() ||
            node.opPositions.size() != node.ops.size())
            broken("chain of operands and operators that do not match", node);
        break;
    case NodeKind::Call:
        if (!node.builtin)
            broken("call without a built-in", node);
        // Let, While and Get must come out as their own node kinds. A Call node carrying one of
        // them means the parser missed the special form.
        if (node.builtin->special == calc::Special::Let || node.builtin->special == calc::Special::While ||
            node.builtin->special == calc::Special::Get)
            broken("Let, While or Get as a plain call", node);
        // For built-ins marked Lists, the argument count is not checked at all. Evaluate also
        // accepts list children but keeps its count check.
        if (node.builtin->special == calc::Special::Lists) {
            listsAllowed = true;
        } else {
            listsAllowed = node.builtin->special == calc::Special::Evaluate;
            check_count(node, node.builtin->minArgs, node.builtin->maxArgs);
        }
        break;
    case NodeKind::External:
        check_count(node, node.external.minArgs, node.external.maxArgs);
        break;
    case NodeKind::Let:
        check_count(node, 1, 1);
        if (node.bindings.empty())
            broken("Let without bindings", node);
        break;
    case NodeKind::While:
        check_count(node, 2, 2);
        if (node.bindings.empty() || node.logic.empty())
            broken("While without bindings", node);
        break;
    case NodeKind::List:
        break;
    }
    // A List child is judged by its parent's kind. A List case leaves listsAllowed false, so a
    // List directly inside a List breaks.
    for (const auto &child : node.children) {
        if (child->kind == NodeKind::List && !listsAllowed)
            broken("list where none is allowed", node);
        walk(*child, length, depth + 1);
    }
    // Bindings are walked after the children and passed the node's own depth. walk_bindings adds
    // the one extra level.
    walk_bindings(node, node.bindings, length, depth);
    walk_bindings(node, node.logic, length, depth);
}

// The context is built once, on the first input, and is then shared by every later input. Parsing
// and checking must leave it as it was, or one input's outcome could depend on those before it.
calc::SimpleContext &context() {
    static calc::SimpleContext ctx = [] {
        calc::SimpleContext c("Demo");
        const auto none = [](const std::vector<calc::Value> &) -> calc::Result { return calc::Value::text(""); };
        // The externals cover a fixed count, ranged counts and an open count (maxArgs −1). This
        // way the External count check meets each kind.
        c.addExternal("jdbcVersion", 0, 0, none);
        c.addExternal("jdbcNextRow", 0, 1, none);
        c.addExternal("jdbcGetValue", 1, 1, none);
        c.addExternal("jdbcOpenDatabase", 1, 4, none);
        c.addExternal("jdbcEcho", 1, -1, none);
        c.addField("Invoices", "Amount", calc::Type::Number);
        return c;
    }();
    return ctx;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char *>(data), size);
    // Positions in the tree and in errors count code points of this decoded source, not bytes of
    // the input.
    const std::u32string source = calc::utf8::decode(text);
    const auto tree = calc::parse(source, context());
    if (tree) {
        walk(*tree.value(), source.size(), 0);
    } else if (tree.error().position > source.size() || tree.error().message.empty()) {
        std::fprintf(stderr, "parse error %d at %zu of %zu: %s\n", tree.error().code, tree.error().position,
                     source.size(), tree.error().message.c_str());
        std::abort();
    }
    // The check that scripts run before a step agrees with the parse.
    const auto checked = calc::check(text, context());
    // check returns an error only when parse fails. A value next to a good tree aborts, and so
    // does none next to a failed parse. tree.error() is read only once checked holds a value,
    // which by then means the parse failed, so the two codes must match.
    if (checked.has_value() == tree.ok() || (checked && checked->code != tree.error().code))
        std::abort();
    return 0;
}
