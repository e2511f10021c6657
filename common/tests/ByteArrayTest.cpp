/*
 * Pins down the exact behaviour of the byte array and its reader: text output, range checks,
 * capacity growth, deep copies, newline hiding and what follows a failed allocation. Counting and
 * Bytes build inputs and expected contents, and several tests run a table of cases that names the
 * failing row. Contents are compared with Equals, while capacities are read separately through
 * CByteArrayInternals. Within a test, later expectations often depend on the changes made by
 * earlier steps.
 */
#include "common/ByteArray.h"
#include "common/MWException.h"
#include "common/tests/ExpectError.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>
#include <vector>

namespace Velna {
// The growth rule is only visible through the capacity, which the class does not publish.
struct CByteArrayInternals {
    // This reads a member that the class must open to a struct of exactly this name in this
    // namespace, so renaming either side breaks the build.
    static unsigned long Capacity(const CByteArray& a) { return a.m_capacity; }
};
}  // namespace Velna

using namespace Velna;

namespace {

// Yields 1, 2, 3 and so on, one append per byte, so the capacity results from the growth steps and
// need not equal n. Beyond 255 the values wrap to 0.
CByteArray Counting(unsigned long n) {
    CByteArray a;
    for (unsigned long i = 1; i <= n; i++)
        a.Append(static_cast<unsigned char>(i));
    return a;
}

// An empty vector gives length 0 and possibly a null pointer, which the constructor has to accept.
CByteArray Bytes(std::vector<unsigned char> bytes) { return CByteArray(bytes.data(), bytes.size()); }

}  // namespace

// On one line, up to 16 bytes appear in full; from 17 on only the first ten and last five remain
// around "..", so 17 bytes lose just 0B and 0C. The multi-line layout drops nothing: each row of
// 16 begins with a newline and a tab, and a newline ends the text. An empty array gives empty text
// in both layouts.
TEST(ByteArray, ToStringElisionAndLayout) {
    struct Case {
        unsigned long n;
        bool addSpace;
        bool oneLine;
        const char* expected;
    } cases[] = {
        {0, true, true, ""},
        {1, true, true, "01"},
        {10, true, true, "01 02 03 04 05 06 07 08 09 0A"},
        {16, true, true, "01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F 10"},
        {17, true, true, "01 02 03 04 05 06 07 08 09 0A .. 0D 0E 0F 10 11"},
        {40, true, true, "01 02 03 04 05 06 07 08 09 0A .. 24 25 26 27 28"},
        {17, false, true, "0102030405060708090A..0D0E0F1011"},
        {20, false, true, "0102030405060708090A..1011121314"},
        {16, false, true, "0102030405060708090A0B0C0D0E0F10"},
        {17, true, false, "\n\t01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F 10 \n\t11 \n"},
        {17, false, false, "\n\t0102030405060708090A0B0C0D0E0F10\n\t11\n"},
        {0, true, false, ""},
    };
    for (const Case& c : cases) {
        CByteArray a = Counting(c.n);
        EXPECT_EQ(a.ToString(c.addSpace, c.oneLine), c.expected)
            << "n=" << c.n << " space=" << c.addSpace << " oneLine=" << c.oneLine;
    }
    EXPECT_EQ(Counting(17).ToWString(true, true), L"01 02 03 04 05 06 07 08 09 0A .. 0D 0E 0F 10 11");
}

// The last two arguments are an offset and a maximum length: a length beyond the end is cut to
// what remains, and an offset beyond the end gives empty text.
TEST(ByteArray, ToStringRangesNeverWrap) {
    CByteArray a = Counting(5);
    EXPECT_EQ(a.ToString(false, true, 2), "030405");
    EXPECT_EQ(a.ToString(false, true, 1, 2), "0203");
    EXPECT_EQ(a.ToString(false, true, 3, 100), "0405");
    EXPECT_EQ(a.ToString(false, true, 5), "");  // offset == length: empty, not an error
    EXPECT_EQ(a.ToString(false, true, 2, 0), "");
    // A check on offset + length would be fooled here: in 32 bits 0xFFFFFFFF + 2 wraps to 1, which
    // looks valid for 5 bytes. The next line does the same at the full width of unsigned long.
    EXPECT_EQ(a.ToString(false, true, 0xFFFFFFFF, 2), "");
    EXPECT_EQ(a.ToString(false, true, ULONG_MAX, 2), "");
    EXPECT_EQ(a.ToString(false, true, 1, ULONG_MAX), "02030405");
    EXPECT_EQ(a.ToString(false, true, 4, 0xFFFFFFFE), "05");
}

TEST(ByteArray, RangeErrors) {
    CByteArray a = Counting(3);
    CByteArray empty;
    // Unlike ToString, these accessors reject an offset equal to the length. GetLong needs four
    // bytes from its offset, so 3 bytes fail even at 0, and ULONG_MAX - 1 plus 4 would wrap to 2
    // if the sum were tested.
    struct Case {
        const char* what;
        std::function<void()> call;
    } cases[] = {
        {"GetByte at length", [&] { a.GetByte(3); }},
        {"GetByte huge", [&] { a.GetByte(ULONG_MAX); }},
        {"SetByte at length", [&] { a.SetByte(0, 3); }},
        {"GetLong on 3 bytes", [&] { a.GetLong(0); }},
        {"GetLong wrapping", [&] { a.GetLong(ULONG_MAX - 1); }},
        {"GetLong on empty", [&] { empty.GetLong(0); }},
        {"GetBytes at length", [&] { a.GetBytes(3, 1); }},
        {"GetBytes huge offset", [&] { a.GetBytes(ULONG_MAX, 2); }},
        {"GetBytes on empty", [&] { empty.GetBytes(0); }},
    };
    for (const Case& c : cases)
        ExpectError(VELNA_ERR_PARAM_RANGE, c.call, c.what);
    EXPECT_TRUE(a.Equals(Counting(3)));  // unchanged
}

TEST(ByteArray, AccessorsAndSlices) {
    CByteArray a = Bytes({0x01, 0x02, 0x03, 0x04, 0x05});
    // The first byte is the most significant: 01 02 03 04 is 0x01020304, or 16909060.
    EXPECT_EQ(a.GetLong(0), 16909060u);
    EXPECT_EQ(a.GetLong(1), 0x02030405u);
    EXPECT_EQ(a.GetByte(4), 0x05);
    // The value comes first and the index second; swapped arguments would still compile.
    a.SetByte(0xAA, 4);
    EXPECT_EQ(a.GetByte(4), 0xAA);
    EXPECT_TRUE(a.GetBytes(1, 2).Equals(Bytes({0x02, 0x03})));
    EXPECT_TRUE(a.GetBytes(3).Equals(Bytes({0x04, 0xAA})));
    // Only the offset is checked strictly; an oversized length is cut to the bytes that remain.
    EXPECT_TRUE(a.GetBytes(3, ULONG_MAX).Equals(Bytes({0x04, 0xAA})));
    EXPECT_EQ(a.GetBytes(2, 0).Size(), 0u);

    const CByteArray constEmpty;
    EXPECT_EQ(constEmpty.GetBytes(), nullptr);
    // Equality looks at contents alone: 7 is a capacity hint, so both arrays are empty.
    EXPECT_TRUE(CByteArray().Equals(CByteArray(7)));
    CByteArray braced = {};  // callers may return {}
    EXPECT_EQ(braced.Size(), 0u);
    EXPECT_FALSE(a.Equals(Counting(5)));
}

// The capacity is the larger of data length and hint, or 10 when both are zero. Hexadecimal text
// counts half its characters: "3f:A0 b" has 7, giving 3, although only two bytes result because
// the unpaired last digit is dropped. A copy goes by the source's size, so the hint of 100 is not
// inherited.
TEST(ByteArray, ConstructionAndCapacityRules) {
    const CByteArray three = Counting(3);
    const CByteArray hinted(100);
    struct Case {
        const char* what;
        CByteArray array;
        std::vector<unsigned char> content;
        unsigned long capacity;
    } cases[] = {
        {"hint only", CByteArray(100), {}, 100},
        {"data", CByteArray(reinterpret_cast<const unsigned char*>("abc"), 3), {'a', 'b', 'c'}, 3},
        {"data and bigger hint", CByteArray(reinterpret_cast<const unsigned char*>("ab"), 2, 50), {'a', 'b'}, 50},
        {"no data, no hint", CByteArray(nullptr, 0), {}, 10},
        {"null data is zero-filled", CByteArray(nullptr, 4), {0, 0, 0, 0}, 4},
        {"text", CByteArray(std::string("hi"), false), {'h', 'i'}, 2},
        {"hex skips other characters", CByteArray(std::string("3f:A0 b"), true), {0x3F, 0xA0}, 3},
        {"empty hex", CByteArray(std::string(""), true), {}, 10},
        {"hex single digit", CByteArray(std::string("7"), true), {}, 10},
        {"copy", CByteArray(three), {1, 2, 3}, 3},
        {"copy of empty", CByteArray(hinted), {}, 10},
    };
    // The reference matters: iterating by value would copy each array, and the copy would replace
    // the constructed capacity, turning the hinted 100 into 10.
    for (const Case& c : cases) {
        EXPECT_TRUE(c.array.Equals(Bytes(c.content))) << c.what << ": " << c.array.ToString();
        EXPECT_EQ(CByteArrayInternals::Capacity(c.array), c.capacity) << c.what;
    }
}

// When an append does not fit, the new capacity is the total size needed plus ten; when it fits,
// the capacity stays as it is.
TEST(ByteArray, GrowsByExactlyTheMissingSizePlusTen) {
    CByteArray hinted(100);
    hinted.Append(Counting(3));
    EXPECT_EQ(CByteArrayInternals::Capacity(hinted), 13u);  // the hint is not consulted

    CByteArray a(reinterpret_cast<const unsigned char*>("abcd"), 4);  // capacity 4
    a.Append(static_cast<unsigned char>('e'));
    // Four bytes plus one need 5, and ten spare make 15.
    EXPECT_EQ(CByteArrayInternals::Capacity(a), 15u);
    a.Append(Counting(10));  // 15 bytes fit
    EXPECT_EQ(CByteArrayInternals::Capacity(a), 15u);
    a.Append(static_cast<unsigned char>('f'));
    // The sixteenth byte no longer fits in 15, so the capacity becomes 16 + 10 = 26.
    EXPECT_EQ(CByteArrayInternals::Capacity(a), 26u);
    EXPECT_EQ(a.Size(), 16u);
    EXPECT_EQ(a.ToString(false, true, 0, 5), "6162636465");

    a.ClearContents();
    EXPECT_EQ(a.Size(), 0u);
    EXPECT_EQ(CByteArrayInternals::Capacity(a), 0u);
    // A null pointer with a length, or a valid pointer with length zero, appends nothing and
    // raises no error.
    a.Append(nullptr, 5);
    a.Append(reinterpret_cast<const unsigned char*>("x"), 0);
    EXPECT_EQ(a.Size(), 0u);
}

TEST(ByteArray, AppendForms) {
    CByteArray a;
    a += static_cast<unsigned char>(0x41);
    a += std::string("BC");
    a.AppendLong(0x01020304);
    a.AppendString("xy");
    a += Bytes({0xFF});
    // AppendLong writes four bytes, highest first. AppendString puts such a length before its
    // text, here 0 0 0 2, whereas += with a string adds the characters alone.
    EXPECT_TRUE(a.Equals(Bytes({0x41, 0x42, 0x43, 1, 2, 3, 4, 0, 0, 0, 2, 'x', 'y', 0xFF})));

    // Appending an array to itself, or a piece of itself, must survive the buffer moving.
    CByteArray self = Counting(4);
    self.Append(self);
    EXPECT_TRUE(self.Equals(Bytes({1, 2, 3, 4, 1, 2, 3, 4})));
    // Offset 6 of the eight bytes points at the final 3, 4 inside the array's own buffer.
    self.Append(self.GetBytes() + 6, 2);
    EXPECT_TRUE(self.Equals(Bytes({1, 2, 3, 4, 1, 2, 3, 4, 3, 4})));
}

TEST(ByteArray, AssignmentCopiesDeeply) {
    CByteArray source = Counting(20);
    CByteArray small = Counting(2);
    small = source;
    EXPECT_TRUE(small.Equals(source));
    // Assignment that has to enlarge the buffer takes exactly the source's size, without the ten
    // spare bytes of an append.
    EXPECT_EQ(CByteArrayInternals::Capacity(small), 20u);

    CByteArray big = Counting(30);
    // Recorded rather than assumed to be 30, because Counting grows the array in steps.
    unsigned long bigCapacity = CByteArrayInternals::Capacity(big);
    big = Counting(3);
    EXPECT_TRUE(big.Equals(Counting(3)));
    EXPECT_EQ(CByteArrayInternals::Capacity(big), bigCapacity);  // the buffer is reused

    CByteArray unallocated(5);
    unallocated = CByteArray();
    EXPECT_EQ(unallocated.Size(), 0u);

    CByteArray& alias = big;
    // Releasing or overwriting the buffer before noticing that both sides are the same object
    // would lose the contents.
    big = alias;
    EXPECT_TRUE(big.Equals(Counting(3)));

    // If the assignment had shared the buffer, this write would show up in small.
    source.SetByte(0xEE, 0);
    EXPECT_EQ(small.GetByte(0), 0x01);
}

TEST(ByteArray, ChopAndTrim) {
    CByteArray a = Counting(3);
    a.Chop(1);
    EXPECT_TRUE(a.Equals(Counting(2)));
    // Chopping more than is left empties the array; an unsigned subtraction of 5 from 2 would
    // wrap.
    a.Chop(5);
    EXPECT_EQ(a.Size(), 0u);

    CByteArray zeros = Bytes({0, 0});
    // Every byte matches here, so trimming has to stop at size zero.
    zeros.TrimRight(0);
    EXPECT_EQ(zeros.Size(), 0u);

    CByteArray padded = Bytes({0x00, 0x41, 0xFF, 0xFF});
    padded.TrimRight(0xFF);
    EXPECT_TRUE(padded.Equals(Bytes({0x00, 0x41})));

    CByteArray r = Bytes({1, 2, 1});
    r.Replace(1, 9);
    EXPECT_TRUE(r.Equals(Bytes({9, 2, 9})));
}

// 0x27 is the escape byte, followed by the original value plus 0x10: 0x0A becomes 27 1A and 0x27
// becomes 27 37. Escaping 0x27 itself is what makes the hidden form reversible, as each row checks
// in both directions.
TEST(ByteArray, HideAndRevealNewLines) {
    struct Case {
        std::vector<unsigned char> plain;
        std::vector<unsigned char> hidden;
    } cases[] = {
        {{0x41, 0x0A, 0x27}, {0x41, 0x27, 0x1A, 0x27, 0x37}},
        {{}, {}},
        {{0x41, 0x42}, {0x41, 0x42}},
        {{0x0A, 0x0A}, {0x27, 0x1A, 0x27, 0x1A}},
        {{0x27}, {0x27, 0x37}},
    };
    for (const Case& c : cases) {
        CByteArray a = Bytes(c.plain);
        a.HideNewLineCharsA();
        EXPECT_TRUE(a.Equals(Bytes(c.hidden))) << a.ToString();
        a.RevealNewLineCharsA();
        EXPECT_TRUE(a.Equals(Bytes(c.plain))) << a.ToString();
    }

    // A lone escape byte at the end has nothing after it to decode: it stays, and nothing past the
    // end is read (the sanitizer build would catch that).
    CByteArray lone = Bytes({0x41, 0x27, 0x1A, 0x27});
    lone.RevealNewLineCharsA();
    EXPECT_TRUE(lone.Equals(Bytes({0x41, 0x0A, 0x27})));
    unsigned char onlyEscape[] = {0x27};
    CByteArray single(onlyEscape, 1);
    single.RevealNewLineCharsA();
    EXPECT_TRUE(single.Equals(Bytes({0x27})));
}

TEST(ByteArray, ReaderIsTheCounterpartOfAppend) {
    CByteArray a;
    a.AppendString("abc");
    a.AppendLong(7);
    a.Append(static_cast<unsigned char>(0x99));
    a.AppendString("");
    CByteArrayReader reader(&a);
    EXPECT_EQ(reader.GetString(), "abc");
    EXPECT_EQ(reader.GetLong(), 7u);
    EXPECT_FALSE(reader.IsEmpty());
    // GetBytes only points at the current position and does not advance, so the GetByte after it
    // returns the same 0x99.
    EXPECT_EQ(*reader.GetBytes(), 0x99);
    EXPECT_EQ(reader.GetByte(), 0x99);
    // An empty string still occupies its four length bytes, so the reader reaches the end only
    // after this call.
    EXPECT_EQ(reader.GetString(), "");
    EXPECT_TRUE(reader.IsEmpty());
    ExpectError(
        VELNA_ERR_PARAM_RANGE, [&] { reader.GetByte(); }, "byte past the end");
    ExpectError(
        VELNA_ERR_PARAM_RANGE, [&] { reader.GetLong(); }, "long past the end");
}

TEST(ByteArray, ReaderStopsAtTheEndOfAShortString) {
    CByteArray a;
    a.AppendLong(0xFFFFFFFF);  // claims far more bytes than follow
    a.Append(std::string("ab"));
    CByteArrayReader reader(&a);
    ExpectError(
        VELNA_ERR_PARAM_RANGE, [&] { reader.GetString(); }, "string past the end");
    // A string cut short uses up the rest of the input before the error, in contrast to the failed
    // GetLong below.
    EXPECT_TRUE(reader.IsEmpty());

    CByteArray three = Counting(3);
    CByteArrayReader shortLong(&three);
    ExpectError(
        VELNA_ERR_PARAM_RANGE, [&] { shortLong.GetLong(); }, "long on 3 bytes");
    EXPECT_EQ(shortLong.GetByte(), 1);  // the failed read consumed nothing
}

TEST(ByteArray, FailedAllocationSurfacesAtFirstUse) {
    // A length that does not fit the 32-bit size cannot be allocated; construction still succeeds.
    CByteArray failed(nullptr, 1UL << 33);
    // The const reference selects the const overload of GetBytes, which must report the failure
    // too. The low 32 bits of 1UL << 33 are zero, so a length merely truncated to 32 bits would
    // pass for an empty array.
    const CByteArray& constFailed = failed;
    // The failure also has to surface when the array is only the source of a copy, assignment,
    // comparison or reader.
    struct Case {
        const char* what;
        std::function<void()> call;
    } cases[] = {
        {"Size", [&] { failed.Size(); }},
        {"GetByte", [&] { failed.GetByte(0); }},
        {"GetBytes", [&] { failed.GetBytes(); }},
        {"const GetBytes", [&] { constFailed.GetBytes(); }},
        {"ToString", [&] { failed.ToString(); }},
        {"Append", [&] { failed.Append(static_cast<unsigned char>(1)); }},
        {"copy", [&] { CByteArray copy(failed); }},
        {"assign from",
         [&] {
             CByteArray target;
             target = failed;
         }},
        {"Equals other", [&] { CByteArray().Equals(failed); }},
        {"reader", [&] { CByteArrayReader(&failed).IsEmpty(); }},
    };
    for (const Case& c : cases)
        ExpectError(VELNA_ERR_MEMORY, c.call, c.what);

    failed.Replace(1, 2);  // these four do not check the flag
    failed.HideNewLineCharsA();
    failed.RevealNewLineCharsA();
    failed.ClearContents();
    ExpectError(
        VELNA_ERR_MEMORY, [&] { failed.Size(); }, "flag kept by ClearContents");

    failed = Counting(2);  // a successful assignment clears it
    EXPECT_TRUE(failed.Equals(Counting(2)));
}
