// What the plug-in's service tests (and the desktop program's plug-in tests) share: the plug-in
// loaded by its path when a case calls it directly, a record of its callbacks (plain functions, so the record is
// process-wide), the agency stand-in on loopback with the settings pointing at it, and the simulated card in the
// PIN-pad reader, where every PIN comes from the simulated keypad.
#ifndef JURN_PLUGIN_TESTS_PLUGINBENCH_H
#define JURN_PLUGIN_TESTS_PLUGINBENCH_H

#include "AgencyStandIn.h"
#include "IdentityServicePlugin.h"
#include "OutsideBench.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace plugin_test {

// What the plug-in reported during one call.
struct Reported {
    int successes = 0;
    std::vector<int> errors;
    std::map<std::string, std::string> attributes;
    // What ServiceErrorProxyRefusal told within the error callback.
    int proxyRefusal = 0;
    int callbacks() const { return successes + static_cast<int>(errors.size()); }
};

inline JurnTest::HttpResponse JsonAnswer(int status, const std::string& body) {
    return JurnTest::HttpResponse{status, "application/json", body};
}

// One row of a table of service answers: the answer and whether the call then succeeds (else it
// reports 1003).
struct AnswerCase {
    const char* name;
    JurnTest::HttpResponse answer;
    bool success;
};

// The one callback of a call that succeeded or failed with 1003.
void ExpectSuccessOrServerError(const Reported& reported, bool success);

// Bytes put into a service's answer: UTF-8 beyond ASCII (valid), and bytes that make the answer no
// UTF-8 text, which the plug-in refuses as the service's error wherever they stand.
struct AnswerBytes {
    const char* name;
    const char* bytes;
    bool valid;
};
inline const AnswerBytes ANSWER_BYTES[] = {
    {"UTF-8 beyond ASCII", "S\xC3\xA1 \xE2\x82\xAC \xF0\x9F\x99\x82", true},
    {"a lone Latin-1 byte", "S\xE1", false},
    {"a truncated sequence", "S\xC3", false},
    {"an overlong encoding", "\xC0\xAF", false},
    {"a surrogate", "\xED\xA0\x80", false},
};
// The pattern with its "@" replaced by the bytes (a pattern without one as it is).
std::string WithBytes(std::string pattern, const char* bytes);

const char CREDENTIAL[] = "ZGVza3RvcC1jbGllbnQ6czNjcmV0LWNsaWVudC1rZXk=";  // desktop-client:s3cret-client-key
const char ENDPOINT[] = "/t/eid.torlanda.example/middleware/1.0.0/_postm_service";
const char PIN_PAD[] = "PinPad B";

// The plug-in's settings of a test: the installation's credential and the attribute path the
// stand-in answers.
void SetPluginSettings();
// Both services' host and port.
void PointServicesAt(const std::string& host, const std::string& port);
// The stand-in with these TLS server files (default: the tests' server for 127.0.0.1), the
// settings pointing both services at it. It checks the challenge signatures with the signature
// certificate given as a PEM file (default: that of the card chip1-vob).
std::unique_ptr<JurnTest::AgencyStandIn> StartAgencyStandIn(const std::string& serverName = "tls-server",
                                                            const std::string& signatureCertificatePem = "");

class PluginService : public outside_test::OutsideTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // A new stand-in for the case (StartAgencyStandIn).
    JurnTest::AgencyStandIn& StartStandIn(const std::string& serverName = "tls-server");

    Velna::QUARN_EIDCard& InsertCard(const std::string& card = "chip1-vob");
    // Queues keypad entries on the PIN pad for this call; whatever is left is cleared after it.
    void Keypad(const std::vector<std::string>& entries);

    Reported Activate(int certType, Velna::QUARN_EIDCard& card);
    Reported AskAttributes(const std::string& civilId);
    // What the last call reported, also when it raised.
    static const Reported& Recorded();

    std::unique_ptr<JurnTest::AgencyStandIn> m_standIn;
};

}  // namespace plugin_test

#endif
