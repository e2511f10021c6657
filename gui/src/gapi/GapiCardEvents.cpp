// The card-event callbacks (one per reader, on the card layer's event threads), the reader-set
// check of the timer, and the orderly end of the program.
#include "gapi/CallBackData.h"
#include "gapi/GAPI.h"
#include "gapi/GapiQueuedCall.h"
#include "certstore/CERTIFICATES.h"
#include "settings/GUISettings.h"

#include "eidlib.h"

#include <QCoreApplication>
#include <QDebug>
#include <QTimer>

#include <cstring>
#include <mutex>

using namespace Velna;

// The callback's way into GAPI's private members, always through the gate and only for short
// steps: the registration of certificates in the store runs outside it.
struct CardEventDispatch {
    static bool removeCertificatesWanted(GAPI& gapi) {
        return !gapi.m_certificateStoreLeft && gapi.autoCardReading() && gapi.m_settings->getRemoveCert();
    }
    static bool registerCertificatesWanted(GAPI& gapi) {
        return !gapi.m_certificateStoreLeft && gapi.autoCardReading() && gapi.m_settings->getRegCert();
    }

    // The state changes before the signal goes: the signal reaches the interface's thread queued,
    // and what the interface asks on it (the chosen reader, the address) must already be the new.
    // An event of a reader other than the one in use changes nothing the pages show: neither the
    // choice nor the card they work with. The reader stays in use once its card has left, so that a
    // lookup meanwhile (which may read a card elsewhere) does not make another reader the one in use
    // behind the pages' back; a card put in anywhere then concerns the pages.
    static void cardRemoved(GAPI& gapi, const QString& reader, bool tellInterface) {
        gapi.noteCardPresence(reader, false);
        if (!gapi.concernsReaderInUse(reader))
            return;
        const bool selected = gapi.m_selectedReaderIndex.exchange(-1) != -1;
        gapi.m_addressLoaded.store(false);
        if (tellInterface)
            emit gapi.signalCardChanged(selected ? GAPI::ET_CARD_CHANGED : GAPI::ET_CARD_REMOVED);
    }

    // A card put in the reader in use: the pages read it there (the reader stays in use while it
    // holds a card, so another reader's card asks for no choice). A card put in another reader while
    // the one in use is empty ends that reader's use: the pages' next lookup finds where the cards are.
    static void cardInserted(GAPI& gapi, const QString& reader, bool tellInterface) {
        gapi.noteCardPresence(reader, true);
        if (!gapi.concernsReaderInUse(reader))
            return;
        if (gapi.readerInUse() != reader)
            gapi.forgetReaderInUse();
        gapi.m_addressLoaded.store(false);
        gapi.m_selectedReaderIndex.store(-1);
        if (tellInterface)
            emit gapi.signalCardChanged(GAPI::ET_CARD_CHANGED);
    }

    static void cardStillThere(GAPI& gapi, const QString& reader) { gapi.noteCardPresence(reader, true); }

    static void removeCertificatesFailed(GAPI& gapi) { emit gapi.signalRemoveCertificatesFail(); }
    static void importCertificatesFailed(GAPI& gapi) { emit gapi.signalImportCertificatesFail(); }
    // A card that fails as its event is handled (one that leaves during its first command) is
    // trouble of the pages only where its removal or insertion would have been news to them: the
    // card another reader's failure would report is not the one they show.
    static void cardAccessError(GAPI& gapi, const QString& reader) {
        if (gapi.concernsReaderInUse(reader))
            emit gapi.signalCardAccessError(GAPI::CardUnknownError);
    }

    static void registerReader(GAPI& gapi, const QString& name, QUARN_ReaderContext& reader,
                               CardAtRegistration cardFound);
};

namespace {

// The card type, or unknown when the card cannot tell (a card of no known kind).
QUARN_CardType CardTypeOf(QUARN_ReaderContext& reader) {
    try {
        return reader.getCardType();
    } catch (const QUARN_ExCardTypeUnknown&) {
        return QUARN_CARDTYPE_UNKNOWN;
    }
}

// The card's serial number and validity go to the log at debug level only; reading them costs card
// time (the version file, the identity file) that the reading the interface starts next would wait
// for, so they are read only when the log takes them.
bool DebugLogging() {
    try {
        QUARN_Config level(QUARN_PARAM_LOGGING_LEVEL);
        return std::strcmp(level.getString(), "debug") == 0;
    } catch (const QUARN_Exception&) {
        return false;
    }
}

// Whether the GAPI behind the gate (still there) wants the step.
bool Wanted(CallbackGate& gate, bool (*wanted)(GAPI&)) {
    bool answer = false;
    gate.with([&](GAPI& gapi) { answer = wanted(gapi); });
    return answer;
}

void CardRemoved(CallBackData& data, bool tellInterface) {
    if (Wanted(*data.gate, &CardEventDispatch::removeCertificatesWanted)) {
        QUARN_LOG(QUARN_LOG_LEVEL_DEBUG, "eventCallback", "Will try to RemoveCertificates...");
        if (!CERTIFICATES::RemoveCertificates(data.readerName)) {
            qDebug() << "RemoveCertificates fail";
            QUARN_LOG(QUARN_LOG_LEVEL_DEBUG, "eventCallback", "RemoveCertificates failed!");
            data.gate->with(&CardEventDispatch::removeCertificatesFailed);
        }
    }
    data.gate->with(
        [&data, tellInterface](GAPI& gapi) { CardEventDispatch::cardRemoved(gapi, data.readerName, tellInterface); });
}

void CardInserted(CallBackData& data, QUARN_ReaderContext& reader, bool tellInterface) {
    if (!data.gate->with([&data, tellInterface](GAPI& gapi) {
            CardEventDispatch::cardInserted(gapi, data.readerName, tellInterface);
        }))
        return;
    const QUARN_CardType type = CardTypeOf(reader);
    if (type != QUARN_CARDTYPE_UNKNOWN && DebugLogging()) {
        QUARN_EIDCard& card = reader.getEIDCard();
        QUARN_LOG(QUARN_LOG_LEVEL_DEBUG, "eidgui", "Card inserted with serial number: %s",
                  card.getVersionInfo().getSerialNumber());
        QUARN_LOG(QUARN_LOG_LEVEL_DEBUG, "eidgui", "Card validity begin date: %s", card.getID().getValidityBeginDate());
    }
    if (!Wanted(*data.gate, &CardEventDispatch::registerCertificatesWanted))
        return;
    if (type == QUARN_CARDTYPE_UNKNOWN) {
        QUARN_LOG(QUARN_LOG_LEVEL_DEBUG, "eventCallback", "Unknown Card - skipping ImportCertificates()");
        return;
    }
    QUARN_LOG(QUARN_LOG_LEVEL_DEBUG, "eventCallback", "Will try to ImportCertificates...");
    if (!CERTIFICATES::ImportCertificates(data.readerName)) {
        QUARN_LOG(QUARN_LOG_LEVEL_ERROR, "eventCallback", "ImportCertificates failed!");
        data.gate->with(&CardEventDispatch::importCertificatesFailed);
    }
}

// Whether the reader holds a card. While another task holds the reader (a signature waiting for its
// PIN on the keypad, say) the reader cannot be asked; the event's own reader state then says
// whether the card is still there, so that a card pulled during the task is still reported gone.
bool CardPresent(QUARN_ReaderContext& reader, unsigned long state) {
    try {
        return reader.isCardPresent();
    } catch (const QUARN_ExBadTransaction&) {
        const unsigned long kCardStatePresent = 0x0020;  // PC/SC's SCARD_STATE_PRESENT
        return (state & kCardStatePresent) != 0;
    }
}

void HandleCardEvent(CallBackData& data, unsigned long state) {
    const QByteArray name = data.readerName.toLatin1();
    QUARN_ReaderContext& reader = QUARN_ReaderSet::instance().getReaderByName(name.constData());
    QUARN_LOG(QUARN_LOG_LEVEL_DEBUG, "eventCallback",
              "Card Event received for reader %s: cardState: %u Event Counter: %u",
              data.readerName.toUtf8().constData(), static_cast<unsigned>(state & 0xFFFF),
              static_cast<unsigned>((state >> 16) & 0xFFFF));
    // The first report is the reader as it was at registration. An empty reader then tells the
    // pages nothing: told as a removal, a reader plugged in empty beside the card a page shows
    // would empty that page. A card found then is told as the registration asks (CallBackData.h).
    const bool atRegistration = !data.reported;
    data.reported = true;
    if (!CardPresent(reader, state))
        CardRemoved(data, !atRegistration);
    else if (reader.isCardChanged(data.cardId))
        CardInserted(data, reader, !atRegistration || data.cardAtRegistration == CardAtRegistration::Inserted);
    else {
        data.gate->with([&data](GAPI& gapi) { CardEventDispatch::cardStillThere(gapi, data.readerName); });
        QUARN_LOG(QUARN_LOG_LEVEL_DEBUG, "eventCallback", "Event ignored");
    }
}

void CardEventFailed(CallBackData& data) {
    data.gate->with([&data](GAPI& gapi) { CardEventDispatch::cardAccessError(gapi, data.readerName); });
    CallBackRegistry::noteFailed();
}

void EventCallback(long result, unsigned long state, void* reference) {
    CallBackRegistry::RunningCallback running;
    const std::shared_ptr<CallBackData> data = CallBackRegistry::find(reference);
    if (!data)
        return;  // stopped while this call was on its way
    if (result != 0) {
        // The card service was lost. The registration goes on (its next call is the reader's state
        // once the service is back), and the reader-set check, which finds the loss too, makes the
        // callbacks anew.
        QUARN_LOG(QUARN_LOG_LEVEL_DEBUG, "eventCallback", "Card service lost for reader %s: 0x%lx",
                  data->readerName.toUtf8().constData(), static_cast<unsigned long>(result));
        return;
    }
    try {
        HandleCardEvent(*data, state);
    } catch (const QUARN_Exception& e) {
        qDebug() << "Card event failed" << data->readerName << Qt::hex << static_cast<unsigned>(e.GetError());
        CardEventFailed(*data);
    } catch (const std::exception& e) {
        qDebug() << "Card event failed" << data->readerName << e.what();
        CardEventFailed(*data);
    }
}

}  // namespace

void CardEventDispatch::registerReader(GAPI& gapi, const QString& name, QUARN_ReaderContext& reader,
                                       CardAtRegistration cardFound) {
    void* reference = CallBackRegistry::add(std::make_shared<CallBackData>(name, gapi.m_gate, cardFound));
    unsigned long handle = 0;
    try {
        handle = reader.SetEventCallback(&EventCallback, reference);
    } catch (...) {
        CallBackRegistry::remove(reference);
        throw;
    }
    // A reader registered again: its earlier callback stops, and finds nothing if it still comes.
    const auto oldHandle = gapi.m_callbackHandles.find(name);
    if (oldHandle != gapi.m_callbackHandles.end())
        reader.StopEventCallback(oldHandle->second);
    const auto old = gapi.m_callbackContexts.find(name);
    if (old != gapi.m_callbackContexts.end())
        CallBackRegistry::remove(old->second);
    gapi.m_callbackContexts[name] = reference;
    gapi.m_callbackHandles[name] = handle;
}

bool GAPI::autoCardReading() const { return m_settings->getAutoCardReading(); }

// Queued as a reader-set job, as every change of the callbacks: it waits for card tasks that hold
// a reader, and the GUI thread does not.
void GAPI::setEventCallbacks() {
    postReaderJob([this] { registerEventCallbacks(CardAtRegistration::Inserted); });
}

void GAPI::registerEventCallbacks(CardAtRegistration cardFound) {
    try {
        QUARN_ReaderSet& readers = QUARN_ReaderSet::instance();
        const unsigned long count = readers.readerCount(true);
        QStringList names;
        for (unsigned long i = 0; i < count; i++)
            names << QString::fromUtf8(readers.getReaderName(i));
        keepReaderNames(std::move(names));
        for (unsigned long i = 0; i < count; i++) {
            const char* name = readers.getReaderName(i);
            CardEventDispatch::registerReader(*this, QString::fromLatin1(name), readers.getReaderByName(name),
                                              cardFound);
        }
    } catch (const QUARN_Exception& e) {
        qDebug() << "setEventCallbacks failed" << Qt::hex << static_cast<unsigned>(e.GetError());
        emit signalCardChanged(ET_UNKNOWN);
    }
}

void GAPI::stopAllEventCallbacks() {
    // First no new callback may start, then the running ones end (within the bound), and only then
    // their contexts go.
    for (const auto& entry : m_callbackHandles) {
        try {
            const QByteArray name = entry.first.toLatin1();
            QUARN_ReaderSet::instance().getReaderByName(name.constData()).StopEventCallback(entry.second);
        } catch (const QUARN_Exception& e) {
            // A reader that has gone: its event thread is not stopped. It has told its callback of
            // the loss once and goes on until the SDK is released (it asks for the reader every half
            // second, and reports its events again once a reader of that name is back). Its context
            // leaves the registry below, so that its later calls find nothing and return.
            qDebug() << "StopEventCallback failed for" << entry.first << Qt::hex << static_cast<unsigned>(e.GetError());
        }
    }
    m_callbackHandles.clear();
    for (const auto& entry : m_callbackContexts)
        CallBackRegistry::remove(entry.second);
    m_callbackContexts.clear();
    if (!CallBackRegistry::waitUntilNoneRunning(m_callbackStopTimeoutMs)) {
        // Those still running keep their own context alive and reach this object only through its
        // gate, which the destructor closes.
        QUARN_LOG(QUARN_LOG_LEVEL_ERROR, "eidgui",
                  "Card-event callbacks still running after %d ms; left to end on their own", m_callbackStopTimeoutMs);
    }
}

void GAPI::scheduleReaderSetCheck() {
    if (m_readerCheckQueued.exchange(true))
        return;  // the last tick's check has not run yet
    postReaderJob([this] {
        m_readerCheckQueued = false;
        checkReaderSet();
    });
}

void GAPI::updateReaderList() {
    postReaderJob([this] { checkReaderSet(); });
}

void GAPI::checkReaderSet() {
    try {
        QUARN_ReaderSet& readers = QUARN_ReaderSet::instance();
        if (readers.isReadersChanged()) {
            stopAllEventCallbacks();
            readers.releaseReaders(false);
            keepReaderNames({});
            if (readers.readerCount(false) == 0)
                emit signalCardAccessError(NoReaderFound);
        }
        // Readers back after a change, or come only now: what they hold is news to the pages.
        if (m_callbackHandles.empty())
            registerEventCallbacks(CardAtRegistration::Inserted);
    } catch (const QUARN_Exception& e) {
        qDebug() << "updateReaderList failed" << Qt::hex << static_cast<unsigned>(e.GetError());
        try {
            stopAllEventCallbacks();
            QUARN_ReaderSet::instance().releaseReaders(false);
            keepReaderNames({});
        } catch (const QUARN_Exception&) {
            // The next tick starts again.
        }
    }
}

void GAPI::endCardEvents() {
    try {
        if (!m_certificateStoreLeft && autoCardReading() && m_settings->getRemoveCert()) {
            QUARN_ReaderSet& readers = QUARN_ReaderSet::instance();
            for (unsigned long i = 0; i < readers.readerCount(false); i++)
                CERTIFICATES::RemoveCertificates(QString::fromLatin1(readers.getReaderName(i)));
        }
    } catch (const QUARN_Exception&) {
    }
    try {
        forgetAllCertificates();
    } catch (const QUARN_Exception&) {
    }
    try {
        stopAllEventCallbacks();
    } catch (const QUARN_Exception&) {
    }
}

void GAPI::quitApplication() {
    m_quitAsked = true;
    if (!m_quitting) {
        endCardWork();
        return;
    }
    // Asked again: while the card work ends, its end quits the loop; once it has, at once.
    if (m_cardWorkEnded)
        QCoreApplication::quit();
}

void GAPI::endCardWork() {
    m_quitting = true;
    m_readerTimer->stop();
    // An answer of the identity service would reach no one: a request that waits for it ends now,
    // rather than holding the program until the service's time-out. Signatures and their
    // time-stamps are left to finish.
    MtlsClient::StopAll();
    emit signalProgramEnding();
    // Runs once no card task holds a reader (none starts from now on): a batch of signatures
    // finishes its files, a PIN-pad entry its wait, while the GUI thread serves them. Then the loop
    // ends when a quit was asked for; the answer is queued to this object, so that a GAPI destroyed
    // first takes it with it.
    postReaderJob([this] {
        endCardEvents();
        GAPI_QUEUE_CALL(this, cardWorkEnded);
    });
}

void GAPI::cardWorkEnded() {
    m_cardWorkEnded = true;
    if (m_quitAsked)
        QCoreApplication::quit();
}
