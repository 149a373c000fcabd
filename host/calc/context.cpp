/*
 * Translates the names of Get parameters to their enum values and back, using one shared table.
 * Context::get answers the clock, UUID and table queries. The default external-function hooks find
 * nothing and report error 1208. defaultMessage gives the standard text for each error code.
 * Lookups by name scan the table in order and ignore ASCII case.
 */
#include "calc/context.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <random>

#include "calc/utf8.h"

namespace calc {

namespace {

// One row pairs an enum value with the parameter name as it is written in a calculation.
struct GetEntry {
    GetName name;
    const char* text;
};

// Both lookups scan this table in order, so for duplicates the first row wins.
constexpr GetEntry kGetNames[] = {
    {GetName::RecordNumber, "RecordNumber"},
    {GetName::FoundCount, "FoundCount"},
    {GetName::TotalRecordCount, "TotalRecordCount"},
    {GetName::ScriptParameter, "ScriptParameter"},
    {GetName::ScriptName, "ScriptName"},
    {GetName::ScriptResult, "ScriptResult"},
    {GetName::LayoutTableName, "LayoutTableName"},
    {GetName::LayoutName, "LayoutName"},
    {GetName::FileName, "FileName"},
    {GetName::FilePath, "FilePath"},
    {GetName::ApplicationVersion, "ApplicationVersion"},
    {GetName::SystemPlatform, "SystemPlatform"},
    {GetName::UserName, "UserName"},
    {GetName::AccountName, "AccountName"},
    {GetName::CurrentDate, "CurrentDate"},
    {GetName::CurrentTime, "CurrentTime"},
    {GetName::CurrentTimestamp, "CurrentTimestamp"},
    {GetName::CurrentHostTimestamp, "CurrentHostTimestamp"},
    {GetName::CurrentTimeUTCMilliseconds, "CurrentTimeUTCMilliseconds"},
    {GetName::LastError, "LastError"},
    {GetName::TemporaryPath, "TemporaryPath"},
    {GetName::UUID, "UUID"},
    {GetName::UUIDNumber, "UUIDNumber"},
};

// Texts of different lengths never match. Only A-Z are folded, so non-ASCII letters must match
// exactly.
bool equalsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i];
        char y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x + 32);
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y + 32);
        if (x != y) return false;
    }
    return true;
}

}  // namespace

// A linear scan over the table. An unknown name gives nullopt, which the caller can report as an
// invalid Get parameter.
std::optional<GetName> getNameFromText(std::string_view name) {
    for (const auto& entry : kGetNames) {
        if (equalsIgnoreCase(name, entry.text)) return entry.name;
    }
    return std::nullopt;
}

// A value with no row in the table gives an empty string.
const char* getNameText(GetName name) {
    for (const auto& entry : kGetNames) {
        if (entry.name == name) return entry.text;
    }
    return "";
}

namespace {

// A version 4 UUID: random apart from its version and variant bits.
std::string newUuid() {
    // Each thread gets its own engine, seeded once from random_device, so calls never share engine
    // state.
    thread_local std::mt19937_64 engine{std::random_device{}()};
    std::uint64_t high = engine();
    std::uint64_t low = engine();
    // Bits 12-15 of the high word become 4, so the third group always starts with 4. The top two
    // bits of the low word become 10, so the fourth group starts with 8, 9, A or B.
    high = (high & ~0xF000ULL) | 0x4000ULL;
    low = (low & ~(0xC000ULL << 48)) | (0x8000ULL << 48);
    char text[37];
    // The groups 8-4-4-4-12 of uppercase hex make 36 characters, which fits the buffer of 37 with
    // the terminating NUL.
    std::snprintf(text, sizeof text, "%08llX-%04llX-%04llX-%04llX-%012llX",
                  static_cast<unsigned long long>(high >> 32), static_cast<unsigned long long>(high >> 16 & 0xFFFF),
                  static_cast<unsigned long long>(high & 0xFFFF), static_cast<unsigned long long>(low >> 48),
                  static_cast<unsigned long long>(low & 0xFFFFFFFFFFFFULL));
    return text;
}

// A random number of 41 digits.
std::string newUuidNumber() {
    thread_local std::mt19937_64 engine{std::random_device{}()};
    std::uniform_int_distribution<int> digit(0, 9);
    // The first digit is 1-9, so the number has no leading zero and keeps all 41 digits once it is
    // parsed.
    std::string digits(1, static_cast<char>('1' + std::uniform_int_distribution<int>(0, 8)(engine)));
    while (digits.size() < 41) digits.push_back(static_cast<char>('0' + digit(engine)));
    return digits;
}

}  // namespace

Result Context::get(GetName name) {
    using namespace std::chrono;
    // The clock is read once, so the date, time and timestamp computed in this call all agree.
    const auto now = system_clock::now();
    const std::time_t t = system_clock::to_time_t(now);
    std::tm tm{};
    localtime_r(&t, &tm);
    // If the local date cannot be turned into a day number, day 1 is used.
    const std::int64_t day = fmhost::day_number(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday).value_or(1);
    const std::int64_t secs = tm.tm_hour * 3600 + tm.tm_min * 60 + tm.tm_sec;
    switch (name) {
        case GetName::CurrentDate: return Value::date(day);
        case GetName::CurrentTime: return Value::time(Decimal::from_int64(secs));
        case GetName::CurrentTimestamp:
        case GetName::CurrentHostTimestamp:
            // Day 2 at 01:00:00 gives kSecondsPerDay + 3600. The host timestamp is the same local
            // time.
            return Value::timestamp(Decimal::from_int64((day - 1) * fmhost::kSecondsPerDay + secs));
        case GetName::LayoutTableName: return Value::text(currentTable());
        case GetName::CurrentTimeUTCMilliseconds: {
            // Milliseconds since 1/1/0001 0:00:00 UTC.
            const auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count();
            // Milliseconds since 1970 are moved to the 0001 epoch by adding, in milliseconds, the
            // days before 1970.
            return Value::number(static_cast<std::int64_t>(ms) + (fmhost::kDayOf1970 - 1) * fmhost::kSecondsPerDay * 1000);
        }
        case GetName::UUID: return Value::text(newUuid());
        case GetName::UUIDNumber: return Value::number(*Decimal::parse(newUuidNumber()));
        // Every other parameter, including those listed in the table but not handled here, gives
        // empty text.
        default: return Value::text("");
    }
}

std::optional<ExternalFunction> Context::findExternal(std::string_view) { return std::nullopt; }

Result Context::callExternal(const ExternalFunction& function, const std::vector<Value>&) {
    // The error has code 1208 and names the function. It carries no position, so the evaluator
    // attaches one.
    return CalcError(err::FunctionNotFound, "The function \"" + function.name + "\" cannot be found");
}

const char* defaultMessage(int code) {
    switch (code) {
        case 0: return "No error";
        case err::Memory: return "Memory error";
        case err::FileMissing: return "File is missing";
        case err::FieldMissing: return "Field is missing";
        case err::Generic: return "Generic calculation error";
        case err::TooFewParameters: return "Too few parameters in the function";
        case err::TooManyParameters: return "Too many parameters in the function";
        case err::UnexpectedEnd: return "Unexpected end of calculation";
        case err::OperandExpected: return "Number, text constant, field name or \"(\" expected";
        case err::UnterminatedComment: return "Comment is not terminated with \"*/\"";
        case err::UnterminatedText: return "Text constant must end with a quotation mark";
        case err::UnbalancedParenthesis: return "Unbalanced parenthesis";
        case err::FunctionNotFound: return "Operator missing, function not found or \"(\" not expected";
        case err::NameMissing: return "Name (such as field name or layout name) is missing";
        case err::ListNotAllowed: return "List usage is not allowed in this function";
        case err::OperatorExpected: return "An operator (for example +, -, *) is expected here";
        case err::InvalidGetParameter: return "This parameter is an invalid Get function parameter";
        // Codes with no entry get this generic text.
        default: return "Calculation error";
    }
}

}  // namespace calc
