/*
 * Maps SDK exceptions to plug-in codes and hands the outcome of a call to exactly one of its two
 * callbacks, if that one was given. Exceptions of other types pass through WithConnectionErrors
 * untouched. The error answer is lent to the callback through a pointer kept per thread, which the
 * caller's object must outlive.
 */
#include "ServiceErrors.h"

#include "PluginLog.h"

#include "eidErrors.h"

#include <cstdint>

namespace jurn_plugin {

namespace {

int PluginCodeOf(long sdkError) {
    // A long may be wider than 32 bits, so the cast makes a code compare equal whether or not its
    // top bit was sign-extended.
    switch (static_cast<int32_t>(sdkError)) {
    case VELNA_TLS_CONNECTION_ERROR:
    case VELNA_TLS_PROXY_AUTH_FAILED:  // the proxy refused the tunnel: the service was not reached
        return PLUGIN_ERR_INTERNET;
    case VELNA_ERR_PIN_CANCEL:
        return PLUGIN_ERR_USER_CANCELED;
    case VELNA_TLS_CONNECTION_TIMEOUT:
        return PLUGIN_ERR_TIMEOUT;
    case VELNA_TLS_PROXY_UNSUPPORTED:
        return PLUGIN_ERR_PROXY;
    case VELNA_ERR_LIMIT:  // the connection refused an answer longer than any the services give
        return PLUGIN_ERR_SERVER;
    default:
        return PLUGIN_ERR_SERVER_CERT;
    }
}

}  // namespace

Outcome WithConnectionErrors(const std::function<Outcome()>& exchange) {
    try {
        return exchange();
    } catch (Velna::QUARN_Exception& e) {
        PLUGIN_LOG(ERROR, "Exception thrown by MtlsClient Connect or Post method: %08x",
                   static_cast<unsigned>(static_cast<uint32_t>(e.GetError())));
        return PluginCodeOf(e.GetError());
    }
}

namespace {

thread_local const ErrorAnswer* t_reportedAnswer = nullptr;

}  // namespace

void Report(Outcome outcome, const std::function<void()>& ok, PluginErrorCallback err, const ErrorAnswer& answer) {
    // The destructor withdraws the pointer even when a callback throws, so ReportedErrorAnswer
    // cannot hand out an answer that is already gone.
    struct Lent {
        explicit Lent(const ErrorAnswer& a) { t_reportedAnswer = &a; }
        ~Lent() { t_reportedAnswer = nullptr; }
    } lent(answer);
    Report(outcome, ok, err);
}

const ErrorAnswer* ReportedErrorAnswer() { return t_reportedAnswer; }

void Report(Outcome outcome, const std::function<void()>& ok, PluginErrorCallback err) {
    if (outcome == SUCCESS) {
        if (ok)
            ok();
    } else if (err != nullptr) {
        err(outcome);
    }
}

}  // namespace jurn_plugin
