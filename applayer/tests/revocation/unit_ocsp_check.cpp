#include "applayer/certificates/CryptoFwk.h"

#include "support/ProxySandbox.h"
#include "support/RevocationServers.h"
#include "support/TestPki.h"

#include <gtest/gtest.h>
#include <openssl/ocsp.h>

#include <string>
#include <vector>

using namespace Velna;
using JurnTest::CardFilePath;
using JurnTest::ReadBytes;
using JurnTest::TestPkiPath;

namespace {

X509Ptr Parse(const CByteArray& der) { return APL_CryptoFwk::ParseCertificate(der); }

class OcspCheckTest : public ::testing::Test {
protected:
    // The answer that `openssl ocsp`, as the test PKI's responder, gives to the request.
    OcspResponsePtr Answer(OCSP_REQUEST* request, const std::string& signer = "ocsp-responder") {
        const std::string bytes = JurnTest::OcspAnswer(JurnTest::OcspRequestDer(request), signer);
        const unsigned char* data = reinterpret_cast<const unsigned char*>(bytes.data());
        return OcspResponsePtr(d2i_OCSP_RESPONSE(nullptr, &data, static_cast<long>(bytes.size())));
    }

    OcspCertIdPtr IdOf(const std::string& card) {
        X509Ptr cert = Parse(ReadBytes(CardFilePath(card, "3F005F00EF09")));
        return fwk.GetOCSPCertId(cert.get(), issuer.get());
    }

    int Check(OCSP_REQUEST* request, OCSP_RESPONSE* response, OCSP_CERTID* id) {
        return fwk.CheckOCSPResponse(request, response, id, issuer.get(), trusted, "http://127.0.0.1:18481/ocsp");
    }

    JurnTest::ProxySandbox sandbox;
    APL_CryptoFwkQuarn fwk;
    X509Ptr issuer = Parse(ReadBytes(TestPkiPath("citizen-ca.der")));
    // The certificates directory: what the security object's CA list holds.
    std::vector<CByteArray> trusted = {ReadBytes(TestPkiPath("root-ca.der")), ReadBytes(TestPkiPath("citizen-ca.der"))};
};

TEST_F(OcspCheckTest, RequestHoldsTheIdAndANonce) {
    OcspCertIdPtr id = IdOf("chip1-vob");
    ASSERT_TRUE(id);
    OcspRequestPtr request = fwk.BuildOCSPRequest(id.get());
    ASSERT_TRUE(request);
    ASSERT_EQ(OCSP_request_onereq_count(request.get()), 1);
    EXPECT_EQ(OCSP_id_cmp(OCSP_onereq_get0_id(OCSP_request_onereq_get0(request.get(), 0)), id.get()), 0);
    const int nonceAt = OCSP_REQUEST_get_ext_by_NID(request.get(), NID_id_pkix_OCSP_Nonce, -1);
    ASSERT_GE(nonceAt, 0);
    // An OCTET STRING of 16 random bytes.
    const ASN1_OCTET_STRING* nonce = X509_EXTENSION_get_data(OCSP_REQUEST_get_ext(request.get(), nonceAt));
    EXPECT_EQ(ASN1_STRING_length(nonce), 18);
    // Two requests never share a nonce.
    OcspRequestPtr other = fwk.BuildOCSPRequest(id.get());
    EXPECT_NE(JurnTest::OcspRequestDer(request.get()), JurnTest::OcspRequestDer(other.get()));
}

TEST_F(OcspCheckTest, StatusFromTheResponder) {
    struct Row {
        const char* card;
        int code;
    };
    const Row rows[] = {
        {"chip1-vob", REVOCATION_GOOD},
        {"chip1-vob-revoked", REVOCATION_REVOKED},
        {"chip1-vob-suspended", REVOCATION_ON_HOLD},
    };
    for (const Row& row : rows) {
        OcspCertIdPtr id = IdOf(row.card);
        OcspRequestPtr request = fwk.BuildOCSPRequest(id.get());
        OcspResponsePtr response = Answer(request.get());
        ASSERT_TRUE(response) << row.card;
        EXPECT_EQ(Check(request.get(), response.get(), id.get()), row.code) << row.card;
    }

    // A serial number that the responder's database does not hold.
    ASN1_INTEGER* serial = ASN1_INTEGER_new();
    ASN1_INTEGER_set(serial, 0x1234);
    OcspCertIdPtr unknown(OCSP_cert_id_new(EVP_sha1(), X509_get_subject_name(issuer.get()),
                                           X509_get0_pubkey_bitstr(issuer.get()), serial));
    ASN1_INTEGER_free(serial);
    OcspRequestPtr request = fwk.BuildOCSPRequest(unknown.get());
    OcspResponsePtr response = Answer(request.get());
    EXPECT_EQ(Check(request.get(), response.get(), unknown.get()), REVOCATION_UNKNOWN);
}

TEST_F(OcspCheckTest, AnswersThatAreRefused) {
    OcspCertIdPtr id = IdOf("chip1-vob");
    OcspRequestPtr request = fwk.BuildOCSPRequest(id.get());

    // The responder's answer to another request of the same certificate: another nonce.
    OcspRequestPtr earlier = fwk.BuildOCSPRequest(id.get());
    OcspResponsePtr otherNonce = Answer(earlier.get());
    // An answer to a request without nonce carries none.
    OcspRequestPtr withoutNonce(OCSP_REQUEST_new());
    OCSP_request_add0_id(withoutNonce.get(), OCSP_CERTID_dup(id.get()));
    OcspResponsePtr noNonce = Answer(withoutNonce.get());
    // Signed by a key outside the trusted PKI.
    OcspResponsePtr rogueSigner = Answer(request.get(), "rogue-ca");
    // Signed by a certificate of the PKI that may not answer for the citizen CA.
    OcspResponsePtr notResponder = Answer(request.get(), "tsa");
    // The responder's answer with one bit of its signature changed.
    OcspResponsePtr tampered = Answer(request.get());
    {
        OcspBasicResponsePtr basic(OCSP_response_get1_basic(tampered.get()));
        const ASN1_BIT_STRING* signature = OCSP_resp_get0_signature(basic.get());
        const_cast<unsigned char*>(ASN1_STRING_get0_data(signature))[10] ^= 0x01;
        tampered.reset(OCSP_response_create(OCSP_RESPONSE_STATUS_SUCCESSFUL, basic.get()));
    }
    // The answer for another certificate.
    OcspCertIdPtr otherId = IdOf("chip0-vob");
    OcspRequestPtr otherRequest = fwk.BuildOCSPRequest(otherId.get());
    OcspResponsePtr good = Answer(request.get());
    OcspResponsePtr unauthorised(OCSP_response_create(OCSP_RESPONSE_STATUS_UNAUTHORIZED, nullptr));

    struct Row {
        const char* what;
        OCSP_REQUEST* request;
        OCSP_RESPONSE* response;
        OCSP_CERTID* id;
    };
    const Row rows[] = {
        {"another nonce", request.get(), otherNonce.get(), id.get()},
        {"no nonce", request.get(), noNonce.get(), id.get()},
        {"neither request nor answer with a nonce", withoutNonce.get(), noNonce.get(), id.get()},
        {"signer outside the PKI", request.get(), rogueSigner.get(), id.get()},
        {"signer without the right to answer", request.get(), notResponder.get(), id.get()},
        {"signature changed", request.get(), tampered.get(), id.get()},
        {"responder refused", request.get(), unauthorised.get(), id.get()},
        {"no answer", request.get(), nullptr, id.get()},
        {"certificate not in the answer", request.get(), good.get(), otherId.get()},
    };
    for (const Row& row : rows) {
        ASSERT_TRUE(row.response || std::string(row.what) == "no answer") << row.what;
        EXPECT_EQ(Check(row.request, row.response, row.id), REVOCATION_ERROR) << row.what;
    }
    // The same good answer passes for its own request and certificate.
    EXPECT_EQ(Check(request.get(), good.get(), id.get()), REVOCATION_GOOD);
    // Without the PKI's CAs nothing is trusted.
    EXPECT_EQ(fwk.CheckOCSPResponse(request.get(), good.get(), id.get(), issuer.get(), {}, nullptr), REVOCATION_ERROR);
}

}  // namespace
