// Card properties and the emulated file system as the provider reads them, byte by byte.
#include "md_fixture.h"

namespace mdrvtest {
namespace {

// The 0x801000xx values are smart card status codes; 122 and 1306 further down are plain Windows
// error codes. Both kinds come back through the same rc, so a row has to name the exact one.
constexpr std::uint32_t kOk = 0;
constexpr std::uint32_t kInvalid = 0x80100004;
constexpr std::uint32_t kInsufficient = 0x80100008;  // the free-space property's own code
constexpr std::uint32_t kUnsupported = 0x80100022;
constexpr std::uint32_t kDirNotFound = 0x80100023;
constexpr std::uint32_t kFileNotFound = 0x80100024;
constexpr std::uint32_t kSecurity = 0x8010006A;
constexpr std::uint32_t kBuffer = 122;
constexpr std::uint32_t kRevision = 1306;

// Bench readers (tools/cardsim/bench/readers.tsv).
constexpr std::size_t kDirectPinPad = 1;
constexpr std::size_t kStartFinishPinPad = 4;

// One row of a request table. Data is compared as the harness writes it, in hex, where "-" is the
// answer without bytes. An empty string here skips the comparison, so it must not be used to mean
// "no data".
struct Expect {
    std::string request;
    std::uint32_t rc;
    std::string data;  // "" when not checked
};

class MinidriverProperties : public MinidriverTest {
protected:
    // Sends the rows in order to one harness, so whatever state a request leaves is there for the
    // next one. The checks are EXPECT, not ASSERT: a failing row is reported with its request and
    // the rest still run.
    void check(Harness& harness, const std::vector<Expect>& table) {
        for (const Expect& e : table) {
            SCOPED_TRACE(e.request);
            Reply r = harness.call(e.request);
            EXPECT_EQ(r.rc(), e.rc) << r.line;
            if (!e.data.empty()) {
                EXPECT_EQ(r["data"], e.data);
            }
            // Not every reply has a tail field. Looking for it in the raw line first keeps the
            // comparison off the replies without one, for which the lookup could not give
            // "intact".
            if (r.line.find("tail=") != std::string::npos) {
                EXPECT_EQ(r["tail"], "intact");
            }
        }
    }
};

TEST_P(MinidriverProperties, EveryPropertyReads) {
    auto harness = openCard("chip0-vob");
    // The identifier is 16 bytes: the eight serial bytes, then eight zero bytes (16 hex digits).
    // That is why size=16 succeeds below and size=15 does not.
    const std::string serial = hexOf(serialOf("chip0-vob")) + "0000000000000000";
    // Numbers are 32-bit little-endian. Free space reads as 1, 0, 0, 2: version, free bytes, free
    // containers, most containers. Key sizes read as 1, 1024, 1024, 2048, 0, since 00040000 is
    // 0x400. The PIN list 0A has bits 1 and 3 set, for PINs 1 and 3. Property names are matched
    // with regard to case, as the lower-case serial number row shows. A buffer one byte short
    // gives kBuffer, except for free space, which has its own code.
    check(*harness, {
                        {"getprop Free+Space size=16", kOk, "01000000000000000000000002000000"},
                        {"getprop Free+Space size=15", kInsufficient, "-"},
                        {"getprop Capabilities size=12", kOk, "010000000100000000000000"},
                        {"getprop Capabilities flags=1", kInvalid, "-"},
                        {"getprop Key+Sizes flags=2", kOk, "0100000000040000000400000008000000000000"},
                        {"getprop Key+Sizes flags=1", kOk, "0100000000040000000400000008000000000000"},
                        {"getprop Key+Sizes flags=5", kUnsupported, "-"},
                        {"getprop Key+Sizes flags=9", kInvalid, "-"},
                        {"getprop Key+Sizes flags=0", kInvalid, "-"},
                        {"getprop Read+Only+Mode", kOk, "01000000"},
                        {"getprop Read+Only+Mode size=3", kBuffer, "-"},
                        {"getprop Cache+Mode", kOk, "03000000"},
                        {"getprop Supports+Windows+x.509+Enrollment", kOk, "00000000"},
                        {"getprop Card+Identifier size=16", kOk, serial},
                        {"getprop Card+Identifier size=15", kBuffer, "-"},
                        {"getprop Card+Serial+Number size=16", kOk, serial},
                        {"getprop Card+Serial+Number size=16 flags=1", kInvalid, "-"},
                        {"getprop card+serial+number size=16", kInvalid, "-"},
                        {"getprop PIN+List", kOk, "0A000000"},
                        {"getprop Authenticated+State", kInvalid, "-"},
                        {"getprop PIN+Strength+Verify flags=3", kOk, "01000000"},
                        {"getprop PIN+Strength+Verify flags=2", kInvalid, "-"},
                        {"getprop PIN+Strength+Change", kUnsupported, "-"},
                        {"getprop PIN+Strength+Unblock", kUnsupported, "-"},
                        {"getprop Parent+Window", kUnsupported, "-"},
                        {"getprop PIN+Context+String", kUnsupported, "-"},
                        {"getprop Nationality", kOk, "-"},
                        {"getprop First_Two_Given_Names", kInvalid, "-"},
                        {"getprop No+Such+Property", kInvalid, "-"},
                        {"getprop Capabilities cd=null", kInvalid, "-"},
                        {"getprop Capabilities nodata=1", kInvalid, "-"},
                        {"getprop Capabilities nolen=1", kInvalid, "-"},
                    });
    // Reading an identity field leaves the length as the caller set it.
    EXPECT_EQ(harness->call("getprop Nationality")["len"], "none");
    EXPECT_TRUE(harness->call("delete").ok());
    // Status 0 also proves that no allocation is outstanding, as the harness would return 3
    // otherwise. The context is therefore deleted first.
    EXPECT_EQ(harness->finish(), 0);
}

TEST_P(MinidriverProperties, WritingIsRefusedButForTheWindowAndTheContextString) {
    auto harness = openCard("chip1-vob");
    const std::string handle8 = "0000000000000000", handle4 = "00000000";
    // The size that counts is the pointer size of the harness process, which the test parameter
    // selects, not that of this test program.
    const bool wide = bits() == 64;
    // Refusals come with two codes, and the table fixes which property gives which: kInvalid or
    // kSecurity. The context string 41004200 is "AB" in little-endian UTF-16. The accepted window
    // and string rows are each repeated with flags=1, which must be refused.
    check(*harness, {
                        {"setprop Free+Space 00", kInvalid, ""},
                        {"setprop Capabilities 00", kInvalid, ""},
                        {"setprop Key+Sizes 00", kInvalid, ""},
                        {"setprop Read+Only+Mode 00", kInvalid, ""},
                        {"setprop Cache+Mode 00", kSecurity, ""},
                        {"setprop Supports+Windows+x.509+Enrollment 00", kSecurity, ""},
                        {"setprop Card+Identifier 00", kSecurity, ""},
                        {"setprop Card+Serial+Number 00", kSecurity, ""},
                        {"setprop PIN+Information 00", kSecurity, ""},
                        {"setprop PIN+List 00", kInvalid, ""},
                        {"setprop Authenticated+State 00", kInvalid, ""},
                        {"setprop PIN+Strength+Verify 00", kSecurity, ""},
                        {"setprop PIN+Strength+Change 00", kSecurity, ""},
                        {"setprop PIN+Strength+Unblock 00", kSecurity, ""},
                        {"setprop Name 00", kSecurity, ""},
                        {"setprop No+Such+Property 00", kInvalid, ""},
                        // A window handle is pointer-sized: 8 bytes in 64-bit processes, 4 in 32-bit ones.
                        {"setprop Parent+Window " + handle8, wide ? kOk : kInvalid, ""},
                        {"setprop Parent+Window " + handle4, wide ? kInvalid : kOk, ""},
                        {"setprop Parent+Window " + handle8 + " flags=1", kInvalid, ""},
                        {"setprop Parent+Window - len=8", kInvalid, ""},
                        {"setprop PIN+Context+String 41004200", kOk, ""},
                        {"setprop PIN+Context+String 41004200 flags=1", kInvalid, ""},
                    });
    EXPECT_TRUE(harness->call("delete").ok());
    EXPECT_EQ(harness->finish(), 0);
}

TEST_P(MinidriverProperties, PinInformationFollowsTheReader) {
    // PIN_INFO: version 6, type, purpose, change permission, unblock permission 0, cache policy
    // {6, type, 0}, flags 0.
    auto pinInfo = [](int type, int purpose, int change, int cache) {
        // The text is 72 hex digits, for a 36-byte structure, so 80 characters leave room for the
        // closing zero. Each %02X fills the low byte of a little-endian field, so the arguments
        // must stay within 0 to 255.
        char text[80];
        std::snprintf(text, sizeof(text),
                      "06000000%02X000000%02X000000%02X0000000000000006000000%02X0000000000000000000000", type, purpose,
                      change, cache);
        return std::string(text);
    };
    struct Case {
        std::size_t reader;
        int type;
    };
    // The type is 0 on the plain reader and 1 on both PIN pads. The start/finish pad counts as a
    // PIN pad here too, although PIN entry on it is answered as unsupported.
    for (const Case& c : {Case{0, 0}, Case{kDirectPinPad, 1}, Case{kStartFinishPinPad, 1}}) {
        SCOPED_TRACE(c.reader);
        auto harness = openCard("chip1-kal", c.reader);
        // The permission fields are bit sets of PIN numbers: 2 is bit 1, for PIN 1, and 8 is bit
        // 3, for PIN 3. With type 1, the second row expects 06000000 01000000 03000000 08000000
        // 00000000, then the cache policy 06000000 02000000 00000000 and the flags 00000000. The
        // last row asks with 35 bytes, one fewer than the structure needs.
        check(*harness, {
                            {"getprop PIN+Information flags=1", kOk, pinInfo(c.type, 0, 2, 0)},
                            {"getprop PIN+Information flags=3", kOk, pinInfo(c.type, 3, 8, 2)},
                            {"getprop PIN+Information flags=2", kInvalid, "-"},
                            {"getprop PIN+Information flags=9", kInvalid, "-"},
                            {"getprop PIN+Information flags=1 size=35", kBuffer, "-"},
                        });
        EXPECT_TRUE(harness->call("delete").ok());
        EXPECT_EQ(harness->finish(), 0);
        ejectCard(c.reader);
    }
}

TEST_P(MinidriverProperties, TheFileSystemAsTheProviderSeesIt) {
    auto harness = openCard("chip1-vob");
    // File lists are names that each end in a zero byte, with one more zero byte closing the list:
    // here cardid, cardcf and cardapps.
    const std::string root =
        "6361726469640063617264636600636172646170707300"
        "00";
    // The names are cmapfile, msroots, ksc00 and ksc01. The first literal ends halfway through a
    // byte; the compiler joins the pieces, so only the whole string has to be valid hex.
    const std::string mscp =
        "636D617066696C65006D73726F6F7473006B736330300"
        "06B7363303100"
        "00";
    // Directory and file names are matched without regard to case: MSCP and KSC00 work. An unknown
    // short directory such as keys is not found, while the nine-character mscpmscp1 is refused as
    // invalid. A file is looked for only in the directory named, so cardid is missing from mscp
    // and ksc00 from the root. The empty data for KSC00 leaves the file's content unchecked.
    check(*harness, {
                        {"enum -", kOk, root},
                        {"enum MSCP", kOk, mscp},
                        {"enum mscp flags=1", kInvalid, "-"},
                        {"enum keys", kDirNotFound, "-"},
                        {"enum mscpmscp1", kInvalid, "-"},
                        {"read - cardcf", kOk, "000000000000"},
                        {"read - cardapps", kOk, "6D73637000"},
                        {"read mscp KSC00", kOk, ""},
                        {"read mscp cardid", kFileNotFound, "-"},
                        {"read - ksc00", kFileNotFound, "-"},
                        {"read keys ksc00", kDirNotFound, "-"},
                        {"read mscp ksc00 flags=1", kInvalid, "-"},
                        {"read mscpmscp1 ksc00", kInvalid, "-"},
                        {"fileinfo mscp nofile", kFileNotFound, ""},
                        {"fileinfo keys ksc00", kDirNotFound, ""},
                        {"fileinfo mscp ksc00 version=2", kRevision, ""},
                    });
    struct Size {
        std::string dir, file, size;
    };
    // The sizes of cardcf and cardapps agree with the 6 and 5 bytes read above.
    for (const Size& s : {Size{"-", "cardid", "16"}, Size{"-", "cardcf", "6"}, Size{"-", "cardapps", "5"},
                          Size{"mscp", "cmapfile", "172"}, Size{"mscp", "ksc01", "3000"}}) {
        SCOPED_TRACE(s.file);
        // The result is dropped on purpose: the call empties the reader's log, so the check for
        // ksc01 sees just the commands that its own fileinfo caused.
        cardCommands();
        Reply info = harness->call("fileinfo " + s.dir + " " + s.file + " version=0");
        EXPECT_TRUE(info.ok()) << info.line;
        EXPECT_EQ(info["size"], s.size);
        EXPECT_EQ(info["version"], "1");
        EXPECT_EQ(info["ac"], "1");
        if (s.file == "ksc01") {
            EXPECT_TRUE(cardCommands().empty()) << "the size of a certificate file needs no card command";
        }
    }
    Reply free = harness->call("freespace version=0");
    EXPECT_TRUE(free.ok());
    // Unlike fileinfo, which answers version 1 to a request with version 0, this call leaves the
    // version at 0.
    EXPECT_EQ(free["version"], "0");
    EXPECT_EQ(free["bytes"], "0");
    EXPECT_EQ(free["available"], "0");
    // The same limit of two containers that the Free Space property reports in its last field.
    EXPECT_EQ(free["max"], "2");
    EXPECT_EQ(harness->call("freespace version=2").rc(), kRevision);
    EXPECT_EQ(harness->call("freespace flags=1").rc(), kInvalid);
    EXPECT_TRUE(harness->call("delete").ok());
    EXPECT_EQ(harness->finish(), 0);
}

// Runs each test once per harness build; the lambda ends the test names in bits64 or bits32.
INSTANTIATE_TEST_SUITE_P(Builds, MinidriverProperties, ::testing::Values(64, 32),
                         [](const auto& info) { return "bits" + std::to_string(info.param); });

}  // namespace
}  // namespace mdrvtest
