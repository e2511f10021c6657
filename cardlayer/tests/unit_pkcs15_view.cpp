// The PKCS#15 view over a card whose files come from memory: which files each question reads, the
// lookups, the fall-back keys, and what survives Clear. (The same view through pcscd and the
// simulated card is tested in the card-service tests.)
#include "cardlayer/Card.h"
#include "cardlayer/Context.h"
#include "cardlayer/PKCS15.h"
#include "cardlayer/tests/P15TestErrors.h"
#include "cardlayer/tests/P15TestFiles.h"
#include "common/MWException.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

using namespace Velna;
using namespace Velna::p15test;

namespace {

// A card whose files are byte arrays by path; it records every path read.
class CMemoryCard : public CCard {
public:
    explicit CMemoryCard(CContext* poContext) : CCard(0, 0, poContext, nullptr) {}

    tCardType GetType() override { return CARD_UNKNOWN; }

    // A read is recorded before it can fail, so failed attempts are in the list too. The view is
    // expected to ask for whole files: offset 0 and the full length.
    CByteArray ReadUncachedFile(const std::string& csPath, unsigned long ulOffset, unsigned long ulMaxLen) override {
        reads.push_back(csPath);
        EXPECT_EQ(0u, ulOffset);
        EXPECT_EQ(FULL_FILE_LENGTH, ulMaxLen);
        if (failNextRead) {
            // Cleared before the throw, so exactly one read fails and a second attempt goes
            // through.
            failNextRead = false;
            throw CMWException(VELNA_ERR_CARD_COMM, __FILE__, __LINE__);
        }
        auto it = files.find(csPath);
        if (it == files.end())
            throw CMWException(VELNA_ERR_FILE_NOT_FOUND, __FILE__, __LINE__);
        return ToArray(it->second);
    }

    // Writes the standard files over whatever is there and leaves other paths alone, so a test can
    // call it again to undo its changes to them.
    void Load(const tCardP15& card) {
        files["3F002F00"] = card.efDir;
        files[card.appPath + "5031"] = card.odf;
        files[card.appPath + "5032"] = card.tokenInfo;
        files[kAodfPath] = card.aodf;
        files[kCdfPath] = card.cdf;
        files[kPrkdfPath] = card.prkdf;
    }

    std::map<std::string, Bytes> files;
    std::vector<std::string> reads;
    bool failNextRead = false;
};

class Pkcs15View : public ::testing::TestWithParam<int> {
protected:
    Pkcs15View() : card(&context), files(NationalCardP15(GetParam())), view(&context) {
        card.Load(files);
        view.Clear(&card);
    }

    const std::string ef_dir = "3F002F00";
    const std::string odf = "3F004F005031";
    const std::string tokenInfo = "3F004F005032";

    CContext context;
    CMemoryCard card;
    tCardP15 files;
    CPKCS15 view;
};

// The way to a certificate is EF.DIR, then the ODF, then the CDF, and each step is kept. So the
// first question costs three reads and the later ones about certificates none.
TEST_P(Pkcs15View, EachQuestionReadsOnlyTheFilesItNeedsOnce) {
    EXPECT_EQ(files.certs.size(), view.CertCount());
    EXPECT_EQ(files.certs[1], view.GetCert(1));
    EXPECT_EQ(files.certs[0], view.GetCertByID(0x45));
    EXPECT_EQ((std::vector<std::string>{ef_dir, odf, kCdfPath}), card.reads);

    card.reads.clear();
    EXPECT_EQ(files.serial, view.GetSerialNr());
    EXPECT_EQ(files.label, view.GetCardLabel());
    EXPECT_EQ(std::vector<std::string>{tokenInfo}, card.reads);

    card.reads.clear();
    EXPECT_EQ(files.pins[1], view.GetPinByRef(0x82));
    EXPECT_EQ(files.keys[0], view.GetPrivKeyByID(0x45));
    EXPECT_EQ((std::vector<std::string>{kAodfPath, kPrkdfPath}), card.reads);

    card.reads.clear();
    EXPECT_EQ(files.pins.size(), view.PinCount());
    EXPECT_EQ(files.keys.size(), view.PrivKeyCount());
    EXPECT_EQ(files.certs.size(), view.CertCount());
    EXPECT_EQ(files.serial, view.GetSerialNr());
    EXPECT_TRUE(card.reads.empty());
}

// TokenInfo is found in the application's directory without the ODF, which is therefore not read.
TEST_P(Pkcs15View, SerialNumberAloneReadsEfDirAndTokenInfo) {
    EXPECT_EQ(files.serial, view.GetSerialNr());
    EXPECT_EQ((std::vector<std::string>{ef_dir, tokenInfo}), card.reads);
}

TEST_P(Pkcs15View, LookupsThatFindNothingGiveEmptyRecords) {
    // This lookup succeeds, which shows that the empty records below come from the unknown IDs and
    // not from an unread file.
    EXPECT_EQ(files.pins[0], view.GetPinByID(1));
    EXPECT_EQ(tPin(), view.GetPinByRef(0x99));
    EXPECT_EQ(tPin(), view.GetPinByID(9));
    EXPECT_EQ(tCert(), view.GetCertByID(0x99));
    EXPECT_EQ(tPrivKey(), view.GetPrivKeyByID(0x99));
    // The count is one past the last index. Access by index throws, unlike a lookup by ID or
    // reference.
    EXPECT_EQ(VELNA_ERR_PARAM_RANGE, ErrorOf([&] { view.GetPin(view.PinCount()); }));
    EXPECT_EQ(VELNA_ERR_PARAM_RANGE, ErrorOf([&] { view.GetCert(view.CertCount()); }));
    EXPECT_EQ(VELNA_ERR_PARAM_RANGE, ErrorOf([&] { view.GetPrivKey(view.PrivKeyCount()); }));
}

TEST_P(Pkcs15View, ClearForgetsEverythingAndRereads) {
    view.GetSerialNr();
    view.PinCount();
    card.reads.clear();

    view.Clear(&card);
    EXPECT_EQ(files.serial, view.GetSerialNr());
    EXPECT_EQ((std::vector<std::string>{ef_dir, tokenInfo}), card.reads);

    // Without a card nothing of the previous card is left, and nothing can be read.
    view.Clear(nullptr);
    EXPECT_EQ(VELNA_ERR_NO_CARD, ErrorOf([&] { view.GetSerialNr(); }));
    EXPECT_EQ(VELNA_ERR_NO_CARD, ErrorOf([&] { view.PinCount(); }));
    // Reading starts again at EF.DIR, so the two refused questions left nothing marked as read.
    view.SetCard(&card);
    card.reads.clear();
    EXPECT_EQ(files.pins.size(), view.PinCount());
    EXPECT_EQ((std::vector<std::string>{ef_dir, odf, kAodfPath}), card.reads);
}

TEST_P(Pkcs15View, ACopyKeepsWhatWasRead) {
    // Loads the certificates before the copy is made; the copy must then answer without a read of
    // its own.
    view.CertCount();
    CPKCS15 copy(view);
    card.reads.clear();
    EXPECT_EQ(files.certs, (std::vector<tCert>{copy.GetCert(0), copy.GetCert(1), copy.GetCert(2), copy.GetCert(3)}));
    EXPECT_TRUE(card.reads.empty());
}

TEST_P(Pkcs15View, AReadFailureIsRetriedByTheNextQuestion) {
    // The read that fails is the one of EF.DIR. A communication error says nothing about the file,
    // so it must not be kept as an answer, unlike a file that was read and does not parse.
    card.failNextRead = true;
    EXPECT_EQ(VELNA_ERR_CARD_COMM, ErrorOf([&] { view.CertCount(); }));
    EXPECT_EQ(files.certs.size(), view.CertCount());
}

INSTANTIATE_TEST_SUITE_P(ChipVersions, Pkcs15View, ::testing::Values(0, 1),
                         [](const ::testing::TestParamInfo<int>& info) { return "chip" + std::to_string(info.param); });

// Since the view reads a file at the first question that needs it, a test can still replace files
// after this constructor has run.
class Pkcs15ViewOddFiles : public ::testing::Test {
protected:
    Pkcs15ViewOddFiles() : card(&context), files(NationalCardP15(0)), view(&context) {
        card.Load(files);
        view.Clear(&card);
    }

    CContext context;
    CMemoryCard card;
    tCardP15 files;
    CPKCS15 view;
};

TEST_F(Pkcs15ViewOddFiles, OdfEntriesChooseTheFiles) {
    // [0] and [4] name files the view never reads; [1], [5] and [8] are the PrKDF, CDF and AODF.
    card.files["3F004F005031"] =
        Cat({Tlv({0xA0}, Path("3F00AAAA")), Tlv({0xA1}, Path("3F00BBB1")), Tlv({0xA4}, Path("3F00CCCC")),
             Tlv({0xA5}, Path("3F00BBB5")), Tlv({0xA8}, Path("3F00BBB8")), Bytes(20, 0x00)});
    card.files["3F00BBB1"] = files.prkdf;
    card.files["3F00BBB5"] = files.cdf;
    card.files["3F00BBB8"] = files.aodf;
    EXPECT_EQ(files.keys.size(), view.PrivKeyCount());
    EXPECT_EQ(files.certs.size(), view.CertCount());
    EXPECT_EQ(files.pins.size(), view.PinCount());
    // The usual paths still hold the same files, so the counts alone prove nothing: the list of
    // reads shows that the ODF was followed.
    EXPECT_EQ((std::vector<std::string>{"3F002F00", "3F004F005031", "3F00BBB1", "3F00BBB5", "3F00BBB8"}), card.reads);
}

TEST_F(Pkcs15ViewOddFiles, BadPrkdfGivesTheBuiltInKeys) {
    // The outer sequence announces 10 bytes and 9 follow: its second entry says 3 and has 2. The
    // complete first entry is not used either; the built-in keys replace the whole file.
    card.files[kPrkdfPath] = Hex("30 0A 30 03 0C 01 4B 30 03 04 01");
    EXPECT_EQ(CPKCS15::hardCodedKeys, (std::vector<tPrivKey>{view.GetPrivKey(0), view.GetPrivKey(1)}));
    EXPECT_EQ(2u, CPKCS15::hardCodedKeys.size());
    EXPECT_EQ("Authentication Key", CPKCS15::hardCodedKeys[0].csLabel);
    EXPECT_EQ(0x46u, CPKCS15::hardCodedKeys[1].ulID);
    // The fall-back is kept like a parsed file, so the bad one is not read again.
    card.reads.clear();
    EXPECT_EQ(2u, view.PrivKeyCount());
    EXPECT_TRUE(card.reads.empty());
}

TEST_F(Pkcs15ViewOddFiles, ZeroPaddedAodfParsesAsWithoutPadding) {
    Bytes padded = files.aodf;
    padded.resize(padded.size() + 100, 0x00);
    card.files[kAodfPath] = padded;
    EXPECT_EQ(files.pins, (std::vector<tPin>{view.GetPin(0), view.GetPin(1)}));
    EXPECT_EQ(2u, view.PinCount());
}

TEST_F(Pkcs15ViewOddFiles, BadAodfOrCdfIsReportedAndNotReadAgain) {
    // The AODF's lengths add up, but its inner sequence holds a lone tag 05 without a length. In
    // the CDF below, the inner sequence announces 3 bytes and only 2 are left.
    card.files[kAodfPath] = Hex("30 03 30 01 05");
    card.files[kCdfPath] = Hex("30 05 30 03 0C 01");
    EXPECT_EQ(VELNA_WRONG_ASN1_FORMAT, ErrorOf([&] { view.PinCount(); }));
    EXPECT_EQ(VELNA_WRONG_ASN1_FORMAT, ErrorOf([&] { view.CertCount(); }));
    // The error is given once. After it the file counts as read and empty, so a caller that
    // ignores the error sees zero records and no second error.
    card.reads.clear();
    EXPECT_EQ(0u, view.PinCount());
    EXPECT_EQ(0u, view.CertCount());
    EXPECT_TRUE(card.reads.empty());
}

TEST_F(Pkcs15ViewOddFiles, BadEfDirOdfOrTokenInfoIsReported) {
    card.files["3F004F005032"] = Hex("30 03 02 01 00");
    EXPECT_EQ(VELNA_WRONG_ASN1_FORMAT, ErrorOf([&] { view.GetCardLabel(); }));

    card.files["3F002F00"] = Hex("30 00");
    // The view still holds EF.DIR from the question above; without this call the changed file
    // would not be looked at.
    view.Clear(&card);
    EXPECT_EQ(VELNA_WRONG_ASN1_FORMAT, ErrorOf([&] { view.CertCount(); }));

    card.Load(files);
    // An entry for certificates whose path sequence holds an empty integer in place of the path.
    card.files["3F004F005031"] = Hex("A5 04 30 02 02 00");
    view.Clear(&card);
    EXPECT_EQ(VELNA_WRONG_ASN1_FORMAT, ErrorOf([&] { view.CertCount(); }));
}

TEST_F(Pkcs15ViewOddFiles, FileMissingFromTheOdfIsAFormatErrorWithoutACardRead) {
    // This ODF names just the CDF. The AODF and PrKDF are still on the card at their usual paths,
    // but the view does not try those, and the built-in keys do not step in for the unnamed PrKDF.
    card.files["3F004F005031"] = Tlv({0xA5}, Path(kCdfPath));
    EXPECT_EQ(files.certs.size(), view.CertCount());
    card.reads.clear();
    EXPECT_EQ(VELNA_WRONG_ASN1_FORMAT, ErrorOf([&] { view.PinCount(); }));
    EXPECT_EQ(VELNA_WRONG_ASN1_FORMAT, ErrorOf([&] { view.PrivKeyCount(); }));
    EXPECT_TRUE(card.reads.empty());
}

}  // namespace
