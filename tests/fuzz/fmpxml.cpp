// Fuzzes the FMPXMLRESULT reader of Import Records. The document is read
// twice: in one piece, and in small pieces as a slow server sends it. Both
// reads must report the same fields, rows and outcome, and every row must
// have one value per field.
#include "fmpxml.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

struct Read {
    std::vector<fmhost::FmpField> fields;
    std::vector<std::vector<std::string>> rows;
    int fieldReports = 0;
    bool fed = true; // expat may find a fault while fed in pieces that it finds at the end when fed at once
    bool finished = false;
    bool xmlError = false;
    std::optional<int> errorCode;
    std::string error; // expat may name another fault of the same document in pieces

    bool operator==(const Read &other) const {
        auto same = [](const std::vector<fmhost::FmpField> &a, const std::vector<fmhost::FmpField> &b) {
            return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const auto &x, const auto &y) {
                return x.name == y.name && x.type == y.type;
            });
        };
        return same(fields, other.fields) && rows == other.rows && fieldReports == other.fieldReports &&
               finished == other.finished && xmlError == other.xmlError && errorCode == other.errorCode;
    }
};

[[noreturn]] void broken(const char *what) {
    std::fprintf(stderr, "fmpxml: %s\n", what);
    std::abort();
}

Read read(std::string_view document, std::size_t piece) {
    Read out;
    fmhost::FmpXmlReader reader(
        [&](const std::vector<fmhost::FmpField> &fields) {
            out.fields = fields;
            ++out.fieldReports;
        },
        [&](const std::vector<std::string> &row) {
            if (out.fieldReports != 1 || row.size() != out.fields.size())
                broken("a row without one value per field reported before it");
            out.rows.push_back(row);
        });
    for (std::size_t at = 0; at < document.size() && out.fed; at += piece)
        out.fed = reader.feed(document.substr(at, piece));
    out.finished = reader.finish();
    out.xmlError = reader.xml_error();
    out.errorCode = reader.error_code();
    out.error = reader.error();
    if (out.finished != out.error.empty())
        broken("an error message without a failure, or a failure without one");
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const std::string_view document(reinterpret_cast<const char *>(data), size);
    const Read whole = read(document, document.size() + 1);
    const Read pieces = read(document, 7);
    if (!(whole == pieces)) {
        for (const Read *r : {&whole, &pieces})
            std::fprintf(stderr, "fed %d, finished %d, XML error %d, %zu fields, %zu rows, error \"%s\"\n", r->fed,
                         r->finished, r->xmlError, r->fields.size(), r->rows.size(), r->error.c_str());
        broken("reading in pieces gives another result than reading at once");
    }
    if (whole.fieldReports > 1)
        broken("fields reported more than once");
    return 0;
}
