/*
 * Tests the string helpers with tables of inputs and expected results: conversion between UTF-8
 * and wide strings, prefix tests, replacement, hex output and escaping for the log. The
 * conversions put U+FFFD in place of what they cannot convert, so only valid text survives a round
 * trip. Source literals are split after some hex escapes because a following letter such as "b"
 * would otherwise be read as another hex digit.
 */
#include "common/Util.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

using namespace Velna;

// A sequence that starts correctly but is cut short gives one U+FFFD, so E2 82 before "x" becomes
// a single mark. Where the bytes can never form a valid character, each byte gets its own: ED A0
// 80 gives three.
TEST(Util, WidenDecodesUtf8) {
    struct Case {
        std::string utf8;
        std::wstring wide;
    } cases[] = {
        {"", L""},
        {"abc", L"abc"},
        {"\xC3\xA9", L"\u00E9"},
        {"\xE2\x82\xAC", L"\u20AC"},
        {"\xF0\x9F\x98\x80", L"\U0001F600"},
        {"a\xFF"
         "b",
         L"a\uFFFD"
         "b"},                // invalid byte
        {"\xC3", L"\uFFFD"},  // truncated at the end
        {"\xE2\x82"
         "x",
         L"\uFFFD"
         "x"},                                              // truncated, next character kept
        {"\xC0\xAF", L"\uFFFD\uFFFD"},                      // overlong
        {"\xED\xA0\x80", L"\uFFFD\uFFFD\uFFFD"},            // surrogate
        {"\xF4\x90\x80\x80", L"\uFFFD\uFFFD\uFFFD\uFFFD"},  // beyond U+10FFFF
        {"\x80"
         "a",
         L"\uFFFD"
         "a"},                              // lone continuation byte
        {std::string("ab\0cd", 5), L"ab"},  // ends at the first zero
    };
    for (const Case& c : cases)
        EXPECT_EQ(utilStringWiden(c.utf8), c.wide) << c.utf8;
}

TEST(Util, NarrowEncodesUtf8AndInvertsWiden) {
    EXPECT_EQ(utilStringNarrow(L"\u00E9t\u00E9"), "\xC3\xA9t\xC3\xA9");
    EXPECT_EQ(utilStringNarrow(L""), "");
    // Built from numbers because a literal cannot name a lone surrogate or a value above U+10FFFF.
    // Each becomes EF BF BD, the UTF-8 form of U+FFFD.
    std::wstring invalid = {static_cast<wchar_t>(0xD800), L'a', static_cast<wchar_t>(0x110000)};
    EXPECT_EQ(utilStringNarrow(invalid),
              "\xEF\xBF\xBD"
              "a\xEF\xBF\xBD");
    for (const char* text : {"plain", "/home/jos\xC3\xA9/.config", "\xE2\x82\xAC 5", "\xF0\x9F\x98\x80"})
        EXPECT_EQ(utilStringNarrow(utilStringWiden(text)), text);
}

TEST(Util, PrefixTests) {
    struct Case {
        const char* text;
        const char* prefix;
        bool startsWith;
        // The rule works in one direction: a text character matches if it equals the prefix
        // character or lies 32 below it. "A" (65) matches "a" (97), but "a" does not match "A", so
        // the prefix has to be given in lower case.
        bool startsWithCI;
    } cases[] = {
        {"ABCD", "ab", false, true}, {"abc", "AB", false, false}, {"abc", "ab", true, true},
        {"ab", "abc", false, false}, {"", "", true, true},        {"abc", "", true, true},
        {"", "a", false, false},     {"a[", "a{", false, true},  // the rule is 32 below, letters or not
    };
    for (const Case& c : cases) {
        EXPECT_EQ(StartsWith(c.text, c.prefix), c.startsWith) << c.text << " / " << c.prefix;
        EXPECT_EQ(StartsWith(std::string(c.text), c.prefix), c.startsWith) << c.text << " / " << c.prefix;
        // Copying character by character is enough to widen these strings, as they are all ASCII.
        const std::wstring wideText(c.text, c.text + std::strlen(c.text));
        const std::wstring widePrefix(c.prefix, c.prefix + std::strlen(c.prefix));
        EXPECT_EQ(StartsWith(wideText, widePrefix), c.startsWith) << c.text << " / " << c.prefix;
        EXPECT_EQ(StartsWithCI(c.text, c.prefix), c.startsWithCI) << c.text << " / " << c.prefix;
    }
}

TEST(Util, Replace) {
    struct Case {
        std::string text, from, to, expected;
    } cases[] = {
        {"a&b", "&", "&amp;", "a&amp;b"},
        {"aaa", "a", "aa", "aaaaaa"},
        {"abcabc", "bc", "", "aa"},
        {"abc", "x", "y", "abc"},
        {"abc", "", "y", "abc"},  // an empty search text changes nothing
        {"", "a", "b", ""},
    };
    // The case is copied because replace changes its first argument in place. Inserted text is not
    // searched again: "aaa" with "a" replaced by "aa" gives six letters and ends.
    for (Case c : cases) {
        replace(c.text, c.from, c.to);
        EXPECT_EQ(c.text, c.expected);
    }
}

TEST(Util, Bin2AsciiHex) {
    const unsigned char bytes[] = {0x00, 0xAB, 0x7F};
    // The result is an array that the caller has to free with delete[], which the unique_ptr does.
    // For a length of 0 or null data it is an empty string, not a null pointer.
    std::unique_ptr<char[]> hex(bin2AsciiHex(bytes, 2));
    EXPECT_STREQ(hex.get(), "00AB");
    hex.reset(bin2AsciiHex(bytes, 0));
    EXPECT_STREQ(hex.get(), "");
    hex.reset(bin2AsciiHex(nullptr, 5));
    EXPECT_STREQ(hex.get(), "");
}

// A log line carries outside text as one line that reads as written: controls, bytes of no UTF-8
// sequence, the line and paragraph separators and the characters that turn the direction of the
// text after them are escaped byte by byte; printable characters beyond ASCII stay as they are.
TEST(Util, EscapedForLogKeepsALineOneLineAsWritten) {
    // A backslash is doubled so that an escape written by the function differs from the same
    // characters in the text. The last case holds U+2027 and U+2065, the direct neighbours below
    // the escaped ranges that start at U+2028 and U+2066, and both must stay as they are.
    const struct {
        std::string text;
        std::string logged;
    } cases[] = {
        {"plain text", "plain text"},
        {"back\\slash", "back\\\\slash"},
        {"line\nbreak\r", "line\\x0Abreak\\x0D"},
        {std::string("nul\0", 4), "nul\\x00"},
        {"C1 \xC2\x85 next line", "C1 \\xC2\\x85 next line"},
        {"bad \xFF byte", "bad \\xFF byte"},
        {"Ara\xC3\xBAjo \xE2\x82\xAC", "Ara\xC3\xBAjo \xE2\x82\xAC"},
        {"line\xE2\x80\xA8separator", "line\\xE2\\x80\\xA8separator"},
        {"paragraph\xE2\x80\xA9separator", "paragraph\\xE2\\x80\\xA9separator"},
        {"x\xE2\x80\xAA\xE2\x80\xAB\xE2\x80\xAC\xE2\x80\xAD\xE2\x80\xAEy",
         "x\\xE2\\x80\\xAA\\xE2\\x80\\xAB\\xE2\\x80\\xAC\\xE2\\x80\\xAD\\xE2\\x80\\xAEy"},
        {"x\xE2\x81\xA6\xE2\x81\xA7\xE2\x81\xA8\xE2\x81\xA9y",
         "x\\xE2\\x81\\xA6\\xE2\\x81\\xA7\\xE2\\x81\\xA8\\xE2\\x81\\xA9y"},
        {"marks \xE2\x80\x8E\xE2\x80\x8F\xD8\x9C", "marks \\xE2\\x80\\x8E\\xE2\\x80\\x8F\\xD8\\x9C"},
        {"next to them \xE2\x80\xA7\xE2\x81\xA5", "next to them \xE2\x80\xA7\xE2\x81\xA5"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Velna::EscapedForLog(c.text), c.logged) << c.logged;
}
