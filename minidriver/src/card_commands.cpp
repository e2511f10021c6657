/*
 * Talks to the card in ISO 7816 commands to select files, read the serial number, certificates and
 * the private key directory, and sign hashes; it also asks the reader for its PIN pad features.
 * Card commands go through transmitApdu, which returns transport errors as its result and leaves
 * the status word for the caller to judge. The chip family in the VendorContext decides which
 * select and signing sequence is sent. READ BINARY and the signing commands name no file or key,
 * so they depend on the selection or security environment set just before them. The context is
 * used without a null check, so callers must pass a record that carries one.
 */
#include "card_commands.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>
#include <utility>

#include "cert_cache.h"
#include "log.h"
#include "pcsc_io.h"
#include "vendor_context.h"

namespace mdrv {
namespace {

using Bytes = std::vector<std::uint8_t>;
using md::DWORD;

// Both sizes count answer data only; transmitApdu adds the two bytes of the status word itself.
constexpr std::size_t kShortAnswer = 256;  // selections, serial number, VERIFY
constexpr std::size_t kLongAnswer = 1024;  // READ BINARY, PrKDF selection, signing

// selectApplet copies exactly 7 bytes and sends a fixed length byte of 0x07, so an identifier of
// another length needs changes there too.
const std::uint8_t kAidVob[7] = {0x60, 0x46, 0x32, 0xFF, 0x00, 0x55, 0x02};
const std::uint8_t kAidKal[7] = {0x60, 0x46, 0x32, 0xFF, 0x00, 0x55, 0x03};

bool idemia(md::CARD_DATA* cardData) { return vendorOf(cardData)->bChipFamily == CHIP_IDEMIA; }
// readFile uses this limit twice: as the largest length it accepts from a 6Cxx answer, and as the
// size below which a chunk counts as the last one.
std::size_t chunkLimit(md::CARD_DATA* cardData) { return idemia(cardData) ? 231 : 255; }

// Gives the low byte of the file identifier, whose high byte is 0xEF in both select routines:
// CERT_AUTH becomes EF09. The same byte identifies the entry in CertCache, and a kind not listed
// here falls to 0x11.
std::uint8_t certFileId(int kind) {
    switch (kind) {
    case CERT_AUTH:
        return 0x09;
    case CERT_NONREP:
        return 0x08;
    case CERT_CA:
        return 0x10;
    default:
        return 0x11;
    }
}

// A SELECT that must answer 9000.
DWORD judgedSelect(md::CARD_DATA* cardData, const Bytes& command, const char* tag) {
    Answer answer;
    DWORD rc = transmitApdu(cardData, command, kShortAnswer, answer);
    if (rc != 0) {
        logTrace(LOG_ERROR, tag, "SCardTransmit errorcode: [0x%02X]", rc);
        return rc;
    }
    // Even 61xx counts as a failure here, so the commands passed in use P2 = 0x0C, which asks the
    // card to return no file information.
    if (!answer.is9000()) {
        logTrace(LOG_ERROR, tag, "Select Failed: [0x%02X][0x%02X]", answer.sw1, answer.sw2);
        return md::SCARD_E_UNEXPECTED;
    }
    return 0;
}

// A buffer from the caller's allocator that goes back to it unless it was handed out.
class CallerBuffer {
public:
    // The allocation can fail, so get() has to be checked for null before use. The record must
    // outlive this object, because the destructor calls its pfnCspFree.
    CallerBuffer(md::CARD_DATA* cardData, std::size_t size)
        : cardData_(cardData), data_(static_cast<md::PBYTE>(cardData->pfnCspAlloc(size))) {}
    ~CallerBuffer() {
        if (data_)
            cardData_->pfnCspFree(data_);
    }
    // A copy would own the same memory and free it a second time.
    CallerBuffer(const CallerBuffer&) = delete;
    CallerBuffer& operator=(const CallerBuffer&) = delete;
    md::PBYTE get() const { return data_; }
    // Passes ownership to the caller: the member becomes null, so the destructor frees nothing.
    // Called last, after every step that can fail, so that early returns still give the memory
    // back.
    md::PBYTE release() { return std::exchange(data_, nullptr); }

private:
    md::CARD_DATA* cardData_;
    md::PBYTE data_;
};

// Selects the certificate file on a chip of the first family; `tag` names the routine.
DWORD selectCertGemalto(md::CARD_DATA* cardData, std::uint8_t fid) {
    selectApplet(cardData);  // the path walk below judges the card
    DWORD rc = judgedSelect(cardData, {0x00, 0xA4, 0x00, 0x0C, 0x02, 0x3F, 0x00}, "QuarnReadCert -> select Dir Root");
    if (rc != 0)
        return rc;
    rc = judgedSelect(cardData, {0x00, 0xA4, 0x00, 0x0C, 0x02, 0x5F, 0x00}, "QuarnReadCert -> select Specific Dir");
    if (rc != 0)
        return rc;
    // P2 = 0x00 asks for the file information, which is fetched with GET RESPONSE using the second
    // status byte as the length: after 61 1C the next command is 00 C0 00 00 1C. The verdict on
    // the selection falls on that second answer.
    Answer select;
    rc = transmitApdu(cardData, {0x00, 0xA4, 0x00, 0x00, 0x02, 0xEF, fid}, kShortAnswer, select);
    if (rc != 0) {
        logTrace(LOG_ERROR, "QuarnReadCert -> select CertFile", "SCardTransmit errorcode: [0x%02X]", rc);
        return rc;
    }
    Answer fci;
    rc = transmitApdu(cardData, {0x00, 0xC0, 0x00, 0x00, select.sw2}, kShortAnswer, fci);
    if (rc != 0) {
        logTrace(LOG_ERROR, "QuarnReadCert -> select CertFile", "SCardTransmit errorcode: [0x%02X]", rc);
        return rc;
    }
    if (!fci.is9000()) {
        logTrace(LOG_ERROR, "QuarnReadCert -> select CertFile", "Select Failed: [0x%02X][0x%02X]", fci.sw1, fci.sw2);
        return md::SCARD_E_UNEXPECTED;
    }
    // The parsed length is only logged, for example 05 DC as 1500; readFile finds the end of the
    // file by itself, so a shorter answer does no harm here.
    if (fci.data.size() >= 6)
        logTrace(LOG_INFO, "QuarnReadCert", "Select File certificate length parsed: %u",
                 static_cast<unsigned>(fci.data[4] << 8 | fci.data[5]));
    return 0;
}

// One SELECT walks the whole path 5F00/EFxx. P1 = 0x09 makes the path start at the current
// directory, so the applet must be selected first and, unlike in selectCertGemalto, a failure of
// that step ends the routine.
DWORD selectCertIdemia(md::CARD_DATA* cardData, std::uint8_t fid) {
    DWORD rc = selectApplet(cardData);
    if (rc != 0)
        return rc;
    const Bytes select = {0x00, 0xA4, 0x09, 0x0C, 0x04, 0x5F, 0x00, 0xEF, fid};
    logTrace(LOG_INFO, "ReadCertIdemia", "APDU SELECT FILE Certificate...");
    logDump(select.data(), select.size());
    return judgedSelect(cardData, select, "ReadCertIdemia -> select Certificate File");
}

// A status word of a signing command that counts as failure.
bool signingFailed(const Answer& a) { return a.sw1 != 0x90 && a.sw1 != 0x61 && a.sw2 != 0x00; }

}  // namespace

// Sends one command and splits the answer: of 10 bytes received, 8 become data, and the last two
// become sw1 and sw2. `room` is the largest data part expected. A result of 0 means only that an
// answer with a status word arrived, not that the card accepted the command.
DWORD transmitApdu(md::CARD_DATA* cardData, const Bytes& command, std::size_t room, Answer& answer) {
    VendorContext* vendor = vendorOf(cardData);
    Bytes buffer(room + 2);
    std::size_t length = buffer.size();
    DWORD rc =
        pcsc::transmit(cardData->hScard, vendor->pioSendPci, command.data(), command.size(), buffer.data(), length);
    // Cleared before the error check, so after a failed transmission the caller sees no data and a
    // status word of 00 00 instead of values from an earlier command.
    answer = Answer{};
    if (rc != 0)
        return rc;
    if (length < 2) {
        logTrace(LOG_ERROR, "SCardTransmit", "Answer without a status word: %d bytes", static_cast<int>(length));
        return md::SCARD_E_UNEXPECTED;
    }
    answer.data.assign(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(length - 2));
    answer.sw1 = buffer[length - 2];
    answer.sw2 = buffer[length - 1];
    return 0;
}

// Selects the applet that matches the document kind. With `recover` set, the outcome also goes
// through delayAndRecover; that function calls back with false, which keeps the recovery from
// starting itself again. A successful recovery does not change the result: the transport error is
// still returned and the command is not repeated.
DWORD selectApplet(md::CARD_DATA* cardData, bool recover) {
    const std::uint8_t* aid = vendorOf(cardData)->bDocumentKind == DOC_KAL ? kAidKal : kAidVob;
    Bytes command = {0x00, 0xA4, 0x04, 0x00, 0x07};
    command.insert(command.end(), aid, aid + 7);
    Answer answer;
    DWORD rc = transmitApdu(cardData, command, kShortAnswer, answer);
    if (recover)
        delayAndRecover(cardData, answer.sw1, answer.sw2, rc);
    if (rc != 0) {
        logTrace(LOG_ERROR, "QuarnSelectApplet", "SCardTransmit errorcode: [0x%02X]", rc);
        return rc;
    }
    if (!answer.is9000()) {
        logTrace(LOG_ERROR, "QuarnSelectApplet", "Select Applet Failed (wrong smartcard type?): [0x%02X][0x%02X]",
                 answer.sw1, answer.sw2);
        return md::SCARD_E_UNEXPECTED;
    }
    return 0;
}

// Called after a command with its status word and transport result. Two transport errors start a
// recovery that resets the card and restores the transaction and the applet; a file selection or
// security environment made earlier is gone afterwards. The function reports nothing back, so the
// caller goes on judging its own result code.
void delayAndRecover(md::CARD_DATA* cardData, std::uint8_t sw1, std::uint8_t sw2, DWORD transmitted) {
    if (transmitted == md::SCARD_E_COMM_DATA_LOST || transmitted == md::SCARD_E_NOT_TRANSACTED) {
        logTrace(LOG_WARNING, "QuarnDelayAndRecover", "Card is confused, trying to recover...");
        DWORD rc = transmitted;
        bool recovered = false;
        // At most ten attempts with a pause of one second before each but the first, so the pauses
        // alone can hold the caller for nine seconds.
        for (int attempt = 0; attempt < 10 && !recovered; ++attempt) {
            if (attempt > 0)
                std::this_thread::sleep_for(std::chrono::seconds(1));
            pcsc::Protocol protocol;
            if ((rc = pcsc::reconnectWithReset(cardData->hScard, protocol)) != 0) {
                logTrace(LOG_DEBUG, "QuarnDelayAndRecover", "  [%d] SCardReconnect errorcode: [0x%02X]", attempt, rc);
                continue;
            }
            // The reconnection may settle on another protocol, and transmitApdu takes the send
            // header from the context, so it must be updated before selectApplet sends anything.
            vendorOf(cardData)->pioSendPci = pcsc::sendPci(protocol);
            if ((rc = pcsc::beginTransaction(cardData->hScard)) != 0) {
                logTrace(LOG_DEBUG, "QuarnDelayAndRecover", "  [%d] SCardBeginTransaction errorcode: [0x%02X]", attempt,
                         rc);
                continue;
            }
            if ((rc = selectApplet(cardData, false)) != 0) {
                logTrace(LOG_DEBUG, "QuarnDelayAndRecover", "  [%d] SCardSelectApplet errorcode: [0x%02X]", attempt,
                         rc);
                continue;
            }
            logTrace(LOG_INFO, "QuarnDelayAndRecover", "  Card recovered in loop %d", attempt);
            recovered = true;
        }
        if (!recovered)
            logTrace(LOG_ERROR, "QuarnDelayAndRecover", "SCardTransmit errorcode: [0x%02X], Failed to recover", rc);
    }
    // 9000, 61xx and 6Cxx go on without a pause; other status words cost 25 ms. A failed
    // transmission arrives here as 00 00 and therefore waits too, even after a recovery.
    const bool quick = (sw1 == 0x90 && sw2 == 0x00) || sw1 == 0x61 || sw1 == 0x6C;
    if (!quick)
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
}

// Reads up to `length` bytes of the currently selected file, starting at `offset`, into a buffer
// that must hold `length` bytes. Reaching the end of the file early is a success, and `read` tells
// how much came. For 600 bytes with a limit of 231, a card that corrects the first request with 6C
// E7 gives 231 and 231 bytes, then answers 6C 8A for the last 138.
DWORD readFile(md::CARD_DATA* cardData, std::size_t offset, std::size_t length, std::uint8_t* buffer,
               std::size_t& read) {
    read = 0;
    const std::size_t limit = chunkLimit(cardData);
    std::size_t le = 256;
    bool lengthCorrected = false;  // a second 6Cxx for the same chunk ends the read
    while (read < length) {
        const std::size_t position = offset + read;
        // READ BINARY has 15 bits for the offset, since the top bit of P1 selects another form of
        // the command. Position 462 is 0x01CE and goes out as P1 = 01, P2 = CE.
        if (position > 0x7FFF) {
            logTrace(LOG_ERROR, "QuarnReadFile", "Offset out of range: %u", static_cast<unsigned>(position));
            return md::SCARD_E_UNEXPECTED;
        }
        // The request never exceeds the space left in the buffer. A full 256 is written as 0 in
        // the one-byte length field.
        const std::size_t ask = std::min(le, length - read);
        Bytes command = {0x00, 0xB0, static_cast<std::uint8_t>(position >> 8), static_cast<std::uint8_t>(position),
                         static_cast<std::uint8_t>(ask == 256 ? 0 : ask)};
        Answer answer;
        DWORD rc = transmitApdu(cardData, command, kLongAnswer, answer);
        if (rc != 0) {
            logTrace(LOG_ERROR, "QuarnReadFile", "SCardTransmit errorcode: [0x%02X]", rc);
            return rc;
        }
        if (answer.sw1 == 0x6C) {
            // As in the request, 00 stands for 256, which is above the limit of both families and
            // so ends the read with an error.
            const std::size_t corrected = answer.sw2 == 0 ? 256 : answer.sw2;
            if (corrected > limit || lengthCorrected) {
                logTrace(LOG_ERROR, "QuarnReadFile", "Read Binary Failed: [0x%02X][0x%02X]", answer.sw1, answer.sw2);
                return md::SCARD_E_UNEXPECTED;
            }
            logTrace(LOG_DEBUG, "QuarnReadFile", "Read Binary: wrong length value in Le: %02x bytes remaining",
                     answer.sw2);
            // The corrected length stays in force for the following chunks; only the flag is reset
            // after a good answer, so each chunk may be corrected once.
            le = corrected;
            lengthCorrected = true;
            continue;  // the same offset again, with the length the card asked for
        }
        if (answer.sw1 == 0x62 && answer.sw2 == 0x82) {
            // The file ended before Le bytes: what came with the warning is the file's last part.
            const std::size_t take = std::min(answer.data.size(), ask);
            std::memcpy(buffer + read, answer.data.data(), take);
            read += take;
            logTrace(LOG_INFO, "QuarnReadFile", "QuarnReadFile: end of file reached!");
            return 0;
        }
        // The end of a file whose size is a whole number of chunks.
        if (answer.sw1 == 0x6B && answer.sw2 == 0x00 && read > 0) {
            logTrace(LOG_INFO, "QuarnReadFile", "QuarnReadFile: end of file reached!");
            return 0;
        }
        if (!answer.is9000()) {
            logTrace(LOG_ERROR, "QuarnReadFile", "Read Binary Failed: [0x%02X][0x%02X]", answer.sw1, answer.sw2);
            return md::SCARD_E_UNEXPECTED;
        }
        lengthCorrected = false;
        // Never more than was asked for, whatever the card sends.
        const std::size_t take = std::min(answer.data.size(), ask);
        std::memcpy(buffer + read, answer.data.data(), take);
        read += take;
        // A chunk below the limit is taken as the end of the file, which saves a further command.
        // A chunk of the limit or more leads to another round if the caller wants more bytes.
        if (take < limit)
            return 0;
    }
    return 0;
}

// Selects the file with the serial number along the path of the chip family, then reads 8 bytes at
// offset 7. The second family demands room for 16 bytes although 8 are written, and a buffer that
// is too small is refused before the card is touched. `length` is set only on success.
DWORD readCardSerial(md::CARD_DATA* cardData, std::uint8_t* out, std::size_t size, std::size_t& length) {
    const bool chip1 = idemia(cardData);
    const char* tag = chip1 ? "GetCardSerialIdemia" : "QuarnGetCardSN";
    if (size < (chip1 ? 8u : 16u))
        return md::ERROR_INSUFFICIENT_BUFFER;
    selectApplet(cardData);  // the selections below judge the card
    DWORD rc;
    if (chip1) {
        rc = judgedSelect(cardData, {0x00, 0xA4, 0x09, 0x0C, 0x04, 0x4F, 0x00, 0x50, 0x32},
                          "GetCardSerialIdemia -> select CIAInfo file");
    } else if ((rc = judgedSelect(cardData, {0x00, 0xA4, 0x00, 0x0C, 0x02, 0x3F, 0x00},
                                  "QuarnGetCardSN -> select Dir Root")) == 0 &&
               (rc = judgedSelect(cardData, {0x00, 0xA4, 0x00, 0x0C, 0x02, 0x4F, 0x00},
                                  "QuarnGetCardSN -> select Specific Dir")) == 0) {
        rc = judgedSelect(cardData, {0x00, 0xA4, 0x00, 0x0C, 0x02, 0x50, 0x32}, "QuarnGetCardSN -> select ID FILE");
    }
    if (rc != 0)
        return rc;
    Answer answer;
    rc = transmitApdu(cardData, {0x00, 0xB0, 0x00, 0x07, 0x08}, kShortAnswer, answer);
    if (rc != 0) {
        logTrace(LOG_ERROR, tag, "SCardTransmit (READ BINARY) errorcode: [0x%02X]", rc);
        return rc;
    }
    if (!answer.is9000() || answer.data.size() != 8) {
        logTrace(LOG_ERROR, tag, "Error in READ BINARY: [0x%02X][0x%02X]", answer.sw1, answer.sw2);
        return md::SCARD_E_UNEXPECTED;
    }
    std::memcpy(out, answer.data.data(), 8);
    length = 8;
    return 0;
}

// Reads the serial number once per context and keeps it there. The flag is set last, so after a
// failure the next call tries again.
DWORD ensureCardSerial(md::CARD_DATA* cardData) {
    VendorContext* vendor = vendorOf(cardData);
    if (vendor->bSerialNumberRead)
        return 0;
    std::size_t length = 0;
    DWORD rc = readCardSerial(cardData, vendor->abSerialNumber, sizeof(vendor->abSerialNumber), length);
    if (rc != 0)
        return rc;
    // The card supplies 8 bytes; the other half of the field is zeroed so that it holds no
    // leftovers.
    std::memset(vendor->abSerialNumber + 8, 0, 8);
    vendor->bSerialNumberRead = 1;
    return 0;
}

// Returns a certificate in memory from the caller's allocator, which the caller then owns. With a
// null `data` it only reports the buffer size and sends nothing to the card. A cached copy saves
// the long read but not the card access: the file is still selected and its first chunk compared.
DWORD readCert(md::CARD_DATA* cardData, int kind, md::PBYTE* data, md::DWORD* length) {
    const bool chip1 = idemia(cardData);
    const char* tag = chip1 ? "ReadCertIdemia" : "QuarnReadCert";
    if (!data) {
        *length = kCertBufferSize;
        return 0;
    }
    CallerBuffer buffer(cardData, kCertBufferSize);
    if (!buffer.get()) {
        logTrace(LOG_ERROR, tag, "Error allocating memory for [*ppbCertif]");
        return md::SCARD_E_NO_MEMORY;
    }
    const std::uint8_t fid = certFileId(kind);
    CertCache cache(cardData, fid);
    Bytes cached;
    const bool haveCached = cache.usable() && cache.read(cached);

    // The file is selected after the cache lookup and directly before the reads, because readFile
    // works on whatever is selected at that moment.
    DWORD rc = chip1 ? selectCertIdemia(cardData, fid) : selectCertGemalto(cardData, fid);
    if (rc != 0)
        return rc;

    std::size_t got = 0;
    bool more = true;
    if (haveCached) {
        // The cached copy counts only when it still starts as the card's file does.
        const std::size_t first = std::min(chunkLimit(cardData), kCertBufferSize);
        rc = readFile(cardData, 0, first, buffer.get(), got);
        if (rc != 0) {
            logTrace(LOG_ERROR, tag, "QuarnReadFile errorcode: [0x%02X]", rc);
            return rc;
        }
        if (cache.matchesCard(cached, buffer.get(), got)) {
            std::memcpy(buffer.get(), cached.data(), cached.size());
            *length = static_cast<md::DWORD>(cached.size());
            *data = buffer.release();
            return 0;
        }
        // A first chunk shorter than requested means the file has already ended. Otherwise the
        // bytes read for the comparison are kept and the read continues behind them, for example
        // at offset 231.
        more = got == first;
    }
    if (more) {
        std::size_t rest = 0;
        rc = readFile(cardData, got, kCertBufferSize - got, buffer.get() + got, rest);
        if (rc != 0) {
            logTrace(LOG_ERROR, tag, "QuarnReadFile errorcode: [0x%02X]", rc);
            return rc;
        }
        got += rest;
    }
    // Reached only when the reads succeeded, so a failed read cannot replace the cached copy.
    if (cache.usable())
        cache.write(buffer.get(), got);
    *length = static_cast<md::DWORD>(got);
    *data = buffer.release();
    return 0;
}

// Reads the private key directory file EF0D into memory that the caller then owns. One family is
// read with the default size; for the other, the size comes from the file information if it is
// there.
DWORD readPrKDF(md::CARD_DATA* cardData, md::PBYTE* data, md::DWORD* length) {
    std::size_t toRead = kPrkdfDefaultSize;
    if (idemia(cardData)) {
        DWORD rc = selectApplet(cardData);
        if (rc != 0)
            return rc;
        rc = judgedSelect(cardData, {0x00, 0xA4, 0x09, 0x0C, 0x04, 0x5F, 0x00, 0xEF, 0x0D},
                          "ReadPrKDFIdemia -> Select PrK.DF File");
        if (rc != 0)
            return rc;
    } else {
        Answer answer;
        DWORD rc = transmitApdu(cardData, {0x00, 0xA4, 0x00, 0x0C, 0x02, 0x3F, 0x00}, kShortAnswer, answer);
        if (rc == 0 && answer.sw1 == 0x6A && answer.sw2 == 0x86 && (rc = selectApplet(cardData)) != 0)
            return rc;
        transmitApdu(cardData, {0x00, 0xA4, 0x00, 0x0C, 0x02, 0x5F, 0x00}, kShortAnswer, answer);
        rc = transmitApdu(cardData, {0x00, 0xA4, 0x00, 0x00, 0x02, 0xEF, 0x0D}, kLongAnswer, answer);
        if (rc == 0 && answer.sw1 == 0x61)
            rc = transmitApdu(cardData, {0x00, 0xC0, 0x00, 0x00, answer.sw2}, kLongAnswer, answer);
        if (rc != 0) {
            logTrace(LOG_ERROR, "QuarnReadPrKDF", "Error reading PrkDF file metadata. Error code: [0x%02X]", rc);
            return rc;
        }
        const Bytes& fci = answer.data;
        // Looks for tag 81 with length 2, whose value is the file size: 81 02 02 58 gives 600.
        // Without a match the default size stays.
        for (std::size_t i = 0; i + 4 <= fci.size(); ++i) {
            if (fci[i] == 0x81 && fci[i + 1] == 0x02) {
                toRead = static_cast<std::size_t>(fci[i + 2] << 8 | fci[i + 3]);
                logTrace(LOG_DEBUG, "QuarnReadPrKDF", "out_len parsed from FCI is %d", static_cast<int>(toRead));
                break;
            }
        }
        // Limits the allocation and the read, whatever size the card states.
        toRead = std::min<std::size_t>(toRead, 1024);
    }
    const char* tag = idemia(cardData) ? "ReadPrKDFIdemia" : "QuarnReadPrKDF";
    // At least one byte, so that a stated size of 0 still gives a valid buffer; readFile then
    // sends no command and reports 0 bytes.
    Bytes content(std::max<std::size_t>(toRead, 1));
    std::size_t got = 0;
    DWORD rc = readFile(cardData, 0, toRead, content.data(), got);
    if (rc != 0) {
        logTrace(
            LOG_ERROR, tag,
            idemia(cardData) ? "QuarnReadFile errorcode: [0x%02X]" : "Error reading PrkDF file. Error code: [0x%02X]",
            rc);
        return rc;
    }
    logTrace(LOG_DEBUG, tag, "out_len returned is %d", static_cast<int>(got));
    // The result is allocated only now, when the real length is known. One byte is requested for
    // an empty file, so that a null pointer can only mean a failed allocation.
    CallerBuffer out(cardData, std::max<std::size_t>(got, 1));
    if (!out.get()) {
        logTrace(LOG_ERROR, tag, "Error allocating memory for [*ppbPrKDF]");
        return md::SCARD_E_NO_MEMORY;
    }
    std::memcpy(out.get(), content.data(), got);
    *length = static_cast<md::DWORD>(got);
    *data = out.release();
    return 0;
}

// Takes the key size from the last two bytes of the first sequence. With 30 30 at the start, the
// content is 48 bytes and ends at index 49, so bytes 48 and 49 are read: 08 00 gives 2048. `bits`
// is left alone on failure, and the data is dumped to the log.
DWORD parsePrKDF(const std::uint8_t* data, std::size_t length, std::uint16_t& bits) {
    if (!data || length == 0)
        return md::SCARD_E_INVALID_PARAMETER;
    if (data[0] == 0x30 && length >= 2) {
        logTrace(LOG_DEBUG, "QuarnParsePrKDF", "sequence [0x30]");
        const std::size_t entry = data[1];
        logTrace(LOG_DEBUG, "QuarnParsePrKDF", "sequence length [0x%.2X]", static_cast<unsigned>(entry));
        // Makes sure that the second of the two bytes, at index entry + 1, still lies inside the
        // data.
        if (entry + 1 < length) {
            bits = static_cast<std::uint16_t>(data[entry] << 8 | data[entry + 1]);
            logTrace(LOG_INFO, "QuarnParsePrKDF", "PrK DF parser: obtained RSA key size = %d bits", bits);
            return 0;
        }
        logTrace(LOG_ERROR, "QuarnParsePrKDF", "*cbStream = %d dwCounter = %d", static_cast<int>(length),
                 static_cast<int>(entry + 1));
    } else {
        logTrace(LOG_ERROR, "QuarnParsePrKDF", "Expected 0x30 instead of ox%.2x", data[0]);
    }
    logDump(data, length);
    return md::MD_E_PRKDF_PARSE;
}

// Chooses the algorithm byte for manageSecurityEnvironment by length alone: a hash of 32 bytes
// gives 0x42, while an input of 51 bytes matches no case and gives 0x02.
std::uint8_t algorithmForLength(std::size_t hashLength) {
    switch (hashLength) {
    case 20:
        return 0x12;
    case 32:
        return 0x42;
    case 48:
        return 0x52;
    case 64:
        return 0x62;
    default:
        return 0x02;
    }
}

// Tells the card which algorithm and key the next signature uses. Container 0 means the first key
// and any other number the second; the key reference differs between the chip families. It has to
// come before the signing commands, and a reset of the card undoes it.
DWORD manageSecurityEnvironment(md::CARD_DATA* cardData, int container, std::uint8_t algorithm) {
    const std::uint8_t key = idemia(cardData) ? (container == 0 ? 0x83 : 0x84) : (container == 0 ? 0x01 : 0x02);
    const Bytes command = {0x00, 0x22, 0x41, 0xB6, 0x06, 0x80, 0x01, algorithm, 0x84, 0x01, key};
    logTrace(LOG_DEBUG, "QuarnMSE", "APDU MSE");
    logDump(command.data(), command.size());
    Answer answer;
    DWORD rc = transmitApdu(cardData, command, kShortAnswer, answer);
    delayAndRecover(cardData, answer.sw1, answer.sw2, rc);
    if (rc != 0) {
        logTrace(LOG_ERROR, "QuarnMSE", "SCardTransmit (SET) errorcode: [0x%02X]", rc);
        return rc;
    }
    if (!answer.is9000()) {
        logTrace(LOG_ERROR, "QuarnMSE", "SET Failed: [0x%02X][0x%02X]", answer.sw1, answer.sw2);
        return md::SCARD_E_UNEXPECTED;
    }
    return 0;
}

// Signs in up to four steps: security environment, hash, signature command, GET RESPONSE. The key
// size must already be in the context, as it fixes the signature length: 2048 bits give 256 bytes.
// The outputs are set only on success, and the caller then owns the memory.
DWORD signHash(md::CARD_DATA* cardData, int container, std::uint8_t algorithm, const std::uint8_t* hash,
               std::size_t hashLength, md::PBYTE* signature, md::DWORD* signatureLength) {
    const bool chip1 = idemia(cardData);
    const char* tag = chip1 ? "SignDataIdemia" : "QuarnSignDataGemsafe";
    const std::size_t keyBits = vendorOf(cardData)->wKeySizeBits;
    const std::size_t length = keyBits / 8;
    // The hash command carries two bytes before the hash, and its length field is a single byte:
    // 253 + 2 = 255 is the most that fits.
    if (length == 0 || hashLength == 0 || hashLength > 253) {
        logTrace(LOG_ERROR, tag, "No key size or a hash of %d bytes", static_cast<int>(hashLength));
        return md::SCARD_E_INVALID_PARAMETER;
    }
    if (chip1 && hashLength >= 256) {
        logTrace(LOG_ERROR, tag, "Illegal signature input size for Idemia smartcard %d > 255",
                 static_cast<int>(hashLength));
        return md::SCARD_E_INVALID_PARAMETER;
    }
    logTrace(
        LOG_INFO, tag,
        chip1 ? "SignDataIdemia called with input data len: %d" : "QuarnSignDataGemsafe called with input data len: %d",
        static_cast<int>(hashLength));
    DWORD rc = manageSecurityEnvironment(cardData, container, algorithm);
    if (rc != 0)
        return rc;

    Answer answer;
    if (!chip1) {
        // This family receives the hash in a command of its own, wrapped in tag 90. For 32 bytes
        // the length field is 0x22, followed by 90 20 and the hash.
        Bytes psoHash = {0x00,
                         0x2A,
                         0x90,
                         0xA0,
                         static_cast<std::uint8_t>(hashLength + 2),
                         0x90,
                         static_cast<std::uint8_t>(hashLength)};
        psoHash.insert(psoHash.end(), hash, hash + hashLength);
        rc = transmitApdu(cardData, psoHash, kLongAnswer, answer);
        if (rc != 0) {
            logTrace(LOG_ERROR, tag, "SCardTransmit (PSO: Hash) errorcode: [0x%02X]", rc);
            return rc;
        }
        if (signingFailed(answer)) {
            logTrace(LOG_ERROR, tag, "PSO: Hash command failed with SW12=%02x %02x", answer.sw1, answer.sw2);
            return md::SCARD_E_UNEXPECTED;
        }
    }
    Bytes cds = {0x00, 0x2A, 0x9E, 0x9A};
    // Here the hash travels inside the signature command. The other family already has it, so its
    // command ends with the expected answer length instead: 0x80 for the 128 bytes of a 1024-bit
    // key, and 0x00, meaning 256, for other sizes.
    if (chip1) {
        cds.push_back(static_cast<std::uint8_t>(hashLength));
        cds.insert(cds.end(), hash, hash + hashLength);
        logTrace(LOG_DEBUG, tag, "APDU PSO.CDS");
    } else {
        cds.push_back(keyBits == 1024 ? 0x80 : 0x00);
        logTrace(LOG_DEBUG, tag, "APDU PSO CDS");
    }
    logDump(cds.data(), cds.size());
    rc = transmitApdu(cardData, cds, kLongAnswer, answer);
    if (rc != 0) {
        logTrace(LOG_ERROR, tag, "SCardTransmit (PSO: CDS) errorcode: [0x%02X]", rc);
        return rc;
    }
    if (signingFailed(answer)) {
        logTrace(LOG_ERROR, tag, "PSO: CDS command failed with SW12=%02x %02x", answer.sw1, answer.sw2);
        return md::SCARD_E_UNEXPECTED;
    }
    // Collected in a buffer of the signature's length; nothing beyond it is taken.
    Bytes collected(answer.data.begin(),
                    answer.data.begin() + static_cast<std::ptrdiff_t>(std::min(answer.data.size(), length)));
    // 61xx says that more bytes are waiting. GET RESPONSE passes xx on as the length, so 61 00
    // asks for 256 bytes. It is sent once, and what it brings is added to the bytes already
    // collected.
    if (answer.sw1 == 0x61 && collected.size() < length) {
        if (chip1)
            logTrace(LOG_DEBUG, tag, "GET RESPONSE command is needed, going to fetch the remaining signature bytes: %d",
                     answer.sw2);
        rc = transmitApdu(cardData, {0x00, 0xC0, 0x00, 0x00, answer.sw2}, kLongAnswer, answer);
        if (rc != 0) {
            logTrace(LOG_ERROR, tag, "SCardTransmit (PSO: CDS) GET RESPONSE errorcode: [0x%02X]", rc);
            return rc;
        }
        const bool ok = chip1 ? answer.is9000() : (answer.sw1 == 0x90 || answer.sw2 == 0x00);
        if (!ok) {
            logTrace(LOG_ERROR, tag, "(PSO: CDS) GET RESPONSE failed with SW12=%02x %02x", answer.sw1, answer.sw2);
            return md::SCARD_E_UNEXPECTED;
        }
        const std::size_t take = std::min(answer.data.size(), length - collected.size());
        collected.insert(collected.end(), answer.data.begin(), answer.data.begin() + static_cast<std::ptrdiff_t>(take));
    }
    // A signature of the wrong length is refused as a whole; this also keeps the copy below within
    // the buffer of `length` bytes.
    if (collected.size() != length) {
        logTrace(LOG_ERROR, tag, "The card answered %d signature bytes instead of %d",
                 static_cast<int>(collected.size()), static_cast<int>(length));
        return md::SCARD_E_UNEXPECTED;
    }
    CallerBuffer out(cardData, length);
    if (!out.get()) {
        logTrace(LOG_ERROR, tag, "Error allocating memory for [*ppbSignature]");
        return md::SCARD_E_NO_MEMORY;
    }
    // The card sends the most significant byte first, while CryptoAPI expects RSA signatures with
    // the least significant byte first, so the order is turned round.
    std::reverse_copy(collected.begin(), collected.end(), out.get());
    *signatureLength = static_cast<md::DWORD>(length);
    *signature = out.release();
    return 0;
}

// Asks the reader, not the card, for its control codes through the PC/SC feature request.
// `features` is cleared first, so a code of 0 means that the reader did not offer the feature or
// that the request failed.
DWORD getReaderFeatures(md::CARD_DATA* cardData, ReaderFeatures& features) {
    features = ReaderFeatures{};
    std::uint8_t answer[200];
    std::size_t length = sizeof(answer);
    DWORD rc = pcsc::control(cardData->hScard, pcsc::controlCode(3400), nullptr, 0, answer, length);
    if (rc != 0) {
        logTrace(LOG_ERROR, "CCIDgetFeatures", "CCIDgetFeatures errorcode: [0x%02X]", rc);
        return rc;
    }
    // Each record has six bytes: tag, length, and a control code with the high byte first. 06 04
    // 42 33 00 06 sets verifyPinDirect to 0x42330006. An incomplete record at the end is ignored.
    for (std::size_t i = 0; i + 6 <= length; i += 6) {
        const std::uint32_t code = static_cast<std::uint32_t>(answer[i + 2]) << 24 |
                                   static_cast<std::uint32_t>(answer[i + 3]) << 16 |
                                   static_cast<std::uint32_t>(answer[i + 4]) << 8 | answer[i + 5];
        std::uint32_t* slot = nullptr;
        switch (answer[i]) {
        case 0x01:
            slot = &features.verifyPinStart;
            break;
        case 0x02:
            slot = &features.verifyPinFinish;
            break;
        case 0x03:
            slot = &features.modifyPinStart;
            break;
        case 0x04:
            slot = &features.modifyPinFinish;
            break;
        case 0x05:
            slot = &features.getKeyPressed;
            break;
        case 0x06:
            slot = &features.verifyPinDirect;
            break;
        case 0x07:
            slot = &features.modifyPinDirect;
            break;
        case 0x0B:
            slot = &features.abort;
            break;
        default:
            break;
        }
        // Unknown tags have no slot and are skipped; if a tag appears twice, the first code other
        // than 0 stays.
        if (slot && *slot == 0)
            *slot = code;
    }
    return 0;
}

}  // namespace mdrv
