// What a dialog window needs to be built, and what it answers. The same records travel to the
// helper program and back, so every text is already composed in the caller's language.
#pragma once

#include <cstdint>
#include <string>

#include "dialogs/dlgtexts.h"
#include "dialogs/pinbuffer.h"

namespace Velna::Dlg {

enum class DialogKind : uint8_t {
    AskPin = 1,      // one entry box
    AskPins = 2,     // current PIN or PUK, new PIN, confirmation
    BadPin = 3,      // wrong-PIN notice
    PinpadInfo = 4,  // PIN-pad prompt
};

// The dialog results that the windows set.
enum DialogResult : int32_t {
    RESULT_OK = 0,
    RESULT_CANCEL = 1,
    RESULT_RETRY = 2,
};

struct DialogRequest {
    DialogKind kind = DialogKind::AskPin;
    DlgLanguage language = LANG_EN;
    uint64_t parentWindow = 0;  // native window id, 0 for none
    int32_t operation = 0;      // PIN-pad prompt
    bool digitsOnly1 = false;   // first box (AskPin's only box)
    bool digitsOnly2 = false;   // new-PIN and confirmation boxes
    bool unblockMode = false;   // AskPins: the first box is the PUK
    bool noPuk = false;         // AskPins: no first box
    uint32_t triesLeft = 0;     // BadPin
    std::wstring title;
    std::wstring prompt;      // AskPin, AskPins
    std::wstring pinName;     // AskPin: the entry box label
    std::wstring firstLine;   // BadPin
    std::wstring secondLine;  // BadPin
    std::wstring nameLine;    // PinpadInfo
    std::wstring message;     // PinpadInfo
};

struct DialogAnswer {
    enum class Outcome : uint8_t {
        Ended,     // the window ran and set its result
        NoWindow,  // no window could be shown (no display, no helper)
        Failed,    // something broke inside
    };
    Outcome outcome = Outcome::NoWindow;
    int32_t result = RESULT_CANCEL;
    PinBuffer pin1;  // AskPin: the PIN; AskPins: current PIN or PUK
    PinBuffer pin2;  // AskPins: the new PIN

    static DialogAnswer NoWindow() { return DialogAnswer(); }
    static DialogAnswer Failure() {
        DialogAnswer answer;
        answer.outcome = Outcome::Failed;
        return answer;
    }
};

}  // namespace Velna::Dlg
