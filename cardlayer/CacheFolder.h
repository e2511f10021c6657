// The private folder of the card-file cache and safe access to the files in it: the folder is 0700
// and belongs to the user, files are 0600, nothing is opened through a symbolic link, and a file is
// replaced atomically (temporary file, then rename), so a reader never sees half of one.
#ifndef JURN_CARDLAYER_CACHEFOLDER_H
#define JURN_CARDLAYER_CACHEFOLDER_H

#include <string>
#include <vector>

namespace Velna {
namespace CacheFolder {

// $XDG_DATA_HOME/.jurn-ng (default ~/.local/share/.jurn-ng, the home folder from the password
// database when HOME is unset), created 0700 with its missing parents. Empty when there is no such
// folder that the user alone owns and can use: the disk cache is then off.
std::string Prepare();

// A valid cache file name: not empty, no "/", not "." or "..".
bool IsValidName(const std::string& csName);

// Reads a regular file of at most ulMaxSize bytes; false when it is missing, not a regular file, a
// link, larger than that or unreadable.
bool ReadFile(const std::string& csFolder, const std::string& csName, unsigned long ulMaxSize,
              std::vector<unsigned char>& content);

// Writes the file (0600) under a temporary name and renames it into place; false on any failure,
// which leaves the old file as it was.
bool WriteFile(const std::string& csFolder, const std::string& csName, const std::vector<unsigned char>& content);

// The names of the files in the folder that begin with the prefix and end with the suffix.
std::vector<std::string> List(const std::string& csFolder, const std::string& csPrefix, const std::string& csSuffix);

// Removes the file (a link is removed, not followed); true when it is gone.
bool Remove(const std::string& csFolder, const std::string& csName);

}  // namespace CacheFolder
}  // namespace Velna

#endif
