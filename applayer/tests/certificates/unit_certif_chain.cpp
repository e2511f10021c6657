// The chain of a certificate in its store, as the card's PDF signatures and TLS connections send
// it: up to the root, stopping where the store holds no issuer or where cross-certified CAs lead
// back to a certificate already met.
#include "applayer/card/AppLayer.h"
#include "applayer/certificates/Certif.h"
#include "applayer/certificates/CertifChain.h"
#include "applayer/certificates/Certifs.h"

#include "support/CertsDirectory.h"
#include "support/ProxySandbox.h"
#include "support/TestPki.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Velna;
using JurnTest::ReadBytes;
using JurnTest::TestPkiPath;

namespace {

const char* const ROOT_NAME = "Torlanda Test Root CA";
const char* const CITIZEN_NAME = "Torlanda Test Citizen CA 001";

CByteArray Pki(const std::string& name) { return ReadBytes(TestPkiPath(name + ".der")); }

struct tChainWalkCase {
    const char* name;
    std::vector<CByteArray> store;  // the first one's chain is walked
    std::vector<std::string> issuers;
    int brokenAt;  // the position in store of the certificate where the walk stopped; -1: at a root
};

class CertifChainTest : public ::testing::Test {
protected:
    void TearDown() override { CAppLayer::release(); }
    JurnTest::ProxySandbox sandbox;
    JurnTest::CertsDirectory emptyDirectory;
};

TEST_F(CertifChainTest, WalksIssuersUpToTheRoot) {
    const CByteArray auth = ReadBytes(JurnTest::CardFilePath("chip1-vob", "3F005F00EF09"));  // zero-padded
    const tChainWalkCase cases[] = {
        {"up to the root", {auth, Pki("root-ca"), Pki("citizen-ca")}, {CITIZEN_NAME, ROOT_NAME}, -1},
        {"no root in the store", {auth, Pki("citizen-ca")}, {CITIZEN_NAME}, 1},
        {"no issuer in the store", {auth, Pki("root-ca")}, {}, 0},
        {"a root has no chain", {Pki("root-ca"), Pki("citizen-ca")}, {}, -1},
        {"cross-certified CAs lead back to the start",
         {Pki("cross-a"), Pki("cross-b")},
         {"Torlanda Test Cross CA B"},
         1},
    };
    for (const tChainWalkCase& c : cases) {
        SCOPED_TRACE(c.name);
        APL_Certifs store;
        std::vector<APL_Certif*> held;
        for (const CByteArray& der : c.store)
            held.push_back(store.addCert(der, APL_CERTIF_TYPE_UNKNOWN, false));
        const CertifChain chain = certifChainOf(*held.front());
        EXPECT_EQ(JurnTest::OwnerNames(chain.issuers), c.issuers);
        EXPECT_EQ(chain.brokenAt, c.brokenAt < 0 ? nullptr : held[static_cast<size_t>(c.brokenAt)]);
    }
}

}  // namespace
