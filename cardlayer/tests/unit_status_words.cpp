// The two mapping tables: card status words and PC/SC codes to error codes.
#include "cardlayer/PCSC.h"

#include <gtest/gtest.h>

using namespace Velna;

// The last five rows have no error code of their own and fall to the general card error. 63C2 is
// among them: the tries left in its last digit are lost here, so a PIN command must take them from
// the status word itself.
TEST(StatusWordMap, EveryStatusWordOfTheTable) {
    const struct {
        unsigned long sw;
        tErrorCode code;
    } cases[] = {
        {0x9000, VELNA_OK},
        {0x6400, VELNA_ERR_TIMEOUT},
        {0x6401, VELNA_ERR_PIN_CANCEL},
        {0x6402, VELNA_NEW_PINS_DIFFER},
        {0x6403, VELNA_WRONG_PIN_FORMAT},
        {0x6982, VELNA_ERR_NOT_AUTHENTICATED},
        {0x6985, VELNA_ERR_CMD_NOT_ALLOWED},
        {0x6986, VELNA_ERR_CMD_NOT_ALLOWED},
        {0x6A82, VELNA_ERR_FILE_NOT_FOUND},
        {0x6A86, VELNA_ERR_BAD_P1P2},
        {0x6B00, VELNA_ERR_BAD_P1P2},
        {0x6B80, VELNA_PINPAD_ERR},
        {0x6A83, VELNA_ERR_CARD},
        {0x63C2, VELNA_ERR_CARD},
        {0x6983, VELNA_ERR_CARD},
        {0x0000, VELNA_ERR_CARD},
        {0xFFFF, VELNA_ERR_CARD},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CPCSC::SW12ToErr(c.sw), c.code) << std::hex << c.sw;
}

// Unlisted codes give the general card error, and so does 0, the PC/SC code for success. Unlike
// the status word table, this one has no OK result, so callers must check for success first.
TEST(StatusWordMap, EveryPcscCodeOfTheTable) {
    const struct {
        uint32_t pcsc;
        tErrorCode code;
    } cases[] = {
        {0x80100004, VELNA_ERR_PARAM_BAD},      {0x80100008, VELNA_ERR_PARAM_RANGE},
        {0x8010000B, VELNA_ERR_CARD_SHARING},   {0x8010000F, VELNA_ERR_CARD_COMM},
        {0x80100013, VELNA_ERR_CARD_COMM},      {0x8010002F, VELNA_ERR_CARD_COMM},
        {0x80100016, VELNA_ERR_NOT_TRANSACTED}, {0x8010001D, VELNA_ERR_NO_READER},
        {0x8010001E, VELNA_ERR_NO_READER},      {0x80100027, VELNA_ERR_CMD_NOT_ALLOWED},
        {0x80100065, VELNA_ERR_CANT_CONNECT},   {0x80100066, VELNA_ERR_CANT_CONNECT},
        {0x80100067, VELNA_ERR_CANT_CONNECT},   {0x80100068, VELNA_ERR_CARD_RESET},
        {0x80100069, VELNA_ERR_NO_CARD},        {0x8010000C, VELNA_ERR_NO_CARD},  // card gone mid-command
        {0x80100009, VELNA_ERR_NO_READER},                                        // unknown reader
        {0x8010000A, VELNA_ERR_CARD},           {0x00000000, VELNA_ERR_CARD},
    };
    for (const auto& c : cases) {
        // pcsc-lite's LONG is 64-bit here: its codes arrive both zero- and sign-extended.
        EXPECT_EQ(CPCSC::PcscToErr(static_cast<long>(c.pcsc)), c.code) << std::hex << c.pcsc;
        // As a negative 32-bit number 0x80100069 widens to 0xFFFFFFFF80100069, which must still
        // give VELNA_ERR_NO_CARD.
        EXPECT_EQ(CPCSC::PcscToErr(static_cast<long>(static_cast<int32_t>(c.pcsc))), c.code) << std::hex << c.pcsc;
    }
}

// 0x80100013 and 0x8010002F both map to VELNA_ERR_CARD_COMM above, but only the second counts as
// lost communication. The question must therefore be asked of the PC/SC code, before it is mapped.
TEST(StatusWordMap, LostCommunicationCodes) {
    EXPECT_TRUE(CPCSC::IsLostCommunication(0x8010002F));
    EXPECT_TRUE(CPCSC::IsLostCommunication(0x80100016));
    EXPECT_FALSE(CPCSC::IsLostCommunication(0x80100013));
    EXPECT_FALSE(CPCSC::IsLostCommunication(0x80100069));
    EXPECT_FALSE(CPCSC::IsLostCommunication(0));
}
