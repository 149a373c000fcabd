/*
 * Tests vm::parse_manifest, which turns manifest text into four plug-in texts (name, options,
 * help, version) and passes each unrecognised key to a callback, and vm::read_manifest_text and
 * vm::read_manifest, which take the manifest entry out of a zip archive. The parsing tests cover
 * line endings, continuation lines, blank lines, exact-case keys with later values winning, cuts
 * at 63-character keys and 255-unit values, and bytes widened one to one into UTF-16 units. The
 * archive tests build small jars with minizip and check entry lookup that ignores letter case, the
 * 8192-byte read limit, and empty results for archives that cannot be read.
 */
#include "vm/manifest.h"

#include "support/test_support.h"

#include <gtest/gtest.h>
#include <vector>
#include <zip.h>

namespace {

using namespace testing_support;

// Holds the parsed texts together with every key the callback reported, in the order it was
// reported.
struct Parsed {
    vm::ManifestTexts texts;
    std::vector<std::string> unknown;
};

Parsed parse(std::string_view text) {
    Parsed parsed;
    // The lambda captures parsed by reference, so unknown keys land in the same object that then
    // receives the returned texts.
    parsed.texts = vm::parse_manifest(text, [&](const std::string &key) { parsed.unknown.push_back(key); });
    return parsed;
}

TEST(Manifest, ShippedManifestGivesItsFourTexts) {
    const auto parsed = parse(read_all(VNT_SOURCE_DIR "/packaging/MANIFEST.MF"));
    EXPECT_EQ(parsed.texts.name, u"Vantorel JDBC Plugin");
    EXPECT_EQ(parsed.texts.options, u"VJDB1YnYnnn");
    EXPECT_EQ(parsed.texts.help, u"Connect directly to remote databases using JDBC calls");
    EXPECT_EQ(parsed.texts.version, u"1.7");
    EXPECT_TRUE(parsed.unknown.empty());
}

TEST(Manifest, LineEndsContinuationsAndBlanks) {
    struct Case {
        const char *text;
        const char16_t *help;
    };
    // Each case checks one rule. A line starting with a space continues the previous value with
    // that space dropped. CRLF and a lone CR end a line just as LF does, and blank lines are
    // skipped. Blanks before the key and after the colon are dropped, while trailing blanks stay.
    // Only the first colon splits key from value. A key with nothing after it gives a present,
    // empty text.
    const Case cases[] = {
        {"plugin-help: one\n two\n", u"onetwo"},
        {"plugin-help: one\r\n two\r\nplugin-name: N\r\n", u"onetwo"},
        {"plugin-help: a\rplugin-name: N\r", u"a"},
        {"plugin-name: N\n\n\r\n\nplugin-help: b", u"b"},
        {"  plugin-help:   X  ", u"X  "},
        {"plugin-help: a:b", u"a:b"},
        {"plugin-help:", u""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        const auto parsed = parse(c.text);
        EXPECT_EQ(parsed.texts.help, c.help);
        EXPECT_TRUE(parsed.unknown.empty());
    }
}

TEST(Manifest, KeysAreExactAndLaterValuesWin) {
    // Keys match only in exact case, so "Plugin-Name" is reported as unknown along with
    // Created-By. Of the three plugin-name lines the last, C, wins, and help stays absent because
    // no line sets it.
    const auto parsed = parse("Plugin-Name: A\nplugin-name: B\nplugin-name: C\nCreated-By: x\n");
    EXPECT_EQ(parsed.texts.name, u"C");
    EXPECT_EQ(parsed.unknown, (std::vector<std::string>{"Plugin-Name", "Created-By"}));
    EXPECT_FALSE(parsed.texts.help);
}

TEST(Manifest, LongKeysAndValuesAreCut) {
    const std::string key63(63, 'k');
    const std::string value(300, 'v');
    // A 63-character key is reported whole, and a 64-character one is reported cut to its first 63
    // characters, so both reports equal key63. A 255-byte value is kept whole, and a 300-byte
    // value is cut to 255 units.
    auto parsed = parse(key63 + ": x\n" + key63 + "z: y\nplugin-help: " + std::string(255, 'w') + "\nplugin-name: " + value);
    EXPECT_EQ(parsed.unknown, (std::vector<std::string>{key63, key63}));
    EXPECT_EQ(parsed.texts.help->size(), 255u);
    EXPECT_EQ(parsed.texts.name, std::u16string(255, u'v'));
    // One unit more than fits is cut too, and the line after it is read.
    parsed = parse("plugin-help: " + std::string(255, 'w') + "x\nplugin-name: N\n");
    EXPECT_EQ(parsed.texts.help, std::u16string(255, u'w'));
    EXPECT_EQ(parsed.texts.name, u"N");
}

TEST(Manifest, BytesBecomeUnitsOfTheSameValue) {
    // Byte 0xE9 becomes the unit U+00E9 instead of being decoded as UTF-8, so each byte keeps its
    // value as a code unit.
    const auto parsed = parse("plugin-name: caf\xe9");
    EXPECT_EQ(parsed.texts.name, u"caf\u00e9");
}

// Writes a zip holding one deflated entry. A failing ASSERT_ returns from this void helper and
// marks the calling test failed.
void write_zip(const fs::path &path, const char *entry, const std::string &content) {
    zipFile zip = zipOpen(path.c_str(), APPEND_STATUS_CREATE);
    ASSERT_NE(zip, nullptr);
    zip_fileinfo info{};
    ASSERT_EQ(zipOpenNewFileInZip(zip, entry, &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, 6), ZIP_OK);
    ASSERT_EQ(zipWriteInFileInZip(zip, content.data(), static_cast<unsigned>(content.size())), ZIP_OK);
    zipCloseFileInZip(zip);
    zipClose(zip, nullptr);
}

TEST(Manifest, EntryIsFoundWhateverItsLetterCase) {
    TempDir dir;
    // The entry name is all lower case, yet read_manifest still finds it.
    write_zip(dir.path() / "a.jar", "meta-inf/manifest.mf", "plugin-name: Lower\n");
    EXPECT_EQ(vm::read_manifest(dir.str() + "/a.jar").name, u"Lower");
}

TEST(Manifest, OnlyTheFirst8192BytesAreRead) {
    TempDir dir;
    const std::string head = "plugin-name: N\nplugin-help: ";
    // head is 28 bytes, so the help value is 8192 - 28 - 1 = 8163 'h's. The text up to and
    // including the help line's '\n' is then exactly 8192 bytes, and the version line lies wholly
    // past the limit.
    const std::string text = head + std::string(8192 - head.size() - 1, 'h') + "\nplugin-version: 9\n";
    write_zip(dir.path() / "a.jar", "META-INF/MANIFEST.MF", text);
    EXPECT_EQ(vm::read_manifest_text(dir.str() + "/a.jar").size(), 8192u);
    const auto texts = vm::read_manifest(dir.str() + "/a.jar");
    EXPECT_EQ(texts.name, u"N");
    EXPECT_FALSE(texts.version);
}

TEST(Manifest, TheLastOfThe8192BytesIsReadAndTheNextIsNot) {
    // A manifest whose last value ends at byte 8192, and one a byte longer.
    TempDir dir;
    const std::string head = "plugin-name: N\nplugin-help: ";
    const std::string tail = "\nplugin-version: 12";
    // head is 28 bytes and tail 19, so help = 8192 - 28 - 19 = 8145. In the longer archive one
    // more 'h' pushes the final '2' to byte 8193, and the version read becomes "1".
    const std::size_t help = 8192 - head.size() - tail.size();
    ASSERT_EQ((head + std::string(help, 'h') + tail).size(), 8192u);
    write_zip(dir.path() / "whole.jar", "META-INF/MANIFEST.MF", head + std::string(help, 'h') + tail);
    EXPECT_EQ(vm::read_manifest(dir.str() + "/whole.jar").version, u"12");
    write_zip(dir.path() / "long.jar", "META-INF/MANIFEST.MF", head + std::string(help + 1, 'h') + tail);
    EXPECT_EQ(vm::read_manifest(dir.str() + "/long.jar").version, u"1");
}

TEST(Manifest, UnreadableArchivesGiveNothing) {
    TempDir dir;
    write_all(dir.path() / "not.jar", "not a zip");
    write_zip(dir.path() / "other.jar", "README", "plugin-name: X\n");
    // A missing file, a file that is not a zip and a zip without a manifest entry each give empty
    // text and no name.
    for (const char *name : {"/missing.jar", "/not.jar", "/other.jar"}) {
        EXPECT_EQ(vm::read_manifest_text(dir.str() + name), "") << name;
        EXPECT_FALSE(vm::read_manifest(dir.str() + name).name) << name;
    }
}

} // namespace
