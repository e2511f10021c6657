#pragma once
// The national card's side of secure messaging: the Diffie-Hellman key agreement with the terminal
// (its value by MSE, the card's by GET DATA), the verification of the terminal's card-verifiable
// certificate with the authority key, GET CHALLENGE and EXTERNAL AUTHENTICATE of the terminal, and
// then the protected commands (class 0C/8C): MSE and INTERNAL AUTHENTICATE with the card
// authentication key, SELECT and READ BINARY. Every protected command's MAC is checked; a bad one
// answers 69 88 and ends the session. tools/cardsim/README.md describes the formats.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "engine/card.h"
#include "profiles/national/rsa_key.h"
#include "profiles/national/sm_crypto.h"

namespace cardsim {

class NationalSecureMessaging {
public:
    // Image options dh_p, dh_q, dh_g (hexadecimal) and the knob sm_read_answer ("encrypted" or
    // "plain"). False for another name.
    bool setOption(const std::string& name, const std::string& value);
    // The authority's key: the root CA key 44 of GET DATA.
    void setAuthorityKey(const Bytes& modulus, const Bytes& exponent);
    // The engine's handlers that protected SELECT and READ BINARY run inside the session.
    void setPlainHandlers(Card::Handler select, Card::Handler readBinary);
    void reset();

    // GET DATA with an A6 template (DH parameters, the card's DH value); nullopt for another.
    std::optional<Response> getData(const CommandApdu& c);
    // MSE SET 41 A6 (key agreement), 41 A4 with 95 01 80 83 08 (holder reference for the external
    // authentication), 41 B6 with 83 01 44 (authority key for the certificate); nullopt for another.
    std::optional<Response> manageSecurityEnvironment(const CommandApdu& c);
    // PSO VERIFY CERTIFICATE 00 2A 00 BE.
    Response verifyCertificate(const CommandApdu& c);
    // Remembers the card's last challenge of 8 bytes.
    void challengeGiven(const Response& answer);
    // EXTERNAL AUTHENTICATE 80 82 00 00.
    Response externalAuthenticate(const CommandApdu& c);
    // Every command of class 0C and 8C.
    Response protectedCommand(Card& card, const CommandApdu& c);

private:
    struct Terminal {
        Bytes chr, modulus, exponent;
    };
    struct Session {
        Bytes kenc, kmac;
        std::uint64_t ssc = 0;
        Bytes rndIcc;
        std::optional<std::uint8_t> internalAuthKey;
    };
    // The answer of an inner command: data (none for a bare status) and how its DO87 writes its
    // length.
    struct Inner {
        std::optional<Bytes> data;
        std::uint16_t sw = 0x9000;
        bool longLength = true;  // 87 81 L even when L < 128
        bool plain = false;      // DO81 instead of DO87
        Bytes rndIfd;            // set by INTERNAL AUTHENTICATE: the counter starts anew
    };

    Inner select(Card& card, const CommandApdu& inner);
    Inner readBinary(Card& card, const CommandApdu& inner);
    Inner mseInternal(Card& card, const CommandApdu& inner);
    Inner internalAuthenticate(Card& card, const CommandApdu& inner);
    Response endSession();

    Bytes p_, q_, g_;
    Bytes authorityModulus_, authorityExponent_;
    bool plainReads_ = false;
    Card::Handler select_, readBinary_;

    // State, cleared on reset.
    std::unique_ptr<sm::DhKeyPair> dh_;
    Bytes kifd_, kicc_, k_;
    bool authoritySelected_ = false;
    std::optional<Terminal> terminal_;
    bool terminalSelected_ = false;
    std::optional<Bytes> challenge_;
    std::optional<Session> session_;
    std::map<std::uint8_t, std::unique_ptr<RsaKey>> keys_;
};

}  // namespace cardsim
