// Fuzzes fmhost's reader of solution files (JSON). A broken file must give a
// SolutionError, which fmhost reports; any other exception would end it. A
// solution that is read must hold what the host relies on. Container files
// are looked for beside a path that does not exist.
#include "solution.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace {

[[noreturn]] void broken(const char *what) {
    std::fprintf(stderr, "solution: %s\n", what);
    std::abort();
}

void check(const fmhost::Solution &solution) {
    if (solution.tables.empty() || solution.layout >= solution.tables.size())
        broken("no table for the layout");
    for (const auto &table : solution.tables) {
        if (table.current > table.records.size())
            broken("current record beyond the records");
        for (const auto &record : table.records)
            if (record.size() != table.fields.size())
                broken("record without one value per field");
        for (const auto &field : table.fields)
            if (table.field_index(field.name) < 0)
                broken("field not found by its own name");
    }
    for (const auto &script : solution.scripts)
        if (solution.find_script(script.name) == nullptr)
            broken("script not found by its own name");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char *>(data), size);
    try {
        check(fmhost::parse_solution(text, "/nonexistent-fuzz-folder/solution.json"));
    } catch (const fmhost::SolutionError &e) {
        if (std::string_view(e.what()).empty())
            broken("an error without a message");
    }
    return 0;
}
