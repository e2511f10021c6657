// The card status words the card classes act on by name, and what a PIN status word tells about the
// tries left. Every other status word goes through CPCSC::SW12ToErr.
#ifndef JURN_CARDLAYER_STATUSWORDS_H
#define JURN_CARDLAYER_STATUSWORDS_H

namespace Velna {

const unsigned long SW_OK = 0x9000;
const unsigned long SW_NEW_PINS_DIFFER = 0x6402;  // PIN pad: the new PIN and its confirmation differ
const unsigned long SW_NOT_AUTHENTICATED = 0x6982;
const unsigned long SW_PIN_BLOCKED = 0x6983;
const unsigned long SW_REFERENCE_UNUSABLE = 0x6984;
const unsigned long SW_FILE_NOT_FOUND = 0x6A82;
const unsigned long SW_WRONG_P1P2 = 0x6A86;
const unsigned long SW_WRONG_OFFSET = 0x6B00;
const unsigned long SW_PINPAD_REFUSED = 0x6B80;  // the PIN-pad reader refused the structure
const unsigned long SW_TRIES_LEFT = 0x63C0;      // 63 Cx: x tries left
const unsigned long SW_TRIES_LEFT_MASK = 0xFFF0;
// First bytes alone: 90 xx, and 61 xx (the answer waits in the card, GET RESPONSE fetches it).
const unsigned char SW1_OK = 0x90;
const unsigned char SW1_RESPONSE_WAITING = 0x61;

// The tries left that a refused PIN's status word tells: x for 63 Cx, 0 for a blocked (69 83) or
// unusable (69 84) reference. False for any other status word.
inline bool TriesLeftOf(unsigned long ulSW12, unsigned long& ulTries) {
    if ((ulSW12 & SW_TRIES_LEFT_MASK) == SW_TRIES_LEFT) {
        ulTries = ulSW12 & ~SW_TRIES_LEFT_MASK;
        return true;
    }
    if (ulSW12 == SW_PIN_BLOCKED || ulSW12 == SW_REFERENCE_UNUSABLE) {
        ulTries = 0;
        return true;
    }
    return false;
}

}  // namespace Velna

#endif
