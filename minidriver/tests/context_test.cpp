// Acquiring and deleting a context: recognising each card by its answer-to-reset, refusing
// records the minidriver cannot serve, the interface versions, and the refused entry points.
#include "md_fixture.h"

namespace mdrvtest {
namespace {

constexpr std::uint32_t kInvalidParameter = 0x80100004;
constexpr std::uint32_t kInvalidHandle = 0x80100003;
constexpr std::uint32_t kUnknownCard = 0x8010000D;
constexpr std::uint32_t kUnsupported = 0x80100022;
// Decimal, unlike the codes above. Reply::rc() parses the answer as hexadecimal, so 1306 is met
// when the harness reports 51A.
constexpr std::uint32_t kRevisionMismatch = 1306;

// An empty subclass gives these tests a suite name of their own, so the instantiation at the end
// applies to them alone.
class MinidriverContext : public MinidriverTest {};

TEST_P(MinidriverContext, EachProfileIsRecognisedAndItsContextFreed) {
    struct Case {
        const char* image;
        const char* kind;
        const char* chip;
    };
    for (const Case& c : {Case{"chip0-vob", "VOB", "Gemalto"}, Case{"chip0-kal", "KAL", "Gemalto"},
                          Case{"chip1-vob", "VOB", "Idemia"}, Case{"chip1-kal", "KAL", "Idemia"}}) {
        SCOPED_TRACE(c.image);
        ejectCard();
        auto harness = openCard(c.image);
        // Both searches cover the whole log text, so they prove something about this card only
        // while lines from earlier rounds are gone; the end of the loop sees to that.
        EXPECT_NE(logText().find(std::string("Torlanda eID card Detected - ") + c.kind), std::string::npos);
        EXPECT_NE(logText().find(std::string("Chip manufacturer: ") + c.chip), std::string::npos);
        // The context is usable: the serial number comes from this card.
        Reply serial = harness->call("getprop Card+Serial+Number size=16");
        EXPECT_TRUE(serial.ok()) << serial.line;
        // Sixteen bytes are asked for: the serial's 8 bytes come first and 8 zero bytes, 16 hex
        // digits, fill the rest.
        EXPECT_EQ(serial["data"], hexOf(serialOf(c.image)) + "0000000000000000");
        Reply deleted = harness->call("delete");
        EXPECT_TRUE(deleted.ok());
        EXPECT_EQ(deleted["vendor"], "null");
        EXPECT_EQ(deleted["outstanding"], "0");
        EXPECT_EQ(harness->finish(), 0);
        // Removed only after finish() has waited for the harness to exit. A kept log could satisfy
        // a later round: chip1-vob looks for the VOB line that chip0-vob has already caused.
        std::remove(logPath().c_str());
    }
}

// One harness and one connection serve all the cases, with no delete in between, so each refused
// acquire has to leave the process fit for the next.
TEST_P(MinidriverContext, RecordsItCannotServeAreRefused) {
    struct Case {
        const char* request;
        std::uint32_t rc;
    };
    // The 17-byte answer-to-reset differs from the one in the atrlen row only in its last byte, 1E
    // against 1F, so a match on the leading bytes is not enough. An unmatched value of a possible
    // length gives kUnknownCard; a length that cannot fit gives kInvalidParameter.
    const std::vector<Case> cases = {
        {"acquire cd=null", kInvalidParameter},
        {"acquire flags=1", kInvalidParameter},
        {"acquire version=3", kRevisionMismatch},
        {"acquire no=atr", kInvalidParameter},
        // 20 and 17 bytes that match no row; 18 bytes, a length no row has; more than an ATR holds.
        {"acquire atr=3B7F95000080318065B0831100C8120084829001", kUnknownCard},
        {"acquire atr=3BD896008031FE4400531200840F90001E", kUnknownCard},
        {"acquire atr=3BD896008031FE4400531200840F90001F00", kInvalidParameter},
        {"acquire atr=3BD896008031FE4400531200840F90001F atrlen=200", kInvalidParameter},
        {"acquire no=name", kInvalidParameter},
        {"acquire no=alloc", kInvalidParameter},
        {"acquire no=realloc", kInvalidParameter},
        {"acquire no=free", kInvalidParameter},
        {"acquire no=card", kInvalidHandle},
    };
    insert(0, cardsim::test::imagePath("chip1-vob"));
    auto harness = start();
    ASSERT_TRUE(harness->call(std::string("connect ") + kPlainReader).ok());
    for (const Case& c : cases) {
        Reply r = harness->call(c.request);
        SCOPED_TRACE(c.request);
        EXPECT_EQ(r.rc(), c.rc) << r.line;
        // A reply lacking the field fails here too, because Reply yields "<missing>" for it.
        EXPECT_EQ(r["vendor"], "null");
    }
    EXPECT_NE(logText().find("Invalid parameter [pCardData->dwVersion][3]"), std::string::npos);
    EXPECT_NE(logText().find("Unknown card"), std::string::npos);
    EXPECT_NE(logText().find("Invalid parameter [pCardData->cbAtr]"), std::string::npos);
    EXPECT_NE(logText().find("Invalid parameter [pCardData->hScard]"), std::string::npos);
    // Counted once after all refusals: since nothing was deleted, memory kept by any one of them
    // would still show.
    EXPECT_EQ(harness->call("allocs")["outstanding"], "0");
    EXPECT_EQ(harness->finish(), 0);
}

TEST_P(MinidriverContext, InterfaceVersionsFourToSix) {
    // members: from pfnCardDeleteContext on, 1 set, 0 empty, m left alone (the harness's mark).
    const std::string v4 = "11111111110110011111111110";
    struct Case {
        int given;
        int answered;
        std::string members;
    };
    // The string is 26 members common to all versions, then 3, then 8. Version 4 leaves the first
    // of the three untouched, and version 5 empties it. The last eight are filled from version 6
    // on; below that the seventh keeps its mark. A request for 7 is answered as 6, with the same
    // members.
    const std::vector<Case> cases = {
        {4, 4, v4 + "m00" + "000000m0"},
        {5, 5, v4 + "000" + "000000m0"},
        {6, 6, v4 + "000" + "11111111"},
        {7, 6, v4 + "000" + "11111111"},
    };
    insert(0, cardsim::test::imagePath("chip0-vob"));
    auto harness = start();
    ASSERT_TRUE(harness->call(std::string("connect ") + kPlainReader).ok());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.given);
        Reply r = harness->call("acquire version=" + std::to_string(c.given));
        ASSERT_TRUE(r.ok()) << r.line;
        EXPECT_EQ(r["version"], std::to_string(c.answered));
        EXPECT_EQ(r["members"], c.members);
        // Each context is deleted before the next acquire in the same process.
        EXPECT_TRUE(harness->call("delete").ok());
    }
    // A context without a PC/SC context handle still works.
    Reply noContext = harness->call("acquire no=ctx");
    EXPECT_TRUE(noContext.ok()) << noContext.line;
    EXPECT_NE(logText().find("[pCardData->hSCardCtx = 0] not Fatal..."), std::string::npos);
    EXPECT_TRUE(harness->call("delete").ok());
    EXPECT_EQ(harness->finish(), 0);
}

TEST_P(MinidriverContext, CapabilitiesAndRefusedEntryPoints) {
    auto harness = openCard("chip1-kal");
    Reply caps = harness->call("caps version=0");
    EXPECT_TRUE(caps.ok());
    EXPECT_EQ(caps["version"], "0");
    EXPECT_EQ(caps["compression"], "1");
    EXPECT_EQ(caps["keygen"], "0");
    // Version 0 is accepted above, while 2 gives the mismatch code rather than kInvalidParameter.
    EXPECT_EQ(harness->call("caps version=2").rc(), kRevisionMismatch);
    EXPECT_EQ(harness->call("caps no=caps").rc(), kInvalidParameter);

    for (const char* name :
         {"CardAuthenticateChallenge", "CardGetChallenge",    "CardGetChallengeEx",       "CardChangeAuthenticator",
          "CardChangeAuthenticatorEx", "CardUnblockPin",      "CardDeauthenticate",       "CardDeauthenticateEx",
          "CardCreateContainer",       "CardDeleteContainer", "CardSetContainerProperty", "CardRSADecrypt",
          "CardConstructDHAgreement",  "CardDeriveKey",       "CardDestroyDHAgreement",   "CardCreateDirectory",
          "CardDeleteDirectory",       "CardCreateFile",      "CardDeleteFile",           "CardWriteFile"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(harness->call(std::string("refused ") + name).rc(), kUnsupported);
    }
    const std::string log = logText();
    // The name is right-aligned to 30 columns: "CardWriteFile()" has 15 characters, hence 15
    // spaces.
    EXPECT_NE(log.find("|" + std::string(15, ' ') + "CardWriteFile()|Enter API..."), std::string::npos);
    // The parentheses matter: without them the search would also hit CardDeauthenticateEx.
    EXPECT_EQ(log.find("CardDeauthenticate()"), std::string::npos);  // refused without a line
    // The refusals are decided without asking the card, so no command may be recorded.
    EXPECT_TRUE(cardCommands().empty());
    EXPECT_TRUE(harness->call("delete").ok());
    EXPECT_EQ(harness->finish(), 0);
}

// Every test above runs twice, with names ending in bits64 and bits32; gtest needs these suffixes
// unique and free of punctuation.
INSTANTIATE_TEST_SUITE_P(Builds, MinidriverContext, ::testing::Values(64, 32),
                         [](const auto& info) { return "bits" + std::to_string(info.param); });

}  // namespace
}  // namespace mdrvtest
