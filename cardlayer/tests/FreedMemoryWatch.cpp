/*
 * Scans each heap block for the watched strings just before it is released, while a watch is
 * armed. Depending on the build, the block comes from a sanitizer hook or from the replaced free,
 * and both hand it to Inspect. The allocator knows no watch object, so needles and counters are
 * globals and only one watch can run at a time. The constructor fills them and then arms the
 * watch; the destructor only disarms it.
 */
#include "FreedMemoryWatch.h"

#include <atomic>
#include <cstddef>
#include <cstring>
#include <stdexcept>

#include <malloc.h>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define JURN_WATCH_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
// Nested rather than joined with the line above, because a preprocessor without __has_feature
// could not parse the call.
#define JURN_WATCH_SANITIZER 1
#endif
#endif

namespace cardlayer_test {

namespace {

const size_t MAX_NEEDLES = 16;

// Written before the watch is armed and read-only while it is: the hook runs on every thread.
std::string g_needles[MAX_NEEDLES];
size_t g_needleCount = 0;
std::atomic<bool> g_armed{false};
std::atomic<unsigned long> g_counts[MAX_NEEDLES];
std::atomic<unsigned long> g_blocks{0};

// Called with the block still allocated and its bytes intact.
void Inspect(const volatile void* block, size_t size) {
    // This acquire load pairs with the release store in the constructor: a thread that sees the
    // watch armed also sees the finished needles. Nothing below may free memory, or free would
    // call itself through Inspect.
    if (block == nullptr || !g_armed.load(std::memory_order_acquire))
        return;
    g_blocks.fetch_add(1, std::memory_order_relaxed);
    const void* bytes = const_cast<const void*>(block);
    for (size_t i = 0; i < g_needleCount; i++) {
        const std::string& needle = g_needles[i];
        // A block counts once for a needle however often it holds it; an empty needle would be
        // found in every block.
        if (memmem(bytes, size, needle.data(), needle.size()) != nullptr)
            g_counts[i].fetch_add(1, std::memory_order_relaxed);
    }
}

}  // namespace

}  // namespace cardlayer_test

#ifdef JURN_WATCH_SANITIZER

extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*, size_t),
                                                         void (*free_hook)(const volatile void*));
extern "C" size_t __sanitizer_get_allocated_size(const volatile void* p);

namespace cardlayer_test {
namespace {

void OnMalloc(const volatile void*, size_t) {}
void OnFree(const volatile void* block) {
    if (g_armed.load(std::memory_order_acquire))
        Inspect(block, __sanitizer_get_allocated_size(block));
}

bool InstallHooks() {
    // The static installs the hooks once per process; a second installation would run OnFree twice
    // for a block and double the counts.
    static const bool installed = __sanitizer_install_malloc_and_free_hooks(OnMalloc, OnFree) != 0;
    return installed;
}

}  // namespace
}  // namespace cardlayer_test

#else

extern "C" void* __libc_malloc(size_t size);
extern "C" void __libc_free(void* block);

// The program's own free and realloc: realloc is malloc, copy and free, so that a moved block is
// inspected as well.
extern "C" void free(void* block) {
    if (block == nullptr)
        return;
    // The usable size can exceed the size asked for, so the scan also covers the slack at the
    // block's end.
    cardlayer_test::Inspect(block, malloc_usable_size(block));
    __libc_free(block);
}

extern "C" void* realloc(void* block, size_t size) {
    if (block == nullptr)
        return __libc_malloc(size);
    if (size == 0) {
        free(block);
        return nullptr;
    }
    void* moved = __libc_malloc(size);
    // On failure the old block is neither freed nor changed, as realloc's callers expect.
    if (moved == nullptr)
        return nullptr;
    const size_t old = malloc_usable_size(block);
    std::memcpy(moved, block, old < size ? old : size);
    free(block);
    return moved;
}

namespace cardlayer_test {
namespace {
bool InstallHooks() { return true; }
}  // namespace
}  // namespace cardlayer_test

#endif

namespace cardlayer_test {

CFreedMemoryWatch::CFreedMemoryWatch(const std::vector<std::string>& needles) {
    if (!InstallHooks())
        throw std::runtime_error("the allocator's free hook could not be installed");
    // Both checks come before any global is written, so a refused second watch leaves the running
    // one and its counts intact.
    if (needles.size() > MAX_NEEDLES || g_armed.load())
        throw std::logic_error("too many needles, or a watch already running");
    g_needleCount = needles.size();
    for (size_t i = 0; i < needles.size(); i++) {
        g_needles[i] = needles[i];
        g_counts[i] = 0;
    }
    g_blocks = 0;
    g_armed.store(true, std::memory_order_release);
}

CFreedMemoryWatch::~CFreedMemoryWatch() { g_armed.store(false, std::memory_order_release); }

std::vector<unsigned long> CFreedMemoryWatch::Counts() const {
    std::vector<unsigned long> counts;
    for (size_t i = 0; i < g_needleCount; i++)
        counts.push_back(g_counts[i].load());
    return counts;
}

unsigned long CFreedMemoryWatch::BlocksSeen() const { return g_blocks.load(); }

}  // namespace cardlayer_test
