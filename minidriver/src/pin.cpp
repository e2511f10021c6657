// PIN entry: the PIN the caller gives is sent to the card; on a reader with a PIN pad the user
// types it on the keypad while a window says so. Copies of a PIN are wiped after use and never
// logged.
#include <openssl/crypto.h>

#include <chrono>
#include <cstring>
#include <string>
#include <string_view>
#include <thread>

#include "api.h"
#include "card_commands.h"
#include "pcsc_io.h"
#include "pinpad_window.h"

using namespace md;
using namespace mdrv;

namespace mdrv {
namespace {

// These bounds also protect the copy into the command: a 5-byte header and at most 8 digits fill
// its 13 bytes exactly.
constexpr std::size_t kPinMin = 4;
constexpr std::size_t kPinMax = 8;

// A buffer that may hold PIN digits: wiped before it goes.
template <std::size_t N>
struct WipedBuffer {
    // Starts as all FF, so the bytes a short PIN leaves unwritten are already the padding the card
    // gets.
    std::uint8_t bytes[N];
    WipedBuffer() { std::memset(bytes, 0xFF, N); }
    ~WipedBuffer() { OPENSSL_cleanse(bytes, N); }
    WipedBuffer(const WipedBuffer&) = delete;
    WipedBuffer& operator=(const WipedBuffer&) = delete;
};

// Judges the answer to a PIN verification (typed or sent).
DWORD judgeVerify(const char* tag, std::uint8_t sw1, std::uint8_t sw2, int pinIndex, PDWORD triesLeft) {
    // The low four bits of the second byte are the count: 63 C2 means a wrong PIN with 2 tries
    // left.
    if (sw1 == 0x63 && (sw2 & 0xF0) == 0xC0) {
        if (triesLeft)
            *triesLeft = sw2 & 0x0F;
        return SCARD_W_WRONG_CHV;
    }
    if (sw1 == 0x69 && (sw2 == 0x83 || sw2 == 0x84)) {
        logTrace(LOG_ERROR, tag, "PIN with ID %d is blocked, watch out!!", pinIndex);
        if (triesLeft)
            *triesLeft = 0;
        return SCARD_W_CHV_BLOCKED;
    }
    // Any other status word is reported as a wrong PIN too, but the caller's count stays untouched
    // because the card named none.
    return SCARD_W_WRONG_CHV;
}

// Sends the caller's PIN in a VERIFY command and turns the status word into a result. `pinIndex`
// is 0 or 1 and selects card reference 0x81 or 0x82. `triesLeft` may be null, and is written only
// when the card's answer tells the count.
DWORD authenticate(PCARD_DATA cd, const BYTE* pin, DWORD pinLength, PDWORD triesLeft, int pinIndex) {
    const char* tag = "QuarnAuthenticate";
    if (!cd)
        return invalidParameter(tag, "pCardData");
    if (!pin)
        return invalidParameter(tag, "pbPin");
    if (pinLength < kPinMin || pinLength > kPinMax) {
        logTrace(LOG_ERROR, tag, "Invalid parameter [cbPin]");
        return SCARD_W_WRONG_CHV;
    }
    selectApplet(cd);  // the VERIFY answer judges the card
    {
        // The command is built in a buffer that is wiped; the transmission copies nothing else.
        WipedBuffer<13> command;
        const std::uint8_t header[5] = {0x00, 0x20, 0x00, static_cast<std::uint8_t>(0x81 + pinIndex), 0x08};
        std::memcpy(command.bytes, header, sizeof(header));
        // The four ASCII digits 1234 give 31 32 33 34 FF FF FF FF after the header. The length
        // byte stays 8 whatever the PIN's length.
        std::memcpy(command.bytes + 5, pin, pinLength);
        std::uint8_t answer[258];
        std::size_t answerLength = sizeof(answer);
        DWORD rc = pcsc::transmit(cd->hScard, vendorOf(cd)->pioSendPci, command.bytes, sizeof(command.bytes), answer,
                                  answerLength);
        // A transport error goes back unchanged: the card gave no verdict, so it must not be taken
        // for a wrong PIN.
        if (rc != 0) {
            logTrace(LOG_ERROR, tag, "SCardTransmit errorcode: [0x%02X]", rc);
            return rc;
        }
        // The status word is the last two bytes. Without this check an empty answer would make the
        // unsigned indexes below wrap round.
        if (answerLength < 2) {
            logTrace(LOG_ERROR, tag, "VERIFY PIN Failed! No status word");
            return SCARD_E_UNEXPECTED;
        }
        const std::uint8_t sw1 = answer[answerLength - 2];
        const std::uint8_t sw2 = answer[answerLength - 1];
        if (sw1 == 0x90 && sw2 == 0x00) {
            logTrace(LOG_INFO, tag, "Logged on...");
            return SCARD_S_SUCCESS;
        }
        logTrace(LOG_ERROR, tag, "VERIFY PIN Failed! SW12: [0x%02X][0x%02X]", sw1, sw2);
        return judgeVerify(tag, sw1, sw2, pinIndex, triesLeft);
    }
}

// The PC/SC part 10 verification record: the VERIFY command with FF in place of the digits.
PIN_VERIFY_STRUCTURE verifyRecord(const std::string& reader, std::uint8_t pinRef) {
    PIN_VERIFY_STRUCTURE v{};
    // The reader's name picks the variant, and GemPC wins when a name matches both. The same two
    // spellings are tested again in authenticateExternal before the display texts are loaded, so
    // keep both places in step.
    const bool gempc =
        reader.find("GemPC Pinpad") != std::string::npos || reader.find("GemPCPinpad") != std::string::npos;
    const bool acr83 = !gempc && reader.find("ACR83U") != std::string::npos;
    if (gempc)
        logTrace(LOG_INFO, "createVerifyCommandGemPC", "createVerifyCommandGemPC(): pinRef = %d", pinRef);
    else if (acr83)
        logTrace(LOG_INFO, "createVerifyCommandACR83", "createVerifyCommandACR83(): pinRef = %d", pinRef);
    else
        logTrace(LOG_INFO, "createVerifyCommand", "createVerifyCommand(): pinRef = %d", pinRef);
    // Timeouts in seconds: 0x1E is 30, and zero leaves the choice to the reader.
    v.bTimerOut = acr83 ? 0x00 : 0x1E;
    v.bTimerOut2 = acr83 ? 0x00 : 0x1E;
    // Both values ask for ASCII digits, left-justified at position 0. The high bit only makes the
    // position count in bytes instead of bits.
    v.bmFormatString = gempc || acr83 ? 0x82 : 0x02;
    v.bmPINBlockString = gempc ? 0x00 : 0x08;
    v.bmPINLengthFormat = 0x00;
    // Minimum in the high byte, maximum in the low one. This repeats kPinMin and kPinMax by hand,
    // so a change to them belongs here as well.
    v.wPINMaxExtraDigit = 0x0408;  // 4 to 8 digits
    v.bEntryValidationCondition = 0x02;
    v.bNumberMessage = 0x01;
    // Windows language identifiers: 0x0816 is Portuguese (Portugal), 0x0409 is US English.
    v.wLangId = gempc ? 0x0816 : 0x0409;
    v.bMsgIndex = 0x00;
    v.ulDataLength = 13;
    // The same 13 bytes that authenticate builds, with `ulDataLength` as their count. The reader
    // puts the typed digits over the FF bytes, and those left over remain as padding.
    const std::uint8_t apdu[13] = {0x00, 0x20, 0x00, pinRef, 0x08, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    std::memcpy(v.abData, apdu, sizeof(apdu));
    return v;
}

// The display texts of a GemPC reader; only logged when the reader refuses them.
void gemPcLoadStrings(PCARD_DATA cd, int pinIndex) {
    // The length is given explicitly because the third byte is zero and would otherwise end the
    // string after two bytes.
    std::string block("\xB2\xA0\x00\x4D\x4C", 5);
    block += pinIndex == 0 ? "PIN Autent.?    " : "PIN Assinatura? ";
    // Every text is padded with spaces to exactly 16 characters, so ten of them make 160 bytes
    // after the 5-byte prefix, 165 in all. A new wording must keep that width, or the texts after
    // it shift.
    for (const char* text :
         {"Novo PIN?       ", "Conf. novo PIN  ", "PIN OK.         ", "PIN falhou      ", "Tempo expirou   ",
          "* tentiv. restam", "Introduza cartao", "Erro cartao     ", "PIN bloqueado   "})
        block += text;
    std::uint8_t answer[200];
    std::size_t answerLength = sizeof(answer);
    DWORD rc = pcsc::control(cd->hScard, pcsc::controlCode(2048), reinterpret_cast<const std::uint8_t*>(block.data()),
                             block.size(), answer, answerLength);
    if (rc == 0)
        logTrace(LOG_INFO, "GemPCLoadStrings()", "Strings Loaded successfully");
    else
        logTrace(LOG_ERROR, "GemPCLoadStrings()", "Error in LoadStrings: SCardControl() returned: %08x", rc);
}

// Lets the user type the PIN on the reader: finds the reader's control code, builds the record for
// its model, selects the applet, then shows the window while the control request runs. No digits
// pass through this process; only the status word comes back, judged as for a sent PIN.
DWORD authenticateExternal(PCARD_DATA cd, PDWORD triesLeft, bool silent, int pinIndex) {
    const char* tag = "QuarnAuthenticateExternal";
    if (!cd)
        return invalidParameter(tag, "pCardData");
    ReaderFeatures features;
    getReaderFeatures(cd, features);
    BYTE scratch[sizeof(void*)];
    DWORD length = 0;
    // The values read into `scratch` are not used, and a failure is only logged, so neither
    // property can stop the verification.
    for (LPCWSTR property : {CP_PARENT_WINDOW, CP_PIN_CONTEXT_STRING}) {
        DWORD rc = CardGetProperty(cd, property, scratch, sizeof(scratch), &length, 0);
        if (rc != 0)
            logTrace(LOG_INFO, tag, "CardGetProperty Failed: %02X", rc);
    }
    std::string reader;
    pcsc::Protocol protocol;
    DWORD rc = pcsc::status(cd->hScard, reader, protocol);
    if (rc != 0) {
        logTrace(LOG_ERROR, tag, "SCardStatus errorcode: [0x%02X]", rc);
        return rc;
    }
    // Needs the reader's name, so the status call above must come first. The reference is computed
    // as in authenticate: index 0 gives 0x81, index 1 gives 0x82.
    const PIN_VERIFY_STRUCTURE record = verifyRecord(reader, static_cast<std::uint8_t>(0x81 + pinIndex));
    selectApplet(cd);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // Zero means the reader announced no such feature. Leaving here, before the window opens,
    // spares the user a prompt that no keypad would answer.
    if (features.verifyPinDirect == 0) {
        logTrace(LOG_ERROR, tag, "The reader offers no VERIFY_PIN_DIRECT");
        return SCARD_E_UNSUPPORTED_FEATURE;
    }

    PinPadWindow window;  // closed and its thread ended on every way out
    // Silent drops only the window; the reader is still asked for the PIN.
    if (!silent)
        window.open();
    logTrace(LOG_INFO, tag, "Running SCardControl with ioctl=%08x", features.verifyPinDirect);
    logTrace(LOG_INFO, tag, "PIN_VERIFY_STRUCT: ");
    // The record still has FF where the digits will go, so this dump, written at every log level,
    // shows no PIN.
    logDump(reinterpret_cast<const std::uint8_t*>(&record), sizeof(record));
    // Done before the verification request, since the first text names the PIN about to be typed.
    // A refusal does not stop the logon.
    if (reader.find("GemPC Pinpad") != std::string::npos || reader.find("GemPCPinpad") != std::string::npos)
        gemPcLoadStrings(cd, pinIndex);
    std::uint8_t answer[256];
    std::size_t answerLength = sizeof(answer);
    rc = pcsc::control(cd->hScard, features.verifyPinDirect, reinterpret_cast<const std::uint8_t*>(&record),
                       sizeof(record), answer, answerLength);
    // Closed before the result is looked at, so the prompt goes away on failure as well as on
    // success.
    window.close();
    if (rc != 0) {
        logTrace(LOG_ERROR, tag, "SCardControl errorcode: [0x%02X]", rc);
        return rc;
    }
    if (answerLength < 2) {
        logTrace(LOG_ERROR, tag, "CardAuthenticateExternal Failed: no status word");
        return SCARD_W_WRONG_CHV;
    }
    const std::uint8_t sw1 = answer[answerLength - 2];
    const std::uint8_t sw2 = answer[answerLength - 1];
    if (sw1 == 0x90 && sw2 == 0x00) {
        logTrace(LOG_INFO, tag, "Logged in via Pinpad Reader");
        return SCARD_S_SUCCESS;
    }
    logTrace(LOG_ERROR, tag, "CardAuthenticateExternal Failed: [0x%02X][0x%02X]", sw1, sw2);
    return judgeVerify(tag, sw1, sw2, pinIndex, triesLeft);
}

// Reads the PIN information through the property and verifies the PIN the way it names.
DWORD verifyPin(const char* tag, PCARD_DATA cd, PIN_ID pinId, const BYTE* pin, DWORD pinLength, bool silent,
                PDWORD triesLeft) {
    PIN_INFO info{};
    DWORD length = 0;
    DWORD rc = CardGetProperty(cd, CP_CARD_PIN_INFO, reinterpret_cast<PBYTE>(&info), sizeof(info), &length, pinId);
    // The property's own error reaches only the log; the caller gets an invalid parameter whatever
    // the cause.
    if (rc != 0) {
        logTrace(LOG_ERROR, tag, "CardGetProperty Failed: %02X", rc);
        return SCARD_E_INVALID_PARAMETER;
    }
    // PIN 1 becomes index 0 and reference 0x81; PIN 3 becomes index 1 and reference 0x82. Other
    // ids would also fall to index 1, so callers restrict them beforehand.
    const int pinIndex = pinId == 1 ? 0 : 1;
    // The external way ignores `pin` and `pinLength`, which may then be null and zero. The other
    // way checks both itself.
    rc = info.PinType == ExternalPinType ? authenticateExternal(cd, triesLeft, silent, pinIndex)
                                         : authenticate(cd, pin, pinLength, triesLeft, pinIndex);
    if (rc != 0)
        logTrace(LOG_ERROR, tag, "Logon: [0x%02X]", rc);
    return rc;
}

}  // namespace
}  // namespace mdrv

// Logon by user name. The name is only checked against the three accepted ones and does not choose
// a PIN: all of them verify PIN 1, with the window allowed on a PIN-pad reader.
MDRV_EXPORT DWORD CardAuthenticatePin(PCARD_DATA pCardData, LPWSTR pwszUserId, PBYTE pbPin, DWORD cbPin,
                                      PDWORD pcAttemptsRemaining) {
    const char* tag = "CardAuthenticatePin()";
    ApiScope api(tag);
    if (!contextOf(tag, pCardData))
        return SCARD_E_INVALID_PARAMETER;
    if (!pwszUserId)
        return invalidParameter(tag, "pwszUserId");
    // The view measures up to the terminating null, so the null check must come first. The
    // comparison is exact, including case.
    const std::u16string_view user(pwszUserId);
    if (user != u"user" && user != u"anonymous" && user != u"admin")
        return invalidParameter(tag, "pwszUserId");
    // Checked before the PIN type is known, so a PIN has to be given here even when the user will
    // type it on the keypad.
    if (!pbPin || cbPin == 0) {
        logTrace(LOG_ERROR, tag, "Invalid parameter [pbPin][cbPin]");
        return SCARD_E_INVALID_PARAMETER;
    }
    return verifyPin(tag, pCardData, 1, pbPin, cbPin, false, pcAttemptsRemaining);
}

// Logon by PIN id. Unlike CardAuthenticatePin it takes a missing PIN as far as verifyPin, because
// a PIN-pad logon needs none; authenticate refuses a null one when the PIN has to be sent.
MDRV_EXPORT DWORD CardAuthenticateEx(PCARD_DATA pCardData, PIN_ID PinId, DWORD dwFlags, PBYTE pbPinData,
                                     DWORD cbPinData, PBYTE* ppbSessionPin, PDWORD pcbSessionPin,
                                     PDWORD pcAttemptsRemaining) {
    const char* tag = "CardAuthenticateEx()";
    ApiScope api(tag);
    if (!contextOf(tag, pCardData))
        return SCARD_E_INVALID_PARAMETER;
    if (PinId != 1 && PinId != 3) {
        logTrace(LOG_ERROR, tag, "Invalid parameter [PinId]:[0x%02X]", PinId);
        return SCARD_E_INVALID_PARAMETER;
    }
    if ((dwFlags & (CARD_AUTHENTICATE_GENERATE_SESSION_PIN | CARD_AUTHENTICATE_SESSION_PIN)) &&
        (!ppbSessionPin || !pcbSessionPin)) {
        logTrace(LOG_ERROR, tag, "Invalid parameter [ppbSessionPin][pcbSessionPin]");
        return SCARD_E_INVALID_PARAMETER;
    }
    return verifyPin(tag, pCardData, PinId, pbPinData, cbPinData, (dwFlags & CARD_PIN_SILENT_CONTEXT) != 0,
                     pcAttemptsRemaining);
}
