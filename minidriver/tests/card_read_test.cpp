// What the minidriver reads from the card, through the files and properties the provider asks
// for: serial number, certificates (checked against the card images), the container map built
// from the private-key directory, the CA bundle; and how answers that do not fit are handled.
#include <openssl/pkcs7.h>
#include <openssl/x509.h>

#include "md_fixture.h"

namespace mdrvtest {
namespace {

constexpr std::uint32_t kUnexpected = 0x8010001F;
constexpr std::uint32_t kNoMemory = 0x80100006;

const std::vector<std::string> kProfiles = {"chip0-vob", "chip0-kal", "chip1-vob", "chip1-kal"};

// The DER certificate at the start of a (zero-padded) certificate file.
Bytes derOf(const Bytes& file) {
    const unsigned char* p = file.data();
    X509* cert = d2i_X509(nullptr, &p, static_cast<long>(file.size()));
    if (!cert)
        return {};
    Bytes der(file.data(), p);
    X509_free(cert);
    return der;
}

// The certificates of a DER PKCS #7 bundle, each as DER.
std::vector<Bytes> bundleCertificates(const Bytes& bundle) {
    std::vector<Bytes> out;
    const unsigned char* p = bundle.data();
    PKCS7* p7 = d2i_PKCS7(nullptr, &p, static_cast<long>(bundle.size()));
    if (!p7)
        return out;
    if (PKCS7_type_is_signed(p7)) {
        STACK_OF(X509)* certs = p7->d.sign->cert;
        for (int i = 0; certs && i < sk_X509_num(certs); ++i) {
            unsigned char* der = nullptr;
            int n = i2d_X509(sk_X509_value(certs, i), &der);
            out.emplace_back(der, der + n);
            OPENSSL_free(der);
        }
    }
    PKCS7_free(p7);
    return out;
}

class MinidriverCardRead : public MinidriverTest {};

TEST_P(MinidriverCardRead, EachProfileGivesItsFiles) {
    for (const std::string& image : kProfiles) {
        SCOPED_TRACE(image);
        ejectCard();
        auto harness = openCard(image);
        const std::string serial = hexOf(serialOf(image));

        // Serial number and card identifier: the card's 8 bytes and 8 zero bytes, read once.
        Reply sn = harness->call("getprop Card+Serial+Number size=16");
        EXPECT_EQ(sn["data"], serial + "0000000000000000");
        EXPECT_EQ(sn["tail"], "intact");
        EXPECT_FALSE(cardCommands().empty());
        EXPECT_EQ(harness->call("getprop Card+Identifier size=16")["data"], serial + "0000000000000000");
        EXPECT_EQ(harness->call("read - cardid")["data"], serial + "0000000000000000");
        EXPECT_TRUE(cardCommands().empty()) << "the serial number is read once per context";

        // Certificates: the card's files as they are, and the DER the card holder's PEM holds.
        for (const auto& [file, path] : {std::pair<std::string, std::string>{"ksc00", "3F005F00EF09"},
                                         std::pair<std::string, std::string>{"ksc01", "3F005F00EF08"}}) {
            Reply cert = harness->call("read mscp " + file);
            ASSERT_TRUE(cert.ok()) << cert.line;
            const Bytes fromCard = cardsim::fromHex(cert["data"]);
            EXPECT_EQ(fromCard, cardsim::test::cardFile(image, path));
            EXPECT_FALSE(derOf(fromCard).empty());
        }

        // The container map from the private-key directory: DS_/NR_ and the serial, 2048 bits.
        Reply cmap = harness->call("read mscp cmapfile");
        ASSERT_TRUE(cmap.ok()) << cmap.line;
        const Bytes map = cardsim::fromHex(cmap["data"]);
        ASSERT_EQ(map.size(), 172u);
        for (int record = 0; record < 2; ++record) {
            const std::string name = std::string(record == 0 ? "DS_" : "NR_") + serial;
            Bytes expected(86, 0);
            for (std::size_t i = 0; i < name.size(); ++i)
                expected[2 * i] = static_cast<std::uint8_t>(name[i]);
            expected[80] = record == 0 ? 3 : 1;
            expected[82] = 0x00;  // 2048, little-endian
            expected[83] = 0x08;
            EXPECT_EQ(Bytes(map.begin() + 86 * record, map.begin() + 86 * (record + 1)), expected);
        }

        // The CA bundle holds the issuing and the root CA certificates.
        Reply roots = harness->call("read mscp msroots");
        ASSERT_TRUE(roots.ok()) << roots.line;
        const std::vector<Bytes> certs = bundleCertificates(cardsim::fromHex(roots["data"]));
        ASSERT_EQ(certs.size(), 2u);
        EXPECT_EQ(certs[0], derOf(cardsim::test::cardFile(image, "3F005F00EF10")));
        EXPECT_EQ(certs[1], derOf(cardsim::test::cardFile(image, "3F005F00EF11")));
        Reply rootsInfo = harness->call("fileinfo mscp msroots");
        EXPECT_EQ(rootsInfo["size"], roots["len"]);

        EXPECT_TRUE(harness->call("delete").ok());
        EXPECT_EQ(harness->finish(), 0) << "allocations left outstanding";
    }
}

TEST_P(MinidriverCardRead, ReadBinaryFollowsTheCardsChunks) {
    // Chip 1 answers 6C E7 to Le 00: chunks of 231 bytes after one repeat; chip 0 gives 256.
    for (const auto& [image, firstAnswer, chunks] :
         {std::tuple<std::string, std::string, int>{"chip1-vob", "6CE7", 9},
          std::tuple<std::string, std::string, int>{"chip0-vob", "9000", 8}}) {
        SCOPED_TRACE(image);
        ejectCard();
        auto harness = openCard(image);
        harness->call("getprop Card+Serial+Number size=16");
        cardCommands();
        ASSERT_TRUE(harness->call("read mscp ksc01").ok());
        std::vector<std::string> reads;
        for (const std::string& line : cardCommands())
            if (line.rfind("00B0", 0) == 0)
                reads.push_back(line);
        ASSERT_FALSE(reads.empty());
        EXPECT_EQ(reads[0].substr(reads[0].size() - 4), firstAnswer);
        const std::size_t repeats = firstAnswer == "6CE7" ? 1 : 0;
        EXPECT_EQ(reads.size(), chunks + repeats) << ::testing::PrintToString(reads);
        EXPECT_TRUE(harness->call("delete").ok());
        EXPECT_EQ(harness->finish(), 0);
    }
}

TEST_P(MinidriverCardRead, CardAnswersThatDoNotFitFailCleanly) {
    struct Case {
        const char* name;
        std::string match;   // the command the fault waits for
        std::string action;  // the answer it gets instead of the card's
        const char* request;
        std::uint32_t rc;
    };
    const std::vector<Case> cases = {
        {"PKI folder missing", "", "answer 6A82", "read mscp ksc00", kUnexpected},
        {"certificate read refused", "00B0", "answer 6982", "read mscp ksc01", kUnexpected},
        {"PrKDF not a sequence", "00B00000", "answer 31020208009000", "read mscp cmapfile", 0xFEFE},
        {"PrKDF entry past its end", "00B00000", "answer 30FF02029000", "read mscp cmapfile", 0xFEFE},
        {"serial number cut short", "00B0000708", "answer 00119000", "read - cardid", kUnexpected},
    };
    for (const char* image : {"chip0-kal", "chip1-vob"}) {
        ejectCard();
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(image) + ": " + c.name);
            auto harness = openCard(image);  // a fresh context: nothing read before
            if (std::string(c.request) != "read - cardid") {
                ASSERT_TRUE(harness->call("getprop Card+Serial+Number size=16").ok());
            }
            // The certificate file is selected with its folder on chip 1, on its own on chip 0.
            const std::string match = !c.match.empty()                    ? c.match
                                      : image == std::string("chip0-kal") ? "00A4000C025F00"
                                                                          : "00A4090C045F00EF09";
            control(0).fault(match, c.action);
            Reply r = harness->call(c.request);
            EXPECT_EQ(r.rc(), c.rc) << r.line;
            EXPECT_EQ(r["out"], "null");
            EXPECT_TRUE(harness->call("delete").ok());
            EXPECT_EQ(harness->finish(), 0);
            control(0).request("fault clear");
            ejectCard();
        }
    }
}

TEST_P(MinidriverCardRead, TheEndOfAFileKeepsWhatCameWithIt) {
    const Bytes file = cardsim::test::cardFile("chip0-vob", "3F005F00EF09");
    // The last chunk comes with 62 82 (the file ended before Le bytes): its bytes are the file's end.
    auto harness = openCard("chip0-vob");
    control(0).option("read_short_eof", "6282");
    Reply r = harness->call("read mscp ksc00");
    ASSERT_TRUE(r.ok()) << r.line;
    EXPECT_EQ(cardsim::fromHex(r["data"]), file);
    // A file that ends where a chunk ends: the next READ BINARY answers 6B00, the end.
    control(0).fault("00B00700", "answer 6B00");
    r = harness->call("read mscp ksc01");
    ASSERT_TRUE(r.ok()) << r.line;
    const Bytes signFile = cardsim::test::cardFile("chip0-vob", "3F005F00EF08");
    EXPECT_EQ(cardsim::fromHex(r["data"]), Bytes(signFile.begin(), signFile.begin() + 0x700));
    EXPECT_TRUE(harness->call("delete").ok());
    EXPECT_EQ(harness->finish(), 0);
}

TEST_P(MinidriverCardRead, ACardThatStopsAnsweringIsResetAndSelectedAgain) {
    auto harness = openCard("chip1-kal");
    ASSERT_TRUE(harness->call("getprop Card+Serial+Number size=16").ok());
    // The application selection fails in transmission: the card is reset and selected again, but
    // the read that met the failure still fails with it.
    control(0).fault("00A4040007", "comm-error");
    Reply failed = harness->call("read mscp ksc01");
    EXPECT_EQ(failed.rc(), kUnexpected) << failed.line;
    EXPECT_NE(logText().find("Card is confused, trying to recover..."), std::string::npos);
    EXPECT_NE(logText().find("  Card recovered in loop 0"), std::string::npos);
    EXPECT_FALSE(logOf(0, "reset").empty()) << "the card was reset";
    Reply again = harness->call("read mscp ksc01");
    EXPECT_TRUE(again.ok()) << again.line;
    EXPECT_EQ(cardsim::fromHex(again["data"]), cardsim::test::cardFile("chip1-kal", "3F005F00EF08"));
    EXPECT_TRUE(harness->call("delete").ok());
    EXPECT_EQ(harness->finish(), 0);
}

TEST_P(MinidriverCardRead, EveryAllocationFailureFreesWhatWasTaken) {
    auto harness = openCard("chip1-vob");
    ASSERT_TRUE(harness->call("getprop Card+Serial+Number size=16").ok());
    for (const char* request :
         {"read mscp ksc00", "read mscp cmapfile", "read mscp msroots", "read - cardid", "enum mscp"}) {
        for (int n = 0; n < 3; ++n) {
            SCOPED_TRACE(std::string(request) + " failing allocation " + std::to_string(n));
            harness->call("failalloc " + std::to_string(n));
            Reply r = harness->call(request);
            harness->call("failalloc -1");
            if (!r.ok()) {
                // A certificate read that fails is reported as unexpected, whatever the reason.
                EXPECT_TRUE(r.rc() == kNoMemory || r.rc() == kUnexpected) << r.line;
                if (r.line.find("out=") != std::string::npos) {
                    EXPECT_EQ(r["out"], "null");
                }
            }
            EXPECT_EQ(harness->call("allocs")["outstanding"], "1") << "only the context stays";
        }
    }
    EXPECT_TRUE(harness->call("delete").ok());
    EXPECT_EQ(harness->finish(), 0);
}

INSTANTIATE_TEST_SUITE_P(Builds, MinidriverCardRead, ::testing::Values(64, 32),
                         [](const auto& info) { return "bits" + std::to_string(info.param); });

}  // namespace
}  // namespace mdrvtest
