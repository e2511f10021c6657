// The card factory, the unknown card and the card-file cache through the real pcscd.
#include "CardBench.h"
#include "TestIsoCard.h"
#include "TestSupport.h"
#include "cardlayer/CardFactory.h"
#include "cardlayer/Context.h"
#include "cardlayer/UnknownCard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <unistd.h>

using namespace Velna;
using namespace cardlayer_test;

namespace {

// The files of the tests' ISO card image.
const char* const DATA_FILE = "3F00D002";  // 300 bytes: three READ BINARY chunks
const char* const CERT_FILE = "3F00D003";  // a DER element (30 82 ...)
// In hexadecimal, as the cache's file names take it; it must match the serial number in the card
// image or DiskFile points at nothing.
const char* const SERIAL = "4A55524E30303031";

// Counts by class and instruction byte, so SELECT commands in the log don't matter.
size_t ReadBinaryCount(const std::vector<std::string>& commands) {
    return std::count_if(commands.begin(), commands.end(),
                         [](const std::string& c) { return c.compare(0, 4, "00B0") == 0; });
}

tCacheInfo Policy(tCachePolicy policy) {
    tCacheInfo info;
    info.policy = policy;
    return info;
}

class CardCache : public ::testing::Test {
protected:
    void SetUp() override { bench.Insert(0, "iso-t0"); }

    std::unique_ptr<TestIsoCard> NewCard() {
        // Each call makes a new card object on the shared context and folder. It holds no file
        // contents in memory yet, so a read must be served from disk or from the card.
        auto card = TestIsoCard::Connect(bench.Reader(0), &context);
        EXPECT_TRUE(card);
        card->policies[DATA_FILE] = Policy(CACHE_SIMPLE);
        card->policies[CERT_FILE] = Policy(CACHE_CHECK_DER_TAIL);
        card->GetSerialNr();  // read now, so that the logs below hold only the file reads
        bench.ClearLog(0);
        return card;
    }
    std::string DiskFile(const std::string& path) {
        return home.CacheDir() + "/" + CCache::GetSimpleName(SERIAL, path);
    }

    CardBench& bench = CardBench::Get();
    // Declared before context, so XDG_DATA_HOME is already set when the context is built, and the
    // folder is removed only after the context is destroyed.
    TempDataHome home;
    CContext context;
};

}  // namespace

TEST(CardFactory, UnknownCardForACardNoClassRecognises) {
    CardBench& bench = CardBench::Get();
    bench.Insert(0, "iso-t1");
    CContext context;
    std::unique_ptr<CCard> card(CardFactoryConnect(bench.Reader(0), &context));
    ASSERT_TRUE(card);
    EXPECT_NE(dynamic_cast<CUnknownCard*>(card.get()), nullptr);
    EXPECT_EQ(card->GetType(), CARD_UNKNOWN);
    EXPECT_EQ(card->GetLabel(), "Unknown");
    EXPECT_EQ(card->GetSerialNr(), "");
    EXPECT_EQ(card->GetProtocol(), PCSC_PROTOCOL_T1);
    EXPECT_TRUE(card->GetATR().Equals(Hex("3B80800101")));
    // The connection itself works: raw commands and transactions.
    EXPECT_EQ(card->getSW12(card->SendAPDU(Hex("00A4080C02D001"))), 0x9000u);
    card->Lock();
    card->Unlock();
    testing::internal::CaptureStdout();
    ExpectError(VELNA_ERR_NOT_SUPPORTED, [&] { card->ReadFile(DATA_FILE); });
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << "nothing on the host program's output";
    tPin pin;
    unsigned long tries = 0;
    ExpectError(VELNA_ERR_NOT_SUPPORTED,
                [&] { card->PinCmd(PIN_OP_VERIFY, pin, "1234", "", tries, nullptr, false, nullptr, 0); });
}

TEST(CardFactory, CardRefusingTheConnection) {
    CardBench& bench = CardBench::Get();
    bench.Insert(0, "proto-mismatch");  // its ATR offers a protocol that it does not speak
    CContext context;
    ExpectError(VELNA_ERR_CANT_CONNECT, [&] { CardFactoryConnect(bench.Reader(0), &context); });
}

TEST(CardFactory, ReaderThatIsNotThere) {
    CContext context;
    ExpectError(VELNA_ERR_NO_READER, [&] { CardFactoryConnect("No Such Reader 00 00", &context); });
}

TEST_F(CardCache, SimplePolicyMemoryThenDisk) {
    auto card = NewCard();
    CByteArray first = card->ReadFile(DATA_FILE);
    EXPECT_EQ(first.Size(), 300u);
    EXPECT_EQ(ReadBinaryCount(bench.Commands(0)), 3u);
    // The disk copy holds 18 bytes besides the content, 318 in all for this file.
    EXPECT_EQ(ReadRaw(DiskFile(DATA_FILE)).size(), 18u + 300u);

    bench.ClearLog(0);
    EXPECT_TRUE(card->ReadFile(DATA_FILE).Equals(first));
    // Asks for 50 bytes at offset 290 of 300, so the answer is cut to the last 10 and must still
    // come from memory.
    EXPECT_TRUE(card->ReadFile(DATA_FILE, 290, 50).Equals(first.GetBytes(290)));
    EXPECT_TRUE(bench.Commands(0).empty()) << "memory hit: nothing sent";

    // The first card object is still connected here; shared mode lets a second one open the same
    // reader.
    auto again = NewCard();
    EXPECT_TRUE(again->ReadFile(DATA_FILE).Equals(first));
    EXPECT_TRUE(bench.Commands(0).empty()) << "disk hit: nothing sent";
}

TEST_F(CardCache, CorruptOrTruncatedDiskCopyIsReadAgain) {
    std::vector<unsigned char> good;
    {
        auto card = NewCard();
        card->ReadFile(DATA_FILE);
        good = ReadRaw(DiskFile(DATA_FILE));
    }
    std::vector<unsigned char> flipped = good;
    // One changed bit leaves the length at 318, so the size alone can't reveal the damage.
    flipped[100] ^= 0x04;
    std::vector<unsigned char> truncated(good.begin(), good.begin() + 200);
    std::vector<unsigned char> wrongFormat = good;
    wrongFormat[0] = 0x20;
    for (const auto& bad : {flipped, truncated, wrongFormat}) {
        // The earlier pass has restored a good copy, so each kind of damage is tried alone. It is
        // written before NewCard, whose empty memory forces the disk copy to be looked at.
        WriteRaw(DiskFile(DATA_FILE), bad);
        auto card = NewCard();
        CByteArray data = card->ReadFile(DATA_FILE);
        EXPECT_EQ(data.Size(), 300u);
        EXPECT_EQ(ReadBinaryCount(bench.Commands(0)), 3u) << "read from the card";
        EXPECT_EQ(ReadRaw(DiskFile(DATA_FILE)), good) << "and the disk copy replaced";
    }
}

// The same cache paths under each transmission protocol of the card.
class CardCacheEachProtocol : public CardCache, public ::testing::WithParamInterface<const char*> {
protected:
    // Replaces the base SetUp without calling it, so only the image named by the parameter is
    // inserted.
    void SetUp() override { bench.Insert(0, GetParam()); }
};

TEST_P(CardCacheEachProtocol, DerTailPolicyChecksTheCard) {
    CByteArray cert;
    {
        // This card object goes at the end of the block, leaving the disk copy as the one source
        // the next object can compare with the card.
        auto card = NewCard();
        cert = card->ReadFile(CERT_FILE);
        ASSERT_EQ(cert.GetByte(0), 0x30);
    }
    auto card = NewCard();
    EXPECT_TRUE(card->ReadFile(CERT_FILE).Equals(cert));
    std::vector<std::string> commands = bench.Commands(0);
    ASSERT_EQ(ReadBinaryCount(commands), 1u) << "only the 16-byte comparison";
    // The header 30 82 is followed by a two-byte length, and the 4 header bytes are added to it. A
    // length of 03 00 gives 768 + 4 = 772 bytes.
    unsigned long ulTotal = cert.GetByte(2) * 256UL + cert.GetByte(3) + 4;
    auto rb = std::find_if(commands.begin(), commands.end(),
                           [](const std::string& c) { return c.compare(0, 4, "00B0") == 0; });
    char expected[16];
    // Offset in P1 P2, then 10 hex for 16 bytes: a 772-byte file is checked at 756, giving
    // 00B002F410. That takes 10 characters and a null, which fit the buffer.
    snprintf(expected, sizeof(expected), "00B0%04lX10", ulTotal - 16);
    EXPECT_EQ(*rb, expected);
}

TEST_P(CardCacheEachProtocol, CardPulledDuringAReadLeavesNoEntry) {
    auto card = NewCard();
    // The card goes while the second chunk is read.
    bench.Control(0).fault("00B00080", "remove");
    ExpectError(VELNA_ERR_NO_CARD, [&] { card->ReadFile(DATA_FILE); });
    EXPECT_EQ(access(DiskFile(DATA_FILE).c_str(), F_OK), -1) << "no disk copy";
    // The exception passes through the transaction guard in ReadUncachedFile; a count above zero
    // would mean a lock outlived the failed read.
    EXPECT_EQ(card->GetLockCount(), 0u);

    // The reinsert returns once pcscd has seen the card leave and come back.
    bench.Control(0).reinsert();
    // A new connection is made because the old handle belongs to the card that was pulled.
    auto again = NewCard();
    EXPECT_EQ(again->ReadFile(DATA_FILE).Size(), 300u);
    // Three chunks mean a full read from offset 0; a cached entry from the broken read would have
    // lowered the count.
    EXPECT_EQ(ReadBinaryCount(bench.Commands(0)), 3u) << "read from the card, nothing was cached";
}

INSTANTIATE_TEST_SUITE_P(T0AndT1, CardCacheEachProtocol, ::testing::Values("iso-t0", "iso-t1"));
