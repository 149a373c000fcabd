/*
 * Reads calculation text, held as code points, once from left to right. It skips blanks and
 * comments and appends one Token per number, text constant, name, variable, keyword or operator,
 * each with its start and end offsets and its text encoded as UTF-8. A character that starts
 * nothing becomes an Invalid token, not an error. Only an unterminated comment or text constant,
 * or too many tokens, stops tokenize early. describe turns a token back into words for messages.
 */
#include "calc/lexer.h"

#include "calc/limits.h"
#include "calc/utf8.h"

namespace calc {

namespace {

// Inside quotes a bare ¶ stands for a return and a backslashed one for itself; outside quotes it
// is a text constant holding one return.
constexpr char32_t kPilcrow = 0x00B6;

bool isSpace(char32_t c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == 0x0B || c == 0x0C || c == 0xA0 ||
           c == 0x2028 || c == 0x2029 || c == 0x3000 || c == 0xFEFF;
}

bool isNameStart(char32_t c) { return c == '_' || utf8::isLetter(c); }
// The period is a name part, so "Table.field" is one Name token, while a leading digit starts a
// number instead.
bool isNamePart(char32_t c) { return isNameStart(c) || utf8::isDigit(c) || c == '.'; }

// Only ASCII letters change; UTF-8 bytes of other characters never fall in 'A'..'Z', so they stay
// as they are.
std::string lowerAscii(std::string s) {
    for (auto& c : s) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    }
    return s;
}

}  // namespace

Outcome<std::vector<Token>> tokenize(std::u32string_view s, std::size_t maxTokens) {
    std::vector<Token> tokens;
    std::size_t i = 0;
    const std::size_t n = s.size();
    // Where a "${" was found without a "}" after it: no later one has one
    // either, so the text is searched once, not once per "${".
    std::size_t unclosedBrace = std::u32string_view::npos;
    // Takes `length` characters at i as one token and moves past them.
    auto simple = [&](Tok kind, std::size_t length) {
        tokens.push_back(Token{kind, utf8::encode(s.substr(i, length)), i, i + length});
        i += length;
    };
    // Checked before each token: a calculation of more tokens than it may
    // have is refused when one more is found, having taken no more memory.
    auto tooLong = [&] {
        // tokens[maxTokens] is the first token over the limit; it exists because this is only
        // called once tokens.size() > maxTokens.
        return CalcError(err::Generic,
                         "The calculation is too long: more than " + std::to_string(kMaxTerms) +
                             " names, constants and operators" +
                             (maxTokens < kMaxTerms ? " with the calculations evaluating it" : ""),
                         tokens[maxTokens].pos);
    };
    while (i < n) {
        // With maxTokens 2 and "1+2+3", three tokens are pushed, and then this returns the error
        // at tokens[2].pos = 2, the second "2" character.
        if (tokens.size() > maxTokens) return tooLong();
        const char32_t c = s[i];
        const char32_t next = i + 1 < n ? s[i + 1] : 0;
        if (isSpace(c)) {
            ++i;
            continue;
        }
        if (c == '/' && next == '*') {
            const std::size_t close = s.find(U"*/", i + 2);
            if (close == std::u32string_view::npos) {
                return CalcError(err::UnterminatedComment, "Comment is not terminated with \"*/\"", i);
            }
            i = close + 2;
            continue;
        }
        // The line break is left for the next loop, which skips it as a space.
        if (c == '/' && next == '/') {
            while (i < n && s[i] != '\r' && s[i] != '\n' && s[i] != 0x2028 && s[i] != 0x2029) ++i;
            continue;
        }
        if (c == '"') {
            const std::size_t start = i;
            std::u32string value;
            ++i;
            bool closed = false;
            while (i < n) {
                const char32_t d = s[i];
                if (d == '"') {
                    closed = true;
                    ++i;
                    break;
                }
                // Only a quote, a backslash or a ¶ can be escaped; any other backslash is kept as
                // written.
                if (d == '\\' && i + 1 < n) {
                    const char32_t e = s[i + 1];
                    if (e == '"' || e == '\\' || e == kPilcrow) {
                        value.push_back(e);
                        i += 2;
                        continue;
                    }
                }
                value.push_back(d == kPilcrow ? U'\r' : d);
                ++i;
            }
            if (!closed) {
                return CalcError(err::UnterminatedText, "Text constant must end with a quotation mark", start);
            }
            tokens.push_back(Token{Tok::Text, utf8::encode(value), start, i});
            continue;
        }
        if (c == kPilcrow) {
            tokens.push_back(Token{Tok::Text, "\r", i, i + 1});
            ++i;
            continue;
        }
        // A number is digits, an optional fraction and an optional exponent. ".5" and "5." both
        // count. The exponent is taken only when digits follow it, so "2e" is Number "2" and then
        // Name "e".
        if (utf8::isDigit(c) || (c == '.' && utf8::isDigit(next))) {
            const std::size_t start = i;
            while (i < n && utf8::isDigit(s[i])) ++i;
            if (i < n && s[i] == '.') {
                ++i;
                while (i < n && utf8::isDigit(s[i])) ++i;
            }
            if (i < n && (s[i] == 'e' || s[i] == 'E')) {
                std::size_t j = i + 1;
                if (j < n && (s[j] == '+' || s[j] == '-')) ++j;
                if (j < n && utf8::isDigit(s[j])) {
                    while (j < n && utf8::isDigit(s[j])) ++j;
                    i = j;
                }
            }
            tokens.push_back(Token{Tok::Number, utf8::encode(s.substr(start, i - start)), start, i});
            continue;
        }
        if (c == '$' && next == '{') {
            // ${any name}: a field or table name that holds blanks or operators.
            const std::size_t close = i > unclosedBrace ? std::u32string_view::npos : s.find(U'}', i + 2);
            if (close == std::u32string_view::npos) {
                unclosedBrace = i;
                tokens.push_back(Token{Tok::Invalid, "$", i, i + 1});
                ++i;
                continue;
            }
            // The name is the inside of the braces as written, blanks included; the token spans
            // through the "}".
            tokens.push_back(Token{Tok::Name, utf8::encode(s.substr(i + 2, close - i - 2)), i, close + 1});
            i = close + 1;
            continue;
        }
        // The name parts that follow may begin with a digit or period, so "$1" is a Variable. "$"
        // or "$$" with no name part gives Invalid for the first "$" only.
        if (c == '$') {
            const std::size_t start = i;
            std::size_t j = i + 1;
            if (j < n && s[j] == '$') ++j;
            if (j < n && (isNamePart(s[j]))) {
                while (j < n && isNamePart(s[j])) ++j;
                tokens.push_back(Token{Tok::Variable, utf8::encode(s.substr(start, j - start)), start, j});
                i = j;
            } else {
                simple(Tok::Invalid, 1);
            }
            continue;
        }
        if (isNameStart(c)) {
            const std::size_t start = i;
            while (i < n && isNamePart(s[i])) ++i;
            std::string word = utf8::encode(s.substr(start, i - start));
            const std::string lowered = lowerAscii(word);
            Tok kind = Tok::Name;
            // Keywords match the whole word in any ASCII case, so "AND" is And but "Andrew" and
            // "and.x" stay Names.
            if (lowered == "and") kind = Tok::And;
            else if (lowered == "or") kind = Tok::Or;
            else if (lowered == "xor") kind = Tok::Xor;
            else if (lowered == "not") kind = Tok::Not;
            tokens.push_back(Token{kind, std::move(word), start, i});
            continue;
        }
        switch (c) {
            case '+': simple(Tok::Plus, 1); break;
            case '-': simple(Tok::Minus, 1); break;
            case '*': simple(Tok::Star, 1); break;
            case '/': simple(Tok::Slash, 1); break;
            case '^': simple(Tok::Caret, 1); break;
            case '&': simple(Tok::Amp, 1); break;
            case '=': simple(Tok::Eq, 1); break;
            // These single characters give the same tokens as "<>", "<=" and ">=".
            case 0x2260: simple(Tok::Ne, 1); break;
            case 0x2264: simple(Tok::Le, 1); break;
            case 0x2265: simple(Tok::Ge, 1); break;
            case '<':
                if (next == '>') simple(Tok::Ne, 2);
                else if (next == '=') simple(Tok::Le, 2);
                else simple(Tok::Lt, 1);
                break;
            case '>':
                if (next == '=') simple(Tok::Ge, 2);
                else simple(Tok::Gt, 1);
                break;
            case '(': simple(Tok::LParen, 1); break;
            case ')': simple(Tok::RParen, 1); break;
            case '[': simple(Tok::LBracket, 1); break;
            case ']': simple(Tok::RBracket, 1); break;
            case ';':
            case ',': simple(Tok::Separator, 1); break;
            // A lone ":" starts no token.
            case ':':
                if (next == ':') simple(Tok::Scope, 2);
                else simple(Tok::Invalid, 1);
                break;
            default: simple(Tok::Invalid, 1); break;
        }
    }
    // This catches tokens pushed after the last check at the top of the loop, such as the third
    // one of "1+2" when maxTokens is 2.
    if (tokens.size() > maxTokens) return tooLong();
    // The End token has no width and sits at the text's end.
    tokens.push_back(Token{Tok::End, "", n, n});
    return tokens;
}

// A text constant is named, not repeated, and any other token is quoted as written.
std::string describe(const Token& token) {
    switch (token.kind) {
        case Tok::End: return "the end of the calculation";
        case Tok::Text: return "a text constant";
        default: return "\"" + token.text + "\"";
    }
}

}  // namespace calc
