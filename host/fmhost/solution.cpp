/*
 * Turns a solution's JSON text into a Solution: checks the top-level keys, then reads tables,
 * scripts and the starting layout and record. Each field's JSON value is converted to that field's
 * calc type, and container files are loaded into memory up to a size limit. Every error is a
 * SolutionError whose message carries a dotted place such as tables.Invoices.records[0].Issued.
 * parse_solution makes sure the message starts with the file's path. Name lookups for files,
 * tables, fields and scripts compare names without regard to letter case.
 */
#include "solution.h"

#include "input_file.h"

#include "calc/limits.h"
#include "calc/utf8.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace fmhost {

namespace {

using Json = nlohmann::ordered_json;
namespace fs = std::filesystem;

// Containers read from files are held in memory; a file larger than a
// calculation's value may be is refused, and so is such a text.
constexpr std::uintmax_t kMaxContainerFile = calc::kMaxValueBytes;

// The message is prefixed with the place of the fault, for example "tables.Invoices: ...".
[[noreturn]] void fail(const std::string &where, const std::string &what) {
    throw SolutionError(where + ": " + what);
}

// Gives the JSON kind as the library names it, such as "object" or "boolean", for error messages.
std::string kind_of(const Json &value) {
    return value.type_name();
}

// Adds the "file:" scheme unless the path already starts with it. For example, "/tmp/a.fmp12"
// becomes "file:/tmp/a.fmp12".
std::string file_url(const std::string &path) {
    if (path.rfind("file:", 0) == 0)
        return path;
    return "file:" + path;
}

// Refuses the file up front by its stated size, then again while reading, so an endless file stops
// at the limit.
std::vector<std::uint8_t> read_file(const fs::path &path, const std::string &where) {
    std::error_code ec;
    const auto size = fs::file_size(path, ec);
    if (ec)
        fail(where, "cannot read " + path.string() + ": " + ec.message());
    const auto tooLarge = [&] {
        // The limit is shown in whole MiB: the byte count shifted right by 20.
        fail(where, path.string() + " is larger than " + std::to_string(kMaxContainerFile >> 20) + " MiB");
    };
    if (size > kMaxContainerFile)
        tooLarge();
    std::ifstream in(path, std::ios::binary);
    if (!in)
        fail(where, "cannot open " + path.string());
    // The size is checked again while reading: files of the kernel's folders
    // (/proc) give more than their stated size, without end.
    std::vector<std::uint8_t> bytes;
    bytes.reserve(static_cast<std::size_t>(size));
    std::vector<char> buffer(1 << 16);
    // read fails on the last, partial chunk. The gcount check still takes those bytes in, and the
    // next pass reads zero bytes and ends the loop.
    while (in.read(buffer.data(), static_cast<std::streamsize>(buffer.size())) || in.gcount() > 0) {
        bytes.insert(bytes.end(), buffer.begin(), buffer.begin() + in.gcount());
        if (bytes.size() > kMaxContainerFile)
            tooLarge();
    }
    // bad() separates a read failure from the normal end of file.
    if (in.bad())
        fail(where, "cannot read " + path.string());
    return bytes;
}

calc::Value container_value(const Json &value, const fs::path &base, const std::string &where) {
    // A plain string is a container given by reference.
    if (value.is_string())
        return calc::Value::container(value.get<std::string>());
    // An object must hold exactly one key, "file" or "reference", and its value must be a string.
    if (!value.is_object() || value.size() != 1 || !(value.contains("file") || value.contains("reference")) ||
        !value.begin().value().is_string())
        fail(where, "a container is {\"file\": PATH} or {\"reference\": TEXT}");
    const std::string text = value.begin().value().get<std::string>();
    if (value.contains("reference"))
        return calc::Value::container(text);
    // Relative file paths are resolved against the solution's folder. The container is named by
    // the last path component, so {"file": "img/a.png"} reads base/img/a.png and is named "a.png".
    const fs::path file = fs::path(text).is_absolute() ? fs::path(text) : base / text;
    return calc::Value::container(fs::path(text).filename().string(), read_file(file, where));
}

calc::Value field_value(const Json &value, calc::Type type, const fs::path &base, const std::string &where) {
    using calc::Type;
    // null always gives the empty value of the field's type.
    if (value.is_null())
        return calc::Value::empty(type);
    const bool emptyText = value.is_string() && value.get<std::string>().empty();
    // Empty text counts as empty for every type but Text, where it stays an empty text value.
    if (emptyText && type != Type::Text)
        return calc::Value::empty(type);
    switch (type) {
    case Type::Text:
        if (value.is_string()) {
            if (value.get_ref<const std::string &>().size() > calc::kMaxValueBytes)
                fail(where, "the text is larger than " + std::to_string(calc::kMaxValueBytes >> 20) + " MiB");
            return calc::Value::text(value.get<std::string>());
        }
        // A JSON number in a text field keeps the number's JSON spelling.
        if (value.is_number())
            return calc::Value::text(value.dump());
        break;
    case Type::Number: {
        // Numbers are handled through their JSON spelling, so the decimal parser sees the same
        // digits for numbers and numeric strings.
        const std::string text = value.is_number() ? value.dump() : value.is_string() ? value.get<std::string>() : "";
        if (const auto number = read_decimal(text))
            return calc::Value::number(*number);
        if (value.is_number() || value.is_string())
            fail(where, "\"" + text + "\" is no number");
        break;
    }
    case Type::Date:
        if (value.is_string()) {
            if (const auto date = fmhost::parse_date(value.get<std::string>()))
                return calc::Value::date(date->days);
            fail(where, "\"" + value.get<std::string>() + "\" is no date (M/D/YYYY)");
        }
        break;
    case Type::Time:
        // A JSON number in a time field is taken as seconds.
        if (value.is_number()) {
            if (const auto secs = read_decimal(value.dump()))
                return calc::Value::time(*secs);
        }
        if (value.is_string()) {
            if (const auto time = fmhost::parse_time(value.get<std::string>()))
                return calc::Value::time(fmhost::seconds_of(*time));
            fail(where, "\"" + value.get<std::string>() + "\" is no time (H:MM:SS)");
        }
        break;
    case Type::Timestamp:
        if (value.is_string()) {
            if (const auto stamp = fmhost::parse_timestamp(value.get<std::string>()))
                return calc::Value::timestamp(fmhost::seconds_of(*stamp));
            fail(where, "\"" + value.get<std::string>() + "\" is no timestamp (M/D/YYYY H:MM:SS)");
        }
        break;
    case Type::Container:
        return container_value(value, base, where);
    }
    // Reached by every case that breaks without returning. The message names the field's type and
    // the JSON kind.
    fail(where, "a " + std::string(calc::typeName(type)) + " field cannot hold a " + kind_of(value));
}

Table read_table(const std::string &name, const Json &json, const fs::path &base) {
    // The dotted prefix that every message about this table carries.
    const std::string where = "tables." + name;
    if (name.empty())
        fail("tables", "a table needs a name");
    if (!json.is_object())
        fail(where, "a table is an object with \"fields\" and \"records\"");
    Table table{name, {}, {}, 0};
    // Only "fields" and "records" are accepted. Anything else is refused before either is read.
    for (const auto &[key, value] : json.items())
        if (key != "fields" && key != "records")
            fail(where, "unknown key \"" + key + "\" (a table has \"fields\" and \"records\")");
    // Fields are always read before records, whatever order the keys have in the JSON, because
    // records look their fields up.
    if (json.contains("fields")) {
        const Json &fields = json["fields"];
        if (!fields.is_object())
            fail(where + ".fields", "fields are an object of names and types");
        for (const auto &[field, type] : fields.items()) {
            const std::string at = where + ".fields." + field;
            if (field.empty())
                fail(where + ".fields", "a field needs a name");
            // Duplicates are found without regard to case, so "Name" and "name" can't both be
            // fields.
            if (table.field_index(field) >= 0)
                fail(at, "the table has this field already");
            const auto parsed = type.is_string() ? calc::typeFromName(type.get<std::string>()) : std::nullopt;
            if (!parsed)
                fail(at, "the type is one of text, number, date, time, timestamp, container");
            table.fields.push_back(Field{field, *parsed});
        }
    }
    if (json.contains("records")) {
        const Json &records = json["records"];
        if (!records.is_array())
            fail(where + ".records", "records are an array of objects");
        for (std::size_t i = 0; i < records.size(); ++i) {
            const std::string at = where + ".records[" + std::to_string(i) + "]";
            if (!records[i].is_object())
                fail(at, "a record is an object of field names and values");
            // Each record starts with every field empty, so fields a record leaves out stay empty.
            std::vector<calc::Value> record = table.empty_record();
            for (const auto &[field, value] : records[i].items()) {
                const int index = table.field_index(field);
                if (index < 0)
                    fail(at, "the table has no field \"" + field + "\"");
                const Field &f = table.fields[static_cast<std::size_t>(index)];
                // When one record names the same field twice in different case, the later value
                // wins.
                record[static_cast<std::size_t>(index)] = field_value(value, f.type, base, at + "." + field);
            }
            table.records.push_back(std::move(record));
        }
    }
    // The first record is current when there are any. An empty table has record 0.
    table.current = table.records.empty() ? 0 : 1;
    return table;
}

Script read_script(const std::string &name, const Json &json) {
    const std::string where = "scripts." + name;
    if (name.empty())
        fail("scripts", "a script needs a name");
    Script script{name, {}};
    // A script given as one string is split into step lines at newlines.
    if (json.is_string()) {
        std::istringstream lines(json.get<std::string>());
        for (std::string line; std::getline(lines, line);)
            script.lines.push_back(line);
        return script;
    }
    if (!json.is_array())
        fail(where, "a script is an array of step lines");
    for (const Json &line : json) {
        if (!line.is_string())
            fail(where, "a script is an array of step lines");
        script.lines.push_back(line.get<std::string>());
    }
    return script;
}

// The parser's message without its "[json.exception.parse_error.101] ".
std::string without_id(const Json::exception &e) {
    std::string what = e.what();
    // The prefix is stripped only when the message starts with "[json.exception" and has a closing
    // "] ".
    if (const auto close = what.find("] "); what.rfind("[json.exception", 0) == 0 && close != std::string::npos)
        what.erase(0, close + 2);
    return what;
}

std::string read_text(const std::string &path) {
    try {
        // Read failures are re-thrown as SolutionError, so callers catch a single kind of error.
        return read_input_file(path);
    } catch (const InputFileError &e) {
        throw SolutionError(std::string("cannot read the solution ") + e.what());
    }
}

} // namespace

// Delegates to fmhost::Decimal::parse.
std::optional<fmhost::Decimal> read_decimal(std::string_view text) { return fmhost::Decimal::parse(text); }

bool same_name(std::string_view a, std::string_view b) {
    // Byte-equal names match without decoding. Otherwise names match when their lowercased code
    // points are equal, so "Invoices" matches "INVOICES".
    if (a.size() == b.size() && a == b)
        return true;
    return calc::utf8::lower(calc::utf8::decode(a)) == calc::utf8::lower(calc::utf8::decode(b));
}

int Table::field_index(std::string_view name) const {
    // A linear scan that returns the first field whose name matches.
    for (std::size_t i = 0; i < fields.size(); ++i)
        if (same_name(fields[i].name, name))
            return static_cast<int>(i);
    return -1;
}

std::vector<calc::Value> Table::empty_record() const {
    std::vector<calc::Value> record;
    record.reserve(fields.size());
    for (const Field &field : fields)
        record.push_back(calc::Value::empty(field.type));
    return record;
}

bool Solution::is_named(std::string_view name) const {
    constexpr std::string_view kExtension = ".fmp12";
    // Matches the bare file name, or a name ending in ".fmp12" in any case whose stem matches.
    // With file "Sales", "sales.FMP12" matches, but ".fmp12" alone is too short to have a stem.
    if (same_name(name, file))
        return true;
    return name.size() > kExtension.size() && same_name(name.substr(name.size() - kExtension.size()), kExtension) &&
           same_name(name.substr(0, name.size() - kExtension.size()), file);
}

// The returned pointer points into `tables`, so it is valid only until that vector grows.
Table *Solution::find_table(std::string_view name) {
    for (Table &table : tables)
        if (same_name(table.name, name))
            return &table;
    return nullptr;
}

const Script *Solution::find_script(std::string_view name) const {
    for (const Script &script : scripts)
        if (same_name(script.name, name))
            return &script;
    return nullptr;
}

Solution default_solution() {
    Solution solution;
    std::error_code ec;
    const fs::path here = fs::current_path(ec);
    // Falls back to "/" when the working folder can't be found. The path becomes
    // "file:<folder>/Untitled.fmp12".
    solution.path = file_url((ec ? fs::path("/") : here).string() + "/" + solution.file + ".fmp12");
    // The one table takes the file's name, giving the layout index 0 a table to point at.
    solution.tables.push_back(Table{solution.file, {}, {}, 0});
    return solution;
}

Solution load_solution(const std::string &path) { return parse_solution(read_text(path), path); }

Solution parse_solution(std::string_view text, const std::string &path) {
    Json json;
    try {
        json = Json::parse(text);
    } catch (const Json::parse_error &e) {
        // The byte offset comes from the parser and points at the place the text stopped being
        // valid.
        throw SolutionError(path + ": " + without_id(e) + " (byte " + std::to_string(e.byte) + ")");
    } catch (const Json::exception &e) {
        // A number beyond a double's range (1E400) fails in the parser too.
        throw SolutionError(path + ": " + without_id(e));
    }
    try {
        if (!json.is_object())
            fail(path, "a solution is a JSON object");
        // Relative container files and the default path are taken from the folder of the solution
        // file.
        const fs::path base = fs::absolute(fs::path(path)).parent_path();
        Solution solution;
        // Every key is checked for kind before any is used, so a wrong value anywhere fails before
        // tables are built.
        for (const auto &[key, value] : json.items()) {
            if (key == "file" || key == "path" || key == "layout") {
                if (!value.is_string() || value.get<std::string>().empty())
                    fail(path, "\"" + key + "\" is a non-empty text");
            } else if (key == "record") {
                if (!value.is_number_integer() || value.get<long long>() < 1)
                    fail(path, "\"record\" is a record number from 1");
            } else if (key == "tables" || key == "scripts") {
                if (!value.is_object())
                    fail(path, "\"" + key + "\" is an object");
            } else {
                fail(path, "unknown key \"" + key + "\"");
            }
        }
        if (json.contains("file"))
            solution.file = json["file"].get<std::string>();
        // Without "path", the path is the solution's folder joined with the file name and
        // ".fmp12".
        solution.path = json.contains("path") ? file_url(json["path"].get<std::string>())
                                              : file_url((base / (solution.file + ".fmp12")).string());
        if (json.contains("tables"))
            for (const auto &[name, table] : json["tables"].items()) {
                // Table names are unique without regard to case.
                if (solution.find_table(name))
                    fail("tables." + name, "a table of this name exists already");
                solution.tables.push_back(read_table(name, table, base));
            }
        // With no tables given, one empty table named after the file is added, so layout 0 stays
        // valid.
        if (solution.tables.empty())
            solution.tables.push_back(Table{solution.file, {}, {}, 0});
        if (json.contains("scripts"))
            for (const auto &[name, script] : json["scripts"].items()) {
                if (solution.find_script(name))
                    fail("scripts." + name, "a script of this name exists already");
                solution.scripts.push_back(read_script(name, script));
            }
        // The layout is set before the record, because "record" applies to the current layout's
        // table.
        if (json.contains("layout")) {
            const std::string layout = json["layout"].get<std::string>();
            const Table *table = solution.find_table(layout);
            if (!table)
                fail("layout", "no table is named \"" + layout + "\"");
            solution.layout = static_cast<std::size_t>(table - solution.tables.data());
        }
        if (json.contains("record")) {
            Table &table = solution.tables[solution.layout];
            const auto record = json["record"].get<long long>();
            // The cast is sound because the value was checked to be at least 1. For example,
            // record 3 in a table of 2 fails with "has 2 records, not 3".
            if (static_cast<unsigned long long>(record) > table.records.size())
                fail("record", "the table " + table.name + " has " + std::to_string(table.records.size()) +
                                   " records, not " + std::to_string(record));
            table.current = static_cast<std::size_t>(record);
        }
        return solution;
    } catch (const SolutionError &e) {
        // Messages that already start with "<path>:" pass through unchanged. Others, such as
        // "tables.X: ...", get the path in front.
        if (std::string_view(e.what()).rfind(path + ":", 0) == 0)
            throw;
        throw SolutionError(path + ": " + e.what());
    } catch (const Json::exception &e) {
        // Library errors from reading values are re-thrown with the path in front.
        throw SolutionError(path + ": " + e.what());
    }
}

} // namespace fmhost
