/*
 * Converts values between the host's plug-in Value and calc::Value, and lets the calculation
 * engine call functions that plug-ins registered. find_registered turns a registered function into
 * a calc::ExternalFunction whose id packs the plug-in id and the function id. call_registered
 * finds that function again with registered_by_id, converts each argument with host_value into
 * host Data objects, runs the callback and converts its result back with calc_value. Host objects
 * made for a call are held by unique_ptrs with custom deleters, so every exit path, including
 * exceptions, deletes them.
 */
#include "lib/calc_bridge.h"

#include "calc/limits.h"
#include "calc/utf8.h"

#include <limits>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>

namespace fmhost {

namespace {

// Packs four characters into a 32-bit code with the first character in the high byte; the array's
// fifth element is the literal's terminator and is not read.
constexpr std::uint32_t quad(const char (&code)[5]) {
    return std::uint32_t{static_cast<unsigned char>(code[0])} << 24 |
           std::uint32_t{static_cast<unsigned char>(code[1])} << 16 |
           std::uint32_t{static_cast<unsigned char>(code[2])} << 8 | std::uint32_t{static_cast<unsigned char>(code[3])};
}

// Stream types in order of preference: best_stream tries each type against every stream before
// moving to the next type, so a PDF stream placed after a PNG stream still wins.
constexpr std::uint32_t kBestStreams[] = {quad("TIFF"), quad("PDF "), quad("PICT"), quad("GIFf"),
                                          quad("PNGf"), quad("FILE"), quad("JPEG")};
constexpr std::uint32_t kFileName = quad("FNAM");
constexpr std::uint32_t kFork = quad("FORK");

const Stream *best_stream(const Streams &streams) {
    for (const std::uint32_t type : kBestStreams)
        for (const Stream &stream : streams)
            if (stream.type == type)
                return &stream;
    // Fallback when no preferred type is present: the first stream that is neither a file name nor
    // a fork; nullptr for a container with only such streams or none at all.
    for (const Stream &stream : streams)
        if (stream.type != kFileName && stream.type != kFork)
            return &stream;
    return nullptr;
}

// Only text is folded to lower case, so suffix must be passed in lower case; for example
// "photo.JPG" ends with "jpg".
bool ends_with_ci(std::string_view text, std::string_view suffix) {
    if (text.size() < suffix.size())
        return false;
    text.remove_prefix(text.size() - suffix.size());
    for (std::size_t i = 0; i < suffix.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != suffix[i])
            return false;
    }
    return true;
}

// Picks the data stream type for a container written from a calculation value; every type it
// returns is also in kBestStreams, so calc_value reading the container back picks that stream.
std::uint32_t stream_type_for(std::string_view name) {
    if (ends_with_ci(name, "jpg") || ends_with_ci(name, "jpeg"))
        return quad("JPEG");
    if (ends_with_ci(name, "gif"))
        return quad("GIFf");
    if (ends_with_ci(name, "png"))
        return quad("PNGf");
    return quad("FILE");
}

// A Value with only its type set and default content, used as the empty value of that type.
Value empty_of(std::int32_t type) {
    Value value;
    value.type = type;
    return value;
}

// Owners of the host objects made for one call.
struct DataDeleter {
    // The error reported by the deletion is ignored, since a deleter has no way to pass it on.
    void operator()(FMX_Data *data) const noexcept {
        FMX_Error err{};
        FM_Data_Delete(data, &err);
    }
};
struct EnvDeleter {
    void operator()(FMX_ExprEnv *env) const noexcept {
        FMX_Error err{};
        FM_ExprEnv_Delete(env, &err);
    }
};
struct VectDeleter {
    void operator()(FMX_DataVect *vect) const noexcept {
        // Any exception is swallowed so that none escapes the unique_ptr's destructor, which may
        // run while call_registered is unwinding.
        try {
            datavect_delete(vect);
        } catch (...) {
        }
    }
};
using DataPtr = std::unique_ptr<FMX_Data, DataDeleter>;
using EnvPtr = std::unique_ptr<FMX_ExprEnv, EnvDeleter>;
using VectPtr = std::unique_ptr<FMX_DataVect, VectDeleter>;

DataPtr new_data() {
    FMX_Error err{};
    // A null Data is reported as std::bad_alloc, which call_registered turns into an out-of-memory
    // error.
    DataPtr data(FM_Data_Constructor1(&err));
    if (!data)
        throw std::bad_alloc();
    return data;
}

// The registered function behind an id made by find_registered.
const RegisteredFunction *registered_by_id(std::int64_t id) {
    for (const RegisteredFunction &function : registered_functions()) {
        // Must pack the key exactly as find_registered does; the uint16 cast keeps a negative id
        // out of the plug-in bits, e.g. pluginId 3 and id -1 give 3<<16 | 0xFFFF = 262143.
        const std::int64_t key = std::int64_t{function.pluginId} << 16 | static_cast<std::uint16_t>(function.id);
        if (key == id)
            return &function;
    }
    // nullptr when the function was unregistered after find_registered handed out the id.
    return nullptr;
}

} // namespace

calc::Value calc_value(const Value &value) {
    using calc::Type;
    switch (value.type) {
    // Booleans become numbers; a value with no number becomes an empty number rather than zero.
    case FMX_DT_NUMBER:
    case FMX_DT_BOOLEAN: {
        const auto number = as_number(value);
        return number ? calc::Value::number(*number) : calc::Value::empty(Type::Number);
    }
    case FMX_DT_DATE: {
        const auto date = as_date(value);
        return date ? calc::Value::date(date->days) : calc::Value::empty(Type::Date);
    }
    case FMX_DT_TIME: {
        const auto time = as_time(value);
        return time ? calc::Value::time(seconds_of(*time)) : calc::Value::empty(Type::Time);
    }
    case FMX_DT_TIMESTAMP: {
        const auto stamp = as_timestamp(value);
        return stamp ? calc::Value::timestamp(seconds_of(*stamp)) : calc::Value::empty(Type::Timestamp);
    }
    case FMX_DT_BINARY: {
        const auto *container = std::get_if<ContainerValue>(&value.content);
        // A missing ContainerValue and an empty container both become an empty calculation
        // container.
        if (!container || is_empty(value))
            return calc::Value::empty(Type::Container);
        const StyledText styled = as_text(value);
        const std::u16string &name = styled.chars();
        // A container that holds a reference carries no bytes, only its name, which host_value
        // turns back into a reference.
        const Stream *best = container->reference.empty() ? best_stream(container->streams) : nullptr;
        // The UTF-8 size of the name plus the stream's byte count is checked before either is
        // copied.
        calc::checkValueSize(calc::addSizes(calc::utf8::encodedSize(name), best ? best->bytes.size() : 0));
        return calc::Value::container(calc::utf8::fromUtf16(name), best ? best->bytes : std::vector<std::uint8_t>{});
    }
    default: {
        // Text and every other host type are read as text.
        const StyledText styled = as_text(value);
        const std::u16string &text = styled.chars();
        calc::checkValueSize(calc::utf8::encodedSize(text));
        return calc::Value::text(calc::utf8::fromUtf16(text));
    }
    }
}

// For every type but Text, an empty calculation value becomes an empty host value of the same type
// rather than zero.
Value host_value(const calc::Value &value) {
    using calc::Type;
    switch (value.type()) {
    case Type::Text: {
        Value result;
        result.type = FMX_DT_TEXT;
        result.content = StyledText(calc::utf8::toUtf16(value.toText()));
        return result;
    }
    case Type::Number:
        if (value.isEmpty())
            return empty_of(FMX_DT_NUMBER);
        return Value{FMX_DT_NUMBER, value.raw()};
    case Type::Date: {
        const std::int64_t day = value.day();
        // A day outside the int32 range cannot be stored in DateValue, so it becomes an empty date
        // instead of being truncated.
        if (value.isEmpty() || day < std::numeric_limits<std::int32_t>::min() ||
            day > std::numeric_limits<std::int32_t>::max())
            return empty_of(FMX_DT_DATE);
        return Value{FMX_DT_DATE, DateValue{static_cast<std::int32_t>(day)}};
    }
    case Type::Time: {
        // When time_from_seconds gives no time, the result is an empty time.
        const auto time = value.isEmpty() ? std::nullopt : time_from_seconds(value.raw());
        return time ? Value{FMX_DT_TIME, *time} : empty_of(FMX_DT_TIME);
    }
    case Type::Timestamp: {
        const auto stamp = value.isEmpty() ? std::nullopt : timestamp_from_seconds(value.raw());
        return stamp ? Value{FMX_DT_TIMESTAMP, *stamp} : empty_of(FMX_DT_TIMESTAMP);
    }
    case Type::Container: {
        if (value.isEmpty())
            return empty_of(FMX_DT_BINARY);
        ContainerValue container;
        const std::string name = value.toText();
        // Without bytes the name becomes a reference; with bytes a data stream typed by the name
        // comes first and the name follows, e.g. "a.png" gives a PNGf stream then an FNAM stream.
        if (value.bytes().empty()) {
            container.reference = calc::utf8::toUtf16(name);
        } else {
            container.streams.push_back(Stream{stream_type_for(name), value.bytes()});
            container.streams.push_back(file_name_stream(calc::utf8::toUtf16(name)));
        }
        return Value{FMX_DT_BINARY, std::move(container)};
    }
    }
    // Reached only for a type outside the cases above, and gives a default Value.
    return Value{};
}

std::optional<calc::ExternalFunction> find_registered(std::string_view name) {
    // The name is matched by find_function after conversion to UTF-16.
    const RegisteredFunction *function = find_function(calc::utf8::toUtf16(name));
    if (!function)
        return std::nullopt;
    calc::ExternalFunction external;
    external.name = calc::utf8::fromUtf16(function->name);
    external.minArgs = function->minArgs;
    external.maxArgs = function->maxArgs;
    // The same packing as registered_by_id, which finds the function by comparing keys rather than
    // by unpacking this one.
    external.id = std::int64_t{function->pluginId} << 16 | static_cast<std::uint16_t>(function->id);
    return external;
}

calc::Result call_registered(const calc::ExternalFunction &function, const std::vector<calc::Value> &args,
                             void *envContext) {
    // The function is looked up again by id rather than kept, so one unregistered since
    // find_registered is reported instead of called.
    const RegisteredFunction *registered = registered_by_id(function.id);
    if (!registered)
        return calc::CalcError(calc::err::FunctionNotFound,
                               "The function \"" + function.name + "\" is no longer registered");
    const auto count = static_cast<long>(args.size());
    if (count < registered->minArgs)
        return calc::CalcError(calc::err::TooFewParameters, "Too few parameters in the function " + function.name);
    // A negative maxArgs means no upper limit; e.g. minArgs 1 and maxArgs -1 accept any count from
    // 1 up.
    if (registered->maxArgs >= 0 && count > registered->maxArgs)
        return calc::CalcError(calc::err::TooManyParameters, "Too many parameters in the function " + function.name);
    try {
        FMX_Error err{};
        // The environment, the vector, each argument's Data and the result are all owned by
        // unique_ptrs, so a throw from any later step still deletes them.
        EnvPtr env(FM_ExprEnv_Constructor1(0, &err));
        if (!env)
            throw std::bad_alloc();
        set_env_context(env.get(), envContext);
        VectPtr vect(datavect_new());
        for (const calc::Value &arg : args) {
            DataPtr data = new_data();
            set_value(*data, host_value(arg));
            datavect_push(vect.get(), data.get());
        }
        DataPtr result = new_data();
        // Copied before the call: the plug-in may register again meanwhile.
        const FMX_FunctionCallback callback = registered->callback;
        const std::int16_t id = registered->id;
        const std::int16_t code = callback(id, env.get(), vect.get(), result.get());
        // A non-zero code becomes a CalcError with that code, and the result Data is not read.
        if (code != 0)
            return calc::CalcError(code, "The function " + function.name + " failed with error " + std::to_string(code));
        // calc_value may throw CalcError for an oversized result; the handler below appends the
        // function name to its message.
        return calc_value(value_of(*result));
    } catch (calc::CalcError &e) {
        e.message += " (the result of " + function.name + ")";
        // Returned rather than rethrown, so callers see every failure as a Result.
        return std::move(e);
    } catch (const std::bad_alloc &) {
        return calc::CalcError(calc::err::Generic, "Out of memory while calling " + function.name);
    } catch (const std::exception &e) {
        // Any other standard exception, e.g. one from a conversion, becomes a generic error
        // carrying its what() text.
        return calc::CalcError(calc::err::Generic, "Cannot call " + function.name + ": " + e.what());
    }
}

} // namespace fmhost
