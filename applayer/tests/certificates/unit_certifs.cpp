// Certificate stores without card: the certificates directory (duplicates, sub-folders, files that
// hold no certificate), chains with their root and test flags, issuers of CRLs, and the security
// object's CA list. The test PKI's root is the built-in root of the test build.
#include "applayer/card/AppLayer.h"
#include "applayer/certificates/Certif.h"
#include "applayer/certificates/Certifs.h"
#include "applayer/network/ConfigAccess.h"

#include "common/tests/ExpectError.h"
#include "support/CertsDirectory.h"
#include "support/ProxySandbox.h"
#include "support/TestPki.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

using namespace Velna;
using JurnTest::CardFilePath;
using JurnTest::OwnerNames;
using JurnTest::ReadBytes;
using JurnTest::TestPkiPath;

namespace {

// The unique id of the test root, derived from its issuer name and serial number. A root issued
// again with another serial number needs a new value here and in the UniqueId test of the crypto
// framework.
const unsigned long ROOT_UNIQUE_ID = 1796460962;
const char* const ROOT_NAME = "Torlanda Test Root CA";
const char* const CITIZEN_NAME = "Torlanda Test Citizen CA 001";
const char* const SOD_CA_NAME = "Torlanda Test Document Signing CA";

CByteArray Pki(const std::string& name) { return ReadBytes(TestPkiPath(name + ".der")); }

// Goes through getCert(i), so a comparison with the result checks the positions in the store as
// well as its content.
std::vector<std::string> OwnersInOrder(APL_Certifs& store) {
    std::vector<std::string> owners;
    for (unsigned long i = 0; i < store.countAll(); i++)
        owners.push_back(store.getCert(i)->getOwnerName());
    return owners;
}

// TearDown runs before the members are destroyed, so the application layer is released while the
// sandbox still stands. Directories made inside a test body are gone by then.
class CertifsTest : public ::testing::Test {
protected:
    void TearDown() override {
        // The test mode is static state that outlives a test; left on, it would send the stores of
        // later tests to the test directory.
        APL_Config::setTestMode(false);
        CAppLayer::release();
    }
    JurnTest::ProxySandbox sandbox;
};

// Of the eleven entries put into the directory three certificates remain: the copy of the root
// folds into one entry, the sub-folder is searched, and the rest is passed over without an error.
TEST_F(CertifsTest, DirectoryWithDuplicatesAndFilesThatHoldNoCertificate) {
    JurnTest::CertsDirectory dir;
    dir.Add("citizen-ca");
    dir.Add("root-ca");
    dir.Add("root-ca", "copy-of-root.der");  // the same certificate twice
    dir.Add("sod-ca", "signing/sod-ca.der");
    // The header announces 0xFFFF = 65535 bytes of content, but only six follow.
    dir.Write("broken.der", CByteArray("3082FFFF000102030405", true));
    // The beginning is that of a real certificate, so a look at the first bytes is not enough to
    // reject it.
    dir.Write("cut.der", Pki("rogue-ca").GetBytes(0, 300));
    dir.Write("empty.der", CByteArray());
    dir.Add("rogue-ca", "rogue.txt");                                // not a ".der" file
    dir.Add("rogue-ca", "ROGUE.DER");                                // the extension is compared case-sensitively
    ASSERT_EQ(mkfifo((dir.Path() + "/pipe.der").c_str(), 0600), 0);  // read, it would never end
    // A folder can carry the extension too, and must not be taken for a certificate file.
    ASSERT_EQ(mkdir((dir.Path() + "/folder.der").c_str(), 0700), 0);

    APL_Certifs store;
    EXPECT_EQ(store.getCertificatesDirectory(), dir.Path());
    EXPECT_EQ(OwnersInOrder(store), (std::vector<std::string>{CITIZEN_NAME, ROOT_NAME, SOD_CA_NAME}));
    EXPECT_EQ(store.countRoot(), 3UL) << "every directory certificate is typed root";
    EXPECT_EQ(store.countCA(), 0UL);

    APL_Certif* root = store.getCertUniqueId(ROOT_UNIQUE_ID);
    EXPECT_EQ(std::string(root->getOwnerName()), ROOT_NAME);
    EXPECT_EQ(root->getUniqueId(), ROOT_UNIQUE_ID);
    EXPECT_FALSE(root->isFromCard());
    EXPECT_EQ(root->getIndexOnCard(), APL_CERTIF_NOT_ON_CARD);
    EXPECT_EQ(root->getID(), 0UL);
    EXPECT_EQ(std::string(root->getLabel()), ROOT_NAME) << "no PKCS#15 label: the owner name";
    EXPECT_EQ(root->getFileStatus(), CARDFILESTATUS_OK);
    // An id that no certificate has is an error, not a null result.
    ExpectError(
        VELNA_ERR_CHECK, [&] { store.getCertUniqueId(ROOT_UNIQUE_ID + 1); }, "unknown id");
    // Three certificates are held, so positions 0 to 2 are valid and 3 is the first one outside.
    ExpectError(
        VELNA_ERR_PARAM_RANGE, [&] { store.getCert(3UL); }, "beyond the order");

    // Without card: no card look-ups and no root of the card.
    EXPECT_EQ(store.countFromCard(), 0UL);
    // Even position 0 is refused, and as wrong usage rather than as a range error: without a card
    // the question itself makes no sense.
    ExpectError(
        VELNA_ERR_BAD_USAGE, [&] { store.getCertFromCard(0); }, "no card");
    // The three certificates typed root do not help here: getRoot does not choose among them.
    ExpectError(
        VELNA_ERR_CERT_NOROOT, [&] { store.getRoot(); }, "getRoot without CA");
    // The look-up by type behaves alike for roots. It finds nothing at position 0 although
    // countRoot() is 3.
    ExpectError(
        VELNA_ERR_PARAM_RANGE, [&] { store.getCert(APL_CERTIF_TYPE_ROOT, 0); }, "root of no CA");

    // A root is among its own children.
    APL_Certif* citizen = store.getCert(0UL);
    EXPECT_EQ(citizen->getIssuer(), root);
    EXPECT_EQ(root->getIssuer(), root);
    // The two are the citizen CA and the root itself. The signing CA is self-signed and therefore
    // not a child of this root.
    EXPECT_EQ(root->countChildren(), 2UL);
    // Children come in the order of the store, where the citizen CA is at 0 and the root at 1.
    EXPECT_EQ(root->getChildren(0), citizen);
    EXPECT_EQ(root->getChildren(1), root);
    ExpectError(
        VELNA_ERR_PARAM_RANGE, [&] { root->getChildren(2); }, "third child");
    EXPECT_EQ(citizen->countChildren(), 0UL);
}

// The normal directory gets one certificate and the test directory two, so the count alone tells
// which of them was read.
TEST_F(CertifsTest, TestModeReadsTheTestDirectory) {
    JurnTest::CertsDirectory dir;
    dir.Add("root-ca");
    JurnTest::CertsDirectory testDir(true);
    testDir.Add("sod-ca");
    testDir.Add("rogue-ca");
    // Set before the store is made, so that the store takes the test directory; TearDown sets it
    // back.
    APL_Config::setTestMode(true);
    APL_Certifs store;
    EXPECT_EQ(store.getCertificatesDirectory(), testDir.Path());
    EXPECT_EQ(OwnersInOrder(store).size(), 2U);
}

// A chain made of test PKI certificates (or card files), and what the first one shows once all
// are added.
struct tChainCase {
    const char* name;
    std::vector<CByteArray> certificates;  // added in this order
    bool test;                             // isTest() of the first one
    const char* rootOwner;                 // owner of its getRoot(); null: any
    bool isRoot;
};

TEST_F(CertifsTest, RootAndTestFlagsOfChains) {
    JurnTest::CertsDirectory emptyDir;
    const CByteArray authFile = ReadBytes(CardFilePath("chip1-vob", "3F005F00EF09"));  // zero-padded
    // A chain is free of the test flag just when it reaches the built-in root. Where an issuer is
    // missing, getRoot() gives the last certificate reached: for the card certificate with only
    // the citizen CA beside it, that is the citizen CA. In a loop no certificate is the natural
    // end, so the owner is left open and only a non-null root is required.
    const tChainCase cases[] = {
        {"ends in the built-in root", {Pki("citizen-ca"), Pki("root-ca")}, false, ROOT_NAME, false},
        {"card certificate, padded, added before its issuers",
         {authFile, Pki("citizen-ca"), Pki("root-ca")},
         false,
         ROOT_NAME,
         false},
        {"the built-in root itself", {Pki("root-ca")}, false, ROOT_NAME, true},
        {"ends in another self-signed root",
         {Pki("sod-signer-rogue"), Pki("rogue-ca")},
         true,
         "Rogue Document Signing CA",
         false},
        {"another self-signed root itself", {Pki("sod-ca")}, true, SOD_CA_NAME, true},
        {"missing issuer", {Pki("citizen-ca")}, true, CITIZEN_NAME, false},
        {"missing issuer further up", {authFile, Pki("citizen-ca")}, true, CITIZEN_NAME, false},
        {"issuers in a loop (cross-certified CAs)", {Pki("cross-a"), Pki("cross-b")}, true, nullptr, false},
    };
    for (const tChainCase& c : cases) {
        // A new store for each case, over an empty directory, so that no issuer from an earlier
        // case can complete a chain.
        APL_Certifs store;
        APL_Certif* first = nullptr;
        for (const CByteArray& der : c.certificates) {
            APL_Certif* added = store.addCert(der, APL_CERTIF_TYPE_UNKNOWN, false);
            // Keeps the certificate added first. It is judged only after the loop, so its issuers
            // may arrive later than it does, and its pointer has to survive the later additions.
            first = first != nullptr ? first : added;
        }
        EXPECT_EQ(first->isTest(), c.test) << c.name;
        EXPECT_EQ(first->isFromQuarnValidChain(), !c.test) << c.name;
        EXPECT_EQ(first->isRoot(), c.isRoot) << c.name;
        APL_Certif* root = first->getRoot();
        ASSERT_NE(root, nullptr) << c.name;
        if (c.rootOwner != nullptr) {
            EXPECT_EQ(std::string(root->getOwnerName()), c.rootOwner) << c.name;
        }
        // Each certificate goes in as UNKNOWN. A self-signed one is typed root by the store, even
        // when it is not the built-in root; the others keep the type they were given.
        EXPECT_EQ(first->getType(), c.isRoot ? APL_CERTIF_TYPE_ROOT : APL_CERTIF_TYPE_UNKNOWN) << c.name;
    }
}

TEST_F(CertifsTest, CardCertificateFromPaddedBytes) {
    JurnTest::CertsDirectory emptyDir;
    APL_Certifs store;
    const CByteArray padded = ReadBytes(CardFilePath("chip1-vob", "3F005F00EF09"));
    // The last argument marks the certificate as hidden, which isHidden() confirms below.
    APL_Certif* auth = store.addCert(padded, APL_CERTIF_TYPE_AUTHENTICATION, true);
    CByteArray formatted;
    auth->getFormattedData(formatted);
    EXPECT_TRUE(formatted.Equals(auth->getData()));
    EXPECT_LT(formatted.Size(), padded.Size());
    EXPECT_EQ(formatted.GetBytes(0, 2).ToString(false), "3082");
    // The DER header is 30 82 and two length bytes, high byte first. Length bytes 05 00, for
    // example, mean 4 + 1280 = 1284 bytes in all. An exact match shows that the zero padding is
    // gone and nothing else is.
    EXPECT_EQ(formatted.Size(), 4 + (static_cast<unsigned long>(formatted.GetByte(2)) << 8 | formatted.GetByte(3)));
    EXPECT_TRUE(auth->isHidden());
    EXPECT_EQ(auth->getType(), APL_CERTIF_TYPE_AUTHENTICATION);
    EXPECT_EQ(store.countAuthentication(), 1UL) << "hidden ones count";
    EXPECT_EQ(auth->getKeyLength(), 2048UL);
    // A well-formed sequence of one zero byte, so the length is right and only the content is
    // wrong. The count below shows that the failed call added nothing.
    ExpectError(
        VELNA_ERR_CHECK, [&] { store.addCert(CByteArray("300100", true), APL_CERTIF_TYPE_ROOT, false); },
        "no certificate");
    EXPECT_EQ(store.countAll(), 1UL);
}

TEST_F(CertifsTest, SecurityObjectCAList) {
    JurnTest::CertsDirectory dir;
    dir.Add("root-ca");
    dir.Add("sod-ca");
    dir.Add("citizen-ca");
    APL_Certifs store;
    EXPECT_TRUE(store.getSODCAs().empty()) << "a store without card builds no list by itself";
    store.initSODCAs();
    // The list follows the order of the store, not that of the Add calls above, which was root,
    // signing CA, citizen CA.
    const std::vector<std::string> initial{CITIZEN_NAME, ROOT_NAME, SOD_CA_NAME};
    EXPECT_EQ(OwnerNames(store.getSODCAs()), initial);
    const std::vector<CByteArray> ders = store.getSODCACertificates();
    ASSERT_EQ(ders.size(), 3U);
    EXPECT_TRUE(ders[1].Equals(Pki("root-ca")));

    // The first certificate a caller gives replaces the initial list, later ones add to it; bytes
    // that hold no certificate change nothing.
    store.addToSODCAs(Pki("sod-ca"));
    store.addToSODCAs(Pki("rogue-ca"));
    ExpectError(
        VELNA_ERR_CHECK, [&] { store.addToSODCAs(CByteArray("0102", true)); }, "no certificate");
    EXPECT_EQ(OwnerNames(store.getSODCAs()), (std::vector<std::string>{SOD_CA_NAME, "Rogue Document Signing CA"}));
    // This pointer is used again after the list has been cleared and rebuilt, so the certificate
    // must live on when the list drops it.
    APL_Certif* given = store.getSODCAs()[1];
    EXPECT_EQ(given->getType(), APL_CERTIF_TYPE_ROOT);
    // The rogue CA is self-signed, yet isRoot() stays false because a certificate given this way
    // is not linked into the store; it simply stands as its own issuer and root.
    EXPECT_FALSE(given->isRoot()) << "never linked";
    EXPECT_TRUE(given->isTest());
    EXPECT_EQ(given->getIssuer(), given);
    EXPECT_EQ(given->getRoot(), given);
    EXPECT_EQ(store.countAll(), 3UL) << "not held";

    // Clearing also drops the certificates the caller gave, so the next initSODCAs() starts again
    // from the store's own three.
    store.clearSODCAs();
    EXPECT_TRUE(store.getSODCAs().empty());
    store.initSODCAs();
    EXPECT_EQ(OwnerNames(store.getSODCAs()), initial);
    EXPECT_EQ(given->getOwnerName(), std::string("Rogue Document Signing CA")) << "still valid";
}

TEST_F(CertifsTest, CrlIssuer) {
    JurnTest::CertsDirectory dir;
    dir.Add("root-ca");
    dir.Add("citizen-ca");
    APL_Certifs store;
    const CByteArray citizenCrl = ReadBytes(TestPkiPath("crl/citizen-ca.crl"));
    const CByteArray rootCrl = ReadBytes(TestPkiPath("crl/root-ca.crl"));
    EXPECT_EQ(std::string(store.findCrlIssuer(citizenCrl)->getOwnerName()), CITIZEN_NAME);
    EXPECT_EQ(std::string(store.findCrlIssuer(rootCrl)->getOwnerName()), ROOT_NAME);
    // Valid DER, a sequence holding the integer 0, but no CRL. This throws, whereas a proper CRL
    // whose issuer is not held gives null, as the last check shows.
    ExpectError(
        VELNA_ERR_CHECK, [&] { store.findCrlIssuer(CByteArray("3003020100", true)); }, "no CRL");

    // A second directory without the citizen CA, for a second store: the CRL is the same as before
    // and only its issuer is missing.
    JurnTest::CertsDirectory rootOnly;
    rootOnly.Add("root-ca");
    APL_Certifs other;
    EXPECT_EQ(other.findCrlIssuer(citizenCrl), nullptr);
}

}  // namespace
