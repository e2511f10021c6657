// The card's certificate store through the simulated card: the card's certificates and their
// chains, with and without the certificates directory, a directory that holds the card's own CA
// and a broken file, the certificate files when the card lists no certificates, and the XML, CSV
// and TLV exports against expected files.
#include "PcscdAppLayer.h"

#include "applayer/certificates/Certif.h"
#include "applayer/certificates/Certifs.h"
#include "applayer/certificates/CryptoFwk.h"
#include "support/CertsDirectory.h"
#include "support/TestPki.h"
#include "common/tests/TempFolder.h"

#include <cstdlib>

using namespace Velna;
using JurnTest::OwnerNames;
using namespace applayer_test;
using namespace quarn_test;

namespace {

const char* const ROOT_NAME = "Torlanda Test Root CA";
const char* const CITIZEN_NAME = "Torlanda Test Citizen CA 001";
const char* const SOD_CA_NAME = "Torlanda Test Document Signing CA";

// The certificate file of the card holds the certificate's DER object, then zero bytes.
void ExpectCardFileHolds(const std::string& card, const std::string& path, const CByteArray& der) {
    const CByteArray file = CardFile(card, path);
    ASSERT_GT(file.Size(), der.Size()) << path;
    EXPECT_TRUE(file.GetBytes(0, der.Size()).Equals(der)) << path;
    CByteArray padding = file.GetBytes(der.Size());
    padding.TrimRight(0);
    EXPECT_EQ(padding.Size(), 0U) << path;
}

// The card's certificates as the card lists them (its root is left out).
struct tCardCertificate {
    const char* label;
    unsigned long id;
    APL_CertifType type;
    const char* path;
};
const tCardCertificate CARD_CERTIFICATES[] = {
    {"CITIZEN AUTHENTICATION CERTIFICATE", 0x45, APL_CERTIF_TYPE_AUTHENTICATION, "3F005F00EF09"},
    {"CITIZEN SIGNATURE CERTIFICATE", 0x46, APL_CERTIF_TYPE_SIGNATURE, "3F005F00EF08"},
    {"CITIZEN CA CERTIFICATE", 0x52, APL_CERTIF_TYPE_CA, "3F005F00EF10"},
};

class CardCertificates : public PcscdAppLayerTest, public ::testing::WithParamInterface<tProfile> {};

TEST_P(CardCertificates, ChainWithoutCertificatesDirectory) {
    JurnTest::CertsDirectory emptyDir;
    APL_EIDCard& card = InsertEIDCard(GetParam().card);
    APL_Certifs* store = card.getCertificates();
    EXPECT_EQ(card.getCertificates(), store) << "made once";
    EXPECT_EQ(store->countFromCard(), 3UL);
    EXPECT_EQ(store->countAll(), 4UL) << "the card's three and the built-in root";
    for (unsigned long i = 0; i < std::size(CARD_CERTIFICATES); i++) {
        const tCardCertificate& expected = CARD_CERTIFICATES[i];
        APL_Certif* cert = store->getCertFromCard(i);
        EXPECT_EQ(store->getCert(i), cert);
        EXPECT_EQ(std::string(cert->getLabel()), expected.label);
        EXPECT_EQ(cert->getID(), expected.id);
        EXPECT_EQ(cert->getType(), expected.type);
        EXPECT_EQ(cert->getIndexOnCard(), i);
        EXPECT_TRUE(cert->isFromCard());
        EXPECT_EQ(cert->getP15Description().csPath, expected.path);
        EXPECT_EQ(cert->getFileStatus(), CARDFILESTATUS_OK);
        ExpectCardFileHolds(GetParam().card, expected.path, cert->getData());
    }
    ExpectError(VELNA_ERR_PARAM_RANGE, [&] { store->getCertFromCard(3); });

    APL_Certif* auth = store->getAuthentication();
    APL_Certif* sign = store->getSignature();
    APL_Certif* ca = store->getSubCA();
    EXPECT_EQ(auth->getIssuer(), ca);
    EXPECT_EQ(sign->getIssuer(), ca);
    // The card does not list its root and the directory is empty: the built-in root ends the chain.
    APL_Certif* root = store->getRoot();
    EXPECT_EQ(std::string(root->getOwnerName()), ROOT_NAME);
    EXPECT_FALSE(root->isFromCard());
    EXPECT_EQ(store->getCert(APL_CERTIF_TYPE_ROOT, 0), root);
    EXPECT_EQ(ca->getIssuer(), root);
    EXPECT_EQ(auth->getRoot(), root);
    EXPECT_EQ(ca->countChildren(), 2UL);
    for (APL_Certif* cert : {auth, sign, ca}) {
        EXPECT_FALSE(cert->isTest());
        EXPECT_TRUE(cert->isFromQuarnValidChain());
        EXPECT_FALSE(cert->isRoot());
    }
    EXPECT_EQ(std::string(ca->getOwnerName()), CITIZEN_NAME);
    EXPECT_EQ(std::string(auth->getIssuerName()), CITIZEN_NAME);
    EXPECT_EQ(OwnerNames(store->getSODCAs()), std::vector<std::string>{ROOT_NAME});
}

INSTANTIATE_TEST_SUITE_P(EachProfile, CardCertificates, ::testing::ValuesIn(NationalProfiles()), ProfileName);

TEST_F(PcscdAppLayerTest, CardChainEndsInTheBuiltInRoot) {
    JurnTest::CertsDirectory dir;
    dir.Add("root-ca");
    APL_Certifs* store = InsertEIDCard("chip1-vob").getCertificates();
    EXPECT_EQ(store->countAll(), 4UL);
    APL_Certif* root = store->getRoot();
    EXPECT_EQ(std::string(root->getOwnerName()), ROOT_NAME);
    EXPECT_EQ(store->getCert(APL_CERTIF_TYPE_ROOT, 0), root);
    EXPECT_TRUE(root->isRoot());
    EXPECT_FALSE(root->isTest());
    EXPECT_FALSE(root->isFromCard());
    APL_Certif* ca = store->getSubCA();
    EXPECT_EQ(ca->getIssuer(), root);
    for (APL_Certif* cert : {store->getAuthentication(), store->getSignature(), ca}) {
        EXPECT_FALSE(cert->isTest()) << cert->getLabel();
        EXPECT_TRUE(cert->isFromQuarnValidChain()) << cert->getLabel();
        EXPECT_EQ(cert->getRoot(), root) << cert->getLabel();
    }
    // In the order of the store: the card's CA came first.
    EXPECT_EQ(root->countChildren(), 2UL);
    EXPECT_EQ(root->getChildren(0), ca);
    EXPECT_EQ(root->getChildren(1), root);
    EXPECT_EQ(OwnerNames(store->getSODCAs()), std::vector<std::string>{ROOT_NAME});
}

TEST_F(PcscdAppLayerTest, DirectoryHoldsTheCardsCAAndABrokenFile) {
    JurnTest::CertsDirectory dir;
    dir.Add("citizen-ca");
    dir.Add("root-ca");
    dir.Add("sod-ca");
    dir.Write("broken.der", CByteArray("3082FFFF000102030405", true));
    APL_Certifs* store = InsertEIDCard("chip1-vob").getCertificates();

    // The directory's copy of the card's CA leaves the card's own entry held, with its place and type.
    EXPECT_EQ(store->countAll(), 5UL);
    APL_Certif* cardCA = store->getCertFromCard(2);
    APL_Certif* held = store->getCertUniqueId(cardCA->getUniqueId());
    EXPECT_EQ(held, cardCA);
    EXPECT_EQ(held->getType(), APL_CERTIF_TYPE_CA);
    EXPECT_TRUE(held->isFromCard());
    EXPECT_EQ(std::string(held->getLabel()), "CITIZEN CA CERTIFICATE");
    EXPECT_EQ(store->getCert(2), held) << "the entry keeps its place";
    EXPECT_EQ(store->getSubCA(), cardCA);
    EXPECT_EQ(std::string(store->getRoot()->getOwnerName()), ROOT_NAME);

    APL_Certif* auth = store->getAuthentication();
    EXPECT_EQ(auth->getIssuer(), held);
    EXPECT_TRUE(auth->isFromQuarnValidChain());
    EXPECT_EQ(OwnerNames(store->getSODCAs()), (std::vector<std::string>{ROOT_NAME, SOD_CA_NAME}));
}

// With the root in the certificates directory too, the root's file refreshes the directory's
// entry: it moves to the end of the order and stays the directory's.
class CertificateFiles : public PcscdAppLayerTest, public ::testing::WithParamInterface<bool> {};

TEST_P(CertificateFiles, UsedWhenTheCardListsNoCertificates) {
    const bool rootInDirectory = GetParam();
    JurnTest::CertsDirectory dir;
    if (rootInDirectory)
        dir.Add("root-ca");
    APL_ReaderContext& reader = Insert("chip1-vob");
    // The certificate directory file of the card's PKCS#15 data cannot be selected.
    Bench().Control("Reader A").fault("00A40904045F00EF0E", "answer 6A82");
    APL_EIDCard* card = reader.getEIDCard();
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->certificateCount(), 4UL) << "the four certificate files, the root included";
    APL_Certifs* store = card->getCertificates();
    EXPECT_EQ(store->countAll(), 4UL);
    const APL_CertifType types[] = {APL_CERTIF_TYPE_AUTHENTICATION, APL_CERTIF_TYPE_SIGNATURE, APL_CERTIF_TYPE_CA,
                                    APL_CERTIF_TYPE_ROOT};
    for (unsigned long i = 0; i < 4; i++) {
        APL_Certif* cert = store->getCert(i);
        EXPECT_EQ(cert->getType(), types[i]);
        EXPECT_FALSE(cert->isTest());
        EXPECT_EQ(cert->getID(), 0UL) << "no PKCS#15 description";
        const bool fromDirectory = rootInDirectory && i == 3;
        EXPECT_EQ(cert->isFromCard(), !fromDirectory);
        EXPECT_EQ(cert->getIndexOnCard(), fromDirectory ? APL_CERTIF_NOT_ON_CARD : i);
        if (!fromDirectory) {
            EXPECT_EQ(store->getCertFromCard(i), cert);
        }
    }
    EXPECT_EQ(std::string(store->getAuthentication()->getLabel()), store->getAuthentication()->getOwnerName());
    EXPECT_EQ(store->getRoot(), store->getCert(3));
    EXPECT_EQ(std::string(store->getRoot()->getOwnerName()), ROOT_NAME);
}

INSTANTIATE_TEST_SUITE_P(RootInDirectory, CertificateFiles, ::testing::Bool());

// One export against its expected file. The files hold "@STATUS@" where a status goes (the
// validation result of the moment), one per certificate in the order of the rendering.
struct tCertifExportCase {
    const char* subject;  // "auth" (the card's), "root" (from the directory) or "store"
    const char* format;   // "xml", "csv", "tlv"
};
void PrintTo(const tCertifExportCase& c, std::ostream* os) { *os << c.subject << " " << c.format; }

class CertifExports : public PcscdAppLayerTest, public ::testing::WithParamInterface<tCertifExportCase> {};

TEST_P(CertifExports, MatchTheExpectedFile) {
    const tCertifExportCase& c = GetParam();
    JurnTest::CertsDirectory dir;
    dir.Add("root-ca");
    APL_Certifs* store = InsertEIDCard("chip1-vob").getCertificates();
    const std::string subject = c.subject;
    APL_XMLDoc* doc = store;
    std::vector<APL_Certif*> shown;
    if (subject == "store") {
        for (unsigned long i = 0; i < store->countAll(); i++)
            shown.push_back(store->getCert(i));
    } else {
        shown.push_back(subject == "auth" ? store->getAuthentication() : store->getRoot());
        doc = shown.back();
    }

    const std::string format = c.format;
    const std::string path = std::string(getenv("HOME")) + "/certificates." + format;
    const bool written = format == "xml"   ? doc->writeXmlToFile(path.c_str())
                         : format == "csv" ? doc->writeCsvToFile(path.c_str())
                                           : doc->writeTlvToFile(path.c_str());
    ASSERT_TRUE(written);
    std::string expected = JurnTest::ReadFileText(std::string(JURN_APPLAYER_EXPECTED_DIR) + "/certificates-" + subject +
                                                  "-chip1-vob." + format);
    const std::string placeholder = "@STATUS@";
    size_t at = 0;
    for (APL_Certif* cert : shown) {
        if ((at = expected.find(placeholder, at)) == std::string::npos)
            break;
        expected.replace(at, placeholder.size(), std::to_string(cert->getStatus()));
    }
    EXPECT_EQ(expected.find(placeholder), std::string::npos);
    EXPECT_EQ(JurnTest::ReadFileText(path), expected);
}

const tCertifExportCase EXPORTS[] = {{"auth", "xml"},  {"auth", "csv"},  {"auth", "tlv"},
                                     {"root", "xml"},  {"root", "csv"},  {"root", "tlv"},
                                     {"store", "xml"}, {"store", "csv"}, {"store", "tlv"}};

INSTANTIATE_TEST_SUITE_P(Subjects, CertifExports, ::testing::ValuesIn(EXPORTS),
                         [](const ::testing::TestParamInfo<tCertifExportCase>& info) {
                             return std::string(info.param.subject) + "_" + info.param.format;
                         });

}  // namespace
