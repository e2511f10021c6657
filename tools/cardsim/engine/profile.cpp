/*
 * Keeps profile factories in a map by name and calls the matching one on each create; the shared
 * registry of built-in profiles is filled once, on first use.
 */
#include "engine/profile.h"

namespace cardsim {

namespace {

// The plain ISO 7816-4 card: the engine's instructions and nothing else.
class IsoProfile : public Profile {
public:
    void install(Card&) override {}
};

}  // namespace

void ProfileRegistry::add(const std::string& name, ProfileFactory factory) { factories_[name] = std::move(factory); }

std::unique_ptr<Profile> ProfileRegistry::create(const std::string& name) const {
    auto it = factories_.find(name);
    return it == factories_.end() ? nullptr : it->second();
}

std::vector<std::string> ProfileRegistry::names() const {
    std::vector<std::string> out;
    for (const auto& entry : factories_)
        out.push_back(entry.first);
    return out;
}

const ProfileRegistry& builtinProfiles() {
    static const ProfileRegistry registry = [] {
        ProfileRegistry r;
        r.add("iso", [] { return std::make_unique<IsoProfile>(); });
        // Runs after "iso" is added, and add overwrites, so a factory registered here as "iso"
        // would replace the plain card.
        registerBuiltinProfiles(r);
        return r;
    }();
    return registry;
}

}  // namespace cardsim
