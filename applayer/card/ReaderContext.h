// APL_ReaderContext: one card reader as the application layer sees it. It notices card changes,
// turns a card of a known kind into a card object (APL_EIDCard), numbers the cards it has seen
// (cardId), serialises the card operations through the reader lock and offers the caller-driven
// card transaction.
//
// The reader lock fails fast: a second caller - another thread, or the holder itself asking again -
// gets VELNA_ERR_BAD_TRANSACTION at once instead of waiting. Card operations take it through
// APL_ReaderLock, which lets go on every path out. BeginTransaction likewise fails at once while a
// transaction is open.
//
// connectCard may replace the card object, so the caller serialises connectCard against the card
// operations of the same context (the public SDK holds its context mutex around every call).
// Created by CAppLayer only.
#ifndef JURN_APPLAYER_READERCONTEXT_H
#define JURN_APPLAYER_READERCONTEXT_H

#include "applayer/card/CardTypes.h"
#include "cardlayer/CardLayerConst.h"
#include "cardlayer/EventCallbackThread.h"
#include "common/Mutex.h"

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>

namespace Velna {

class APL_Card;
class APL_EIDCard;
class CReader;

class APL_ReaderContext {
public:
    // Ends an open transaction, lets go of a held reader lock and deletes the card object.
    ~APL_ReaderContext();
    APL_ReaderContext(const APL_ReaderContext&) = delete;
    APL_ReaderContext& operator=(const APL_ReaderContext&) = delete;

    // The reader's name, as the card layer gave it when the context was made.
    const char* getName() const { return m_name.c_str(); }

    // Polls the reader and follows a card change; true only when this call made a new card object.
    // Takes the reader lock, as the card operations do.
    bool connectCard();
    // connectCard, then whether a card is in the reader.
    bool isCardPresent();
    // connectCard unless no card was inserted or removed since the last one: the card layer's watch
    // of the reader counts the card events that the service reports, and while its count stands
    // still the reader is not asked. Then getCardId tells the card in the reader, a card taken out
    // or swapped included, at no round trip to the service when nothing happened.
    void followCardEvents();
    // The id of the current card, 0 when the last poll saw no card; does not poll.
    unsigned long getCardId() const;
    // connectCard; when the current card id differs from ulId, writes it there and returns true.
    bool isCardChanged(unsigned long& ulId);
    // The card object's type, APL_CARDTYPE_UNKNOWN when a card of no known kind is in the reader;
    // VELNA_ERR_NO_CARD without a card.
    APL_CardType getCardType();
    // connectCard, then the card object; null for no card or a card of no known kind. The object
    // lives until the next connectCard that sees another card.
    APL_Card* getCard();
    APL_EIDCard* getEIDCard();

    // connectCard, then whether the card in the reader has that serial number; false for an empty
    // reader and for a card that cannot tell its serial number (one of no known kind). Takes the
    // reader lock.
    bool holdsCardWithSerialNumber(const std::string& serialNumber);

    // connectCard, then whether the reader has a PIN pad; false for an empty reader (the reader
    // tells its features through a card connection). Takes the reader lock.
    bool isPinpad();

    // Card-event callbacks, handled by the card layer's reader (the callback runs on its thread).
    unsigned long SetEventCallback(tEventCallback callback, void* pvRef) const;
    void StopEventCallback(unsigned long ulHandle) const;

    // A card transaction that spans calls. VELNA_ERR_BAD_TRANSACTION for a second Begin while one is
    // open, and for an End without a Begin.
    void BeginTransaction();
    void EndTransaction();

    // The reader lock (see above). unlockReader while the lock is not held: VELNA_ERR_BAD_TRANSACTION.
    void lockReader();
    void unlockReader();

    // The card layer's reader; used by the card objects under the reader lock.
    CReader& getCalReader() const { return *m_reader; }

private:
    friend class CAppLayer;
    explicit APL_ReaderContext(CReader& reader);

    // The poll of connectCard, under its reader lock: the reader's status and the card object.
    bool pollReader();
    // Detects the kind of the card in the reader (see connectCard), under its reader lock.
    APL_CardType ConvertCardType();
    void deleteCard();
    bool cardPresentStatus() const;

    std::atomic<bool> m_inUse{false};
    std::atomic<bool> m_inTransaction{false};
    CMutex m_transactionMutex;
    CMutex m_connectMutex;
    APL_Card* m_card = nullptr;
    CReader* m_reader;
    std::atomic<tCardStatus> m_lastStatus{CARD_NOT_PRESENT};
    const std::string m_name;
    std::atomic<uint32_t> m_cardId{0};
    // The card layer's count of card events when the last successful poll began (NO_POLL: none
    // such, or the reader was not watched then); kept once followCardEvents has started the watch.
    static constexpr uint64_t NO_POLL = UINT64_MAX;
    std::atomic<bool> m_followsCardEvents{false};
    std::atomic<uint64_t> m_cardEventsAtPoll{NO_POLL};
};

// Holds the reader lock of a context for the length of a scope.
class APL_ReaderLock {
public:
    explicit APL_ReaderLock(APL_ReaderContext& context) : m_context(context) { m_context.lockReader(); }
    ~APL_ReaderLock();
    APL_ReaderLock(const APL_ReaderLock&) = delete;
    APL_ReaderLock& operator=(const APL_ReaderLock&) = delete;

private:
    APL_ReaderContext& m_context;
};

}  // namespace Velna

#endif
