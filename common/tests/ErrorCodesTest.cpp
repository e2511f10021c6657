// Every error code against its published value.
#include "common/eidErrors.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

// Keeps the code as the signed type callers see and the expected value as unsigned, so that the
// table can show the hexadecimal form without a cast in each row.
struct CodeCase {
    const char* name;
    int32_t code;
    uint32_t value;
};

// The name is turned into text before any macro in it is expanded, so failures show the constant's
// name and not its number. Braces also refuse a narrowing conversion, so a constant that does not
// fit int32_t would not compile.
#define CODE(name, value) \
    { #name, name, value }
// All the tests below but the last walk this table, so a new code needs a row here to be covered
// by them.
const CodeCase kCodes[] = {
    CODE(VELNA_OK, 0x00000000u),
    CODE(VELNA_ERR_PARAM_BAD, 0xE1D00100u),
    CODE(VELNA_ERR_PARAM_RANGE, 0xE1D00101u),
    CODE(VELNA_ERR_BAD_PATH, 0xE1D00102u),
    CODE(VELNA_ERR_ALGO_BAD, 0xE1D00103u),
    CODE(VELNA_ERR_PIN_OPERATION, 0xE1D00104u),
    CODE(VELNA_ERR_PIN_FORMAT, 0xE1D00105u),
    CODE(VELNA_ERR_BAD_USAGE, 0xE1D00106u),
    CODE(VELNA_ERR_CARD, 0xE1D00200u),
    CODE(VELNA_ERR_NOT_AUTHENTICATED, 0xE1D00201u),
    CODE(VELNA_ERR_NOT_SUPPORTED, 0xE1D00202u),
    CODE(VELNA_ERR_PIN_BAD, 0xE1D00203u),
    CODE(VELNA_ERR_PIN_BLOCKED, 0xE1D00204u),
    CODE(VELNA_ERR_NO_CARD, 0xE1D00205u),
    CODE(VELNA_ERR_BAD_P1P2, 0xE1D00206u),
    CODE(VELNA_ERR_CMD_NOT_ALLOWED, 0xE1D00207u),
    CODE(VELNA_ERR_FILE_NOT_FOUND, 0xE1D00208u),
    CODE(VELNA_ERR_APPLET_VERSION_NOT_FOUND, 0xE1D00209u),
    CODE(VELNA_ERR_CARD_COMM, 0xE1D0020Au),
    CODE(VELNA_ERR_NO_READER, 0xE1D0020Bu),
    CODE(VELNA_ERR_PINPAD, 0xE1D0020Cu),
    CODE(VELNA_ERR_CANT_CONNECT, 0xE1D0020Du),
    CODE(VELNA_ERR_CARD_RESET, 0xE1D0020Eu),
    CODE(VELNA_ERR_CARD_SHARING, 0xE1D0020Fu),
    CODE(VELNA_ERR_NOT_TRANSACTED, 0xE1D00210u),
    CODE(VELNA_ERR_LIMIT, 0xE1D00211u),
    CODE(VELNA_ERR_CHECK, 0xE1D00212u),
    CODE(VELNA_ERR_UNKNOWN, 0xE1D00213u),
    CODE(VELNA_PINPAD_ERR, 0xE1D00214u),
    CODE(VELNA_CANT_LOAD_LIB, 0xE1D00215u),
    CODE(VELNA_ERR_MEMORY, 0xE1D00216u),
    CODE(VELNA_ERR_DELETE_CACHE, 0xE1D00217u),
    CODE(VELNA_CONF, 0xE1D00218u),
    CODE(VELNA_CACHE_TAMPERED, 0xE1D00219u),
    CODE(VELNA_ERR_PIN_CANCEL, 0xE1D0021Au),
    CODE(VELNA_ERR_TIMEOUT, 0xE1D0021Bu),
    CODE(VELNA_NEW_PINS_DIFFER, 0xE1D0021Cu),
    CODE(VELNA_WRONG_PIN_FORMAT, 0xE1D0021Du),
    CODE(VELNA_WRONG_ASN1_FORMAT, 0xE1D0021Eu),
    CODE(VELNA_XERCES_INIT_ERROR, 0xE1D0021Fu),
    CODE(VELNA_FILE_NOT_OPENED, 0xE1D00220u),
    CODE(VELNA_PERMISSION_DENIED, 0xE1D00221u),
    CODE(VELNA_INVALID_PATH, 0xE1D00222u),
    CODE(VELNA_TOO_MANY_OPENED_FILES, 0xE1D00223u),
    CODE(VELNA_ERR_LOGGER_APPLEAVING, 0xE1D00224u),
    CODE(VELNA_ERR_CARDTYPE_UNKNOWN, 0xE1D00225u),
    CODE(VELNA_ERR_RELEASE_NEEDED, 0xE1D00226u),
    CODE(VELNA_ERR_BAD_TRANSACTION, 0xE1D00227u),
    CODE(VELNA_ERR_CERT_NOCRL, 0xE1D00228u),
    CODE(VELNA_ERR_CERT_NOOCSP, 0xE1D00229u),
    CODE(VELNA_ERR_CERT_NOROOT, 0xE1D0022Au),
    CODE(VELNA_ERR_USER_MUST_ANSWER, 0xE1D0022Bu),
    CODE(VELNA_SOD_UNEXPECTED_VALUE, 0xE1D01C01u),
    CODE(VELNA_SOD_UNEXPECTED_ASN1_TAG, 0xE1D01C02u),
    CODE(VELNA_SOD_UNEXPECTED_ALGO_OID, 0xE1D01C03u),
    CODE(VELNA_SOD_ERR_HASH_NO_MATCH_ID, 0xE1D01C04u),
    CODE(VELNA_SOD_ERR_HASH_NO_MATCH_ADDRESS, 0xE1D01C05u),
    CODE(VELNA_SOD_ERR_HASH_NO_MATCH_PICTURE, 0xE1D01C06u),
    CODE(VELNA_SOD_ERR_HASH_NO_MATCH_PUBLIC_KEY, 0xE1D01C07u),
    CODE(VELNA_SOD_ERR_VERIFY_SOD_SIGN, 0xE1D01C08u),
    CODE(VELNA_SOD_ERR_SIGNER_NO_ISSUER, 0xE1D01C09u),
    CODE(VELNA_TLS_CONNECTION_ERROR, 0xE1D01D01u),
    CODE(VELNA_TLS_PROTOCOL_ERROR, 0xE1D01D02u),
    CODE(VELNA_TLS_CERTIFICATE_ERROR, 0xE1D01D03u),
    CODE(VELNA_TLS_UNKNOWN_ERROR, 0xE1D01D04u),
    CODE(VELNA_TLS_PROXY_UNSUPPORTED, 0xE1D01D05u),
    CODE(VELNA_TLS_PROXY_AUTH_FAILED, 0xE1D01D06u),
    CODE(VELNA_TLS_CONNECTION_TIMEOUT, 0xE1D01D07u),
    CODE(VELNA_TIMESTAMP_ERROR, 0xE1D01E01u),
    CODE(VELNA_PDF_INVALID_ERROR, 0xE1D01E05u),
    CODE(VELNA_PDF_UNSUPPORTED_ERROR, 0xE1D01E06u),
    CODE(VELNA_PDF_INVALID_PAGE_ERROR, 0xE1D01E07u),
    CODE(VELNA_PDF_SEAL_DOES_NOT_FIT, 0xE1D01E08u),
    CODE(VELNA_PDF_OUTPUT_REPLACES_INPUT, 0xE1D01E09u),
    CODE(VELNA_ERR_CVC_GENERIC_ERROR, 0xE1D01F01u),
    CODE(VELNA_ERR_CVC_PERMISSION_DENIED, 0xE1D01F02u),
    CODE(VELNA_ERR_CVC_PATH_NOT_FOUND, 0xE1D01F03u),
};
#undef CODE

}  // namespace
TEST(ErrorCodes, EveryCodeHasItsPublishedValue) {
    // The cast keeps the bits and changes only how they are read, so both sides are compared as
    // unsigned numbers.
    for (const CodeCase& c : kCodes)
        EXPECT_EQ(static_cast<uint32_t>(c.code), c.value) << c.name;
}

TEST(ErrorCodes, CodesAreSigned32BitValues) {
    static_assert(sizeof(VELNA_ERR_PARAM_BAD) == 4, "error codes are 32-bit");
    // 0xE1D00100 is 3788505344 unsigned; less 4294967296 that gives -506461952. The plain decimal
    // number shows that the constant itself is signed, which a comparison of bits could not.
    EXPECT_EQ(VELNA_ERR_PARAM_BAD, -506461952);
    for (const CodeCase& c : kCodes) {
        // VELNA_OK is the only code that is not negative, so a caller may test for an error with
        // "less than zero".
        if (c.code != VELNA_OK) {
            EXPECT_LT(c.code, 0) << c.name;
        }
    }
}

// Compares each row with each other one. Rows are told apart by address, not by content, so a row
// entered twice fails as well.
TEST(ErrorCodes, CodesAreDistinct) {
    for (const CodeCase& a : kCodes) {
        for (const CodeCase& b : kCodes) {
            if (&a != &b) {
                EXPECT_NE(a.code, b.code) << a.name << " and " << b.name;
            }
        }
    }
}

// A caller may hold a code in any integer type: the signed 32-bit value, its bits as an unsigned or
// a wider positive value (a code read as a hexadecimal number), or a long as the SDK's GetError gives
// it. The security object's test answers the same for each of them.
TEST(ErrorCodes, SecurityObjectErrorsAreKnownInEveryIntegerType) {
    // The cases sit on both edges of the range, 0xE1D01C01 to 0xE1D01C09, and one step outside
    // each. The last two, 0xFFFFFFFF and 0x80000000 as bits, lie far above and far below it, so a
    // test with only one bound would fail.
    const struct {
        const char* name;
        int32_t code;
        bool sod;
    } cases[] = {
        {"the first", VELNA_SOD_UNEXPECTED_VALUE, true},
        {"one inside", VELNA_SOD_ERR_HASH_NO_MATCH_ADDRESS, true},
        {"the last", VELNA_SOD_ERR_SIGNER_NO_ISSUER, true},
        {"the one before the first", VELNA_ERROR_CODE(0xE1D01C00u), false},
        {"the one after the last", VELNA_ERROR_CODE(0xE1D01C0Au), false},
        {"the next group's first", VELNA_TLS_CONNECTION_ERROR, false},
        {"a card error", VELNA_ERR_CARD, false},
        {"no error", VELNA_OK, false},
        {"every bit set", -1, false},
        {"the lowest value", INT32_MIN, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The first code, 0xE1D01C01, is -506455039 as int32_t and 3788512257 as uint32_t. Both
        // have to get the same answer.
        const uint32_t bits = static_cast<uint32_t>(c.code);
        EXPECT_EQ(VELNA_IS_SOD_ERROR(c.code), c.sod) << "int32_t";
        EXPECT_EQ(VELNA_IS_SOD_ERROR(bits), c.sod) << "uint32_t";
        // Widening the signed value keeps it negative, whatever the size of long.
        EXPECT_EQ(VELNA_IS_SOD_ERROR(static_cast<long>(c.code)), c.sod) << "long";
        // Going through the unsigned bits first gives 3788512257 in 64 bits, not the negative
        // number that a direct conversion of c.code would give.
        EXPECT_EQ(VELNA_IS_SOD_ERROR(static_cast<int64_t>(bits)), c.sod) << "positive int64_t";
        EXPECT_EQ(VELNA_IS_SOD_ERROR(static_cast<uint64_t>(bits)), c.sod) << "uint64_t";
    }
    // The argument is evaluated once.
    int32_t code = VELNA_SOD_LAST;
    // The range has two ends to compare with; if the argument were written out once for each, code
    // would be raised twice and end at VELNA_SOD_LAST + 2.
    EXPECT_TRUE(VELNA_IS_SOD_ERROR(code++));
    EXPECT_EQ(code, VELNA_SOD_LAST + 1);
}
