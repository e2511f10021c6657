/*
 * Checks CHash against known digests, split input, misuse and reuse of one object. Digest() turns
 * the raw result into lower-case hex, so that it compares with the constants whatever case
 * bin2AsciiHex writes. The one-call Hash() of a new object is tied to the known digests first and
 * then serves as the reference for the Init, Update, GetHash sequence. Misuse goes through
 * ExpectError, which wants a CMWException with the exact code.
 */
#include "common/Hash.h"
#include "common/MWException.h"
#include "common/tests/ExpectError.h"
#include "common/Util.h"

#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <memory>
#include <string>

using namespace Velna;

namespace {

CByteArray Text(const std::string& text) { return CByteArray(text, false); }

// The cast to unsigned char is needed because tolower is undefined for negative values, which a
// plain char can hold.
std::string Lower(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// A new CHash for each call keeps state from passing between cases. The hex text is an array the
// caller must free, hence the char[] form of unique_ptr.
std::string Digest(tHashAlgo algo, const CByteArray& data) {
    CByteArray digest = CHash().Hash(algo, data);
    std::unique_ptr<char[]> hex(bin2AsciiHex(digest.GetBytes(), digest.Size()));
    return Lower(hex.get());
}

// These four have names because the ALGO_MD5_SHA1 cases expect them joined, MD5 first.
const char kMd5Empty[] = "d41d8cd98f00b204e9800998ecf8427e";
const char kMd5Abc[] = "900150983cd24fb0d6963f7d28e17f72";
const char kSha1Empty[] = "da39a3ee5e6b4b0d3255bfef95601890afd80709";
const char kSha1Abc[] = "a9993e364706816aba3e25717850c26c9cd0d89d";

}  // namespace

TEST(Hash, KnownVectors) {
    // 56 bytes long: with the padding byte and the 8-byte length it comes to 65, so SHA-1 and
    // SHA-256 need a second 64-byte block.
    const std::string longText = "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq";
    struct Case {
        tHashAlgo algo;
        std::string input;
        std::string digest;
    } cases[] = {
        {ALGO_MD5, "", kMd5Empty},
        {ALGO_MD5, "abc", kMd5Abc},
        {ALGO_MD5, "message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {ALGO_SHA1, "", kSha1Empty},
        {ALGO_SHA1, "abc", kSha1Abc},
        {ALGO_SHA1, longText, "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
        {ALGO_MD5_SHA1, "", std::string(kMd5Empty) + kSha1Empty},
        {ALGO_MD5_SHA1, "abc", std::string(kMd5Abc) + kSha1Abc},
        {ALGO_SHA256, "", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {ALGO_SHA256, "abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {ALGO_SHA256, longText, "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {ALGO_SHA384, "",
         "38b060a751ac96384cd9327eb1b1e36a21fdb71114be07434c0cc7bf63f6e1da274edebfe76f65fbd51ad2f14898b95b"},
        {ALGO_SHA384, "abc",
         "cb00753f45a35e8bb5a03d699ac65007272c32ab0eded1631a8b605a43ff5bed8086072ba1e7cc2358baeca134c825a7"},
        {ALGO_SHA512, "",
         "cf83e1357eefb8bdf1542850d66d8007d620e4050b5715dc83f4a921d36ce9ce47d0d13c5d85f2b0ff8318d2877eec2f"
         "63b931bd47417a81a538327af927da3e"},
        {ALGO_SHA512, "abc",
         "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a2192992a274fc1a836ba3c23a3feebbd"
         "454d4423643ce80e2a9ac94fa54ca49f"},
        {ALGO_RIPEMD160, "", "9c1185a5c5e9fc54612808977ee8f548b2258d31"},
        {ALGO_RIPEMD160, "abc", "8eb208f7e05d987a9b044a8e98c6b087f15a0bfc"},
        {ALGO_RIPEMD160, "message digest", "5d0689ef49d2fae572b881b123a85ffa21595f36"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Digest(c.algo, Text(c.input)), c.digest) << c.algo << " of '" << c.input << "'";
        // Two hex digits stand for one byte: ALGO_MD5_SHA1 gives 16 + 20 = 36 bytes, so 72 digits.
        EXPECT_EQ(CHash::GetHashLength(c.algo) * 2, c.digest.size()) << c.algo;
    }
}

TEST(Hash, PiecewiseUpdatesGiveTheSameDigest) {
    CByteArray data;
    // The cast keeps the value modulo 256. As 7 is odd, the pattern repeats only after 256 bytes,
    // so a piece taken from a wrong offset changes the digest.
    for (int i = 0; i < 1000; i++)
        data.Append(static_cast<unsigned char>(i * 7));
    for (tHashAlgo algo : {ALGO_MD5, ALGO_SHA1, ALGO_MD5_SHA1, ALGO_SHA256, ALGO_SHA384, ALGO_SHA512, ALGO_RIPEMD160}) {
        CHash hash;
        hash.Init(algo);
        unsigned long offset = 0;
        // The pieces end at offsets 1, 64, 128, 193 and 193: a partial block, its exact
        // completion, a whole 64-byte block, one byte more than a block, and nothing.
        for (unsigned long piece : {1UL, 63UL, 64UL, 65UL, 0UL}) {
            hash.Update(data, offset, piece);
            offset += piece;
        }
        // The remaining 807 bytes go in with one call.
        hash.Update(data, offset, data.Size() - offset);
        EXPECT_TRUE(hash.GetHash().Equals(CHash().Hash(algo, data))) << algo;
    }

    CHash hash;
    // Bytes 10 to 29, once as a range and once as a copy. Both calls share one object and may run
    // in either order, so each must start afresh.
    EXPECT_TRUE(hash.Hash(ALGO_SHA256, data, 10, 20).Equals(hash.Hash(ALGO_SHA256, data.GetBytes(10, 20))));
}

TEST(Hash, Misuse) {
    CByteArray data = Text("abc");
    CHash hash;
    ExpectError(
        VELNA_ERR_PARAM_BAD, [&] { CHash::GetHashLength(static_cast<tHashAlgo>(7)); }, "length of 7");
    ExpectError(
        VELNA_ERR_PARAM_BAD, [&] { hash.Init(static_cast<tHashAlgo>(7)); }, "Init 7");
    ExpectError(
        VELNA_ERR_PARAM_BAD, [&] { hash.Init(static_cast<tHashAlgo>(-1)); }, "Init -1");
    // The failed Init calls above must leave the object without an algorithm, so Update and
    // GetHash are still refused.
    ExpectError(
        VELNA_ERR_PARAM_BAD, [&] { hash.Update(data); }, "Update before Init");
    ExpectError(
        VELNA_ERR_PARAM_BAD, [&] { hash.GetHash(); }, "GetHash before Init");

    hash.Init(ALGO_SHA1);
    hash.Update(data);
    hash.GetHash();
    // GetHash ends the calculation; another digest needs a new Init.
    ExpectError(
        VELNA_ERR_PARAM_BAD, [&] { hash.GetHash(); }, "GetHash twice");

    hash.Init(ALGO_SHA1);
    // The array has 3 bytes, and 2 + 2 = 4 goes past them.
    ExpectError(
        VELNA_ERR_PARAM_RANGE, [&] { hash.Update(data, 2, 2); }, "range past the end");
    // The offset is checked even when no byte would be read.
    ExpectError(
        VELNA_ERR_PARAM_RANGE, [&] { hash.Update(data, 4, 0); }, "offset past the end");
    // 1 + ~0UL wraps to 0, and in the next case ~0UL + 2 wraps to 1: a check that only compared
    // the sum with the size would let both through.
    ExpectError(
        VELNA_ERR_PARAM_RANGE, [&] { hash.Update(data, 1, ~0UL); }, "wrapping length");
    ExpectError(
        VELNA_ERR_PARAM_RANGE, [&] { hash.Update(data, ~0UL, 2); }, "wrapping offset");
    ExpectError(
        VELNA_ERR_PARAM_RANGE, [&] { hash.Hash(ALGO_MD5, data, 0, 4); }, "Hash range");
    hash.Init(ALGO_SHA1);
    hash.Update(data, 3, 0);  // an empty range at the end is fine
    hash.Update(data, 0, 3);
    // Three bytes give six hex digits, the start of kSha1Abc: the empty update added nothing.
    EXPECT_EQ(Lower(hash.GetHash().ToString(false, true, 0, 3)), "a9993e");

    CByteArray failed(nullptr, 1UL << 33);  // cannot be allocated: flagged
    // Without this Init the call could fail with VELNA_ERR_PARAM_BAD before the state of the array
    // matters.
    hash.Init(ALGO_SHA1);
    ExpectError(
        VELNA_ERR_MEMORY, [&] { hash.Update(failed); }, "failed array");
}

// A second Init drops the bytes already added and may change the algorithm, with no GetHash in
// between.
TEST(Hash, InitStartsOver) {
    CHash hash;
    hash.Init(ALGO_SHA256);
    hash.Update(Text("something else"));
    hash.Init(ALGO_MD5_SHA1);
    hash.Update(Text("abc"));
    EXPECT_TRUE(hash.GetHash().Equals(CHash().Hash(ALGO_MD5_SHA1, Text("abc"))));
}
