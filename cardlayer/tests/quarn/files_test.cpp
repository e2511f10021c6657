// The national card's files through the reader: every file byte for byte on each profile, the
// READ BINARY chunks of each chip version, answers shorter than a chunk, the card-file cache, a
// file that needs a PIN, a card pulled during a read and a lost communication.
#include "QuarnBench.h"

#include "cardlayer/Cache.h"

#include <algorithm>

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
const char* const NOTES = "3F005F00EF05";  // readable without a PIN, never cached (it is written)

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

// READ BINARY chunk of a chip version.
unsigned long Chunk(const tProfile& profile) { return profile.chip == 0 ? 256 : 231; }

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
    CByteArray expected = CardFile(profile.card, SOD);  // 1678 bytes, read from the card the first time
    ASSERT_TRUE(reader.ReadFile(SOD).Equals(expected));

    std::vector<std::string> commands = Bench().Commands("Reader A");
    // Chip version 0 asks for 256 bytes (Le 00), chip version 1 for its 231 bytes at once.
    unsigned long chunk = Chunk(profile);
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

    // A read of 16 bytes inside a file that is never cached is one command.
    const CByteArray notes = CardFile(profile.card, NOTES);
    Bench().Control("Reader A").clearLog();
    EXPECT_TRUE(reader.ReadFile(NOTES, 100, 16).Equals(notes.GetBytes(100, 16)));
    EXPECT_EQ(CountPrefix(Bench().Commands("Reader A"), "00B00064"), 1U);
}

// The card leaves at the photo's third chunk: nothing of the photo is kept, and once the card is
// back the photo is read whole from the card.
TEST_P(Files, CardPulledDuringAReadLeavesNoCacheEntry) {
    const tProfile& profile = GetParam();
    CReader& reader = Insert(profile.card);
    std::string serial = reader.GetSerialNr();
    char third[9];
    snprintf(third, sizeof(third), "00B0%04lX", 2 * Chunk(profile));
    Bench().Control("Reader A").fault(third, "remove");
    ExpectError(VELNA_ERR_NO_CARD, [&] { reader.ReadFile(PHOTO); });
    Bench().WaitEmpty("Reader A");
    EXPECT_EQ(reader.Status(), CARD_REMOVED);
    EXPECT_FALSE(CacheFileExists(serial, PHOTO));

    Bench().Reinsert("Reader A");
    ASSERT_EQ(reader.Status(), CARD_INSERTED);
    Bench().Control("Reader A").clearLog();
    EXPECT_TRUE(reader.ReadFile(PHOTO).Equals(CardFile(profile.card, PHOTO)));
    EXPECT_EQ(CountPrefix(Bench().Commands("Reader A"), "00B0"), (13000 + Chunk(profile) - 1) / Chunk(profile));
}

// A certificate's copy on disk is trusted after one comparison with the card: its last 16 bytes as
// the DER length gives them.
TEST_P(Files, CertificateCopyIsCheckedAgainstTheDerTail) {
    const tProfile& profile = GetParam();
    CReader& reader = Insert(profile.card);
    CByteArray cert = reader.ReadFile(AUTH_CERT);
    ASSERT_TRUE(cert.Equals(CardFile(profile.card, AUTH_CERT)));
    ASSERT_EQ(cert.GetByte(0), 0x30);
    ASSERT_EQ(cert.GetByte(1), 0x82);
    const unsigned long derEnd = cert.GetByte(2) * 256UL + cert.GetByte(3) + 4;

    m_layer.reset();  // another process: only the disk copy is left
    m_layer = NewCardLayer();
    CReader& again = Reader();
    ASSERT_EQ(again.Status(), CARD_INSERTED);
    Bench().Control("Reader A").clearLog();
    EXPECT_TRUE(again.ReadFile(AUTH_CERT).Equals(cert));
    std::vector<std::string> commands = Bench().Commands("Reader A");
    ASSERT_EQ(CountPrefix(commands, "00B0"), 1U) << "the comparison only";
    char tail[13];
    snprintf(tail, sizeof(tail), "00B0%04lX10", derEnd - 16);
    EXPECT_EQ(CountPrefix(commands, tail), 1U) << tail;
}

// A lost communication is recovered: the card is reset, the applet selected again (which makes the
// MF current), and the lost command sent once more. The lost command here is the first step of the
// file's selection, which starts from the MF, so the read goes on as if nothing had happened.
TEST_P(Files, LostCommunicationIsRecovered) {
    const tProfile& profile = GetParam();
    CReader& reader = Insert(profile.card);
    // Chip version 0 selects step by step from the MF, chip version 1 by the path from the MF.
    const std::string select = profile.chip == 0 ? "00A4000C023F00" : "00A40904045F00EF04";
    Bench().Control("Reader A").fault(select, "comm-error");
    EXPECT_TRUE(reader.ReadFile(SOD).Equals(CardFile(profile.card, SOD)));
    EXPECT_EQ(CountPrefix(Bench().Control("Reader A").log(), "reset "), 1U) << "one reset";
    std::vector<std::string> commands = Bench().Commands("Reader A");
    const auto lost = std::find(commands.begin(), commands.end(), select);
    ASSERT_NE(lost, commands.end());
    const auto retried = std::find(lost + 1, commands.end(), select);
    ASSERT_NE(retried, commands.end()) << "the lost command sent again";
    EXPECT_TRUE(retried - lost > 1 &&
                std::all_of(lost + 1, retried, [](const std::string& c) { return c.compare(0, 8, "00A40400") == 0; }))
        << "between them only the applet's selection";
    EXPECT_EQ(reader.Status(), CARD_STILL_PRESENT) << "the same card, still connected";
}

// The answer of a READ BINARY in the middle of a file is lost: after the recovery's reset the
// applet and then the file are selected again, and the read goes on from the lost chunk (before,
// the retried read found no file selected and failed with 69 86).
TEST_P(Files, AnswerLostInTheMiddleOfAFileIsRecovered) {
    const tProfile& profile = GetParam();
    CReader& reader = Insert(profile.card);
    const CByteArray expected = CardFile(profile.card, PHOTO);
    ASSERT_GT(expected.Size(), 2 * Chunk(profile));
    Bench().Control("Reader A").clearLog();
    Bench().Control("Reader A").fault("00B0", "skip 1 lose-answer");
    EXPECT_TRUE(reader.ReadFile(PHOTO).Equals(expected));
    EXPECT_EQ(CountPrefix(Bench().Control("Reader A").log(), "reset "), 1U) << "one reset";
    std::vector<std::string> commands = Bench().Commands("Reader A");
    char second[9];
    snprintf(second, sizeof(second), "00B0%04lX", Chunk(profile));
    const auto lost = std::find_if(commands.begin(), commands.end(),
                                   [&](const std::string& c) { return c.compare(0, 8, second) == 0; });
    ASSERT_NE(lost, commands.end());
    const auto retried = std::find(lost + 1, commands.end(), *lost);
    ASSERT_NE(retried, commands.end()) << "the lost read sent again";
    std::string between;
    for (auto c = lost + 1; c != retried; ++c)
        between += " " + *c;
    // Selections (and the answer a selection left waiting, GET RESPONSE) only, the file's the last.
    EXPECT_TRUE(
        std::all_of(lost + 1, retried,
                    [](const std::string& c) { return c.compare(0, 4, "00A4") == 0 || c.compare(0, 4, "00C0") == 0; }))
        << "between them only selections:" << between;
    EXPECT_NE(std::string::npos, between.rfind("EF01")) << between;
    EXPECT_EQ(reader.Status(), CARD_STILL_PRESENT) << "the same card, still connected";
}

INSTANTIATE_TEST_SUITE_P(EachProfile, Files, ::testing::ValuesIn(NationalProfiles()), ProfileName);

// The PKCS#15 files (EF.DIR, ODF, TokenInfo, PrKDF, CDF, AODF) and the security object never change
// on an issued card: read once, then served from the cache, also to another card layer (another
// process), which reads only the TokenInfo that names the card.
TEST_F(QuarnCardTest, Pkcs15FilesAndSecurityObjectAreReadOnce) {
    auto everything = [](CReader& reader) {
        EXPECT_EQ(reader.PrivKeyCount(), 2UL);
        EXPECT_EQ(reader.CertCount(), 4UL);
        EXPECT_TRUE(reader.GetPin(0).bValid);
        EXPECT_FALSE(reader.GetCardLabel().empty());
        EXPECT_TRUE(reader.ReadFile(SOD).Equals(CardFile("chip1-vob", SOD)));
    };
    everything(Insert("chip1-vob"));
    m_layer.reset();
    m_layer = NewCardLayer();
    CReader& again = Reader();
    Bench().Control("Reader A").clearLog();
    ASSERT_EQ(again.Status(), CARD_INSERTED);
    everything(again);
    std::vector<std::string> commands = Bench().Commands("Reader A");
    EXPECT_EQ(CountPrefix(commands, "00B0"), 1U) << "the TokenInfo only";
}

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

    // Another card layer (another process) finds them on disk.
    m_layer.reset();
    m_layer = NewCardLayer();
    CReader& again = Reader();
    ASSERT_EQ(again.Status(), CARD_INSERTED);
    Bench().Control("Reader A").clearLog();
    EXPECT_TRUE(again.ReadFile(IDENTITY).Equals(identity));
    EXPECT_TRUE(again.ReadFile(PHOTO).Equals(photo));
    EXPECT_EQ(CountPrefix(Bench().Commands("Reader A"), "00B0"), 0U);
}

TEST_F(QuarnCardTest, FileThatNeedsAPinTheCardDoesNotNameIsRefused) {
    CReader& reader = Insert("chip0-vob");
    // The card names no PIN in its refusal, and the PKCS#15 data none with that reference.
    ExpectError(VELNA_ERR_CMD_NOT_ALLOWED, [&] { reader.ReadFile(FINGERPRINTS); });
    unsigned long tries = 0;
    ASSERT_TRUE(reader.PinCmd(PIN_OP_VERIFY, reader.GetPinByID(0x81), AUTH_PIN, "", tries));
    EXPECT_TRUE(reader.ReadFile(FINGERPRINTS).Equals(CardFile("chip0-vob", FINGERPRINTS)));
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
