/*
 * Tests the POSIX registry behind platform::RegistryKey. When VNT_REGISTRY names a file, keys and
 * string values come only from that .reg file, as parsed by platform::registry::parse_registry:
 * key and value names ignore letter case, escapes are decoded, skipped lines are reported by
 * number, UTF-16 version-5 files are accepted, and a file without a header, or one that cannot be
 * read, gives an empty registry. When VNT_REGISTRY is unset, a built-in registry describes the
 * Java runtime found through JAVA_HOME and the shell folders taken from HOME and
 * XDG_DOCUMENTS_DIR. make_runtime builds runtime homes on disk for these tests and for
 * find_system_java.
 */
#include "platform/platform.h"
#include "platform/posix/registry_default.h"
#include "platform/posix/registry_file.h"
#include "support/test_support.h"

using namespace testing_support;

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using platform::Hive;
using platform::RegistryKey;

// Fixture file; the line numbers expected in ReportsTheLinesItSkips depend on its exact layout.
const std::string kSample = VNT_FIXTURES "/registry/sample.reg";
constexpr std::u16string_view kJre = u"Software\\JavaSoft\\Java Runtime Environment";
constexpr std::u16string_view kShellFolders =
    u"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";

// Returns nullopt both when the key does not open and when the value is missing or is not a
// string, so callers cannot tell these cases apart.
std::optional<std::u16string> read(Hive hive, std::u16string_view path, std::u16string_view name) {
    auto key = RegistryKey::open(hive, path);
    if (!key) return std::nullopt;
    return key->read_string(name);
}

TEST(RegistryFile, ReadsKeysAndValuesIgnoringLetterCase) {
    ScopedEnv registry("VNT_REGISTRY", kSample);
    // The path is written in a different letter case from the fixture's keys and must still open.
    auto jre = RegistryKey::open(Hive::LocalMachine, u"software\\JAVASOFT\\java runtime environment");
    ASSERT_TRUE(jre);
    EXPECT_EQ(jre->read_string(u"currentversion"), u"1.8");
    auto version = jre->open_subkey(u"1.8");
    ASSERT_TRUE(version);
    EXPECT_EQ(version->read_string(u"JavaHome"), u"/opt/java/jre1.8");
    EXPECT_EQ(version->read_string(u"RuntimeLib"), u"/opt/java/jre1.8/lib/amd64/server/libjvm.so");
    // Present, but not a string.
    EXPECT_EQ(version->read_string(u"MicroVersion"), std::nullopt);
    // CurrentUser values are read from the same file.
    EXPECT_EQ(read(Hive::CurrentUser, kShellFolders, u"Personal"), u"/home/user/Documents");
}

TEST(RegistryFile, DecodesEscapesAndSpecialLines) {
    ScopedEnv registry("VNT_REGISTRY", kSample);
    // The trailing backslash on the key path is accepted.
    auto key = RegistryKey::open(Hive::LocalMachine, u"Software\\Vantorel\\Escapes\\");
    ASSERT_TRUE(key);
    // An empty name reads the key's default value.
    EXPECT_EQ(key->read_string(u""), u"default value");
    EXPECT_EQ(key->read_string(u"Windows Path"), u"C:\\Program Files\\Vantorel\\");
    EXPECT_EQ(key->read_string(u"Quoted"), u"say \"hi\" = ok");
    EXPECT_EQ(key->read_string(u"Name with \"quotes\""), u"x");
    EXPECT_EQ(key->read_string(u"Lone Backslash"), u"a\\b");
    EXPECT_EQ(key->read_string(u"Empty"), u"");
    EXPECT_EQ(key->read_string(u"Binary"), std::nullopt);
    EXPECT_EQ(key->read_string(u"After Binary"), u"still read"); // continuation lines skipped
    // When a name is set twice in one key, the later value is the one returned.
    EXPECT_EQ(key->read_string(u"Twice"), u"second");
    // Values on lines that the parser skips (an open quote, text after the value) are absent, not
    // partly read.
    EXPECT_EQ(key->read_string(u"Unterminated"), std::nullopt);
    EXPECT_EQ(key->read_string(u"Trailing"), std::nullopt);
    EXPECT_EQ(key->read_string(u"Missing"), std::nullopt);
}

TEST(RegistryFile, OpensOnlyListedKeysAndTheirParents) {
    ScopedEnv registry("VNT_REGISTRY", kSample);
    EXPECT_TRUE(RegistryKey::open(Hive::LocalMachine, u"Software\\JavaSoft"));
    EXPECT_TRUE(RegistryKey::open(Hive::LocalMachine, u"SOFTWARE"));
    EXPECT_FALSE(RegistryKey::open(Hive::LocalMachine, u"Software\\JavaSoft\\Missing"));
    EXPECT_FALSE(RegistryKey::open(Hive::LocalMachine, u"Software\\Removed"));
    // The parent of a listed key opens, but a path that goes deeper than any listed key does not.
    EXPECT_FALSE(RegistryKey::open(Hive::LocalMachine, u"Software\\Vantorel\\Escapes\\Deeper"));
    // A leading separator or an empty segment never matches, even when the remaining segments name
    // listed keys.
    EXPECT_FALSE(RegistryKey::open(Hive::LocalMachine, u"\\Software"));
    EXPECT_FALSE(RegistryKey::open(Hive::LocalMachine, u"Software\\\\JavaSoft"));
    // Each hive has only its own keys.
    EXPECT_FALSE(RegistryKey::open(Hive::CurrentUser, kJre));
    EXPECT_FALSE(RegistryKey::open(Hive::LocalMachine, kShellFolders));
    // The built-in registry does not show through a file.
    EXPECT_EQ(read(Hive::LocalMachine, kShellFolders, u"Common AppData"), std::nullopt);
}

TEST(RegistryFile, ReportsTheLinesItSkips) {
    // The file's bytes are parsed directly, without VNT_REGISTRY, so the issues list can be
    // inspected.
    const auto parsed = platform::registry::parse_registry(read_all(kSample));
    std::vector<int> lines;
    for (const auto &issue : parsed.issues) lines.push_back(issue.line);
    // Stray text, an open quote, text after a value, another hive.
    EXPECT_EQ(lines, (std::vector<int>{24, 25, 26, 31}));
}

TEST(RegistryFile, AcceptsVersion5HeaderInUtf16) {
    const std::u16string text = u"Windows Registry Editor Version 5.00\r\n\r\n"
                                u"[HKEY_CURRENT_USER\\Software\\\u00C9t\u00E9]\r\n"
                                u"\"Name\"=\"caf\u00E9 \xD83D\xDE00\"\r\n";
    // Builds UTF-16LE bytes by hand: the FF FE byte-order mark, then each code unit low byte
    // first. The key holds non-ASCII letters and the value holds a surrogate pair, and both must
    // come through unchanged.
    std::string bytes = "\xFF\xFE";
    for (const char16_t unit : text) {
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>(unit >> 8);
    }
    const auto parsed = platform::registry::parse_registry(bytes);
    EXPECT_TRUE(parsed.issues.empty());
    // The lookup spells the hive out in full and writes "Software" and the value name in lower
    // case, yet still finds the key and its value.
    EXPECT_EQ(parsed.registry.string_value(u"HKEY_CURRENT_USER\\software\\\u00C9t\u00E9", u"name"),
              u"caf\u00E9 \xD83D\xDE00");
}

TEST(RegistryFile, LongKeyPathCostsItsLengthOnce) {
    // 20,000 levels in 40 KB: kept once, not once per level (which takes
    // minutes and a gigabyte), and every parent opens.
    std::string path = "HKEY_LOCAL_MACHINE\\Software";
    // The path becomes "HKEY_LOCAL_MACHINE\Software" followed by 20,000 "\k" segments.
    for (int i = 0; i < 20000; ++i) path += "\\k";
    auto parsed = platform::registry::parse_registry("REGEDIT4\n[" + path + "]\n\"Deep\"=\"yes\"\n");
    EXPECT_TRUE(parsed.issues.empty());
    EXPECT_EQ(parsed.registry.string_value(platform::widen(path), u"deep"), u"yes");
    // Parents open at any depth and segments match regardless of case (k against K), while a
    // different segment or a prefix of one ("soft") does not.
    EXPECT_TRUE(parsed.registry.has_key(u"HKEY_LOCAL_MACHINE\\software\\k\\K"));
    EXPECT_FALSE(parsed.registry.has_key(u"HKEY_LOCAL_MACHINE\\software\\k\\x"));
    EXPECT_FALSE(parsed.registry.has_key(u"HKEY_LOCAL_MACHINE\\soft"));

    // 50,000 values of a key of 200,000 characters: the path is looked up
    // once, not once per value (minutes).
    const std::string wide = "HKLM\\" + std::string(200000, 'w');
    std::string text = "REGEDIT4\n[" + wide + "]\n";
    // i % 1000 gives 1,000 names, each set 50 times. The last write to v999 comes at i = 49999,
    // which proves that later values replace earlier ones.
    for (int i = 0; i < 50000; ++i) text += "\"v" + std::to_string(i % 1000) + "\"=\"" + std::to_string(i) + "\"\n";
    parsed = platform::registry::parse_registry(text);
    EXPECT_TRUE(parsed.issues.empty());
    EXPECT_EQ(parsed.registry.string_value(u"HKEY_LOCAL_MACHINE\\" + std::u16string(200000, u'W'), u"v999"),
              u"49999");
}

TEST(RegistryFile, WithoutHeaderOrReadableFileTheRegistryIsEmpty) {
    TempDir dir;
    write_all(dir / "noheader.reg", "[HKEY_LOCAL_MACHINE\\Software\\X]\n\"A\"=\"B\"\n");
    // A file without the header, a missing file and a directory each leave the registry empty, so
    // even the JRE key does not open.
    for (const std::string &file : {dir / "noheader.reg", dir / "missing.reg", dir.str()}) {
        SCOPED_TRACE(file);
        ScopedEnv registry("VNT_REGISTRY", file);
        EXPECT_FALSE(RegistryKey::open(Hive::LocalMachine, u"Software"));
        EXPECT_FALSE(RegistryKey::open(Hive::LocalMachine, kJre));
    }
}

TEST(RegistryDefault, VersionKeys) {
    using platform::registry::version_key;
    // From 9 on the key is the major number, and any suffix after '-' is dropped; for 1.x it is
    // the first two parts, as with 1.8.0_292 giving 1.8.
    EXPECT_EQ(version_key("17.0.15"), "17");
    EXPECT_EQ(version_key("21"), "21");
    EXPECT_EQ(version_key("25-ea"), "25");
    EXPECT_EQ(version_key("1.8.0_292"), "1.8");
    EXPECT_EQ(version_key("1.4.2"), "1.4");
}

// A runtime home with a release file and a placeholder VM library.
void make_runtime(const std::string &home, const std::string &version,
                  const std::string &libFolder = "lib/server") {
    // An empty version writes no release file.
    if (!version.empty()) write_all(home + "/release", "IMPLEMENTOR=\"Test\"\nJAVA_VERSION=\"" + version + "\"\n");
    // An empty libFolder leaves out the VM library.
    if (!libFolder.empty()) write_all(home + "/" + libFolder + "/libjvm.so", "placeholder");
    // Creates the home folder so that it exists even when neither file was written.
    std::filesystem::create_directories(home);
}

TEST(RegistryDefault, DescribesTheRuntimeInJavaHome) {
    TempDir dir;
    const std::string home = dir / "jdk-17";
    make_runtime(home, "17.0.15");
    // VNT_REGISTRY is unset, so the built-in registry answers. JAVA_HOME carries a trailing '/',
    // and JavaHome is expected without it.
    ScopedEnv registry("VNT_REGISTRY", nullptr);
    ScopedEnv javaHome("JAVA_HOME", home + "/");

    auto jre = RegistryKey::open(Hive::LocalMachine, kJre);
    ASSERT_TRUE(jre);
    const auto version = jre->read_string(u"CurrentVersion");
    // 17.0.15 from the release file gives the version key 17, which also names the subkey opened
    // next.
    ASSERT_EQ(version, u"17");
    auto runtime = jre->open_subkey(*version);
    ASSERT_TRUE(runtime);
    EXPECT_EQ(runtime->read_string(u"JavaHome"), platform::widen(home));
    EXPECT_EQ(runtime->read_string(u"RuntimeLib"), platform::widen(home + "/lib/server/libjvm.so"));
}

TEST(RegistryDefault, OldLayoutAndMissingPieces) {
    TempDir dir;
    ScopedEnv registry("VNT_REGISTRY", nullptr);
    {
        const std::string home = dir / "jre8";
        make_runtime(home, "1.8.0_292", "lib/amd64/server");
        ScopedEnv javaHome("JAVA_HOME", home);
        EXPECT_EQ(read(Hive::LocalMachine, kJre, u"CurrentVersion"), u"1.8");
#if defined(__x86_64__)
        // This library path is checked only on x86-64 builds.
        EXPECT_EQ(read(Hive::LocalMachine, std::u16string(kJre) + u"\\1.8", u"RuntimeLib"),
                  platform::widen(home + "/lib/amd64/server/libjvm.so"));
#endif
    }
    {
        // Without a VM library the runtime key has no RuntimeLib value.
        const std::string home = dir / "nolib";
        make_runtime(home, "21.0.1", "");
        ScopedEnv javaHome("JAVA_HOME", home);
        EXPECT_EQ(read(Hive::LocalMachine, std::u16string(kJre) + u"\\21", u"JavaHome"), platform::widen(home));
        EXPECT_EQ(read(Hive::LocalMachine, std::u16string(kJre) + u"\\21", u"RuntimeLib"), std::nullopt);
    }
    {
        ScopedEnv javaHome("JAVA_HOME", dir / "absent");
        // With JAVA_HOME pointing at a folder that does not exist the JRE key disappears, while
        // other built-in keys still open.
        EXPECT_FALSE(RegistryKey::open(Hive::LocalMachine, kJre));
        EXPECT_TRUE(RegistryKey::open(Hive::LocalMachine, u"Software\\Microsoft\\Windows"));
    }
}

TEST(RegistryDefault, FindsTheSystemRuntime) {
    using platform::registry::find_system_java;
    TempDir root;
    make_runtime(root / "java-1.8.0", "1.8.0_400");
    make_runtime(root / "java-11", "11.0.2");
    make_runtime(root / "java-9", "9.0.4");
    make_runtime(root / "java-21-nolib", "21.0.1", "");
    // java-21-nolib is newer but has no VM library, so 11.0.2 wins over 9.0.4 and 1.8.0_400.
    EXPECT_EQ(find_system_java(root.str())->home, root / "java-11"); // newest with a VM library

    // A relative default-java link takes precedence over the newest runtime, and the home returned
    // is the link's target, not the link itself.
    std::filesystem::create_directory_symlink("java-9", root / "default-java");
    const auto chosen = find_system_java(root.str());
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->home, root / "java-9"); // the default, resolved
    EXPECT_EQ(chosen->version, "9.0.4");
    EXPECT_EQ(chosen->runtimeLib, root / "java-9/lib/server/libjvm.so");

    TempDir empty;
    // A folder holding no runtime yields nothing.
    EXPECT_FALSE(find_system_java(empty.str()));
}

TEST(RegistryDefault, ShellFolders) {
    TempDir home;
    ScopedEnv registry("VNT_REGISTRY", nullptr);
    ScopedEnv homeVar("HOME", home.str());
    // Common AppData is /var/lib whatever HOME is.
    EXPECT_EQ(read(Hive::LocalMachine, kShellFolders, u"Common AppData"), u"/var/lib");
    {
        ScopedEnv documents("XDG_DOCUMENTS_DIR", nullptr);
        // With XDG_DOCUMENTS_DIR unset, Personal is HOME until a Documents folder exists under it,
        // and that folder from then on.
        EXPECT_EQ(read(Hive::CurrentUser, kShellFolders, u"Personal"), platform::widen(home.str()));
        std::filesystem::create_directory(home / "Documents");
        EXPECT_EQ(read(Hive::CurrentUser, kShellFolders, u"Personal"), platform::widen(home / "Documents"));
    }
    ScopedEnv documents("XDG_DOCUMENTS_DIR", "/srv/docs");
    // A set XDG_DOCUMENTS_DIR is returned as it stands.
    EXPECT_EQ(read(Hive::CurrentUser, kShellFolders, u"Personal"), u"/srv/docs");
}

} // namespace
