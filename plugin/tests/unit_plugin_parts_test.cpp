// The plug-in's parts that need no card: the certificate cut, Base64 and the readers of the
// services' answers with their limits.
#include "CertificateCut.h"
#include "Codec.h"
#include "Json.h"
#include "ServiceAnswers.h"

#include "eidErrors.h"
#include "eidlib.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

using namespace jurn_plugin;

namespace {

using Bytes = std::vector<unsigned char>;

// Adds content and padding as one run of 0xAB bytes, so only the header says where the content
// ends. {0x30, 0x05} with 5 and 40 gives 47 bytes, of which the first 7 are the SEQUENCE.
Bytes WithContent(Bytes header, size_t content, size_t padding) {
    header.resize(header.size() + content + padding, 0xAB);
    return header;
}

// Gives an empty text when the file cannot be opened; the size check in the test that uses it
// catches that.
std::string FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A first length byte below 0x80 is the length itself; above 0x80 its low bits say how many length
// bytes follow. 30 82 01 02 thus means 0x102 content bytes after a header of 4, 262 in all. A
// length written in more bytes than needed is accepted, an indefinite one (0x80) is not.
TEST(CertificateCut, OuterLengthInEveryForm) {
    struct {
        const char* name;
        Bytes bytes;
        bool fits;
        // Header and content together, without the padding. Not compared when fits is false.
        size_t length;
    } cases[] = {
        {"short form", WithContent({0x30, 0x05}, 5, 40), true, 7},
        {"one length byte", WithContent({0x30, 0x81, 0x90}, 0x90, 3), true, 3 + 0x90},
        {"two length bytes", WithContent({0x30, 0x82, 0x01, 0x02}, 0x102, 100), true, 4 + 0x102},
        {"two length bytes, nothing after", WithContent({0x30, 0x82, 0x01, 0x02}, 0x102, 0), true, 4 + 0x102},
        {"three length bytes", WithContent({0x30, 0x83, 0x01, 0x00, 0x00}, 0x10000, 1), true, 5 + 0x10000},
        {"two length bytes for a short length", WithContent({0x30, 0x82, 0x00, 0x10}, 0x10, 2), true, 4 + 0x10},
        {"content runs past the bytes", WithContent({0x30, 0x82, 0x01, 0x02}, 0x101, 0), false, 0},
        {"length bytes run past the bytes", {0x30, 0x82, 0x01}, false, 0},
        {"indefinite length", WithContent({0x30, 0x80}, 4, 2), false, 0},
        {"five length bytes", WithContent({0x30, 0x85, 0, 0, 0, 0, 1}, 1, 0), false, 0},
        {"not a SEQUENCE", WithContent({0x31, 0x03}, 3, 0), false, 0},
        {"one byte", {0x30}, false, 0},
        {"nothing", {}, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        size_t length = 0;
        EXPECT_EQ(DerSequenceLength(c.bytes.data(), c.bytes.size(), length), c.fits);
        if (c.fits) {
            EXPECT_EQ(length, c.length);
        }
    }
}

TEST(CertificateCut, CardFileWithPaddingGivesTheCertificate) {
    const std::string der = FileBytes(std::string(JURN_CARDSIM_IMAGES_DIR) + "/pki/citizen-ca.der");
    // Also stops the test when the file is missing, as the text is then empty.
    ASSERT_GT(der.size(), 256U) << "a length in two bytes";
    // Zeros after the certificate stand for the unused rest of a card file. The length must come
    // from the header alone and leave them out.
    const std::string file = der + std::string(300, '\0');
    size_t length = 0;
    ASSERT_TRUE(DerSequenceLength(reinterpret_cast<const unsigned char*>(file.data()), file.size(), length));
    EXPECT_EQ(length, der.size());
}

TEST(CertificateCut, LengthThatDoesNotFitIsACardError) {
    // The header announces 3 bytes, so the certificate is 4 + 3 = 7 of these 12 bytes, and only
    // those 7 may reach the Base64 text.
    const Bytes fits = WithContent({0x30, 0x82, 0x00, 0x03}, 3, 5);
    EXPECT_EQ(CertificateText(fits.data(), fits.size()), Base64Encode(fits.data(), 7));
    // One byte short: the header announces 0x100 bytes and only 0xFF follow.
    const Bytes cut = WithContent({0x30, 0x82, 0x01, 0x00}, 0xFF, 0);
    // Caught by hand because the error code has to be compared too, not just the type of the
    // exception.
    try {
        CertificateText(cut.data(), cut.size());
        ADD_FAILURE() << "no error";
    } catch (Velna::QUARN_Exception& e) {
        EXPECT_EQ(e.GetError(), VELNA_ERR_CARD);
    }
}

// Decoding is strict: missing padding, a '=' before the end, spaces, a line break and foreign
// characters are all refused. The empty text is valid and gives no bytes, so only the optional
// tells it from a failure.
TEST(Codec, Base64) {
    EXPECT_EQ(Base64Encode(reinterpret_cast<const unsigned char*>("Ma"), 2), "TWE=");
    struct {
        const char* text;
        bool valid;
        std::string bytes;
    } cases[] = {
        {"TWFu", true, "Man"}, {"TWE=", true, "Ma"}, {"TQ==", true, "M"},   {"", true, ""},      {"TWE", false, ""},
        {"TW=E", false, ""},   {"T WE", false, ""},  {"TWE=\n", false, ""}, {"TW!=", false, ""}, {"====", false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const std::optional<std::string> bytes = Base64Decode(c.text);
        EXPECT_EQ(bytes.has_value(), c.valid);
        if (c.valid && bytes) {
            EXPECT_EQ(*bytes, c.bytes);
        }
    }
    // The hash comes as its 32 raw bytes, not as 64 hex digits.
    EXPECT_EQ(Sha256("abc").size(), 32U);
}

// A member of the wrong type leaves its optional unset and does not spoil the others. Names are
// compared with their case, so "Status" does not replace "status". White space round the one JSON
// value is allowed, other text after it is not.
TEST(Answers, ActivationMembersThatAreNoStringsStayAbsent) {
    const CertificateActivationResponse answer =
        ReadActivationAnswer("{\"status\":\"PENDING\",\"challenge\":7,\"uuid\":null,\"Status\":\"OK\"}");
    EXPECT_EQ(answer.status, "PENDING");
    EXPECT_FALSE(answer.challenge);
    EXPECT_FALSE(answer.uuid);
    EXPECT_FALSE(ReadActivationAnswer("[\"status\",\"OK\"]").status);
    EXPECT_FALSE(ReadValidateAnswer("{\"status\":\"OK\"} trailing").status) << "one JSON value only";
    EXPECT_EQ(ReadValidateAnswer(" {\"status\":\"OK\"}\r\n").status, "OK");
}

// The fraction is cut towards zero, not rounded: -3.9 gives "-3", and -0.5 gives "0" without a
// sign. 2147483648 is one more than a signed 32-bit integer holds, and 1e20 is beyond 64 bits, so
// neither may pass through such a type.
TEST(Answers, AttributeNumbersAsIntegerText) {
    struct {
        const char* number;
        const char* text;
    } cases[] = {{"42.7", "42"},
                 {"-3.9", "-3"},
                 {"-0.5", "0"},
                 {"0", "0"},
                 {"1e20", "100000000000000000000"},
                 {"2147483648", "2147483648"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number);
        const CardHolderHOXANServiceResponse answer =
            ReadAttributesAnswer(std::string("{\"Entries\":{\"Entry\":{\"n\":") + c.number + "}}}");
        ASSERT_TRUE(answer.usable);
        EXPECT_EQ(answer.attributes.at("n"), c.text);
    }
}

// A JSON text may hold U+0000: it stays in the value (which would otherwise end there and read as
// another, shorter value), in a member's name too.
TEST(Answers, EscapedNulsStayInTheirTexts) {
    using namespace std::string_literals;
    // The doubled backslashes put JSON escapes into the answer, not raw NULs. "Barra" holds an
    // escaped backslash followed by plain "u0000", which must stay text. In "Outro" the escape
    // takes exactly four hex digits, so the 1 after it is a character of its own.
    const CardHolderHOXANServiceResponse answer = ReadAttributesAnswer(
        "{\"Entries\":{\"Entry\":{\"Nome\":\"Ana\\u0000Rui\",\"N\\u0000o\":\"x\",\"Fim\":\"\\u0000\","
        "\"Barra\":\"a\\\\u0000\",\"Outro\":\"\\u00001\\u0041\"}}}");
    ASSERT_TRUE(answer.usable);
    // The s suffix keeps what follows a NUL. "\0"s and "1A" are joined from two literals because
    // "\01" in one would be read as a single octal escape.
    const std::map<std::string, std::string> expected = {
        {"Nome", "Ana\0Rui"s}, {"N\0o"s, "x"}, {"Fim", "\0"s}, {"Barra", "a\\u0000"}, {"Outro", "\0"s + "1A"}};
    EXPECT_EQ(answer.attributes, expected);

    EXPECT_EQ(ReadValidateAnswer("{\"status\":\"OK\\u0000 not quite\"}").status, "OK\0 not quite"s)
        << "a status that only starts with OK";
    EXPECT_EQ(ReadActivationAnswer("{\"status\":\"OK\",\"uuid\":\"u\\u0000\"}").uuid, "u\0"s);
    EXPECT_EQ(ReadAccessToken("{\"access_token\":\"abc\\u0000def\"}"), "") << "no NUL in a header line";

    // Beside an escaped NUL, the answer's own UTF-8 stays as it is; a byte that no UTF-8 text holds
    // makes it no text, never a NUL nor a value.
    const std::string entry = "{\"Entries\":{\"Entry\":{\"n\":\"\\u0000";
    const CardHolderHOXANServiceResponse accented = ReadAttributesAnswer(entry + "\xC3\xBF\"}}}");
    ASSERT_TRUE(accented.usable);
    EXPECT_EQ(accented.attributes.at("n"), "\0\xC3\xBF"s);
    // None of these values occurs in UTF-8: C0 and C1 could only begin overlong forms, and F5 and
    // above would lie past U+10FFFF.
    for (int byte : {0xC0, 0xC1, 0xF5, 0xF6, 0xF7, 0xF8, 0xF9, 0xFA, 0xFB, 0xFC, 0xFD, 0xFE, 0xFF}) {
        SCOPED_TRACE(byte);
        EXPECT_FALSE(ReadAttributesAnswer(entry + static_cast<char>(byte) + "\"}}}").usable);
    }
}

TEST(Answers, SizeAndDepthLimits) {
    const std::string entry = "{\"Entries\":{\"Entry\":{\"n\":\"";
    const std::string tail = "\"}}}";
    // Fills the answer to exactly MAX_ANSWER_BYTES with its frame counted, so the single extra "x"
    // below is the first byte too many.
    const std::string fits(MAX_ANSWER_BYTES - entry.size() - tail.size(), 'x');
    EXPECT_TRUE(ReadAttributesAnswer(entry + fits + tail).usable) << "exactly 1 MiB";
    EXPECT_FALSE(ReadAttributesAnswer(entry + fits + "x" + tail).usable);

    // The outer object is a level itself, so depth - 1 arrays make up the rest: nested(5) is one
    // object round four arrays.
    const auto nested = [](int depth) {
        return "{\"Entries\":{\"Entry\":{\"n\":\"v\"}},\"deep\":" + std::string(depth - 1, '[') +
               std::string(depth - 1, ']') + "}";
    };
    EXPECT_TRUE(ReadAttributesAnswer(nested(MAX_ANSWER_DEPTH)).usable);
    EXPECT_FALSE(ReadAttributesAnswer(nested(MAX_ANSWER_DEPTH + 1)).usable);
    // The string also holds an escaped quote. A depth count that took it for the string's end
    // would go on to count the brackets after it.
    EXPECT_TRUE(ReadAttributesAnswer("{\"Entries\":{\"Entry\":{\"n\":\"[[[[[[[[[[[[[[[[[[[[[[[[\\\"[[\"}}}").usable)
        << "brackets inside strings do not count";
    // 5001 levels must come back as an empty token and not use up the stack.
    EXPECT_FALSE(ReadAccessToken("[" + std::string(5000, '[') + std::string(5001, ']')).size());
}

// An empty text is the one sign of failure, whether the body is no JSON, the member is missing or
// its value cannot be used.
TEST(Answers, AccessToken) {
    EXPECT_EQ(ReadAccessToken("{\"access_token\":\"abc\",\"token_type\":\"Bearer\"}"), "abc");
    for (const char* body : {"{\"access_token\":1}", "{\"Access_token\":\"abc\"}", "", "abc", "{\"access_token\":null}",
                             "{\"access_token\":\"abc\\r\\nX-Injected: 1\"}", "{\"access_token\":\"a b\"}",
                             "{\"access_token\":\"ab\\u00e9\"}"}) {
        SCOPED_TRACE(body);
        EXPECT_EQ(ReadAccessToken(body), "");
    }
}

}  // namespace
