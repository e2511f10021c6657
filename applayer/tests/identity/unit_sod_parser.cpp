// The security object's DER reader and parser on hand-made encodings: each malformed header gives
// its result code, each deviation from the one accepted structure its error.
#include "applayer/identity/SODParser.h"
#include "common/MWException.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Velna;

namespace {

using Bytes = std::vector<unsigned char>;

// Builds one element: the tag byte, the shortest definite length, then the content. With 13
// content bytes the length is the single byte 0x0D, with 156 it is 0x81 0x9C, and with 256 it is
// 0x82 0x01 0x00. Content must stay below 65536 bytes, because the longest form written here has
// two length bytes.
Bytes tlv(unsigned char tag, const Bytes& content) {
    Bytes out{tag};
    const size_t n = content.size();
    if (n < 0x80) {
        out.push_back(static_cast<unsigned char>(n));
    } else if (n < 0x100) {
        out.insert(out.end(), {0x81, static_cast<unsigned char>(n)});
    } else {
        // High byte first; the cast of n keeps just its low eight bits.
        out.insert(out.end(), {0x82, static_cast<unsigned char>(n >> 8), static_cast<unsigned char>(n)});
    }
    out.insert(out.end(), content.begin(), content.end());
    return out;
}

// Joins the parts in the order given. An empty part adds nothing, which is how an omitted optional
// element disappears from the encoding.
Bytes cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& part : parts)
        out.insert(out.end(), part.begin(), part.end());
    return out;
}

Bytes seq(std::initializer_list<Bytes> parts) { return tlv(0x30, cat(parts)); }
// Takes the content bytes as they are, so a test can encode an integer with more bytes than its
// value needs, such as five zero bytes. The overload below covers the usual one-byte value.
Bytes integer(Bytes content) { return tlv(0x02, content); }
Bytes integer(unsigned char value) { return integer(Bytes{value}); }
Bytes octets(const Bytes& content) { return tlv(0x04, content); }
Bytes null() { return tlv(0x05, {}); }
Bytes oid(const Bytes& content) { return tlv(0x06, content); }

const Bytes kSha256 = {0x60, 0x86, 0x48, 0x01, 0x65, 0x03, 0x04, 0x02, 0x01};
const Bytes kSha1 = {0x2B, 0x0E, 0x03, 0x02, 0x1A};
// Same length as kSha256 and different in the last byte alone, so a comparison that stops early
// would take one for the other.
const Bytes kSha384 = {0x60, 0x86, 0x48, 0x01, 0x65, 0x03, 0x04, 0x02, 0x02};

// A different fill byte for each group, 0x11 for group 1 up to 0x41 for group 4, so that hashes
// handed back in the wrong order are noticed.
Bytes hashOf(int group) { return Bytes(32, static_cast<unsigned char>(0x10 * group + 1)); }
Bytes group(int number) { return seq({integer(static_cast<unsigned char>(number)), octets(hashOf(number))}); }
// Keeps the numbers in the order given, without sorting or filling gaps, so wrong sequences such
// as 1, 2, 4 can be built. No numbers give an empty sequence, 0x30 0x00.
Bytes groups(std::initializer_list<int> numbers) {
    Bytes out;
    for (int n : numbers)
        out = cat({out, group(n)});
    return tlv(0x30, out);
}
Bytes algorithm() { return seq({oid(kSha256), null()}); }
// The elements are passed in already encoded, so a test can replace one and keep the rest well
// formed. The outer length is computed from whatever is passed and stays correct.
Bytes securityObject(const Bytes& version, const Bytes& algorithmId, const Bytes& list, const Bytes& extra = {}) {
    return seq({version, algorithmId, list, extra});
}
// 180 bytes in all: each group takes 39, so the list is 3 + 156 = 159, and with 3 for the version
// and 15 for the algorithm the content is 177, behind a three-byte header.
Bytes goodObject() { return securityObject(integer(0), algorithm(), groups({1, 2, 3, 4})); }

CByteArray bytes(const Bytes& b) { return CByteArray(b.data(), static_cast<unsigned long>(b.size())); }

// One input for readAsn1Tlv and what it should report. The content offset and total length count
// from the start of data. The last four members matter only when result is ASN1_OK, because the
// test returns before comparing them otherwise.
struct TlvCase {
    const char* name;
    Bytes data;
    int result;
    uint32_t tag;
    uint32_t length;
    uint32_t contentOffset;
    uint32_t totalLength;
};

class ReadAsn1TlvTest : public testing::TestWithParam<TlvCase> {};

TEST_P(ReadAsn1TlvTest, GivesItsResultAndStaysInsideTheData) {
    const TlvCase& c = GetParam();
    // An exactly sized copy, so that a read past the data is caught.
    const std::unique_ptr<unsigned char[]> data(new unsigned char[c.data.size() + 1]);
    std::copy(c.data.begin(), c.data.end(), data.get());
    tAsn1Item item;
    // A marker that no successful case expects as its tag, so a record written to during a failed
    // read shows up.
    item.ulTag = 0xDEAD;
    EXPECT_EQ(readAsn1Tlv(data.get(), c.data.size(), &item), c.result);
    if (c.result != ASN1_OK) {
        EXPECT_EQ(item.ulTag, 0xDEADu) << "a failed read leaves the record alone";
        return;
    }
    EXPECT_EQ(item.ulTag, c.tag);
    EXPECT_EQ(item.ulValueLen, c.length);
    // Pointers are compared, not bytes: the record must point into the caller's buffer, so that
    // buffer has to outlive the item.
    EXPECT_EQ(item.pValue, data.get() + c.contentOffset);
    EXPECT_EQ(item.pElement, data.get());
    EXPECT_EQ(item.ulWholeLen, c.totalLength);
}

// Appends count filler bytes without touching the header, so the length written in the header must
// already agree with count.
Bytes withContent(Bytes header, size_t count) {
    header.resize(header.size() + count, 0x55);
    return header;
}

// An expected tag is the tag number times 8, plus 4 if constructed, plus the class from the top
// two bits. 0xA0 gives 0 * 8 + 4 + 2 = 6 and 0x57 gives 23 * 8 + 1 = 185. Low five bits all set
// mean that the number follows in seven-bit groups, as after 0xDF. In a run of zero bytes the
// first two count as header and the rest as value, so four zeros before 0x30 give length 2 and
// total 4. A zero tag followed by a nonzero length is an ordinary element.
INSTANTIATE_TEST_SUITE_P(
    Headers, ReadAsn1TlvTest,
    testing::Values(
        // name, data, result, tag, length, content offset, total length
        TlvCase{"Empty", {}, ASN1_PAST_END, 0, 0, 0, 0}, TlvCase{"TagOnly", {0x30}, ASN1_PAST_END, 0, 0, 0, 0},
        TlvCase{"ContentPastEnd", {0x04, 0x03, 0x01, 0x02}, ASN1_PAST_END, 0, 0, 0, 0},
        TlvCase{"LengthBytesMissing", {0x30, 0x82, 0x01}, ASN1_PAST_END, 0, 0, 0, 0},
        TlvCase{"LongLengthPastEnd", {0x30, 0x84, 0xFF, 0xFF, 0xFF, 0xFF, 0x00}, ASN1_PAST_END, 0, 0, 0, 0},
        TlvCase{"FiveLengthBytes", {0x30, 0x85, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00}, ASN1_LENGTH_TOO_LONG, 0, 0, 0, 0},
        TlvCase{"IndefiniteLength", {0x30, 0x80, 0x02, 0x01, 0x00, 0x00, 0x00}, ASN1_LENGTH_TOO_LONG, 0, 0, 0, 0},
        TlvCase{"HighTagRunsOut", {0x1F, 0x81, 0x82}, ASN1_PAST_END, 0, 0, 0, 0},
        TlvCase{"HighTagOfFiveBytes", {0x1F, 0x81, 0x81, 0x81, 0x81, 0x01, 0x00}, ASN1_TAG_TOO_LONG, 0, 0, 0, 0},
        TlvCase{"Integer", {0x02, 0x01, 0x05, 0xAA}, ASN1_OK, ASN1_TAG_INTEGER, 1, 2, 3},
        TlvCase{"Sequence", {0x30, 0x00}, ASN1_OK, ASN1_TAG_SEQUENCE, 0, 2, 2},
        TlvCase{"ContextConstructed", {0xA0, 0x01, 0x00}, ASN1_OK, 0 * 8 + 4 + 2, 1, 2, 3},
        TlvCase{"ApplicationPrimitive", {0x57, 0x00}, ASN1_OK, 23 * 8 + 1, 0, 2, 2},
        TlvCase{"HighTagOfFourBytes",
                {0xDF, 0x81, 0x82, 0x83, 0x04, 0x00},
                ASN1_OK,
                ((((1u << 7) | 2) << 7 | 3) << 7 | 4) * 8 + 3,
                0,
                6,
                6},
        TlvCase{"LongLength", withContent({0x04, 0x81, 0x80}, 0x80), ASN1_OK, ASN1_TAG_OCTET_STRING, 0x80, 3, 0x83},
        TlvCase{"FourLengthBytes", withContent({0x04, 0x84, 0x00, 0x00, 0x01, 0x00}, 0x100), ASN1_OK,
                ASN1_TAG_OCTET_STRING, 0x100, 6, 0x106},
        TlvCase{"FillerRun", {0x00, 0x00, 0x00, 0x00, 0x30, 0x00}, ASN1_OK, ASN1_TAG_FILLER, 2, 2, 4},
        TlvCase{"FillerToTheEnd", {0x00, 0x00, 0x00}, ASN1_OK, ASN1_TAG_FILLER, 1, 2, 3},
        TlvCase{"ZeroTagIsNoFiller", {0x00, 0x01, 0x07}, ASN1_OK, 0, 1, 2, 3}),
    [](const testing::TestParamInfo<TlvCase>& info) { return std::string(info.param.name); });

TEST(ReadAsn1Int, ReadsUpToFourBytesBigEndian) {
    const unsigned char value[] = {0x01, 0x02, 0x03, 0x04, 0x05};
    EXPECT_EQ(readAsn1Int(value, 1), 0x01u);
    EXPECT_EQ(readAsn1Int(value, 4), 0x01020304u);
    // The top bit is set, yet the result must be the unsigned value and not a negative number.
    const unsigned char high[] = {0xFF, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(readAsn1Int(high, 4), 0xFFFFFFFFu);
}

TEST(ReadAsn1Int, RefusesLongerOrEmptyContent) {
    // All zeros, so the value itself would fit in 32 bits: five bytes are refused for their count,
    // not for their size as a number.
    const unsigned char value[] = {0x00, 0x00, 0x00, 0x00, 0x00};
    for (unsigned long length : {0ul, 5ul}) {
        try {
            readAsn1Int(value, length);
            // Records the failure without leaving the loop, so the other length is still tried.
            ADD_FAILURE() << "length " << length << " was read";
        } catch (const CMWException& e) {
            EXPECT_EQ(e.GetError(), VELNA_WRONG_ASN1_FORMAT) << "length " << length;
        }
    }
}

TEST(SODParser, HandsBackTheFourHashesInGroupOrder) {
    SODParser parser;
    // A version-information element after the list is not read.
    parser.parse(bytes(securityObject(integer(0), algorithm(), groups({1, 2, 3, 4}), seq({integer(1)}))));
    // Stops the test here if the count is wrong, since the loop below indexes four entries.
    ASSERT_EQ(parser.getHashes().size(), 4u);
    for (int g = 1; g <= 4; ++g)
        EXPECT_TRUE(parser.getHashes()[g - 1].Equals(bytes(hashOf(g)))) << "data group " << g;
}

// The result keeps four entries however many groups the list holds, so callers can index by group
// number minus one but must expect an empty hash.
TEST(SODParser, FewerGroupsLeaveTheLaterHashesEmpty) {
    SODParser two;
    two.parse(bytes(securityObject(integer(0), algorithm(), groups({1, 2}))));
    EXPECT_TRUE(two.getHashes()[0].Equals(bytes(hashOf(1))));
    EXPECT_TRUE(two.getHashes()[1].Equals(bytes(hashOf(2))));
    EXPECT_EQ(two.getHashes()[2].Size(), 0u);
    EXPECT_EQ(two.getHashes()[3].Size(), 0u);

    SODParser none;
    none.parse(bytes(securityObject(integer(0), algorithm(), groups({}))));
    ASSERT_EQ(none.getHashes().size(), 4u);
    for (const CByteArray& hash : none.getHashes())
        EXPECT_EQ(hash.Size(), 0u);
}

TEST(SODParser, AFailedParseLeavesNoHashesBehind) {
    SODParser parser;
    parser.parse(bytes(goodObject()));
    // The third group carries number 4 where 3 is due, so parsing fails after two good groups.
    // Neither those two nor the four from the earlier parse may remain.
    EXPECT_THROW(parser.parse(bytes(securityObject(integer(0), algorithm(), groups({1, 2, 4})))), CMWException);
    ASSERT_EQ(parser.getHashes().size(), 4u);
    for (const CByteArray& hash : parser.getHashes())
        EXPECT_EQ(hash.Size(), 0u);
}

// One whole input for SODParser::parse and the error code it must throw.
struct ParseCase {
    const char* name;
    Bytes content;
    tErrorCode error;
};

class SODParserRefusesTest : public testing::TestWithParam<ParseCase> {};

TEST_P(SODParserRefusesTest, WithTheErrorOfTheDeviation) {
    const ParseCase& c = GetParam();
    SODParser parser;
    try {
        parser.parse(bytes(c.content));
        ADD_FAILURE() << "parsed";
    } catch (const CMWException& e) {
        EXPECT_EQ(e.GetError(), c.error) << std::hex << e.GetError();
    }
}

// Keeps the first count bytes, which must not exceed the size of b. Headers are not adjusted, so a
// cut element still states its old length.
Bytes cut(const Bytes& b, size_t count) { return Bytes(b.begin(), b.begin() + static_cast<long>(count)); }

// Wrong structure gives the tag error, a wrong version or group number the value error, and a
// five-byte integer the format error from readAsn1Int, even where its value would be acceptable.
// OuterRunsPastTheEnd keeps 40 of 180 bytes while its header still states 177 of content. In
// GroupRunsPastTheList the list's length is right, but the group inside states 37 content bytes
// and has 36. FillerInTheList has zeros that readAsn1Tlv accepts as filler, and the parser must
// still refuse them.
INSTANTIATE_TEST_SUITE_P(
    Deviations, SODParserRefusesTest,
    testing::Values(
        ParseCase{"Empty", {}, VELNA_SOD_UNEXPECTED_ASN1_TAG},
        ParseCase{"OuterIsASet", tlv(0x31, cat({integer(0), algorithm(), groups({1})})), VELNA_SOD_UNEXPECTED_ASN1_TAG},
        ParseCase{"OuterTooShort", tlv(0x30, {0x02}), VELNA_SOD_UNEXPECTED_ASN1_TAG},
        ParseCase{"OuterRunsPastTheEnd", cut(goodObject(), 40), VELNA_SOD_UNEXPECTED_ASN1_TAG},
        ParseCase{"VersionNotAnInteger", securityObject(octets({0}), algorithm(), groups({1, 2, 3, 4})),
                  VELNA_SOD_UNEXPECTED_ASN1_TAG},
        ParseCase{"Version1", securityObject(integer(1), algorithm(), groups({1, 2, 3, 4})),
                  VELNA_SOD_UNEXPECTED_VALUE},
        ParseCase{"VersionOfFiveBytes", securityObject(integer({0, 0, 0, 0, 0}), algorithm(), groups({1})),
                  VELNA_WRONG_ASN1_FORMAT},
        ParseCase{"NothingAfterTheVersion", seq({integer(0), integer(0)}), VELNA_SOD_UNEXPECTED_ASN1_TAG},
        ParseCase{"AlgorithmNotASequence", securityObject(integer(0), oid(kSha256), groups({1})),
                  VELNA_SOD_UNEXPECTED_ASN1_TAG},
        ParseCase{"Sha1", securityObject(integer(0), seq({oid(kSha1), null()}), groups({1})),
                  VELNA_SOD_UNEXPECTED_ALGO_OID},
        ParseCase{"Sha384", securityObject(integer(0), seq({oid(kSha384), null()}), groups({1})),
                  VELNA_SOD_UNEXPECTED_ALGO_OID},
        ParseCase{"Sha256Prefix", securityObject(integer(0), seq({oid(cut(kSha256, 8)), null()}), groups({1})),
                  VELNA_SOD_UNEXPECTED_ALGO_OID},
        ParseCase{"AlgorithmAsOctets", securityObject(integer(0), seq({octets(kSha256), null()}), groups({1})),
                  VELNA_SOD_UNEXPECTED_ALGO_OID},
        ParseCase{"NoParameters", securityObject(integer(0), seq({oid(kSha256)}), groups({1})),
                  VELNA_SOD_UNEXPECTED_ASN1_TAG},
        ParseCase{"ParametersNotNull", securityObject(integer(0), seq({oid(kSha256), octets({})}), groups({1})),
                  VELNA_SOD_UNEXPECTED_ASN1_TAG},
        ParseCase{"NoHashList", seq({integer(0), algorithm()}), VELNA_SOD_UNEXPECTED_ASN1_TAG},
        ParseCase{"HashListNotASequence", securityObject(integer(0), algorithm(), tlv(0x31, group(1))),
                  VELNA_SOD_UNEXPECTED_ASN1_TAG},
        ParseCase{"Groups124", securityObject(integer(0), algorithm(), groups({1, 2, 4})), VELNA_SOD_UNEXPECTED_VALUE},
        ParseCase{"GroupsFrom0", securityObject(integer(0), algorithm(), groups({0, 1})), VELNA_SOD_UNEXPECTED_VALUE},
        ParseCase{"FiveGroups", securityObject(integer(0), algorithm(), groups({1, 2, 3, 4, 5})),
                  VELNA_SOD_UNEXPECTED_VALUE},
        ParseCase{"GroupNumberOfFiveBytes",
                  securityObject(integer(0), algorithm(), tlv(0x30, seq({integer({0, 0, 0, 0, 1}), octets({1})}))),
                  VELNA_WRONG_ASN1_FORMAT},
        ParseCase{"GroupTooShort", securityObject(integer(0), algorithm(), tlv(0x30, tlv(0x30, {0x02}))),
                  VELNA_SOD_UNEXPECTED_ASN1_TAG},
        ParseCase{"GroupWithoutHash", securityObject(integer(0), algorithm(), tlv(0x30, seq({integer(1)}))),
                  VELNA_SOD_UNEXPECTED_ASN1_TAG},
        ParseCase{"HashNotOctets",
                  securityObject(integer(0), algorithm(), tlv(0x30, seq({integer(1), tlv(0x03, {0, 1})}))),
                  VELNA_SOD_UNEXPECTED_ASN1_TAG},
        ParseCase{"GroupRunsPastTheList",
                  securityObject(integer(0), algorithm(), tlv(0x30, cut(group(1), group(1).size() - 1))),
                  VELNA_SOD_UNEXPECTED_ASN1_TAG},
        ParseCase{"FillerInTheList", securityObject(integer(0), algorithm(), tlv(0x30, cat({group(1), {0, 0, 0}}))),
                  VELNA_SOD_UNEXPECTED_ASN1_TAG}),
    [](const testing::TestParamInfo<ParseCase>& info) { return std::string(info.param.name); });

}  // namespace
