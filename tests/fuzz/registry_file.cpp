// Fuzzes the reader of registry export files (VNT_REGISTRY), then reads the
// keys and values the plug-in looks up from what it made.
#include "platform/posix/registry_file.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

using platform::registry::Registry;

// The lookups run in order. The Java key's CurrentVersion text is joined into a subkey path, and
// JavaHome and RuntimeLib are read from that subkey, so whatever the file holds reaches path
// building. The last lookup uses an empty value name on a root key.
void look_up(const Registry &registry) {
    constexpr std::u16string_view kJava = u"HKEY_LOCAL_MACHINE\\SOFTWARE\\JavaSoft\\Java Runtime Environment";
    constexpr std::u16string_view kFolders =
        u"HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
    if (registry.has_key(kJava)) {
        if (const auto version = registry.string_value(kJava, u"CurrentVersion")) {
            const std::u16string key = std::u16string(kJava) + u"\\" + *version;
            (void)registry.string_value(key, u"JavaHome");
            (void)registry.string_value(key, u"RuntimeLib");
        }
    }
    (void)registry.string_value(kFolders, u"Personal");
    (void)registry.string_value(u"HKEY_LOCAL_MACHINE", u"");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char *>(data), size);
    const auto parsed = platform::registry::parse_registry(bytes);

    // Issues name lines of the file, in order.
    const auto lines = static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), '\n')) + 1;
    int previous = 0;
    for (const auto &issue : parsed.issues) {
        // The line count is newlines plus one: a file without a newline has one line, and a
        // trailing newline adds an empty last line. previous starts at 0, and equal lines pass, so
        // several issues may name the same line.
        if (issue.line < 1 || static_cast<std::size_t>(issue.line) > lines || issue.line < previous ||
            issue.message.empty())
            std::abort();
        previous = issue.line;
    }
    look_up(parsed.registry);
    return 0;
}
