// The DigestInfo and PKCS#1 blocks that the reader builds for cards that cannot. (Signatures over
// them are verified with OpenSSL in the tests through the simulated card.)
#include "cardlayer/SignatureBlocks.h"
#include "common/MWException.h"

#include <gtest/gtest.h>

using namespace Velna;

namespace {

CByteArray Filled(unsigned long len, unsigned char value) {
    CByteArray data(len);
    for (unsigned long i = 0; i < len; i++)
        data.Append(value);
    return data;
}

// DigestInfo headers of RFC 8017, section 9.2, note 1 (RIPEMD-160: OID 1.3.36.3.2.1).
struct DigestCase {
    tSignAlgo algo;
    const char* header;
    unsigned long hashLen;
};

class DigestInfoTable : public ::testing::TestWithParam<DigestCase> {};

TEST_P(DigestInfoTable, HeaderThenHash) {
    const DigestCase& c = GetParam();
    CByteArray hash = Filled(c.hashLen, 0xA5);
    CByteArray expected(c.header, true);
    expected.Append(hash);
    EXPECT_TRUE(MakeDigestInfo(c.algo, hash).Equals(expected)) << MakeDigestInfo(c.algo, hash).ToString();
}

INSTANTIATE_TEST_SUITE_P(
    EachHash, DigestInfoTable,
    ::testing::Values(DigestCase{SIGN_MD5_RSA_PKCS, "3020300c06082a864886f70d020505000410", 16},
                      DigestCase{SIGN_SHA1_RSA_PKCS, "3021300906052b0e03021a05000414", 20},
                      DigestCase{SIGN_SHA256_RSA_PKCS, "3031300d060960864801650304020105000420", 32},
                      DigestCase{SIGN_SHA384_RSA_PKCS, "3041300d060960864801650304020205000430", 48},
                      DigestCase{SIGN_SHA512_RSA_PKCS, "3051300d060960864801650304020305000440", 64},
                      DigestCase{SIGN_RIPEMD160_RSA_PKCS, "3021300906052b2403020105000414", 20}));

TEST(DigestInfo, FirstHashFlagWinsAndNoFlagKeepsTheData) {
    CByteArray hash = Filled(32, 0x11);
    // SHA-256 comes before SHA-512 in the order of the flags.
    EXPECT_TRUE(MakeDigestInfo(SIGN_SHA256_RSA_PKCS | SIGN_SHA512_RSA_PKCS, hash)
                    .Equals(MakeDigestInfo(SIGN_SHA256_RSA_PKCS, hash)));
    EXPECT_TRUE(MakeDigestInfo(SIGN_RSA_PKCS, hash).Equals(hash));
    EXPECT_TRUE(MakeDigestInfo(SIGN_RSA_RAW, hash).Equals(hash));
}

TEST(Pkcs1Block, PadsADigestInfoToTheKeyLength) {
    CByteArray digestInfo = MakeDigestInfo(SIGN_SHA256_RSA_PKCS, Filled(32, 0x22));
    CByteArray block = MakePkcs1Block(digestInfo, 256);
    ASSERT_EQ(block.Size(), 256UL);
    EXPECT_EQ(block.GetByte(0), 0x00);
    EXPECT_EQ(block.GetByte(1), 0x01);
    unsigned long ff = 0;
    while (block.GetByte(2 + ff) == 0xFF)
        ff++;
    EXPECT_EQ(ff, 202UL);
    EXPECT_EQ(block.GetByte(2 + ff), 0x00);
    EXPECT_TRUE(block.GetBytes(3 + ff).Equals(digestInfo));
}

TEST(Pkcs1Block, LengthLimits) {
    // The largest DigestInfo that fits leaves exactly eight bytes of FF.
    EXPECT_EQ(MakePkcs1Block(Filled(117, 0x33), 128).Size(), 128UL);
    for (unsigned long len : {118UL, 120UL}) {
        try {
            MakePkcs1Block(Filled(len, 0x33), 128);
            ADD_FAILURE() << len << " bytes fitted into a 128-byte block";
        } catch (const CMWException& e) {
            EXPECT_EQ(e.GetError(), VELNA_ERR_PARAM_RANGE);
        }
    }
    // A key length that cannot hold the padding at all.
    EXPECT_THROW(MakePkcs1Block(CByteArray(), 10), CMWException);
}

}  // namespace

namespace {

// What the reader hands a card for a signature, by what the card offers.
TEST(CardSignInput, EachWayACardSigns) {
    CByteArray hash = Filled(32, 0x44);
    CByteArray digestInfo = MakeDigestInfo(SIGN_SHA256_RSA_PKCS, hash);

    // The national card (0x7A) takes the bare hash.
    tCardSignInput input = CardSignInput(0x7A, SIGN_SHA256_RSA_PKCS, hash, 256);
    EXPECT_EQ(input.algo, SIGN_SHA256_RSA_PKCS);
    EXPECT_TRUE(input.data.Equals(hash));

    // A card that only signs DigestInfos gets the 51-byte DigestInfo with the caller's flag.
    input = CardSignInput(SIGN_RSA_PKCS, SIGN_SHA256_RSA_PKCS, hash, 256);
    EXPECT_EQ(input.algo, SIGN_SHA256_RSA_PKCS);
    EXPECT_EQ(input.data.Size(), 51UL);
    EXPECT_TRUE(input.data.Equals(digestInfo));

    // MD5 is not among the national card's flags: its DigestInfo goes with the MD5 flag.
    input = CardSignInput(0x7A, SIGN_MD5_RSA_PKCS, Filled(16, 0x55), 256);
    EXPECT_EQ(input.algo, SIGN_MD5_RSA_PKCS);
    EXPECT_EQ(input.data.Size(), 34UL);

    // A raw RSA card gets the whole block.
    input = CardSignInput(SIGN_RSA_RAW, SIGN_SHA256_RSA_PKCS, hash, 256);
    EXPECT_EQ(input.algo, SIGN_RSA_RAW);
    EXPECT_TRUE(input.data.Equals(MakePkcs1Block(digestInfo, 256)));
    try {
        CardSignInput(SIGN_RSA_RAW, SIGN_RSA_PKCS, Filled(120, 0x66), 128);
        ADD_FAILURE() << "a 120-byte DigestInfo fitted a 128-byte key";
    } catch (const CMWException& e) {
        EXPECT_EQ(e.GetError(), VELNA_ERR_PARAM_RANGE);
    }

    // A card that signs in none of these ways.
    try {
        CardSignInput(0, SIGN_SHA256_RSA_PKCS, hash, 256);
        ADD_FAILURE() << "a card without signature flags signed";
    } catch (const CMWException& e) {
        EXPECT_EQ(e.GetError(), VELNA_ERR_CHECK);
    }
}

}  // namespace
