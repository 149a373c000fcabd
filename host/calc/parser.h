// Turns calculation text into a tree (ast.h). Syntax, unknown functions,
// argument counts and Get parameters are checked here, before anything is
// evaluated, as FileMaker checks a formula before running it.
#ifndef CALC_PARSER_H
#define CALC_PARSER_H

#include <cstddef>
#include <string_view>

#include "calc/ast.h"
#include "calc/context.h"
#include "calc/errors.h"

namespace calc {

// Deepest nesting of parentheses, function calls and prefix operators.
inline constexpr int kMaxNesting = 200;

// A calculation's tree and the terms (tokens) it was read from: every node
// stands for at least one, so they bound the tree's size; the names and
// constants it holds take at most `bytes`.
struct Parsed {
    NodePtr root;
    std::size_t terms = 0;
    std::size_t bytes = 0;
};

// Parses the text (code points). The context is asked about plug-in functions
// only. Empty text (or only blanks and comments) gives an empty text literal.
// A text of more than maxTerms terms is error 1200, refused before its tree
// is made.
Outcome<Parsed> parse(std::u32string_view text, Context& context, std::size_t maxTerms);
// The tree alone, read with the whole limit of terms (limits.h).
Outcome<NodePtr> parse(std::u32string_view text, Context& context);

}  // namespace calc

#endif
