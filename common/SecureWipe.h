// Overwriting secrets (PINs, PUKs, keys and the commands that carry them) before their memory is
// given back or reused, in a way the optimiser may not drop.
#ifndef JURN_COMMON_SECUREWIPE_H
#define JURN_COMMON_SECUREWIPE_H

#include <cstddef>
#include <string>
#include <string.h>  // explicit_bzero

namespace Velna {

inline void WipeMemory(void* data, size_t size) noexcept {
    if (data != nullptr && size > 0)
        explicit_bzero(data, size);
}

// The whole buffer of a string, the part beyond its length included (it may hold an earlier,
// longer value); the string is left empty.
template <class Char>
void WipeText(std::basic_string<Char>& text) noexcept {
    text.resize(text.capacity());
    WipeMemory(&text[0], text.size() * sizeof(Char));
    text.clear();
}

}  // namespace Velna

#endif
