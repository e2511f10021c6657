// QUARN_ReaderContext: one reader, the card in it, card events and transactions.
#include "eidlib/SdkEventCallbacks.h"
#include "eidlib/SdkInternal.h"
#include "eidlib/SdkTestPauses.h"

#include "applayer/card/EIDCard.h"
#include "applayer/card/ReaderContext.h"
#include "common/Log.h"

#include <exception>

namespace Velna {

namespace {

const unsigned long CARD_KEY = 1;

APL_ReaderContext& Reader(void* impl) { return *static_cast<APL_ReaderContext*>(impl); }

QUARN_CardType PublicCardType(APL_CardType type) {
    switch (type) {
    case APL_CARDTYPE_VOB:
        return QUARN_CARDTYPE_VOB;
    case APL_CARDTYPE_KAL:
        return QUARN_CARDTYPE_KAL;
    default:
        return QUARN_CARDTYPE_UNKNOWN;
    }
}

}  // namespace

QUARN_ReaderContext::QUARN_ReaderContext(const QUARN_SharedContext* context, void* impl)
    : QUARN_Object(context, impl), m_cardid(0) {}

QUARN_ReaderContext::~QUARN_ReaderContext() = default;

// The name the reader set keeps: it stays readable after the reader is released.
const char* QUARN_ReaderContext::getName() {
    return QUARN_ObjectAccess::frame(*this, [&] { return m_context->readerName; });
}

bool QUARN_ReaderContext::isCardPresent() {
    return QUARN_ObjectAccess::frame(*this, [&] { return Reader(m_impl).isCardPresent(); });
}

QUARN_CardType QUARN_ReaderContext::getCardType() {
    return QUARN_ObjectAccess::frame(*this, [&] { return PublicCardType(Reader(m_impl).getCardType()); });
}

bool QUARN_ReaderContext::isCardChanged(unsigned long& ulOldId) {
    return QUARN_ObjectAccess::frame(*this, [&] { return Reader(m_impl).isCardChanged(ulOldId); });
}

bool QUARN_ReaderContext::isPinpad() {
    return QUARN_ObjectAccess::frame(*this, [&] { return Reader(m_impl).isPinpad(); });
}

QUARN_Card& QUARN_ReaderContext::getCard() {
    return QUARN_ObjectAccess::frame(*this, [&]() -> QUARN_Card& {
        APL_ReaderContext& reader = Reader(m_impl);
        QUARN_Card* existing = dynamic_cast<QUARN_Card*>(getObject(CARD_KEY));
        unsigned long seen = m_cardid;
        const bool changed = reader.isCardChanged(seen);
        m_cardid = seen;
        if (existing != nullptr) {
            if (!changed)
                return *existing;
            // The earlier card's object stays alive for references still held; it fails its check.
            detachObject();
        }
        const APL_CardType type = reader.getCardType();
        APL_EIDCard* eidCard = dynamic_cast<APL_EIDCard*>(reader.getCard());
        if ((type != APL_CARDTYPE_VOB && type != APL_CARDTYPE_KAL) || eidCard == nullptr)
            throw QUARN_ExCardTypeUnknown();
        // Another card came in between the two polls: the object is not the card we counted.
        if (reader.getCardId() != m_cardid)
            throw QUARN_ExCardChanged();
        QUARN_SharedContext record = *m_context;
        record.reader = &reader;
        record.cardId = static_cast<uint32_t>(m_cardid);
        std::unique_ptr<QUARN_EIDCard> wrapper(QUARN_ObjectAccess::make<QUARN_EIDCard>(&record, eidCard));
        setObject(CARD_KEY, wrapper.get());
        return *wrapper.release();
    });
}

QUARN_EIDCard& QUARN_ReaderContext::getEIDCard() {
    const QUARN_CardType type = getCardType();
    if (type != QUARN_CARDTYPE_VOB && type != QUARN_CARDTYPE_KAL)
        throw QUARN_ExCardTypeUnknown();
    return static_cast<QUARN_EIDCard&>(getCard());
}

void QUARN_ReaderContext::releaseCard(bool bAllReference) {
    QUARN_ObjectAccess::frame(*this, [&] {
        if (bAllReference)
            deleteAllObjects();
    });
}

// The card layer calls the SDK's relay, which calls the caller's callback while it is registered.
// Its event thread may call it at once, before this call returns. A registration that the SDK's end
// removes meanwhile is refused, but only once that first call has returned: the caller, told that
// nothing was registered, frees pvRef. The wait is made outside the reader's lock, which the
// callback may be waiting for (it checked its reader object before the end began).
unsigned long QUARN_ReaderContext::SetEventCallback(tEventCallback callback, void* pvRef) {
    sdk::EventCallbacks& callbacks = sdk::EventCallbacks::instance();
    std::exception_ptr cardLayerFailure;
    bool endedMeanwhile = false;
    const unsigned long handle = QUARN_ObjectAccess::frame(*this, [&] {
        APL_ReaderContext& reader = Reader(m_impl);
        const unsigned long handle = callbacks.add(callback, pvRef, reader.getCalReader(), m_context->epoch);
        unsigned long cardLayerHandle = 0;
        try {
            cardLayerHandle =
                reader.SetEventCallback(sdk::EventCallbacks::Relay, sdk::EventCallbacks::relayReference(handle));
        } catch (...) {
            cardLayerFailure = std::current_exception();
            return handle;
        }
        sdk::RegistrationPause();
        if (!callbacks.setCardLayerHandle(handle, cardLayerHandle)) {
            // releaseSDK removed it; the card layer, which it ends only after this call lets go of
            // the reader, is still there to stop the thread.
            endedMeanwhile = true;
            try {
                reader.StopEventCallback(cardLayerHandle);
            } catch (...) {
                // The thread then runs on until the card layer ends, and the relay calls nothing for it.
            }
        }
        return handle;
    });
    if (!cardLayerFailure && !endedMeanwhile)
        return handle;
    sdk::WithSdkExceptions([&] {
        callbacks.discard(handle);
        if (cardLayerFailure)
            std::rethrow_exception(cardLayerFailure);
    });
    throw QUARN_ExReaderSetChanged();
}

// Returns once the callback no longer runs (unless waiting could never end: the callback itself
// asks, or it waits for the caller's callback): the caller may then free what it handed to the
// callback. The registration is found by the reader's name, which the object keeps in its own
// record: so it is also ended through an object that releaseReaders released (whose
// application-layer reader context is freed), and through another object of the same reader. No
// lock of the reader is taken: the callback may be waiting for it. An object of before a fork names
// a registration of the parent: the child's registrations of the same number are not its own.
bool QUARN_ReaderContext::StopEventCallback(unsigned long ulHandle) {
    return sdk::WithSdkExceptions([&] {
        if (sdk::MadeBeforeAFork(m_context->epoch))
            throw QUARN_ExReaderSetChanged();
        const std::string readerName = m_context->readerName;
        const sdk::EventCallbacks::tRemoval removal = sdk::EventCallbacks::instance().remove(ulHandle, readerName);
        if (removal != sdk::EventCallbacks::NOT_OF_READER)
            return removal == sdk::EventCallbacks::RETURNED;
        MWLOG(LEV_ERROR, MOD_SDK, "StopEventCallback: %lu is no event callback handle of the reader %s", ulHandle,
              readerName.c_str());
        throw QUARN_ExParamRange();
    });
}

void QUARN_ReaderContext::BeginTransaction() {
    QUARN_ObjectAccess::frame(*this, [&] { Reader(m_impl).BeginTransaction(); });
}

void QUARN_ReaderContext::EndTransaction() {
    QUARN_ObjectAccess::frame(*this, [&] { Reader(m_impl).EndTransaction(); });
}

}  // namespace Velna
