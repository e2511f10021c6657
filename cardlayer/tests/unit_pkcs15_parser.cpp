// The PKCS#15 parsers on DER files: the national card's files of both chip versions, the corner
// cases of the element reader, and malformed or truncated files that must fail with the format
// error and never read past their bytes (the sanitizer build checks the reads).
#include "cardlayer/P15Parser.h"
#include "common/MWException.h"
#include "common/eidErrors.h"
#include "cardlayer/tests/P15TestErrors.h"
#include "cardlayer/tests/P15TestFiles.h"

#include <gtest/gtest.h>

#include <functional>

using namespace Velna;
using namespace Velna::p15test;

namespace {

// Runs a parser on an exactly sized copy of the bytes, so that a read past them is a sanitizer
// error.
template <typename tResult>
tResult Parse(tResult (*parser)(const CByteArray&), const Bytes& bytes) {
    // The array made here is a temporary that is gone once the statement ends, so the tests look
    // at the records only after their source bytes are freed.
    return parser(ToArray(bytes));
}

// ---- the element reader ----

struct tTlvCase {
    // Shown through SCOPED_TRACE, so that a failed check inside the loop names its row.
    const char* name;
    const char* hex;
    // The expected return code of NextTlv. Rows that expect an error leave the fields after it at
    // 0, because the test compares them only for TLV_OK.
    int result;
    // The tag is one number: the tag number times 8 plus low bits taken from the leading byte. 9F
    // 7F gives 127 * 8 + 2 = 1018, and a leading 1F adds 0. wholeLen counts header and value
    // together.
    uint32_t tag, valueLen, wholeLen;
};

// A run of zero bytes comes back as one padding item whose value is two bytes shorter than the
// run: four zeros give 2 and 4. In the row with length FF FF FF FF, header plus value would wrap
// in 32 bits, 6 + 0xFFFFFFFF = 5, and seem to fit the 7 bytes given, so the length has to be
// compared without such a sum.
const tTlvCase kTlvCases[] = {
    {"short length", "04 02 44 01", TLV_OK, P15_TAG_OCTET_STRING, 2, 4},
    {"padding run", "00 00 00 00 05", TLV_OK, P15_TAG_PADDING, 2, 4},
    {"padding to the end", "00 00", TLV_OK, P15_TAG_PADDING, 0, 2},
    {"high tag number", "9F 7F 01 AA", TLV_OK, 1018, 1, 4},
    {"four tag bytes", "1F 81 80 80 01 00", TLV_OK, (((1u << 21) + 1) * 8), 0, 6},
    {"five tag bytes", "1F 81 80 80 80 01 00", TLV_TAG_TOO_LONG, 0, 0, 0},
    {"length of length 5", "30 85 00 00 00 00 01", TLV_LENGTH_TOO_LONG, 0, 0, 0},
    {"indefinite length", "30 80 00 00", TLV_LENGTH_TOO_LONG, 0, 0, 0},
    {"cut after the tag", "30", TLV_OUT_OF_DATA, 0, 0, 0},
    {"cut in a high tag", "9F 81", TLV_OUT_OF_DATA, 0, 0, 0},
    {"cut in a long length", "30 82 01", TLV_OUT_OF_DATA, 0, 0, 0},
    {"value past the end", "30 03 02 01", TLV_VALUE_TRUNCATED, 0, 0, 0},
    {"long length past the end", "04 84 FF FF FF FF 00", TLV_VALUE_TRUNCATED, 0, 0, 0},
    {"nothing", "", TLV_OUT_OF_DATA, 0, 0, 0},
};

TEST(Pkcs15Der, NextTlvDecodesHeadersAndRefusesBadOnes) {
    for (const tTlvCase& c : kTlvCases) {
        SCOPED_TRACE(c.name);
        const Bytes bytes = Hex(c.hex);
        // An exactly sized heap copy: a read past it is a sanitizer error.
        std::vector<unsigned char> exact(bytes);
        tTlvItem item;
        // An empty row passes a null pointer with size 0, which must give TLV_OUT_OF_DATA without
        // a read. The ASSERT ends the whole test at the first wrong code, since the item could not
        // be judged after that.
        ASSERT_EQ(c.result, NextTlv(exact.empty() ? nullptr : exact.data(), exact.size(), item));
        if (c.result == TLV_OK) {
            EXPECT_EQ(c.tag, item.ulTag);
            EXPECT_EQ(c.valueLen, item.ulValueLen);
            EXPECT_EQ(c.wholeLen, item.ulWholeLen);
            // The item points into the caller's buffer instead of holding a copy, so the buffer
            // must outlive it.
            EXPECT_EQ(exact.data(), item.pElement);
        }
    }
}

// 82 announces two length bytes, and 01 00 is 256. The header therefore takes 4 bytes and the
// whole element 260, the smallest length that needs its second byte.
TEST(Pkcs15Der, LongFormLengthOf256) {
    Bytes bytes = Hex("30 82 01 00");
    // resize keeps the four header bytes and appends 256 filler bytes, so the value ends exactly
    // at the end of the buffer.
    bytes.resize(4 + 256, 0x55);
    tTlvItem item;
    ASSERT_EQ(TLV_OK, NextTlv(bytes.data(), bytes.size(), item));
    EXPECT_EQ(P15_TAG_SEQUENCE, item.ulTag);
    EXPECT_EQ(256u, item.ulValueLen);
    EXPECT_EQ(260u, item.ulWholeLen);
    EXPECT_EQ(bytes.data() + 4, item.pValue);
}

TEST(Pkcs15Der, BitStringsAndNumbers) {
    // The first byte of a BIT STRING value counts the unused bits at its end, and named bit 0 is
    // the top bit of the next byte. 40 has bit 1 set, which becomes the flag 1 << 1 = 2; 80 has
    // bit 0 set, which becomes 1.
    const Bytes bit1 = Hex("06 40");
    const Bytes bit0 = Hex("07 80 00");
    EXPECT_EQ(2u, BitStringToFlags(bit1.data(), bit1.size()));
    EXPECT_EQ(1u, BitStringToFlags(bit0.data(), bit0.size()));
    // No bytes at all, not even the count of unused bits, means no flags and is not an error.
    EXPECT_EQ(0u, BitStringToFlags(nullptr, 0));
    // Named bits beyond 31 are dropped; bit 31 is kept.
    const Bytes wide = Hex("00 00 00 00 01 FF");
    // After the count byte, the 01 is the fourth data byte, and its lowest bit is named bit 31: 3
    // * 8 + 7. The FF behind it holds bits 32 to 39, which have no place in the result.
    EXPECT_EQ(0x80000000u, BitStringToFlags(wide.data(), wide.size()));

    const Bytes four = Hex("01 02 03 04");
    const Bytes eight = Hex("01 02 03 04 05 06 07 08");
    EXPECT_EQ(0x01020304u, BytesToInt(four.data(), four.size()));
    // With P15_INT8 up to eight bytes are accepted, but the result keeps just the low 32 bits: the
    // leading 01 02 03 04 is lost without an error.
    EXPECT_EQ(0x05060708u, BytesToInt(eight.data(), eight.size(), P15_INT8));
    // Without the third argument the limit is four bytes. A fifth is refused, not cut off as in
    // the eight-byte case above.
    EXPECT_EQ(VELNA_WRONG_ASN1_FORMAT, ErrorOf([&] { BytesToInt(eight.data(), 5); }));
    const Bytes nine = Hex("01 02 03 04 05 06 07 08 09");
    EXPECT_EQ(VELNA_WRONG_ASN1_FORMAT, ErrorOf([&] { BytesToInt(nine.data(), nine.size(), P15_INT8); }));
}

// ---- the national card's files ----

class Pkcs15NationalCard : public ::testing::TestWithParam<int> {};

TEST_P(Pkcs15NationalCard, EveryFileGivesItsRecords) {
    // The test data carries both the raw files and the records expected from them, so a change to
    // one chip version's files has to change its expectations too.
    const tCardP15 card = NationalCardP15(GetParam());

    const tDirInfo dir = Parse(ParseEfDir, card.efDir);
    EXPECT_EQ("A000000063504B43532D3135", dir.csAppID);
    EXPECT_EQ(card.appPath, dir.csAppPath);
    EXPECT_EQ("Torlanda eID", dir.csAppLabel);

    const tOdfInfo odf = Parse(ParseOdf, card.odf);
    EXPECT_EQ(kPrkdfPath, odf.PathOfTag(1));
    EXPECT_EQ(kCdfPath, odf.PathOfTag(5));
    EXPECT_EQ(kAodfPath, odf.PathOfTag(8));
    // A tag the ODF does not list gives an empty path, not an error, so a caller has to check for
    // the empty string.
    EXPECT_EQ("", odf.PathOfTag(0));

    const tTokenInfo token = Parse(ParseTokenInfo, card.tokenInfo);
    EXPECT_EQ(card.serial, token.csSerial);
    EXPECT_EQ(card.label, token.csLabel);
    EXPECT_EQ("Torlanda Mint", token.csManufacturer);
    EXPECT_EQ(0x3u, token.ulFlags);
    EXPECT_EQ(1u, token.ulTag30);

    EXPECT_EQ(card.pins, Parse(ParseAodf, card.aodf));
    EXPECT_EQ(card.certs, Parse(ParseCdf, card.cdf));
    EXPECT_EQ(card.keys, Parse(ParsePrkdf, card.prkdf));
}

// Every cut of a well-formed file either fails with the format error or, where the cut falls
// between two objects, gives the objects before it; nothing is ever read past the cut.
TEST_P(Pkcs15NationalCard, EveryTruncationFailsCleanlyOrKeepsWholeObjects) {
    const tCardP15 card = NationalCardP15(GetParam());
    // The parsers return vectors of different record types, so the lambda is generic: parser and
    // expected records are deduced anew for each of the three calls.
    auto checkCuts = [](const char* name, const Bytes& file, const auto& parser, const auto& full) {
        // The loop stops before the full size, because the uncut file is covered by the test
        // above. Cut 0 is the empty file, which for these three parsers is valid and holds no
        // records.
        for (size_t cut = 0; cut < file.size(); ++cut) {
            SCOPED_TRACE(std::string(name) + " cut at " + std::to_string(cut));
            const Bytes prefix(file.begin(), file.begin() + cut);
            try {
                const auto records = Parse(parser, prefix);
                // Checked before the loop so that full[i] stays in range. A failed ASSERT returns
                // from the lambda only, so the remaining files are still checked.
                ASSERT_LE(records.size(), full.size());
                for (size_t i = 0; i < records.size(); ++i)
                    EXPECT_EQ(full[i], records[i]);
            } catch (const CMWException& e) {
                // Only CMWException is caught here; another exception type leaves the lambda and
                // fails the test.
                EXPECT_EQ(VELNA_WRONG_ASN1_FORMAT, e.GetError());
            }
        }
    };
    checkCuts("AODF", card.aodf, ParseAodf, card.pins);
    checkCuts("CDF", card.cdf, ParseCdf, card.certs);
    checkCuts("PrKDF", card.prkdf, ParsePrkdf, card.keys);

    // TokenInfo is a single outer SEQUENCE, so unlike the directory files it has no boundary at
    // which a cut leaves something whole. Every prefix must fail, the empty one included.
    for (size_t cut = 0; cut < card.tokenInfo.size(); ++cut) {
        const Bytes prefix(card.tokenInfo.begin(), card.tokenInfo.begin() + cut);
        EXPECT_EQ(VELNA_WRONG_ASN1_FORMAT, ErrorOf([&] { Parse(ParseTokenInfo, prefix); })) << "cut at " << cut;
    }
    // EF.DIR is held to the same rule as TokenInfo: no prefix of it is accepted, and an empty file
    // is an error.
    for (size_t cut = 0; cut < card.efDir.size(); ++cut) {
        const Bytes prefix(card.efDir.begin(), card.efDir.begin() + cut);
        EXPECT_EQ(VELNA_WRONG_ASN1_FORMAT, ErrorOf([&] { Parse(ParseEfDir, prefix); })) << "cut at " << cut;
    }
    for (size_t cut = 0; cut < card.odf.size(); ++cut) {
        const Bytes prefix(card.odf.begin(), card.odf.begin() + cut);
        const tErrorCode error = ErrorOf([&] { Parse(ParseOdf, prefix); });
        // Both outcomes are allowed, because a cut may fall between two entries. A cut one byte
        // into the next entry parses as well, since the ODF parser ends at a lone trailing byte.
        // Only the error code is checked here, not the paths found.
        EXPECT_TRUE(error == VELNA_OK || error == VELNA_WRONG_ASN1_FORMAT) << "cut at " << cut;
    }
}

// The values are the argument of NationalCardP15. GoogleTest needs the generated names to be
// unique and made of letters, digits and underscores, hence "chip0" and "chip1".
INSTANTIATE_TEST_SUITE_P(ChipVersions, Pkcs15NationalCard, ::testing::Values(0, 1),
                         [](const ::testing::TestParamInfo<int>& info) { return "chip" + std::to_string(info.param); });

// ---- corner cases that parse ----

TEST(Pkcs15Parser, OdfSlotsByContextTag) {
    // The slots of csPaths are not numbered like the tags: the path under A0 lands in slot 1 and
    // the one under A1 in slot 0. PathOfTag does the translation, so look paths up through it and
    // not by index.
    const tOdfInfo odf = Parse(ParseOdf, Hex("A0 06 30 04 04 02 44 01 A1 06 30 04 04 02 44 02"));
    EXPECT_EQ("4401", odf.csPaths[1]);
    EXPECT_EQ("4402", odf.csPaths[0]);

    // [4] is read into its slot but names nothing the card layer uses; a [2] entry without a path
    // SEQUENCE is skipped, and a lone trailing byte ends the parse.
    const tOdfInfo more =
        Parse(ParseOdf, Cat({Tlv({0xA0}, Path("01")), Tlv({0xA1}, Path("02")), Tlv({0xA2}, Int(5)),
                             Tlv({0xA4}, Path("04")), Tlv({0xA5}, Path("05")), Tlv({0xA8}, Path("08")), Hex("FF")}));
    EXPECT_EQ("02", more.PathOfTag(1));
    EXPECT_EQ("01", more.PathOfTag(0));
    EXPECT_EQ("", more.PathOfTag(2));
    EXPECT_EQ("04", more.PathOfTag(4));
    EXPECT_EQ("05", more.PathOfTag(5));
    EXPECT_EQ("08", more.PathOfTag(8));
}

TEST(Pkcs15Parser, TokenInfoOptionalElements) {
    // The elements shared by both variants below, without the outer SEQUENCE, so that optional
    // elements can be appended before it is wrapped.
    const Bytes head = Cat({Int(1), Octets("3132333400FF"), Utf8("Maker"), Tlv({0x80}, Text("Label")), Bits(0x5)});
    // 9E is context tag 30: 0x80 + 30. It follows the flags directly here, with the optional
    // elements between them left out.
    const tTokenInfo plain = Parse(ParseTokenInfo, Tlv({0x30}, Cat({head, Tlv({0x9E}, {0x05})})));
    EXPECT_EQ(1u, plain.ulVersion);
    EXPECT_EQ("1234", plain.csSerial);  // a text stops at its first zero byte
    EXPECT_EQ("Maker", plain.csManufacturer);
    EXPECT_EQ("Label", plain.csLabel);
    EXPECT_EQ(0x5u, plain.ulFlags);
    EXPECT_EQ(5u, plain.ulTag30);

    // The context tag picks the index in ulRecordLengths: 80 fills entry 0 and 86 fills entry 6.
    // The element with tag 87 and the INTEGER are there to show that further elements do not fail
    // the parse.
    const Bytes records = Tlv({0xA1}, Seq({Tlv({0x80}, {0x10}), Tlv({0x86}, {0x20}), Tlv({0x87}, {0x30}), Int(9)}));
    const tTokenInfo full =
        Parse(ParseTokenInfo, Tlv({0x30}, Cat({head, records, Tlv({0x83}, Text("Issuer")), Tlv({0x84}, Text("Holder")),
                                               Tlv({0x85}, Text("20240101000000Z")), Tlv({0x9E}, {0x05})})));
    EXPECT_EQ("Holder", full.csHolder);
    EXPECT_EQ("Issuer", full.csIssuer);
    EXPECT_EQ("20240101000000Z", full.csLastUpdate);
    EXPECT_EQ(5u, full.ulTag30);
    EXPECT_EQ(0x10u, full.ulRecordLengths[0]);
    EXPECT_EQ(0x20u, full.ulRecordLengths[6]);

    // Neither manufacturer nor label.
    const tTokenInfo bare = Parse(ParseTokenInfo, Seq({Int(0), Octets("31"), Bits(0)}));
    // The helper takes hex, so "31" is one byte, the character 1.
    EXPECT_EQ("1", bare.csSerial);
    EXPECT_EQ("", bare.csLabel);
}

TEST(Pkcs15Parser, AodfEntryWithoutPinAttributes) {
    // The A0 element stands where more attributes may follow. Without anything after the
    // authentication attributes the object would be malformed, as a row of BadFiles shows; with it
    // the PIN is kept as valid, and reference, path and encoding take their defaults.
    const Bytes entry = Seq({Seq({Utf8("Other")}), Seq({Octets("07")}), Tlv({0xA0}, Seq({Octets("01")}))});
    const std::vector<tPin> pins = Parse(ParseAodf, entry);
    ASSERT_EQ(1u, pins.size());
    EXPECT_TRUE(pins[0].bValid);
    EXPECT_EQ("Other", pins[0].csLabel);
    EXPECT_EQ(7u, pins[0].ulID);
    EXPECT_EQ(0u, pins[0].ulPinRef);
    EXPECT_EQ("", pins[0].csPath);
    EXPECT_EQ(PIN_ENCODING_ASCII, pins[0].encoding);
}

TEST(Pkcs15Parser, AodfPinLengthsUpTo255) {
    // The three numbers are minimum, stored and maximum length, in that order. 255 is the largest
    // value accepted; BadFiles has the refused side of the limit, with 256 for the minimum.
    const Bytes entry = Seq({Seq({Utf8("Long")}), Seq({Octets("03")}),
                             Tlv({0xA1}, Seq({Bits(0), Tlv({0x0A}, {1}), Int(255), Int(255), Int(255)}))});
    const std::vector<tPin> pins = Parse(ParseAodf, entry);
    ASSERT_EQ(1u, pins.size());
    EXPECT_EQ(255u, pins[0].ulMinLen);
    EXPECT_EQ(255u, pins[0].ulStoredLen);
    EXPECT_EQ(255u, pins[0].ulMaxLen);
}

TEST(Pkcs15Parser, AodfBcdPinWithLastChange) {
    // The maximum length, the time of the last change (tag 18) and the PIN reference (tag 80) come
    // after the stored length. No path follows, which is accepted too.
    const Bytes entry = Seq({Seq({Utf8("BCD")}), Seq({Octets("03")}),
                             Tlv({0xA1}, Seq({Bits(0), Tlv({0x0A}, {0x00}), Int(4), Int(6), Int(12),
                                              Tlv({0x18}, Text("20240101000000Z")), Tlv({0x80}, {0x83})}))});
    const std::vector<tPin> pins = Parse(ParseAodf, entry);
    ASSERT_EQ(1u, pins.size());
    EXPECT_EQ(PIN_ENCODING_BCD, pins[0].encoding);
    // BCD packs two digits into a byte, so 6 stored bytes hold the 12 digits of the maximum
    // length.
    EXPECT_EQ(6u, pins[0].ulStoredLen);
    EXPECT_EQ(12u, pins[0].ulMaxLen);
    EXPECT_EQ(0x83u, pins[0].ulPinRef);
    EXPECT_EQ("20240101000000Z", pins[0].csLastChange);
}

TEST(Pkcs15Parser, DirectoryFilesSkipZeroPaddingAndOtherElements) {
    const tCert cert = MakeCert("Cert", 0x45, false, "3F005F00EF09");
    Bytes padded = CertObject(cert);
    padded.resize(padded.size() + 40, 0);
    EXPECT_EQ(std::vector<tCert>{cert}, Parse(ParseCdf, padded));
    // A well-formed element that is not a certificate object is passed over and adds no record.
    EXPECT_EQ(std::vector<tCert>{cert}, Parse(ParseCdf, Cat({CertObject(cert), Tlv({0xA0}, Octets("01"))})));

    // The last PIN object ends in the 00 of its path 3F00; padding after it, of any length, is
    // not mistaken for part of it.
    const tPin pin = MakePin("PIN", 1, 0x81, "3F00");
    // A single zero is the hard case: it is too short for a tag and a length, and a lone 30 in the
    // same place is an error. Runs of both odd and even length must end the file quietly.
    for (size_t zeros : {0, 1, 2, 7}) {
        Bytes aodf = PinObject(pin);
        aodf.resize(aodf.size() + zeros, 0);
        EXPECT_EQ(std::vector<tPin>{pin}, Parse(ParseAodf, aodf)) << zeros << " zero bytes";
    }
}

TEST(Pkcs15Parser, PrkdfWithoutTypeAttributesAndWithTrailingBytes) {
    // The A0 element keeps the object from ending after the key attributes, which would be an
    // error. With no A1 element there is no path and no modulus length, so both stay at their
    // empty values.
    const Bytes noType =
        Seq({Seq({Utf8("Key")}), Seq({Octets("45"), Bits(0x22), Bits(0x1D), Int(1)}), Tlv({0xA0}, Seq({Bits(0)}))});
    // The six FF bytes do not form a readable element, yet the key before them must be kept and no
    // error raised. The CDF and AODF parsers are stricter about a stray byte after an object.
    const std::vector<tPrivKey> keys = Parse(ParsePrkdf, Cat({noType, Hex("FF FF FF FF FF FF")}));
    ASSERT_EQ(1u, keys.size());
    EXPECT_EQ("", keys[0].csPath);
    EXPECT_EQ(0u, keys[0].ulKeyLenBytes);
    EXPECT_EQ(0x45u, keys[0].ulID);
    // The class attributes hold no element for this flag, so true is its default.
    EXPECT_TRUE(keys[0].bNative);
}

// ---- malformed files ----

struct tBadFile {
    const char* name;
    // The parsers return different types, so each is wrapped in a lambda that drops the result;
    // that lets one table hold them all.
    std::function<void(const CByteArray&)> parse;
    Bytes bytes;
};

std::vector<tBadFile> BadFiles() {
    const auto efDir = [](const CByteArray& b) { ParseEfDir(b); };
    const auto odf = [](const CByteArray& b) { ParseOdf(b); };
    const auto token = [](const CByteArray& b) { ParseTokenInfo(b); };
    const auto aodf = [](const CByteArray& b) { ParseAodf(b); };
    const auto cdf = [](const CByteArray& b) { ParseCdf(b); };
    const auto prkdf = [](const CByteArray& b) { ParsePrkdf(b); };

    // Well-formed building blocks. A row combines them with one defect, so that it fails for the
    // reason in its name and not because of its surroundings.
    const Bytes pinCommon = Seq({Utf8("PIN")});
    const Bytes pinAuth = Seq({Octets("01")});
    const Bytes certCommon = Seq({Utf8("Cert")});
    const Bytes keyCommon = Seq({Utf8("Key")});
    const Bytes keyClass = Seq({Octets("45"), Bits(0x22), Bits(0x1D), Int(1)});
    const Bytes keyType = Tlv({0xA1}, Seq({Path("3F00"), Int(2048)}));

    // Inner lengths are held to the enclosing element, not to the file. In A8 04 30 04 04 02 44 01
    // the entry holds 4 bytes; the inner SEQUENCE wants 4 after its header but has 2 left in the
    // entry, although the file goes on. In the first PrKDF row the SEQUENCE is 12 bytes: the id
    // and the two BIT STRINGs take 3 + 4 + 4 = 11, which leaves just the tag byte of the key
    // reference.
    return {
        {"EF.DIR empty", efDir, {}},
        {"EF.DIR without application template", efDir, Seq({Tlv({0x4F}, Hex("A0"))})},
        {"EF.DIR template with a cut element", efDir, Tlv({0x61}, Hex("4F 05 A0 00"))},
        {"EF.DIR template with a stray byte", efDir, Tlv({0x61}, Cat({Tlv({0x4F}, Hex("A0")), Hex("51")}))},
        {"ODF entry value past the end", odf, Hex("A8 06 30 04 04 02 44")},
        {"ODF path SEQUENCE without OCTET STRING", odf, Tlv({0xA8}, Seq({Int(1)}))},
        {"ODF path inside an entry runs past the entry", odf, Hex("A8 04 30 04 04 02 44 01")},
        {"TokenInfo empty", token, {}},
        {"TokenInfo not a SEQUENCE", token, Tlv({0x31}, Int(0))},
        {"TokenInfo without version", token, Seq({Octets("31"), Bits(0)})},
        {"TokenInfo with a 5-byte version", token, Seq({Tlv({0x02}, Hex("0102030405")), Octets("31"), Bits(0)})},
        {"TokenInfo serial not an OCTET STRING", token, Seq({Int(0), Utf8("1"), Bits(0)})},
        {"TokenInfo without flags", token, Seq({Int(0), Octets("31"), Utf8("Maker")})},
        {"TokenInfo ending after the serial", token, Seq({Int(0), Octets("31")})},
        {"TokenInfo record lengths without SEQUENCE", token, Seq({Int(0), Octets("31"), Bits(0), Tlv({0xA1}, Int(1))})},
        {"TokenInfo [30] of 5 bytes", token, Seq({Int(0), Octets("31"), Bits(0), Tlv({0x9E}, Hex("0102030405"))})},
        {"TokenInfo inner element past its SEQUENCE", token, Hex("30 06 02 01 00 04 03 31")},
        {"AODF object without common attributes", aodf, Seq({Hex("05")})},
        {"AODF common attributes not a SEQUENCE", aodf, Seq({Utf8("PIN"), pinAuth})},
        {"AODF PIN attributes start with an INTEGER", aodf,
         Seq({pinCommon, pinAuth, Tlv({0xA1}, Seq({Int(1), Tlv({0x0A}, {1}), Int(4), Int(8)}))})},
        {"AODF PIN attributes without stored length", aodf,
         Seq({pinCommon, pinAuth, Tlv({0xA1}, Seq({Bits(0), Tlv({0x0A}, {1}), Int(4)}))})},
        {"AODF PIN attributes not a SEQUENCE", aodf, Seq({pinCommon, pinAuth, Tlv({0xA1}, Bits(0))})},
        // A PIN block must fit one command: lengths a hostile card could use to stall a VERIFY.
        {"AODF minimum length 256", aodf,
         Seq({pinCommon, pinAuth, Tlv({0xA1}, Seq({Bits(0), Tlv({0x0A}, {1}), Int(256), Int(8)}))})},
        {"AODF stored length 0xFFFFFFFF", aodf,
         Seq({pinCommon, pinAuth, Tlv({0xA1}, Seq({Bits(0), Tlv({0x0A}, {1}), Int(4), Int(0xFFFFFFFF)}))})},
        {"AODF maximum length 0x10000", aodf,
         Seq({pinCommon, pinAuth, Tlv({0xA1}, Seq({Bits(0), Tlv({0x0A}, {1}), Int(4), Int(8), Int(0x10000)}))})},
        {"AODF entry ends after the authentication attributes", aodf, Seq({pinCommon, pinAuth})},
        {"AODF authentication id not an OCTET STRING", aodf, Seq({pinCommon, Seq({Int(1)}), Tlv({0xA0}, {})})},
        {"AODF authentication id of 9 bytes", aodf,
         Seq({pinCommon, Seq({Octets("010203040506070809")}), Tlv({0xA0}, {})})},
        {"AODF single byte after an object", aodf, Cat({Seq({pinCommon, pinAuth, Tlv({0xA0}, {})}), Hex("30")})},
        {"AODF common attribute past its SEQUENCE", aodf, Hex("30 0A 30 03 0C 05 41 30 03 04 01 01")},
        {"CDF class attributes missing", cdf, Seq({certCommon})},
        {"CDF id not an OCTET STRING", cdf, Seq({certCommon, Seq({Int(0x45)})})},
        {"CDF path without inner SEQUENCE", cdf,
         Seq({certCommon, Seq({Octets("45")}), Tlv({0xA1}, Seq({Octets("3F00")}))})},
        {"CDF empty type attributes", cdf, Seq({certCommon, Seq({Octets("45")}), Tlv({0xA1}, {})})},
        {"CDF empty implicit trust", cdf, Seq({certCommon, Seq({Octets("45"), Tlv({0xA3}, {})})})},
        {"CDF single trailing byte", cdf, Cat({Seq({certCommon, Seq({Octets("45")})}), Hex("05")})},
        {"PrKDF key attributes shorter than their four values", prkdf,
         Seq({keyCommon, Hex("30 0C 04 01 45 03 02 02 44 03 02 03 B8 02 01 01"), keyType})},
        {"PrKDF key attributes without key reference", prkdf,
         Seq({keyCommon, Seq({Octets("45"), Bits(0x22), Bits(0x1D)}), keyType})},
        {"PrKDF usage not a BIT STRING", prkdf,
         Seq({keyCommon, Seq({Octets("45"), Int(1), Bits(0x1D), Int(1)}), keyType})},
        {"PrKDF object ends after the key attributes", prkdf, Seq({keyCommon, keyClass})},
        {"PrKDF type attributes without modulus length", prkdf,
         Seq({keyCommon, keyClass, Tlv({0xA1}, Seq({Path("3F00")}))})},
        {"PrKDF type attributes without SEQUENCE", prkdf, Seq({keyCommon, keyClass, Tlv({0xA1}, Int(2048))})},
        {"PrKDF object value past the end", prkdf, Hex("30 40 30 03 0C 01 4B")},
    };
}

TEST(Pkcs15Parser, MalformedFilesFailWithTheFormatError) {
    // The table is a temporary, which the range-for keeps alive until the loop ends, so the
    // reference to each row stays valid.
    for (const tBadFile& bad : BadFiles()) {
        SCOPED_TRACE(bad.name);
        // EXPECT, not ASSERT, so that one wrong row does not hide the results of the rows after
        // it.
        EXPECT_EQ(VELNA_WRONG_ASN1_FORMAT, ErrorOf([&] { bad.parse(ToArray(bad.bytes)); }));
    }
}

// An empty directory file is a card without such objects, while an empty EF.DIR or TokenInfo is
// malformed.
TEST(Pkcs15Parser, EmptyDirectoryFilesHoldNoObjects) {
    EXPECT_TRUE(Parse(ParseAodf, {}).empty());
    EXPECT_TRUE(Parse(ParseCdf, {}).empty());
    EXPECT_TRUE(Parse(ParsePrkdf, {}).empty());
    const tOdfInfo odf = Parse(ParseOdf, {});
    // Goes through the slots directly, so one that PathOfTag does not reach would be checked as
    // well.
    for (const std::string& path : odf.csPaths)
        EXPECT_EQ("", path);
}

}  // namespace
