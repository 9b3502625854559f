/*
 * Finds where a loaded shared library sits in memory and blocks those addresses after it has gone.
 * The range must be taken while the library is loaded, because the linker no longer lists it after
 * the unload, and fenced only after that.
 */
#include "loadedlibrary.h"

#include <QFile>
#include <QFileInfo>

#include <dlfcn.h>
#include <link.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>

bool isMappedByTheLinker(const QString &path) {
    // RTLD_NOLOAD only looks; a handle it gives is one more reference to drop.
    void *handle = dlopen(QFile::encodeName(path).constData(), RTLD_LAZY | RTLD_NOLOAD);
    if (!handle)
        return false;
    dlclose(handle);
    return true;
}

namespace {

struct Search {
    QString canonicalPath;
    AddressRange range;
};

// Called by dl_iterate_phdr for one loaded object at a time; returning 1 ends the walk, 0 goes on.
// Canonical paths are compared so that a symbolic link still matches.
int findLibrary(dl_phdr_info *info, size_t, void *data) {
    auto *search = static_cast<Search *>(data);
    if (!info->dlpi_name ||
        QFileInfo(QFile::decodeName(info->dlpi_name)).canonicalFilePath() != search->canonicalPath)
        return 0;
    std::uintptr_t low = UINTPTR_MAX;
    std::uintptr_t high = 0;
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr) &segment = info->dlpi_phdr[i];
        if (segment.p_type != PT_LOAD)
            continue;
        low = std::min<std::uintptr_t>(low, info->dlpi_addr + segment.p_vaddr);
        high = std::max<std::uintptr_t>(high, info->dlpi_addr + segment.p_vaddr + segment.p_memsz);
    }
    if (high <= low)
        return 0;
    // mmap works in whole pages, so the range is widened to page borders: with 4096-byte pages,
    // 0x1234 to 0x5678 becomes 0x1000 to 0x6000.
    const std::uintptr_t page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    low &= ~(page - 1);
    high = (high + page - 1) & ~(page - 1);
    search->range.start = reinterpret_cast<void *>(low);
    search->range.length = high - low;
    return 1;
}

} // namespace

AddressRange addressRangeOf(const QString &path) {
    Search search{QFileInfo(path).canonicalFilePath(), {}};
    dl_iterate_phdr(&findLibrary, &search);
    return search.range;
}

bool fenceOff(const AddressRange &range) {
    if (!range.start || range.length == 0)
        return false;
    // NOREPLACE makes the call fail if anything is still mapped there. A kernel that does not know
    // the flag may choose another address, hence the comparison with the start.
    void *fence = mmap(range.start, range.length, PROT_NONE,
                       MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED_NOREPLACE, -1, 0);
    return fence == range.start;
}
