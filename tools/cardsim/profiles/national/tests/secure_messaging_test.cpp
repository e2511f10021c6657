// The card's side of secure messaging in process (the host's side is tested through pcscd by the
// application layer): the order the steps need, one try per challenge, and a protected command
// the card cannot accept ending the session.
#include <openssl/pem.h>
#include <openssl/rsa.h>

#include "engine/card.h"
#include "national_card.h"
#include "profiles/national/sm_crypto.h"

namespace cardsim::test {
namespace {

Bytes hexOf(const std::string& s) { return fromHex(s); }

std::string sendHex(Card& card, const Bytes& command) { return toHex(card.transmit(command)); }
std::string sendHex(Card& card, const std::string& command) { return sendHex(card, fromHex(command)); }

// The terminal's raw RSA signature of a 128-byte block.
Bytes terminalSign(const Bytes& block) {
    FILE* f = std::fopen((imagesDir() + "/pki/keys/terminal.key.pem").c_str(), "r");
    if (!f)
        throw std::runtime_error("no terminal key");
    EVP_PKEY* key = PEM_read_PrivateKey(f, nullptr, nullptr, nullptr);
    std::fclose(f);
    EVP_PKEY_CTX* ctx = key ? EVP_PKEY_CTX_new(key, nullptr) : nullptr;
    std::size_t size = 128;
    Bytes out(size);
    const bool ok = ctx && EVP_PKEY_sign_init(ctx) == 1 && EVP_PKEY_CTX_set_rsa_padding(ctx, RSA_NO_PADDING) == 1 &&
                    EVP_PKEY_sign(ctx, out.data(), &size, block.data(), block.size()) == 1;
    EVP_PKEY_CTX_free(ctx);
    EVP_PKEY_free(key);
    if (!ok)
        throw std::runtime_error("terminal signature failed");
    return out;
}

class SecureMessagingCard : public ::testing::Test {
protected:
    SecureMessagingCard() : card_(CardImage::load(imagePath("chip1-vob"))) {
        card_.reset();
        card_.setProtocol(Protocol::T1);  // answers with data come at once
    }

    Bytes option(const std::string& name) { return fromHex(card_.image().options.at(name)); }

    // Key agreement, certificate and challenge; returns the challenge block signed by the
    // terminal (the EXTERNAL AUTHENTICATE command).
    Bytes prepare() {
        const Bytes p = option("dh_p"), q = option("dh_q"), g = option("dh_g");
        sm::DhKeyPair terminal(p, q, g);
        kifd_ = terminal.publicValue();
        EXPECT_EQ(sendHex(card_, "002241A689830132950180918180" + toHex(kifd_)), "9000");
        const std::string kicc = sendHex(card_, "00CB00FF04A6029100 00");
        kicc_ = fromHex(kicc.substr(12, 256));
        k_ = terminal.secret(kicc_);
        EXPECT_EQ(sendHex(card_, "002241B606830144950180"), "9000");
        const Bytes cvc = readFile(imagesDir() + "/pki/terminal.cvc");
        Bytes pso = hexOf("002A00BED1");
        pso.insert(pso.end(), cvc.begin(), cvc.end());
        EXPECT_EQ(sendHex(card_, pso), "9000");
        const Bytes chr = {'T', 'L', 'T', 'E', 'R', 'M', '0', '1'};
        EXPECT_EQ(sendHex(card_, "002241A40D9501808308" + toHex(chr)), "9000");
        const std::string challenge = sendHex(card_, "8084000008");
        const Bytes rndIcc = fromHex(challenge.substr(0, 16));
        const Bytes prnd(106, 0x42);
        const Bytes h = sm::sha1({&prnd, &kifd_, &chr, &rndIcc, &kicc_, &g, &p, &q});
        Bytes block{0x6A};
        block.insert(block.end(), prnd.begin(), prnd.end());
        block.insert(block.end(), h.begin(), h.end());
        block.push_back(0xBC);
        const Bytes signature = terminalSign(block);
        Bytes ea = hexOf("8082000088");
        ea.insert(ea.end(), chr.begin(), chr.end());
        ea.insert(ea.end(), signature.begin(), signature.end());
        return ea;
    }

    // A protected command as the host builds it, with the next counter value.
    Bytes protect(const Bytes& header, const Bytes& data) {
        const Bytes kenc = sm::sessionKey(k_, 1), kmac = sm::sessionKey(k_, 2);
        Bytes object{0x87, static_cast<std::uint8_t>(data.size() + 1), 0x01};
        const Bytes cryptogram = sm::encrypt3Des(kenc, data);  // data given padded (or not)
        object.insert(object.end(), cryptogram.begin(), cryptogram.end());
        Bytes input = sm::pad(header);
        const Bytes padded = sm::pad(object);
        input.insert(input.end(), padded.begin(), padded.end());
        const Bytes mac = sm::retailMac(kmac, ++ssc_, input);
        Bytes out = header;
        out.push_back(static_cast<std::uint8_t>(object.size() + 10));
        out.insert(out.end(), object.begin(), object.end());
        out.insert(out.end(), {0x8E, 0x08});
        out.insert(out.end(), mac.begin(), mac.end());
        return out;
    }

    Card card_;
    Bytes kifd_, kicc_, k_;
    std::uint64_t ssc_ = 1;
};

TEST_F(SecureMessagingCard, EachStepNeedsTheOneBefore) {
    const struct {
        const char* what;
        const char* command;
        const char* answer;
    } cases[] = {
        {"the card's DH value before the terminal's", "00CB00FF04A602910000", "6985"},
        {"a certificate without the authority", "002A00BE0100", "6985"},
        {"an authority other than 44", "002241B606830145950180", "6A88"},
        {"a holder that no certificate named", "002241A40D95018083085445524D494E414C", "6A88"},
        {"an external authentication without anything", "808200000100", "6985"},
        {"a key agreement value of the wrong size", "002241A60B8301329501809181800102", "6A80"},
        {"a protected command without a session", "0CA400000D97010E8E080102030405060708", "6988"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(sendHex(card_, c.command), c.answer) << c.what;
}

TEST_F(SecureMessagingCard, AChallengeServesOneTry) {
    const Bytes ea = prepare();
    EXPECT_EQ(sendHex(card_, ea), "9000");
    EXPECT_EQ(sendHex(card_, ea), "6985");
}

TEST_F(SecureMessagingCard, ABadPaddingOrMacEndsTheSession) {
    ASSERT_EQ(sendHex(card_, prepare()), "9000");
    // MSE for the internal authentication, padded as it must be: accepted.
    const Bytes header = hexOf("0C2241A4");
    ASSERT_EQ(sendHex(card_, protect(header, sm::pad(hexOf("840177950180")))), "610E");
    ++ssc_;  // the answer's MAC
    // The same with data that ends in no padding: the MAC is right, the session ends all the same.
    EXPECT_EQ(sendHex(card_, protect(header, hexOf("8401779501800001"))), "6988");
    EXPECT_EQ(sendHex(card_, protect(header, sm::pad(hexOf("840177950180")))), "6988");
}

}  // namespace
}  // namespace cardsim::test
