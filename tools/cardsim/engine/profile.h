#pragma once
// The extension point of the card engine. A profile turns the ISO card that the engine builds from
// an image into a particular card: it adds or replaces instructions (MSE, PSO, GET DATA, a SELECT
// that answers differently, ...), changes behaviour settings, and reacts to resets and options.
// Profiles are found by the name in the image's "profile" field.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace cardsim {

class Card;

class Profile {
public:
    virtual ~Profile() = default;
    // Called once, after the engine built the card from its image and installed the ISO
    // instructions, before the first power-up. Image options are applied after this (setOption).
    virtual void install(Card& card) = 0;
    // Called on every power-up and reset, after the engine cleared its security state.
    virtual void onReset(Card& card) { (void)card; }
    // A profile setting from the image's "options" or the control socket. Returns false for a name
    // the profile does not know; throws std::invalid_argument for a bad value.
    virtual bool setOption(Card& card, const std::string& name, const std::string& value) {
        (void)card, (void)name, (void)value;
        return false;
    }
};

using ProfileFactory = std::function<std::unique_ptr<Profile>()>;

class ProfileRegistry {
public:
    void add(const std::string& name, ProfileFactory factory);
    // Null when no profile has that name.
    std::unique_ptr<Profile> create(const std::string& name) const;
    std::vector<std::string> names() const;

private:
    std::map<std::string, ProfileFactory> factories_;
};

// Every profile built into the engine: "iso" (the plain ISO card) and those that
// registerBuiltinProfiles (engine/builtin_profiles.cpp) adds.
const ProfileRegistry& builtinProfiles();
void registerBuiltinProfiles(ProfileRegistry& registry);

}  // namespace cardsim
