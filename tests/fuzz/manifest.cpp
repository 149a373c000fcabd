// Fuzzes the manifest reader: the input as manifest text, and the input as
// an archive from which the manifest is read. The archive goes through the
// reader's own path (an archive file by name): an in-memory file, rewritten
// for each input, named through /proc/self/fd.
#include "vm/manifest.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <sys/mman.h>
#include <unistd.h>

namespace {

// The parsed texts keep to the reader's work areas.
void check(const vm::ManifestTexts &texts) {
    for (const auto *text : {&texts.name, &texts.options, &texts.help, &texts.version})
        if (*text && (*text)->size() > vm::kMaxValueUnits)
            std::abort();
}

vm::ManifestTexts parse(std::string_view text) {
    return vm::parse_manifest(text, [](const std::string &key) {
        if (key.size() > vm::kMaxKeyUnits * 3) // UTF-8 of at most kMaxKeyUnits units
            std::abort();
    });
}

// The in-memory file and the name the reader opens it by.
struct ArchiveFile {
    int fd;
    std::string path;
};

const ArchiveFile &archive() {
    static const ArchiveFile file = [] {
        const int fd = ::memfd_create("manifest-fuzz.zip", 0);
        if (fd < 0) {
            std::perror("memfd_create");
            std::abort();
        }
        return ArchiveFile{fd, "/proc/self/fd/" + std::to_string(fd)};
    }();
    return file;
}

void write_archive(const std::uint8_t *data, std::size_t size) {
    const int fd = archive().fd;
    if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, data, size, 0) != static_cast<ssize_t>(size)) {
        std::perror("writing the archive");
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    check(parse(std::string_view(reinterpret_cast<const char *>(data), size)));

    write_archive(data, size);
    const std::string text = vm::read_manifest_text(archive().path);
    if (text.size() > vm::kManifestBytes)
        std::abort();
    check(parse(text));
    return 0;
}
