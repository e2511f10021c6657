// Signing with the card's keys (checked by OpenSSL against the card's certificates), GET DATA of
// the root CA key and GET CHALLENGE.
#include <openssl/evp.h>

#include "national_card.h"

namespace cardsim::test {
namespace {

// Signs on the card and lets OpenSSL check the result against the card's certificates, then tests
// the refusals, the root key and the challenge. A signature needs a verified PIN, then an MSE that
// sets algorithm and key, then the signing commands, which differ by chip version; signOnCard does
// all but the PIN. It throws on an unexpected status word, so tests can expect a refusal as an
// exception. The input is a bare hash, or a whole DigestInfo when no digest is named.
const Bytes kMessage = {'J', 'U', 'R', 'N', ' ', 't', 'e', 's', 't'};

// The buffer starts at OpenSSL's largest digest size and is cut to the length reported, for
// example 20 bytes for SHA1.
Bytes digest(const char* name, const Bytes& data) {
    Bytes out(EVP_MAX_MD_SIZE);
    unsigned int length = 0;
    EVP_Digest(data.data(), data.size(), out.data(), &length, EVP_get_digestbyname(name), nullptr);
    out.resize(length);
    return out;
}

// Gives one byte as two digits, 32 as 20. A value above 255 would lose its upper bits in the cast,
// so it suits short lengths only.
std::string byteHex(std::size_t n) { return toHex(Bytes{static_cast<std::uint8_t>(n)}); }

// The signature of `input` by the key, with the chip version's command sequence.
Bytes signOnCard(CardConnection& card, int chip, const std::string& mseData, const Bytes& input) {
    // mseData is hexadecimal text, so half its size is the byte count: 800142840182 has 12 digits
    // and gives Lc 06.
    std::string mse = tx(card, "002241B6" + byteHex(mseData.size() / 2) + mseData);
    if (mse != "9000")
        throw std::runtime_error("MSE answered " + mse);
    std::string answer;
    if (chip == 0) {
        // Chip version 0 takes the hash in a command of its own, wrapped in tag 90. A 32-byte hash
        // gives Lc 22 and the data 9020 followed by the hash; the signing command after it then
        // carries no data.
        std::string hash =
            tx(card, "002A90A0" + byteHex(input.size() + 2) + "90" + byteHex(input.size()) + toHex(input));
        if (hash != "9000")
            throw std::runtime_error("PSO:HASH answered " + hash);
        answer = tx(card, "002A9E9A00");
    } else {
        // Chip version 1 takes the input inside the signing command. 6100 announces 256 bytes or
        // more, which GET RESPONSE with Le 00 fetches.
        std::string more = tx(card, "002A9E9A" + byteHex(input.size()) + toHex(input));
        if (more != "6100")
            throw std::runtime_error("PSO:CDS answered " + more);
        answer = tx(card, "00C0000000");
    }
    // The length test comes first because size() is unsigned: on a shorter answer the subtraction
    // would wrap round and substr would throw std::out_of_range.
    if (answer.size() < 4 || answer.substr(answer.size() - 4) != "9000")
        throw std::runtime_error("the signature answer is " + answer);
    return fromHex(answer.substr(0, answer.size() - 4));
}

struct SignCase {
    const char* digest;     // null: the input is a DigestInfo, signed as given
    std::string algorithm;  // MSE algorithm byte; empty: left out, as the card layer does
};

class NationalSigning : public NationalCardTest {};

TEST_F(NationalSigning, SignaturesVerifyWithTheCardsCertificates) {
    const std::vector<SignCase> cases = {{"SHA1", "12"},   {"SHA256", "42"}, {"SHA384", "52"},
                                         {"SHA512", "62"}, {nullptr, "02"},  {nullptr, ""}};
    for (const Profile& p : nationalProfiles()) {
        CardConnection& card = insertCard(p.image);
        // Both PINs are verified once per card and must last for all the signatures in the loops
        // below.
        ASSERT_EQ(tx(card, "0020008108" + pinBlock(kAuthPin)), "9000");
        ASSERT_EQ(tx(card, "0020008208" + pinBlock(kSignPin)), "9000");
        const std::string dir = imagesDir() + "/cards/" + p.image + "/";
        // The key references that the card layer (and, on chip version 1, the minidriver) use.
        std::vector<std::pair<std::string, std::string>> keys = {{"auth", p.chip == 0 ? "01" : "81"},
                                                                 {"sign", p.chip == 0 ? "02" : "82"}};
        // References 83 and 84 must give signatures that verify with the same two certificates as
        // 81 and 82.
        if (p.chip == 1)
            keys.insert(keys.end(), {{"auth", "83"}, {"sign", "84"}});
        for (const auto& [role, ref] : keys) {
            for (const SignCase& c : cases) {
                SCOPED_TRACE(p.image + " key " + ref + " " + (c.digest ? c.digest : "as given") + " " + c.algorithm);
                Bytes input = digest(c.digest ? c.digest : "SHA256", kMessage);
                if (!c.digest) {  // a SHA-256 DigestInfo built by the host
                    // These 19 bytes and the 32 of the hash make an input of 51 bytes. They go in
                    // front, since the DigestInfo ends with the hash.
                    Bytes info = fromHex("3031300D060960864801650304020105000420");
                    input.insert(input.begin(), info.begin(), info.end());
                }
                // Without an algorithm the tag and length 8001 stay and just the value is missing:
                // key 81 gives 8001840181, five bytes, and the card must still sign.
                std::string mse = c.algorithm.empty() ? "80018401" + ref : "8001" + c.algorithm + "8401" + ref;
                Bytes signature = signOnCard(card, p.chip, mse, input);
                EXPECT_EQ(signature.size(), 256u);
                // With a null digest the signature must contain the DigestInfo itself, so the
                // input takes the place of the message.
                EXPECT_TRUE(verifiesWith(dir + role + ".crt.pem", signature, c.digest ? kMessage : input, c.digest));
            }
        }
    }
}

TEST_F(NationalSigning, EachKeyNeedsItsOwnPin) {
    // The braces copy the two profiles into a list that lives as long as the loop, so p stays
    // valid although each nationalProfiles() result is a temporary.
    for (const Profile& p : {nationalProfiles()[0], nationalProfiles()[2]}) {
        SCOPED_TRACE(p.image);
        CardConnection& card = insertCard(p.image);
        Bytes hash = digest("SHA256", kMessage);
        const std::string auth = p.chip == 0 ? "01" : "81", sign = p.chip == 0 ? "02" : "82";
        ASSERT_EQ(tx(card, "0020008208" + pinBlock(kSignPin)), "9000");  // the signature PIN only
        // Any refusal inside signOnCard counts, whether it comes at the MSE or at a later command.
        EXPECT_THROW(signOnCard(card, p.chip,
                                "800142"
                                "8401" +
                                    auth,
                                hash),
                     std::runtime_error);
        EXPECT_NO_THROW(signOnCard(card, p.chip,
                                   "800142"
                                   "8401" +
                                       sign,
                                   hash));
        EXPECT_EQ(tx(card, "002241B606800142840177"), "6A88");  // no such key
        EXPECT_EQ(tx(card, "002241B606800199840101"), "6A80");  // no such algorithm
    }
}

TEST_F(NationalSigning, WrongCommandsAreRefused) {
    CardConnection& card = insertCard("chip1-vob");
    ASSERT_EQ(tx(card, "0020008208" + pinBlock(kSignPin)), "9000");
    // The PIN is verified already, so 6985 can be put down to the missing MSE.
    EXPECT_EQ(tx(card, "002A9E9A20" + std::string(64, '0')), "6985");  // no MSE
    ASSERT_EQ(tx(card, "002241B606800142840182"), "9000");
    EXPECT_EQ(tx(card, "002A9E9A14" + std::string(40, '0')), "6A80");  // 20 bytes for SHA-256
    EXPECT_EQ(tx(card, "002A90A0049002AABB"), "6A86");                 // PSO:HASH is chip version 0's
    card.reconnect(SCARD_RESET_CARD);                                  // the environment ends with the reset
    // The reset ended the PIN verification too. Verifying again leaves the lost MSE as the reason
    // for the 6985 below.
    ASSERT_EQ(tx(card, "0020008208" + pinBlock(kSignPin)), "9000");
    EXPECT_EQ(tx(card, "002A9E9A20" + std::string(64, '0')), "6985");
}

TEST_F(NationalSigning, RootCaKeyAndChallenge) {
    for (const Profile& p : {nationalProfiles()[1], nationalProfiles()[3]}) {
        SCOPED_TRACE(p.image);
        CardConnection& card = insertCard(p.image, SCARD_PROTOCOL_T0);
        // Over T=0 the card first answers 61xx, and xx becomes the Le of GET RESPONSE. The checks
        // inside are EXPECT because a gtest ASSERT cannot be used in a function that returns a
        // value.
        auto getData = [&](const std::string& which) {
            std::string more = tx(card, "00CB00FF0AB6038301447F4902" + which + "0000");
            EXPECT_EQ(more.substr(0, 2), "61");
            std::string answer = tx(card, "00C00000" + more.substr(2, 2));
            EXPECT_EQ(answer.substr(answer.size() - 4), "9000");
            return fromHex(answer.substr(0, answer.size() - 4));
        };
        Bytes both = getData("81");
        Bytes exponent = getData("82");
        both.insert(both.end(), exponent.begin(), exponent.end());
        // Where the host takes them: the modulus at byte 14, the exponent at byte 155.
        ASSERT_EQ(both.size(), 158u);
        EXPECT_EQ(Bytes(both.begin() + 14, both.begin() + 142), rootKeyModulus());
        EXPECT_EQ(toHex(Bytes(both.begin() + 155, both.end())), "010001");

        std::string challenge = tx(card, "8084000008");
        // Eight random bytes are 16 digits, and the status word adds four.
        EXPECT_EQ(challenge.size(), 2u * 8 + 4);
        EXPECT_EQ(challenge.substr(16), "9000");
        EXPECT_NE(tx(card, "8084000008"), challenge);
        EXPECT_EQ(tx(card, "80CA000000"), "6E00");
        EXPECT_EQ(tx(card, "00CB00FF0AB6038301457F4902810000"), "6A88");  // no key 45
    }
}

}  // namespace
}  // namespace cardsim::test
