// The identity service plug-in's interface, as the desktop program loads it at run time: the two
// entry points (exported with C linkage under their plain names), the callbacks they report through,
// the plug-in's error codes, and what the error callback may ask of the service's error answer.
//
// Each entry point runs wholly on the calling thread and calls exactly one of its two callbacks
// before it returns. An SDK exception raised before the connection is attempted (reading the card,
// its certificate or the settings, creating the client) leaves the function without a callback.
#ifndef JURN_PLUGIN_IDENTITYSERVICEPLUGIN_H
#define JURN_PLUGIN_IDENTITYSERVICEPLUGIN_H

#include <map>
#include <string>

namespace Velna {
class QUARN_EIDCard;
}

// The certificate activation succeeded.
typedef void (*PluginSuccessCallback)();
// The operation failed with a PluginErrorCode.
typedef void (*PluginErrorCallback)(int errorCode);
// The card holder's attributes, name to value; the map belongs to the plug-in and lives only
// during the call.
typedef void (*HOXANAttributesCallback)(std::map<std::string, std::string>* attributes);

enum PluginErrorCode {
    PLUGIN_ERR_INTERNET = 1001,     // host or proxy not resolved, connection impossible, tunnel refused
    PLUGIN_ERR_SERVER_CERT = 1002,  // any other failure of the connection or a request
    PLUGIN_ERR_SERVER = 1003,       // HTTP error, unusable or over-long answer, refusal, no access token
    PLUGIN_ERR_TIMEOUT = 1004,
    PLUGIN_ERR_USER_CANCELED = 1005,  // PIN entry cancelled, or the card did not sign the challenge
    PLUGIN_ERR_CARD_ACCESS = 1006,    // the card's civil number or document type is no text a request can carry
    PLUGIN_ERR_NO_CARD_HOLDER_DATA = 1007,
    PLUGIN_ERR_CARD_COMM = 1008,  // never sent by the plug-in
    // The proxy that the settings or their PAC file name cannot be used: nothing was sent.
    PLUGIN_ERR_PROXY = 1009,
    // No client credential for the attribute service's token is set up: nothing was sent.
    PLUGIN_ERR_NO_CLIENT_CREDENTIAL = 1010,
};

// What the caller resolves by name.
typedef void (*ActivateCertificateFunction)(int certType, Velna::QUARN_EIDCard* card, PluginSuccessCallback ok,
                                            PluginErrorCallback err);
typedef void (*StartGetCardHolderHOXANServiceFunction)(std::string civilId, HOXANAttributesCallback ok,
                                                       PluginErrorCallback err);
typedef int (*ServiceErrorAnswerFunction)(std::string* text);
typedef bool (*ServiceErrorProxyFunction)(std::string* host, long* port, bool* fromPac);
typedef int (*ServiceErrorProxyRefusalFunction)();

#define JURN_PLUGIN_LIBRARY_NAME "jurn-nonfree-plugin"

extern "C" {

// Activates the card's signature certificate (certType 1) or authentication certificate (0) with
// the certificate-activation service. Other values are refused (QUARN_ExParamRange).
__attribute__((visibility("default"))) void ActivateCertificate(int certType, Velna::QUARN_EIDCard* card,
                                                                PluginSuccessCallback ok, PluginErrorCallback err);

// Asks the identity agency's attribute service for the attributes of the card holder with this
// civilian identification number.
__attribute__((visibility("default"))) void startGetCardHolderHOXANService(std::string civilId,
                                                                           HOXANAttributesCallback ok,
                                                                           PluginErrorCallback err);

// Asked from within the error callback of startGetCardHolderHOXANService, on its thread: the HTTP
// status of the service's answer that made the call fail (a status outside 200 to 202), 0 when the
// failure was no such answer. text, when given, receives that answer's body as the service sent it
// (outside input, at most the connection's answer limit), empty with 0.
__attribute__((visibility("default"))) int ServiceErrorAnswer(std::string* text);

// Asked from within the error callback of startGetCardHolderHOXANService, on its thread: the proxy
// that the failed call's requests went through, or would have gone through when it could not be
// used (PLUGIN_ERR_PROXY), as the connection chose it from the settings (MtlsClient::
// GetProxyOfRequests): its host, its port (0 when it has none of 1 to 65535) and whether a proxy
// auto-config file named it; any pointer may be null. False, with host empty, when the requests
// went direct, when none was made, and for a PAC file's entry without a host.
__attribute__((visibility("default"))) bool ServiceErrorProxy(std::string* host, long* port, bool* fromPac);

// Asked from within the error callback of startGetCardHolderHOXANService, on its thread: the HTTP
// status with which that proxy refused to open the tunnel to the service (PLUGIN_ERR_INTERNET:
// 403, 502, or 407 when it asks for a user name and password), 0 when it did not
// (MtlsClient::GetProxyRefusal).
__attribute__((visibility("default"))) int ServiceErrorProxyRefusal();
}

#endif
