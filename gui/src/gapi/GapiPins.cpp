// The PIN operations: verify, change, tries left of a PIN and of its PUK, and the unblock with the
// PUK. Each worker finds the card anew; an empty PIN lets the card layer ask for it (its dialog,
// parented to the program's window, or the reader's PIN pad). The PIN operations (verify, change,
// unblock) run one at a time. PINs and PUKs never reach a log line or a signal, and the copies
// made here are wiped after use.
#include "gapi/GAPI.h"
#include "gapi/GapiQueuedCall.h"
#include "gapi/SecretText.h"

#include "eidlib.h"

#include <QDebug>

#include <functional>
#include <memory>

using namespace Velna;
using gapisecret::SecretBytes;
using gapisecret::WipeText;

namespace {

constexpr int NO_TRIES_VALUE = GAPI::TRIES_NO_VALUE;

struct tPinKind {
    unsigned long reference;
    GAPI::PinUsage usage;
    const char* blockedWarning;
};

const tPinKind AUTH_KIND{QUARN_Pin::AUTH_PIN, GAPI::AuthPin, "WARNING: Auth PIN blocked!"};
const tPinKind SIGN_KIND{QUARN_Pin::SIGN_PIN, GAPI::SignPin, "WARNING: Sign PIN blocked!"};

QUARN_Pin& PinOf(QUARN_EIDCard& card, const tPinKind& kind) { return card.getPins().getPinByPinRef(kind.reference); }

void WarnWhenBlocked(const tPinKind& kind, unsigned long triesLeft) {
    if (triesLeft == 0)
        qDebug() << kind.blockedWarning << triesLeft;
}

// The tries left as the result signals carry them: the card's -1 ("cannot tell") stays -1.
uint AsTries(long value) { return static_cast<uint>(value); }

// The PinUsage of a PIN reference, -1 for one that names no PIN of the card.
int UsageOfReference(unsigned long reference) {
    if (reference == AUTH_KIND.reference)
        return AUTH_KIND.usage;
    if (reference == SIGN_KIND.reference)
        return SIGN_KIND.usage;
    return -1;
}

// The one answer of a PIN call: the count the work gives, or, once the work ends without giving
// one (its error reported, a card lookup that failed, an exception of any kind), the no-value
// count.
class PinAnswer {
public:
    explicit PinAnswer(std::function<void(int)> send) : m_send(std::move(send)) {}
    ~PinAnswer() {
        if (m_given)
            return;
        try {
            m_send(NO_TRIES_VALUE);
        } catch (...) {
            qDebug() << "GAPI: a PIN call's answer could not be sent";
        }
    }
    PinAnswer(const PinAnswer&) = delete;
    PinAnswer& operator=(const PinAnswer&) = delete;

    void give(int triesLeft) {
        m_given = true;
        m_send(triesLeft);
    }
    // The work answered another way (the unblock's success).
    void given() { m_given = true; }

private:
    std::function<void(int)> m_send;
    bool m_given = false;
};

}  // namespace

// The common frame of the verify, change and tries-left workers, in a card task: the call's answer
// (for a PIN operation, after its end), the dialogs' parent, the log line, the card lookup, the
// operation inside the error mapping, then the answer with the tries left held at that moment: the
// no-value count when the lookup failed, or when an SDK error came before the card gave a count.
#define GAPI_PIN_WORKER(logName, kind, signal, endsOperation, operation)    \
    PinAnswer answer([this](int tries) {                                    \
        if constexpr (endsOperation)                                        \
            endPinOperation();                                              \
        emit signal(tries, kind.usage);                                     \
    });                                                                     \
    parentPinDialogs();                                                     \
    unsigned long triesLeft = static_cast<unsigned long>(NO_TRIES_VALUE);   \
    QUARN_LOG(QUARN_LOG_LEVEL_DEBUG, "eidgui", "GetCardInstance " logName); \
    withCardErrors([&] {                                                    \
        QUARN_EIDCard* card = getCardInstance();                            \
        if (card == nullptr)                                                \
            return;                                                         \
        QUARN_Pin& pinObject = PinOf(*card, kind);                          \
        operation;                                                          \
    });                                                                     \
    answer.give(static_cast<int>(triesLeft))

namespace {

// Whether the worker's answer ends a PIN operation (verify, change) or a query (tries left).
constexpr bool PIN_OPERATION = true;
constexpr bool QUERY = false;

// The verify and change operations as the workers share them, on PINs already taken out of their
// texts.
void Verify(QUARN_Pin& pinObject, const char* pin, unsigned long& triesLeft, const tPinKind& kind) {
    pinObject.verifyPin(pin, triesLeft, true, nullptr);
    WarnWhenBlocked(kind, triesLeft);
}

void Change(QUARN_Pin& pinObject, const char* currentPin, const char* newPin, unsigned long& triesLeft,
            const tPinKind& kind) {
    pinObject.changePin(currentPin, newPin, triesLeft, "", true, nullptr);
    WarnWhenBlocked(kind, triesLeft);
}

void TriesLeft(QUARN_Pin& pinObject, unsigned long& triesLeft, const tPinKind& kind) {
    triesLeft = AsTries(pinObject.getTriesLeft());
    WarnWhenBlocked(kind, triesLeft);
}

// A PIN or PUK given as text (digits), in the card layer's encoding (Latin-1). The text is wiped
// where GAPI held its only copy, so that no copy of the secret outlives the call but the caller's
// own, and the bytes are wiped when their last holder goes (a task holds them until it ends).
std::shared_ptr<const SecretBytes> TakePin(QString& pin) {
    auto bytes = std::make_shared<const SecretBytes>(pin.toLatin1());
    WipeText(pin);
    return bytes;
}

}  // namespace

void GAPI::verifyPinOf(int usage, const char* pin) {
    if (usage == AuthPin) {
        GAPI_PIN_WORKER("verifyAuthPin", AUTH_KIND, signalTestPinFinished, PIN_OPERATION,
                        Verify(pinObject, pin, triesLeft, AUTH_KIND));
        return;
    }
    GAPI_PIN_WORKER("verifySignPin", SIGN_KIND, signalTestPinFinished, PIN_OPERATION,
                    Verify(pinObject, pin, triesLeft, SIGN_KIND));
}

void GAPI::changePinOf(int usage, const char* currentPin, const char* newPin) {
    if (usage == AuthPin) {
        GAPI_PIN_WORKER("changeAuthPin", AUTH_KIND, signalModifyPinFinished, PIN_OPERATION,
                        Change(pinObject, currentPin, newPin, triesLeft, AUTH_KIND));
        return;
    }
    GAPI_PIN_WORKER("changeSignPin", SIGN_KIND, signalModifyPinFinished, PIN_OPERATION,
                    Change(pinObject, currentPin, newPin, triesLeft, SIGN_KIND));
}

void GAPI::triesLeftOf(int usage) {
    if (usage == AuthPin) {
        GAPI_PIN_WORKER("getTriesLeftAuthPin", AUTH_KIND, signalTriesLeftPinFinished, QUERY,
                        TriesLeft(pinObject, triesLeft, AUTH_KIND));
        return;
    }
    GAPI_PIN_WORKER("getTriesLeftSignPin", SIGN_KIND, signalTriesLeftPinFinished, QUERY,
                    TriesLeft(pinObject, triesLeft, SIGN_KIND));
}

void GAPI::pukTriesLeftOf(int usage) {
    if (usage == AuthPin) {
        GAPI_PIN_WORKER("getTriesLeftAuthPuk", AUTH_KIND, signalTriesLeftPukFinished, QUERY,
                        triesLeft = pinObject.getTriesLeftPuk());
        return;
    }
    GAPI_PIN_WORKER("getTriesLeftSignPuk", SIGN_KIND, signalTriesLeftPukFinished, QUERY,
                    triesLeft = pinObject.getTriesLeftPuk());
}

#undef GAPI_PIN_WORKER

void GAPI::runPinTask(std::function<void()> work, void (GAPI::*answer)(int, int), int usage) {
    if (!runTask(std::move(work)))
        answerRefused(answer, usage);
}

void GAPI::runPinOperation(std::function<void()> work, void (GAPI::*answer)(int, int), int usage) {
    if (m_pinOperationRunning) {
        // A second click, or another page, before the first one's answer: it would ask for the PIN
        // again, or give the same PUK again.
        qDebug() << "GAPI: a PIN operation is already running; this one is refused";
        answerRefused(answer, usage);
        return;
    }
    if (!runTask(std::move(work))) {
        answerRefused(answer, usage);
        return;
    }
    // The task's end is queued to this thread: it comes after this.
    m_pinOperationRunning = true;
    emit signalPinOperationRunningChanged();
}

void GAPI::endPinOperation() { GAPI_QUEUE_CALL(this, pinOperationEnded); }

void GAPI::pinOperationEnded() {
    m_pinOperationRunning = false;
    emit signalPinOperationRunningChanged();
}

void GAPI::answerRefused(void (GAPI::*answer)(int, int), int usage) {
    // Queued, as a task's answer comes: the handler that asked ends before the answer's handler
    // runs.
    QMetaObject::invokeMethod(
        this, [this, answer, usage] { (this->*answer)(TRIES_NO_VALUE, usage); }, Qt::QueuedConnection);
}

void GAPI::unlockPIN(QString activationPuk, QString activationPin, ulong pinType, bool newPin) {
    // The PUK itself is never written.
    QUARN_LOG(QUARN_LOG_LEVEL_DEBUG, "eidgui", "C++: unlockPIN");
    const auto puk = TakePin(activationPuk);
    const auto pin = TakePin(activationPin);
    runPinOperation([this, puk, pin, pinType, newPin] { unlockPinOf(pinType, newPin, puk->get(), pin->get()); },
                    &GAPI::signalActivatePINError, UsageOfReference(pinType));
}

void GAPI::unlockPinOf(ulong pinType, bool newPin, const char* puk, const char* pin) {
    const int usage = UsageOfReference(pinType);
    // The next PIN operation may start once this one's answer is on its way.
    PinAnswer answer([this, usage](int tries) {
        endPinOperation();
        emit signalActivatePINError(tries, usage);
    });
    if (usage < 0) {
        QUARN_LOG(QUARN_LOG_LEVEL_DEBUG, "eidgui", "C++: invalid PIN type to unlock!");
        return;
    }
    withCardErrors([&] {
        QUARN_EIDCard* card = getCardInstance();
        if (card == nullptr)
            return;
        parentPinDialogs();
        QUARN_Pin& pinObject = card->getPins().getPinByPinRef(pinType);
        const unsigned long flags = newPin ? QUARN_Pin::UNLOCK_FLAG_NEW_PIN_NO_ASKPIN : QUARN_Pin::UNLOCK_FLAG_SAME_PIN;
        unsigned long triesLeft = static_cast<unsigned long>(NO_TRIES_VALUE);
        if (pinObject.unlockPin(puk, pin, triesLeft, flags)) {
            QUARN_LOG(QUARN_LOG_LEVEL_DEBUG, "eidgui", "C++: Signature PIN successfully unlocked!");
            answer.given();
            endPinOperation();
            emit signalActivatePINSuccess(usage);
        } else {
            answer.give(static_cast<int>(triesLeft));
        }
    });
}

void GAPI::verifyAuthPin(QString pin) {
    runPinOperation([this, code = TakePin(pin)] { verifyPinOf(AuthPin, code->get()); }, &GAPI::signalTestPinFinished,
                    AuthPin);
}
void GAPI::verifySignPin(QString pin) {
    runPinOperation([this, code = TakePin(pin)] { verifyPinOf(SignPin, code->get()); }, &GAPI::signalTestPinFinished,
                    SignPin);
}
void GAPI::changeAuthPin(QString currentPin, QString newPin) {
    runPinOperation([this, current = TakePin(currentPin),
                     next = TakePin(newPin)] { changePinOf(AuthPin, current->get(), next->get()); },
                    &GAPI::signalModifyPinFinished, AuthPin);
}
void GAPI::changeSignPin(QString currentPin, QString newPin) {
    runPinOperation([this, current = TakePin(currentPin),
                     next = TakePin(newPin)] { changePinOf(SignPin, current->get(), next->get()); },
                    &GAPI::signalModifyPinFinished, SignPin);
}
void GAPI::getTriesLeftAuthPin() {
    runPinTask([this] { triesLeftOf(AuthPin); }, &GAPI::signalTriesLeftPinFinished, AuthPin);
}
void GAPI::getTriesLeftSignPin() {
    runPinTask([this] { triesLeftOf(SignPin); }, &GAPI::signalTriesLeftPinFinished, SignPin);
}
void GAPI::getTriesLeftAuthPuk() {
    runPinTask([this] { pukTriesLeftOf(AuthPin); }, &GAPI::signalTriesLeftPukFinished, AuthPin);
}
void GAPI::getTriesLeftSignPuk() {
    runPinTask([this] { pukTriesLeftOf(SignPin); }, &GAPI::signalTriesLeftPukFinished, SignPin);
}
