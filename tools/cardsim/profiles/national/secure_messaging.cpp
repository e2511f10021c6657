/*
 * Plays the card's part in secure messaging, from key agreement to protected commands. The order
 * is fixed by state: a DH agreement, the choice of the authority key, the terminal's certificate,
 * the choice of that terminal, a fresh challenge and then externalAuthenticate(), which opens the
 * session. From there protectedCommand() checks the MAC, decrypts, runs one of four inner commands
 * and wraps its answer. A new agreement or a reset drops all of this state, and a malformed or
 * wrongly MACed command ends the session alone.
 */
#include "profiles/national/secure_messaging.h"

#include <algorithm>
#include <stdexcept>
#include <vector>

namespace cardsim {

namespace {

constexpr std::uint16_t kSmObjectsWrong = 0x6988;
constexpr std::uint16_t kVerificationFailed = 0x6300;
constexpr std::size_t kDhSize = 128;
constexpr std::size_t kChrSize = 8;
constexpr std::size_t kBlockSize = 128;
// What is left of a 128-byte block after the leading 6A, a 20-byte SHA-1 and the closing BC: 128 -
// 1 - 20 - 1 = 106.
constexpr std::size_t kPrndSize = 106;
// The terminal certificate's recovered message: CPI, CAR, serial number, CHR, CHA, algorithm
// identifier, modulus, exponent.
constexpr std::size_t kCvcMessageSize = 1 + 8 + 4 + 8 + 7 + 6 + 128 + 4;
// The offsets add up the fields before them: CHR at 1 + 8 + 4 = 13, modulus at 13 + 8 + 7 + 6 =
// 34, exponent at 34 + 128 = 162.
constexpr std::size_t kCvcCarAt = 1, kCvcChrAt = 13, kCvcModulusAt = 34, kCvcExponentAt = 162;

// The raw bytes are kept because the command MAC covers each object exactly as the host coded it.
struct Tlv {
    unsigned tag = 0;
    Bytes value;
    Bytes raw;  // tag, length and value as they came
};

// BER-TLV objects one after the other (tags of one or two bytes, lengths of up to 81/82 forms).
// nullopt when one does not fit.
std::optional<std::vector<Tlv>> parseTlvs(const Bytes& d) {
    // Empty input yields an empty list, not nullopt, so callers check the number of objects as
    // well.
    std::vector<Tlv> out;
    std::size_t at = 0;
    while (at < d.size()) {
        const std::size_t start = at;
        unsigned tag = d[at++];
        // Five low bits set mean that the tag goes on in the next byte: 7F 21 becomes 0x7F21.
        if ((tag & 0x1F) == 0x1F) {
            if (at >= d.size())
                return std::nullopt;
            tag = tag << 8 | d[at++];
        }
        if (at >= d.size())
            return std::nullopt;
        std::size_t len = d[at++];
        if (len == 0x81 || len == 0x82) {
            // 81 is followed by one length byte and 82 by two, so 82 00 80 reads as 128.
            const std::size_t n = len - 0x80;
            if (d.size() - at < n)
                return std::nullopt;
            len = 0;
            for (std::size_t i = 0; i < n; ++i)
                len = len << 8 | d[at++];
        } else if (len > 0x80) {
            return std::nullopt;
        }
        // The position does not pass the end, so this subtraction cannot wrap, whereas adding a
        // large length to it would be harder to bound.
        if (d.size() - at < len)
            return std::nullopt;
        Tlv t;
        t.tag = tag;
        t.value.assign(d.begin() + static_cast<std::ptrdiff_t>(at), d.begin() + static_cast<std::ptrdiff_t>(at + len));
        at += len;
        t.raw.assign(d.begin() + static_cast<std::ptrdiff_t>(start), d.begin() + static_cast<std::ptrdiff_t>(at));
        out.push_back(std::move(t));
    }
    return out;
}

Bytes concat(std::initializer_list<const Bytes*> parts) {
    Bytes out;
    for (const Bytes* p : parts)
        out.insert(out.end(), p->begin(), p->end());
    return out;
}

// There is no range check here; callers have to know that at + n lies within the buffer.
Bytes slice(const Bytes& b, std::size_t at, std::size_t n) {
    return Bytes(b.begin() + static_cast<std::ptrdiff_t>(at), b.begin() + static_cast<std::ptrdiff_t>(at + n));
}

Bytes dataObject(std::uint8_t tag, const Bytes& value, bool longLength) {
    Bytes out{tag};
    // A caller can force the 81 form on a short value: nine bytes under tag 87 become 87 81 09 and
    // the value.
    if (longLength || value.size() >= 0x80)
        out.push_back(0x81);
    out.push_back(static_cast<std::uint8_t>(value.size()));
    out.insert(out.end(), value.begin(), value.end());
    return out;
}

}  // namespace

// False tells the profile that the name is not one of these, and it goes on with its own.
bool NationalSecureMessaging::setOption(const std::string& name, const std::string& value) {
    if (name == "dh_p" || name == "dh_g") {
        Bytes v = fromHex(value);
        if (v.size() != kDhSize)
            throw std::invalid_argument(name + " has 128 bytes");
        (name == "dh_p" ? p_ : g_) = v;
    } else if (name == "dh_q") {
        q_ = fromHex(value);
        // With 125 bytes at most, the length q + 2 that getData() writes stays at or below 7F and
        // fits in a single byte.
        if (q_.empty() || q_.size() > 0x7D)
            throw std::invalid_argument("dh_q has 1 to 125 bytes");
    } else if (name == "sm_read_answer") {
        if (value != "encrypted" && value != "plain")
            throw std::invalid_argument("sm_read_answer is encrypted or plain");
        plainReads_ = value == "plain";
    } else {
        return false;
    }
    return true;
}

// Empty values are accepted and stand for no authority: without a modulus, selecting the authority
// key is refused.
void NationalSecureMessaging::setAuthorityKey(const Bytes& modulus, const Bytes& exponent) {
    authorityModulus_ = modulus;
    authorityExponent_ = exponent;
}

void NationalSecureMessaging::setPlainHandlers(Card::Handler select, Card::Handler readBinary) {
    select_ = std::move(select);
    readBinary_ = std::move(readBinary);
}

// The DH parameters, the authority key and the key cache survive. Since the challenge goes too,
// GET CHALLENGE has to come after the key agreement.
void NationalSecureMessaging::reset() {
    dh_.reset();
    kifd_.clear();
    kicc_.clear();
    k_.clear();
    authoritySelected_ = false;
    terminal_.reset();
    terminalSelected_ = false;
    challenge_.reset();
    session_.reset();
}

// Nullopt hands the request back to the profile, which then tries it as a request for the root CA
// key.
std::optional<Response> NationalSecureMessaging::getData(const CommandApdu& c) {
    const Bytes& d = c.data;
    if (d == fromHex("A6029100")) {  // the card's DH value, at byte 6 of the answer
        if (kicc_.empty())
            return Response::status(sw::kConditionsNotSatisfied);
        // 83 hex is 131: the three bytes 91 81 80 and the 128-byte value.
        Bytes out = fromHex("A68183918180");
        out.insert(out.end(), kicc_.begin(), kicc_.end());
        return Response::ok(out);
    }
    // A6 03 83 01 32  7F 49 02 <86 p | 87 | 88 g> 00
    if (d.size() != 10 || slice(d, 0, 8) != fromHex("A6038301327F4902") || d[9] != 0x00)
        return std::nullopt;
    if (p_.empty() || q_.empty() || g_.empty())
        return Response::status(sw::kReferenceNotFound);
    // p and g at byte 12 of their answers, the data object 87 at byte 10.
    Bytes out = fromHex("A6038301327F49");
    switch (d[8]) {
    case 0x86:
    case 0x88: {
        const Bytes& v = d[8] == 0x86 ? p_ : g_;
        // The inner length 83 hex counts the tag, 81 80 and 128 bytes. The value follows 7 + 5 =
        // 12 bytes of header.
        Bytes t = fromHex("8183");
        t.push_back(d[8]);
        t.push_back(0x81);
        t.push_back(0x80);
        out.insert(out.end(), t.begin(), t.end());
        out.insert(out.end(), v.begin(), v.end());
        break;
    }
    case 0x87:
        // A q of 20 bytes is sent as 16 87 14 and the value, 16 hex being 20 + 2.
        out.push_back(static_cast<std::uint8_t>(q_.size() + 2));
        out.push_back(0x87);
        out.push_back(static_cast<std::uint8_t>(q_.size()));
        out.insert(out.end(), q_.begin(), q_.end());
        break;
    default:
        return Response::status(sw::kReferenceNotFound);
    }
    return Response::ok(out);
}

// P2 picks the template: A6 for the agreement, A4 for the terminal, B6 for the authority key.
// Nullopt passes the command on to the profile.
std::optional<Response> NationalSecureMessaging::manageSecurityEnvironment(const CommandApdu& c) {
    const Bytes& d = c.data;
    if (c.p1 != 0x41)
        return std::nullopt;
    if (c.p2 == 0xA6) {
        // 83 01 32 95 01 80 91 81 80 <KIFD>: a new agreement ends any session.
        if (d.size() != 9 + kDhSize || slice(d, 0, 9) != fromHex("830132950180918180"))
            return Response::status(sw::kWrongData);
        if (p_.empty() || q_.empty() || g_.empty())
            return Response::status(sw::kReferenceNotFound);
        // The reset comes after the format checks, so a malformed command leaves a running session
        // alone, but before the computation, so a host value refused below leaves no agreement
        // behind.
        reset();
        auto pair = std::make_unique<sm::DhKeyPair>(p_, q_, g_);
        Bytes kifd = slice(d, 9, kDhSize);
        Bytes secret = pair->secret(kifd);
        // The members are set after this check. An empty k_ therefore means that no agreement
        // holds, which is what externalAuthenticate() tests.
        if (secret.size() != kDhSize)
            return Response::status(sw::kWrongData);
        kicc_ = pair->publicValue();
        kifd_ = std::move(kifd);
        k_ = std::move(secret);
        dh_ = std::move(pair);
        return Response::ok();
    }
    if (c.p2 == 0xA4 && d.size() == 5 + kChrSize && slice(d, 0, 5) == fromHex("9501808308")) {
        // The flag takes the result of the comparison, so asking for an unknown name also undoes
        // an earlier selection.
        terminalSelected_ = terminal_ && slice(d, 5, kChrSize) == terminal_->chr;
        return Response::status(terminalSelected_ ? sw::kOk : sw::kReferenceNotFound);
    }
    // The first byte separates this from the profile's signing template under the same P2, which
    // starts with 80.
    if (c.p2 == 0xB6 && !d.empty() && d[0] == 0x83) {
        if (d != fromHex("830144950180"))
            return Response::status(sw::kReferenceNotFound);
        authoritySelected_ = !authorityModulus_.empty();
        return Response::status(authoritySelected_ ? sw::kOk : sw::kReferenceNotFound);
    }
    return std::nullopt;
}

Response NationalSecureMessaging::verifyCertificate(const CommandApdu& c) {
    if (!authoritySelected_)
        return Response::status(sw::kConditionsNotSatisfied);
    // The earlier terminal is forgotten before the new certificate is read, so a failed one leaves
    // none to authenticate.
    terminal_.reset();
    terminalSelected_ = false;
    // 7F21 { 5F37 signature, 5F38 remainder of the message, 42 CAR }
    auto outer = parseTlvs(c.data);
    if (!outer || outer->size() != 1 || (*outer)[0].tag != 0x7F21)
        return Response::status(sw::kWrongData);
    auto inner = parseTlvs((*outer)[0].value);
    if (!inner || inner->size() != 3 || (*inner)[0].tag != 0x5F37 || (*inner)[1].tag != 0x5F38 ||
        (*inner)[2].tag != 0x42 || (*inner)[0].value.size() != kBlockSize || (*inner)[2].value.size() != 8)
        return Response::status(sw::kWrongData);
    // Applying the authority's public key to the signature gives back the first part of the
    // message and its hash, framed by 6A and BC.
    const Bytes recovered = sm::rsaPublicRaw(authorityModulus_, authorityExponent_, (*inner)[0].value);
    if (recovered.size() != kBlockSize || recovered.front() != 0x6A || recovered.back() != 0xBC)
        return Response::status(sw::kWrongData);
    const Bytes m1 = slice(recovered, 1, kPrndSize);
    // The block has room for 106 of the 166 message bytes, so the other 60 come in 5F38. The hash
    // covers both parts joined.
    const Bytes message = concat({&m1, &(*inner)[1].value});
    if (message.size() != kCvcMessageSize || sm::sha1({&message}) != slice(recovered, 1 + kPrndSize, 20) ||
        slice(message, kCvcCarAt, 8) != (*inner)[2].value)
        return Response::status(sw::kWrongData);
    // The size check above guarantees these slices, the last of which ends at 162 + 4 = 166.
    terminal_ = Terminal{slice(message, kCvcChrAt, kChrSize), slice(message, kCvcModulusAt, 128),
                         slice(message, kCvcExponentAt, 4)};
    return Response::ok();
}

// An answer that is no 8-byte challenge also discards the one before it, so the latest request
// decides.
void NationalSecureMessaging::challengeGiven(const Response& answer) {
    if (answer.sw == sw::kOk && answer.data.size() == 8)
        challenge_ = answer.data;
    else
        challenge_.reset();
}

Response NationalSecureMessaging::externalAuthenticate(const CommandApdu& c) {
    if (c.p1 != 0x00 || c.p2 != 0x00)
        return Response::status(sw::kIncorrectP1P2);
    // All four conditions have to hold: an agreement, a certificate, its selection and an unused
    // challenge.
    if (k_.empty() || !terminal_ || !terminalSelected_ || !challenge_)
        return Response::status(sw::kConditionsNotSatisfied);
    // The copy is needed because the next line clears the member, while the hash and the session
    // still use the value.
    const Bytes rndIcc = *challenge_;
    challenge_.reset();  // one try per challenge
    const Bytes& d = c.data;
    // The data is the terminal's 8-byte name and a 128-byte signature, 136 bytes in all.
    if (d.size() != kChrSize + kBlockSize)
        return Response::status(sw::kWrongLength);
    if (slice(d, 0, kChrSize) != terminal_->chr)
        return Response::status(kVerificationFailed);
    const Bytes recovered = sm::rsaPublicRaw(terminal_->modulus, terminal_->exponent, slice(d, kChrSize, kBlockSize));
    if (recovered.size() != kBlockSize || recovered.front() != 0x6A || recovered.back() != 0xBC)
        return Response::status(kVerificationFailed);
    const Bytes prnd = slice(recovered, 1, kPrndSize);
    // The hash ties the signature to this agreement and this challenge. The order of the parts is
    // fixed, since the terminal has to hash the same sequence.
    const Bytes expected = sm::sha1({&prnd, &kifd_, &terminal_->chr, &rndIcc, &kicc_, &g_, &p_, &q_});
    if (expected != slice(recovered, 1 + kPrndSize, 20))
        return Response::status(kVerificationFailed);
    // The counter starts at 1 and protectedCommand() raises it before checking, so the first
    // command is MACed with 2.
    session_ = Session{sm::sessionKey(k_, 1), sm::sessionKey(k_, 2), 1, rndIcc, std::nullopt};
    return Response::ok();
}

// The agreement and the terminal stay, so a new challenge and external authentication can open
// another session.
Response NationalSecureMessaging::endSession() {
    session_.reset();
    return Response::status(kSmObjectsWrong);
}

Response NationalSecureMessaging::protectedCommand(Card& card, const CommandApdu& c) {
    if (!session_)
        return Response::status(kSmObjectsWrong);
    // [87 L 01 cryptogram] [97 01 Le] 8E 08 MAC, in this order.
    auto objects = parseTlvs(c.data);
    // The MAC has to be the last object, which lets the loop below stop one short of it.
    if (!objects || objects->empty() || objects->back().tag != 0x8E || objects->back().value.size() != 8)
        return endSession();
    Bytes macked;
    std::optional<Bytes> cryptogram;
    std::optional<std::size_t> le;
    for (std::size_t i = 0; i + 1 < objects->size(); ++i) {
        // The conditions enforce the order and refuse duplicates: a cryptogram is no longer taken
        // once an Le or another cryptogram was seen. Nine bytes are the least, the indicator 01
        // and one 8-byte block. An Le of 00 means 256.
        const Tlv& o = (*objects)[i];
        if (o.tag == 0x87 && !cryptogram && !le && o.value.size() >= 9 && o.value[0] == 0x01 &&
            (o.value.size() - 1) % 8 == 0)
            cryptogram = slice(o.value, 1, o.value.size() - 1);
        else if (o.tag == 0x97 && !le && o.value.size() == 1)
            le = o.value[0] == 0 ? 256 : o.value[0];
        else
            return endSession();
        macked.insert(macked.end(), o.raw.begin(), o.raw.end());
    }
    session_->ssc++;
    // The header is MACed with the class as received, 0C or 8C, although the inner command runs
    // with class 00.
    const Bytes header = {c.cla, c.ins, c.p1, c.p2};
    Bytes macInput = sm::pad(header);
    // Header and objects are padded separately; without objects the MAC covers the padded header
    // alone.
    if (!macked.empty()) {
        const Bytes paddedObjects = sm::pad(macked);
        macInput.insert(macInput.end(), paddedObjects.begin(), paddedObjects.end());
    }
    if (sm::retailMac(session_->kmac, session_->ssc, macInput) != objects->back().value)
        return endSession();
    CommandApdu plain;
    plain.cla = 0x00;
    plain.ins = c.ins;
    plain.p1 = c.p1;
    plain.p2 = c.p2;
    plain.le = le;
    if (cryptogram) {
        // Decryption waits until the MAC has matched, and unpad() then strips the padding in place
        // or reports that it is wrong.
        plain.data = sm::decrypt3Des(session_->kenc, *cryptogram);
        if (!sm::unpad(plain.data))
            return endSession();
    }

    Inner inner;
    // Only these four instructions run under protection. Another one is refused but keeps the
    // session, as its MAC was right.
    switch (c.ins) {
    case 0xA4:
        inner = select(card, plain);
        break;
    case 0xB0:
        inner = readBinary(card, plain);
        break;
    case 0x22:
        inner = mseInternal(card, plain);
        break;
    case 0x88:
        inner = internalAuthenticate(card, plain);
        break;
    default:
        inner.sw = sw::kInsNotSupported;
    }
    // A refusal goes out bare: no MAC, and the counter stays.
    if (inner.sw != sw::kOk)
        return Response{{}, inner.sw, true};

    // The answer takes the next counter value: a command checked with 2 is answered under 3, and
    // the following command is expected with 4.
    session_->ssc++;
    const Bytes status = fromHex("99029000");
    Bytes answer;
    Bytes macked2;
    // The data is optional, so an inner command without any is answered with the status object and
    // its MAC alone.
    if (inner.data) {
        Bytes object;
        if (inner.plain) {
            object = dataObject(0x81, *inner.data, false);
        } else {
            // The 01 marks padded content. The three bytes from select() become one 8-byte block,
            // so the value has 9 bytes.
            Bytes value{0x01};
            const Bytes enc = sm::encrypt3Des(session_->kenc, sm::pad(*inner.data));
            value.insert(value.end(), enc.begin(), enc.end());
            object = dataObject(0x87, value, inner.longLength);
        }
        answer = object;
        macked2 = object;
    } else {
        macked2 = status;
    }
    answer.insert(answer.end(), status.begin(), status.end());
    const Bytes mac = sm::retailMac(session_->kmac, session_->ssc, sm::pad(macked2));
    answer.push_back(0x8E);
    answer.push_back(0x08);
    answer.insert(answer.end(), mac.begin(), mac.end());
    // Only internalAuthenticate() fills rndIfd. The new counter is set after the MAC above, so
    // this answer still goes out under the old one.
    if (!inner.rndIfd.empty()) {
        // After the internal authentication the counter starts from both challenges.
        std::uint64_t ssc = 0;
        // The last four bytes of each challenge make up the counter: rndIcc ending in 15 16 17 18
        // and rndIfd ending in 25 26 27 28 give 1516171825262728.
        for (std::size_t i = 4; i < 8; ++i)
            ssc = ssc << 8 | session_->rndIcc[i];
        for (std::size_t i = 4; i < 8; ++i)
            ssc = ssc << 8 | inner.rndIfd[i];
        session_->ssc = ssc;
    }
    // No Le in a protected command: the answer waits for GET RESPONSE.
    return Response::ok(answer);
}

// Takes a two-byte file identifier, lets the ISO handler select it and builds a short description
// of its own from the file system's state.
NationalSecureMessaging::Inner NationalSecureMessaging::select(Card& card, const CommandApdu& inner) {
    Inner out;
    if (inner.p1 != 0x00 || inner.data.size() != 2) {
        out.sw = inner.p1 != 0x00 ? sw::kIncorrectP1P2 : sw::kWrongLength;
        return out;
    }
    CommandApdu plain = inner;
    // P2 0C asks the ISO handler for no file information, whatever the host put there, because the
    // answer is made below.
    plain.p2 = 0x0C;
    plain.le.reset();
    const Response r = select_(card, plain);
    if (r.sw != sw::kOk) {
        out.sw = r.sw;
        return out;
    }
    // Descriptor (01 transparent EF, 38 DF) and the file's size, big-endian.
    const std::uint16_t fid = static_cast<std::uint16_t>(inner.data[0] << 8 | inner.data[1]);
    FileNode* ef = card.files().currentEf();
    // Without a current EF, or with one of another identifier, the selection was of a directory
    // and the size is given as 0.
    const bool isEf = ef != nullptr && ef->fid == fid;
    const std::size_t size = isEf ? ef->data.size() : 0;
    // A file of 300 bytes gives 01 01 2C.
    out.data = Bytes{static_cast<std::uint8_t>(isEf ? 0x01 : 0x38), static_cast<std::uint8_t>(size >> 8),
                     static_cast<std::uint8_t>(size & 0xFF)};
    out.longLength = false;
    return out;
}

NationalSecureMessaging::Inner NationalSecureMessaging::readBinary(Card& card, const CommandApdu& inner) {
    Inner out;
    // The protected command has to carry an Le and no cryptogram, since a read sends no data.
    if (!inner.le || !inner.data.empty()) {
        out.sw = sw::kWrongLength;
        return out;
    }
    const Response r = readBinary_(card, inner);
    out.sw = r.sw;
    if (r.sw == sw::kOk) {
        out.data = r.data;
        // The knob decides here whether protectedCommand() wraps the bytes in object 81 or
        // encrypts them into 87.
        out.plain = plainReads_;
    }
    return out;
}

NationalSecureMessaging::Inner NationalSecureMessaging::mseInternal(Card& card, const CommandApdu& inner) {
    Inner out;
    const Bytes& d = inner.data;
    // The data is 84 01 key 95 01 80. The size is tested before slice(), which relies on it.
    if (inner.p1 != 0x41 || inner.p2 != 0xA4 || d.size() != 6 || d[0] != 0x84 || d[1] != 0x01 ||
        slice(d, 3, 3) != fromHex("950180")) {
        out.sw = sw::kWrongData;
        return out;
    }
    const KeySpec* key = card.key(d[2]);
    // Just the card authentication key is accepted, the one role the profile's own MSE:SET leaves
    // out.
    if (!key || !key->attributes.count("role") || key->attributes.at("role") != "card-auth") {
        out.sw = sw::kReferenceNotFound;
        return out;
    }
    // The choice is part of the session, so it ends with it and has to be repeated in the next
    // one.
    session_->internalAuthKey = d[2];
    return out;
}

NationalSecureMessaging::Inner NationalSecureMessaging::internalAuthenticate(Card& card, const CommandApdu& inner) {
    Inner out;
    if (inner.p1 != 0x00 || inner.p2 != 0x00 || inner.data.size() != 8) {
        out.sw = inner.data.size() != 8 ? sw::kWrongLength : sw::kIncorrectP1P2;
        return out;
    }
    if (!session_->internalAuthKey) {
        out.sw = sw::kConditionsNotSatisfied;
        return out;
    }
    // The reference was looked up by mseInternal() before it was stored, so the result is used
    // without another test.
    const KeySpec* spec = card.key(*session_->internalAuthKey);
    std::unique_ptr<RsaKey>& key = keys_[spec->ref];
    if (!key)
        key = std::make_unique<RsaKey>(spec->privateKey);
    // The card's own 8 random bytes, then its ISO/IEC 9796-2 signature over the agreement.
    const Bytes cardRandom = card.random(8);
    const Bytes prnd = card.random(kPrndSize);
    const Bytes& rndIfd = inner.data;
    // Mirrors the hash of externalAuthenticate() with the sides exchanged: the card's DH value and
    // random come first, then the host's.
    const Bytes digest = sm::sha1({&prnd, &kicc_, &cardRandom, &rndIfd, &kifd_, &g_, &p_, &q_});
    // 1 + 106 + 20 + 1 makes 128 bytes, and signRaw() takes a block of the modulus' size, so this
    // key has to be a 1024-bit one.
    Bytes block{0x6A};
    block.insert(block.end(), prnd.begin(), prnd.end());
    block.insert(block.end(), digest.begin(), digest.end());
    block.push_back(0xBC);
    const Bytes signature = key->signRaw(block);
    out.data = concat({&cardRandom, &signature});
    // Handing the host's random back tells protectedCommand() to restart the counter once this
    // answer is MACed.
    out.rndIfd = rndIfd;
    return out;
}

}  // namespace cardsim
