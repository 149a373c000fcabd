// The calculation engine's bounds on memory, so that one calculation cannot
// take the host's: how large a value may grow, how much a calculation and
// the host's variables hold at once, how many terms a calculation may hold,
// and how many items the functions that hold a list or a JSON document item
// by item may take.
//
// A value's size is a text's UTF-8 bytes, a container's name and file. The
// limit is checked where a value grows, before the memory for it is taken:
// `&`, Substitute, Replace, Quote, List, the value-list and JSON functions,
// the encodings, the case and trim functions, Evaluate's text, and values
// that come in from the host (a plug-in's result, the text given to
// FM_ExprEnv_Evaluate). Passing it stops the calculation with error 2,
// "Memory error", as FileMaker reports memory it cannot have; the value is
// never made, and the next calculation runs as usual. The limit is the one
// Import Records sets for a value it reads: whatever a file can hold, a
// calculation can take, and a calculation's text of 64 MiB (several times
// that while a function works on its characters) stays a small part of
// the host's memory.
#ifndef CALC_LIMITS_H
#define CALC_LIMITS_H

#include <cstddef>
#include <string_view>

namespace calc {

// The most bytes one value holds.
inline constexpr std::size_t kMaxValueBytes = std::size_t{64} << 20;

// The most bytes of values one calculation holds at once: the arguments
// evaluated for a function that has not run yet, the names of Let and
// While, the text `&` is joining and the constants of its tree, counted on
// the calculation's thread together with the calculations Evaluate and
// plug-ins run inside it. Sixteen values of the limit; more is error 2. So a
// calculation that copies one large value over and over (a List of the same
// variable, a Let nested in a Let, Evaluate of a text that evaluates itself)
// stops there too. Variables ($ and $$) belong to the host, not to one
// calculation, and are not counted.
inline constexpr std::size_t kMaxHeldBytes = 16 * kMaxValueBytes;

// The most bytes a host's variables ($ and $$ of every running script) hold
// together: the same as a calculation's values. A variable that would pass
// it is refused with error 2 and the variables stay as they were. (A
// calculation makes variables of any name through Evaluate, so their count
// alone bounds nothing.)
inline constexpr std::size_t kMaxVariableBytes = kMaxHeldBytes;

// The most terms (names, constants, operators, brackets and separators) a
// calculation holds, counted together with the calculations Evaluate runs
// inside it while they run: more is error 1200. A term's tree takes some
// 500 bytes, so a calculation takes at most some 50 MB; a formula of
// FileMaker's longest, 30,000 characters, has at most 30,000 terms.
inline constexpr std::size_t kMaxTerms = 100000;

// The most values SortValues, UniqueValues and FilterValues hold of one list,
// and the most elements (values, arrays and objects) of one JSON document:
// each takes some 100 to 200 bytes beside its text, so a list or document of
// the most a value holds could take gigabytes. More is error 2.
inline constexpr std::size_t kMaxItems = 1000000;

// a + b, or more than any limit when the sum overflows.
constexpr std::size_t addSizes(std::size_t a, std::size_t b) {
    return a > static_cast<std::size_t>(-1) - b ? static_cast<std::size_t>(-1) : a + b;
}

// Throws error 2 (no position: the evaluator gives it the function's or
// operator's) for a value that would hold more than kMaxValueBytes.
void checkValueSize(std::size_t bytes);
// Throws error 2 when the values held at once would take more than
// kMaxHeldBytes.
void checkHeldSize(std::size_t bytes);
// Throws error 2 when the variables would take more than kMaxVariableBytes.
void checkVariableSize(std::size_t bytes);
// Throws error 2 for a list or document of more than kMaxItems items;
// `what` names them ("values", "JSON elements").
void checkItemCount(std::size_t items, std::string_view what);

}  // namespace calc

#endif
