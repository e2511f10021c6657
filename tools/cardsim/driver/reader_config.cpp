/*
 * Turns a DEVICENAME string into a ReaderConfig and maps PIN-pad kinds to names and back through
 * one table. The string is split at colons: the socket path comes first, then options in any
 * order. Bad input throws, so a reader is never set up from a half-understood line.
 */
#include "driver/reader_config.h"

#include <stdexcept>

namespace cardsim {

namespace {
struct KindName {
    PinpadKind kind;
    const char* name;
};
constexpr KindName kKinds[] = {
    {PinpadKind::None, "none"},
    {PinpadKind::Direct, "direct"},
    {PinpadKind::StartFinish, "startfinish"},
    {PinpadKind::Malformed, "malformed"},
    {PinpadKind::UnknownTag, "unknowntag"},
    {PinpadKind::GemPc, "gempc"},
    {PinpadKind::Acr83, "acr83"},
};
}  // namespace

// pcscd's reader.conf takes no commas or blanks in a value.
constexpr char kSeparator = ':';

PinpadKind parsePinpadKind(const std::string& name) {
    for (const auto& k : kKinds)
        if (name == k.name)
            return k.kind;
    throw std::invalid_argument("unknown PIN-pad kind '" + name + "'");
}

// A kind without a table entry is reported as "none".
const char* pinpadKindName(PinpadKind kind) {
    for (const auto& k : kKinds)
        if (kind == k.kind)
            return k.name;
    return "none";
}

ReaderConfig parseDeviceName(const std::string& deviceName) {
    ReaderConfig config;
    std::size_t comma = deviceName.find(kSeparator);
    config.controlPath = deviceName.substr(0, comma);
    if (config.controlPath.empty() || config.controlPath.front() != '/')
        throw std::invalid_argument("DEVICENAME starts with the absolute path of the control socket");
    // `comma` is the separator before the current option. In "/run/a:pinpad=direct" it is 6 and
    // the option runs to the end. A repeated option overrides the earlier one, and a trailing
    // colon leaves an empty option, which is refused.
    while (comma != std::string::npos) {
        std::size_t next = deviceName.find(kSeparator, comma + 1);
        std::string option =
            deviceName.substr(comma + 1, next == std::string::npos ? std::string::npos : next - comma - 1);
        if (option.rfind("pinpad=", 0) == 0) {
            config.pinpad = parsePinpadKind(option.substr(7));
        } else if (option.rfind("card=", 0) == 0) {
            config.cardImage = option.substr(5);
            if (config.cardImage.empty() || config.cardImage.front() != '/')
                throw std::invalid_argument("card= names the absolute path of a card image");
        } else {
            throw std::invalid_argument("unknown DEVICENAME option '" + option + "'");
        }
        comma = next;
    }
    return config;
}

}  // namespace cardsim
