// How a failure of the card-authenticated connection becomes a plug-in error code.
#ifndef JURN_PLUGIN_SERVICEERRORS_H
#define JURN_PLUGIN_SERVICEERRORS_H

#include "IdentityServicePlugin.h"

#include "eidlib.h"

#include <functional>
#include <string>

namespace jurn_plugin {

// 0 for success, else a PluginErrorCode.
using Outcome = int;
const Outcome SUCCESS = 0;

// Runs the exchange with the service; an SDK exception of the connection or of a request is logged
// and becomes its plug-in code.
Outcome WithConnectionErrors(const std::function<Outcome()>& exchange);

// Calls ok on success, else err with the code; a missing callback is skipped.
void Report(Outcome outcome, const std::function<void()>& ok, PluginErrorCallback err);

// The proxy that a call's requests went through (MtlsClient::GetProxyOfRequests).
struct RequestProxy {
    bool named = false;
    std::string host;
    long port = 0;
    bool fromPac = false;
    int refusal = 0;  // MtlsClient::GetProxyRefusal
};

// What the error callback may ask: the service's error answer (an HTTP status outside those
// Accepted, and its body), and the proxy of the requests.
struct ErrorAnswer {
    int httpStatus = 0;
    std::string body;
    RequestProxy proxy;
};
// Report, with the answer that ServiceErrorAnswer gives while err runs.
void Report(Outcome outcome, const std::function<void()>& ok, PluginErrorCallback err, const ErrorAnswer& answer);
// The answer of the error callback that runs on this thread; none outside it.
const ErrorAnswer* ReportedErrorAnswer();

// A status the services answer with when they took the request.
inline bool Accepted(int httpStatus) { return httpStatus >= 200 && httpStatus <= 202; }

}  // namespace jurn_plugin

#endif
