// The PKCS#15 view over the generated national cards of every profile, through the real pcscd:
// the records it finds, and that each question reads only the files it needs.
#include "cardlayer/P15Parser.h"
#include "cardlayer/PKCS15.h"
#include "cardlayer/tests/PcscdP15Support.h"

using namespace Velna;
using namespace Velna::p15test;

namespace {

struct tProfile {
    const char* card;
    unsigned long authKeyRef, signKeyRef;
};

const tProfile kProfiles[] = {
    {"chip0-vob", 0x01, 0x02}, {"chip0-kal", 0x01, 0x02}, {"chip1-vob", 0x81, 0x82},
    {"chip1-kal", 0x81, 0x82}, {"gemsafe", 0x01, 0x02},
};

const std::string EF_DIR = "3F002F00";
const std::string ODF = "3F004F005031";
const std::string TOKEN_INFO = "3F004F005032";
const std::string PRKDF = "3F005F00EF0D";
const std::string CDF = "3F005F00EF0E";
const std::string AODF = "3F005F00EF0F";

class Pkcs15ViewThroughPcscd : public PcscdCardTest {};

TEST_F(Pkcs15ViewThroughPcscd, EveryProfileGivesItsPinsCertificatesAndKeys) {
    for (const tProfile& profile : kProfiles) {
        SCOPED_TRACE(profile.card);
        CRecordingCard& card = Insert(profile.card);
        CPKCS15 view(&context);
        view.Clear(&card);

        ASSERT_EQ(2u, view.PinCount());
        const tPin auth = view.GetPinByRef(0x81);
        EXPECT_TRUE(auth.bValid);
        EXPECT_EQ("Auth PIN", auth.csLabel);
        EXPECT_EQ(1u, auth.ulID);
        EXPECT_EQ(PIN_ENCODING_ASCII, auth.encoding);
        EXPECT_EQ(4u, auth.ulMinLen);
        EXPECT_EQ(8u, auth.ulStoredLen);
        EXPECT_EQ(0xFF, auth.ucPadChar);
        // The last object of the AODF ends in the 00 of its path 3F00.
        const tPin sign = view.GetPinByRef(0x82);
        EXPECT_EQ(2u, sign.ulID);
        EXPECT_EQ("3F00", sign.csPath);
        EXPECT_FALSE(view.GetPinByRef(0x99).bValid);

        ASSERT_EQ(4u, view.CertCount());
        EXPECT_EQ("3F005F00EF09", view.GetCertByID(0x45).csPath);
        EXPECT_EQ("3F005F00EF08", view.GetCertByID(0x46).csPath);
        EXPECT_TRUE(view.GetCertByID(0x51).bAuthority);
        EXPECT_FALSE(view.GetCertByID(0x45).bAuthority);

        ASSERT_EQ(2u, view.PrivKeyCount());
        const tPrivKey authKey = view.GetPrivKeyByID(0x45);
        EXPECT_EQ(profile.authKeyRef, authKey.ulKeyRef);
        EXPECT_EQ(0x81u, authKey.ulAuthID);
        EXPECT_EQ(256u, authKey.ulKeyLenBytes);
        EXPECT_EQ(0x22u, authKey.ulKeyUsageFlags);
        EXPECT_EQ(profile.signKeyRef, view.GetPrivKeyByID(0x46).ulKeyRef);
        EXPECT_EQ(0x204u, view.GetPrivKeyByID(0x46).ulKeyUsageFlags);

        const CByteArray tokenInfo = ImageFile(profile.card, TOKEN_INFO);
        EXPECT_EQ(ParseTokenInfo(tokenInfo).csSerial, view.GetSerialNr());
        EXPECT_EQ("Torlanda eID", view.GetCardLabel());
        TearDown();
    }
}

TEST_F(Pkcs15ViewThroughPcscd, EachQuestionReadsOnlyTheFilesItNeeds) {
    CRecordingCard& card = Insert("chip1-vob");
    CPKCS15 view(&context);
    view.Clear(&card);

    view.CertCount();
    EXPECT_EQ((std::vector<std::string>{EF_DIR, ODF, CDF}), card.filesRead);

    card.filesRead.clear();
    view.GetSerialNr();
    EXPECT_EQ(std::vector<std::string>{TOKEN_INFO}, card.filesRead);

    card.filesRead.clear();
    view.GetPinByRef(0x81);
    view.GetPrivKeyByID(0x46);
    EXPECT_EQ((std::vector<std::string>{AODF, PRKDF}), card.filesRead);

    // Everything is known now: no more reads, and no more commands to the card.
    card.filesRead.clear();
    control->clearLog();
    view.PinCount();
    view.CertCount();
    view.PrivKeyCount();
    view.GetCardLabel();
    EXPECT_TRUE(card.filesRead.empty());
    EXPECT_TRUE(Commands().empty());

    // A new card (the same one, connected again) is read again after Clear.
    view.Clear(&card);
    view.GetSerialNr();
    EXPECT_EQ((std::vector<std::string>{EF_DIR, TOKEN_INFO}), card.filesRead);
}

}  // namespace
