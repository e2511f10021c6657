// The secure-messaging building blocks against OpenSSL's command line: padding, two-key triple DES,
// the retail MAC, the session keys and the protected command forms; answers of every malformed
// shape are refused without reading past them.
#include "applayer/securemessaging/SecurityContextSession.h"
#include "common/MWException.h"
#include "common/tests/TempFolder.h"
#include "support/Programs.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

using namespace Velna;
using JurnTest::RunProgram;
using JurnTest::TempFolder;
using SecureMessaging::Bytes;

namespace {

Bytes FromHex(const std::string& hex) {
    Bytes out;
    for (size_t i = 0; i + 1 < hex.size();) {
        if (hex[i] == ' ') {
            i++;
            continue;
        }
        out.push_back(static_cast<unsigned char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
        i += 2;
    }
    return out;
}

std::string ToHex(const Bytes& bytes) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char b : bytes) {
        out += digits[b >> 4];
        out += digits[b & 0x0F];
    }
    return out;
}

Bytes Slice(const Bytes& b, size_t at, size_t n) { return Bytes(b.begin() + at, b.begin() + at + n); }

// Runs openssl over the bytes and returns its binary output.
class OpenSslCli {
public:
    // enc reads -in; dgst takes the file as its last argument.
    Bytes Run(std::vector<std::string> arguments, const Bytes& input, bool inputLast = false) {
        const std::string in = m_folder / "in", out = m_folder / "out";
        std::ofstream(in, std::ios::binary).write(reinterpret_cast<const char*>(input.data()), input.size());
        arguments.insert(arguments.begin(), "openssl");
        arguments.insert(arguments.end(), {"-out", out});
        if (inputLast)
            arguments.push_back(in);
        else
            arguments.insert(arguments.end(), {"-in", in});
        std::string messages;
        if (RunProgram(arguments, &messages) != 0)
            throw std::runtime_error("openssl failed: " + messages);
        std::ifstream result(out, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(result), std::istreambuf_iterator<char>());
    }
    Bytes Des3Cbc(const Bytes& key, const Bytes& iv, const Bytes& input, bool decrypt = false) {
        std::vector<std::string> args = {"enc", "-des-ede-cbc", "-K", ToHex(key), "-iv", ToHex(iv), "-nopad"};
        if (decrypt)
            args.push_back("-d");
        return Run(args, input);
    }
    // ISO/IEC 9797-1 MAC algorithm 3 from openssl enc alone: CBC under key 1 (as K1||K1) up to the
    // last block, then that block under DES-EDE K1||K2 chained from there.
    Bytes RetailMac(const Bytes& key, const Bytes& input) {
        const Bytes k1 = Slice(key, 0, 8);
        Bytes k1k1 = k1;
        k1k1.insert(k1k1.end(), k1.begin(), k1.end());
        Bytes chain(8, 0);
        if (input.size() > 8) {
            const Bytes head = Des3Cbc(k1k1, chain, Slice(input, 0, input.size() - 8));
            chain = Slice(head, head.size() - 8, 8);
        }
        return Des3Cbc(key, chain, Slice(input, input.size() - 8, 8));
    }
    Bytes Sha1(const Bytes& input) { return Run({"dgst", "-sha1", "-binary"}, input, true); }

private:
    TempFolder m_folder;
};

Bytes SscBytes(uint64_t ssc) {
    Bytes out(8);
    for (int i = 0; i < 8; i++)
        out[static_cast<size_t>(i)] = static_cast<unsigned char>(ssc >> (56 - 8 * i));
    return out;
}

TEST(SecureMessagingPadding, Method2) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"", "8000000000000000"},
        {"01020304050607", "0102030405060780"},
        {"0102030405060708", "0102030405060708 8000000000000000"},
    };
    for (const auto& c : cases) {
        Bytes padded = SecureMessaging::Pad(FromHex(c.in));
        EXPECT_EQ(ToHex(padded), ToHex(FromHex(c.out))) << c.in;
        ASSERT_TRUE(SecureMessaging::Unpad(padded)) << c.in;
        EXPECT_EQ(ToHex(padded), ToHex(FromHex(c.in)));
    }
    for (const char* bad : {"", "0000000000000000", "0102030405060708", "80 0000000000000000"}) {
        Bytes data = FromHex(bad);
        EXPECT_FALSE(SecureMessaging::Unpad(data)) << bad;
    }
}

TEST(SecureMessagingCrypto, TripleDesAndRetailMacAgreeWithOpenSsl) {
    OpenSslCli cli;
    const Bytes key = FromHex("0123456789ABCDEF FEDCBA9876543210");
    const Bytes data = FromHex("00112233445566778899AABBCCDDEEFF 0011223344556677");
    const Bytes encrypted = SecureMessaging::Encrypt3Des(key, data);
    EXPECT_EQ(ToHex(encrypted), ToHex(cli.Des3Cbc(key, Bytes(8, 0), data)));
    EXPECT_EQ(ToHex(SecureMessaging::Decrypt3Des(key, encrypted)), ToHex(data));
    // Refused, with the reason in the log and nothing on the host program's standard error.
    testing::internal::CaptureStderr();
    EXPECT_TRUE(SecureMessaging::Encrypt3Des(Bytes(), data).empty());
    EXPECT_TRUE(SecureMessaging::Encrypt3Des(key, Bytes(7)).empty());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

    // One block, three blocks; a counter that uses its high bytes.
    for (const uint64_t ssc : {uint64_t{1}, uint64_t{0x8877665544332211}}) {
        for (const Bytes& message : {Bytes(), data}) {
            const Bytes padded = SecureMessaging::Pad(message);
            Bytes input = SscBytes(ssc);
            input.insert(input.end(), padded.begin(), padded.end());
            EXPECT_EQ(ToHex(SecureMessaging::RetailMac(key, ssc, padded)), ToHex(cli.RetailMac(key, input)))
                << ssc << " " << message.size();
        }
    }
    EXPECT_TRUE(SecureMessaging::RetailMac(key, 1, Bytes(5)).empty());
}

TEST(SecureMessagingCrypto, SessionKeysAreTheStartOfSha1OfTheSecretAndACounter) {
    OpenSslCli cli;
    Bytes secret(128);
    for (size_t i = 0; i < secret.size(); i++)
        secret[i] = static_cast<unsigned char>(i * 7);
    for (const uint32_t counter : {1u, 2u}) {
        Bytes input = secret;
        input.insert(input.end(), {0, 0, 0, static_cast<unsigned char>(counter)});
        EXPECT_EQ(ToHex(SecureMessaging::DeriveKey(secret, counter)), ToHex(Slice(cli.Sha1(input), 0, 16)));
    }
    EXPECT_TRUE(SecureMessaging::DeriveKey(Bytes(), 1).empty());
}

class SecureMessagingSession : public ::testing::Test {
protected:
    void SetUp() override {
        secret = Bytes(128, 0x5A);
        ASSERT_TRUE(session.Start(secret));
        Bytes input = secret;
        input.insert(input.end(), {0, 0, 0, 1});
        kenc = Slice(cli.Sha1(input), 0, 16);
        input.back() = 2;
        kmac = Slice(cli.Sha1(input), 0, 16);
    }
    // The MAC that openssl computes over the counter, the padded header and the padded object.
    Bytes ExpectedMac(uint64_t ssc, const Bytes& header, const Bytes& object) {
        Bytes input = SscBytes(ssc);
        for (const Bytes& part : {SecureMessaging::Pad(header), SecureMessaging::Pad(object)})
            input.insert(input.end(), part.begin(), part.end());
        return cli.RetailMac(kmac, input);
    }

    OpenSslCli cli;
    Bytes secret, kenc, kmac;
    SMSession session;
};

TEST_F(SecureMessagingSession, ProtectedCommandsAsOpenSslComputesThem) {
    // READ BINARY: header, 0D, DO97 with Le, the MAC; the counter went from 1 to 2.
    const Bytes read = session.Protect(FromHex("0CB000E61E"));
    ASSERT_EQ(read.size(), 5u + 13u);
    EXPECT_EQ(ToHex(Slice(read, 0, 10)), "0CB000E60D97011E8E08");
    EXPECT_EQ(ToHex(Slice(read, 10, 8)), ToHex(ExpectedMac(2, FromHex("0CB000E6"), FromHex("97011E"))));

    // SELECT: the identifier padded and encrypted in DO87; openssl decrypts it.
    const Bytes select = session.Protect(FromHex("0CA4000002EF02"));
    ASSERT_EQ(select.size(), 5u + 8u + 13u);
    EXPECT_EQ(ToHex(Slice(select, 0, 8)), "0CA4000015870901");
    EXPECT_EQ(ToHex(cli.Des3Cbc(kenc, Bytes(8, 0), Slice(select, 8, 8), true)), "EF02800000000000");
    EXPECT_EQ(ToHex(Slice(select, 16, 2)), "8E08");
    EXPECT_EQ(ToHex(Slice(select, 18, 8)), ToHex(ExpectedMac(3, FromHex("0CA40000"), Slice(select, 5, 11))));
    EXPECT_EQ(session.Ssc(), 3u);

    // Too short, an Lc that does not match, a cryptogram too long for a one-byte length.
    Bytes tooLong = FromHex("0CD6000078");
    tooLong.resize(5 + 0x78);
    for (const Bytes& bad : {FromHex("0CB000"), FromHex("0CA4000003EF02"), tooLong})
        EXPECT_THROW(session.Protect(bad), CMWException) << ToHex(bad);
}

TEST_F(SecureMessagingSession, AnswersOfEveryShapeAreCheckedWithinTheirBytes) {
    // A well-formed status answer with the MAC of counter 2.
    const Bytes status = FromHex("99029000");
    Bytes good = status;
    good.insert(good.end(), {0x8E, 0x08});
    const Bytes mac = cli.RetailMac(kmac, [&] {
        Bytes input = SscBytes(2);
        const Bytes padded = SecureMessaging::Pad(status);
        input.insert(input.end(), padded.begin(), padded.end());
        return input;
    }());
    good.insert(good.end(), mac.begin(), mac.end());
    good.insert(good.end(), {0x90, 0x00});
    EXPECT_TRUE(session.CheckAnswerMac(good));

    const char* malformed[] = {
        "",                                     // nothing
        "9000",                                 // a bare status word
        "99029000 8E08 0102 9000",              // a MAC cut short
        "99029000 8F08 0102030405060708 9000",  // no MAC object
        "87",                                   // a tag alone
        "8781 9000",                            // a long length without its byte
        "8700 9000",                            // an empty object and no MAC
        "8710 01 0102030405060708 9000",        // a length past the answer
        "87820010 9000",                        // a length form the card does not use
        "8709 01 0102030405060708 9000",        // a cryptogram and no MAC
        "6F00",                                 // another first byte
    };
    for (const char* answer : malformed) {
        const uint64_t before = session.Ssc();
        EXPECT_FALSE(session.CheckAnswerMac(FromHex(answer))) << answer;
        EXPECT_EQ(session.Ssc(), before + 1) << answer;
        // Taking the data reads nothing outside the answer either (the sanitizers watch).
        Bytes data;
        (void)session.AnswerData(FromHex(answer), data);
    }
}

}  // namespace
