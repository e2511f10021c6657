/*
 * Runs the simulated card. Construction checks the image and fills the instruction table, the
 * engine's handlers first and the profile's after them. transmit then takes a command through
 * parsing, handler lookup and shape, which fits the answer to Le and the protocol and parks what
 * is left in pending_ for GET RESPONSE. Verified PINs and parked data last until reset or
 * power-down at the latest.
 */
#include "engine/card.h"

#include <random>

namespace cardsim {

namespace {
// The low byte of 61xx counts the waiting bytes, and 00 stands for 256 or more: 20 pending gives
// 6114, 300 gives 6100.
std::uint16_t moreData(std::size_t pending) {
    return static_cast<std::uint16_t>(0x6100 | (pending >= 256 ? 0 : pending));
}
}  // namespace

// files_ is built from image_, not from the parameter, which has been moved from by then; this
// relies on image_ being declared before files_.
Card::Card(CardImage image, const ProfileRegistry& profiles) : image_(std::move(image)), files_(image_.files) {
    for (const PinSpec& spec : image_.pins)
        if (!pins_.emplace(spec.ref, PinObject(spec)).second)
            throw ImageError("pins: reference " + toHex(Bytes{spec.ref}) + " appears twice");
    // A second pass, because a PIN may name a PUK that the image lists after it.
    for (const PinSpec& spec : image_.pins)
        if (spec.puk && !pins_.count(*spec.puk))
            throw ImageError("pins: PIN " + toHex(Bytes{spec.ref}) + " names a PUK that does not exist");
    for (std::size_t i = 0; i < image_.keys.size(); ++i)
        for (std::size_t j = 0; j < i; ++j)
            if (image_.keys[i].ref == image_.keys[j].ref)
                throw ImageError("keys: reference " + toHex(Bytes{image_.keys[i].ref}) + " appears twice");
    profile_ = profiles.create(image_.profile);
    if (!profile_)
        throw ImageError("unknown card profile '" + image_.profile + "'");
    // The profile installs after the engine so that it can wrap or replace ISO handlers. The
    // image's settings are applied last and so act on a fully installed card.
    installIsoInstructions(*this);
    profile_->install(*this);
    for (const auto& [name, value] : image_.behaviour) {
        try {
            if (!behaviour_.set(name, value))
                throw std::invalid_argument("unknown setting");
        } catch (const std::invalid_argument& e) {
            throw ImageError("behaviour." + name + ": " + e.what());
        }
    }
    for (const auto& [name, value] : image_.options) {
        try {
            if (!profile_->setOption(*this, name, value))
                throw std::invalid_argument("unknown option");
        } catch (const std::invalid_argument& e) {
            throw ImageError("options." + name + ": " + e.what());
        }
    }
}

Card::~Card() = default;

bool Card::supports(Protocol protocol) const {
    for (Protocol p : image_.protocols)
        if (p == protocol)
            return true;
    return false;
}

// Falls back to the first protocol the image lists, so that list must not be empty. The profile's
// hook runs last and finds the state already cleared.
void Card::reset() {
    verified_.clear();
    pending_.clear();
    files_.selectMf();
    protocol_ = image_.protocols.front();
    profile_->onReset(*this);
}

// File selection and protocol stay as they are; reset sets them at the next power-up.
void Card::powerDown() {
    verified_.clear();
    pending_.clear();
}

Bytes Card::transmit(const Bytes& raw) {
    std::optional<CommandApdu> command = CommandApdu::parse(raw);
    if (!command) {
        pending_.clear();
        return Response::status(sw::kWrongLength).encode();
    }
    // A T=0 command header cannot carry both Lc and Le; the card answers such commands with 61xx.
    if (protocol_ == Protocol::T0 && command->le && !command->data.empty())
        command->le.reset();
    // C0 is GET RESPONSE, which must still find the parked data; it is recognised by instruction
    // byte alone, whatever the class.
    if (command->ins != 0xC0)
        pending_.clear();

    auto it = instructions_.find({command->cla, command->ins});
    // Points into the table without copying, so a running handler must not replace or remove its
    // own entry.
    const Handler* handler = it != instructions_.end() ? &it->second : fallback_ ? &fallback_ : nullptr;
    Response response;
    if (!handler) {
        bool knownClass = false;
        for (const auto& entry : instructions_)
            knownClass |= entry.first.first == command->cla;
        response = Response::status(knownClass ? sw::kInsNotSupported : sw::kClaNotSupported);
    } else {
        try {
            response = (*handler)(*this, *command);
        } catch (const std::exception&) {
            // A handler's fault must not take the reader down; the host sees a card error.
            response = Response::status(sw::kNoPreciseDiagnosis);
        }
    }
    return shape(*command, std::move(response)).encode();
}

Response Card::shape(const CommandApdu& command, Response response) {
    if (response.final || response.data.empty() || response.sw != sw::kOk)
        return response;
    // Also reached by T=0 commands with both data and Le, since transmit has dropped their Le: the
    // whole answer is parked and only 61xx goes out.
    if (!command.le) {
        pending_ = std::move(response.data);
        return Response::status(moreData(pending_.size()));
    }
    const std::size_t le = *command.le;
    // With 300 bytes and Le 256, the first 256 go out with 612C and the other 44 are parked.
    if (response.data.size() > le) {
        pending_.assign(response.data.begin() + static_cast<std::ptrdiff_t>(le), response.data.end());
        response.data.resize(le);
        response.sw = moreData(pending_.size());
    } else if (response.data.size() < le && protocol_ == Protocol::T0) {
        // T=0 wants the exact length: 20 bytes for Le 256 give 6C14 without data, and the host
        // repeats the command with Le 20. Nothing is parked, so the handler runs again. T=1 sends
        // the short answer as it is.
        return Response::status(static_cast<std::uint16_t>(0x6C00 | response.data.size()));
    }
    return response;
}

PinObject* Card::pin(std::uint8_t ref) {
    auto it = pins_.find(ref);
    return it == pins_.end() ? nullptr : &it->second;
}

const KeySpec* Card::key(std::uint8_t ref) const {
    for (const KeySpec& k : image_.keys)
        if (k.ref == ref)
            return &k;
    return nullptr;
}

void Card::setVerified(std::uint8_t pinRef, bool on) {
    if (on)
        verified_.insert(pinRef);
    else
        verified_.erase(pinRef);
}

bool Card::allows(const AccessRule& rule) const {
    switch (rule.kind) {
    case AccessRule::Kind::Always:
        return true;
    case AccessRule::Kind::Never:
        return false;
    case AccessRule::Kind::Pin:
        break;
    }
    // One verified PIN from the list is enough; an empty list denies access.
    for (std::uint8_t ref : rule.pins)
        if (verified(ref))
            return true;
    return false;
}

void Card::setInstruction(std::uint8_t cla, std::uint8_t ins, Handler handler) {
    instructions_[{cla, ins}] = std::move(handler);
}

Card::Handler Card::instruction(std::uint8_t cla, std::uint8_t ins) const {
    auto it = instructions_.find({cla, ins});
    return it == instructions_.end() ? Handler() : it->second;
}

void Card::removeInstruction(std::uint8_t cla, std::uint8_t ins) { instructions_.erase({cla, ins}); }

void Card::setOption(const std::string& name, const std::string& value) {
    // Behaviour settings are tried first, so one hides a profile option of the same name.
    if (behaviour_.set(name, value))
        return;
    if (profile_->setOption(*this, name, value))
        return;
    throw std::invalid_argument("unknown option '" + name + "'");
}

Bytes Card::random(std::size_t length) {
    // One source per thread, since cards in different readers may draw at the same time.
    static thread_local std::random_device source;
    Bytes out(length);
    for (auto& b : out)
        b = static_cast<std::uint8_t>(source());
    return out;
}

}  // namespace cardsim
