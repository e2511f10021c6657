#pragma once
// The card engine: an ISO 7816-4 card built from a card image, shaped by a profile.
//
// The reader side powers the card and passes APDUs (transmit). Instruction handlers, the engine's
// own and a profile's, reach the card's state through the accessors below. A Card is not
// thread-safe: its reader serialises every call.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <utility>

#include "engine/apdu.h"
#include "engine/card_image.h"
#include "engine/file_system.h"
#include "engine/iso_behaviour.h"
#include "engine/pin_object.h"
#include "engine/profile.h"

namespace cardsim {

class Card {
public:
    using Handler = std::function<Response(Card&, const CommandApdu&)>;

    // Builds the card; throws ImageError when the image is inconsistent or names an unknown
    // profile.
    explicit Card(CardImage image, const ProfileRegistry& profiles = builtinProfiles());
    ~Card();
    Card(const Card&) = delete;
    Card& operator=(const Card&) = delete;

    // --- reader side -------------------------------------------------------------------------
    const Bytes& atr() const { return image_.atr; }
    bool supports(Protocol protocol) const;
    // Cold or warm reset: ends the security state, selects the MF, drops pending response data.
    void reset();
    // Power-down: ends the security state as well.
    void powerDown();
    void setProtocol(Protocol protocol) { protocol_ = protocol; }
    Protocol protocol() const { return protocol_; }
    // One APDU in, the response (data and status word) out.
    Bytes transmit(const Bytes& command);

    // --- handler side ------------------------------------------------------------------------
    const CardImage& image() const { return image_; }
    FileSystem& files() { return files_; }
    IsoBehaviour& behaviour() { return behaviour_; }
    PinObject* pin(std::uint8_t ref);
    const KeySpec* key(std::uint8_t ref) const;

    bool verified(std::uint8_t pinRef) const { return verified_.count(pinRef) != 0; }
    void setVerified(std::uint8_t pinRef, bool on);
    bool allows(const AccessRule& rule) const;

    // Data that GET RESPONSE hands out; any other command drops it.
    void setPendingResponse(Bytes data) { pending_ = std::move(data); }
    Bytes takePendingResponse() { return std::exchange(pending_, {}); }

    // Instruction table, keyed by class byte and instruction byte. An unknown instruction of a
    // known class answers 6D 00, an unknown class 6E 00. instruction() returns an empty Handler
    // when none is set; a profile keeps the engine's handler to wrap it.
    void setInstruction(std::uint8_t cla, std::uint8_t ins, Handler handler);
    Handler instruction(std::uint8_t cla, std::uint8_t ins) const;
    void removeInstruction(std::uint8_t cla, std::uint8_t ins);
    // Answers every command for which no instruction is set, in place of 6D 00 / 6E 00 (a card that
    // answers an unknown instruction of its proprietary class with 6E 00, say). Empty: the default.
    void setFallback(Handler handler) { fallback_ = std::move(handler); }

    // A behaviour setting or, failing that, a profile option. Throws std::invalid_argument for an
    // unknown name or a bad value.
    void setOption(const std::string& name, const std::string& value);

    Bytes random(std::size_t length);

private:
    Response shape(const CommandApdu& command, Response response);

    CardImage image_;
    FileSystem files_;
    IsoBehaviour behaviour_;
    std::map<std::uint8_t, PinObject> pins_;
    std::unique_ptr<Profile> profile_;
    std::map<std::pair<std::uint8_t, std::uint8_t>, Handler> instructions_;
    Handler fallback_;
    std::set<std::uint8_t> verified_;
    Bytes pending_;
    Protocol protocol_ = Protocol::T0;
};

// The engine's ISO instructions (SELECT, READ BINARY, UPDATE BINARY, VERIFY, CHANGE REFERENCE
// DATA, RESET RETRY COUNTER, GET CHALLENGE, GET RESPONSE) under class byte 00.
void installIsoInstructions(Card& card);

}  // namespace cardsim
