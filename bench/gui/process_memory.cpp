/*
 * Works out how much of the process's resident memory belongs to a chosen set of loaded files.
 * LoadedObjects takes a snapshot of the loader's list, GlDriverLibraries follows the needed names
 * from the driver's entry libraries and drops what the caller had before, and ResidentMiB sums the
 * kernel's figures for the paths left. Real paths join these steps, because the kernel lists
 * mappings by resolved file name. The earlier set must be taken before the driver loads, or the
 * driver's own files are subtracted too.
 */
#include "process_memory.h"

#include <link.h>
#include <sys/resource.h>

#include <climits>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <vector>

namespace benchmemory {

namespace {

struct LoadedObject {
    std::string name;                 // the file name the loader opened (for a needed library, its soname)
    std::string path;                 // the real path
    std::vector<std::string> needed;  // DT_NEEDED names
};

// Without a slash, rfind gives npos, and npos + 1 wraps to 0, so the whole string comes back.
std::string BaseName(const std::string& path) { return path.substr(path.rfind('/') + 1); }

// Falls back to the path as given when it cannot be resolved, for instance because the file was
// removed after loading.
std::string RealPath(const char* path) {
    char resolved[PATH_MAX];
    return realpath(path, resolved) != nullptr ? std::string(resolved) : std::string(path);
}

// The names an object needs, from its dynamic section in memory. The loader has relocated the
// section's string table address already, except where the section is read-only.
std::vector<std::string> NeededNames(const dl_phdr_info& info) {
    std::vector<std::string> names;
    for (int i = 0; i < info.dlpi_phnum; i++) {
        if (info.dlpi_phdr[i].p_type != PT_DYNAMIC)
            continue;
        const auto* dynamic = reinterpret_cast<const ElfW(Dyn)*>(info.dlpi_addr + info.dlpi_phdr[i].p_vaddr);
        ElfW(Addr) strings = 0;
        // Two passes: a DT_NEEDED entry holds only an offset into the string table, and DT_STRTAB
        // may come after it.
        for (const ElfW(Dyn)* entry = dynamic; entry->d_tag != DT_NULL; entry++) {
            if (entry->d_tag == DT_STRTAB)
                strings = entry->d_un.d_ptr;
        }
        if (strings == 0)
            return names;
        // An address below the load base is still relative to it: with base 0x7f0000000000, 0x500
        // becomes 0x7f0000000500, while a relocated address already lies above the base and stays.
        if (strings < info.dlpi_addr)
            strings += info.dlpi_addr;
        for (const ElfW(Dyn)* entry = dynamic; entry->d_tag != DT_NULL; entry++) {
            if (entry->d_tag == DT_NEEDED)
                names.emplace_back(reinterpret_cast<const char*>(strings + entry->d_un.d_val));
        }
    }
    return names;
}

std::vector<LoadedObject> LoadedObjects() {
    std::vector<LoadedObject> objects;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) {
            // The program itself has no name here, the vDSO no file.
            if (info->dlpi_name != nullptr && info->dlpi_name[0] == '/')
                static_cast<std::vector<LoadedObject>*>(data)->push_back(
                    {BaseName(info->dlpi_name), RealPath(info->dlpi_name), NeededNames(*info)});
            // Any other value would end the iteration at this object.
            return 0;
        },
        &objects);
    return objects;
}

// The libraries with which the windowing library's OpenGL dispatch reaches the driver.
bool IsGlDriverRoot(const std::string& path) {
    const std::string name = BaseName(path);
    return path.find("/dri/") != std::string::npos || name.rfind("libGLX_", 0) == 0 || name.rfind("libEGL_", 0) == 0;
}

}  // namespace

std::set<std::string> LoadedLibraries() {
    std::set<std::string> paths;
    for (const LoadedObject& object : LoadedObjects())
        paths.insert(object.path);
    return paths;
}

std::set<std::string> GlDriverLibraries(const std::set<std::string>& before) {
    const std::vector<LoadedObject> objects = LoadedObjects();
    // The pointers here and in pending refer to elements of objects, which must therefore not
    // change while they are in use.
    std::map<std::string, const LoadedObject*> byName;
    for (const LoadedObject& object : objects)
        byName[object.name] = &object;
    std::vector<const LoadedObject*> pending;
    for (const LoadedObject& object : objects) {
        if (IsGlDriverRoot(object.path))
            pending.push_back(&object);
    }
    std::set<std::string> reached;
    while (!pending.empty()) {
        const LoadedObject* object = pending.back();
        pending.pop_back();
        // A path already reached is not expanded again, so shared dependencies are walked once and
        // cycles end.
        if (!reached.insert(object->path).second)
            continue;
        for (const std::string& name : object->needed) {
            const auto found = byName.find(name);
            if (found != byName.end())
                pending.push_back(found->second);
        }
    }
    std::set<std::string> driver;
    for (const std::string& path : reached) {
        if (before.count(path) == 0)
            driver.insert(path);
    }
    return driver;
}

double ResidentMiB(const std::set<std::string>& paths) {
    std::ifstream smaps("/proc/self/smaps");
    std::string line;
    bool counting = false;
    long kib = 0;
    while (std::getline(smaps, line)) {
        // A mapping's header: "start-end perms offset dev inode [path]"; its fields follow as "Name: value kB".
        const std::size_t colon = line.find(':');
        const std::size_t space = line.find(' ');
        // A header has a space before its first colon, as in "7f00-7f10 r-xp 0 08:01 42
        // /lib/x.so"; in a field such as "Rss: 12 kB" the colon comes first.
        if (space != std::string::npos && (colon == std::string::npos || colon > space)) {
            std::istringstream fields(line);
            std::string range, perms, offset, device, inode, path;
            fields >> range >> perms >> offset >> device >> inode >> path;
            // Holds until the next header. A library has several mappings, and each matching one
            // adds its Rss; anonymous mappings have no path and are left out.
            counting = !path.empty() && paths.count(path) != 0;
        } else if (counting && line.rfind("Rss:", 0) == 0) {
            kib += std::strtol(line.c_str() + 4, nullptr, 10);
        }
    }
    return kib / 1024.0;
}

double PeakResidentMiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // Linux reports ru_maxrss in KiB.
    return usage.ru_maxrss / 1024.0;
}

}  // namespace benchmemory
