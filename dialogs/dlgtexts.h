// The dialogs' texts in English, Portuguese and French.
#pragma once

#include <cstdint>
#include <string>

namespace Velna::Dlg {

enum DlgLanguage { LANG_EN = 0, LANG_PT = 1, LANG_FR = 2 };

// Numbered as the texts were first catalogued; the numbers appear in the table tests.
enum DlgTextId {
    TXT_PIN = 1,
    TXT_UNKNOWN_PIN = 2,
    TXT_AUTH_PIN = 3,
    TXT_SIGN_PIN = 4,
    TXT_ENTER_PIN = 5,
    TXT_TO_AUTHENTICATE = 6,
    TXT_CAUTION = 7,
    TXT_LEGALLY_BINDING = 8,
    TXT_ENTER_PUK = 9,
    TXT_TO_UNBLOCK = 10,
    TXT_YOUR = 11,
    TXT_ENTER_YOUR = 12,
    TXT_UNBLOCK_NEEDS_PUK = 13,
    TXT_UNBLOCK_PIN_CODE = 14,
    TXT_PINPAD_ENTER_PIN = 15,
    TXT_PINPAD_ENTER_PUK = 16,
    TXT_PINPAD_CHANGE_STEPS = 17,
    TXT_PINPAD_UNBLOCK_CHANGE_STEPS = 18,
    TXT_PINPAD_NEW_PIN_STEPS = 19,
    TXT_PINPAD_CAN_BE_DISABLED = 20,
    TXT_BUTTON_OK = 21,
    TXT_BUTTON_CANCEL = 22,
    TXT_BUTTON_RETRY = 23,
    TXT_TITLE_VERIFY = 24,
    TXT_TITLE_RENEW = 25,
    TXT_TITLE_UNBLOCK = 26,
    TXT_CURRENT_PIN = 27,
    TXT_PUK = 28,
    TXT_NEW_PIN = 29,
    TXT_CONFIRM_NEW_PIN = 30,
    TXT_NEW_PINS_DIFFER = 31,
    TXT_NOTIFICATION = 32,
    TXT_BAD = 33,
    TXT_REMAINING_ATTEMPTS = 34,
    TXT_TRY_AGAIN_OR_CANCEL = 35,
    TXT_PIN_BLOCKED = 36,
    // The singular of TXT_REMAINING_ATTEMPTS (see RemainingAttempts).
    TXT_REMAINING_ATTEMPT = 37,
};

constexpr int kFirstTextId = TXT_PIN;
constexpr int kLastTextId = TXT_REMAINING_ATTEMPT;

// An unknown id or language gives the empty text.
const wchar_t* DlgText(DlgTextId id, DlgLanguage language);

// "remaining attempt(s)" in the form that agrees with the number in the language: the singular
// for 1 (and for 0 in French), the plural otherwise.
const wchar_t* RemainingAttempts(uint32_t triesLeft, DlgLanguage language);

}  // namespace Velna::Dlg
