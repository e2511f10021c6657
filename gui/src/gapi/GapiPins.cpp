// The PIN operations: verify, change, tries left of a PIN and of its PUK, and the unblock with the
// PUK. Each worker finds the card anew; an empty PIN lets the card layer ask for it (its dialog,
// parented to the program's window, or the reader's PIN pad). PINs and PUKs never reach a log
// line or a signal, and the copies made here are wiped after use.
#include "gapi/GAPI.h"
#include "gapi/SecretText.h"

#include "dialogs/guithread.h"

#include "eidlib.h"

#include <QDebug>
#include <QScopeGuard>

#include <memory>

using namespace Velna;
using gapisecret::SecretBytes;
using gapisecret::WipeText;

namespace {

constexpr uint NO_TRIES_VALUE = 1000;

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

}  // namespace

// The common frame of the verify, change and tries-left workers, in a card task: the dialogs'
// parent, the log line, the card lookup, the operation inside the error mapping, then the result
// signal with the tries left held at that moment (also after an SDK error).
#define GAPI_PIN_WORKER(logName, kind, signal, operation)                   \
    parentPinDialogs();                                                     \
    unsigned long triesLeft = NO_TRIES_VALUE;                               \
    QUARN_LOG(QUARN_LOG_LEVEL_DEBUG, "eidgui", "GetCardInstance " logName); \
    bool found = false;                                                     \
    withCardErrors([&] {                                                    \
        QUARN_EIDCard* card = getCardInstance();                            \
        if (card == nullptr)                                                \
            return;                                                         \
        found = true;                                                       \
        QUARN_Pin& pinObject = PinOf(*card, kind);                          \
        operation;                                                          \
    });                                                                     \
    if (!found)                                                             \
        return NO_TRIES_VALUE;                                              \
    emit signal(static_cast<int>(triesLeft), kind.usage);                   \
    return static_cast<uint>(triesLeft)

namespace {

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

uint GAPI::verifyPinOf(int usage, const char* pin) {
    if (usage == AuthPin) {
        GAPI_PIN_WORKER("doVerifyAuthPin", AUTH_KIND, signalTestPinFinished,
                        Verify(pinObject, pin, triesLeft, AUTH_KIND));
    }
    GAPI_PIN_WORKER("doVerifySignPin", SIGN_KIND, signalTestPinFinished, Verify(pinObject, pin, triesLeft, SIGN_KIND));
}

uint GAPI::changePinOf(int usage, const char* currentPin, const char* newPin) {
    if (usage == AuthPin) {
        GAPI_PIN_WORKER("doChangeAuthPin", AUTH_KIND, signalModifyPinFinished,
                        Change(pinObject, currentPin, newPin, triesLeft, AUTH_KIND));
    }
    GAPI_PIN_WORKER("doChangeSignPin", SIGN_KIND, signalModifyPinFinished,
                    Change(pinObject, currentPin, newPin, triesLeft, SIGN_KIND));
}

uint GAPI::triesLeftOf(int usage) {
    if (usage == AuthPin) {
        GAPI_PIN_WORKER("doGetTriesLeftAuthPin", AUTH_KIND, signalTriesLeftPinFinished,
                        TriesLeft(pinObject, triesLeft, AUTH_KIND));
    }
    GAPI_PIN_WORKER("doGetTriesLeftSignPin", SIGN_KIND, signalTriesLeftPinFinished,
                    TriesLeft(pinObject, triesLeft, SIGN_KIND));
}

uint GAPI::pukTriesLeftOf(int usage) {
    if (usage == AuthPin) {
        GAPI_PIN_WORKER("getTriesLeftAuthPuk", AUTH_KIND, signalTriesLeftPukFinished,
                        triesLeft = pinObject.getTriesLeftPuk());
    }
    GAPI_PIN_WORKER("getTriesLeftSignPuk", SIGN_KIND, signalTriesLeftPukFinished,
                    triesLeft = pinObject.getTriesLeftPuk());
}

#undef GAPI_PIN_WORKER

// The workers as slots. Called on the GUI thread (the interface calls some directly), each runs as
// a card task and answers only through its signal: it returns the no-value answer at once.
uint GAPI::doVerifyAuthPin(QString pin) {
    const auto code = TakePin(pin);
    if (runAsTaskFromGui([this, code] { verifyPinOf(AuthPin, code->get()); }))
        return NO_TRIES_VALUE;
    return verifyPinOf(AuthPin, code->get());
}

uint GAPI::doVerifySignPin(QString pin) {
    const auto code = TakePin(pin);
    if (runAsTaskFromGui([this, code] { verifyPinOf(SignPin, code->get()); }))
        return NO_TRIES_VALUE;
    return verifyPinOf(SignPin, code->get());
}

uint GAPI::doChangeAuthPin(QString currentPin, QString newPin) {
    const auto current = TakePin(currentPin);
    const auto next = TakePin(newPin);
    if (runAsTaskFromGui([this, current, next] { changePinOf(AuthPin, current->get(), next->get()); }))
        return NO_TRIES_VALUE;
    return changePinOf(AuthPin, current->get(), next->get());
}

uint GAPI::doChangeSignPin(QString currentPin, QString newPin) {
    const auto current = TakePin(currentPin);
    const auto next = TakePin(newPin);
    if (runAsTaskFromGui([this, current, next] { changePinOf(SignPin, current->get(), next->get()); }))
        return NO_TRIES_VALUE;
    return changePinOf(SignPin, current->get(), next->get());
}

uint GAPI::doGetTriesLeftAuthPin() {
    if (runAsTaskFromGui([this] { triesLeftOf(AuthPin); }))
        return NO_TRIES_VALUE;
    return triesLeftOf(AuthPin);
}

uint GAPI::doGetTriesLeftSignPin() {
    if (runAsTaskFromGui([this] { triesLeftOf(SignPin); }))
        return NO_TRIES_VALUE;
    return triesLeftOf(SignPin);
}

void GAPI::doGetTriesLeftAuthPuk() {
    if (!runAsTaskFromGui([this] { pukTriesLeftOf(AuthPin); }))
        pukTriesLeftOf(AuthPin);
}

void GAPI::doGetTriesLeftSignPuk() {
    if (!runAsTaskFromGui([this] { pukTriesLeftOf(SignPin); }))
        pukTriesLeftOf(SignPin);
}

ulong GAPI::unlockPIN(QString activationPuk, QString activationPin, ulong pinType, bool newPin) {
    // The PUK itself is never written.
    QUARN_LOG(QUARN_LOG_LEVEL_DEBUG, "eidgui", "C++: activateSignature PUK: ");
    const auto puk = TakePin(activationPuk);
    const auto pin = TakePin(activationPin);
    if (m_unlocking.exchange(true)) {
        qDebug() << "GAPI: an unblock is already running; this one is refused";
        return NO_TRIES_VALUE;
    }
    auto unlock = [this, puk, pin, pinType, newPin]() -> ulong {
        const auto unlocked = qScopeGuard([this] { m_unlocking = false; });
        return unlockPinOf(pinType, newPin, puk->get(), pin->get());
    };
    if (Velna::Dlg::OnGuiThread()) {
        if (!runTask(unlock))
            m_unlocking = false;  // the program is ending: no task ran
        return NO_TRIES_VALUE;
    }
    return unlock();
}

ulong GAPI::unlockPinOf(ulong pinType, bool newPin, const char* puk, const char* pin) {
    unsigned long triesLeft = NO_TRIES_VALUE;
    withCardErrors([&] {
        QUARN_EIDCard* card = getCardInstance();
        if (card == nullptr)
            return;
        if (pinType != QUARN_Pin::AUTH_PIN && pinType != QUARN_Pin::SIGN_PIN) {
            QUARN_LOG(QUARN_LOG_LEVEL_DEBUG, "eidgui", "C++: invalid PIN type to unlock!");
            return;
        }
        parentPinDialogs();
        QUARN_Pin& pinObject = card->getPins().getPinByPinRef(pinType);
        const unsigned long flags = newPin ? QUARN_Pin::UNLOCK_FLAG_NEW_PIN_NO_ASKPIN : QUARN_Pin::UNLOCK_FLAG_SAME_PIN;
        if (pinObject.unlockPin(puk, pin, triesLeft, flags)) {
            QUARN_LOG(QUARN_LOG_LEVEL_DEBUG, "eidgui", "C++: Signature PIN successfully unlocked!");
            emit signalActivatePINSuccess();
        } else {
            emit signalActivatePINError(static_cast<int>(triesLeft));
        }
    });
    return triesLeft;
}

void GAPI::verifyAuthPin(QString pin) {
    runTask([this, code = TakePin(pin)] { verifyPinOf(AuthPin, code->get()); });
}
void GAPI::verifySignPin(QString pin) {
    runTask([this, code = TakePin(pin)] { verifyPinOf(SignPin, code->get()); });
}
void GAPI::changeAuthPin(QString currentPin, QString newPin) {
    runTask([this, current = TakePin(currentPin), next = TakePin(newPin)] {
        changePinOf(AuthPin, current->get(), next->get());
    });
}
void GAPI::changeSignPin(QString currentPin, QString newPin) {
    runTask([this, current = TakePin(currentPin), next = TakePin(newPin)] {
        changePinOf(SignPin, current->get(), next->get());
    });
}
void GAPI::getTriesLeftAuthPin() {
    runTask([this] { triesLeftOf(AuthPin); });
}
void GAPI::getTriesLeftSignPin() {
    runTask([this] { triesLeftOf(SignPin); });
}
void GAPI::getTriesLeftAuthPuk() {
    runTask([this] { pukTriesLeftOf(AuthPin); });
}
void GAPI::getTriesLeftSignPuk() {
    runTask([this] { pukTriesLeftOf(SignPin); });
}
