#pragma once
// Checks of a signature's output path, made before the card is asked for anything (the PIN above
// all), so that a path that cannot be written fails at once with its own error and costs no PIN.
#include <string>

namespace Velna {

// A file to be written: VELNA_INVALID_PATH for an empty path, a path that names a folder, or one in
// a folder that does not exist; VELNA_PERMISSION_DENIED when its folder cannot be written.
void requireWritableOutputFile(const std::string& path);
// A folder that files are written into: VELNA_INVALID_PATH when it is empty, missing or not a
// folder; VELNA_PERMISSION_DENIED when it cannot be written.
void requireWritableFolder(const std::string& path);

}  // namespace Velna
