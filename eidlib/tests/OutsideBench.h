// What the outside-developer tests share: the simulated readers (found by a part of their name) with
// the generated national cards, a fixture that ends the SDK and empties the readers after each case,
// and the signature check with OpenSSL. Only the SDK's public headers are visible here.
#ifndef JURN_EIDLIB_TESTS_OUTSIDEBENCH_H
#define JURN_EIDLIB_TESTS_OUTSIDEBENCH_H

#include "eidErrors.h"
#include "eidlib.h"

#include "control/bench.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>

namespace outside_test {

const char* const AUTH_PIN = "1234";
const char* const SIGN_PIN = "123456";

// A file of the generated test images ("cards/chip1-vob/auth.crt.pem").
std::string ImageFile(const std::string& relative);
// Puts the test PKI's root CA and security-object CA into the middleware's certificates folder
// (under $XDG_DATA_HOME), as an installation does.
void InstallCertificates();

class OutsideTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    cardsim::ControlClient Control(const std::string& readerPart);
    // Inserts the generated card; the control answers once pcscd has seen it.
    void Insert(const std::string& card, const std::string& readerPart = "Reader A");
    void Remove(const std::string& readerPart = "Reader A");
    // The SDK's reader whose name holds the text.
    Velna::QUARN_ReaderContext& Reader(const std::string& readerPart = "Reader A");
    Velna::QUARN_EIDCard& InsertEIDCard(const std::string& card, const std::string& readerPart = "Reader A");
    // What another program may do to the card in the reader: connect, then disconnect resetting the
    // card. The card stays in the reader; what it had verified is gone.
    void ResetByAnotherProgram(const std::string& readerPart = "Reader A");
    // Stops the card service (the bench's pcscd) until the outage resumes it, or ends.
    std::unique_ptr<cardsim::ServiceOutage> StopService();

private:
    cardsim::Bench m_bench = cardsim::Bench::fromEnvironment();
};

// True once the call raises an SDK exception, tried again until it does or the time is up: an object
// of a card taken out fails once the SDK has heard of it, a moment after pcscd.
bool RaisesWithin(std::chrono::milliseconds limit, const std::function<void()>& call);

// True when the signature is the PKCS #1 v1.5 signature of the SHA-256 hash by the certificate's key.
bool VerifiesWithCertificate(const Velna::QUARN_ByteArray& certificateDer, const unsigned char* hash,
                             const Velna::QUARN_ByteArray& signature);
// Every log file of the middleware, one after the other.
std::string AllLogs();
// The DER bytes of a PEM certificate file.
std::string DerOfPemFile(const std::string& path);

}  // namespace outside_test

#endif
