#include "common/ProcessFork.h"

#include <pthread.h>

namespace Velna {

namespace {

std::atomic<unsigned long> g_generation{0};

// Runs in the child, alone: a lock-free increment is all it does.
void CountFork() { g_generation.fetch_add(1, std::memory_order_relaxed); }

}  // namespace

unsigned long ForkGeneration() {
    static const bool registered = pthread_atfork(nullptr, nullptr, CountFork) == 0;
    (void)registered;
    return g_generation.load(std::memory_order_relaxed);
}

namespace {
// Registered when the library loads, before any state exists that a child would need to tell apart.
[[maybe_unused]] const unsigned long g_registeredAtLoad = ForkGeneration();
}  // namespace

}  // namespace Velna
