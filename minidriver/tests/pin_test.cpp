// PIN entry: the PIN sent by the caller on a plain reader, and the PIN typed on each kind of PIN
// pad with its waiting window, which ends on every path before the call returns.
#include <sys/wait.h>

#include <thread>

#include "md_fixture.h"

namespace mdrvtest {
namespace {

constexpr std::uint32_t kOk = 0;
constexpr std::uint32_t kInvalid = 0x80100004;
constexpr std::uint32_t kUnsupported = 0x80100022;
constexpr std::uint32_t kWrongChv = 0x8010006B;
constexpr std::uint32_t kBlocked = 0x8010006C;
constexpr std::uint32_t kSilent = 0x40;

// Bench readers (tools/cardsim/bench/readers.tsv).
constexpr std::size_t kDirect = 1;
constexpr std::size_t kStartFinish = 4;
constexpr std::size_t kGemPc = 5;
constexpr std::size_t kAcr83 = 6;
constexpr std::size_t kMalformed = 7;   // the features answer ends with a stray byte
constexpr std::size_t kUnknownTag = 8;  // a feature tag no one defines comes first

std::string hexText(const std::string& text) { return hexOf(Bytes(text.begin(), text.end())); }

class MinidriverPin : public MinidriverTest {
protected:
    // The control requests a reader saw: code, input, output.
    std::vector<std::string> controls(std::size_t reader) { return logOf(reader, "control"); }
    std::size_t count(const std::string& text, const std::string& part) const {
        std::size_t n = 0;
        for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
            ++n;
        return n;
    }
    // Every window that was shown was closed, the last before the call's exit line. (A reader
    // that answers at once may come before the window's thread has shown anything: `atMost`.)
    void expectWindowsClosed(std::size_t atMost) {
        const std::string log = logText();
        const std::size_t shown = count(log, "|PIN pad window shown");
        EXPECT_LE(shown, atMost);
        EXPECT_EQ(count(log, "|PIN pad window closed"), shown);
        if (shown > 0) {
            EXPECT_LT(log.rfind("|PIN pad window closed"), log.rfind("CardAuthenticateEx()|Exit API..."));
        }
    }
};

TEST_P(MinidriverPin, ThePinTheCallerGives) {
    auto harness = openCard("chip0-vob");
    struct Case {
        std::string request;
        std::uint32_t rc;
        std::string tries;
        bool reachesCard;
    };
    const std::vector<Case> cases = {
        {"authpin user 1234", kOk, "none", true},
        {"authpin anonymous 1234", kOk, "none", true},
        {"authpin admin 1234", kOk, "none", true},
        {"authpin Admin 1234", kInvalid, "none", false},
        {"authpin null 1234", kInvalid, "none", false},
        {"authpin user -", kInvalid, "none", false},
        {"authpin user 123", kWrongChv, "none", false},
        {"authpin user 123456789", kWrongChv, "none", false},
        {"authpin user 9999", kWrongChv, "2", true},
        {"authpin user 1234", kOk, "none", true},
        {"authex 2 0 1234", kInvalid, "none", false},
        {"authex 3 0 123456", kOk, "none", true},
        {"authex 3 0x10000000 123456", kInvalid, "none", false},
        {"authex 3 0x10000000 123456 session=1", kOk, "none", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.request);
        cardCommands();
        Reply r = harness->call(c.request);
        EXPECT_EQ(r.rc(), c.rc) << r.line;
        EXPECT_EQ(r["tries"], c.tries);
        bool verified = false;
        for (const std::string& command : cardCommands())
            verified = verified || command.rfind("00200081", 0) == 0 || command.rfind("00200082", 0) == 0;
        EXPECT_EQ(verified, c.reachesCard);
    }
    // A PIN of 4 digits goes to the card padded with FF; no PIN reaches the log.
    cardCommands();
    ASSERT_TRUE(harness->call("authpin user 1234").ok());
    bool padded = false;
    for (const std::string& command : cardCommands())
        padded = padded || command == "002000810831323334FFFFFFFF 9000";
    EXPECT_TRUE(padded);
    EXPECT_EQ(logText().find("31323334"), std::string::npos);

    // Three wrong PINs use the tries up; then the PIN is blocked.
    for (const char* tries : {"2", "1", "0"})
        EXPECT_EQ(harness->call("authex 3 0 654321")["tries"], tries);
    Reply blocked = harness->call("authex 3 0 123456");
    EXPECT_EQ(blocked.rc(), kBlocked) << blocked.line;
    EXPECT_TRUE(harness->call("delete").ok());
    EXPECT_EQ(harness->finish(), 0);
}

TEST_P(MinidriverPin, ThePinTypedOnEachKindOfPinPad) {
    struct Reader {
        std::size_t index;
        std::string record;  // the verification record's first 19 bytes (the command follows)
    };
    const std::vector<Reader> readers = {
        {kDirect, "1E1E020800080402010904000000000D000000"},     {kGemPc, "1E1E820000080402011608000000000D000000"},
        {kAcr83, "0000820800080402010904000000000D000000"},      {kMalformed, "1E1E020800080402010904000000000D000000"},
        {kUnknownTag, "1E1E020800080402010904000000000D000000"},
    };
    for (const Reader& reader : readers) {
        SCOPED_TRACE(reader.index);
        auto harness = openCard("chip1-vob", reader.index);
        cardsim::ControlClient pad = control(reader.index);
        struct Case {
            std::string keypad;
            std::uint32_t rc;
            std::string tries;
        };
        for (const Case& c : {Case{"9999", kWrongChv, "2"}, Case{"cancel", kWrongChv, "none"},
                              Case{"timeout", kWrongChv, "none"}, Case{"1234", kOk, "none"}}) {
            SCOPED_TRACE(c.keypad);
            pad.keypad({c.keypad});
            pad.clearLog();
            Reply r = harness->call("authex 1 0 -");
            EXPECT_EQ(r.rc(), c.rc) << r.line;
            EXPECT_EQ(r["tries"], c.tries);
            bool sent = false;
            for (const std::string& line : controls(reader.index))
                sent = sent || line.find(" " + reader.record + "0020008108FFFFFFFFFFFFFFFF ") != std::string::npos;
            EXPECT_TRUE(sent) << "the verification record of this reader";
        }
        expectWindowsClosed(4);
        if (reader.index == kGemPc) {  // the display texts name the PIN
            pad.keypad({"123456"});
            pad.clearLog();
            EXPECT_TRUE(harness->call("authex 3 0 -").ok());
            bool texts = false;
            for (const std::string& line : controls(reader.index))
                texts = texts || line.find("B2A0004D4C" + hexText("PIN Assinatura? ")) != std::string::npos;
            EXPECT_TRUE(texts);
        }
        EXPECT_TRUE(harness->call("delete").ok());
        EXPECT_EQ(harness->finish(), 0);
        ejectCard(reader.index);
        std::remove(logPath().c_str());
    }
}

TEST_P(MinidriverPin, SilentContextsAndReadersThatCannotVerify) {
    auto harness = openCard("chip0-kal", kDirect);
    control(kDirect).keypad({"1234"});
    EXPECT_TRUE(harness->call("authex 1 " + std::to_string(kSilent) + " -").ok());
    expectWindowsClosed(0);
    // The PIN pad is used for CardAuthenticatePin too; the given PIN is not sent.
    control(kDirect).keypad({"1234"});
    EXPECT_TRUE(harness->call("authpin user 0000").ok());
    EXPECT_TRUE(harness->call("delete").ok());
    EXPECT_EQ(harness->finish(), 0);

    // A reader with VERIFY_PIN_START only: no window, no verification.
    std::remove(logPath().c_str());
    auto startFinish = openCard("chip1-kal", kStartFinish);
    EXPECT_EQ(startFinish->call("authex 1 0 -").rc(), kUnsupported);
    expectWindowsClosed(0);
    EXPECT_TRUE(startFinish->call("delete").ok());
    EXPECT_EQ(startFinish->finish(), 0);
}

TEST_P(MinidriverPin, TheWindowEndsWhenTheCardIsPulledDuringTheWait) {
    writeUserStore("[Software\\JURN\\general]\nlanguage=sz:fr\n");
    auto harness = openCard("chip1-vob", kDirect);
    harness->send("authex 1 0 -");
    ASSERT_TRUE(control(kDirect).waitKeypad(std::chrono::seconds(20)));
    // The reader waits; pull the card once the window is up.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (logText().find("|PIN pad window shown") == std::string::npos && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    control(kDirect).remove();
    Reply r = harness->receive();
    EXPECT_NE(r.rc(), kOk) << r.line;
    expectWindowsClosed(1);
    EXPECT_NE(logText().find("|PIN pad window shown"), std::string::npos);
    EXPECT_NE(logText().find("Clavier PIN externe"), std::string::npos) << "the French window";
    harness->call("delete");
    EXPECT_EQ(harness->finish(), 0);
}

TEST_P(MinidriverPin, TheWindowSpeaksTheUsersLanguage) {
    struct Case {
        const char* store;  // the user settings store
        const char* title;
    };
    const std::vector<Case> cases = {
        {"", "PIN pad externo"},
        {"[Software\\JURN\\general]\nlanguage=sz:en\n", "External PIN pad entry"},
        {"[Software\\JURN\\general]\nlanguage=sz:fr\n", "Clavier PIN externe"},
        {"[Software\\JURN\\general]\nlanguage=sz:EN\n", "PIN pad externo"},
        {"[Software\\JURN\\general]\nlanguage=sz:de\n", "PIN pad externo"},
        {"[Software\\JURN\\general]\nlanguage=sz:english\n", "PIN pad externo"},
    };
    auto harness = openCard("chip0-vob", kDirect);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.store);
        writeUserStore(c.store);
        std::remove(logPath().c_str());
        control(kDirect).keypad({"1234"});
        EXPECT_TRUE(harness->call("authex 1 0 -").ok());
        EXPECT_NE(logText().find(std::string("|PIN pad window: ") + c.title + "\n"), std::string::npos);
    }
    EXPECT_TRUE(harness->call("delete").ok());
    EXPECT_EQ(harness->finish(), 0);
}

INSTANTIATE_TEST_SUITE_P(Builds, MinidriverPin, ::testing::Values(64, 32),
                         [](const auto& info) { return "bits" + std::to_string(info.param); });

}  // namespace
}  // namespace mdrvtest
