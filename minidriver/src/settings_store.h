#pragma once
// Reads one text value from the project's settings store files (the registry's stand-in), with a
// few lines of its own: the minidriver links no project library. The file format is described at
// the top of common/RegistryStore.h; only what a reader of one text value needs is done here.
#include <string>

namespace mdrv {

enum class StoreRead { KeyMissing, ValueMissing, Found };

// The machine store: $JURN_MACHINE_REGISTRY, else /etc/jurn/registry.
std::string machineStorePath();
// The user store: $JURN_USER_REGISTRY, else $XDG_CONFIG_HOME/jurn/registry, else
// ~/.config/jurn/registry.
std::string userStorePath();

// Looks up the text value `name` under the key path `key` (both without regard to ASCII case). A
// missing or unreadable file counts as a missing key; a value of another type as a missing value.
StoreRead readStoreText(const std::string& storePath, const std::string& key, const std::string& name,
                        std::string& value);

// The user's data folder: $XDG_DATA_HOME, else ~/.local/share; empty when no home is known. Here and
// for the user store, a relative XDG variable or HOME counts as unset.
std::string userDataFolder();
// The user's cache folder: $XDG_CACHE_HOME, else ~/.cache; empty when no home is known.
std::string userCacheFolder();

}  // namespace mdrv
