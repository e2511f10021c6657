/*
 * Applies one named setting, given as text, to the fields that steer the ISO command handlers.
 * Each name has its own accepted values, and a field is assigned only after its value has been
 * recognised, so a refused value leaves the earlier setting in place.
 */
#include "engine/iso_behaviour.h"

#include <stdexcept>

#include "engine/bytes.h"

namespace cardsim {

namespace {
[[noreturn]] void bad(const std::string& name, const std::string& value) {
    throw std::invalid_argument("bad value '" + value + "' for " + name);
}
}  // namespace

bool IsoBehaviour::set(const std::string& name, const std::string& value) {
    if (name == "read_max") {
        std::size_t pos = 0;
        unsigned long n = 0;
        try {
            n = std::stoul(value, &pos);
        } catch (const std::exception&) {
            bad(name, value);
        }
        // stoul stops at the first character that is no digit, so "16x" gives 16 with pos 2 and is
        // refused for its unread rest. A negative number wraps to a huge one and fails the upper
        // limit.
        if (pos != value.size() || n < 1 || n > 256)
            bad(name, value);
        readMax = n;
    } else if (name == "read_le_too_long") {
        if (value == "6C")
            readLeTooLong = LeTooLong::WrongLength;
        else if (value == "truncate")
            readLeTooLong = LeTooLong::Truncate;
        else
            bad(name, value);
    } else if (name == "read_short_eof") {
        if (value == "ok")
            readShortEof = ShortEof::Ok;
        else if (value == "6282")
            readShortEof = ShortEof::Warning;
        else if (value == "6C")
            readShortEof = ShortEof::WrongLength;
        else
            bad(name, value);
    } else if (name == "blocked_pin_status") {
        if (value == "63C0")
            blockedPinStatus = 0x63C0;
        else if (value == "6983")
            blockedPinStatus = 0x6983;
        else
            bad(name, value);
    } else if (name == "select_fcp") {
        if (value == "fcp" || value == "true")
            selectReturnsFcp = true;
        else if (value == "none" || value == "false")
            selectReturnsFcp = false;
        else
            bad(name, value);
    } else {
        // An unknown name is reported by the result and not by an exception, so the caller can
        // tell it from a bad value.
        return false;
    }
    return true;
}

}  // namespace cardsim
