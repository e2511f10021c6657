// A memory stream that holds its own bytes, for the streams that a signature adds (appearance forms,
// a copy of the caller's picture). poppler's own owning memory stream is not exported.
#pragma once

#include "pdfsign/PopplerObjects.h"

#include <string>
#include <utility>

namespace Velna::pdfsign {

namespace detail {
// Constructed before the stream base, which points into the bytes.
struct HeldBytes {
    explicit HeldBytes(std::string bytes) : held(std::move(bytes)) {}
    std::string held;
};
}  // namespace detail

class HeldMemStream : private detail::HeldBytes, public BaseMemStream<const char> {
public:
    HeldMemStream(std::string bytes, Object&& dict)
        : HeldBytes(std::move(bytes)),
          BaseMemStream(held.data(), 0, static_cast<Goffset>(held.size()), std::move(dict)) {}
    BaseStream* copy() override { return new HeldMemStream(held, dict.copy()); }
};

}  // namespace Velna::pdfsign
