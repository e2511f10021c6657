#pragma once
// What a reader.conf DEVICENAME tells the driver about one simulated reader:
// "<control socket path>[:pinpad=<kind>][:card=<card image path>]".
#include <string>

namespace cardsim {

enum class PinpadKind {
    None,         // no PIN pad: the feature request answers an empty list
    Direct,       // VERIFY_PIN_DIRECT and MODIFY_PIN_DIRECT
    StartFinish,  // VERIFY/MODIFY_PIN_START and _FINISH only
    Malformed,    // a feature list whose length is no multiple of 6
    UnknownTag,   // the direct features plus an entry with a tag no one knows
    GemPc,        // direct features on the GemPC vendor codes, plus its display-text code
    Acr83,        // direct features on the ACR83U vendor codes
};

struct ReaderConfig {
    std::string controlPath;
    PinpadKind pinpad = PinpadKind::None;
    // A card already in the reader when pcscd opens it (a reader plugged in with its card), or
    // empty.
    std::string cardImage;
};

// Throws std::invalid_argument for an empty path, an unknown option or a card image path that is
// not absolute.
ReaderConfig parseDeviceName(const std::string& deviceName);
PinpadKind parsePinpadKind(const std::string& name);
const char* pinpadKindName(PinpadKind kind);

}  // namespace cardsim
