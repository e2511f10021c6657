#pragma once
// Settings of the ISO command set that real cards answer differently. Set from the image's
// "behaviour" object, by a profile, or at run time through the reader's control socket.
#include <cstddef>
#include <cstdint>
#include <string>

namespace cardsim {

struct IsoBehaviour {
    // Largest number of bytes one READ BINARY returns.
    std::size_t readMax = 256;
    // READ BINARY asking for more than readMax: answer 6C <readMax> ("6C") or send readMax bytes
    // ("truncate").
    enum class LeTooLong { WrongLength, Truncate } readLeTooLong = LeTooLong::WrongLength;
    // READ BINARY asking for more than the rest of the file: send the rest with 90 00 ("ok"), with
    // 62 82 ("6282"), or answer 6C <rest> ("6C").
    enum class ShortEof { Ok, Warning, WrongLength } readShortEof = ShortEof::Ok;
    // Status query (VERIFY without data) of a blocked PIN: 63 C0 ("63C0") or 69 83 ("6983").
    std::uint16_t blockedPinStatus = 0x63C0;
    // SELECT with P2 00 or 04 returns the FCP ("fcp") or only the status word ("none").
    bool selectReturnsFcp = true;

    // Known names: read_max, read_le_too_long, read_short_eof, blocked_pin_status, select_fcp.
    // Returns false for an unknown name; throws std::invalid_argument for a bad value.
    bool set(const std::string& name, const std::string& value);
};

}  // namespace cardsim
