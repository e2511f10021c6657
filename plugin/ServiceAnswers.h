// The answers of the certificate-activation service and of the attribute service, read from their
// JSON bodies. Every reader logs what it found and why an answer cannot be used.
#ifndef JURN_PLUGIN_SERVICEANSWERS_H
#define JURN_PLUGIN_SERVICEANSWERS_H

#include <map>
#include <optional>
#include <string>

namespace jurn_plugin {

struct CertificateActivationResponse {
    std::optional<std::string> status;
    std::optional<std::string> challenge;
    std::optional<std::string> uuid;
};

struct ValidateResponse {
    std::optional<std::string> status;
};

struct CardHolderHOXANServiceResponse {
    bool usable = false;
    std::map<std::string, std::string> attributes;
};

CertificateActivationResponse ReadActivationAnswer(const std::string& body);
ValidateResponse ReadValidateAnswer(const std::string& body);
// Whether the text can follow "Authorization: Basic " or "Bearer " on one header line: visible ASCII
// only, so that it cannot end the line and add others.
bool FitsInHeaderLine(const std::string& text);
// The access token of the token answer; empty when there is none or it does not fit in a header
// line.
std::string ReadAccessToken(const std::string& body);
CardHolderHOXANServiceResponse ReadAttributesAnswer(const std::string& body);

}  // namespace jurn_plugin

#endif
