// The engine's bounds on memory: values stop at the size limit with error 2
// wherever they grow, calculations at the limit of terms with error 1200
// (also counted across Evaluate), lists and JSON documents at the limit of
// items; each refused calculation leaves the next one working.
#include <string>

#include "calc/limits.h"
#include "calc/simple_context.h"
#include "calc_table.h"

namespace {

using calc::Value;
using calc_table::expectTable;
using calc_table::outcome;

class Limits : public ::testing::Test {
public:
    Limits() {
        // $$full holds exactly the most a value may hold, $$half half of it;
        // $$blanks three bytes more than the limit once URL-encoded; $$at
        // and $$over a list of the most values a function holds and one
        // more (empty values, a return each).
        ctx.setVariable("$$full", Value::text(std::string(calc::kMaxValueBytes, 'a')));
        ctx.setVariable("$$half", Value::text(std::string(calc::kMaxValueBytes / 2, 'a')));
        ctx.setVariable("$$blanks", Value::text(std::string(calc::kMaxValueBytes / 3 + 1, ' ')));
        ctx.setVariable("$$at", Value::text(std::string(calc::kMaxItems, '\r')));
        ctx.setVariable("$$over", Value::text(std::string(calc::kMaxItems + 1, '\r')));
    }

    calc::SimpleContext ctx;
};

TEST_F(Limits, ValuesStopAtTheSizeLimitWhereverTheyGrow) {
    expectTable(ctx, {
                         {"Length ( $$half & $$half )", "67108864"},
                         {"Length ( $$full & \"b\" )", "error 2 at 16"},
                         {"While ( [ i = 0 ; s = \"a\" ] ; 1 ; [ i = i + 1 ; s = s & s ] ; i )", "error 2 at 54"},
                         {"Substitute ( $$half ; \"a\" ; \"aaa\" )", "error 2 at 0"},
                         // Each pair of the list in turn: the first reaches the limit.
                         {"Length ( Substitute ( $$half ; [ \"a\" ; \"bb\" ] ; [ \"bb\" ; \"c\" ] ) )", "33554432"},
                         {"Replace ( $$full ; 2 ; 0 ; \"b\" )", "error 2 at 0"},
                         {"Quote ( $$full )", "error 2 at 0"},
                         {"List ( $$half ; $$half )", "error 2 at 0"},
                         {"GetAsURLEncoded ( $$blanks )", "error 2 at 0"},
                         {"Base64Encode ( $$full )", "error 2 at 0"},
                         {"LeftValues ( $$full ; 1 )", "error 2 at 0"},
                         {"JSONSetElement ( \"{}\" ; [ \"a\" ; $$half ; JSONString ] ; [ \"b\" ; $$half ; JSONString ] )",
                          "error 2 at 0"},
                         // Arguments held at once: sixteen values of the limit and the
                         // calculation's own names pass what a calculation holds, at the
                         // sixteenth argument (List itself would refuse its result at 9).
                         {"Length ( List ( $$full ; $$full ; $$full ; $$full ; $$full ; $$full ; $$full ; $$full ; "
                          "$$full ; $$full ; $$full ; $$full ; $$full ; $$full ; $$full ; $$full ) )",
                          "error 2 at 151"},
                         // Evaluate, EvaluationError and IsValid see the error as any other.
                         {"Evaluate ( \"$$full & 1\" )", "?"},
                         {"EvaluationError ( Evaluate ( \"$$full & 1\" ) ) & EvaluationError ( $$full & 1 )", "22"},
                         {"IsValid ( $$full & 1 )", "0"},
                         // Nothing was lost: the values and the next calculation are as before.
                         {"Length ( $$full ) & \" \" & Length ( $$half )", "67108864 33554432"},
                     });
}

TEST_F(Limits, CalculationTextsPastTheSizeLimitAreRefusedBeforeTheyAreRead) {
    const calc::Result utf8 = calc::evaluate(std::string(calc::kMaxValueBytes + 1, ' '), ctx);
    ASSERT_FALSE(utf8);
    EXPECT_EQ(utf8.error().code, calc::err::Memory);
    // Fewer UTF-16 units than the limit, but more UTF-8 bytes.
    const calc::Result utf16 = calc::evaluate(std::u16string(calc::kMaxValueBytes / 3 + 1, u'\u20AC'), ctx);
    ASSERT_FALSE(utf16);
    EXPECT_EQ(utf16.error().code, calc::err::Memory);
    EXPECT_EQ(outcome("1 + 1", ctx), "2");
}

TEST_F(Limits, CalculationsStopAtTheLimitOfTerms) {
    // "1+1+...": a term at each character.
    auto chain = [](std::size_t terms) {
        std::string text = "1";
        while (text.size() < terms) text += "+1";
        return text;
    };
    const std::string tooLong = chain(calc::kMaxTerms + 1);
    const calc::Result refused = calc::evaluate(tooLong, ctx);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().code, calc::err::Generic);
    EXPECT_EQ(refused.error().position, calc::kMaxTerms) << "at the first term too many";
    EXPECT_NE(refused.error().message.find("too long"), std::string::npos) << refused.error().message;
    EXPECT_TRUE(calc::check(tooLong, ctx));

    // A text that holds half the terms evaluates itself once more: the
    // second holds the terms of both, one too many.
    const std::string half = std::to_string(calc::kMaxTerms / 4);
    expectTable(ctx, {
                         {"Evaluate ( Substitute ( Left ( $$half ; 60000 ) ; \"a\" ; \"1+\" ) & \"1\" )", "?"},
                         {"EvaluationError ( Evaluate ( Substitute ( Left ( $$half ; 60000 ) ; \"a\" ; \"1+\" ) & \"1\" ) )",
                          "1200"},
                         {("Let ( $$t = \"If ( $$n ; 0 ; Let ( $$n = 1 ; EvaluationError ( Evaluate ( $$t ) ) ) )\" & "
                           "Substitute ( Left ( $$half ; " +
                           half + " ) ; \"a\" ; \"+0\" ) ; Evaluate ( $$t ) )")
                              .c_str(),
                          "1200"},
                     });
    // The terms of a refused or finished calculation are free again.
    EXPECT_EQ(outcome(chain(calc::kMaxTerms - 1), ctx), std::to_string(calc::kMaxTerms / 2));
}

TEST_F(Limits, ListsAndJsonDocumentsStopAtTheLimitOfItems) {
    const std::string deepPath = "Substitute ( Left ( $$half ; 511 ) ; \"a\" ; \"a.\" ) & \"a\"";  // 512 keys
    expectTable(ctx, {
                         {"ValueCount ( $$over )", "1000001"},
                         {"SortValues ( $$over )", "error 2 at 0"},
                         {"UniqueValues ( $$over ; 2 )", "error 2 at 0"},
                         {"FilterValues ( \"a\" ; $$over )", "error 2 at 0"},
                         {"Length ( UniqueValues ( $$at ) )", "1"},
                         // An array of a million items is the array and its items.
                         {"JSONSetElement ( \"[]\" ; \"[999999]\" ; 1 ; JSONNumber )", "error 2 at 0"},
                         {"Length ( JSONSetElement ( \"[]\" ; \"[999998]\" ; 1 ; JSONNumber ) )", "4999993"},
                         {"JSONGetElement ( \"[\" & Substitute ( $$at ; \"¶\" ; \"0,\" ) & \"0]\" ; 0 )", "error 2 at 0"},
                         // Nesting is a rule of JSON, not of memory: "?" and the reason.
                         {("JSONGetElement ( JSONSetElement ( \"\" ; " + deepPath + " ; 7 ; JSONNumber ) ; " + deepPath +
                           " )")
                              .c_str(),
                          "7"},
                         {("JSONSetElement ( \"\" ; " + deepPath + " ; \"[]\" ; JSONArray )").c_str(),
                          "? arrays and objects would be nested deeper than 512"},
                         {("JSONSetElement ( \"\" ; " + deepPath + " & \".b\" ; 7 ; JSONNumber )").c_str(),
                          "? arrays and objects would be nested deeper than 512"},
                     });
}

}  // namespace
