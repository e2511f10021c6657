#include "applayer/card/ReaderContext.h"

#include "applayer/card/EIDCard.h"
#include "cardlayer/Reader.h"
#include "common/Log.h"
#include "common/MWException.h"

namespace Velna {

namespace {

// The identity file, and the part of it that a card of a known kind must let us read before it
// becomes a card object (bypassing the card-file cache, so that the read reaches the card).
const char* const ID_FILE_PATH = "3F005F00EF02";
const unsigned long ID_PROBE_OFFSET = 182;
const unsigned long ID_PROBE_LENGTH = 17;

bool IsCardPresent(tCardStatus status) {
    return status == CARD_INSERTED || status == CARD_STILL_PRESENT || status == CARD_OTHER;
}

}  // namespace

APL_ReaderContext::APL_ReaderContext(CReader& reader) : m_reader(&reader), m_name(reader.GetReaderName()) {}

APL_ReaderContext::~APL_ReaderContext() {
    if (m_inTransaction) {
        try {
            EndTransaction();
        } catch (...) {
            // The card may be gone; the transaction ends with it.
        }
    }
    m_inUse = false;
    deleteCard();
}

void APL_ReaderContext::deleteCard() {
    delete m_card;
    m_card = nullptr;
}

bool APL_ReaderContext::cardPresentStatus() const { return IsCardPresent(m_lastStatus); }

bool APL_ReaderContext::connectCard() {
    CMutexGuard guard(&m_connectMutex);
    // Polling the card talks to it: while a card operation holds the reader (a PIN-pad entry may
    // take minutes), the poll would wait for it, so it fails at once like every card operation.
    APL_ReaderLock lock(*this);
    // Taken before the poll: an event while it runs makes the next followCardEvents poll again. A
    // poll that fails keeps none, so that the next one polls too.
    const std::optional<uint64_t> eventsBefore = m_followsCardEvents ? m_reader->CardEvents() : std::nullopt;
    m_cardEventsAtPoll = NO_POLL;
    const bool made = pollReader();
    m_cardEventsAtPoll = eventsBefore.value_or(NO_POLL);
    return made;
}

// Runs under the reader lock that connectCard holds.
bool APL_ReaderContext::pollReader() {
    try {
        m_lastStatus = m_reader->Status(true);
    } catch (CMWException& e) {
        if (e.GetError() == VELNA_ERR_CANT_CONNECT) {
            m_lastStatus = CARD_INSERTED;
            MWLOG(LEV_ERROR, MOD_APPLAYER, "Could not connect to card");
        }
        throw;
    }

    const tCardStatus status = m_lastStatus;
    if (status == CARD_NOT_PRESENT || status == CARD_REMOVED) {
        deleteCard();
        return false;
    }
    if (m_card != nullptr && status == CARD_STILL_PRESENT)
        return false;

    // A new card: inserted, another one in its place, or still present without a card object.
    deleteCard();
    m_cardId++;
    const APL_CardType type = ConvertCardType();
    if (type != APL_CARDTYPE_VOB && type != APL_CARDTYPE_KAL)
        return false;
    m_card = new APL_EIDCard(this, type);
    return true;
}

// Runs under the reader lock that connectCard holds.
APL_CardType APL_ReaderContext::ConvertCardType() {
    tCardType calType;
    try {
        calType = m_reader->GetCardType();
    } catch (CMWException& e) {
        if (e.GetError() == VELNA_ERR_NO_CARD)
            return APL_CARDTYPE_UNKNOWN;
        throw;
    }
    if (calType != CARD_VOB && calType != CARD_KAL)
        return APL_CARDTYPE_UNKNOWN;

    try {
        m_reader->ReadFileFromCard(ID_FILE_PATH, ID_PROBE_OFFSET, ID_PROBE_LENGTH);
    } catch (CMWException& e) {
        if (e.GetError() == VELNA_ERR_FILE_NOT_FOUND || e.GetError() == VELNA_ERR_NO_CARD)
            return APL_CARDTYPE_UNKNOWN;
        throw;
    }
    MWLOG(LEV_DEBUG, MOD_APPLAYER, "APL ConvertCardType tCardType: %d", static_cast<int>(calType));
    return calType == CARD_VOB ? APL_CARDTYPE_VOB : APL_CARDTYPE_KAL;
}

bool APL_ReaderContext::isCardPresent() {
    connectCard();
    return cardPresentStatus();
}

void APL_ReaderContext::followCardEvents() {
    m_followsCardEvents = true;
    const std::optional<uint64_t> events = m_reader->CardEvents();
    if (events && *events == m_cardEventsAtPoll)
        return;
    connectCard();
}

unsigned long APL_ReaderContext::getCardId() const { return cardPresentStatus() ? m_cardId.load() : 0; }

bool APL_ReaderContext::isCardChanged(unsigned long& ulId) {
    connectCard();
    if (m_cardId == ulId)
        return false;
    ulId = m_cardId;
    return true;
}

APL_CardType APL_ReaderContext::getCardType() {
    if (m_card == nullptr)
        connectCard();
    if (!cardPresentStatus())
        throw CMWException(VELNA_ERR_NO_CARD, __FILE__, __LINE__);
    return m_card != nullptr ? m_card->getType() : APL_CARDTYPE_UNKNOWN;
}

APL_Card* APL_ReaderContext::getCard() {
    connectCard();
    return m_card;
}

APL_EIDCard* APL_ReaderContext::getEIDCard() {
    connectCard();
    if (m_card == nullptr || m_card->getType() == APL_CARDTYPE_UNKNOWN)
        return nullptr;
    return dynamic_cast<APL_EIDCard*>(m_card);
}

bool APL_ReaderContext::holdsCardWithSerialNumber(const std::string& serialNumber) {
    connectCard();
    if (!cardPresentStatus())
        return false;
    APL_ReaderLock lock(*this);
    try {
        return m_reader->GetSerialNr() == serialNumber;
    } catch (CMWException&) {
        return false;
    }
}

// The reader tells its features through a card connection: a card in the reader is connected first
// (an empty reader answers false).
bool APL_ReaderContext::isPinpad() {
    connectCard();
    APL_ReaderLock lock(*this);
    return m_reader->IsPinpadReader();
}

unsigned long APL_ReaderContext::SetEventCallback(tEventCallback callback, void* pvRef) const {
    return m_reader->SetEventCallback(callback, pvRef);
}

void APL_ReaderContext::StopEventCallback(unsigned long ulHandle) const { m_reader->StopEventCallback(ulHandle); }

void APL_ReaderContext::BeginTransaction() {
    bool expected = false;
    if (!m_inTransaction.compare_exchange_strong(expected, true))
        throw CMWException(VELNA_ERR_BAD_TRANSACTION, __FILE__, __LINE__);
    CMutexGuard guard(&m_transactionMutex);
    try {
        connectCard();
        m_reader->Lock();
    } catch (...) {
        m_inTransaction = false;
        throw;
    }
}

void APL_ReaderContext::EndTransaction() {
    if (!m_inTransaction)
        throw CMWException(VELNA_ERR_BAD_TRANSACTION, __FILE__, __LINE__);
    CMutexGuard guard(&m_transactionMutex);
    try {
        m_reader->Unlock();
    } catch (...) {
        m_inTransaction = false;
        throw;
    }
    m_inTransaction = false;
}

void APL_ReaderContext::lockReader() {
    bool expected = false;
    if (!m_inUse.compare_exchange_strong(expected, true))
        throw CMWException(VELNA_ERR_BAD_TRANSACTION, __FILE__, __LINE__);
}

void APL_ReaderContext::unlockReader() {
    bool expected = true;
    if (!m_inUse.compare_exchange_strong(expected, false))
        throw CMWException(VELNA_ERR_BAD_TRANSACTION, __FILE__, __LINE__);
}

APL_ReaderLock::~APL_ReaderLock() {
    try {
        m_context.unlockReader();
    } catch (...) {
        // Only this guard releases the lock it took: nothing to do.
    }
}

}  // namespace Velna
