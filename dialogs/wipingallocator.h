// An allocator that wipes memory before giving it back, for containers that may hold a PIN.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "dialogs/pinbuffer.h"

namespace Velna::Dlg {

template <class T>
struct WipingAllocator {
    using value_type = T;

    WipingAllocator() = default;
    template <class U>
    WipingAllocator(const WipingAllocator<U>&) noexcept {}

    T* allocate(size_t count) { return std::allocator<T>().allocate(count); }
    void deallocate(T* data, size_t count) noexcept {
        WipeMemory(data, count * sizeof(T));
        std::allocator<T>().deallocate(data, count);
    }

    template <class U>
    bool operator==(const WipingAllocator<U>&) const noexcept {
        return true;
    }
    template <class U>
    bool operator!=(const WipingAllocator<U>&) const noexcept {
        return false;
    }
};

// Bytes that may carry a PIN: wiped when the vector grows or goes.
using SecureBytes = std::vector<uint8_t, WipingAllocator<uint8_t>>;

}  // namespace Velna::Dlg
