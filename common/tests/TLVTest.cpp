/*
 * Tests CTLVBuffer and its CTLV records: two binary encodings are parsed into records by tag, one
 * of them is written back, and values are copied out as text, numbers or bytes. Encoding A, read
 * by ParseTLV, adds up its length bytes; encoding B, read by ParseFileTLV and written by Extract,
 * packs seven length bits into a byte and has to begin with tag 0. Value and Encode turn a
 * buffer's content into vectors that compare in one step. Successive parses in a test can share
 * one buffer because a successful parse replaces what was there.
 */
#include "common/MWException.h"
#include "common/TLVBuffer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace Velna;

namespace {

using Bytes = std::vector<unsigned char>;

// The head is taken by value, so a caller's header stays as it was and can be used again.
Bytes Concat(Bytes head, unsigned long fillCount, unsigned char fill = 0x5A) {
    head.insert(head.end(), fillCount, fill);
    return head;
}

// An empty record gives an empty vector, whether or not its data pointer is null. Without the
// marker for a missing tag, a lost record would compare equal to an empty one.
Bytes Value(CTLVBuffer& buffer, unsigned char tag) {
    CTLV* record = buffer.GetTagData(tag);
    if (record == nullptr)
        return {0xDE, 0xAD};  // never a value in these tests: marks a missing tag
    const unsigned char* data = record->GetData();
    return data == nullptr ? Bytes() : Bytes(data, data + record->GetLength());
}

// Trims the vector to the count Extract returns, so a disagreement with GetLengthNeeded shows in
// the size of the result. When Extract refuses, it returns 0 and the result is empty.
Bytes Encode(CTLVBuffer& buffer) {
    Bytes out(buffer.GetLengthNeeded());
    out.resize(buffer.Extract(out.data(), out.size()));
    return out;
}

}  // namespace

TEST(TLV, RecordAppendsAndReplaces) {
    const unsigned char abc[] = {'a', 'b', 'c'};
    CTLV record(7, abc, 3);
    EXPECT_EQ(record.GetTag(), 7);
    // SetData appends in both of its forms: "abc", then "a", then "b" make the five bytes "abcab".
    // ReplaceData drops the earlier content first.
    record.SetData(abc, 1);
    record.SetData(CByteArray(abc + 1, 1));
    EXPECT_EQ(record.GetLength(), 5u);
    EXPECT_EQ(std::memcmp(record.GetData(), "abcab", 5), 0);
    record.ReplaceData(abc + 2, 1);
    EXPECT_EQ(record.GetLength(), 1u);
    EXPECT_EQ(record.GetData()[0], 'c');

    // The copy has a tag of its own: setting the original to 1 afterwards leaves the copy at 7.
    CTLV copy(record);
    record.SetTag(1);
    EXPECT_EQ(copy.GetTag(), 7);
    EXPECT_EQ(CTLV().GetLength(), 0u);
}

TEST(TLV, ParseTLVReadsEncodingA) {
    CTLVBuffer buffer;
    Bytes in = {0x01, 0x03, 0x41, 0x42, 0x43, 0x02, 0x00};
    EXPECT_EQ(buffer.ParseTLV(in.data(), in.size()), 1);
    EXPECT_EQ(Value(buffer, 1), (Bytes{0x41, 0x42, 0x43}));
    EXPECT_EQ(Value(buffer, 2), Bytes());

    // In encoding A a length byte of 0xFF counts 255 and says that another byte follows; the first
    // smaller byte ends the sum. So FF 2D is 255 + 45 = 300, FF FF 01 is 255 + 255 + 1 = 511, and
    // exactly 255 needs a closing 00.
    struct Case {
        Bytes header;
        unsigned long valueLength;
    } lengths[] = {
        {{0x05, 0xFF, 0x2D}, 300},
        {{0x05, 0xFF, 0x00}, 255},
        {{0x05, 0xFF, 0xFF, 0x01}, 511},
        {{0x05, 0xFE}, 254},
    };
    for (const Case& c : lengths) {
        Bytes data = Concat(c.header, c.valueLength);
        EXPECT_EQ(buffer.ParseTLV(data.data(), data.size()), 1) << c.valueLength;
        EXPECT_EQ(buffer.GetTagData(5)->GetLength(), c.valueLength);
    }

    // Tag 0 is accepted here because it is the first record; further on in the input it makes the
    // parse fail.
    Bytes tagZeroFirst = {0x00, 0x01, 0x41};
    EXPECT_EQ(buffer.ParseTLV(tagZeroFirst.data(), tagZeroFirst.size()), 1);
    EXPECT_EQ(Value(buffer, 0), Bytes{0x41});

    // The single byte 07 left after the last whole record has no length byte. It is ignored
    // without an error and creates no record.
    Bytes trailingByte = {0x01, 0x02, 0x41, 0x42, 0x07};
    EXPECT_EQ(buffer.ParseTLV(trailingByte.data(), trailingByte.size()), 1);
    EXPECT_EQ(Value(buffer, 1), (Bytes{0x41, 0x42}));
    EXPECT_EQ(buffer.GetTagData(7), nullptr);

    // For a repeated tag the last value wins, here 42; the values are not joined as repeated
    // SetData calls on one record would do.
    Bytes repeated = {0x01, 0x01, 0x41, 0x01, 0x01, 0x42};
    EXPECT_EQ(buffer.ParseTLV(repeated.data(), repeated.size()), 1);
    EXPECT_EQ(Value(buffer, 1), Bytes{0x42});
}

TEST(TLV, ParseFileTLVReadsEncodingB) {
    CTLVBuffer buffer;
    Bytes in = {0x00, 0x01, 0x01, 0x01, 0x03, 0x41, 0x42, 0x43};
    EXPECT_TRUE(buffer.ParseFileTLV(in.data(), in.size()));
    EXPECT_EQ(Value(buffer, 0), Bytes{0x01});
    EXPECT_EQ(Value(buffer, 1), (Bytes{0x41, 0x42, 0x43}));

    // In encoding B the highest group of seven bits comes first, and a set top bit says that
    // another byte follows. So 81 48 is 1 * 128 + 72 = 200, and 82 80 00 is 2 * 16384 = 32768.
    // Leading zero groups are accepted: 80 80 80 05 is still 5.
    struct Case {
        Bytes lengthField;
        unsigned long valueLength;
    } lengths[] = {
        {{0x05}, 5},
        {{0x7F}, 127},
        {{0x81, 0x00}, 128},
        {{0x81, 0x48}, 200},
        {{0x82, 0x80, 0x00}, 32768},
        {{0x80, 0x80, 0x80, 0x05}, 5},  // four groups is the most allowed
    };
    for (const Case& c : lengths) {
        // An empty tag 0 record goes first because ParseFileTLV refuses input that starts with
        // another tag; the length under test belongs to tag 2.
        Bytes data = {0x00, 0x00, 0x02};
        data.insert(data.end(), c.lengthField.begin(), c.lengthField.end());
        data = Concat(data, c.valueLength);
        EXPECT_TRUE(buffer.ParseFileTLV(data.data(), data.size())) << c.valueLength;
        EXPECT_EQ(buffer.GetTagData(2)->GetLength(), c.valueLength);
    }

    // A lone tag byte parses successfully but leaves no record behind, not even an empty one.
    Bytes single = {0x00};
    EXPECT_TRUE(buffer.ParseFileTLV(single.data(), single.size()));
    EXPECT_EQ(buffer.GetTagData(0), nullptr);

    // A length of 0 may end the input, since no value bytes have to follow it.
    Bytes emptyLast = {0x00, 0x01, 0x01, 0x03, 0x00};
    EXPECT_TRUE(buffer.ParseFileTLV(emptyLast.data(), emptyLast.size()));
    EXPECT_EQ(Value(buffer, 3), Bytes());
}

// Malformed input fails cleanly, keeps the records before the bad one, and never reads outside the
// input (the sanitizer build checks that: each input is copied into a buffer of exactly its size).
TEST(TLV, MalformedInputFailsCleanly) {
    // An empty keptTags means that the first record was already bad. Of the oversized lengths, FF
    // FF FF FF 10 in encoding A asks for 4 * 255 + 16 = 1036 bytes and 8F FF FF 7F in encoding B
    // for 33554431, with one byte following in both.
    struct Case {
        const char* what;
        bool fileForm;
        Bytes data;
        std::vector<unsigned char> keptTags;
    } cases[] = {
        {"A: value beyond the end", false, {0x01, 0x05, 0x41, 0x42}, {}},
        {"A: tag 0 after the first record", false, {0x01, 0x01, 0x41, 0x00, 0x01, 0x42}, {1}},
        {"A: length continues past the end", false, {0x01, 0xFF}, {}},
        {"A: length continues past the end twice", false, {0x01, 0x01, 0x41, 0x02, 0xFF, 0xFF}, {1}},
        {"A: long length beyond the end", false, {0x01, 0xFF, 0xFF, 0xFF, 0xFF, 0x10, 0x00}, {}},
        {"A: second record cut", false, {0x01, 0x00, 0x02, 0x03, 0x41}, {1}},
        {"B: does not start with tag 0", true, {0x01, 0x01, 0x41}, {}},
        {"B: tag 0 after the first record", true, {0x00, 0x00, 0x01, 0x00, 0x00, 0x01, 0x41}, {0, 1}},
        {"B: length ends the input", true, {0x00, 0x01}, {}},
        {"B: length groups run past the end", true, {0x00, 0x00, 0x01, 0x81}, {0}},
        {"B: value beyond the end", true, {0x00, 0x00, 0x01, 0x02, 0x41}, {0}},
        {"B: five length groups", true, {0x00, 0x80, 0x80, 0x80, 0x80, 0x01, 0x41}, {}},
        {"B: huge length", true, {0x00, 0x8F, 0xFF, 0xFF, 0x7F, 0x41}, {}},
        {"B: all continuation bytes", true, {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, {}},
    };
    for (const Case& c : cases) {
        std::unique_ptr<unsigned char[]> exact(new unsigned char[c.data.size()]);
        std::memcpy(exact.get(), c.data.data(), c.data.size());
        // A fresh buffer for each case, so the tags found afterwards can only come from this
        // input.
        CTLVBuffer buffer;
        bool ok = c.fileForm ? buffer.ParseFileTLV(exact.get(), c.data.size())
                             : buffer.ParseTLV(exact.get(), c.data.size()) != 0;
        EXPECT_FALSE(ok) << c.what;
        // The counter is wider than a tag: an unsigned char would wrap from 255 to 0 and the loop
        // would not end. Going through all 256 values also catches a record stored under an
        // unexpected tag.
        for (unsigned tag = 0; tag < 256; tag++) {
            bool kept = std::find(c.keptTags.begin(), c.keptTags.end(), tag) != c.keptTags.end();
            EXPECT_EQ(buffer.GetTagData(static_cast<unsigned char>(tag)) != nullptr, kept) << c.what << ", tag " << tag;
        }
    }
}

TEST(TLV, NullOrEmptyInputKeepsTheContent) {
    CTLVBuffer buffer;
    const unsigned char abc[] = {'a', 'b', 'c'};
    buffer.SetTagData(1, abc, 3);
    // Either condition alone is enough for a refusal: a null pointer with a length of 5, or a
    // valid pointer with a length of 0.
    EXPECT_EQ(buffer.ParseTLV(nullptr, 5), 0);
    EXPECT_EQ(buffer.ParseTLV(abc, 0), 0);
    EXPECT_FALSE(buffer.ParseFileTLV(nullptr, 5));
    EXPECT_FALSE(buffer.ParseFileTLV(abc, 0));
    EXPECT_NE(buffer.GetTagData(1), nullptr);

    const unsigned char newer[] = {0x02, 0x01, 0x42};
    EXPECT_EQ(buffer.ParseTLV(newer, sizeof newer), 1);  // a parse replaces the content
    EXPECT_EQ(buffer.GetTagData(1), nullptr);
}

TEST(TLV, ExtractWritesEncodingBInTagOrder) {
    CTLVBuffer buffer;
    const unsigned char abc[] = {0x41, 0x42, 0x43};
    const unsigned char one[] = {0x01};
    buffer.SetTagData(1, abc, 3);
    buffer.SetTagData(0, one, 1);
    // Each of these records takes a tag byte, a length byte and its value: (1 + 1 + 1) + (1 + 1 +
    // 3) = 8. Tag 1 was set first but is written after tag 0.
    EXPECT_EQ(buffer.GetLengthNeeded(), 8u);
    EXPECT_EQ(Encode(buffer), (Bytes{0x00, 0x01, 0x01, 0x01, 0x03, 0x41, 0x42, 0x43}));

    // Seven bytes are one short of the eight needed. The 0xEE fill shows that Extract did not
    // start writing before it refused.
    unsigned char small[7];
    std::memset(small, 0xEE, sizeof small);
    EXPECT_EQ(buffer.Extract(small, sizeof small), 0u);
    EXPECT_EQ(small[0], 0xEE);
    EXPECT_EQ(buffer.Extract(nullptr, 100), 0u);
    CTLVBuffer empty;
    unsigned char out[4];
    EXPECT_EQ(empty.Extract(out, sizeof out), 0u);

    // A length of 200 does not fit into seven bits, so it takes two bytes and the total is 1 + 2 +
    // 200 = 203.
    Bytes big = Concat({}, 200);
    CTLVBuffer longValue;
    longValue.SetTagData(2, big.data(), big.size());
    EXPECT_EQ(longValue.GetLengthNeeded(), 203u);
    EXPECT_EQ(Encode(longValue), Concat({0x02, 0x81, 0x48}, 200));

    buffer.SetTagData(1, nullptr, 0);  // null data: nothing
    EXPECT_EQ(Value(buffer, 1), (Bytes{0x41, 0x42, 0x43}));
    buffer.SetTagData(1, one, 1);  // existing tag: replaced
    EXPECT_EQ(Value(buffer, 1), Bytes{0x01});
    buffer.SetTagData(3, one, 0);  // an empty value is a record
    EXPECT_EQ(Encode(buffer), (Bytes{0x00, 0x01, 0x01, 0x01, 0x01, 0x01, 0x03, 0x00}));
}

TEST(TLV, EncodingBRoundTrips) {
    // The lengths lie on both sides of the seven-bit steps: 127 is the last to need one length
    // byte and 128 the first to need two, 16383 the last to need two and 16384 the first to need
    // three.
    for (unsigned long length : {0UL, 1UL, 127UL, 128UL, 16383UL, 16384UL, 70000UL}) {
        CTLVBuffer source;
        const unsigned char zero[] = {0x00};
        source.SetTagData(0, zero, 1);
        Bytes value = Concat({}, length, static_cast<unsigned char>(length));
        // The data() of an empty vector may be null, and SetTagData ignores null data. Passing
        // zero with a size of 0 creates the empty record instead.
        source.SetTagData(0x42, value.empty() ? zero : value.data(), value.size());
        // This record follows the tested one, so it comes back intact only if the parser stepped
        // over exactly the right number of bytes.
        source.SetTagData(0xFF, zero, 1);
        Bytes encoded = Encode(source);
        ASSERT_EQ(encoded.size(), source.GetLengthNeeded()) << length;

        CTLVBuffer parsed;
        ASSERT_TRUE(parsed.ParseFileTLV(encoded.data(), encoded.size())) << length;
        EXPECT_EQ(Value(parsed, 0x42), value) << length;
        EXPECT_EQ(Value(parsed, 0xFF), Bytes{0x00}) << length;
        EXPECT_EQ(Encode(parsed), encoded) << length;
    }
}

TEST(TLV, FillText) {
    CTLVBuffer buffer;
    const unsigned char bytes[] = {0x0A, 0xFF};
    const unsigned char text[] = {'a', 'b', 'c'};
    buffer.SetTagData(1, bytes, 2);
    buffer.SetTagData(2, text, 3);
    buffer.SetTagData(3, text, 0);

    char out[8];
    // Two bytes become four hex digits and a terminator, so 5 is the smallest size that works. On
    // return the size is 4, without the terminator. Given only 4, the call writes nothing and sets
    // the size to 0.
    unsigned long size = 5;
    std::memset(out, 'x', sizeof out);
    buffer.FillBinaryStringData(1, out, &size);
    EXPECT_STREQ(out, "0AFF");
    EXPECT_EQ(size, 4u);
    size = 4;
    std::memset(out, 'x', sizeof out);
    buffer.FillBinaryStringData(1, out, &size);
    EXPECT_EQ(size, 0u);
    EXPECT_EQ(out[0], 'x');
    size = 1;
    buffer.FillBinaryStringData(3, out, &size);
    EXPECT_STREQ(out, "");
    EXPECT_EQ(size, 0u);

    size = 3;
    std::memset(out, 'x', sizeof out);
    buffer.FillASCIIData(2, out, &size);
    EXPECT_EQ(std::string(out, 4), "abcx");  // no terminator added
    EXPECT_EQ(size, 3u);
    // Here a buffer that is too small leaves the size as it was, whereas FillBinaryStringData sets
    // it to 0.
    size = 2;
    buffer.FillUTF8Data(2, out, &size);
    EXPECT_EQ(size, 2u);  // too small: untouched

    size = 7;
    buffer.FillASCIIData(9, out, &size);
    buffer.FillUTF8Data(2, nullptr, &size);
    buffer.FillBinaryStringData(9, out, &size);
    EXPECT_EQ(size, 7u);  // missing tag or null output: untouched
}

TEST(TLV, FillLongReadsOnlyTheValue) {
    struct Case {
        std::string text;
        long expected;
    } cases[] = {
        {"123", 123},
        {"  -42", -42},
        {"+7x9", 7},
        {"", 0},
        {"abc", 0},
        {std::string("12\0"
                     "34",
                     5),
         12},
    };
    for (const Case& c : cases) {
        CTLVBuffer buffer;
        // Followed in memory by more digits: the number must end with the value.
        std::string memory = c.text + "999";
        // Only the length of c.text is handed over, so the appended digits lie outside the record;
        // reading on past "123" would give 123999.
        buffer.SetTagData(1, reinterpret_cast<const unsigned char*>(memory.data()), c.text.size());
        // No case expects -1, so a call that wrote nothing fails even where the expected number is
        // 0.
        long value = -1;
        buffer.FillLongData(1, &value);
        EXPECT_EQ(value, c.expected) << c.text;
    }
    // A missing tag leaves the variable alone, while a value without digits writes 0.
    CTLVBuffer buffer;
    long untouched = 5;
    buffer.FillLongData(1, &untouched);
    EXPECT_EQ(untouched, 5);
}

TEST(TLV, FillBinary) {
    CTLVBuffer buffer;
    const unsigned char value[] = {1, 2, 3};
    buffer.SetTagData(1, value, 3);

    unsigned char out[4] = {0};
    unsigned long size = 4;
    buffer.FillBinaryData(1, out, &size);
    EXPECT_EQ(size, 3u);
    EXPECT_EQ(out[2], 3);
    // FillBinaryData copies the whole value or nothing: with room for two of the three bytes it
    // writes none and sets the size to 0.
    size = 2;
    std::memset(out, 0, sizeof out);
    buffer.FillBinaryData(1, out, &size);
    EXPECT_EQ(size, 0u);
    EXPECT_EQ(out[0], 0);

    // FillBinaryDataCheck copies what fits and reports the cut by returning false, with the size
    // still 2. A missing tag or a null output also returns false but sets the size to 0, which
    // tells the cases apart.
    size = 2;
    EXPECT_FALSE(buffer.FillBinaryDataCheck(1, out, &size));
    EXPECT_EQ(size, 2u);
    EXPECT_EQ(out[0], 1);
    EXPECT_EQ(out[1], 2);
    EXPECT_EQ(out[2], 0);
    size = 3;
    EXPECT_TRUE(buffer.FillBinaryDataCheck(1, out, &size));
    EXPECT_EQ(size, 3u);
    size = 3;
    EXPECT_FALSE(buffer.FillBinaryDataCheck(9, out, &size));
    EXPECT_EQ(size, 0u);
    size = 3;
    EXPECT_FALSE(buffer.FillBinaryDataCheck(1, nullptr, &size));
    EXPECT_EQ(size, 0u);
}
