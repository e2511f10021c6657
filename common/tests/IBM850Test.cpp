/*
 * Compares IBM850_toUtf8 with the system's iconv, one byte at a time. For 0x80 to 0xFF the
 * expected text comes from the exception table if the byte is there, otherwise from iconv. Bytes
 * below 0x80 must come back unchanged.
 */
#include "common/Util.h"

#include <gtest/gtest.h>

#include <iconv.h>

#include <map>
#include <memory>
#include <string>

using namespace Velna;

namespace {

// The characters that the middleware deliberately writes differently from the code page.
const std::map<unsigned char, std::string> kExceptions = {
    {0xB0, "\xC2\xA6"}, {0xB1, "\xC2\xA6"}, {0xB2, "\xC2\xA6"}, {0xB3, "\xC2\xA6"},
    {0xB4, "\xC2\xA6"}, {0xB9, "\xC2\xA6"}, {0xBA, "\xC2\xA6"}, {0xCC, "\xC2\xA6"},
    {0xDB, "\xC2\xA6"}, {0xFE, "\xC2\xA6"}, {0xBB, "+"},        {0xBC, "+"},
    {0xBF, "+"},        {0xC0, "+"},        {0xC3, "+"},        {0xC5, "+"},
    {0xC8, "+"},        {0xC9, "+"},        {0xCE, "+"},        {0xD9, "+"},
    {0xDA, "+"},        {0xC1, "-"},        {0xC2, "-"},        {0xC4, "-"},
    {0xCA, "-"},        {0xCB, "-"},        {0xCD, "-"},        {0xD5, "i"},
    {0xDC, "_"},        {0xDF, "\xC2\xAF"}, {0xF2, "="},        {0xFF, std::string(1, '\0')},
};

// The unique_ptr holds a heap copy of the handle, so the descriptor is closed first and the copy
// freed after it.
struct IconvClose {
    void operator()(iconv_t* cd) const {
        iconv_close(*cd);
        delete cd;
    }
};

// Errors come back as text in parentheses, so the comparison in the test fails and shows the
// cause.
std::string SystemCp850ToUtf8(unsigned char byte) {
    std::unique_ptr<iconv_t, IconvClose> cd(new iconv_t(iconv_open("UTF-8", "CP850")));
    if (*cd == reinterpret_cast<iconv_t>(-1))
        return "(no CP850 in iconv)";
    char in[1] = {static_cast<char>(byte)};
    char out[8];
    char* inPtr = in;
    char* outPtr = out;
    size_t inLeft = 1, outLeft = sizeof out;
    if (iconv(*cd, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<size_t>(-1))
        return "(iconv failed)";
    // iconv moves outPtr past the bytes it wrote, so no terminator is needed.
    return std::string(out, outPtr);
}

}  // namespace

TEST(IBM850, MatchesTheSystemCodePageOutsideTheExceptions) {
    // A map silently drops a repeated key; the count reveals an entry lost that way.
    ASSERT_EQ(kExceptions.size(), 32u);
    // The counter is wider than a byte: an unsigned char would wrap from 0xFF to 0 and the loop
    // would not end.
    for (unsigned value = 0x80; value <= 0xFF; value++) {
        unsigned char byte = static_cast<unsigned char>(value);
        auto exception = kExceptions.find(byte);
        std::string expected = exception != kExceptions.end() ? exception->second : SystemCp850ToUtf8(byte);
        EXPECT_EQ(IBM850_toUtf8(std::string(1, static_cast<char>(byte))), expected) << std::hex << value;
    }
}

TEST(IBM850, AsciiIsCopied) {
    std::string ascii;
    for (int c = 1; c < 0x80; c++)
        ascii += static_cast<char>(c);
    EXPECT_EQ(IBM850_toUtf8(ascii), ascii);
    EXPECT_EQ(IBM850_toUtf8("\x82"), "\xC3\xA9");
    EXPECT_EQ(IBM850_toUtf8("\xC4"), "-");
    EXPECT_EQ(IBM850_toUtf8("\x41\x9C"), "\x41\xC2\xA3");
    EXPECT_EQ(IBM850_toUtf8(""), "");
}
