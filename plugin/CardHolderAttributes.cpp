// The card holder's attributes: an access token from the attribute service (client credentials),
// then the attribute query for the civilian identification number with that token, on the same
// card-authenticated connection.
#include "IdentityServicePlugin.h"

#include "Json.h"
#include "PluginLog.h"
#include "ServiceAnswers.h"
#include "ServiceErrors.h"

#include "eidlib.h"

#include <string>

using namespace Velna;

namespace jurn_plugin {

namespace {

// The installation's credential, used when the settings hold "default": a setting of its own, best
// kept in the machine's settings file. Never built into the program.
const char INSTALLATION_CREDENTIAL_KEY[] = "hoxan_client_credential";

// The Base64 text of "client id:client secret"; empty when none is configured.
std::string ClientCredential() {
    std::string credential = QUARN_Config(QUARN_PARAM_GENERAL_HOXAN_BASIC_AUTH).getString();
    if (credential == "default")
        credential = QUARN_Config(INSTALLATION_CREDENTIAL_KEY, "general", "").getString();
    return credential;
}

std::string AttributeQuery(const std::string& civilId) {
    JsonPtr query = NewObject();
    AddString(AddObject(*query, "_postm_service"), "P_NIC", civilId);
    return PrintCompact(*query);
}

struct Attributes {
    Outcome outcome = PLUGIN_ERR_SERVER;
    std::map<std::string, std::string> values;
    ErrorAnswer errorAnswer;
};

// The service's refusal, kept for the error callback to ask.
void Refused(Attributes& result, const std::pair<int, std::string>& answer) {
    result.errorAnswer.httpStatus = answer.first;
    result.errorAnswer.body = answer.second;
}

Attributes Exchange(MtlsClient& client, const std::string& civilId, const std::string& endpoint) {
    Attributes result;
    // A setting that is missing is found before the connection, whose handshake asks for the PIN.
    const std::string credential = ClientCredential();
    if (credential.empty()) {
        PLUGIN_LOG(ERROR, "startGetCardHolderHOXANService: no client credential is configured (the setting %s)",
                   INSTALLATION_CREDENTIAL_KEY);
        result.outcome = PLUGIN_ERR_NO_CLIENT_CREDENTIAL;
        return result;
    }
    if (!FitsInHeaderLine(credential)) {
        PLUGIN_LOG(ERROR, "startGetCardHolderHOXANService: the client credential is not a Base64 text");
        return result;
    }
    client.Connect();
    // The person waits for the query as a whole: the token's wait leaves the query what is left.
    client.ShareOneTimeLimit();
    const std::pair<int, std::string> tokenAnswer =
        client.Post(("Authorization: Basic " + credential).c_str(), "/token", "grant_type=client_credentials", false);
    if (!Accepted(tokenAnswer.first)) {
        PLUGIN_LOG(ERROR, "HTTP error response in startGetCardHolderHOXANService first POST : %d", tokenAnswer.first);
        Refused(result, tokenAnswer);
        return result;
    }
    const std::string token = ReadAccessToken(tokenAnswer.second);
    if (token.empty()) {
        PLUGIN_LOG(ERROR, "startGetCardHolderHOXANService: failed to get token.");
        return result;
    }

    const std::pair<int, std::string> answer = client.Post(("Authorization: Bearer " + token).c_str(), endpoint.c_str(),
                                                           AttributeQuery(civilId).c_str(), true);
    if (!Accepted(answer.first)) {
        PLUGIN_LOG(ERROR, "HTTP error response in startGetCardHolderHOXANService second POST: %d", answer.first);
        Refused(result, answer);
        return result;
    }
    CardHolderHOXANServiceResponse attributes = ReadAttributesAnswer(answer.second);
    if (!attributes.usable) {
        PLUGIN_LOG(ERROR, "startGetCardHolderHOXANService: failed to parse HOXAN card holder attributes.");
        return result;
    }
    if (attributes.attributes.empty()) {
        PLUGIN_LOG(ERROR, "startGetCardHolderHOXANService: no card holder attributes were received.");
        result.outcome = PLUGIN_ERR_NO_CARD_HOLDER_DATA;
        return result;
    }
    PLUGIN_LOG(DEBUG, "startGetCardHolderHOXANService: success");
    result.outcome = SUCCESS;
    result.values = std::move(attributes.attributes);
    return result;
}

}  // namespace

}  // namespace jurn_plugin

extern "C" void startGetCardHolderHOXANService(std::string civilId, HOXANAttributesCallback ok,
                                               PluginErrorCallback err) {
    using namespace jurn_plugin;
    PLUGIN_LOG(DEBUG, "startGetCardHolderHOXANService called");
    // The card's number goes into the query as a JSON text: bytes that are no text are the card's
    // data fault, reported before the PIN is asked for the connection or anything is sent.
    if (!IsJsonText(civilId)) {
        PLUGIN_LOG(ERROR, "startGetCardHolderHOXANService: the civil identification number is not UTF-8 text");
        Report(PLUGIN_ERR_CARD_ACCESS, nullptr, err);
        return;
    }
    Attributes attributes;
    {
        const std::string host = QUARN_Config(QUARN_PARAM_GENERAL_HOXAN_SERVER).getString();
        const std::string port = QUARN_Config(QUARN_PARAM_GENERAL_HOXAN_PORT).getString();
        const std::string endpoint = QUARN_Config(QUARN_PARAM_GENERAL_HOXAN_ENDPOINT).getString();
        MtlsClient client(host.c_str(), port.c_str());
        attributes.outcome = WithConnectionErrors([&] {
            Attributes exchanged = Exchange(client, civilId, endpoint);
            attributes.values = std::move(exchanged.values);
            attributes.errorAnswer = std::move(exchanged.errorAnswer);
            return exchanged.outcome;
        });
        RequestProxy& proxy = attributes.errorAnswer.proxy;
        proxy.named = client.GetProxyOfRequests(&proxy.host, &proxy.port, &proxy.fromPac);
        proxy.refusal = client.GetProxyRefusal();
    }
    // The connection is gone; the map lives until the callback returns.
    Report(
        attributes.outcome,
        [&] {
            if (ok != nullptr)
                ok(&attributes.values);
        },
        err, attributes.errorAnswer);
}

extern "C" bool ServiceErrorProxy(std::string* host, long* port, bool* fromPac) {
    const jurn_plugin::ErrorAnswer* answer = jurn_plugin::ReportedErrorAnswer();
    const jurn_plugin::RequestProxy proxy = answer != nullptr ? answer->proxy : jurn_plugin::RequestProxy();
    if (host != nullptr)
        *host = proxy.host;
    if (port != nullptr)
        *port = proxy.port;
    if (fromPac != nullptr)
        *fromPac = proxy.fromPac;
    return proxy.named;
}

extern "C" int ServiceErrorProxyRefusal() {
    const jurn_plugin::ErrorAnswer* answer = jurn_plugin::ReportedErrorAnswer();
    return answer != nullptr ? answer->proxy.refusal : 0;
}

extern "C" int ServiceErrorAnswer(std::string* text) {
    const jurn_plugin::ErrorAnswer* answer = jurn_plugin::ReportedErrorAnswer();
    if (text != nullptr)
        *text = answer != nullptr ? answer->body : std::string();
    return answer != nullptr ? answer->httpStatus : 0;
}
