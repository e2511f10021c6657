// Looks into every heap block as it is freed (or moved by realloc) and counts the blocks that still
// hold one of the watched byte strings: secrets that should have been wiped before their memory
// went back to the heap.
//
// Under AddressSanitizer and ThreadSanitizer the sanitizer's free hook does it; in a build without
// them the program replaces free and realloc (glibc). Either way it covers every library of the
// process, so a program that uses it should hold only the tests that need it.
#ifndef JURN_CARDLAYER_TESTS_FREEDMEMORYWATCH_H
#define JURN_CARDLAYER_TESTS_FREEDMEMORYWATCH_H

#include <string>
#include <vector>

namespace cardlayer_test {

class CFreedMemoryWatch {
public:
    // Watches from now on, until the object goes. One watch at a time.
    explicit CFreedMemoryWatch(const std::vector<std::string>& needles);
    ~CFreedMemoryWatch();
    CFreedMemoryWatch(const CFreedMemoryWatch&) = delete;
    CFreedMemoryWatch& operator=(const CFreedMemoryWatch&) = delete;

    // How many freed blocks held each needle so far, in the order given.
    std::vector<unsigned long> Counts() const;
    // The blocks freed while watching (shows that the watch sees the frees at all).
    unsigned long BlocksSeen() const;
};

}  // namespace cardlayer_test

#endif
