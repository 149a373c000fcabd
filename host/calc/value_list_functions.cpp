// Functions of return-separated value lists. A list's values are separated
// by returns; a final return ends the last value rather than starting an
// empty one. Functions that give a list end every value with a return.
#include <algorithm>

#include "calc/builtins.h"
#include "calc/utf8.h"

namespace calc::fn {

namespace {

// Calls f with each value of the list (a view into its text) until f
// returns false.
template <class F>
void forEachValue(std::string_view list, F f) {
    std::size_t start = 0;
    while (start < list.size()) {
        std::size_t end = list.find('\r', start);
        if (end == std::string_view::npos) end = list.size();
        if (!f(list.substr(start, end - start))) return;
        start = end + 1;
    }
}

std::size_t countValues(std::string_view list) {
    std::size_t n = 0;
    forEachValue(list, [&](std::string_view) { return ++n, true; });
    return n;
}

// The values of a list, for the functions that hold them all: at most
// kMaxItems of them.
std::vector<std::string_view> splitValues(std::string_view list) {
    std::vector<std::string_view> values;
    forEachValue(list, [&](std::string_view value) {
        values.push_back(value);
        checkItemCount(values.size(), "values");
        return true;
    });
    return values;
}

// Values `first` (from 0) to first + count - 1 of the list, each ended with a
// return; sized before it is made.
Value joinRange(std::string_view list, std::size_t first, std::size_t count) {
    auto each = [&](auto f) {
        if (count == 0) return;
        std::size_t k = 0;
        forEachValue(list, [&](std::string_view value) {
            if (k >= first) f(value);
            return ++k < first + count;
        });
    };
    std::size_t size = 0;
    each([&](std::string_view value) { size = addSizes(size, value.size() + 1); });
    checkValueSize(size);
    std::string out;
    out.reserve(size);
    each([&](std::string_view value) {
        out += value;
        out += '\r';
    });
    return Value::text(std::move(out));
}

Value joinValues(const std::vector<std::string_view>& values) { return fnutil::joinedByReturns(values, true); }

// Clamps a count taken from a number to [0, limit].
std::size_t clampCount(long long n, std::size_t limit) {
    if (n <= 0) return 0;
    return std::min(static_cast<std::size_t>(n), limit);
}

std::string lowered(std::string_view text) { return utf8::encode(utf8::lower(utf8::decode(text))); }

// How SortValues and UniqueValues compare values: as text, number, date,
// time or timestamp (datatype 1 to 5), as text without regard to case
// unless the locale is Unicode_Raw, which compares code points.
class ValueOrder {
public:
    explicit ValueOrder(const std::vector<Value>& a) {
        if (a.size() > 1 && !a[1].isEmpty()) dataType_ = fnutil::integer(a[1]);
        if (a.size() > 2) raw_ = compareText(a[2].toText(), "Unicode_Raw") == 0;
    }

    bool valid() const { return dataType_ != 0 && dataType_ >= -5 && dataType_ <= 5; }
    bool descending() const { return dataType_ < 0; }

    // The value as the data type reads it; text for the text type and for a
    // value the type cannot read.
    Value key(std::string_view text) const {
        const Value v = Value::text(std::string(text));
        Value read;
        switch (dataType_ < 0 ? -dataType_ : dataType_) {
            case 2: read = v.asNumber(); break;
            case 3: read = v.asDate(); break;
            case 4: read = v.asTime(); break;
            case 5: read = v.asTimestamp(); break;
            default: return v;
        }
        return read.type() == Type::Text || read.isEmpty() ? v : read;
    }

    // Values the type could not read come first, then the others in order.
    int compare(const Value& a, const Value& b) const {
        const bool aRead = isRead(a);
        const bool bRead = isRead(b);
        if (aRead != bRead) return aRead ? 1 : -1;
        if (!aRead || a.type() == Type::Text) {
            if (raw_) {
                const std::u32string x = utf8::decode(a.toText());
                const std::u32string y = utf8::decode(b.toText());
                return x < y ? -1 : (x == y ? 0 : 1);
            }
            return compareText(a.toText(), b.toText());
        }
        return a.raw().compare(b.raw());
    }

private:
    bool isRead(const Value& v) const {
        const long long type = dataType_ < 0 ? -dataType_ : dataType_;
        return type <= 1 || v.type() != Type::Text;
    }

    long long dataType_ = 1;
    bool raw_ = false;
};

}  // namespace

Value valueCount(const std::vector<Value>& a, const CallSite&) {
    return Value::number(static_cast<std::int64_t>(countValues(a[0].toText())));
}

Value getValue(const std::vector<Value>& a, const CallSite&) {
    const std::string list = a[0].toText();
    const long long n = fnutil::integer(a[1]);
    if (n < 1) return Value::text("");
    long long k = 0;
    std::string_view found;
    forEachValue(list, [&](std::string_view value) {
        if (++k < n) return true;
        found = value;
        return false;
    });
    return Value::text(k == n ? std::string(found) : std::string());
}

Value leftValues(const std::vector<Value>& a, const CallSite&) {
    const std::string list = a[0].toText();
    return joinRange(list, 0, clampCount(fnutil::integer(a[1]), countValues(list)));
}

Value rightValues(const std::vector<Value>& a, const CallSite&) {
    const std::string list = a[0].toText();
    const std::size_t total = countValues(list);
    const std::size_t n = clampCount(fnutil::integer(a[1]), total);
    return joinRange(list, total - n, n);
}

Value middleValues(const std::vector<Value>& a, const CallSite&) {
    const std::string list = a[0].toText();
    const std::size_t total = countValues(list);
    const long long start = std::max(fnutil::integer(a[1]), 1LL);
    if (static_cast<unsigned long long>(start) > total) return Value::text("");
    return joinRange(list, static_cast<std::size_t>(start - 1), clampCount(fnutil::integer(a[2]), total));
}

// FilterValues ( textToFilter ; filterValues ): the values of textToFilter
// that filterValues holds too, letter case aside, in textToFilter's order.
Value filterValues(const std::vector<Value>& a, const CallSite&) {
    const std::string list = a[0].toText();
    const std::string filter = a[1].toText();
    std::vector<std::string> wanted;
    for (std::string_view value : splitValues(filter)) wanted.push_back(lowered(value));
    std::sort(wanted.begin(), wanted.end());
    std::vector<std::string_view> kept;
    for (std::string_view value : splitValues(list)) {
        if (std::binary_search(wanted.begin(), wanted.end(), lowered(value))) kept.push_back(value);
    }
    return joinValues(kept);
}

// SortValues ( values {; datatype ; locale } ): datatype 1 text (the
// default), 2 number, 3 date, 4 time, 5 timestamp; negative sorts in
// descending order. Values of equal rank keep their order.
Value sortValues(const std::vector<Value>& a, const CallSite&) {
    const ValueOrder order(a);
    if (!order.valid()) return Value::text("?");
    const std::string list = a[0].toText();
    const auto values = splitValues(list);
    std::vector<std::pair<Value, std::size_t>> keyed;
    keyed.reserve(values.size());
    for (std::size_t i = 0; i < values.size(); ++i) keyed.emplace_back(order.key(values[i]), i);
    std::stable_sort(keyed.begin(), keyed.end(), [&](const auto& x, const auto& y) {
        const int c = order.compare(x.first, y.first);
        return order.descending() ? c > 0 : c < 0;
    });
    std::vector<std::string_view> sorted;
    sorted.reserve(keyed.size());
    for (const auto& entry : keyed) sorted.push_back(values[entry.second]);
    return joinValues(sorted);
}

// UniqueValues ( values {; datatype ; locale } ): each value once, where
// it first appears; values are alike as SortValues compares them. The
// values are sorted to find the alike ones, the first of each kept.
Value uniqueValues(const std::vector<Value>& a, const CallSite&) {
    const ValueOrder order(a);
    if (!order.valid()) return Value::text("?");
    const std::string list = a[0].toText();
    const auto values = splitValues(list);
    std::vector<Value> keys;
    keys.reserve(values.size());
    for (std::string_view value : values) keys.push_back(order.key(value));
    std::vector<std::size_t> byKey(values.size());
    for (std::size_t i = 0; i < byKey.size(); ++i) byKey[i] = i;
    std::stable_sort(byKey.begin(), byKey.end(),
                     [&](std::size_t x, std::size_t y) { return order.compare(keys[x], keys[y]) < 0; });
    std::vector<bool> keep(values.size(), false);
    for (std::size_t i = 0; i < byKey.size(); ++i) {
        if (i == 0 || order.compare(keys[byKey[i - 1]], keys[byKey[i]]) != 0) keep[byKey[i]] = true;
    }
    std::vector<std::string_view> kept;
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (keep[i]) kept.push_back(values[i]);
    }
    return joinValues(kept);
}

}  // namespace calc::fn
