// The national card's files through the reader: every file byte for byte on each profile, the
// READ BINARY chunks of each chip version, answers shorter than a chunk, the card-file cache, a
// file that needs a PIN, and a card pulled during a read.
#include "QuarnBench.h"

#include "cardlayer/Cache.h"

#include <sys/stat.h>

using namespace Velna;
using namespace quarn_test;
using cardlayer_test::ExpectError;

namespace {

const char* const IDENTITY = "3F005F00EF02";
const char* const PHOTO = "3F005F00EF01";
const char* const SOD = "3F005F00EF04";
const char* const AUTH_CERT = "3F005F00EF09";
const char* const FINGERPRINTS = "3F005F00EF03";

size_t CountPrefix(const std::vector<std::string>& commands, const std::string& prefix) {
    size_t n = 0;
    for (const std::string& c : commands)
        n += c.compare(0, prefix.size(), prefix) == 0 ? 1 : 0;
    return n;
}

bool CacheFileExists(const std::string& serial, const std::string& path) {
    std::string file = CCache::GetCacheDir(true) + CCache::GetSimpleName(serial, path);
    struct stat st;
    return stat(file.c_str(), &st) == 0;
}

class Files : public QuarnCardTest, public ::testing::WithParamInterface<tProfile> {};

TEST_P(Files, EveryFileMatchesTheCardImage) {
    const tProfile& profile = GetParam();
    CReader& reader = Insert(profile.card);
    // Some files are read only after the authentication PIN.
    unsigned long tries = 0;
    ASSERT_TRUE(reader.PinCmd(PIN_OP_VERIFY, reader.GetPinByID(0x81), AUTH_PIN, "", tries));

    std::vector<std::string> paths = CardFilePaths(profile.card);
    ASSERT_GE(paths.size(), 15U);
    for (const std::string& path : paths) {
        CByteArray expected = CardFile(profile.card, path);
        EXPECT_TRUE(reader.ReadFile(path).Equals(expected)) << path;
        // A second read comes from the cache (or the card again): the same bytes.
        EXPECT_TRUE(reader.ReadFile(path).Equals(expected)) << path << ", read again";
    }
}

TEST_P(Files, ChunksOfEachChipVersion) {
    const tProfile& profile = GetParam();
    CReader& reader = Insert(profile.card);
    CByteArray expected = CardFile(profile.card, SOD);  // 1678 bytes, never cached
    ASSERT_TRUE(reader.ReadFile(SOD).Equals(expected));

    std::vector<std::string> commands = Bench().Commands("Reader A");
    // Chip version 0 asks for 256 bytes (Le 00), chip version 1 for its 231 bytes at once.
    unsigned long chunk = profile.chip == 0 ? 256 : 231;
    std::string le = profile.chip == 0 ? "00" : "E7";
    size_t reads = CountPrefix(commands, "00B0");
    EXPECT_EQ(reads, (expected.Size() + chunk - 1) / chunk);
    for (size_t i = 0, n = 0; i < commands.size(); i++) {
        if (commands[i].compare(0, 4, "00B0") != 0)
            continue;
        char offset[5];
        snprintf(offset, sizeof(offset), "%04lX", n * chunk);
        EXPECT_EQ(commands[i], std::string("00B0") + offset + le) << "read " << n;
        n++;
    }

    // A read of 16 bytes inside the file is one command.
    Bench().Control("Reader A").clearLog();
    EXPECT_TRUE(reader.ReadFile(SOD, 100, 16).Equals(expected.GetBytes(100, 16)));
    EXPECT_EQ(CountPrefix(Bench().Commands("Reader A"), "00B00064"), 1U);
}

INSTANTIATE_TEST_SUITE_P(EachProfile, Files, ::testing::ValuesIn(NationalProfiles()), ProfileName);

// A card that answers fewer bytes than a chunk without being at the end: the read goes on from the
// bytes returned, so nothing is dropped.
TEST_F(QuarnCardTest, ShorterAnswersDropNoBytes) {
    struct tCase {
        const char* card;
        unsigned long readMax;
    };
    for (const tCase& c : {tCase{"chip0-vob", 255}, tCase{"chip0-vob", 254}, tCase{"chip1-vob", 230}}) {
        SCOPED_TRACE(std::string(c.card) + " answering " + std::to_string(c.readMax) + " bytes");
        CReader& reader = Insert(c.card);
        Bench().Control("Reader A").option("read_max", std::to_string(c.readMax));
        EXPECT_TRUE(reader.ReadFile(SOD).Equals(CardFile(c.card, SOD)));
        EXPECT_TRUE(reader.ReadFile(PHOTO).Equals(CardFile(c.card, PHOTO)));
    }
}

// A chip version 1 card that answers more than its chunk: nothing is read twice.
TEST_F(QuarnCardTest, LongerAnswerRepeatsNoBytes) {
    CReader& reader = Insert("chip1-vob");
    CByteArray expected = CardFile("chip1-vob", SOD);
    CByteArray first256 = expected.GetBytes(0, 256);
    first256.Append(0x90);
    first256.Append(0x00);
    Bench().Control("Reader A").fault("00B00000", "answer " + Hex(first256));
    EXPECT_TRUE(reader.ReadFile(SOD).Equals(expected));
}

TEST_F(QuarnCardTest, IdentityAndPhotoAreReadOnceThenServedFromTheCache) {
    CReader& reader = Insert("chip1-kal");
    CByteArray identity = reader.ReadFile(IDENTITY);
    CByteArray photo = reader.ReadFile(PHOTO);
    Bench().Control("Reader A").clearLog();
    EXPECT_TRUE(reader.ReadFile(IDENTITY).Equals(identity));
    EXPECT_TRUE(reader.ReadFile(PHOTO).Equals(photo));
    EXPECT_TRUE(Bench().Commands("Reader A").empty());

    // Another card layer (another process) finds them on disk; a certificate's copy is trusted
    // after one 16-byte comparison with the card.
    CByteArray cert = reader.ReadFile(AUTH_CERT);
    m_layer.reset();
    m_layer = NewCardLayer();
    CReader& again = Reader();
    ASSERT_EQ(again.Status(), CARD_INSERTED);
    Bench().Control("Reader A").clearLog();
    EXPECT_TRUE(again.ReadFile(IDENTITY).Equals(identity));
    EXPECT_TRUE(again.ReadFile(PHOTO).Equals(photo));
    EXPECT_EQ(CountPrefix(Bench().Commands("Reader A"), "00B0"), 0U);
    EXPECT_TRUE(again.ReadFile(AUTH_CERT).Equals(cert));
    std::vector<std::string> commands = Bench().Commands("Reader A");
    ASSERT_EQ(CountPrefix(commands, "00B0"), 1U);
    EXPECT_EQ(commands.back().substr(commands.back().size() - 2), "10");
}

TEST_F(QuarnCardTest, FileThatNeedsAPinTheCardDoesNotNameIsRefused) {
    CReader& reader = Insert("chip0-vob");
    // The card names no PIN in its refusal, and the PKCS#15 data none with that reference.
    ExpectError(VELNA_ERR_CMD_NOT_ALLOWED, [&] { reader.ReadFile(FINGERPRINTS); });
    unsigned long tries = 0;
    ASSERT_TRUE(reader.PinCmd(PIN_OP_VERIFY, reader.GetPinByID(0x81), AUTH_PIN, "", tries));
    EXPECT_TRUE(reader.ReadFile(FINGERPRINTS).Equals(CardFile("chip0-vob", FINGERPRINTS)));
}

TEST_F(QuarnCardTest, CardPulledDuringAReadLeavesNoCacheEntry) {
    for (const char* card : {"chip0-vob", "chip1-vob"}) {
        SCOPED_TRACE(card);
        CReader& reader = Insert(card);
        std::string serial = reader.GetSerialNr();
        // The card goes at the photo's third chunk.
        Bench().Control("Reader A").fault(std::string(card) == "chip0-vob" ? "00B00200" : "00B001CE", "remove");
        ExpectError(VELNA_ERR_NO_CARD, [&] { reader.ReadFile(PHOTO); });
        Bench().WaitEmpty("Reader A");
        EXPECT_EQ(reader.Status(), CARD_REMOVED);
        EXPECT_FALSE(CacheFileExists(serial, PHOTO));

        // Put back, the card is read again from the card, whole.
        Bench().Reinsert("Reader A");
        ASSERT_EQ(reader.Status(), CARD_INSERTED);
        Bench().Control("Reader A").clearLog();
        EXPECT_TRUE(reader.ReadFile(PHOTO).Equals(CardFile(card, PHOTO)));
        EXPECT_GT(CountPrefix(Bench().Commands("Reader A"), "00B0"), 50U);
    }
}

TEST_F(QuarnCardTest, RootCaPublicKey) {
    for (const tProfile& profile : NationalProfiles()) {
        SCOPED_TRACE(profile.card);
        CReader& reader = Insert(profile.card);
        // The answer of GET DATA for the modulus, then that for the exponent, as the card gives
        // them (the application layer takes the values out).
        std::string key = Hex(reader.RootCAPubKey());
        size_t modulus = key.find(CardOption(profile.card, "root_ca_key_modulus"));
        ASSERT_NE(modulus, std::string::npos) << key;
        EXPECT_NE(key.find(CardOption(profile.card, "root_ca_key_exponent"), modulus + 256), std::string::npos) << key;
    }
}

}  // namespace
