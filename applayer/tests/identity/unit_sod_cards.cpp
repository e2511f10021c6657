// The security object of every generated card image: its signature verifies against the certificates
// directory of the test PKI, and its data-group hashes are those the host computes from the card's
// files. The wrong-on-purpose images fail where they should.
#include "applayer/identity/SODParser.h"
#include "applayer/identity/SODVerify.h"
#include "common/MWException.h"
#include "support/CardImageFiles.h"
#include "support/TestPki.h"

#include <gtest/gtest.h>
#include <openssl/sha.h>

#include <map>
#include <set>
#include <string>
#include <vector>

using namespace Velna;
using JurnTest::CardFilePath;

namespace {

const char kSodPath[] = "3F005F00EF04";

CByteArray sha256(const CByteArray& data) {
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256(data.GetBytes(), data.Size(), digest);
    return CByteArray(digest, sizeof(digest));
}

CByteArray trimmed(CByteArray data) {
    data.TrimRight(0x00);
    return data;
}

// A field of the identity file without its trailing zero bytes; empty where the file ends before it.
CByteArray field(const CByteArray& file, unsigned long offset, unsigned long length) {
    if (offset >= file.Size())
        return CByteArray();
    return trimmed(file.GetBytes(offset, length));
}

struct Range {
    unsigned long offset;
    unsigned long length;
};

// The identity data as the host packs it for the data group 1 hash, in packing order: VOB and KAL
// layouts; the last four fields only on KAL documents.
const Range kVobFields[] = {{0, 20},   {20, 40},   {60, 17},   {77, 13},  {90, 16},  {106, 14}, {120, 10},
                            {130, 34}, {164, 10},  {174, 110}, {284, 50}, {334, 1},  {335, 3},  {338, 10},
                            {348, 4},  {352, 108}, {460, 108}, {568, 50}, {618, 50}, {668, 60}};
const Range kKalFields[] = {{0, 20},    {20, 40},   {60, 17},  {90, 9},    {99, 16}, {115, 14}, {201, 10}, {211, 48},
                            {259, 10},  {269, 176}, {445, 80}, {525, 1},   {526, 3}, {532, 10}, {542, 4},  {546, 176},
                            {722, 176}, {898, 80},  {978, 80}, {1088, 96}, {77, 13}, {129, 72}, {529, 3},  {1058, 30}};
const Range kVobKey[] = {{818, 128}, {946, 3}};
const Range kKalKey[] = {{1274, 128}, {1402, 3}};

template <size_t N>
CByteArray pack(const CByteArray& file, const Range (&ranges)[N], bool trim) {
    CByteArray out;
    for (const Range& r : ranges)
        out.Append(trim ? field(file, r.offset, r.length)
                        : (r.offset < file.Size() ? file.GetBytes(r.offset, r.length) : CByteArray()));
    return out;
}

// The hashes of data groups 1 to 4 as the host computes them from the card's files.
std::vector<CByteArray> hostHashes(const std::string& card) {
    const CByteArray id = JurnTest::ReadBytes(CardFilePath(card, "3F005F00EF02"));
    const bool vob = field(id, 60, 17).Equals(CByteArray(std::string("VOB"), false));
    return {sha256(vob ? pack(id, kVobFields, true) : pack(id, kKalFields, true)),
            sha256(trimmed(JurnTest::ReadBytes(CardFilePath(card, "3F005F00EF01")))),
            sha256(trimmed(JurnTest::ReadBytes(CardFilePath(card, "3F005F00EF03")))),
            sha256(vob ? pack(id, kVobKey, false) : pack(id, kKalKey, false))};
}

// Cards whose security object is not signed as it should be, and cards whose files were changed
// after signing (the data groups that no longer match).
// Each card whose security object fails its check, with the error that names why.
const std::map<std::string, tErrorCode> kBadSignature = {
    {"chip1-vob-sod-expired-signer", VELNA_SOD_ERR_VERIFY_SOD_SIGN},
    {"chip1-vob-sod-rogue-signer", VELNA_SOD_ERR_SIGNER_NO_ISSUER},
    {"chip1-vob-sod-truncated", VELNA_SOD_ERR_VERIFY_SOD_SIGN}};
const std::map<std::string, std::set<int>> kChangedGroups = {{"chip1-vob-sod-bad-id", {1}},
                                                             {"chip1-vob-sod-bad-photo", {2}},
                                                             {"chip1-vob-sod-bad-key", {4}},
                                                             {"chip1-vob-cloned", {4}},
                                                             {"chip1-vob-id-truncated", {1, 4}}};

std::vector<std::string> cardsWithSecurityObject() {
    std::vector<std::string> cards;
    for (const std::string& card : JurnTest::CardImageNames())
        if (JurnTest::FileExists(CardFilePath(card, kSodPath)))
            cards.push_back(card);
    return cards;
}

tErrorCode verifyError(const CByteArray& file, const std::vector<CByteArray>& cas) {
    try {
        verifySodSignature(file, cas);
    } catch (const CMWException& e) {
        return e.GetError();
    }
    return 0;
}

TEST(SecurityObjectOfCardImages, EachCheckedAgainstTheCertificatesDirectory) {
    const std::vector<CByteArray> cas = JurnTest::CertificatesDirectory();
    const std::vector<std::string> cards = cardsWithSecurityObject();
    ASSERT_GE(cards.size(), 10u);
    std::set<std::string> seen;
    for (const std::string& card : cards) {
        SCOPED_TRACE(card);
        const CByteArray file = JurnTest::ReadBytes(CardFilePath(card, kSodPath));
        const auto bad = kBadSignature.find(card);
        if (bad != kBadSignature.end()) {
            EXPECT_EQ(verifyError(file, cas), bad->second);
            seen.insert(card);
            continue;
        }
        SODParser parser;
        parser.parse(verifySodSignature(file, cas));
        const std::vector<CByteArray> expected = hostHashes(card);
        const auto changed = kChangedGroups.find(card);
        for (int g = 1; g <= 4; ++g) {
            const bool shouldMatch = changed == kChangedGroups.end() || !changed->second.count(g);
            EXPECT_EQ(parser.getHashes()[g - 1].Size(), 32u) << "data group " << g;
            EXPECT_EQ(parser.getHashes()[g - 1].Equals(expected[g - 1]), shouldMatch) << "data group " << g;
        }
        if (changed != kChangedGroups.end())
            seen.insert(card);
    }
    // Every wrong-on-purpose card was among them.
    for (const auto& entry : kBadSignature)
        EXPECT_TRUE(seen.count(entry.first)) << entry.first;
    for (const auto& entry : kChangedGroups)
        EXPECT_TRUE(seen.count(entry.first)) << entry.first;
}

TEST(SecurityObjectVerification, TrustsOnlyTheDocumentSigningCa) {
    const CByteArray file = JurnTest::ReadBytes(CardFilePath("chip1-vob", kSodPath));
    const auto pki = [](const char* name) { return JurnTest::ReadBytes(JurnTest::CardImagesDir() + "/pki/" + name); };

    EXPECT_GT(verifySodSignature(file, {pki("sod-ca.der")}).Size(), 0u);
    // A CA file padded with zero bytes, as a card's certificate files are, still counts.
    CByteArray padded = pki("sod-ca.der");
    padded.Append(CByteArray(nullptr, 100));
    EXPECT_GT(verifySodSignature(file, {padded}).Size(), 0u);
    // A certificate that does not decode is left out, not fatal.
    EXPECT_GT(verifySodSignature(file, {CByteArray(std::string("not a certificate"), false), pki("sod-ca.der")}).Size(),
              0u);

    // Without the signer's CA the error names that cause, not a bad signature.
    EXPECT_EQ(verifyError(file, {}), VELNA_SOD_ERR_SIGNER_NO_ISSUER);
    EXPECT_EQ(verifyError(file, {pki("root-ca.der"), pki("citizen-ca.der")}), VELNA_SOD_ERR_SIGNER_NO_ISSUER);
    EXPECT_EQ(verifyError(file, {pki("rogue-ca.der")}), VELNA_SOD_ERR_SIGNER_NO_ISSUER);
    // The signer's own certificate is no trust anchor for itself without its CA.
    EXPECT_EQ(verifyError(file, {pki("sod-signer.der")}), VELNA_SOD_ERR_SIGNER_NO_ISSUER);
}

TEST(SecurityObjectVerification, RefusesShortAndDamagedFiles) {
    const std::vector<CByteArray> cas = JurnTest::CertificatesDirectory();
    const CByteArray file = JurnTest::ReadBytes(CardFilePath("chip1-vob", kSodPath));
    EXPECT_EQ(verifyError(CByteArray(), cas), VELNA_SOD_ERR_VERIFY_SOD_SIGN);
    EXPECT_EQ(verifyError(file.GetBytes(0, 4), cas), VELNA_SOD_ERR_VERIFY_SOD_SIGN);
    EXPECT_EQ(verifyError(file.GetBytes(0, 5), cas), VELNA_SOD_ERR_VERIFY_SOD_SIGN);
    EXPECT_EQ(verifyError(file.GetBytes(0, file.Size() - 1), cas), VELNA_SOD_ERR_VERIFY_SOD_SIGN);
    // The SignedData without the four bytes in front of it.
    EXPECT_EQ(verifyError(file.GetBytes(4), cas), VELNA_SOD_ERR_VERIFY_SOD_SIGN);

    // One byte of the signed content changed: the message digest no longer matches.
    const CByteArray content = verifySodSignature(file, cas);
    CByteArray changed = file;
    bool found = false;
    for (unsigned long i = 0; i + content.Size() <= changed.Size() && !found; ++i) {
        if (std::equal(content.GetBytes(), content.GetBytes() + content.Size(), changed.GetBytes() + i)) {
            changed.SetByte(changed.GetByte(i + content.Size() - 1) ^ 0x01, i + content.Size() - 1);
            found = true;
        }
    }
    ASSERT_TRUE(found);
    EXPECT_EQ(verifyError(changed, cas), VELNA_SOD_ERR_VERIFY_SOD_SIGN);

    // Trailing zero bytes after the SignedData, as a padded card file has them, are no damage.
    CByteArray padded = file;
    padded.Append(CByteArray(nullptr, 64));
    EXPECT_TRUE(verifySodSignature(padded, cas).Equals(content));
}

}  // namespace
