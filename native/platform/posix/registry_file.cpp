/*
 * Holds registry keys in a map from folded full path to a map of folded value names, and fills one
 * from the bytes of a registry export file. parse_registry decodes the bytes to UTF-16, splits
 * them into lines and checks the header. It then walks the lines, keeping the current section and
 * a pointer to that key's values; key lines are made canonical by canonical_path, and names and
 * strings are read by parse_quoted. Lookups fold case on each call, so callers may pass paths and
 * names in any ASCII case.
 */
#include "platform/posix/registry_file.h"

#include "platform/platform.h"

namespace platform::registry {
namespace {

constexpr char16_t kSeparator = u'\\';

std::u16string_view trim(std::u16string_view text) {
    // Only space, tab and carriage return are trimmed; dropping the carriage return lets CRLF
    // files be split on '\n' alone.
    auto isSpace = [](char16_t c) { return c == u' ' || c == u'\t' || c == u'\r'; };
    while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
    return text;
}

std::u16string decode(std::string_view bytes) {
    // A UTF-16LE byte-order mark: units are assembled low byte first, and an odd trailing byte is
    // dropped by the condition i + 1 < size.
    if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
        static_cast<unsigned char>(bytes[1]) == 0xFE) {
        std::u16string units;
        units.reserve(bytes.size() / 2);
        for (std::size_t i = 2; i + 1 < bytes.size(); i += 2)
            units += static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                           (static_cast<unsigned char>(bytes[i + 1]) << 8));
        // Round-trip through UTF-8 so that lone surrogates become U+FFFD.
        return widen(narrow(units));
    }
    // Any other input is read as UTF-8, with a leading byte-order mark removed.
    if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
    return widen(bytes);
}

// A quoted string at text[0] ('"'); on success pos is just past the closing
// quote. \\ and \" are escapes; any other backslash is kept as written.
std::optional<std::u16string> parse_quoted(std::u16string_view text, std::size_t &pos) {
    std::u16string out;
    // pos starts past the opening quote; text[0] itself is not checked here.
    pos = 1;
    while (pos < text.size()) {
        const char16_t c = text[pos++];
        if (c == u'"') return out;
        // A backslash before a quote gives a quote, and a backslash before a backslash gives one
        // backslash; a backslash before any other character stays, so both characters are kept.
        if (c == u'\\' && pos < text.size() && (text[pos] == u'\\' || text[pos] == u'"')) {
            out += text[pos++];
        } else {
            out += c;
        }
    }
    // nullopt when the text ends before a closing quote.
    return std::nullopt;
}

// "HKLM\Software\X" -> "HKEY_LOCAL_MACHINE\Software\X"; nullopt for another
// hive or an empty path component.
std::optional<std::u16string> canonical_path(std::u16string_view path, std::string &error) {
    // The hive is the text before the first backslash, or the whole path when there is none.
    const auto cut = path.find(kSeparator);
    const auto hive = hive_name(path.substr(0, cut));
    if (!hive) {
        error = "unsupported hive \"" + narrow(path.substr(0, cut)) + "\"";
        return std::nullopt;
    }
    if (cut == std::u16string_view::npos) return *hive;
    // rest keeps its leading backslash, so a trailing separator or two adjacent ones mean an empty
    // component; e.g. "HKLM\Software\" is refused and "hklm\Software\X" becomes
    // "HKEY_LOCAL_MACHINE\Software\X", with only the hive rewritten.
    const auto rest = path.substr(cut);
    if (rest.ends_with(kSeparator) || rest.find(u"\\\\") != std::u16string_view::npos) {
        error = "empty key name in path";
        return std::nullopt;
    }
    return *hive + std::u16string(rest);
}

} // namespace

std::u16string fold(std::u16string_view text) {
    std::u16string out(text);
    // Only ASCII A to Z change; all other characters are copied unchanged.
    for (auto &c : out)
        if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
    return out;
}

std::optional<std::u16string> hive_name(std::u16string_view name) {
    const auto folded = fold(name);
    if (folded == u"hkey_local_machine" || folded == u"hklm") return u"HKEY_LOCAL_MACHINE";
    if (folded == u"hkey_current_user" || folded == u"hkcu") return u"HKEY_CURRENT_USER";
    return std::nullopt;
}

void Registry::add_key(std::u16string_view fullPath) { values_of(fullPath); }

Registry::Values &Registry::values_of(std::u16string_view fullPath) {
    // try_emplace leaves an existing key's values alone and adds an empty map otherwise; std::map
    // nodes do not move, so the reference stays valid while parse_registry keeps it.
    return keys_.try_emplace(fold(fullPath)).first->second;
}

void Registry::set_string(std::u16string_view fullPath, std::u16string_view name,
                          std::u16string value) {
    values_of(fullPath)[fold(name)] = std::move(value);
}

bool Registry::has_key(std::u16string_view fullPath) const {
    // Parents are not stored (a path of n levels would cost n copies of
    // itself): a key exists when it was added or a key below it was.
    std::u16string folded = fold(fullPath);
    if (keys_.contains(folded)) return true;
    folded += kSeparator;
    // Appending the separator keeps siblings out: for a stored "hklm\a\b", has_key("HKLM\A") finds
    // it at the lower_bound of "hklm\a\", while a stored "hklm\ab" does not start with that
    // prefix.
    const auto below = keys_.lower_bound(folded);
    return below != keys_.end() && below->first.starts_with(folded);
}

std::optional<std::u16string> Registry::string_value(std::u16string_view fullPath,
                                                     std::u16string_view name) const {
    // Unlike has_key, this needs the key itself to be stored; a parent known only through a child
    // has no values.
    const auto key = keys_.find(fold(fullPath));
    if (key == keys_.end()) return std::nullopt;
    const auto value = key->second.find(fold(name));
    if (value == key->second.end()) return std::nullopt;
    return value->second;
}

ParseResult parse_registry(std::string_view bytes) {
    ParseResult result;
    const std::u16string text = decode(bytes);

    std::vector<std::u16string_view> lines;
    // The condition start <= size keeps a final empty line and yields at least one line, so
    // lines.front() below is valid even for empty input.
    for (std::size_t start = 0; start <= text.size();) {
        auto end = text.find(u'\n', start);
        if (end == std::u16string::npos) end = text.size();
        lines.push_back(std::u16string_view(text).substr(start, end - start));
        start = end + 1;
    }

    auto issue = [&](std::size_t index, std::string message) {
        result.issues.push_back({static_cast<int>(index + 1), std::move(message)});
    };

    const auto header = trim(lines.front());
    // Compared after trimming, so a header with trailing spaces or a carriage return still
    // matches.
    if (header != u"REGEDIT4" && header != u"Windows Registry Editor Version 5.00") {
        issue(0, "not a registry export (the first line must be REGEDIT4 or "
                 "\"Windows Registry Editor Version 5.00\")");
        return result;
    }

    enum class Section { None, Key, Skipped };
    // None until the first key line, Key while value lines go to *values, and Skipped after a
    // refused or deleted key, so its value lines are dropped without issues.
    Section section = Section::None;
    // The current key's values: its path is folded and looked up once, not
    // for each of its value lines.
    Registry::Values *values = nullptr;

    for (std::size_t i = 1; i < lines.size(); ++i) {
        const auto line = trim(lines[i]);
        // Blank lines and lines starting with ';' are ignored in every section.
        if (line.empty() || line.front() == u';') continue;

        if (line.front() == u'[') {
            if (line.back() != u']') {
                issue(i, "key line without closing bracket");
                section = Section::Skipped;
                continue;
            }
            const auto path = line.substr(1, line.size() - 2);
            if (path.starts_with(u'-')) { // a key deletion: nothing to read
                section = Section::Skipped;
                continue;
            }
            std::string error;
            if (auto full = canonical_path(path, error)) {
                values = &result.registry.values_of(*full);
                section = Section::Key;
            } else {
                issue(i, error);
                section = Section::Skipped;
            }
            continue;
        }

        // '@' names the default value, which keeps an empty name.
        if (line.front() != u'"' && line.front() != u'@') {
            issue(i, "unrecognised line");
            continue;
        }

        std::u16string name;
        std::size_t pos = 1;
        if (line.front() == u'"') {
            auto quoted = parse_quoted(line, pos);
            if (!quoted) {
                issue(i, "value name without closing quote");
                continue;
            }
            name = std::move(*quoted);
        }
        // pos is 1 for '@' and just past the closing quote for a quoted name, so rest starts at
        // the text after the name.
        auto rest = trim(line.substr(pos));
        if (!rest.starts_with(u'=')) {
            issue(i, "value line without '='");
            continue;
        }
        rest = trim(rest.substr(1));

        // Values of other types may continue over lines that end with '\'.
        const bool isString = rest.starts_with(u'"');
        // Continuation lines are consumed even in a skipped section, so their text is never read
        // as a new value line.
        if (!isString) {
            while (i + 1 < lines.size() && trim(lines[i]).ends_with(u'\\')) ++i;
        }

        // Checked only after continuations are consumed, for the reason above.
        if (section == Section::Skipped) continue;
        if (section == Section::None) {
            issue(i, "value before the first key");
            continue;
        }

        // A string is stored, "-" erases the name, empty data is an issue, and any other data is
        // stored as nullopt, so the name exists without a string value.
        if (isString) {
            std::size_t end = 0;
            auto value = parse_quoted(rest, end);
            if (!value) {
                issue(i, "value without closing quote");
            } else if (!trim(rest.substr(end)).empty()) {
                issue(i, "text after the closing quote of a value");
            } else {
                (*values)[fold(name)] = std::move(*value);
            }
        } else if (rest == u"-") {
            // Erasing a name the key does not have does nothing.
            values->erase(fold(name));
        } else if (rest.empty()) {
            issue(i, "value line without data");
        } else {
            (*values)[fold(name)] = std::nullopt;
        }
    }
    return result;
}

} // namespace platform::registry
