// The PIN operations. Not built yet: each answers with the generic error of the error mapping
// (the SDK's "not supported" code) and the tries-left value that means "none obtained".
#include "gapi/GAPI.h"

namespace {
constexpr uint NO_TRIES_VALUE = 1000;
}  // namespace

ulong GAPI::unlockPIN(QString, QString, ulong, bool) {
    reportNotAvailable("unlockPIN");
    return NO_TRIES_VALUE;
}

void GAPI::verifyAuthPin(QString pin) {
    runTask([this, pin] { doVerifyAuthPin(pin); });
}
void GAPI::verifySignPin(QString pin) {
    runTask([this, pin] { doVerifySignPin(pin); });
}
void GAPI::getTriesLeftAuthPin() {
    runTask([this] { doGetTriesLeftAuthPin(); });
}
void GAPI::getTriesLeftSignPin() {
    runTask([this] { doGetTriesLeftSignPin(); });
}
void GAPI::getTriesLeftAuthPuk() {
    runTask([this] { doGetTriesLeftAuthPuk(); });
}
void GAPI::getTriesLeftSignPuk() {
    runTask([this] { doGetTriesLeftSignPuk(); });
}
void GAPI::changeAuthPin(QString currentPin, QString newPin) {
    runTask([this, currentPin, newPin] { doChangeAuthPin(currentPin, newPin); });
}
void GAPI::changeSignPin(QString currentPin, QString newPin) {
    runTask([this, currentPin, newPin] { doChangeSignPin(currentPin, newPin); });
}

void GAPI::doGetTriesLeftAuthPuk() { reportNotAvailable("doGetTriesLeftAuthPuk"); }
void GAPI::doGetTriesLeftSignPuk() { reportNotAvailable("doGetTriesLeftSignPuk"); }

uint GAPI::doGetTriesLeftAuthPin() {
    reportNotAvailable("doGetTriesLeftAuthPin");
    return NO_TRIES_VALUE;
}

uint GAPI::doGetTriesLeftSignPin() {
    reportNotAvailable("doGetTriesLeftSignPin");
    return NO_TRIES_VALUE;
}

uint GAPI::doVerifyAuthPin(QString) {
    reportNotAvailable("doVerifyAuthPin");
    return NO_TRIES_VALUE;
}

uint GAPI::doVerifySignPin(QString) {
    reportNotAvailable("doVerifySignPin");
    return NO_TRIES_VALUE;
}

uint GAPI::doChangeAuthPin(QString, QString) {
    reportNotAvailable("doChangeAuthPin");
    return NO_TRIES_VALUE;
}

uint GAPI::doChangeSignPin(QString, QString) {
    reportNotAvailable("doChangeSignPin");
    return NO_TRIES_VALUE;
}
