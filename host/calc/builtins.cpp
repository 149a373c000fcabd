/*
 * Holds the table of built-in functions, their case-insensitive lookup, and helpers that the
 * function files share. findBuiltin builds a map from lowercased names to rows of the static table
 * on its first call. The pointers it returns stay valid for the whole program. arithmetic gives +
 * - * / ^ their date and time meaning: dates are day numbers, while times and timestamps are
 * seconds. text and joinedByReturns check the size limit before they build a string.
 */
#include "calc/builtins.h"

#include <string>
#include <unordered_map>

#include "calc/utf8.h"
#include "lib/decimal_math.h"

namespace calc {

namespace {

// Each row gives the name, the minimum and maximum argument count (-1 for any number), the special
// kind, the eager implementation and, for Special::Lists rows, the list arity. Rows handled by the
// evaluator carry a null function. If two names lowercase to the same key, the lookup map keeps
// only the first row.
const Builtin kBuiltins[] = {
    // Logic and evaluation.
    {"If", 2, 3, Special::If, nullptr},
    {"Case", 2, -1, Special::Case, nullptr},
    {"Choose", 2, -1, Special::Choose, nullptr},
    {"Let", 2, 2, Special::Let, nullptr},
    {"While", 4, 4, Special::While, nullptr},
    {"SetPrecision", 2, 2, Special::SetPrecision, nullptr},
    {"SetRecursion", 2, 2, Special::SetRecursion, nullptr},
    {"Get", 1, 1, Special::Get, nullptr},
    {"IsEmpty", 1, 1, Special::IsEmpty, nullptr},
    {"IsValid", 1, 1, Special::IsValid, nullptr},
    {"Evaluate", 1, 2, Special::Evaluate, nullptr},
    {"EvaluationError", 1, 1, Special::EvaluationError, nullptr},
    {"GetField", 1, 1, Special::GetField, nullptr},
    {"GetAsBoolean", 1, 1, Special::None, fn::getAsBoolean},
    // Conversions.
    {"GetAsText", 1, 1, Special::None, fn::getAsText},
    {"GetAsNumber", 1, 1, Special::None, fn::getAsNumber},
    {"GetAsDate", 1, 1, Special::None, fn::getAsDate},
    {"GetAsTime", 1, 1, Special::None, fn::getAsTime},
    {"GetAsTimestamp", 1, 1, Special::None, fn::getAsTimestamp},
    {"GetAsURLEncoded", 1, 1, Special::None, fn::getAsURLEncoded},
    {"Base64Encode", 1, 1, Special::None, fn::base64Encode},
    {"Base64Decode", 1, 2, Special::None, fn::base64Decode},
    // Text.
    {"Length", 1, 1, Special::None, fn::length},
    {"Left", 2, 2, Special::None, fn::left},
    {"Right", 2, 2, Special::None, fn::right},
    {"Middle", 3, 3, Special::None, fn::middle},
    {"Position", 4, 4, Special::None, fn::position},
    {"Substitute", 2, -1, Special::Lists, fn::substitute, 2},
    {"Upper", 1, 1, Special::None, fn::upper},
    {"Lower", 1, 1, Special::None, fn::lower},
    {"Proper", 1, 1, Special::None, fn::proper},
    {"Trim", 1, 1, Special::None, fn::trim},
    {"TrimAll", 3, 3, Special::None, fn::trimAll},
    {"Quote", 1, 1, Special::None, fn::quote},
    {"List", 1, -1, Special::None, fn::list},
    {"PatternCount", 2, 2, Special::None, fn::patternCount},
    {"Exact", 2, 2, Special::None, fn::exact},
    {"Replace", 4, 4, Special::None, fn::replace},
    {"WordCount", 1, 1, Special::None, fn::wordCount},
    {"LeftWords", 2, 2, Special::None, fn::leftWords},
    {"RightWords", 2, 2, Special::None, fn::rightWords},
    {"MiddleWords", 3, 3, Special::None, fn::middleWords},
    {"Filter", 2, 2, Special::None, fn::filter},
    {"Char", 1, 1, Special::None, fn::charFn},
    {"Code", 1, 1, Special::None, fn::code},
    {"FieldType", 2, 2, Special::None, fn::fieldType},
    // Value lists.
    {"ValueCount", 1, 1, Special::None, fn::valueCount},
    {"GetValue", 2, 2, Special::None, fn::getValue},
    {"LeftValues", 2, 2, Special::None, fn::leftValues},
    {"RightValues", 2, 2, Special::None, fn::rightValues},
    {"MiddleValues", 3, 3, Special::None, fn::middleValues},
    {"FilterValues", 2, 2, Special::None, fn::filterValues},
    {"SortValues", 1, 3, Special::None, fn::sortValues},
    {"UniqueValues", 1, 3, Special::None, fn::uniqueValues},
    // Dates and times.
    {"Date", 3, 3, Special::None, fn::date},
    {"Time", 3, 3, Special::None, fn::time},
    {"Timestamp", 2, 2, Special::None, fn::timestamp},
    {"Year", 1, 1, Special::None, fn::year},
    {"Month", 1, 1, Special::None, fn::month},
    {"Day", 1, 1, Special::None, fn::day},
    {"DayOfWeek", 1, 1, Special::None, fn::dayOfWeek},
    {"DayOfYear", 1, 1, Special::None, fn::dayOfYear},
    {"WeekOfYear", 1, 1, Special::None, fn::weekOfYear},
    {"WeekOfYearFiscal", 2, 2, Special::None, fn::weekOfYearFiscal},
    {"DayName", 1, 1, Special::None, fn::dayName},
    {"MonthName", 1, 1, Special::None, fn::monthName},
    {"Hour", 1, 1, Special::None, fn::hour},
    {"Minute", 1, 1, Special::None, fn::minute},
    {"Seconds", 1, 1, Special::None, fn::seconds},
    // Numbers.
    {"Abs", 1, 1, Special::None, fn::abs},
    {"Round", 2, 2, Special::None, fn::round},
    {"Truncate", 2, 2, Special::None, fn::truncate},
    {"Int", 1, 1, Special::None, fn::intFn},
    {"Floor", 1, 1, Special::None, fn::floor},
    {"Ceiling", 1, 1, Special::None, fn::ceiling},
    {"Mod", 2, 2, Special::None, fn::mod},
    {"Div", 2, 2, Special::None, fn::div},
    {"Sign", 1, 1, Special::None, fn::sign},
    {"Sqrt", 1, 1, Special::None, fn::sqrt},
    {"Exp", 1, 1, Special::None, fn::exp},
    {"Ln", 1, 1, Special::None, fn::ln},
    {"Log", 1, 1, Special::None, fn::log},
    {"Lg", 1, 1, Special::None, fn::lg},
    {"Sin", 1, 1, Special::None, fn::sin},
    {"Cos", 1, 1, Special::None, fn::cos},
    {"Tan", 1, 1, Special::None, fn::tan},
    {"Asin", 1, 1, Special::None, fn::asin},
    {"Acos", 1, 1, Special::None, fn::acos},
    {"Atan", 1, 1, Special::None, fn::atan},
    {"Degrees", 1, 1, Special::None, fn::degrees},
    {"Radians", 1, 1, Special::None, fn::radians},
    {"Factorial", 1, 2, Special::None, fn::factorial},
    {"Combination", 2, 2, Special::None, fn::combination},
    {"Min", 1, -1, Special::None, fn::min},
    {"Max", 1, -1, Special::None, fn::max},
    {"Sum", 1, -1, Special::None, fn::sum},
    {"Average", 1, -1, Special::None, fn::average},
    {"Count", 1, -1, Special::None, fn::count},
    {"Random", 0, 0, Special::None, fn::random},
    {"Pi", 0, 0, Special::None, fn::pi},
    // JSON.
    {"JSONGetElement", 2, 2, Special::None, fn::jsonGetElement},
    {"JSONGetElementType", 2, 2, Special::None, fn::jsonGetElementType},
    {"JSONSetElement", 2, -1, Special::Lists, fn::jsonSetElement, 3},
    {"JSONDeleteElement", 2, 2, Special::None, fn::jsonDeleteElement},
    {"JSONListKeys", 2, 2, Special::None, fn::jsonListKeys},
    {"JSONListValues", 2, 2, Special::None, fn::jsonListValues},
    {"JSONFormatElements", 1, 1, Special::None, fn::jsonFormatElements},
    {"JSONRaw", 0, 0, Special::None, fn::jsonRaw},
    {"JSONString", 0, 0, Special::None, fn::jsonString},
    {"JSONNumber", 0, 0, Special::None, fn::jsonNumber},
    {"JSONObject", 0, 0, Special::None, fn::jsonObject},
    {"JSONArray", 0, 0, Special::None, fn::jsonArray},
    {"JSONBoolean", 0, 0, Special::None, fn::jsonBoolean},
    {"JSONNull", 0, 0, Special::None, fn::jsonNull},
};

// Folds only ASCII A-Z by adding 32, so "GetAsText" becomes "getastext". Bytes of non-ASCII UTF-8
// characters stay as they are.
std::string lowered(std::string_view s) {
    std::string out(s);
    for (auto& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    }
    return out;
}

// The text "?" is the result of date or time arithmetic that fails or leaves the calendar.
Value unknown() { return Value::text("?"); }

// An empty value of a date or time type does not count as temporal, so it takes part in arithmetic
// as a plain number.
bool isTemporal(const Value& v) {
    const Type t = v.type();
    return !v.isEmpty() && (t == Type::Date || t == Type::Time || t == Type::Timestamp);
}

// A date some whole days away, "?" outside the calendar.
Value shiftedDate(const Decimal& day, const Decimal& offset) {
    // The offset is truncated toward zero, so day 10 plus 2.7 gives day 12, and plus -1.9 gives
    // day 9. A failed addition, or a day outside kFirstDay..kLastDay, gives "?".
    const auto moved = day.plus(offset.rounded(0, Decimal::Rounding::TowardZero));
    if (!moved || moved->compare(Decimal::from_int64(fmhost::kFirstDay)) < 0 ||
        moved->compare(Decimal::from_int64(fmhost::kLastDay)) > 0)
        return unknown();
    return Value::date(moved->to_int64());
}

// Seconds of a date's midnight since 1/1/0001 0:00:00.
Decimal midnight(const Decimal& day) {
    // Day 1 maps to 0 seconds and day 2 to kSecondsPerDay. A failed step falls back to a
    // default-constructed Decimal.
    return day.minus(Decimal::from_int64(1))
        .value_or(Decimal())
        .times(Decimal::from_int64(fmhost::kSecondsPerDay))
        .value_or(Decimal());
}

}  // namespace

const Builtin* findBuiltin(std::string_view name) {
    // The static local is initialised once, on the first call, and the standard makes that
    // initialisation thread-safe. Later calls only read the map.
    static const auto index = [] {
        std::unordered_map<std::string, const Builtin*> m;
        for (const auto& b : kBuiltins) m.emplace(lowered(b.name), &b);
        return m;
    }();
    // The query is lowercased the same way as the keys, so "GETASTEXT" finds GetAsText. An unknown
    // name gives null.
    const auto it = index.find(lowered(name));
    return it == index.end() ? nullptr : it->second;
}

namespace fnutil {

// When toNumber yields nothing, the result is 0. Otherwise the conversion is left to to_int64.
long long integer(const Value& v) {
    const auto n = v.toNumber();
    if (!n) return 0;
    return n->to_int64();
}

Value arithmetic(char op, const Value& left, const Value& right, std::int32_t precision) {
    const Decimal l = left.numberOrZero();
    const Decimal r = right.numberOrZero();
    // Each operand is classed as Date, Time or Timestamp only when it is a non-empty value of that
    // type. Everything else counts as Number, so the rules below match only real temporal values.
    const Type lt = isTemporal(left) ? left.type() : Type::Number;
    const Type rt = isTemporal(right) ? right.type() : Type::Number;
    auto time = [](const std::optional<Decimal>& seconds) { return seconds ? Value::time(*seconds) : unknown(); };
    auto stamp = [](const std::optional<Decimal>& seconds) { return seconds ? Value::timestamp(*seconds) : unknown(); };
    switch (op) {
        case '+':
            // Date plus Number, in either order, moves the date by whole days through shiftedDate.
            if (lt == Type::Date && rt == Type::Number) return shiftedDate(l, r);
            if (rt == Type::Date && lt == Type::Number) return shiftedDate(r, l);
            // Date plus Time makes a timestamp: the seconds of the date's midnight plus the time.
            // For example, day 2 plus 3600 gives kSecondsPerDay + 3600 seconds.
            if (lt == Type::Date && rt == Type::Time) return stamp(midnight(l).plus(r));
            if (rt == Type::Date && lt == Type::Time) return stamp(midnight(r).plus(l));
            // Time plus Number or Time stays a Time. Time plus Date never reaches this line
            // because it was matched above.
            if (lt == Type::Time && (rt == Type::Number || rt == Type::Time)) return time(l.plus(r));
            if (rt == Type::Time && lt == Type::Number) return time(l.plus(r));
            // A Timestamp plus a Number or Time, in either order, is a timestamp. A Timestamp plus
            // a Date is not matched here and falls through to the plain sum.
            if (lt == Type::Timestamp && (rt == Type::Number || rt == Type::Time)) return stamp(l.plus(r));
            if (rt == Type::Timestamp && (lt == Type::Number || lt == Type::Time)) return stamp(l.plus(r));
            // Every other pair, such as Date plus Date or two numbers, is a plain decimal sum.
            return Value::checked(l.plus(r));
        case '-':
            // Date minus Date gives the number of days between them. Number minus Date is not
            // matched here and falls through to the plain difference.
            if (lt == Type::Date && rt == Type::Date) return Value::checked(l.minus(r));
            if (lt == Type::Date && rt == Type::Number) return shiftedDate(l, r.negated());
            if (lt == Type::Time && (rt == Type::Number || rt == Type::Time)) return time(l.minus(r));
            // Timestamp minus Timestamp gives the number of seconds between them.
            if (lt == Type::Timestamp && rt == Type::Timestamp) return Value::checked(l.minus(r));
            if (lt == Type::Timestamp && (rt == Type::Number || rt == Type::Time)) return stamp(l.minus(r));
            return Value::checked(l.minus(r));
        case '*': return Value::checked(l.times(r));
        case '/': return Value::checked(l.divided(r, precision));
        case '^': return Value::checked(fmhost::decimal_math::power(l, r, precision));
        // Any operator character other than + - * / ^ gives "?".
        default: return unknown();
    }
}

Value text(std::u32string_view chars) {
    // The encoded size is checked before encoding, so an oversized result is refused before its
    // string is built.
    checkValueSize(utf8::encodedSize(chars));
    return Value::text(utf8::encode(chars));
}

Value joinedByReturns(const std::vector<std::string_view>& texts, bool ended) {
    std::size_t size = 0;
    // Each text counts one extra byte for its return. Without a final return, one byte comes off,
    // unless the list is empty. For example, {"a","bc"} takes 5 bytes when ended ("a\rbc\r") and 4
    // when not ("a\rbc").
    for (std::string_view text : texts) size = addSizes(size, text.size() + 1);
    if (!ended && size > 0) --size;
    checkValueSize(size);
    std::string out;
    out.reserve(size);
    for (std::size_t i = 0; i < texts.size(); ++i) {
        // Unended lists put the return before every text but the first. Ended lists put it after
        // each text instead.
        if (i > 0 && !ended) out += '\r';
        out += texts[i];
        if (ended) out += '\r';
    }
    return Value::text(std::move(out));
}

}  // namespace fnutil

}  // namespace calc
