// The enums of the card layer's interface: what the application layer, the PKCS#11 module and the
// card classes pass to and get back from readers and cards.
#ifndef JURN_CARDLAYER_CARDLAYERCONST_H
#define JURN_CARDLAYER_CARDLAYERCONST_H

namespace Velna {

// The card readers the card layer looks at: the first eight names that the PC/SC service lists.
const unsigned long MAX_READERS = 8;

// "Up to the end of the file" as the length of a file read.
const unsigned long FULL_FILE_LENGTH = 0xFFFFFFFF;

enum tCardType {
    CARD_VOB = 0,  // national identity card
    CARD_KAL = 1,  // residence permit
    CARD_UNKNOWN = 2,
};

enum tCardStatus {
    CARD_INSERTED = 0,
    CARD_NOT_PRESENT = 1,
    CARD_STILL_PRESENT = 2,
    CARD_REMOVED = 3,
    CARD_OTHER = 4,  // the card was removed and another card (or the same one again) is now connected
};

enum tDisconnectMode {
    DISCONNECT_LEAVE_CARD = 0,
    DISCONNECT_RESET_CARD = 1,  // any other value leaves the card
};

enum tPinOperation {
    PIN_OP_VERIFY = 0,
    PIN_OP_CHANGE = 1,
    PIN_OP_UNBLOCK = 2,         // unblock with the PUK, asked when missing
    PIN_OP_UNBLOCK_NO_PUK = 3,  // unblock with the PUK that the caller gives
};

enum PinUsage {
    PIN_USG_UNKNOWN = 0,
    PIN_USG_AUTH = 1,
    PIN_USG_SIGN = 2,
    PIN_USG_GENERIC = 3,
};

// Signature algorithm flags (tSignAlgo): what a card signs by itself.
typedef unsigned long tSignAlgo;
const tSignAlgo SIGN_RSA_RAW = 0x01;       // raw RSA over a full-length block
const tSignAlgo SIGN_RSA_PKCS = 0x02;      // PKCS#1 v1.5 over a DigestInfo the caller gives
const tSignAlgo SIGN_MD5_RSA_PKCS = 0x04;  // each of these: the input is a hash of that algorithm
const tSignAlgo SIGN_SHA1_RSA_PKCS = 0x08;
const tSignAlgo SIGN_SHA256_RSA_PKCS = 0x10;
const tSignAlgo SIGN_SHA384_RSA_PKCS = 0x20;
const tSignAlgo SIGN_SHA512_RSA_PKCS = 0x40;
const tSignAlgo SIGN_RIPEMD160_RSA_PKCS = 0x80;

// Unblock flags (unblockFlags).
const unsigned long UNLOCK_FLAG_SAME_PIN = 0;           // unblock, keep the PIN
const unsigned long UNLOCK_FLAG_NEW_PIN = 0x1;          // set a new PIN while unblocking
const unsigned long UNLOCK_FLAG_PUK_MERGE = 0x2;        // the PUK is asked and merged with the part given
const unsigned long UNLOCK_FLAG_NEW_PIN_NO_ASKPIN = 5;  // new PIN given by the caller, no dialog for it

}  // namespace Velna

#endif
