// The card engine in process: answers shaped by Le and protocol, READ BINARY settings, and the
// profile extension point.
#include <gtest/gtest.h>

#include "engine/card.h"

namespace cardsim {
namespace {

// Runs the card engine directly, without a reader, on a small image built here: a master file and
// one elementary file of 300 bytes. The tests send commands as hexadecimal text and compare whole
// answers, or the status word and data length where the content does not matter. The file is
// longer than 256 bytes so that one READ BINARY cannot return it all and the second read meets the
// end of the file. The last part plugs a small profile into the engine through a registry and
// checks which handler answers.
CardImage smallImage() {
    CardImage image;
    image.atr = fromHex("3B0A4A55524E2D49534F2D30");
    image.protocols = {Protocol::T0, Protocol::T1};
    FileSpec mf;
    mf.path = {0x3F00};
    mf.isDf = true;
    FileSpec ef;
    ef.path = {0x3F00, 0x0101};
    for (int i = 0; i < 300; ++i)
        ef.data.push_back(static_cast<std::uint8_t>(i));
    ef.size = ef.data.size();
    image.files = {mf, ef};
    return image;
}

std::string answer(Card& card, const std::string& command) { return toHex(card.transmit(fromHex(command))); }
// Shortens an answer for the table of reads: 44 bytes of data and 9000 become 9000/44. The two
// bytes taken off the length are the status word.
std::string sw(Card& card, const std::string& command) {
    std::string a = answer(card, command);
    return a.substr(a.size() - 4) + "/" + std::to_string(a.size() / 2 - 2);  // status word / data length
}

TEST(Engine, ShapesAnswersByLeAndProtocol) {
    Card card(smallImage());
    card.reset();
    card.setProtocol(Protocol::T0);
    // The file information is 12 bytes long, 0C in hexadecimal, and waits for GET RESPONSE.
    EXPECT_EQ(answer(card, "00A40000023F0000"), "610C") << "T=0 drops the Le of a case 4 command";
    // Five of the 12 bytes are fetched, and 6107 announces the other seven.
    EXPECT_EQ(answer(card, "00C0000005"),
              "620A820138"
              "6107");
    // Asking for more than is left returns no data but the right length, and the seven bytes stay
    // available for the next command.
    EXPECT_EQ(answer(card, "00C0000008"), "6C07");
    EXPECT_EQ(answer(card, "00C0000007"), "83023F008A01059000");
    EXPECT_EQ(answer(card, "00C0000007"), "6985") << "nothing left to fetch";
    // This leaves a new answer pending, which the SELECT with P2 0C then discards; without it the
    // last 6985 would prove nothing.
    EXPECT_EQ(answer(card, "00A40000023F00"), "610C");
    EXPECT_EQ(answer(card, "00A4000C023F00"), "9000");
    EXPECT_EQ(answer(card, "00C000000C"), "6985") << "another command drops the pending answer";

    card.setProtocol(Protocol::T1);
    EXPECT_EQ(answer(card, "00A40000023F0000"), "620A82013883023F008A01059000");
    // Le 04 returns the first four of the 12 bytes, and 6108 announces the remaining eight.
    EXPECT_EQ(answer(card, "00A40000023F0004"),
              "620A8201"
              "6108")
        << "a short Le leaves the rest to GET RESPONSE";
    EXPECT_EQ(answer(card, "00C0000000"), "3883023F008A01059000");
}

TEST(Engine, ReadBinaryFollowsItsSettings) {
    // Le 00 asks for 256 bytes. From offset 0100 the file has 300 - 256 = 44 left, or 2C, hence
    // 6C2C; a limit of 231 is E7, hence 6CE7. Offset 012C is 300, just past the last byte.
    const struct {
        const char* readMax;
        const char* leTooLong;
        const char* shortEof;
        const char* command;
        const char* result;  // status word / data length
    } cases[] = {
        {"256", "6C", "ok", "00B0000000", "9000/256"},
        {"256", "6C", "ok", "00B0010000", "9000/44"},  // the rest of the file
        {"256", "6C", "6282", "00B0010000", "6282/44"},
        {"256", "6C", "6C", "00B0010000", "6C2C/0"},
        {"231", "6C", "ok", "00B0000000", "6CE7/0"},
        {"231", "6C", "ok", "00B00000E7", "9000/231"},
        {"231", "truncate", "ok", "00B0000000", "9000/231"},
        {"231", "truncate", "ok", "00B0010000", "9000/44"},
        {"256", "6C", "ok", "00B0012C01", "6B00/0"},  // offset at the end
        {"256", "6C", "ok", "00B07FFF01", "6B00/0"},
        {"256", "6C", "ok", "00B000", "6700/0"},  // no Le
    };
    for (const auto& c : cases) {
        // A new card for each case keeps the settings of one row from reaching the next.
        Card card(smallImage());
        card.reset();
        card.setOption("read_max", c.readMax);
        card.setOption("read_le_too_long", c.leTooLong);
        card.setOption("read_short_eof", c.shortEof);
        ASSERT_EQ(answer(card, "00A4020C020101"), "9000");
        EXPECT_EQ(sw(card, c.command), c.result)
            << c.readMax << " " << c.leTooLong << " " << c.shortEof << " " << c.command;
    }
}

TEST(Engine, RejectsUnknownOrBadSettings) {
    Card card(smallImage());
    // Zero, trailing characters, a word outside the accepted values and an unknown name must all
    // raise the same exception type.
    EXPECT_THROW(card.setOption("read_max", "0"), std::invalid_argument);
    EXPECT_THROW(card.setOption("read_max", "12x"), std::invalid_argument);
    EXPECT_THROW(card.setOption("read_short_eof", "maybe"), std::invalid_argument);
    EXPECT_THROW(card.setOption("colour", "blue"), std::invalid_argument);
}

// A profile as a national card would write one: an instruction of its own class, a wrapped
// SELECT, an option, and a reset hook.
class TestProfile : public Profile {
public:
    // Points to a counter owned by the test, which must outlive the card; null means that resets
    // are not counted.
    int* resets = nullptr;
    void install(Card& card) override {
        // The handler reads tag_ through this at each call, so a later setOption shows in the next
        // answer, and the profile must live as long as the handler can be called.
        card.setInstruction(0x80, 0xCA, [this](Card&, const CommandApdu&) { return Response::ok(fromHex(tag_)); });
        // The existing handler is fetched before it is replaced and kept as a copy in the lambda.
        // Looking it up inside the new handler instead would find the new handler itself.
        Card::Handler select = card.instruction(0x00, 0xA4);
        card.setInstruction(0x00, 0xA4, [select](Card& c, const CommandApdu& command) {
            Response r = select(c, command);
            if (command.p1 == 0x04)
                r.data.clear();  // an applet selection answers only its status
            return r;
        });
        card.behaviour().blockedPinStatus = 0x6983;
    }
    void onReset(Card&) override {
        if (resets)
            ++*resets;
    }
    // False says that the name is not this profile's, while a known name with a bad value throws.
    // When a card is built, both end as an ImageError, as the test below checks.
    bool setOption(Card&, const std::string& name, const std::string& value) override {
        if (name != "tag")
            return false;
        if (value.size() != 4)
            throw std::invalid_argument("a tag has two bytes");
        tag_ = value;
        return true;
    }

private:
    std::string tag_ = "0000";
};

TEST(Engine, ProfilesExtendTheIsoCard) {
    int resets = 0;
    ProfileRegistry registry;
    // The registry holds a factory that makes a new profile at each call. The lambda refers to the
    // local counter, which is declared before the registry and the card and so outlives both.
    registry.add("test", [&resets] {
        auto p = std::make_unique<TestProfile>();
        p->resets = &resets;
        return p;
    });
    CardImage image = smallImage();
    image.profile = "test";
    image.options["tag"] = "BEEF";
    image.files[0].aid = fromHex("A000000001");
    Card card(image, registry);
    card.reset();
    card.setProtocol(Protocol::T1);
    // Building the card does not count as a reset; the one counted is the explicit call above.
    EXPECT_EQ(resets, 1);
    EXPECT_EQ(answer(card, "80CA000000"), "BEEF9000");
    EXPECT_EQ(answer(card, "80CB000000"), "6D00");
    // The fallback answers commands for which no instruction is set: 80CB changes from 6D00 to
    // 6E00, while 80CA keeps its own handler.
    card.setFallback([](Card&, const CommandApdu& c) { return Response::status(c.cla == 0x80 ? 0x6E00 : 0x6D00); });
    EXPECT_EQ(answer(card, "80CB000000"), "6E00");
    EXPECT_EQ(answer(card, "80CA000000"), "BEEF9000") << "set instructions come first";
    EXPECT_EQ(answer(card, "00A4040005A000000001"), "9000");
    // With P1 00 the wrapper leaves the data alone. The five-byte AID adds a seven-byte object 84,
    // so the length grows from 0A to 11 in hexadecimal.
    EXPECT_EQ(answer(card, "00A40000023F0000"), "621182013883023F008405A0000000018A01059000");
    card.setOption("tag", "CAFE");
    EXPECT_EQ(answer(card, "80CA000000"), "CAFE9000");

    // Each of the three images has one fault: a tag of three digits, an option nobody knows, and a
    // profile that is not registered. The options are cleared before the last one so that the
    // profile name alone can cause the error.
    image.options["tag"] = "BAD";
    EXPECT_THROW(Card(image, registry), ImageError);
    image.options = {{"unknown", "1"}};
    EXPECT_THROW(Card(image, registry), ImageError);
    image.profile = "nobody";
    image.options.clear();
    EXPECT_THROW(Card(image, registry), ImageError);
}

TEST(Engine, BuiltinRegistryKnowsTheIsoProfile) {
    std::vector<std::string> names = builtinProfiles().names();
    // The check is for presence, so further built-in profiles do not break it.
    EXPECT_NE(std::find(names.begin(), names.end(), "iso"), names.end());
}

}  // namespace
}  // namespace cardsim
