/*
 * Holds the solution, the stack of running scripts and the variables, and answers the calculation
 * engine's questions about them as its calc::Context. Field reads and most Get values come from
 * the current layout's table, and script values come from the top frame. Visit moves the layout
 * and a table's current record for a while, then puts both back when it ends. Positions are kept
 * per layout and record, so a plug-in holds a stable pointer. Variable sizes are totalled across
 * globals and every frame, so setVariable can refuse a value before storing it.
 */
#include "session.h"

#include "calc/evaluator.h"
#include "calc/limits.h"
#include "calc/utf8.h"
#include "lib/calc_bridge.h"

namespace fmhost {

namespace {

// Lowercases the decoded code points and re-encodes them, so "$Total" and "$TOTAL" give the same
// key.
std::string fold(std::string_view name) { return calc::utf8::encode(calc::utf8::lower(calc::utf8::decode(name))); }

} // namespace

Session::Session(Solution solution, std::string applicationVersion)
    : solution_(std::move(solution)), applicationVersion_(std::move(applicationVersion)) {
    // The bottom frame stands for the top level and is never popped, so frames_.back() always
    // exists.
    frames_.push_back(Frame{});
}

bool Session::go_to_layout(std::string_view name) {
    const Table *table = solution_.find_table(name);
    if (!table)
        return false;
    // The layout is stored as the table's index, taken from the pointer's offset into the tables
    // vector.
    solution_.layout = static_cast<std::size_t>(table - solution_.tables.data());
    return true;
}

const Session::Position *Session::position() {
    const auto key = std::make_pair(solution_.layout, table().current);
    // One Position is made per distinct (layout, record) pair and is never erased here, so
    // repeated calls return the same pointer.
    auto &slot = positions_[key];
    if (!slot)
        slot = std::make_unique<Position>(Position{key.first, key.second});
    return slot.get();
}

Session::Visit::Visit(Session &session, const Position *position) : session_(session) {
    // A null or out-of-range position leaves moved_ false, and the guard then changes nothing.
    if (!position || position->table >= session.solution_.tables.size())
        return;
    Table &table = session.solution_.tables[position->table];
    // Record 0 passes this check, which means "no current record".
    if (position->record > table.records.size())
        return;
    table_ = position->table;
    layout_ = session.solution_.layout;
    record_ = table.current;
    // A layout is a table index, so visiting a table also makes it the current layout.
    session.solution_.layout = position->table;
    table.current = position->record;
    moved_ = true;
}

// Records are only ever added, so the saved record is still there.
Session::Visit::~Visit() {
    // The destructor restores the visited table's current record, then the layout that was current
    // before.
    if (!moved_)
        return;
    session_.solution_.tables[table_].current = record_;
    session_.solution_.layout = layout_;
}

void Session::push_script(std::string name, calc::Value parameter) {
    frames_.push_back(Frame{std::move(name), std::move(parameter), {}});
}

void Session::pop_script() {
    // Refuses to pop the bottom frame.
    if (frames_.size() <= 1)
        return;
    // Keeps variableBytes_ equal to the sum over all frames still alive.
    for (const auto &entry : frames_.back().variables)
        variableBytes_ -= entry.second.size();
    frames_.pop_back();
}

calc::Result Session::evaluate(std::string_view text) { return calc::evaluate(text, *this); }

std::string Session::currentTable() { return table().name; }

calc::Result Session::field(std::string_view tableName, std::string_view fieldName) {
    Table *table = solution_.find_table(tableName);
    if (!table)
        return calc::CalcError(calc::err::FileMissing, "The table \"" + std::string(tableName) + "\" is missing");
    const int index = table->field_index(fieldName);
    if (index < 0)
        return calc::CalcError(calc::err::FieldMissing, "The field \"" + std::string(fieldName) + "\" is missing");
    const auto column = static_cast<std::size_t>(index);
    // current counts from 1. When it is 0 or past the end, the field's empty value is returned
    // instead of a stored one. For example, current 1 reads records[0].
    if (table->current == 0 || table->current > table->records.size())
        return calc::Value::empty(table->fields[column].type);
    return table->records[table->current - 1][column];
}

calc::Outcome<calc::Type> Session::fieldType(std::string_view file, std::string_view tableName,
                                             std::string_view fieldName) {
    if (!solution_.is_named(file))
        return calc::CalcError(calc::err::FileMissing, "The file \"" + std::string(file) + "\" is missing");
    // An empty table name means the current layout's table.
    const Table *found = solution_.find_table(tableName.empty() ? std::string_view(table().name) : tableName);
    if (!found)
        return calc::CalcError(calc::err::FileMissing, "The table \"" + std::string(tableName) + "\" is missing");
    const int index = found->field_index(fieldName);
    if (index < 0)
        return calc::CalcError(calc::err::FieldMissing, "The field \"" + std::string(fieldName) + "\" is missing");
    return found->fields[static_cast<std::size_t>(index)].type;
}

calc::Result Session::get(calc::GetName name) {
    using calc::GetName;
    const Table &current = table();
    switch (name) {
    case GetName::RecordNumber:
        return calc::Value::number(static_cast<std::int64_t>(current.current));
    // There is no find here, so the found count equals the total record count.
    case GetName::FoundCount:
    case GetName::TotalRecordCount:
        return calc::Value::number(static_cast<std::int64_t>(current.records.size()));
    case GetName::ScriptParameter:
        return frames_.back().parameter;
    case GetName::ScriptName:
        return calc::Value::text(frames_.back().script);
    case GetName::LayoutTableName:
    case GetName::LayoutName:
        return calc::Value::text(current.name);
    case GetName::FileName:
        return calc::Value::text(solution_.file);
    case GetName::FilePath:
        return calc::Value::text(solution_.path);
    case GetName::ApplicationVersion:
        return calc::Value::text(applicationVersion_);
    case GetName::LastError:
        return calc::Value::number(std::int64_t{lastError_});
    default:
        return Context::get(name);
    }
}

calc::Value Session::variable(std::string_view name) {
    // A "$$" prefix selects the globals. Any other name is local to the running script's frame.
    const auto &store = name.substr(0, 2) == "$$" ? globals_ : frames_.back().variables;
    const auto it = store.find(fold(name));
    // An unset variable reads as empty text.
    return it == store.end() ? calc::Value::text("") : it->second;
}

void Session::setVariable(std::string_view name, const calc::Value &value) {
    auto &store = name.substr(0, 2) == "$$" ? globals_ : frames_.back().variables;
    const std::string key = fold(name);
    const auto it = store.find(key);
    // The new total drops the size of the value being replaced and adds the new one. For example,
    // a total of 100 with a 30-byte value replaced by a 50-byte one gives 120.
    const std::size_t bytes = variableBytes_ - (it == store.end() ? 0 : it->second.size()) + value.size();
    // This check comes before the store, so a refused value leaves the variables and the total as
    // they were.
    calc::checkVariableSize(bytes);
    store[key] = value;
    variableBytes_ = bytes;
}

std::optional<calc::ExternalFunction> Session::findExternal(std::string_view name) { return find_registered(name); }

calc::Result Session::callExternal(const calc::ExternalFunction &function, const std::vector<calc::Value> &args) {
    // Hands the plug-in the interned position of the current layout and record.
    return call_registered(function, args, const_cast<Position *>(position()));
}

} // namespace fmhost
