/*
 * Opens a PC/SC connection in stages (context, reader list, shared card connection, status,
 * transaction) and stores each handle as soon as it exists. Any failure after the context exists
 * can therefore go through `disconnect`, which releases what has been stored so far, in reverse
 * order.
 */
#include "host_pcsc.h"

#include <winscard.h>

namespace host {

bool PcscConnection::connect(const std::string& readerPart, std::string& error) {
    // Clears `reader_` as well as old handles; the search below takes an empty `reader_` to mean
    // that nothing matched.
    disconnect(false);
    SCARDCONTEXT context = 0;
    LONG rc = SCardEstablishContext(SCARD_SCOPE_SYSTEM, nullptr, nullptr, &context);
    if (rc != SCARD_S_SUCCESS) {
        error = "SCardEstablishContext " + std::to_string(rc);
        return false;
    }
    context_ = static_cast<std::uintptr_t>(context);
    DWORD size = 0;
    rc = SCardListReaders(context, nullptr, nullptr, &size);
    std::string names(size, '\0');
    if (rc == SCARD_S_SUCCESS)
        rc = SCardListReaders(context, nullptr, names.data(), &size);
    if (rc != SCARD_S_SUCCESS) {
        error = "SCardListReaders " + std::to_string(rc);
        disconnect(false);
        return false;
    }
    // The list is a run of NUL-terminated names closed by an empty one: for "A\0BC\0\0" the steps
    // are 2 and 3 bytes, then `*name` is zero. The first match wins.
    for (const char* name = names.c_str(); *name; name += std::string(name).size() + 1) {
        if (std::string(name).find(readerPart) != std::string::npos) {
            reader_ = name;
            break;
        }
    }
    if (reader_.empty()) {
        error = "no reader " + readerPart;
        disconnect(false);
        return false;
    }
    SCARDHANDLE card = 0;
    DWORD protocol = 0;
    rc = SCardConnect(context, reader_.c_str(), SCARD_SHARE_SHARED, SCARD_PROTOCOL_T0 | SCARD_PROTOCOL_T1, &card,
                      &protocol);
    if (rc != SCARD_S_SUCCESS) {
        error = "SCardConnect " + std::to_string(rc);
        disconnect(false);
        return false;
    }
    card_ = static_cast<std::uintptr_t>(card);
    t0_ = protocol == SCARD_PROTOCOL_T0;
    BYTE atr[MAX_ATR_SIZE];
    DWORD atrLength = sizeof(atr);
    DWORD state = 0;
    DWORD active = 0;
    DWORD nameLength = 0;
    rc = SCardStatus(card, nullptr, &nameLength, &state, &active, atr, &atrLength);
    if (rc == SCARD_S_SUCCESS)
        rc = SCardBeginTransaction(card);
    if (rc != SCARD_S_SUCCESS) {
        error = "SCardStatus/SCardBeginTransaction " + std::to_string(rc);
        disconnect(false);
        return false;
    }
    // Stored only once the transaction is held, so a failed call leaves `atr_` empty.
    atr_.assign(atr, atr + atrLength);
    return true;
}

void PcscConnection::disconnect(bool reset) {
    if (card_ != 0) {
        // The transaction belongs to the card handle, so it ends before that handle is closed.
        SCardEndTransaction(static_cast<SCARDHANDLE>(card_), SCARD_LEAVE_CARD);
        SCardDisconnect(static_cast<SCARDHANDLE>(card_), reset ? SCARD_RESET_CARD : SCARD_LEAVE_CARD);
        card_ = 0;
    }
    if (context_ != 0) {
        SCardReleaseContext(static_cast<SCARDCONTEXT>(context_));
        context_ = 0;
    }
    atr_.clear();
    reader_.clear();
}

}  // namespace host
