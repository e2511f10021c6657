#pragma once
// The Torlanda national card ("national" profile) on the card engine: the applet selection that the
// host probes, the signing commands (MSE:SET, PSO:HASH, PSO:COMPUTE DIGITAL SIGNATURE), GET DATA of
// the root CA key, GET CHALLENGE and EXTERNAL AUTHENTICATE under class 80, secure messaging
// (secure_messaging.h), and the knobs of the fault tests.
//
// Image options: chip (0 or 1), document (VOB or KAL), root_ca_key_modulus and
// root_ca_key_exponent, dh_p, dh_q and dh_g (hexadecimal). Knobs, also settable at run time:
// probe_answer ("status", "data" or "61"), not_found_status ("6A82" or "6A86") and sm_read_answer
// ("encrypted" or "plain").
#include <cstdint>
#include <map>
#include <memory>
#include <optional>

#include "engine/card.h"
#include "engine/profile.h"
#include "profiles/national/rsa_key.h"
#include "profiles/national/secure_messaging.h"

namespace cardsim {

class NationalProfile : public Profile {
public:
    void install(Card& card) override;
    void onReset(Card& card) override;
    bool setOption(Card& card, const std::string& name, const std::string& value) override;

private:
    enum class ProbeAnswer { Status, Data, MoreData };

    Response select(Card& card, const CommandApdu& c);
    Response manageSecurityEnvironment(Card& card, const CommandApdu& c);
    Response performSecurityOperation(Card& card, const CommandApdu& c);
    Response sign(Card& card, const Bytes& input);
    Response getData(const CommandApdu& c);
    const RsaKey& rsaKey(const KeySpec& spec);

    Bytes applet() const;

    // Settings.
    int chip_ = 1;
    bool kal_ = false;
    Bytes rootKeyModulus_;
    Bytes rootKeyExponent_;
    ProbeAnswer probeAnswer_ = ProbeAnswer::Status;
    std::uint16_t notFoundStatus_ = 0x6A82;

    // State, cleared on reset.
    struct SecurityEnvironment {
        std::optional<std::uint8_t> algorithm;  // absent: the input is signed as given
        std::uint8_t key = 0;
    };
    std::optional<SecurityEnvironment> environment_;
    std::optional<Bytes> hash_;  // PSO:HASH input on chip version 0

    Card::Handler isoSelect_;
    NationalSecureMessaging secureMessaging_;
    std::map<std::uint8_t, std::unique_ptr<RsaKey>> keys_;
};

}  // namespace cardsim
