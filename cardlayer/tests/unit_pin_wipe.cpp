// The card layer's copies of PIN-carrying commands: overwritten when a follow-up command takes their
// place and when they go, the caller's own array untouched.
#include "cardlayer/PinWipe.h"

#include <gtest/gtest.h>

using namespace Velna;

namespace {

// VERIFY with an 8-byte PIN block "1234" + padding.
const CByteArray kVerify("002000810831323334FFFFFFFF", true);
// What follows it on the card layer's copy: GET RESPONSE, or the same command with another length.
const CByteArray kGetResponse("00C0000010", true);

TEST(WipedCommand, AFollowUpCommandLeavesNoPinBytesInTheReusedBuffer) {
    CByteArray caller(kVerify);
    {
        CWipedCommand copy(caller);
        const unsigned char* buffer = copy.Get().GetBytes();
        copy.Set(kGetResponse);
        // The shorter command went into the same buffer: what lay behind it is overwritten.
        ASSERT_EQ(buffer, copy.Get().GetBytes());
        EXPECT_TRUE(copy.Get().Equals(kGetResponse));
        for (unsigned long i = kGetResponse.Size(); i < kVerify.Size(); i++)
            EXPECT_EQ(buffer[i], 0) << "byte " << i;

        copy.Get().Chop(copy.Get().Size());
        copy.Set(kVerify);
        EXPECT_TRUE(copy.Get().Equals(kVerify));
    }
    EXPECT_TRUE(caller.Equals(kVerify)) << "the caller's command is the caller's";
}

TEST(WipedCommand, WipeSecretZeroesAndEmpties) {
    CByteArray pin("31323334", true);
    ZeroBytes(pin);
    EXPECT_TRUE(pin.Equals(CByteArray("00000000", true)));
    WipeSecret(pin);
    EXPECT_EQ(pin.Size(), 0UL);
}

}  // namespace
