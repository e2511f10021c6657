#pragma once
// A PIN (or PUK, or activation code) on the card: its value, how it is encoded in command data,
// and its tries counter.
#include <cstdint>
#include <optional>
#include <string>

#include "engine/card_image.h"

namespace cardsim {

class PinObject {
public:
    explicit PinObject(PinSpec spec);

    std::uint8_t ref() const { return spec_.ref; }
    const PinSpec& spec() const { return spec_; }
    unsigned triesLeft() const { return spec_.triesLeft; }
    bool blocked() const { return spec_.triesLeft == 0; }

    // The PIN block a host sends for `digits`, as this object encodes it.
    Bytes encode(const std::string& digits) const;
    // The digits of a block, or nullopt when the block is not a well-formed block of this object
    // (wrong length, non-digits, length outside min..max, bad padding).
    std::optional<std::string> decode(const Bytes& block) const;

    // Compares a presented block; a match resets the counter, a mismatch uses up one try.
    // The caller checks blocked() first.
    bool check(const Bytes& block);
    void setValue(const std::string& digits);  // also resets the counter
    void resetCounter() { spec_.triesLeft = spec_.maxTries; }

private:
    PinSpec spec_;
};

}  // namespace cardsim
