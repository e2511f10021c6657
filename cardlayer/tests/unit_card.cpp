// The card base class without a card service: file reads through the cache under each policy, the
// helpers, the defaults of a card class, and the unknown card.
#include "cardlayer/Card.h"
#include "cardlayer/Context.h"
#include "cardlayer/UnknownCard.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <unistd.h>

using namespace Velna;
using namespace cardlayer_test;

namespace {

// A card whose files live in memory; it counts what is read from "the card".
class FakeCard : public CCard {
public:
    explicit FakeCard(CContext* poContext) : CCard(0, PCSC_PROTOCOL_T0, poContext, nullptr) { m_cardType = CARD_VOB; }

    tCardType GetType() override { return m_cardType; }
    // Counts the calls, so a test can see that the base class keeps the serial number after the
    // first read.
    CByteArray GetSerialNrBytes() override {
        serialReads++;
        return serial;
    }
    // A path without an entry gets a default tCacheInfo, which NoPolicyNeverCaches relies on to
    // mean no caching.
    tCacheInfo GetCacheInfo(const std::string& csPath) override {
        auto it = policies.find(csPath);
        return it == policies.end() ? tCacheInfo() : it->second;
    }
    CByteArray ReadUncachedFile(const std::string& csPath, unsigned long ulOffset, unsigned long ulMaxLen) override {
        // Recorded before anything can fail, so refused reads count too.
        // CardPulledDuringAReadLeavesNoEntry relies on this when it expects three reads, two of
        // them failed.
        reads.push_back({ulOffset, ulMaxLen});
        if (pulled)
            throw CMWException(VELNA_ERR_NO_CARD, __FILE__, __LINE__);
        // A path that was not set up makes at() throw std::out_of_range, so an unplanned card read
        // cannot pass unnoticed.
        const CByteArray& file = files.at(csPath);
        // As the card does: a read that starts past the end of the file is refused (6B 00).
        if (ulOffset >= file.Size())
            throw CMWException(CPCSC::SW12ToErr(0x6B00), __FILE__, __LINE__);
        return file.GetBytes(ulOffset, ulMaxLen);
    }
    // Changes the stored file in place and records nothing in reads, so the read counts of a test
    // are not moved by writes.
    void WriteUncachedFile(const std::string& csPath, unsigned long ulOffset, const CByteArray& oData) override {
        CByteArray& file = files.at(csPath);
        for (unsigned long i = 0; i < oData.Size(); i++)
            file.SetByte(oData.GetByte(i), ulOffset + i);
    }

    // Returns a reference to the base class's own map, so a test can plant a PIN there and see
    // whether the base class drops it.
    std::map<unsigned long, std::string>& KeptPins() { return m_verifiedPINs; }

    CByteArray serial = Hex("0123456789ABCDEF");
    int serialReads = 0;
    std::map<std::string, CByteArray> files;
    std::map<std::string, tCacheInfo> policies;
    // Offset and maximum length of each request, in the order they came.
    std::vector<std::pair<unsigned long, unsigned long>> reads;
    bool pulled = false;
};

// A minimal card class: only what CCard leaves pure.
class BareCard : public CCard {
public:
    explicit BareCard(CContext* poContext) : CCard(0, PCSC_PROTOCOL_T1, poContext, nullptr) {}
    tCardType GetType() override { return CARD_UNKNOWN; }
    CByteArray ReadUncachedFile(const std::string&, unsigned long, unsigned long) override { return CByteArray(); }
};

// The offset matters for CACHE_CHECK_AT_OFFSET; the tests leave it at 0 for the other policies.
tCacheInfo Policy(tCachePolicy policy, unsigned long ulOffset = 0) {
    tCacheInfo info;
    info.policy = policy;
    info.ulOffset = ulOffset;
    return info;
}

// A DER element 30 82 00 2C followed by 44 bytes: 48 bytes in all, the last 16 at offset 32.
CByteArray DerFile(unsigned char fill) {
    CByteArray der = Hex("3082002C");
    for (int i = 0; i < 44; i++)
        der.Append(static_cast<unsigned char>(fill + i));
    return der;
}

const char* const ID_FILE = "3F005F00EF02";
const char* const CERT_FILE = "3F005F00EF09";

// Gives each test one data home and one context, shared by the cards it makes. A card gets the
// address of the context, so the context must outlive it; cards held by the test body are gone
// before these members are destroyed.
class CardFiles : public ::testing::Test {
protected:
    // Each call stands for inserting the same card again: the serial number and files are the same
    // and the memory cache is empty, while the disk cache of the test is still there. Changes to
    // files or policies must be made before the first read that depends on them.
    std::unique_ptr<FakeCard> NewCard() {
        auto card = std::make_unique<FakeCard>(&context);
        card->files[ID_FILE] = Hex("0102030405060708090A0B0C0D0E0F101112131415161718191A");
        card->files[CERT_FILE] = DerFile(0x40);
        card->policies[ID_FILE] = Policy(CACHE_SIMPLE);
        card->policies[CERT_FILE] = Policy(CACHE_CHECK_DER_TAIL);
        return card;
    }
    // The prefix is the default serial number of FakeCard. A test that changes the serial cannot
    // use this helper to find its files.
    std::string DiskName(const std::string& path) { return home.CacheDir() + "/0123456789ABCDEF_" + path + ".bin"; }
    bool OnDisk(const std::string& path) { return access(DiskName(path).c_str(), F_OK) == 0; }

    TempDataHome home;
    CContext context;
};

}  // namespace

TEST_F(CardFiles, SimplePolicyReadsTheCardOnce) {
    auto card = NewCard();
    CByteArray first = card->ReadFile(ID_FILE);
    EXPECT_TRUE(first.Equals(card->files[ID_FILE]));
    EXPECT_EQ(card->reads.size(), 1u);
    EXPECT_TRUE(OnDisk(ID_FILE));

    EXPECT_TRUE(card->ReadFile(ID_FILE).Equals(first));
    // Offset 2 is the third byte, 03. The slice is cut from the copy in memory, so the count of
    // card reads stays at one.
    EXPECT_TRUE(card->ReadFile(ID_FILE, 2, 3).Equals(Hex("030405"))) << "a slice of the cached copy";
    EXPECT_EQ(card->reads.size(), 1u) << "served from memory";

    auto again = NewCard();  // the card inserted again: a new card object
    EXPECT_TRUE(again->ReadFile(ID_FILE).Equals(first));
    EXPECT_TRUE(again->reads.empty()) << "served from disk";
    EXPECT_EQ(card->serialReads, 1) << "the serial number is read once per card object";
}

TEST_F(CardFiles, PartialAndUncachedReadsAreNotStored) {
    auto card = NewCard();
    // Reading from offset 10 to the end is still a partial read: storing it would leave a copy
    // without its first ten bytes.
    EXPECT_TRUE(card->ReadFile(ID_FILE, 10).Equals(card->files[ID_FILE].GetBytes(10)));
    EXPECT_TRUE(card->ReadFile(ID_FILE, 0, 4).Equals(Hex("01020304")));
    EXPECT_FALSE(OnDisk(ID_FILE));
    // Asks for the whole file under a policy that allows caching, so the last argument alone keeps
    // it from being stored.
    card->ReadFile(ID_FILE, 0, FULL_FILE_LENGTH, true);
    EXPECT_FALSE(OnDisk(ID_FILE)) << "do-not-cache";
    card->ReadFile(ID_FILE);
    // Two partial reads, one do-not-cache read and one plain read make four. The plain one stored
    // the file, so the next read adds none.
    EXPECT_EQ(card->reads.size(), 4u) << "every read so far went to the card";
    card->ReadFile(ID_FILE);
    EXPECT_EQ(card->reads.size(), 4u);
}

TEST_F(CardFiles, CardPulledDuringAReadLeavesNoEntry) {
    auto card = NewCard();
    card->pulled = true;
    ExpectError(VELNA_ERR_NO_CARD, [&] { card->ReadFile(ID_FILE); });
    ExpectError(VELNA_ERR_NO_CARD, [&] { card->ReadFile(CERT_FILE); });
    EXPECT_FALSE(OnDisk(ID_FILE));
    EXPECT_FALSE(OnDisk(CERT_FILE));
    card->pulled = false;
    card->ReadFile(ID_FILE);
    // Two failed reads and this one. Had a failed read left something in memory, the count would
    // have stayed at two.
    EXPECT_EQ(card->reads.size(), 3u) << "nothing was cached in memory either";
}

TEST_F(CardFiles, DerTailPolicyChecksADiskCopyAgainstTheCard) {
    auto card = NewCard();
    CByteArray cert = card->ReadFile(CERT_FILE);
    EXPECT_TRUE(cert.Equals(card->files[CERT_FILE]));
    card->ReadFile(CERT_FILE);
    EXPECT_EQ(card->reads.size(), 1u) << "memory hit";

    auto again = NewCard();
    EXPECT_TRUE(again->ReadFile(CERT_FILE).Equals(cert));
    ASSERT_EQ(again->reads.size(), 1u);
    // The place comes from the header of the copy: 4 header bytes plus 0x002C, which is 44, make
    // 48, and 48 less 16 is 32.
    EXPECT_EQ(again->reads[0], std::make_pair(32UL, 16UL)) << "the last 16 bytes of the DER element";
    // The first read compared the disk copy with the card and then put it into memory, so this
    // slice needs neither a check nor a card read.
    again->ReadFile(CERT_FILE, 4, 8);
    EXPECT_EQ(again->reads.size(), 1u) << "trusted in memory after the check";
}

TEST_F(CardFiles, DerTailPolicyReReadsAChangedFile) {
    {
        auto card = NewCard();
        card->ReadFile(CERT_FILE);
    }
    auto renewed = NewCard();
    // The header and length are the same as in the old file, so the difference shows only in the
    // content bytes.
    renewed->files[CERT_FILE] = DerFile(0x80);  // a new certificate on the same card
    CByteArray got = renewed->ReadFile(CERT_FILE);
    EXPECT_TRUE(got.Equals(DerFile(0x80)));
    EXPECT_EQ(renewed->reads.size(), 2u) << "the check, then the whole file";

    auto later = NewCard();
    later->files[CERT_FILE] = DerFile(0x80);
    EXPECT_TRUE(later->ReadFile(CERT_FILE).Equals(DerFile(0x80))) << "stored again";
    // The one read is the check at offset 32, which now matches the replaced copy. A stale copy on
    // disk would have led to a second read.
    EXPECT_EQ(later->reads.size(), 1u);
}

// A check read that fails (the file on the card is now shorter, or the copy's DER length points
// past the file) means the copy differs: the file is read from the card, never an error.
TEST_F(CardFiles, FailingCheckReadMeansTheCopyDiffers) {
    // In the first row the copy has 48 bytes and is compared at 32, but the card's file has 8 and
    // FakeCard refuses the read. In the second, 4 + 255 - 16 puts the place at 243, far past the
    // 20 bytes that both sides hold.
    const struct {
        const char* what;
        CByteArray cached;
        CByteArray onCard;
    } cases[] = {
        {"file on the card shorter than the compared place", DerFile(0x40), Hex("3082000401020304")},
        {"DER length past the copy and the file", Hex("308200FF0102030405060708090A0B0C0D0E0F10"),
         Hex("308200FF0102030405060708090A0B0C0D0E0F10")},
    };
    for (const auto& c : cases) {
        {
            auto card = NewCard();
            card->files[CERT_FILE] = c.cached;
            card->ReadFile(CERT_FILE);
        }
        // Without a stored copy the next card would simply read the file, and the check would not
        // be exercised.
        ASSERT_TRUE(OnDisk(CERT_FILE)) << c.what;
        auto again = NewCard();
        again->files[CERT_FILE] = c.onCard;
        CByteArray got;
        EXPECT_NO_THROW(got = again->ReadFile(CERT_FILE)) << c.what;
        EXPECT_TRUE(got.Equals(c.onCard)) << c.what;
        // Another new object, so its memory is empty and it starts from the disk copy that the
        // second card left behind.
        auto third = NewCard();
        third->files[CERT_FILE] = c.onCard;
        EXPECT_TRUE(third->ReadFile(CERT_FILE).Equals(c.onCard)) << c.what << ": the stored copy is the card's";
        // The rows share one data home and one path, so the stored copy must go before the next
        // row begins.
        CCache::Delete("");
    }
}

TEST_F(CardFiles, CopyThatFailedTheCheckIsNeverTrusted) {
    {
        auto card = NewCard();
        card->ReadFile(CERT_FILE);
    }
    auto renewed = NewCard();
    renewed->files[CERT_FILE] = DerFile(0x80);
    // A partial read that fails the check is answered from the card and not stored...
    EXPECT_TRUE(renewed->ReadFile(CERT_FILE, 4, 4).Equals(DerFile(0x80).GetBytes(4, 4)));
    // ... and the stale copy does not become a memory hit for the next read.
    EXPECT_TRUE(renewed->ReadFile(CERT_FILE).Equals(DerFile(0x80)));
}

TEST_F(CardFiles, CheckedPoliciesWithoutAComparisonReadTheCard) {
    // Each row leaves no usable 16-byte place to compare. The first has a one-byte length (30 81)
    // where 30 82 is needed, the second is 4 + 12 = 16 bytes in all, and the third claims 259
    // bytes but holds 9. In the last, 16 bytes from offset 10 would end at 26, past the 18 bytes
    // of the copy.
    const struct {
        const char* what;
        CByteArray content;
        tCacheInfo policy;
    } cases[] = {
        {"not a long-form DER sequence", Hex("3081022C0102"), Policy(CACHE_CHECK_DER_TAIL)},
        {"DER element of 16 bytes", Hex("3082000C000102030405060708090A0B"), Policy(CACHE_CHECK_DER_TAIL)},
        {"DER length beyond the copy", Hex("308200FF0102030405"), Policy(CACHE_CHECK_DER_TAIL)},
        {"offset 0xFFFFFFFF", Hex("000102030405060708090A0B0C0D0E0F1011"), Policy(CACHE_CHECK_AT_OFFSET, 0xFFFFFFFF)},
        {"offset past the copy", Hex("000102030405060708090A0B0C0D0E0F1011"), Policy(CACHE_CHECK_AT_OFFSET, 10)},
    };
    for (const auto& c : cases) {
        {
            auto card = NewCard();
            card->files["3F00DF01"] = c.content;
            card->policies["3F00DF01"] = c.policy;
            card->ReadFile("3F00DF01");
        }
        auto again = NewCard();
        again->files["3F00DF01"] = c.content;
        again->policies["3F00DF01"] = c.policy;
        EXPECT_TRUE(again->ReadFile("3F00DF01").Equals(c.content)) << c.what;
        ASSERT_FALSE(again->reads.empty()) << c.what;
        // Looks at the last request alone, so a row may try a comparison first as long as the
        // whole file is then read.
        EXPECT_EQ(again->reads.back(), std::make_pair(0UL, FULL_FILE_LENGTH)) << c.what << ": read from the card";
        CCache::Delete("");
    }
}

TEST_F(CardFiles, AtOffsetPolicyComparesThatPlace) {
    CByteArray content;
    for (int i = 0; i < 64; i++)
        content.Append(static_cast<unsigned char>(i));
    {
        auto card = NewCard();
        card->files["3F00DF02"] = content;
        card->policies["3F00DF02"] = Policy(CACHE_CHECK_AT_OFFSET, 20);
        card->ReadFile("3F00DF02");
    }
    auto again = NewCard();
    again->files["3F00DF02"] = content;
    again->policies["3F00DF02"] = Policy(CACHE_CHECK_AT_OFFSET, 20);
    EXPECT_TRUE(again->ReadFile("3F00DF02").Equals(content));
    ASSERT_EQ(again->reads.size(), 1u);
    // Sixteen bytes are compared, as under the DER policy, but from the offset that the policy
    // names: bytes 20 to 35.
    EXPECT_EQ(again->reads[0], std::make_pair(20UL, 16UL));
}

TEST_F(CardFiles, SerialPolicyTrustsOnlyCopiesOfThisCard) {
    CByteArray withSerial = Hex("AABB0123456789ABCDEFCC");
    // Here the serial number ends with the last byte of the file, so a search that stops one
    // position early would miss it.
    CByteArray serialAtEnd = Hex("AABB0123456789ABCDEF");
    for (const CByteArray& content : {withSerial, serialAtEnd}) {
        {
            auto card = NewCard();
            card->files["3F00DF03"] = content;
            card->policies["3F00DF03"] = Policy(CACHE_CHECK_SERIAL);
            card->ReadFile("3F00DF03");
        }
        // This card has no file under the path. A read that went to it would throw from files.at,
        // so the content can only come from the disk copy.
        auto again = NewCard();
        again->policies["3F00DF03"] = Policy(CACHE_CHECK_SERIAL);
        EXPECT_TRUE(again->ReadFile("3F00DF03", 1, 2).Equals(content.GetBytes(1, 2)));
        EXPECT_TRUE(again->reads.empty());
        CCache::Delete("");
    }
    {
        auto card = NewCard();
        // Holds no serial number. The first read still succeeds and stores it, because the check
        // applies to a copy found on disk.
        card->files["3F00DF03"] = Hex("AABBCCDD");
        card->policies["3F00DF03"] = Policy(CACHE_CHECK_SERIAL);
        card->ReadFile("3F00DF03");
    }
    auto again = NewCard();
    again->policies["3F00DF03"] = Policy(CACHE_CHECK_SERIAL);
    // Unlike the DER and offset policies, which read the card again when the copy does not match,
    // this one raises an error.
    ExpectError(VELNA_CACHE_TAMPERED, [&] { again->ReadFile("3F00DF03"); });
}

TEST_F(CardFiles, NoPolicyNeverCaches) {
    auto card = NewCard();
    // Only the file is set up and no policy, so the default of GetCacheInfo applies.
    card->files["3F00DF04"] = Hex("0102");
    card->ReadFile("3F00DF04");
    card->ReadFile("3F00DF04");
    EXPECT_EQ(card->reads.size(), 2u);
    EXPECT_FALSE(OnDisk("3F00DF04"));
}

TEST_F(CardFiles, WritingAFileDropsItsCachedCopy) {
    auto card = NewCard();
    card->ReadFile(ID_FILE);
    card->WriteFile(ID_FILE, 0, Hex("FFEE"));
    EXPECT_FALSE(OnDisk(ID_FILE));
    // FF EE are the written bytes and 03 is the old third byte, so the answer comes from the
    // card's file after the write. A copy left in memory would give 01 02 03.
    EXPECT_TRUE(card->ReadFile(ID_FILE, 0, 3).Equals(Hex("FFEE03"))) << "no stale copy in memory";
    EXPECT_EQ(card->reads.size(), 2u);
}

TEST_F(CardFiles, CachedSliceBeyondTheFileRaises) {
    auto card = NewCard();
    card->ReadFile(ID_FILE);
    // The file has 26 bytes and is already in memory, so the range error comes from cutting the
    // slice and not from a card read.
    ExpectError(VELNA_ERR_PARAM_RANGE, [&] { card->ReadFile(ID_FILE, 100, 5); });
}

TEST(CardHelpers, SerialNumberText) {
    CContext context;
    FakeCard card(&context);
    card.serial = Hex("00ff10ab");
    EXPECT_EQ(card.GetSerialNr(), "00FF10AB");
}

// The second argument counts bytes, not characters: index 1 of "3F00" is the pair "00". Both
// digits of the pair must exist, so "3F0" fails at index 1 and "3F00" at index 2. Upper and lower
// case are both accepted.
TEST(CardHelpers, Hex2Byte) {
    CContext context;
    BareCard card(&context);
    EXPECT_EQ(card.Hex2Byte("3F00", 0), 0x3F);
    EXPECT_EQ(card.Hex2Byte("3F00", 1), 0x00);
    EXPECT_EQ(card.Hex2Byte("a0fF", 1), 0xFF);
    ExpectError(
        VELNA_ERR_BAD_PATH, [&] { card.Hex2Byte("G1", 0); }, "G");
    ExpectError(
        VELNA_ERR_BAD_PATH, [&] { card.Hex2Byte("3F0", 1); }, "half a byte");
    ExpectError(
        VELNA_ERR_BAD_PATH, [&] { card.Hex2Byte("3F00", 2); }, "past the end");
    EXPECT_TRUE(card.IsDigit('0'));
    EXPECT_TRUE(card.IsDigit('9'));
    EXPECT_FALSE(card.IsDigit('a'));
}

// The status word is the last two bytes of an answer, so 01 02 90 00 gives 0x9000 and an answer
// under two bytes is a communication error. With an expected value as second argument, a different
// status raises the error it maps to; without one, the status is just returned.
TEST(CardHelpers, GetSW12) {
    CContext context;
    BareCard card(&context);
    ExpectError(
        VELNA_ERR_CARD_COMM, [&] { card.getSW12(Hex("90")); }, "one byte");
    ExpectError(
        VELNA_ERR_CARD_COMM, [&] { card.getSW12(CByteArray()); }, "no byte");
    ExpectError(VELNA_ERR_FILE_NOT_FOUND, [&] { card.getSW12(Hex("6A82"), 0x9000); });
    EXPECT_EQ(card.getSW12(Hex("6A82")), 0x6A82u);
    EXPECT_EQ(card.getSW12(Hex("01029000"), 0x9000), 0x9000u);
    ExpectError(VELNA_ERR_NOT_AUTHENTICATED, [&] { card.getSW12(Hex("6982"), 0x9000); });
}

TEST(CardHelpers, CommandsThatCannotBeEncoded) {
    CContext context;
    BareCard card(&context);
    // A short command has one byte for the data length, so 255 bytes is the most it can carry. An
    // answer may have up to 256 bytes, which is why the next line asks for 257.
    ExpectError(VELNA_ERR_PARAM_RANGE, [&] { card.SendAPDU(0xD6, 0, 0, CByteArray(std::string(256, 'x'), false)); });
    ExpectError(VELNA_ERR_PARAM_RANGE, [&] { card.SendAPDU(0xB0, 0, 0, 257UL); });
}

TEST(CardHelpers, SingleSignOnFlagAndKeptPins) {
    CContext context;
    FakeCard card(&context);
    card.KeptPins()[1] = "1234";
    card.setSSO(true);
    // The flag lives in the context and not in the card, so other cards made with the same context
    // see it too.
    EXPECT_TRUE(context.m_bSSO);
    EXPECT_EQ(card.KeptPins().size(), 1u);
    card.setSSO(false);
    EXPECT_FALSE(context.m_bSSO);
    EXPECT_TRUE(card.KeptPins().empty()) << "switching single sign-on off drops the kept PINs";
}

TEST(CardHelpers, UnlockWithoutLockChangesNothing) {
    CContext context;
    BareCard card(&context);
    // The count is unsigned, so taking one off at zero would wrap to a huge number instead of
    // staying at 0.
    card.Unlock();
    EXPECT_EQ(card.GetLockCount(), 0u);
}

TEST(CardDefaults, OperationsACardClassDoesNotOffer) {
    CContext context;
    BareCard card(&context);
    tPin pin;
    tPrivKey key;
    unsigned long tries = 0;
    // Pairs each call with its name, which is passed on to ExpectError to tell the entries of the
    // loop apart. The arguments are mostly default values, because the base class is expected to
    // refuse before they matter.
    const std::vector<std::pair<const char*, std::function<void()>>> calls = {
        {"GetSerialNrBytes", [&] { card.GetSerialNrBytes(); }},
        {"GetSerialNr", [&] { card.GetSerialNr(); }},
        {"SelectApplication", [&] { card.SelectApplication(Hex("A000")); }},
        {"WriteUncachedFile", [&] { card.WriteUncachedFile("3F00", 0, Hex("00")); }},
        {"PinStatus", [&] { card.PinStatus(pin); }},
        {"RootCAPubKey", [&] { card.RootCAPubKey(); }},
        {"Activate", [&] { card.Activate("1234", CByteArray(), false); }},
        {"getActivateTriesLeft", [&] { card.getActivateTriesLeft(); }},
        {"getTriesLeftPuk", [&] { card.getTriesLeftPuk(pin); }},
        {"unlockPIN", [&] { card.unlockPIN(pin, nullptr, "", "", tries, 0); }},
        {"PinCmd", [&] { card.PinCmd(PIN_OP_VERIFY, pin, "", "", tries, nullptr, false, nullptr, 0); }},
        {"Sign", [&] { card.Sign(key, pin, SIGN_RSA_PKCS, Hex("00")); }},
        {"GetRandom", [&] { card.GetRandom(8); }},
        {"SelectApplet", [&] { card.SelectApplet(); }},
    };
    for (const auto& call : calls)
        ExpectError(VELNA_ERR_NOT_SUPPORTED, call.second, call.first);
    // These queries have a neutral answer instead of an error, so a caller can ask any card
    // without catching an exception.
    EXPECT_EQ(card.GetSupportedAlgorithms(), 0u);
    EXPECT_EQ(card.PinUsage2Dlg(pin, &key), DLG_PIN_UNKNOWN);
    EXPECT_EQ(card.GetLabel(), "");
    EXPECT_FALSE(card.IsPinpadReader());
    EXPECT_EQ(card.GetCacheInfo("3F00").policy, CACHE_NONE);
    EXPECT_EQ(card.GetProtocol(), PCSC_PROTOCOL_T1);
}

TEST(UnknownCard, IdentifiesAsUnknownAndReadsNoFile) {
    TempDataHome home;
    CContext context;
    CUnknownCard card(0, PCSC_PROTOCOL_T0, &context, nullptr);
    EXPECT_EQ(card.GetType(), CARD_UNKNOWN);
    EXPECT_EQ(card.GetLabel(), "Unknown");
    // The unknown card answers with an empty serial number, where a class that does not override
    // the base gets VELNA_ERR_NOT_SUPPORTED, as in OperationsACardClassDoesNotOffer.
    EXPECT_EQ(card.GetSerialNr(), "");
    EXPECT_EQ(card.GetSupportedAlgorithms(), 0u);
    // Capturing starts just before the refused read and ends when the text is fetched, so the
    // comparison covers what that read prints.
    testing::internal::CaptureStdout();
    ExpectError(VELNA_ERR_NOT_SUPPORTED, [&] { card.ReadFile("3F002F00"); });
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << "nothing on the host program's output";
}
