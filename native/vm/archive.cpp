/*
 * Extracts the archive appended to the plug-in's own module file and writes it as a .jar file in a
 * temp folder. write_attached_archive finds the module from the process's instance id and derives
 * the archive path with archive_path_for. It copies everything after the library image into a
 * uniquely named temporary file, then renames that file over the archive. The module name, the
 * archive path and whether the write succeeded are recorded in the process-wide state returned by
 * archive_state.
 */
#include "vm/archive.h"

#include "entry/process_state.h"
#include "log/log.h"
#include "platform/platform.h"

#include <cstdio>
#include <random>

namespace vm {
namespace {

constexpr std::size_t kBlock = 512;

// A name beside the archive that no other process writing the same archive
// picks at the same time.
std::string temporary_name(const std::string &path) {
    // The random value is printed as eight hex digits, e.g. 31 turns "/tmp/q/x.jar" into
    // "/tmp/q/x.jar.0000001f.tmp".
    std::random_device random;
    char suffix[24];
    std::snprintf(suffix, sizeof suffix, ".%08x.tmp", static_cast<unsigned>(random()));
    return path + suffix;
}

// Copies from the library's current position to its end; false on any read
// or write failure.
bool copy_rest(std::FILE *from, std::FILE *to) {
    char block[kBlock];
    for (;;) {
        // A short read ends the copy, and ferror tells end of file apart from a read error; e.g.
        // 1300 bytes are copied as 512, 512 and 276.
        const std::size_t read = std::fread(block, 1, sizeof block, from);
        if (std::fwrite(block, 1, read, to) != read)
            return false;
        if (read < sizeof block)
            return !std::ferror(from);
    }
}

} // namespace

ArchiveState &archive_state() {
    // One shared instance for the process, created on first use.
    static ArchiveState instance;
    return instance;
}

std::string archive_path_for(const std::string &moduleFileName, const std::string &tempFolder) {
    // The base name after the last separator has its last extension replaced, e.g.
    // "/opt/p/Plugin.fmx" with "/tmp/q" gives "/tmp/q/Plugin.jar"; the result is empty when there
    // is no separator or no dot.
    const auto slash = moduleFileName.rfind(platform::kPathSeparator);
    if (slash == std::string::npos)
        return {};
    std::string base = moduleFileName.substr(slash + 1);
    const auto dot = base.rfind('.');
    if (dot == std::string::npos)
        return {};
    base.replace(dot, std::string::npos, ".jar");
    return tempFolder + "/" + base;
}

bool write_attached_archive() {
    auto &state = archive_state();
    const std::uintptr_t instance = entry::state().instanceID;
    // A zero instance id means there is no module handle, so nothing is written.
    if (!instance)
        return false;
    const auto moduleName = platform::module_file_name(reinterpret_cast<platform::ModuleHandle>(instance));
    if (!moduleName) {
        vlog::log("writeAttachedJarFile: the plug-in's own file cannot be found\n");
        return false;
    }
    if (moduleName->size() > kMaxModuleFileName) {
        vlog::log("writeAttachedJarFile: the plug-in's path is too long (%zu bytes at most): %s\n", kMaxModuleFileName,
                  *moduleName);
        return false;
    }
    // Recorded before the archive is written, so it stays set even when a later step fails.
    state.moduleFileName = *moduleName;

    const auto temp = platform::temp_folder();
    if (!temp) {
        vlog::log("writeAttachedJarFile: no private temp folder can be used\n");
        return false;
    }
    if (const auto refused = platform::refused_temp_subfolder())
        vlog::log("writeAttachedJarFile: %s is not a private folder of ours; using %s instead\n", *refused, *temp);
    const std::string path = archive_path_for(*moduleName, *temp);
    if (path.empty())
        return false;
    if (path.size() > kMaxArchivePath) {
        vlog::log("writeAttachedJarFile: archive path too long: %s\n", path);
        return false;
    }
    state.archivePath = path;
    vlog::log("writeAttachedJarFile(): writing jar %s\n", path);

    platform::UniqueFile module(platform::open_file(*moduleName, "rb"));
    if (!module) {
        vlog::log("writeAttachedJarFile: failed to open %s\n", *moduleName);
        return false;
    }
    // The copy is written beside the archive and renamed over it, so that a
    // VM reading an earlier copy never sees a half-written file.
    const std::string temporary = temporary_name(path);
    platform::UniqueFile archive(platform::open_file(temporary, "wb"));
    if (!archive) {
        vlog::log("writeAttachedJarFile: failed to open %s\n", path);
        return false;
    }
    // The archive starts where the library image ends; when that offset cannot be found or
    // reached, the still-empty temporary file is removed.
    const auto start = platform::library_image_end(module.get());
    if (!start || std::fseek(module.get(), static_cast<long>(*start), SEEK_SET) != 0) {
        vlog::log("writeAttachedJarFile: fseek failed\n");
        std::remove(temporary.c_str());
        return false;
    }
    const bool copied = copy_rest(module.get(), archive.get());
    // release hands the FILE to fclose so UniqueFile does not close it again; fclose's result is
    // checked because buffered data is written at that point.
    const bool closed = std::fclose(archive.release()) == 0;
    // On any failure the temporary file is removed and state.written is left unchanged.
    if (!copied || !closed || std::rename(temporary.c_str(), path.c_str()) != 0) {
        vlog::log("writeAttachedJarFile: failed to write %s\n", path);
        std::remove(temporary.c_str());
        return false;
    }
    state.written = true;
    return true;
}

} // namespace vm
