#pragma once
// A card image: everything a simulated card is built from (ATR, protocols, files with their access
// conditions, PIN objects, keys, behaviour settings). Stored as JSON (format "jurn-cardsim-image/1",
// described in tools/cardsim/README.md) so that a generator in any language can write one.
#include <cstdint>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/apdu.h"
#include "engine/bytes.h"

namespace cardsim {

// Who may do an operation on a file: everybody, nobody, or whoever verified one of the listed PINs.
struct AccessRule {
    enum class Kind { Always, Never, Pin };
    Kind kind = Kind::Always;
    std::vector<std::uint8_t> pins;  // PIN references, any one of them suffices

    // "always", "never" or "pin:81" / "pin:81,82". Throws std::invalid_argument.
    static AccessRule parse(const std::string& text);
    std::string str() const;
};

struct FileSpec {
    std::vector<std::uint16_t> path;  // file identifiers from the MF, the MF (3F00) included
    bool isDf = false;
    Bytes aid;             // DF name; empty for none
    Bytes data;            // EF contents; padded with zero bytes up to `size`
    std::size_t size = 0;  // EF size; at least the data length
    AccessRule read;
    AccessRule update{AccessRule::Kind::Never, {}};
    std::optional<std::uint8_t> sfi;  // short EF identifier (1..30)
};

enum class PinEncoding { Ascii, Bcd, Format2 };

struct PinSpec {
    std::uint8_t ref = 0;
    std::string label;
    std::string value;  // the digits
    PinEncoding encoding = PinEncoding::Ascii;
    std::uint8_t pad = 0xFF;
    std::size_t storedLength = 8;  // bytes of the PIN block in VERIFY data
    std::size_t minLength = 4;
    std::size_t maxLength = 8;
    unsigned maxTries = 3;
    unsigned triesLeft = 3;
    std::optional<std::uint8_t> puk;  // reference of the PIN object that unblocks this one
};

struct KeySpec {
    std::uint8_t ref = 0;
    std::string algorithm;                          // e.g. "rsa"
    Bytes privateKey;                               // PKCS#8 DER
    std::vector<std::uint8_t> pins;                 // PINs that open the key, any one suffices; empty: free
    std::map<std::string, std::string> attributes;  // anything a profile wants to keep with the key
};

struct CardImage {
    std::string profile = "iso";
    std::string label;
    Bytes atr;
    std::vector<Protocol> protocols{Protocol::T0};
    std::map<std::string, std::string> behaviour;  // engine settings (IsoBehaviour::set)
    std::map<std::string, std::string> options;    // profile settings (Profile::setOption)
    std::vector<FileSpec> files;                   // parents before children
    std::vector<PinSpec> pins;
    std::vector<KeySpec> keys;

    // Throw ImageError with a message that names the offending entry.
    static CardImage fromJson(const std::string& json);
    static CardImage load(const std::string& path);
    std::string toJson() const;
};

struct ImageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

}  // namespace cardsim
