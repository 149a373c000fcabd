/*
 * Tests that vm::write_attached_archive copies the packaged JDBC.jar into the folder named by
 * TEMP, using the loaded plug-in library whose handle sits in entry::state(). Before each test the
 * fixture points the registry at a file under a temporary root, clears debug output, loads the
 * test plug-in and resets vm::archive_state(), so every test starts unwritten. The tests cover
 * replacing an earlier copy, replacing rather than following a planted symlink, refusing archive
 * and plug-in paths past their length limits, and writing nothing when no library handle is set.
 */
#include "vm/archive.h"

#include "entry/process_state.h"
#include "platform/platform.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

namespace {

using namespace testing_support;

class AttachedArchive : public ::testing::Test {
protected:
    TempDir root;
    fs::path temp = root.path() / "temp";
    HostCallRecord record{};
    // Held as optionals so SetUp and use_temp can construct them late; emplacing again destroys
    // the earlier ScopedEnv and puts a new one in its place, which is how a test moves TEMP to
    // another folder.
    std::optional<ScopedEnv> tempEnv, registry, debug;

    void SetUp() override {
        fs::create_directories(temp);
        fs::permissions(temp, fs::perms::owner_all);
        write_registry(root.path() / "registry.reg", root.str());
        registry.emplace("VNT_REGISTRY", (root.path() / "registry.reg").string());
        debug.emplace("VNT_DEBUG_OUTPUT", std::nullopt);
        use_temp(temp);
        // The handle must be non-zero: the module path recorded in archive_state().moduleFileName
        // is the canonical path of this loaded library, and a zero handle makes the write fail.
        record.instanceID = reinterpret_cast<std::uintptr_t>(platform::load_library(VNT_BUILD_DIR "/tests/padded/JDBC.fmx"));
        ASSERT_NE(record.instanceID, 0u) << platform::last_load_error();
        entry::state().instanceID = record.instanceID;
        // Clears archivePath, moduleFileName and written, so state left by an earlier test cannot
        // make a check pass.
        vm::archive_state() = {};
    }
    // Puts the handle back to zero so a test that loads no library sees none.
    void TearDown() override { entry::state().instanceID = 0; }
    void use_temp(const fs::path &folder) { tempEnv.emplace("TEMP", folder.string()); }
};

TEST_F(AttachedArchive, CopiesTheArchiveAndReplacesEarlierCopies) {
    // A 100,000-byte file already sits under the archive's name; after the write it must equal the
    // packaged archive byte for byte, so an earlier copy is replaced whatever its size.
    write_all(temp / "JDBC.jar", std::string(100000, 'o'));
    ASSERT_TRUE(vm::write_attached_archive());
    EXPECT_EQ(read_all(temp / "JDBC.jar"), read_all(VNT_BUILD_DIR "/packaging/JDBC.jar"));
    EXPECT_EQ(vm::archive_state().archivePath, (temp / "JDBC.jar").string());
    EXPECT_EQ(vm::archive_state().moduleFileName, fs::canonical(VNT_BUILD_DIR "/tests/padded/JDBC.fmx").string());
    EXPECT_TRUE(vm::archive_state().written);
    // No file with a .tmp extension may be left in the folder after a successful write.
    for (const auto &entry : fs::directory_iterator(temp))
        EXPECT_NE(entry.path().extension(), ".tmp") << "left behind: " << entry.path();
}

TEST_F(AttachedArchive, APlantedLinkIsReplacedNotFollowed) {
    write_all(root.path() / "victim", "precious");
    // JDBC.jar is a symlink to a file outside TEMP; the write must leave the target's contents
    // untouched and put a regular file where the link was.
    fs::create_symlink(root.path() / "victim", temp / "JDBC.jar");
    ASSERT_TRUE(vm::write_attached_archive());
    EXPECT_EQ(read_all(root.path() / "victim"), "precious");
    EXPECT_FALSE(fs::is_symlink(temp / "JDBC.jar"));
}

TEST_F(AttachedArchive, PathsBeyondTheAreaAreRefused) {
    // 263 bytes fit; one more does not.
    const std::size_t room = 263 - std::string("/JDBC.jar").size() - temp.string().size() - 1;
    const fs::path fits = temp / std::string(room, 'f');
    const fs::path tooLong = temp / std::string(room + 1, 'l');
    // Both folders are created up front so that only the path length, not a missing folder,
    // decides the result.
    for (const auto &folder : {fits, tooLong}) {
        fs::create_directories(folder);
        fs::permissions(folder, fs::perms::owner_all);
    }
    use_temp(fits);
    EXPECT_TRUE(vm::write_attached_archive());
    EXPECT_EQ(vm::archive_state().archivePath.size(), 263u);

    // Reset so the refused call must itself leave written false instead of inheriting true from
    // the first call.
    vm::archive_state() = {};
    use_temp(tooLong);
    EXPECT_FALSE(vm::write_attached_archive());
    EXPECT_FALSE(vm::archive_state().written);
    // Only the log may appear in the refused folder; no archive or partial file may be created
    // there.
    for (const auto &entry : fs::directory_iterator(tooLong))
        EXPECT_EQ(entry.path().filename(), "Vnttemp.log") << "written: " << entry.path();
}

TEST_F(AttachedArchive, PluginPathsBeyondTheAreaAreRefusedAndLogged) {
    // The plug-in's own path: 259 bytes fit, one more does not.
    const std::string base = fs::canonical(root.path()).string();
    for (const std::size_t size : {259, 260}) {
        SCOPED_TRACE(size);
        // The 1 is the '/' after base and the 9 is "/JDBC.fmx". For example, with a 30-byte base
        // and size 259, the folder name is 219 bytes long, and 30 + 1 + 219 + 9 = 259.
        const fs::path plugin = base + "/" + std::string(size - base.size() - 1 - 9, 'm') + "/JDBC.fmx";
        fs::create_directories(plugin.parent_path());
        fs::copy_file(VNT_BUILD_DIR "/tests/padded/JDBC.fmx", plugin, fs::copy_options::overwrite_existing);
        ASSERT_EQ(plugin.string().size(), size);
        // Loading this copy makes its path the module path that the length check sees.
        record.instanceID = reinterpret_cast<std::uintptr_t>(platform::load_library(plugin.string()));
        ASSERT_NE(record.instanceID, 0u) << platform::last_load_error();
        entry::state().instanceID = record.instanceID;
        vm::archive_state() = {};
        EXPECT_EQ(vm::write_attached_archive(), size == 259);
        EXPECT_EQ(fs::exists(temp / "JDBC.jar"), size == 259);
        // Removed so the next round's exists check reflects only that round's call.
        fs::remove(temp / "JDBC.jar");
    }
    // The refusal is logged with its limit and the start of the rejected path, in the plug-in log
    // file under the root.
    EXPECT_NE(read_all(root.path() / "VntPlugin Logs" / "miscellaneous.log")
                  .find("writeAttachedJarFile: the plug-in's path is too long (259 bytes at most): " + base + "/"),
              std::string::npos);
}

TEST_F(AttachedArchive, ANonLibraryModuleWritesNothing) {
    // With no library handle there is no plug-in path, so the call fails and creates no archive.
    entry::state().instanceID = 0;
    EXPECT_FALSE(vm::write_attached_archive());
    EXPECT_FALSE(fs::exists(temp / "JDBC.jar"));
}

} // namespace
