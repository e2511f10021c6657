#pragma once
// The SDK's cache folder as the settings pages see it: the size of its card files and their
// removal. A removal works on the folder's own entries through one handle of the folder: it never
// enters a sub-folder and never follows a link, so nothing outside the folder is touched.
#include <QString>

namespace fasko {

// Removes the folder's "*.bin" files and its ".cache.csc" file (a link of such a name is removed
// as a link). False when the folder cannot be read, or is itself a link; nothing is removed then.
bool RemoveCacheFiles(const QString& folder);

}  // namespace fasko
