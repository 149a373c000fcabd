// Fuzzes the calculation engine as a whole: the input is evaluated as
// calculation text in a small solution of its own (a table of three fields
// and two records, a plug-in function that echoes its arguments), made anew
// for each input so that no variable carries over. A result or an error is
// fine; the sanitizers and libFuzzer's own limits find the rest. An error
// must point into the text.
#include "calc/evaluator.h"
#include "calc/simple_context.h"
#include "calc/utf8.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace {

calc::SimpleContext make_context() {
    calc::SimpleContext c("Demo");
    c.addField("Invoices", "Amount", calc::Type::Number);
    c.addField("Invoices", "Customer", calc::Type::Text);
    c.addField("Invoices", "Due", calc::Type::Date);
    c.addRecord("Invoices", {{"Amount", calc::Value::number(std::int64_t{125})}, {"Customer", calc::Value::text("Ada")}});
    c.addRecord("Invoices", {{"Customer", calc::Value::text("Grace\rHopper")}});
    c.addExternal("jdbcEcho", 0, -1, [](const std::vector<calc::Value> &args) -> calc::Result {
        return args.empty() ? calc::Value::text("") : args.back();
    });
    return c;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char *>(data), size);
    calc::SimpleContext context = make_context();
    const auto result = calc::evaluate(text, context);
    if (!result && result.error().position > calc::utf8::decode(text).size()) {
        std::fprintf(stderr, "error %d at %zu of %zu bytes: %s\n", result.error().code, result.error().position, size,
                     result.error().message.c_str());
        std::abort();
    }
    return 0;
}
