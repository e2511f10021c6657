// Certificate activation: the card's certificate goes to the activation service; when the service
// answers with a challenge, the card's signature key signs it and the signature is sent back for
// validation, on the same card-authenticated connection.
#include "IdentityServicePlugin.h"

#include "CertificateCut.h"
#include "Codec.h"
#include "Json.h"
#include "PluginLog.h"
#include "ServiceAnswers.h"
#include "ServiceErrors.h"

#include "eidlib.h"

#include <string>

using namespace Velna;

namespace jurn_plugin {

namespace {

const int AUTHENTICATION = 0;
const int SIGNATURE = 1;

std::string ActivationRequest(int certType, const QUARN_ByteArray& certificate, const std::string& documentType) {
    JsonPtr request = NewObject();
    if (certType == SIGNATURE)
        AddString(*request, "certificate", CertificateText(certificate.GetBytes(), certificate.Size()));
    AddString(*request, "certType", certType != AUTHENTICATION ? "SIGNATURE" : "AUTHENTICATION");
    AddString(*request, "documentType", documentType);
    return PrintCompact(*request);
}

// Both checks of an answer body: the HTTP status and that something came.
bool AnswerUsable(const std::pair<int, std::string>& answer, const char* statusLine, const char* emptyLine) {
    if (!Accepted(answer.first)) {
        PLUGIN_LOG(ERROR, statusLine, answer.first);
        return false;
    }
    if (answer.second.empty()) {
        PLUGIN_LOG(ERROR, "%s", emptyLine);
        return false;
    }
    return true;
}

// The card's signature of the challenge's SHA-256 hash, with the signature key whichever
// certificate is activated; nothing when the card did not sign (a cancelled PIN, mostly).
std::optional<QUARN_ByteArray> SignChallenge(QUARN_EIDCard& card, const std::string& challenge) {
    const std::string hash = Sha256(challenge);
    try {
        return card.SignSHA256(QUARN_ByteArray(reinterpret_cast<const unsigned char*>(hash.data()), hash.size()), true);
    } catch (QUARN_Exception& e) {
        PLUGIN_LOG(ERROR, "Error in signing challenge - probably user cancelled PIN introduction... Error code: %ld",
                   e.GetError());
        return std::nullopt;
    }
}

Outcome AnswerChallenge(MtlsClient& client, QUARN_EIDCard& card, const std::string& challengeText,
                        const std::string& uuid) {
    // The uuid goes back as a JSON text: one that is no text makes the answer unusable, before the
    // signature PIN is asked.
    if (!IsJsonText(uuid)) {
        PLUGIN_LOG(ERROR, "The activation answer's uuid is not UTF-8 text");
        return PLUGIN_ERR_SERVER;
    }
    const std::optional<std::string> challenge = Base64Decode(challengeText);
    if (!challenge) {
        PLUGIN_LOG(ERROR, "The activation challenge is not Base64");
        return PLUGIN_ERR_SERVER;
    }
    const std::optional<QUARN_ByteArray> signature = SignChallenge(card, *challenge);
    if (!signature)
        return PLUGIN_ERR_USER_CANCELED;

    JsonPtr request = NewObject();
    AddString(*request, "signature", Base64Encode(signature->GetBytes(), signature->Size()));
    AddString(*request, "uuid", uuid);
    const std::pair<int, std::string> answer =
        client.Post(nullptr, "/validateRequest", PrintCompact(*request).c_str(), true);
    if (!AnswerUsable(answer, "HTTP error response in validateRequest: %d", "Empty response body for validateRequest!"))
        return PLUGIN_ERR_SERVER;
    const ValidateResponse validation = ReadValidateAnswer(answer.second);
    return validation.status == "OK" ? SUCCESS : PLUGIN_ERR_SERVER;
}

Outcome Exchange(MtlsClient& client, QUARN_EIDCard& card, const std::string& request) {
    client.Connect();
    // No extra header line: the services need none.
    const std::pair<int, std::string> answer = client.Post(nullptr, "/activateCertificate", request.c_str(), true);
    if (!AnswerUsable(answer, "HTTP error response in activateCertificate: %d",
                      "Empty response body for activateCertificate!"))
        return PLUGIN_ERR_SERVER;
    const CertificateActivationResponse activation = ReadActivationAnswer(answer.second);
    if (!activation.challenge || !activation.uuid)
        return activation.status == "OK" ? SUCCESS : PLUGIN_ERR_SERVER;
    return AnswerChallenge(client, card, *activation.challenge, *activation.uuid);
}

Outcome Activate(int certType, QUARN_EIDCard& card) {
    PLUGIN_LOG(INFO, "Activation requested for certificate of type %s",
               certType == SIGNATURE ? "Signature" : "Authentication");
    const std::string documentType = card.getID().getDocumentType();
    PLUGIN_LOG(DEBUG, "CardInstance with cardType: %s", documentType.c_str());
    // The document type goes into the request as a JSON text: bytes that are no text are the card's
    // data fault, reported before the PIN is asked for the connection or anything is sent.
    if (!IsJsonText(documentType)) {
        PLUGIN_LOG(ERROR, "ActivateCertificate: the card's document type is not UTF-8 text");
        return PLUGIN_ERR_CARD_ACCESS;
    }

    QUARN_Certificate& certificate = certType == SIGNATURE ? card.getSignatureCert() : card.getAuthenticationCert();
    const QUARN_ByteArray& certificateData = certificate.getCertData();
    PLUGIN_LOG(DEBUG, "Activating %s certificate of size %d bytes", certType == SIGNATURE ? "signature" : "auth",
               static_cast<int>(certificateData.Size()));

    const std::string request = ActivationRequest(certType, certificateData, documentType);
    PLUGIN_LOG(DEBUG, "/activateCertificate JSON content: %d bytes", static_cast<int>(request.size()));

    const std::string host = QUARN_Config(QUARN_PARAM_GENERAL_ACTIVATION_SERVER).getString();
    const std::string port = QUARN_Config(QUARN_PARAM_GENERAL_ACTIVATION_PORT).getString();
    MtlsClient client(host.c_str(), port.c_str());
    return WithConnectionErrors([&] { return Exchange(client, card, request); });
}

}  // namespace

}  // namespace jurn_plugin

extern "C" void ActivateCertificate(int certType, QUARN_EIDCard* card, PluginSuccessCallback ok,
                                    PluginErrorCallback err) {
    PLUGIN_LOG(DEBUG, "ActivateCertificate called");
    if (certType != jurn_plugin::AUTHENTICATION && certType != jurn_plugin::SIGNATURE) {
        PLUGIN_LOG(ERROR, "ActivateCertificate: unknown certificate type %d", certType);
        throw QUARN_ExParamRange();
    }
    if (card == nullptr)
        throw QUARN_ExBadUsage();
    // Everything the exchange made is gone before the one callback is called.
    const jurn_plugin::Outcome outcome = jurn_plugin::Activate(certType, *card);
    jurn_plugin::Report(
        outcome,
        [ok] {
            if (ok != nullptr)
                ok();
        },
        err);
}
