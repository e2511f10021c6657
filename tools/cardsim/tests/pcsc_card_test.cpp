// The ISO card engine through the real pcscd: selection, reading and writing with access
// conditions, PINs, the security state's lifetime, T=0 and T=1, and injected faults.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "engine/card_image.h"
#include "tests/pcsc_client.h"

namespace cardsim::test {
namespace {

struct Step {
    const char* command;
    const char* answer;  // hexadecimal; "*XXXX" accepts any data before status word XXXX
};

void run(CardConnection& card, const std::vector<Step>& steps) {
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const Step& s = steps[i];
        const std::string got = toHex(card.transmit(s.command));
        const std::string want = s.answer;
        if (want.front() == '*')
            EXPECT_EQ(got.substr(got.size() - 4), want.substr(1))
                << "step " << i << ": " << s.command << " answered " << got;
        else
            EXPECT_EQ(got, want) << "step " << i << ": " << s.command;
    }
}

// The test card with an ATR that offers T=1 besides T=0.
std::string dualProtocolCard() {
    CardImage image = CardImage::load(cardPath("iso-test-card.json"));
    image.atr = fromHex("3B8A80014A55524E2D49534F2D316C");
    image.protocols = {Protocol::T0, Protocol::T1};
    const auto path = std::filesystem::temp_directory_path() / ("cardsim-dual-" + std::to_string(::getpid()) + ".json");
    std::ofstream(path) << image.toJson();
    return path.string();
}

class Card : public BenchTest {
protected:
    void TearDown() override {
        if (!dual_.empty())
            std::filesystem::remove(dual_);
    }
    std::string insertDual(std::size_t index) {
        dual_ = dualProtocolCard();
        return insert(index, dual_);
    }
    std::string dual_;
};

TEST_F(Card, AnswersWithItsAtrOverT0) {
    CardConnection card(context(), insert(0, "iso-test-card.json"));
    EXPECT_EQ(card.atr(), fromHex("3B0A4A55524E2D49534F2D30"));
    EXPECT_EQ(card.protocol(), static_cast<DWORD>(SCARD_PROTOCOL_T0));
    SCARDHANDLE handle = 0;
    DWORD protocol = 0;
    EXPECT_EQ(
        SCardConnect(context().get(), pcscName(0).c_str(), SCARD_SHARE_SHARED, SCARD_PROTOCOL_T1, &handle, &protocol),
        SCARD_E_PROTO_MISMATCH);
}

TEST_F(Card, SelectsAndReadsUnderT0) {
    CardConnection card(context(), insert(0, "iso-test-card.json"));
    run(card, {
                  {"00A4000C023F00", "9000"},
                  {"00A40000023F00", "610C"},  // FCP waits for GET RESPONSE
                  {"00C0000020", "6C0C"},      // wrong Le: the card names the right one
                  {"00C000000C", "620A82013883023F008A01059000"},
                  {"00A40200022F00", "6114"},
                  {"00C0000010", "6212800200208102002082010183022F6104"},
                  {"00C0000004", "008A01059000"},
                  {"00B000000A", "4A55524E2049534F20549000"},
                  {"00B0002000", "6B00"},  // offset at the end of the file
                  {"00A4000002FFFF", "6A82"},
                  {"00A40200025F00", "6A82"},              // a DF is no EF
                  {"00A4040C08F04A55524E53494D", "9000"},  // the applet by its AID
                  {"00B0000001", "6986"},                  // no current EF
                  {"00A4020C02EF01", "9000"},
                  {"00B0000000", "*9000"},
                  {"00B0020000", "*9000"},  // the last 88 bytes of 600
                  {"00B0025800", "6B00"},
                  {"00B0830004", "010203049000"},  // short EF identifier 3
                  {"00A4030C", "9000"},            // parent: the MF
                  {"00A4080C045F00EF01", "9000"},  // path from the MF
                  {"00A4090C045F00EF03", "6A82"},  // from the current DF 5F00 there is no 5F00
                  {"00A4090C02EF03", "9000"},
                  {"00A4000C025F00", "9000"},
                  {"00A4010C022F00", "6A82"},  // P1 01 selects DFs only
                  {"00FF000000", "6D00"},
                  {"80A4000C023F00", "6E00"},
                  {"00A40000053F00", "6700"},  // Lc says 5, two bytes follow
              });
}

TEST_F(Card, ReadsWholeChunksAndTheShortLastOne) {
    CardConnection card(context(), insert(0, "iso-test-card.json"));
    card.transmit("00A4080C045F00EF01");
    Bytes whole;
    for (unsigned offset = 0; offset < 600; offset += 256) {
        Bytes chunk = card.transmit(
            Bytes{0x00, 0xB0, static_cast<std::uint8_t>(offset >> 8), static_cast<std::uint8_t>(offset), 0x00});
        ASSERT_EQ(toHex(Bytes(chunk.end() - 2, chunk.end())), "9000");
        whole.insert(whole.end(), chunk.begin(), chunk.end() - 2);
    }
    ASSERT_EQ(whole.size(), 600U);
    for (std::size_t i = 0; i < whole.size(); ++i)
        ASSERT_EQ(whole[i], i % 256) << i;
}

TEST_F(Card, UnderT1ReturnsDataAtOnce) {
    const std::string reader = insertDual(1);
    {
        // pcscd prefers T=1 whenever the card offers it and the client allows it.
        CardConnection either(context(), reader);
        EXPECT_EQ(either.protocol(), static_cast<DWORD>(SCARD_PROTOCOL_T1));
        either.disconnect(SCARD_RESET_CARD);  // so that the next connection negotiates anew
        CardConnection t0(context(), reader, SCARD_PROTOCOL_T0);
        EXPECT_EQ(t0.protocol(), static_cast<DWORD>(SCARD_PROTOCOL_T0));
        EXPECT_EQ(t0.transmit("00A40000023F0000"), fromHex("610C"));
        t0.disconnect(SCARD_RESET_CARD);
    }
    CardConnection card(context(), reader, SCARD_PROTOCOL_T1);
    ASSERT_EQ(card.protocol(), static_cast<DWORD>(SCARD_PROTOCOL_T1));
    run(card, {
                  {"00A40000023F0000", "620A82013883023F008A01059000"},  // case 4: FCP and 90 00
                  {"00A40000023F00", "610C"},                            // no Le: the card offers the data
                  {"00C0000000", "620A82013883023F008A01059000"},        // Le 256 takes what there is
                  {"00A4020C022F00", "9000"},
                  {"00B0000000", "*9000"},  // Le 256 on a 32-byte file
                  {"00B0000004", "4A55524E9000"},
              });
    EXPECT_EQ(card.transmit("00B0000000").size(), 34U);
}

TEST_F(Card, EnforcesAccessConditionsAndPins) {
    CardConnection card(context(), insert(0, "iso-test-card.json"));
    run(card, {
                  {"00A4080C045F00EF02", "9000"},
                  {"00B0000010", "6982"},
                  {"0020008100", "63C3"},                  // status: three tries
                  {"002000810831323333FFFFFFFF", "63C2"},  // wrong PIN
                  {"0020008104313233", "6700"},            // a block of the wrong length costs no try
                  {"002000810831323334FFFFFFFF", "9000"},
                  {"0020008100", "9000"},
                  {"00B0000010", "5345435245542D38312D4F4E4C5921219000"},
                  {"00D6000002AABB", "6982"},  // updating needs PIN 82
                  {"00A4080C022F00", "9000"},
                  {"00D6000002AABB", "6986"},  // never writable
                  {"00A4080C021001", "9000"},
                  {"00D6002802AABB", "6B00"},  // past the end
                  {"00D6002702AABB", "6B00"},  // runs over the end
                  {"00D6002602AABB", "9000"},
                  {"00B0002602", "AABB9000"},
                  {"0020008600", "6A88"},                  // no such PIN
                  {"00200084082468FFFFFFFFFFFF", "9000"},  // BCD
                  {"00200085082513579FFFFFFFFF", "9000"},  // format 2
              });
}

TEST_F(Card, ChangesBlocksAndUnblocksPins) {
    CardConnection card(context(), insert(0, "iso-test-card.json"));
    run(card, {
                  {"002400811031323334FFFFFFFF39383736FFFFFFFF", "9000"},  // change 1234 -> 9876
                  {"002000810831323334FFFFFFFF", "63C2"},
                  {"002000810839383736FFFFFFFF", "9000"},
                  {"002400811039383736FFFFFFFF313233FFFFFFFFFF", "6A80"},  // a new PIN of three digits
                  {"002000820831313131FFFFFFFF", "63C2"},
                  {"002000820831313131FFFFFFFF", "63C1"},
                  {"002000820831313131FFFFFFFF", "63C0"},
                  {"002000820835363738FFFFFFFF", "6983"},  // blocked: even the right PIN fails
                  {"0020008200", "63C0"},
                  {"002C0082103131313131313131"
                   "31313131FFFFFFFF",
                   "63C4"},                                                  // wrong PUK
                  {"002C00821031323334353637383131313131FFFFFFFF", "9000"},  // PUK and new PIN 11111
                  {"002000820831313131FFFFFFFF", "63C2"},
                  {"002000820831313131"
                   "31FFFFFF",
                   "9000"},
                  {"002C02820831313131FFFFFFFF", "6982"},  // without the PUK verified
                  {"00200083083132333435363738", "9000"},
                  {"002C02820832323232FFFFFFFF", "9000"},
                  {"002000820832323232FFFFFFFF", "9000"},
                  {"002C0382", "9000"},  // reset the counter only
              });
}

TEST_F(Card, SecurityStateEndsOnResetAndPowerDownOnly) {
    const std::string reader = insert(0, "iso-test-card.json");
    const std::string verifyPin = "002000810831323334FFFFFFFF";
    const Bytes ok = fromHex("9000"), notVerified = fromHex("63C3");
    auto status = [](CardConnection& c) { return c.transmit("0020008100"); };
    {
        CardConnection card(context(), reader);
        ASSERT_EQ(card.transmit(verifyPin), ok);
        ASSERT_EQ(card.transmit("00A4040C08F04A55524E53494D"), ok);
        EXPECT_EQ(status(card), ok) << "re-selecting the applet keeps the PIN verified";
    }
    {
        CardConnection card(context(), reader);
        EXPECT_EQ(status(card), ok) << "a disconnect that leaves the card keeps it";
        card.reconnect(SCARD_RESET_CARD);
        EXPECT_EQ(status(card), notVerified) << "a reset ends it";
        ASSERT_EQ(card.transmit(verifyPin), ok);
        card.disconnect(SCARD_UNPOWER_CARD);
    }
    {
        CardConnection card(context(), reader);
        EXPECT_EQ(status(card), notVerified) << "a power-down ends it";
        ASSERT_EQ(card.transmit(verifyPin), ok);
    }
    control(0).remove();
    control(0).reinsert();
    ASSERT_TRUE(waitForPresence(context(), reader, true, std::chrono::seconds(5)));
    CardConnection card(context(), reader);
    EXPECT_EQ(status(card), notVerified) << "taking the card out ends it";
    EXPECT_EQ(card.transmit("00A4080C045F00EF03"), ok);
}

TEST_F(Card, ReinsertedCardKeepsWhatWasWritten) {
    const std::string reader = insert(0, "iso-test-card.json");
    {
        CardConnection card(context(), reader);
        run(card, {{"00A4080C045F00EF03", "9000"}, {"00D6000002CAFE", "9000"}});
    }
    control(0).remove();
    control(0).reinsert();
    ASSERT_TRUE(waitForPresence(context(), reader, true, std::chrono::seconds(5)));
    CardConnection card(context(), reader);
    run(card, {{"00A4080C045F00EF03", "9000"}, {"00B0000002", "CAFE9000"}});
}

TEST_F(Card, GivesFreshChallenges) {
    CardConnection card(context(), insert(0, "iso-test-card.json"));
    Bytes first = card.transmit("0084000008"), second = card.transmit("0084000008");
    ASSERT_EQ(first.size(), 10U);
    EXPECT_EQ(toHex(Bytes(first.end() - 2, first.end())), "9000");
    EXPECT_NE(first, second);
    EXPECT_EQ(card.transmit("00840000"), fromHex("6700"));
}

TEST_F(Card, InjectedFaultsHitTheMatchingCommandOnce) {
    const std::string reader = insert(0, "iso-test-card.json");
    CardConnection card(context(), reader);
    ControlClient c = control(0);
    Bytes answer;

    c.fault("*", "comm-error");
    EXPECT_NE(card.tryTransmit(fromHex("00A4000C023F00"), answer), SCARD_S_SUCCESS);
    EXPECT_EQ(card.transmit("00A4000C023F00"), fromHex("9000")) << "only the next command fails";

    c.fault("00B0", "answer 6A86");
    EXPECT_EQ(card.transmit("00A4080C022F00"), fromHex("9000")) << "a command that does not match passes";
    EXPECT_EQ(card.transmit("00B0000004"), fromHex("6A86"));
    EXPECT_EQ(card.transmit("00B0000004"), fromHex("4A55524E9000"));

    c.fault("*", "delay 50");
    EXPECT_EQ(card.transmit("00B0000004"), fromHex("4A55524E9000"));

    // The card leaves the reader in the middle of a read: at its second READ BINARY.
    c.fault("00B0", "skip 1 remove");
    EXPECT_EQ(card.transmit("00B0000004"), fromHex("4A55524E9000"));
    EXPECT_NE(card.tryTransmit(fromHex("00B0000404"), answer), SCARD_S_SUCCESS);
    EXPECT_TRUE(waitForPresence(context(), reader, false, std::chrono::seconds(5)));

    std::vector<std::string> log = logOf(0, "apdu");
    ASSERT_EQ(log.size(), 8U);
    EXPECT_EQ(log[0], "apdu 00A4000C023F00 comm-error");
    EXPECT_EQ(log[3], "apdu 00B0000004 6A86 scripted");
    EXPECT_EQ(log[7], "apdu 00B0000404 no-card");
    EXPECT_THROW(c.fault("*", "explode"), ControlError);
    EXPECT_THROW(c.fault("0G", "comm-error"), ControlError);
}

// A held command waits until the test releases it, and fails when its card leaves meanwhile: a
// test acts while a program waits for the card, whatever the machine's load.
TEST_F(Card, AHeldCommandWaitsForItsRelease) {
    const std::string reader = insert(0, "iso-test-card.json");
    ControlClient c = control(0);
    EXPECT_FALSE(c.waitHeld(std::chrono::milliseconds(0)));
    EXPECT_THROW(c.release(), ControlError) << "nothing is held";

    struct Case {
        const char* name;
        bool removeWhileHeld;
    } const cases[] = {{"released", false}, {"card removed", true}};
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        CardConnection card(context(), reader);
        ASSERT_EQ(card.transmit("00A4080C022F00"), fromHex("9000"));
        c.fault("00B0", "hold");
        LONG result = SCARD_S_SUCCESS;
        Bytes answer;
        std::thread command([&] { result = card.tryTransmit(fromHex("00B0000004"), answer); });
        ASSERT_TRUE(c.waitHeld(std::chrono::minutes(1)));
        if (test.removeWhileHeld)
            c.remove();
        else
            c.release();
        command.join();
        if (test.removeWhileHeld) {
            EXPECT_NE(result, SCARD_S_SUCCESS);
        } else {
            EXPECT_EQ(result, SCARD_S_SUCCESS);
            EXPECT_EQ(answer, fromHex("4A55524E9000"));
        }
        EXPECT_FALSE(c.waitHeld(std::chrono::milliseconds(0))) << "the hold is one-shot";
    }
}

// A lost answer: the card carries the command out (the log shows its answer), the reader's caller
// gets a failed transmission.
TEST_F(Card, LostAnswerFailsTheTransmissionOnly) {
    const std::string reader = insert(0, "iso-test-card.json");
    CardConnection card(context(), reader);
    ControlClient c = control(0);
    Bytes answer;
    EXPECT_EQ(card.transmit("00A4080C022F00"), fromHex("9000"));
    c.fault("00B0", "skip 1 lose-answer");
    EXPECT_EQ(card.transmit("00B0000004"), fromHex("4A55524E9000"));
    EXPECT_NE(card.tryTransmit(fromHex("00B0000004"), answer), SCARD_S_SUCCESS);
    std::vector<std::string> log = logOf(0, "apdu");
    ASSERT_EQ(log.size(), 3U);
    EXPECT_EQ(log[2], "apdu 00B0000004 4A55524E9000 lost");
}

TEST_F(Card, BehaviourCanChangeWhileInserted) {
    CardConnection card(context(), insert(0, "iso-test-card.json"));
    ControlClient c = control(0);
    c.option("read_max", "231");
    c.option("read_le_too_long", "6C");
    run(card, {{"00A4080C045F00EF01", "9000"}, {"00B0000000", "6CE7"}, {"00B00000E7", "*9000"}});
    EXPECT_THROW(c.option("no_such_setting", "1"), ControlError);
    EXPECT_THROW(c.option("read_max", "300"), ControlError);
}

}  // namespace
}  // namespace cardsim::test
