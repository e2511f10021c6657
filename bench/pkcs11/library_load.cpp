// Loads shared libraries as a host loads a PKCS#11 module (dlopen with RTLD_NOW | RTLD_LOCAL), one
// after the other, and prints the loader's time for all of them in milliseconds and the number of
// objects that the loads added to the process, on one line. One run per process: a second dlopen of
// the same library costs nothing.
//
//   jurn-bench-library-load LIBRARY...
#include <chrono>
#include <cstdio>
#include <dlfcn.h>
#include <link.h>

namespace {

int LoadedObjects() {
    int count = 0;
    dl_iterate_phdr(
        [](dl_phdr_info*, size_t, void* data) {
            ++*static_cast<int*>(data);
            return 0;
        },
        &count);
    return count;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s LIBRARY...\n", argv[0]);
        return 2;
    }
    const int before = LoadedObjects();
    const auto start = std::chrono::steady_clock::now();
    for (int i = 1; i < argc; ++i) {
        if (dlopen(argv[i], RTLD_NOW | RTLD_LOCAL) == nullptr) {
            std::fprintf(stderr, "%s\n", dlerror());
            return 1;
        }
    }
    const auto end = std::chrono::steady_clock::now();
    std::printf("%.2f %d\n", std::chrono::duration<double, std::milli>(end - start).count(), LoadedObjects() - before);
    return 0;
}
