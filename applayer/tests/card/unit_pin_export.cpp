// The renderings of one PIN as the exports write them: card texts that would break the XML or the
// CSV line, texts longer than a fixed buffer would take, and the values that must come out signed.
#include "applayer/card/PinExport.h"
#include "common/TLVBuffer.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

using namespace Velna;

namespace {

// A baseline PIN whose numbers return in the assertions as decimal text: ulPinRef 0x81 as "129"
// and ulPinFlags 0x11 as "17". A changed value here has to be changed there too.
tPin AuthPin() {
    tPin pin;
    pin.bValid = true;
    pin.csLabel = "Auth PIN";
    pin.ulID = 1;
    pin.ulPinFlags = 0x11;
    pin.ulPinType = 1;
    pin.ulMinLen = 4;
    pin.ulStoredLen = 8;
    pin.ulMaxLen = 8;
    pin.ulPinRef = 0x81;
    pin.ucPadChar = 0xFF;
    pin.csPath = "3F005F00";
    return pin;
}

// Reads one value back out of a record. The two bracketed texts stand in for a failure, so an
// EXPECT_EQ shows what went wrong instead of following a null pointer.
std::string Tag(const CByteArray& record, unsigned char tag) {
    CTLVBuffer buffer;
    if (!buffer.ParseFileTLV(record.GetBytes(), record.Size()))
        return "<unparsable>";
    CTLV* value = buffer.GetTagData(tag);
    // The length is passed along because a value may be a zero byte, as the pad character 0x00 is;
    // read as a C string it would come out empty.
    return value == nullptr ? "<missing>"
                            : std::string(reinterpret_cast<const char*>(value->GetData()), value->GetLength());
}

struct tCase {
    const char* name;
    std::string label;
    int32_t triesLeft;
    unsigned char padChar;
    std::string xmlLabel;  // the label line's content
    std::string csvLabel;  // the label field
};
// googletest finds this by argument-dependent lookup, so it has to stay in the namespace of tCase.
void PrintTo(const tCase& c, std::ostream* os) { *os << c.name; }

class PinExport : public ::testing::TestWithParam<tCase> {};

TEST_P(PinExport, RendersTheCardsTextsSafelyAndWhole) {
    const tCase& c = GetParam();
    tPin pin = AuthPin();
    pin.csLabel = c.label;
    pin.ucPadChar = c.padChar;
    const tPinExport export_{pin, PIN_USG_AUTH, c.triesLeft};

    const CByteArray record = pinP15Record(export_);
    EXPECT_EQ(Tag(record, 1), c.label) << "the label whole, however long";
    EXPECT_EQ(Tag(record, 11), "129");
    EXPECT_EQ(Tag(record, 12), std::string(1, static_cast<char>(c.padChar)));
    EXPECT_EQ(Tag(record, 16), "1");
    EXPECT_EQ(Tag(record, 17), std::to_string(c.triesLeft));

    const std::string xml = pinXML(export_);
    EXPECT_EQ(xml.compare(0, 6, "<pin>\n"), 0);
    EXPECT_NE(xml.find("\t<tries_left>" + std::to_string(c.triesLeft) + "</tries_left>\n"), std::string::npos);
    EXPECT_NE(xml.find("\t<label>" + c.xmlLabel + "</label>\n"), std::string::npos) << xml;
    // Both positions are asserted because substr throws on a start of npos.
    const size_t p15 = xml.find("\t<p15_struct>");
    ASSERT_NE(p15, std::string::npos);
    const size_t p15End = xml.find("</p15_struct>\n", p15);
    ASSERT_NE(p15End, std::string::npos);
    // With the 70-byte label the record exceeds 48 bytes, so an encoder that wraps Base64 at 64
    // characters would fail here.
    EXPECT_EQ(xml.substr(p15, p15End - p15).find('\n'), std::string::npos) << "the Base64 text on one line";

    const std::string csv = pinCSV(export_);
    // Type, id, usage code, tries left, flags, label, then the record.
    const std::string fields = "1;1;1;" + std::to_string(c.triesLeft) + ";17;" + c.csvLabel + ";";
    // For the label PIN;1 with 2 tries left the line has to start with 1;1;1;2;17;"PIN;1"; and the
    // quotes keep the label one field.
    EXPECT_EQ(csv.compare(0, fields.size(), fields), 0) << csv;
    EXPECT_EQ(csv.find('\n'), std::string::npos);
    EXPECT_EQ(csv.back(), ';');
}

// The record carries each label untouched. XML escapes all five markup characters, while CSV
// quotes a label only for a separator or a quote and doubles the quote inside.
const tCase CASES[] = {
    {"PlainLabel", "Auth PIN", 3, 0xFF, "Auth PIN", "Auth PIN"},
    {"MarkupInTheLabel", "a<b>&\"c'", 3, 0xFF, "a&lt;b&gt;&amp;&quot;c&apos;", "\"a<b>&\"\"c'\""},
    {"SeparatorInTheLabel", "PIN;1", 2, 0x00, "PIN;1", "\"PIN;1\""},
    {"LabelLongerThanFiftyBytes", std::string(70, 'L'), -1, 0x20, std::string(70, 'L'), std::string(70, 'L')},
};

INSTANTIATE_TEST_SUITE_P(Labels, PinExport, ::testing::ValuesIn(CASES),
                         [](const ::testing::TestParamInfo<tCase>& info) { return info.param.name; });

TEST(PinExportTlv, CarriesTheRecordAsTagZero) {
    const tPin pin = AuthPin();
    const tPinExport export_{pin, PIN_USG_SIGN, 2};
    const CByteArray tlv = pinTLV(export_);
    CTLVBuffer buffer;
    ASSERT_TRUE(buffer.ParseFileTLV(tlv.GetBytes(), tlv.Size()));
    CTLV* record = buffer.GetTagData(0);
    ASSERT_NE(record, nullptr);
    EXPECT_TRUE(CByteArray(record->GetData(), record->GetLength()).Equals(pinP15Record(export_)));
    // Numbers are shown as signed 32-bit values.
    tPin odd = pin;
    // All 32 bits set read as -1 when signed; printed unsigned it would be 4294967295.
    odd.ulPinFlags = 0xFFFFFFFF;
    EXPECT_NE(pinXML({odd, PIN_USG_SIGN, 2}).find("\t<flags>-1</flags>\n"), std::string::npos);
}

}  // namespace
