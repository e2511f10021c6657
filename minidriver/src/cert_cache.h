#pragma once
// The certificate cache on disk: one file per card and certificate file, named by the card's
// serial number and the file identifier, holding the file's bytes exactly as the card gave them.
// The folder is the user's own (0700) and the files are 0600, opened without following links.
//
// A cached copy is trusted only when it still matches the card: it is named by the serial number
// read from this card, it holds one well-formed certificate (then only zero padding), and it
// begins with the same bytes as the card's file. Anything else is read from the card again and
// the copy replaced.
#include <cstdint>
#include <string>
#include <vector>

#include "minidriver/card_module.h"

namespace mdrv {

class CertCache {
public:
    CertCache(md::CARD_DATA* cardData, std::uint8_t fileId);
    // False in processes that keep no cache, without a cache folder or when the card's serial
    // number cannot be read.
    bool usable() const { return !path_.empty(); }
    const std::string& path() const { return path_; }

    // The cached bytes (at most 3000); false on a miss.
    bool read(std::vector<std::uint8_t>& bytes) const;
    // Whether a cached copy may stand for the card's file, whose first bytes are given.
    bool matchesCard(const std::vector<std::uint8_t>& cached, const std::uint8_t* cardStart,
                     std::size_t cardStartLength) const;
    // Replaces the cached copy (a file written aside and renamed over the old one).
    void write(const std::uint8_t* data, std::size_t length) const;

private:
    std::string path_;
};

// True when the bytes hold one DER certificate followed by nothing but zero bytes.
bool isPaddedCertificate(const std::uint8_t* data, std::size_t length);

}  // namespace mdrv
