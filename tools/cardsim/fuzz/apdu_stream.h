#pragma once
// Fuzzer input as a run of APDUs, each preceded by its length byte (the last one cut at the end of
// the input), sent to a card; every answer must be a status word with at most 256 data bytes.
#include <cstddef>
#include <cstdint>

#include "engine/card.h"

namespace cardsim {

inline void sendApduStream(Card& card, const std::uint8_t* data, std::size_t size) {
    for (std::size_t at = 0; at < size;) {
        const std::size_t length = data[at++];
        const std::size_t take = length < size - at ? length : size - at;
        Bytes answer = card.transmit(Bytes(data + at, data + at + take));
        if (answer.size() < 2 || answer.size() > 258)
            __builtin_trap();
        at += take;
    }
}

}  // namespace cardsim
