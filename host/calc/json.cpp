/*
 * Reads JSON text into an Element tree through nlohmann's SAX interface, writes trees back as
 * compact or indented text, and splits path strings into steps. Builder receives parse events in
 * order and keeps a stack of the containers still open, capping the element count and the nesting
 * depth. Object members are kept sorted by key, so member lookups and inserts use binary search.
 * All writing goes through Output, which refuses text past the size limit before appending.
 * Formatter lays containers out with carriage returns and tab indentation, keeping short arrays of
 * plain values on one line.
 */
#include "calc/json.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "calc/limits.h"

namespace calc::json {

Element::Element() = default;
Element::Element(const Element&) = default;
Element::Element(Element&&) noexcept = default;
Element& Element::operator=(const Element&) = default;
Element& Element::operator=(Element&&) noexcept = default;
Element::~Element() = default;

namespace {

using Json = nlohmann::json;
using Decimal = fmhost::Decimal;

// Members are kept sorted by key, so lower_bound finds either the key or the place it belongs;
// callers compare it->first to tell which.
auto keyPosition(std::vector<std::pair<std::string, Element>>& members, std::string_view key) {
    return std::lower_bound(members.begin(), members.end(), key,
                            [](const auto& member, std::string_view k) { return member.first < k; });
}

// Builds the tree from the parser's events. Containers being filled are
// held by pointer: nothing is added to a container while one of its
// children is still open, so the pointers stay valid.
class Builder : public nlohmann::json_sax<Json> {
public:
    // Every handler returns false to stop the parse; null is added as a default-constructed
    // Element.
    bool null() override { return add(Element{}); }
    bool boolean(bool value) override {
        Element e;
        e.kind = Element::Kind::Boolean;
        e.boolean = value;
        return add(std::move(e));
    }
    bool number_integer(number_integer_t value) override { return addNumber(Decimal::from_int64(value)); }
    bool number_unsigned(number_unsigned_t value) override { return addNumber(Decimal::from_uint64(value)); }
    // Floats are read from their source text rather than the parsed double, and a number that
    // Decimal cannot hold stops the parse.
    bool number_float(number_float_t, const string_t& text) override {
        const auto number = Decimal::parse(std::string_view(text));
        if (!number) return fail("the number " + text + " is out of range");
        return addNumber(*number);
    }
    bool string(string_t& value) override {
        Element e;
        e.kind = Element::Kind::String;
        e.text = std::move(value);
        return add(std::move(e));
    }
    bool binary(binary_t&) override { return fail("binary values are no JSON"); }
    bool start_object(std::size_t) override { return open(Element::Kind::Object); }
    // The key is kept until the next value or container arrives and is placed under it.
    bool key(string_t& value) override {
        key_ = std::move(value);
        return true;
    }
    bool end_object() override { return close(); }
    bool start_array(std::size_t) override { return open(Element::Kind::Array); }
    bool end_array() override { return close(); }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& ex) override {
        std::string message = ex.what();
        // "[json.exception.parse_error.101] parse error at line 1, ..."
        if (const auto close = message.find("] "); message.rfind("[json.exception", 0) == 0 && close != std::string::npos)
            message.erase(0, close + 2);
        return fail(message);
    }

    Element root;
    std::string error;
    // Elements read; the parse stops once there are more than kMaxItems.
    std::size_t elements = 0;

private:
    // The first message is kept; later failures still return false without replacing it.
    bool fail(std::string message) {
        if (error.empty()) error = std::move(message);
        return false;
    }

    // Returns where the value ended up, so open can keep filling that container. Under an object a
    // repeated key overwrites the earlier value, so the last duplicate wins.
    Element* place(Element&& value) {
        if (open_.empty()) {
            root = std::move(value);
            return &root;
        }
        Element& parent = *open_.back();
        if (parent.kind == Element::Kind::Array) {
            parent.items.push_back(std::move(value));
            return &parent.items.back();
        }
        Element& slot = parent.memberOrNew(key_);
        slot = std::move(value);
        return &slot;
    }

    // Containers count as elements too; [1,2] is three elements.
    bool counted() { return ++elements <= kMaxItems; }

    bool add(Element&& value) {
        if (!counted()) return false;
        place(std::move(value));
        return true;
    }

    bool addNumber(const Decimal& number) {
        Element e;
        e.kind = Element::Kind::Number;
        e.number = number;
        return add(std::move(e));
    }

    bool open(Element::Kind kind) {
        // Depth is checked before the count, so a document that is too deep reports its depth.
        if (open_.size() >= kMaxDepth) return fail("arrays and objects are nested deeper than " + std::to_string(kMaxDepth));
        if (!counted()) return false;
        Element e;
        e.kind = kind;
        open_.push_back(place(std::move(e)));
        return true;
    }

    bool close() {
        open_.pop_back();
        return true;
    }

    std::vector<Element*> open_;
    std::string key_;
};

std::string quoted(const std::string& text) {
    // dump escapes the text as a JSON string, and the replace handler substitutes invalid UTF-8
    // instead of throwing.
    return Json(text).dump(-1, ' ', false, Json::error_handler_t::replace);
}

// Text being written, refused with error 2 before it passes the size limit.
struct Output {
    std::string text;

    Output& operator+=(std::string_view piece) {
        // The size is checked before appending, so the buffer never grows past the limit.
        checkValueSize(addSizes(text.size(), piece.size()));
        text += piece;
        return *this;
    }
    Output& operator+=(char c) { return *this += std::string_view(&c, 1); }
};

void writeCompact(const Element& e, Output& out) {
    switch (e.kind) {
        case Element::Kind::Null: out += "null"; break;
        case Element::Kind::Boolean: out += e.boolean ? "true" : "false"; break;
        case Element::Kind::Number: out += e.number.to_string(); break;
        case Element::Kind::String:
            // The raw text is checked before quoting, so an overlong string is refused before its
            // escaped copy is built.
            checkValueSize(addSizes(out.text.size(), e.text.size()));
            out += quoted(e.text);
            break;
        case Element::Kind::Array:
            out += '[';
            for (std::size_t i = 0; i < e.items.size(); ++i) {
                if (i > 0) out += ',';
                writeCompact(e.items[i], out);
            }
            out += ']';
            break;
        case Element::Kind::Object:
            out += '{';
            for (std::size_t i = 0; i < e.members.size(); ++i) {
                if (i > 0) out += ',';
                out += quoted(e.members[i].first);
                out += ':';
                writeCompact(e.members[i].second, out);
            }
            out += '}';
            break;
    }
}

// The layout of JSONFormatElements.
class Formatter {
public:
    Output out;

    void value(const Element& e) {
        switch (e.kind) {
            case Element::Kind::Array: array(e); break;
            case Element::Kind::Object: object(e); break;
            default: out += plain(e); break;
        }
    }

private:
    static constexpr std::size_t kRightMargin = 74;

    // A value that takes no line of its own: a scalar or an empty container.
    static std::string plain(const Element& e) {
        if (e.kind == Element::Kind::Array && e.items.empty()) return "[]";
        if (e.kind == Element::Kind::Object && e.members.empty()) return "{}";
        Output text;
        writeCompact(e, text);
        return std::move(text.text);
    }

    // Tells whether a member's value starts on the next line: a non-empty object always does, and
    // an array only when it would not fit on one line.
    static bool opensLine(const Element& e) {
        return (e.kind == Element::Kind::Object && !e.members.empty()) || (e.kind == Element::Kind::Array && multiline(e));
    }

    // An array stays on one line when it holds only plain values, fewer
    // than 25 of them, and the line stays short.
    static bool multiline(const Element& e) {
        if (e.items.empty()) return false;
        // Arrays of 25 or more items always break across lines, since 25 × 3 = 75 reaches the
        // margin of 74.
        if (e.items.size() * 3 >= kRightMargin) return true;
        // 4 counts "[ " and " ]", and 2 counts each ", " between items; [ 1, 2 ] gives 4 + 2 + 1 +
        // 1 = 8.
        std::size_t length = 4 + (e.items.size() - 1) * 2;
        for (const Element& item : e.items) {
            // Any non-empty nested container forces the array onto several lines.
            if (item.isContainer() && !(item.items.empty() && item.members.empty())) return true;
            length += plain(item).size();
        }
        return length >= kRightMargin;
    }

    // Lines end with a carriage return, not a line feed, followed by one tab per open level.
    void newline() {
        out += '\r';
        out += std::string(depth_, '\t');
    }

    // A container's opening bracket: on a line of its own unless it begins
    // the document or a line already.
    void open(char bracket, bool lineStarted) {
        if (!lineStarted) newline();
        out += bracket;
        ++depth_;
    }

    void close(char bracket) {
        --depth_;
        newline();
        out += bracket;
    }

    bool atLineStart() const {
        // True at the very start, right after a line break, or right after indentation tabs.
        return out.text.empty() || out.text.back() == '\t' || out.text.back() == '\r';
    }

    void array(const Element& e) {
        if (!multiline(e)) {
            if (e.items.empty()) {
                out += "[]";
                return;
            }
            out += "[ ";
            for (std::size_t i = 0; i < e.items.size(); ++i) {
                if (i > 0) out += ", ";
                out += plain(e.items[i]);
            }
            out += " ]";
            return;
        }
        open('[', atLineStart());
        for (std::size_t i = 0; i < e.items.size(); ++i) {
            newline();
            value(e.items[i]);
            if (i + 1 < e.items.size()) out += ',';
        }
        close(']');
    }

    void object(const Element& e) {
        if (e.members.empty()) {
            out += "{}";
            return;
        }
        open('{', atLineStart());
        for (std::size_t i = 0; i < e.members.size(); ++i) {
            newline();
            out += quoted(e.members[i].first);
            out += " : ";
            const Element& member = e.members[i].second;
            // A member's object or array opens on the next line, at the
            // key's indentation.
            if (opensLine(member)) newline();
            value(member);
            if (i + 1 < e.members.size()) out += ',';
        }
        close('}');
    }

    std::size_t depth_ = 0;
};

// At most 18 digits, so the stoull in parsePath cannot overflow.
bool isDigits(std::string_view text) {
    return !text.empty() && text.size() <= 18 &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

Element* Element::member(std::string_view key) {
    const auto it = keyPosition(members, key);
    return it != members.end() && it->first == key ? &it->second : nullptr;
}

Element& Element::memberOrNew(std::string_view key) {
    const auto it = keyPosition(members, key);
    if (it != members.end() && it->first == key) return it->second;
    return members.emplace(it, std::string(key), Element{})->second;
}

bool Element::erase(std::string_view key) {
    const auto it = keyPosition(members, key);
    if (it == members.end() || it->first != key) return false;
    members.erase(it);
    return true;
}

// The element count goes to checkItemCount whether or not the parse succeeded, before any parse
// message is returned.
std::variant<Element, std::string> parse(std::string_view text) {
    Builder builder;
    const bool ok = Json::sax_parse(text, &builder);
    checkItemCount(builder.elements, "JSON elements");
    if (!ok) return builder.error.empty() ? std::string("the text is no JSON") : builder.error;
    return std::move(builder.root);
}

// Counts every element, containers included; [1,[2]] is 4.
std::size_t size(const Element& element) {
    std::size_t n = 1;
    for (const Element& item : element.items) n += size(item);
    for (const auto& member : element.members) n += size(member.second);
    return n;
}

// Scalars have depth 0 and each container adds one; [] is 1 and [1,[2]] is 2.
std::size_t depth(const Element& element) {
    std::size_t deepest = 0;
    for (const Element& item : element.items) deepest = std::max(deepest, depth(item));
    for (const auto& member : element.members) deepest = std::max(deepest, depth(member.second));
    return element.isContainer() ? deepest + 1 : 0;
}

std::string write(const Element& element) {
    Output out;
    writeCompact(element, out);
    return std::move(out.text);
}

std::string format(const Element& element) {
    Formatter formatter;
    formatter.value(element);
    return std::move(formatter.out.text);
}

// Splits a path into steps; a.b[0] gives keys a and b, then index 0. A bracketed quoted key such
// as ["x.y"] may contain points, [+] gives Append and [:] gives Last.
std::optional<std::vector<Step>> parsePath(std::string_view path, std::string& error) {
    std::vector<Step> steps;
    std::size_t i = 0;
    auto bad = [&](const std::string& why) -> std::optional<std::vector<Step>> {
        error = "the path \"" + std::string(path) + "\" is not valid: " + why;
        return std::nullopt;
    };
    bool afterPoint = false;
    while (i < path.size()) {
        const char c = path[i];
        if (c == '[') {
            // The first ] after the [ closes the step, so a bracketed key cannot contain ].
            const std::size_t close = path.find(']', i);
            if (close == std::string_view::npos) return bad("\"[\" without \"]\"");
            std::string_view inside = path.substr(i + 1, close - i - 1);
            Step step;
            if (inside == "+") {
                step.kind = Step::Kind::Append;
            } else if (inside == ":") {
                step.kind = Step::Kind::Last;
            } else if (isDigits(inside)) {
                step.kind = Step::Kind::Index;
                step.index = static_cast<std::size_t>(std::stoull(std::string(inside)));
            } else if (inside.size() >= 2 && (inside.front() == '\'' || inside.front() == '"') &&
                       inside.back() == inside.front()) {
                step.kind = Step::Kind::Key;
                step.key = std::string(inside.substr(1, inside.size() - 2));
            } else {
                return bad("\"" + std::string(inside) + "\" is no array index");
            }
            steps.push_back(std::move(step));
            i = close + 1;
            afterPoint = false;
        } else if (c == '.') {
            // Two points in a row, as in a..b, leave no key between them.
            if (afterPoint) return bad("a key is missing between two points");
            afterPoint = true;
            ++i;
        } else if (c == ']') {
            return bad("\"]\" without \"[\"");
        } else {
            // A plain key after another step needs a point first, so a[0]b is refused while a[0].b
            // is accepted.
            if (!steps.empty() && !afterPoint) return bad("a point is missing before \"" + std::string(path.substr(i)) + "\"");
            const std::size_t end = path.find_first_of(".[]", i);
            Step step;
            step.key = std::string(path.substr(i, end == std::string_view::npos ? std::string_view::npos : end - i));
            steps.push_back(std::move(step));
            i = end == std::string_view::npos ? path.size() : end;
            afterPoint = false;
        }
    }
    // A path that ends with a point, such as a., is refused.
    if (afterPoint && !steps.empty()) return bad("a key is missing after the last point");
    return steps;
}

}  // namespace calc::json
