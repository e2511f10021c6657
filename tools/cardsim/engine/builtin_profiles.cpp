#include "engine/profile.h"

namespace cardsim {

// Card profiles beyond the plain ISO card register here, one line each:
//   registry.add("<name>", [] { return std::make_unique<MyProfile>(); });
void registerBuiltinProfiles(ProfileRegistry& registry) { (void)registry; }

}  // namespace cardsim
