/*
 * Turns calculation text into a value: the text is parsed into a tree, and Evaluator walks that
 * tree recursively, choosing a handler by each node's kind. The host Context answers fields,
 * variables, Get names and external calls. Thread-local counters track three things: nesting
 * depth, the terms of the trees in use, and the bytes of held values. Nested and re-entrant
 * evaluations on one thread share these counters, and RAII guards (the depth Guard, TermsInUse,
 * Held and LocalsFrame) give back their share when a step ends, including by exception. Errors
 * travel as thrown CalcError, placed at a node by raise, and the public entry points turn every
 * exception into a returned error.
 */
#include "calc/evaluator.h"

#include <algorithm>
#include <new>

#include "calc/ast.h"
#include "calc/builtins.h"
#include "calc/limits.h"
#include "calc/parser.h"
#include "calc/utf8.h"

namespace calc {

namespace {

// Deepest nesting of evaluation, counted across nested Evaluate calls and
// re-entrant evaluations on one thread.
constexpr int kMaxEvalDepth = 400;
// Each eval's Guard increments this on entry and decrements it on exit, so the limit counts the
// whole chain of nested nodes, including trees that Evaluate runs inside another tree.
thread_local int tEvalDepth = 0;

// Terms of the trees in use on this thread: a calculation and those that
// Evaluate or a re-entrant evaluation run inside it hold kMaxTerms together.
thread_local std::size_t tTermsInUse = 0;

// Counts a tree's terms as in use while it lives.
class TermsInUse {
public:
    // The count is added on construction and subtracted on destruction, so a tree's share is
    // released even when an exception leaves the scope.
    explicit TermsInUse(std::size_t terms) : terms_(terms) { tTermsInUse += terms; }
    ~TermsInUse() { tTermsInUse -= terms_; }
    TermsInUse(const TermsInUse&) = delete;
    TermsInUse& operator=(const TermsInUse&) = delete;

private:
    std::size_t terms_;
};

// The budget a new parse may use: what is left of kMaxTerms after the trees already in use, or 0
// once they hold it all, so the subtraction cannot wrap.
std::size_t termsLeft() { return tTermsInUse < kMaxTerms ? kMaxTerms - tTermsInUse : 0; }

// Bytes of the values the evaluations on this thread hold at once (see
// kMaxHeldBytes).
thread_local std::size_t tHeldBytes = 0;

// Rounds of While before it gives up, and the most SetRecursion allows.
constexpr long long kDefaultIterationLimit = 50000;
constexpr long long kMaxIterationLimit = 10000000;

// Local names are compared after decoding and lowercasing, so a and A bind the same local.
std::u32string foldName(std::string_view name) { return utf8::lower(utf8::decode(name)); }

// An error that already carries a position or message keeps it, and only missing ones are filled,
// so the innermost place that set a position wins.
[[noreturn]] void raise(CalcError error, std::size_t pos) {
    if (error.position == kNoPosition) error.position = pos;
    if (error.message.empty()) error.message = defaultMessage(error.code);
    throw std::move(error);
}

// The bytes of the values one step of an evaluation holds, counted in
// tHeldBytes while it holds them; past kMaxHeldBytes error 2 at `pos`.
class Held {
public:
    Held() = default;
    ~Held() { tHeldBytes -= bytes_; }
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;

    // The bytes are counted before the check, so a refused add still leaves them in bytes_, and
    // the destructor returns them as the step unwinds.
    void add(std::size_t bytes, std::size_t pos) {
        tHeldBytes += bytes;
        bytes_ += bytes;
        try {
            checkHeldSize(tHeldBytes);
        } catch (CalcError& e) {
            raise(std::move(e), pos);
        }
    }
    // Clamped to what this Held holds, so removing more than was added cannot take away bytes that
    // other steps on the thread hold.
    void remove(std::size_t bytes) {
        bytes = std::min(bytes, bytes_);
        tHeldBytes -= bytes;
        bytes_ -= bytes;
    }

private:
    std::size_t bytes_ = 0;
};

// Walks one parsed tree. The locals, the swallowed error, the precision and the While limit belong
// to each Evaluator, while depth, terms and held bytes are counted per thread.
class Evaluator {
public:
    explicit Evaluator(Context& context) : context_(context) {}

    Value eval(const Node& node) {
        struct Guard {
            explicit Guard(const Node& n) {
                // The counter is undone before throwing, because a Guard whose constructor throws
                // never runs its destructor.
                if (++tEvalDepth > kMaxEvalDepth) {
                    --tEvalDepth;
                    throw CalcError(err::Generic, "The calculation is nested too deeply", n.pos);
                }
            }
            ~Guard() { --tEvalDepth; }
            Guard(const Guard&) = delete;
            Guard& operator=(const Guard&) = delete;
        } guard(node);

        switch (node.kind) {
            case NodeKind::Literal: return node.value;
            case NodeKind::Field: return evalField(node);
            case NodeKind::Variable: return context_.variable(node.name);
            case NodeKind::Unary: return evalUnary(node);
            case NodeKind::Chain: return evalChain(node);
            case NodeKind::Call: return evalCall(node);
            case NodeKind::External: return evalExternal(node);
            case NodeKind::Let: return evalLet(node);
            case NodeKind::While: return evalWhile(node);
            case NodeKind::Get: {
                // The context answers Get names; an error it returns without a position is placed
                // at the Get.
                Result r = context_.get(node.getName);
                if (!r) raise(std::move(r.error()), node.pos);
                return std::move(r.value());
            }
            case NodeKind::List:
                throw CalcError(err::ListNotAllowed, "List usage is not allowed in this function", node.pos);
        }
        throw CalcError(err::Generic, "Unknown construct", node.pos);
    }

private:
    Value evalField(const Node& node) {
        if (node.table.empty()) {
            const std::u32string key = foldName(node.name);
            // The search runs from the newest binding, so an inner Let's name shadows an outer one
            // of the same name. Only unqualified fields can resolve to locals.
            for (auto it = locals_.rbegin(); it != locals_.rend(); ++it) {
                if (it->first == key) return it->second;
            }
        }
        Result r = node.table.empty() ? context_.field(context_.currentTable(), node.name)
                                      : context_.field(node.table, node.name);
        if (!r) raise(std::move(r.error()), node.pos);
        return std::move(r.value());
    }

    Value evalUnary(const Node& node) {
        const Value operand = eval(*node.children[0]);
        switch (node.op) {
            case Op::Not: return Value::boolean(!operand.truth());
            case Op::Minus: {
                const auto n = operand.toNumber();
                // An operand that is not a number gives an empty number rather than an error.
                return n ? Value::checked(n->negated()) : Value::empty(Type::Number);
            }
            default:
                // Any other unary operator turns text and containers into numbers and passes every
                // other value through unchanged.
                if (operand.type() == Type::Text || operand.type() == Type::Container) return operand.asNumber();
                return operand;
        }
    }

    // a & b & c: the texts joined in one buffer, each checked against the size
    // limit before it is added.
    Value evalConcat(const Node& node) {
        // The pieces are held as they are joined, so the growing text counts against kMaxHeldBytes
        // while it is built.
        Held held;
        std::string out = eval(*node.children[0]).toText();
        held.add(out.size(), node.pos);
        for (std::size_t i = 1; i < node.children.size(); ++i) {
            const std::string right = eval(*node.children[i]).toText();
            const std::size_t at = node.opPositions[i - 1];
            try {
                // The combined size is checked before appending, and the error is placed at the &
                // that would pass the limit; for a & b & c, adding c reports the second &.
                checkValueSize(addSizes(out.size(), right.size()));
            } catch (CalcError& e) {
                raise(std::move(e), at);
            }
            held.add(right.size(), at);
            out += right;
        }
        return Value::text(std::move(out));
    }

    Value evalChain(const Node& node) {
        // A chain whose first operator is & is joined entirely by evalConcat, which is why the
        // Concat case below does nothing.
        if (node.ops.front() == Op::Concat) return evalConcat(node);
        Value acc = eval(*node.children[0]);
        for (std::size_t i = 0; i < node.ops.size(); ++i) {
            const Op op = node.ops[i];
            const Node& rightNode = *node.children[i + 1];
            switch (op) {
                case Op::And:
                    // And and Or skip the right operand once the left decides the result; for
                    // example, 0 And x gives false without evaluating x. Both always produce
                    // booleans, never the operand itself.
                    if (!acc.truth()) return Value::boolean(false);
                    acc = Value::boolean(eval(rightNode).truth());
                    break;
                case Op::Or:
                    if (acc.truth()) return Value::boolean(true);
                    acc = Value::boolean(eval(rightNode).truth());
                    break;
                // Xor always evaluates both sides.
                case Op::Xor: acc = Value::boolean(acc.truth() != eval(rightNode).truth()); break;
                case Op::Concat: break;  // evalConcat
                case Op::Eq: acc = Value::boolean(compare(acc, eval(rightNode)) == 0); break;
                case Op::Ne: acc = Value::boolean(compare(acc, eval(rightNode)) != 0); break;
                case Op::Lt: acc = Value::boolean(compare(acc, eval(rightNode)) < 0); break;
                case Op::Gt: acc = Value::boolean(compare(acc, eval(rightNode)) > 0); break;
                case Op::Le: acc = Value::boolean(compare(acc, eval(rightNode)) <= 0); break;
                case Op::Ge: acc = Value::boolean(compare(acc, eval(rightNode)) >= 0); break;
                // Arithmetic uses the current precision, which SetPrecision changes for its own
                // expression.
                case Op::Plus: acc = fnutil::arithmetic('+', acc, eval(rightNode), precision_); break;
                case Op::Minus: acc = fnutil::arithmetic('-', acc, eval(rightNode), precision_); break;
                case Op::Times: acc = fnutil::arithmetic('*', acc, eval(rightNode), precision_); break;
                case Op::Divide: acc = fnutil::arithmetic('/', acc, eval(rightNode), precision_); break;
                case Op::Power: acc = fnutil::arithmetic('^', acc, eval(rightNode), precision_); break;
                case Op::Not: break;
            }
        }
        return acc;
    }

    // The arguments, held until the function has run.
    std::vector<Value> evalAll(const Node& node, Held& held) {
        // Each argument's size is held as soon as it is evaluated, so large arguments together can
        // pass kMaxHeldBytes before the function runs, and that error is placed at the argument.
        std::vector<Value> args;
        args.reserve(node.children.size());
        for (const auto& child : node.children) {
            args.push_back(eval(*child));
            held.add(args.back().size(), child->pos);
        }
        return args;
    }

    Value evalExternal(const Node& node) {
        Held held;
        const std::vector<Value> args = evalAll(node, held);
        // A failure from an external function is placed at the call unless the error carries its
        // own position.
        Result r = context_.callExternal(node.external, args);
        if (!r) raise(std::move(r.error()), node.pos);
        return std::move(r.value());
    }

    // Restores the local names to a size when a Let or While ends.
    struct LocalsFrame {
        std::vector<std::pair<std::u32string, Value>>& locals;
        std::size_t size;
        // Shrinking back to the saved size drops every local bound inside the frame, even when the
        // body throws.
        ~LocalsFrame() { locals.resize(size); }
    };

    // A $ or $$ binding; the host's refusal (variables past their limit) is
    // placed at the binding.
    void setVariable(const Binding& b, const Value& v) {
        try {
            context_.setVariable(b.name, v);
        } catch (CalcError& e) {
            raise(std::move(e), b.pos);
        }
    }

    // A binding of Let or While's initial list: $ and $$ names set the
    // context's variables, plain names become local (and held).
    void bind(const Binding& b, Held& held) {
        Value v = eval(*b.value);
        // A leading $ covers both $ and $$ variables; any other name becomes a local.
        if (!b.name.empty() && b.name.front() == '$') {
            setVariable(b, v);
        } else {
            held.add(v.size(), b.pos);
            locals_.emplace_back(foldName(b.name), std::move(v));
        }
    }

    Value evalLet(const Node& node) {
        Held held;
        // The frame records the size before binding, so the locals the bindings add are gone once
        // the body returns.
        LocalsFrame frame{locals_, locals_.size()};
        for (const Binding& b : node.bindings) bind(b, held);
        return eval(*node.children[0]);
    }

    // While ( initial ; condition ; logic ; result ): the logic runs while the
    // condition holds; a plain name it sets replaces the While's own one of
    // that name. More rounds than the iteration limit give "?".
    Value evalWhile(const Node& node) {
        Held held;
        LocalsFrame frame{locals_, locals_.size()};
        for (const Binding& b : node.bindings) bind(b, held);
        long long rounds = 0;
        while (eval(*node.children[0]).truth()) {
            // Passing the limit is not thrown: the error is kept for EvaluationError and the While
            // gives "?". With the default of 50000, the 50001st true condition stops the loop.
            if (++rounds > maxIterations_) {
                swallowed_ = CalcError(err::Generic,
                                       "While ran more than " + std::to_string(maxIterations_) + " times", node.pos);
                return Value::text("?");
            }
            for (const Binding& b : node.logic) {
                Value v = eval(*b.value);
                if (!b.name.empty() && b.name.front() == '$') {
                    setVariable(b, v);
                    continue;
                }
                const std::u32string key = foldName(b.name);
                // Only locals from this While's frame are searched, so a logic binding replaces
                // the While's own name but adds a new local instead of overwriting an outer Let's
                // name.
                auto it = std::find_if(locals_.begin() + static_cast<std::ptrdiff_t>(frame.size), locals_.end(),
                                       [&](const auto& local) { return local.first == key; });
                if (it != locals_.end()) {
                    // The old value's bytes are released before the new value is held, so a loop
                    // variable does not pile up held bytes round after round.
                    held.remove(it->second.size());
                    held.add(v.size(), b.pos);
                    it->second = std::move(v);
                } else {
                    held.add(v.size(), b.pos);
                    locals_.emplace_back(key, std::move(v));
                }
            }
        }
        return eval(*node.children[1]);
    }

    // Runs `body` with a member set to a value, restoring it afterwards.
    template <class T, class F>
    Value with(T& member, T value, F body) {
        struct Restore {
            T& member;
            T saved;
            ~Restore() { member = saved; }
        } restore{member, member};
        // Restore's destructor puts the saved value back, including when body throws.
        member = value;
        return body();
    }

    CallSite site(const Node& node) { return CallSite{context_, node.pos, precision_}; }

    // A built-in's result; its errors without a place (a value past the size
    // limit) are placed at its name.
    Value call(const Node& node, const std::vector<Value>& values) {
        try {
            // raise keeps any position the built-in already set.
            return node.builtin->fn(values, site(node));
        } catch (CalcError& e) {
            raise(std::move(e), node.pos);
        }
    }

    // GetField ( fieldName ): the field named by the text, Table::Field or a
    // field of the current table; "?" when there is none.
    Value evalGetField(const Node& node) {
        const std::string name = eval(*node.children[0]).toText();
        // Only the first :: splits the text; for example, "People::Name" reads field Name of table
        // People.
        const std::size_t scope = name.find("::");
        Result r = scope == std::string::npos ? context_.field(context_.currentTable(), name)
                                              : context_.field(name.substr(0, scope), name.substr(scope + 2));
        if (r) return std::move(r.value());
        // A missing field is swallowed: the error is kept for EvaluationError with its default
        // message filled in, and the caller sees "?".
        swallowed_ = r.error();
        if (swallowed_->message.empty()) swallowed_->message = defaultMessage(swallowed_->code);
        return Value::text("?");
    }

    Value evalCall(const Node& node) {
        const Builtin& builtin = *node.builtin;
        const auto& args = node.children;
        switch (builtin.special) {
            case Special::None: {
                Held held;
                const std::vector<Value> values = evalAll(node, held);
                return call(node, values);
            }
            case Special::SetPrecision: {
                // The digits are clamped to kMinPrecision..kMaxPrecision rather than refused, so a
                // request out of range uses the nearest bound.
                const long long digits = fnutil::integer(eval(*args[1]));
                const auto precision =
                    static_cast<std::int32_t>(std::clamp<long long>(digits, kMinPrecision, kMaxPrecision));
                return with(precision_, precision, [&] { return eval(*args[0]); });
            }
            case Special::SetRecursion: {
                // The limit is clamped to 0..kMaxIterationLimit. A limit of 0 makes the first true
                // condition give "?", since rounds becomes 1 > 0.
                const long long limit = std::clamp<long long>(fnutil::integer(eval(*args[1])), 0, kMaxIterationLimit);
                return with(maxIterations_, limit, [&] { return eval(*args[0]); });
            }
            case Special::GetField: return evalGetField(node);
            case Special::If: {
                if (eval(*args[0]).truth()) return eval(*args[1]);
                // With no third argument, a false condition gives empty text.
                return args.size() > 2 ? eval(*args[2]) : Value::text("");
            }
            case Special::Case: {
                std::size_t i = 0;
                // Arguments are taken as condition/result pairs, and an odd argument left at the
                // end is the default; Case(c1; r1; d) tests c1 and otherwise gives d.
                for (; i + 1 < args.size(); i += 2) {
                    if (eval(*args[i]).truth()) return eval(*args[i + 1]);
                }
                return i < args.size() ? eval(*args[i]) : Value::text("");
            }
            case Special::Choose: {
                const auto n = eval(*args[0]).toNumber();
                if (!n) return Value::text("");
                const long long index = n->to_int64();
                // Index 0 selects the first argument after the index. A negative index, or one
                // past the last argument, gives empty text; Choose(2; a; b) is empty because
                // args[3] does not exist.
                if (index < 0 || static_cast<unsigned long long>(index) + 1 >= args.size()) return Value::text("");
                return eval(*args[static_cast<std::size_t>(index) + 1]);
            }
            case Special::IsEmpty: {
                // Any error from the argument, such as a missing field, counts as empty.
                try {
                    return Value::boolean(eval(*args[0]).isEmpty());
                } catch (const CalcError&) {
                    return Value::boolean(true);
                }
            }
            case Special::IsValid: {
                try {
                    const Value v = eval(*args[0]);
                    // Text that is exactly "?", the result of a swallowed failure, counts as not
                    // valid, and so does any thrown error.
                    return Value::boolean(!(v.type() == Type::Text && v.toText() == "?"));
                } catch (const CalcError&) {
                    return Value::boolean(false);
                }
            }
            case Special::Evaluate: {
                std::string text = eval(*args[0]).toText();
                try {
                    // Only the tree stays while it runs: its terms and the
                    // bytes of its names and constants are held.
                    Parsed tree;
                    {
                        // The parse may use only the terms left on this thread, so nested Evaluate
                        // calls share one kMaxTerms budget.
                        auto parsed = parse(utf8::decode(text), context_, termsLeft());
                        if (!parsed) throw parsed.error();
                        tree = std::move(parsed.value());
                        // The source text is released before the tree runs, so only the tree stays
                        // in memory.
                        std::string().swap(text);
                    }
                    const TermsInUse terms(tree.terms);
                    Held held;
                    held.add(tree.bytes, node.pos);
                    // The same Evaluator runs the tree, so the text sees the current Let locals,
                    // precision and iteration limit.
                    return eval(*tree.root);
                } catch (const CalcError& e) {
                    // Any CalcError from parsing or running the text is swallowed into "?" and
                    // kept for EvaluationError.
                    swallowed_ = e;
                    return Value::text("?");
                }
            }
            case Special::EvaluationError: {
                // The previous swallowed error is saved and restored afterwards, so this call
                // reports only errors from its own argument and leaves an enclosing
                // EvaluationError's view unchanged.
                const auto saved = swallowed_;
                swallowed_.reset();
                int code = 0;
                try {
                    eval(*args[0]);
                    // A swallowed error counts only when the argument returns normally; a thrown
                    // error takes its code in the catch instead. With no error at all the result
                    // is 0.
                    if (swallowed_) code = swallowed_->code;
                } catch (const CalcError& e) {
                    code = e.code;
                }
                swallowed_ = saved;
                return Value::number(std::int64_t{code});
            }
            case Special::Lists: {
                Held held;
                std::vector<Value> values;
                auto take = [&](const Node& arg) {
                    values.push_back(eval(arg));
                    held.add(values.back().size(), arg.pos);
                };
                take(*args[0]);
                for (std::size_t i = 1; i < args.size(); ++i) {
                    // A List argument is spread into its items, so the built-in receives one flat
                    // vector. The first argument is never spread.
                    if (args[i]->kind == NodeKind::List) {
                        for (const auto& item : args[i]->children) take(*item);
                    } else {
                        take(*args[i]);
                    }
                }
                return call(node, values);
            }
            case Special::Let:
            case Special::While:
            case Special::Get: break;  // parsed into their own nodes
        }
        throw CalcError(err::Generic, "Unknown function", node.pos);
    }

    Context& context_;
    // Local bindings as (folded name, value) pairs, newest last; LocalsFrame trims this back when
    // a scope ends.
    std::vector<std::pair<std::u32string, Value>> locals_;
    // The last error that While, GetField or Evaluate turned into "?", read by EvaluationError.
    std::optional<CalcError> swallowed_;
    std::int32_t precision_ = kDefaultPrecision;
    long long maxIterations_ = kDefaultIterationLimit;
};

// The tree's terms and bytes stay counted for the whole evaluation. Running out of memory, or any
// other exception, becomes an error Result at position 0 instead of escaping.
Result evaluateSource(std::u32string_view source, Context& context) {
    try {
        auto tree = parse(source, context, termsLeft());
        if (!tree) return tree.error();
        const TermsInUse terms(tree.value().terms);
        Held held;
        held.add(tree.value().bytes, 0);
        Evaluator evaluator(context);
        return evaluator.eval(*tree.value().root);
    } catch (CalcError& e) {
        if (e.message.empty()) e.message = defaultMessage(e.code);
        return std::move(e);
    } catch (const std::bad_alloc&) {
        return CalcError(err::Memory, "Memory error: out of memory while evaluating the calculation", 0);
    } catch (...) {
        return CalcError(err::Generic, "The calculation failed", 0);
    }
}

}  // namespace

// The calculation's text is a value too: past the size limit it is refused
// before it is read.
Result evaluate(std::string_view text, Context& context) {
    try {
        // The size check throws a CalcError, which the catch below returns.
        checkValueSize(text.size());
        return evaluateSource(utf8::decode(text), context);
    } catch (CalcError& e) {
        return std::move(e);
    } catch (...) {
        return CalcError(err::Memory, "Memory error: out of memory while evaluating the calculation", 0);
    }
}

Result evaluate(std::u16string_view text, Context& context) {
    try {
        checkValueSize(utf8::encodedSize(text));
        const std::u32string source = utf8::decode(utf8::fromUtf16(text));
        Result result = evaluateSource(source, context);
        // Errors without a position pass through unchanged. Positions from the engine count code
        // points and are converted here.
        if (!result && result.error().position != kNoPosition) {
            // Count UTF-16 code units up to the error's character.
            std::size_t& pos = result.error().position;
            std::size_t units = 0;
            // A code point at or above 0x10000 takes two UTF-16 units; with one such character
            // before it, an error at code point 2 becomes unit 3.
            for (std::size_t i = 0; i < pos && i < source.size(); ++i) units += source[i] >= 0x10000 ? 2 : 1;
            pos = units;
        }
        return result;
    } catch (CalcError& e) {
        return std::move(e);
    } catch (...) {
        return CalcError(err::Memory, "Memory error: out of memory while evaluating the calculation", 0);
    }
}

// Parses against the same shared term budget but runs nothing, so no field is read and no external
// function is called.
std::optional<CalcError> check(std::string_view text, Context& context) {
    try {
        checkValueSize(text.size());
        auto tree = parse(utf8::decode(text), context, termsLeft());
        if (!tree) return tree.error();
        return std::nullopt;
    } catch (CalcError& e) {
        return std::move(e);
    } catch (...) {
        return CalcError(err::Memory, "Memory error: out of memory while checking the calculation", 0);
    }
}

}  // namespace calc
