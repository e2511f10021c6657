#include "engine/profile.h"
#include "profiles/national/national_profile.h"

namespace cardsim {

// Card profiles beyond the plain ISO card register here, one line each:
//   registry.add("<name>", [] { return std::make_unique<MyProfile>(); });
void registerBuiltinProfiles(ProfileRegistry& registry) {
    registry.add("national", [] { return std::make_unique<NationalProfile>(); });
}

}  // namespace cardsim
