/*
 * Turns the generic card engine into the national card by laying its own handlers over the
 * engine's instruction table. A signature takes several commands: MSE:SET stores the key and
 * algorithm, on chip version 0 PSO:HASH stores the input, and the compute command brings them
 * together in sign(), which checks the PINs before it uses the key. MSE, PSO and GET DATA also
 * serve secure messaging, which gets its own templates first or by their parameters. A reset
 * clears the environment, the hash and the session, while settings and parsed keys stay.
 */
#include "profiles/national/national_profile.h"

#include <algorithm>
#include <stdexcept>

namespace cardsim {

namespace {

const Bytes kVobApplet = fromHex("604632FF005502");
const Bytes kKalApplet = fromHex("604632FF005503");

// The whole AID is compared, so a shortened one is no applet selection and goes to the ISO
// handler.
bool isNationalApplet(const Bytes& aid) { return aid == kVobApplet || aid == kKalApplet; }

// The hash length that an MSE algorithm byte announces; 0 for input signed as given.
std::optional<std::size_t> hashLengthOf(std::uint8_t algorithm) {
    // Zero and nullopt differ: 0x02 is a known algorithm without a hash, while nullopt makes
    // MSE:SET refuse the byte.
    switch (algorithm) {
    case 0x02:
        return 0;
    case 0x12:
        return 20;
    case 0x42:
        return 32;
    case 0x52:
        return 48;
    case 0x62:
        return 64;
    default:
        return std::nullopt;
    }
}

// The authentication and signature keys; the card authentication key serves secure messaging.
bool isSigningKey(const KeySpec& key) {
    // A key without a role attribute does not count as a signing key, so MSE:SET answers that the
    // reference was not found.
    auto role = key.attributes.find("role");
    return role != key.attributes.end() && (role->second == "auth" || role->second == "sign");
}

std::uint16_t parseStatus(const std::string& value) {
    Bytes b = fromHex(value);
    if (b.size() != 2)
        throw std::invalid_argument("a status word is two bytes");
    // For "6A86" the bytes 6A and 86 give 0x6A << 8 | 0x86 = 0x6A86.
    return static_cast<std::uint16_t>(b[0] << 8 | b[1]);
}

}  // namespace

void NationalProfile::install(Card& card) {
    // This must be read before the next line replaces the entry; afterwards it would be the
    // profile's own select(), which would then call itself. Secure messaging gets the same ISO
    // handler, so not_found_status does not reach selections inside a session.
    isoSelect_ = card.instruction(0x00, 0xA4);
    card.setInstruction(0x00, 0xA4, [this](Card& c, const CommandApdu& a) { return select(c, a); });
    card.setInstruction(0x00, 0x22, [this](Card& c, const CommandApdu& a) { return manageSecurityEnvironment(c, a); });
    card.setInstruction(0x00, 0x2A, [this](Card& c, const CommandApdu& a) { return performSecurityOperation(c, a); });
    card.setInstruction(0x00, 0xCB, [this](Card&, const CommandApdu& a) { return getData(a); });
    // Class 80 knows GET CHALLENGE and EXTERNAL AUTHENTICATE alone; every other instruction of that
    // class is refused as a class the card does not support.
    Card::Handler isoChallenge = card.instruction(0x00, 0x84);
    // The wrapper reports each answer to secure messaging, which keeps the challenge for EXTERNAL
    // AUTHENTICATE. It is registered under class 80 alone, so a challenge fetched with class 00
    // does not count there.
    Card::Handler challenge = [this, isoChallenge](Card& c, const CommandApdu& a) {
        Response r = isoChallenge(c, a);
        secureMessaging_.challengeGiven(r);
        return r;
    };
    // The refusals go in first because the two registrations after the loop overwrite their
    // entries. The counter is an int since a std::uint8_t would wrap from 255 to 0 and the loop
    // would not end.
    for (int ins = 0; ins < 256; ++ins)
        card.setInstruction(0x80, static_cast<std::uint8_t>(ins),
                            [](Card&, const CommandApdu&) { return Response::status(sw::kClaNotSupported); });
    card.setInstruction(0x80, 0x84, challenge);
    card.setInstruction(0x80, 0x82,
                        [this](Card&, const CommandApdu& a) { return secureMessaging_.externalAuthenticate(a); });
    // Secure messaging: every instruction of classes 0C and 8C goes through the session.
    secureMessaging_.setPlainHandlers(isoSelect_, card.instruction(0x00, 0xB0));
    for (std::uint8_t cla : {0x0C, 0x8C})
        for (int ins = 0; ins < 256; ++ins)
            card.setInstruction(cla, static_cast<std::uint8_t>(ins), [this](Card& c, const CommandApdu& a) {
                return secureMessaging_.protectedCommand(c, a);
            });
}

// Options and the key cache are left alone, so a reset card keeps its knobs and need not parse its
// keys again.
void NationalProfile::onReset(Card&) {
    environment_.reset();
    hash_.reset();
    secureMessaging_.reset();
}

// An unknown name returns false, while a known name with a bad value throws.
bool NationalProfile::setOption(Card&, const std::string& name, const std::string& value) {
    if (name == "chip") {
        if (value != "0" && value != "1")
            throw std::invalid_argument("chip is 0 or 1");
        chip_ = value == "0" ? 0 : 1;
    } else if (name == "document") {
        if (value != "VOB" && value != "KAL")
            throw std::invalid_argument("document is VOB or KAL");
        kal_ = value == "KAL";
    } else if (name == "root_ca_key_modulus") {
        // Modulus and exponent may come in either order: the pair is passed on after each of them,
        // the first time with the other one still empty.
        rootKeyModulus_ = fromHex(value);
        if (rootKeyModulus_.size() != 128)
            throw std::invalid_argument("the modulus has 128 bytes");
    } else if (name == "root_ca_key_exponent") {
        rootKeyExponent_ = fromHex(value);
        if (rootKeyExponent_.size() != 3)
            throw std::invalid_argument("the exponent has 3 bytes");
    } else if (secureMessaging_.setOption(name, value)) {
        // Returning here skips the authority key update below, which these options do not affect.
        return true;
    } else if (name == "probe_answer") {
        if (value == "status")
            probeAnswer_ = ProbeAnswer::Status;
        else if (value == "data")
            probeAnswer_ = ProbeAnswer::Data;
        else if (value == "61")
            probeAnswer_ = ProbeAnswer::MoreData;
        else
            throw std::invalid_argument("probe_answer is status, data or 61");
    } else if (name == "not_found_status") {
        std::uint16_t status = parseStatus(value);
        if (status != 0x6A82 && status != 0x6A86)
            throw std::invalid_argument("not_found_status is 6A82 or 6A86");
        notFoundStatus_ = status;
    } else {
        return false;
    }
    // The root CA key 44 is also the authority that signs the terminals' certificates.
    secureMessaging_.setAuthorityKey(rootKeyModulus_, rootKeyExponent_);
    return true;
}

Bytes NationalProfile::applet() const { return kal_ ? kKalApplet : kVobApplet; }

Response NationalProfile::select(Card& card, const CommandApdu& c) {
    if (c.p1 == 0x04 && isNationalApplet(c.data)) {
        // The other document's applet is recognised but not present, so its selection fails here
        // without reaching the ISO handler.
        if (c.data != applet())
            return Response::status(notFoundStatus_);
        // The applet's files hang off the MF: selecting it starts every path walk from there.
        card.files().selectMf();
        // The last field, true, sends the answer out as it stands, so data goes with 9000 even
        // when the command has no Le. The final return of this block leaves it unset to get 61xx.
        if (c.p2 == 0x0C || probeAnswer_ == ProbeAnswer::Status)
            return Response{{}, sw::kOk, true};
        Bytes fcp = card.files().mf().fcp();
        if (probeAnswer_ == ProbeAnswer::Data)
            return Response{fcp, sw::kOk, true};
        return Response::ok(fcp);  // no Le: the engine answers 61xx and keeps it for GET RESPONSE
    }
    Response response = isoSelect_(card, c);
    // Just the file-not-found word is exchanged; other refusals of the ISO handler go out
    // unchanged.
    if (response.sw == sw::kFileNotFound)
        response.sw = notFoundStatus_;
    return response;
}

// Secure messaging looks at the command first and returns nullopt for templates that are not its
// own, such as the signing template B6 whose data starts with 80.
Response NationalProfile::manageSecurityEnvironment(Card& card, const CommandApdu& c) {
    if (std::optional<Response> r = secureMessaging_.manageSecurityEnvironment(c))
        return *r;
    if (c.p1 != 0x41 || c.p2 != 0xB6)
        return Response::status(sw::kIncorrectP1P2);
    const Bytes& d = c.data;
    SecurityEnvironment env;
    if (d.size() == 5 && d[0] == 0x80 && d[1] == 0x01 && d[2] == 0x84 && d[3] == 0x01) {
        // The card layer leaves the algorithm byte out for input that is signed as given
        // ("80 01 84 01 K"); the card takes it as an algorithm reference without value.
        env.key = d[4];
    } else if (d.size() == 6 && d[0] == 0x80 && d[1] == 0x01 && d[3] == 0x84 && d[4] == 0x01) {
        // The form is 80 01 algorithm 84 01 key: 80 01 42 84 01 K asks for key K with a 32-byte
        // hash.
        if (!hashLengthOf(d[2]))
            return Response::status(sw::kWrongData);
        // Algorithm 0x02 is stored as absent, so both ways to ask for input signed as given look
        // the same to sign().
        if (d[2] != 0x02)
            env.algorithm = d[2];
        env.key = d[5];
    } else {
        return Response::status(sw::kWrongData);
    }
    const KeySpec* key = card.key(env.key);
    if (!key || !isSigningKey(*key))
        return Response::status(sw::kReferenceNotFound);
    // The environment is stored after every check has passed, so a refused MSE:SET leaves the
    // earlier one in force. Dropping the hash means that PSO:HASH has to follow MSE:SET, and no
    // input sent for one key is signed with another.
    environment_ = env;
    hash_.reset();
    return Response::ok();
}

Response NationalProfile::performSecurityOperation(Card& card, const CommandApdu& c) {
    if (c.p1 == 0x00 && c.p2 == 0xBE)  // VERIFY CERTIFICATE of the terminal
        return secureMessaging_.verifyCertificate(c);
    if (c.p1 == 0x90 && c.p2 == 0xA0) {  // PSO:HASH, chip version 0 only
        if (chip_ != 0)
            return Response::status(sw::kIncorrectP1P2);
        const Bytes& d = c.data;
        // The data is 90 L hash, so a 32-byte hash comes as 34 bytes with L = 20 hex. Whether the
        // length suits the algorithm is left to sign().
        if (d.size() < 3 || d[0] != 0x90 || d[1] != d.size() - 2)
            return Response::status(sw::kWrongData);
        hash_ = Bytes(d.begin() + 2, d.end());
        return Response::ok();
    }
    if (c.p1 != 0x9E || c.p2 != 0x9A)
        return Response::status(sw::kIncorrectP1P2);
    if (chip_ == 0) {  // the input came with PSO:HASH
        if (!c.data.empty())
            return Response::status(sw::kWrongLength);
        if (!hash_)
            return Response::status(sw::kConditionsNotSatisfied);
        // Moving the bytes out leaves the optional engaged, so reset() is what makes a second
        // compute command without a new PSO:HASH fail. It runs before sign(), so a refused
        // signature uses up the hash as well.
        Bytes input = std::move(*hash_);
        hash_.reset();
        return sign(card, input);
    }
    if (c.data.empty())
        return Response::status(sw::kWrongLength);
    return sign(card, c.data);
}

Response NationalProfile::sign(Card& card, const Bytes& input) {
    if (!environment_)
        return Response::status(sw::kConditionsNotSatisfied);
    const KeySpec* spec = card.key(environment_->key);
    if (!spec)
        return Response::status(sw::kReferenceNotFound);
    // One verified PIN out of the key's list is enough, and a key that lists none is open to all.
    const bool opened = spec->pins.empty() || std::any_of(spec->pins.begin(), spec->pins.end(),
                                                          [&](std::uint8_t p) { return card.verified(p); });
    if (!opened)
        return Response::status(sw::kSecurityNotSatisfied);

    Bytes block;
    if (environment_->algorithm) {
        // Dereferencing is sound because MSE:SET stores just the bytes that hashLengthOf() knows.
        // With algorithm 0x42, 32 input bytes get a 19-byte prefix and make a block of 51.
        if (input.size() != *hashLengthOf(*environment_->algorithm))
            return Response::status(sw::kWrongData);
        block = digestInfoPrefix(input.size());
    }
    block.insert(block.end(), input.begin(), input.end());
    const RsaKey& key = rsaKey(*spec);
    // PKCS#1 v1.5 padding needs at least 11 bytes: 00 01, eight FF and 00. Checking here gives the
    // host a status word, where RsaKey::sign() would throw.
    if (block.size() + 11 > key.modulusBytes())
        return Response::status(sw::kWrongData);
    return Response::ok(key.sign(block));
}

const RsaKey& NationalProfile::rsaKey(const KeySpec& spec) {
    // The lookup creates an empty slot on first use and the key is parsed into it. The unique_ptr
    // keeps the returned reference valid when other keys are added.
    std::unique_ptr<RsaKey>& key = keys_[spec.ref];
    if (!key)
        key = std::make_unique<RsaKey>(spec.privateKey);
    return *key;
}

Response NationalProfile::getData(const CommandApdu& c) {
    // 00 CB 00 FF 0A  B6 03 83 01 <key>  7F 49 02 <81 modulus | 82 exponent> 00
    if (c.p1 != 0x00 || c.p2 != 0xFF)
        return Response::status(sw::kIncorrectP1P2);
    if (std::optional<Response> r = secureMessaging_.getData(c))
        return *r;
    const Bytes& d = c.data;
    const Bytes head = fromHex("B6038301");
    // The size is tested first, so the comparison of the head and the indexed bytes stay inside
    // the data.
    if (d.size() != 10 || !std::equal(head.begin(), head.end(), d.begin()) || d[5] != 0x7F || d[6] != 0x49 ||
        d[7] != 0x02 || d[9] != 0x00 || (d[8] != 0x81 && d[8] != 0x82))
        return Response::status(sw::kWrongData);
    if (d[4] != 0x44 || rootKeyModulus_.empty() || rootKeyExponent_.empty())
        return Response::status(sw::kReferenceNotFound);
    // The key template with two-byte lengths, so that the modulus starts at byte 14 of the first
    // answer and the exponent at byte 13 of the second, where the host takes them.
    Bytes out = fromHex("B603830144");
    if (d[8] == 0x81) {
        // 0084 is 132: four bytes for tag 81 and its length 82 00 80, then 128 bytes of modulus.
        // The five bytes already in the answer plus these nine give the offset 14.
        Bytes t = fromHex("7F49820084818200 80");
        out.insert(out.end(), t.begin(), t.end());
        out.insert(out.end(), rootKeyModulus_.begin(), rootKeyModulus_.end());
    } else {
        // 0006 covers tag 82, its length 81 03 and the three exponent bytes; 5 + 8 gives the
        // offset 13.
        Bytes t = fromHex("7F4982000682 8103");
        out.insert(out.end(), t.begin(), t.end());
        out.insert(out.end(), rootKeyExponent_.begin(), rootKeyExponent_.end());
    }
    return Response::ok(out);
}

}  // namespace cardsim
