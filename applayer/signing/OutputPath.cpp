/*
 * Checks an output path without creating anything and throws a CMWException at the first fault;
 * the check for a file ends in the check for its folder.
 */
#include "applayer/signing/OutputPath.h"

#include "common/Log.h"
#include "common/MWException.h"
#include "common/eidErrors.h"

#include <sys/stat.h>
#include <unistd.h>

namespace Velna {

namespace {

bool IsFolder(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

[[noreturn]] void Refuse(tErrorCode code, const char* why, const std::string& path) {
    MWLOG(LEV_ERROR, MOD_APPLAYER, "Output path refused (%s): %s", why, path.c_str());
    throw CMWException(code, __FILE__, __LINE__);
}

}  // namespace

void requireWritableFolder(const std::string& path) {
    if (path.empty())
        Refuse(VELNA_INVALID_PATH, "empty", path);
    if (!IsFolder(path))
        Refuse(VELNA_INVALID_PATH, "no such folder", path);
    // Creating a file in a folder takes both write and search permission on it.
    if (access(path.c_str(), W_OK | X_OK) != 0)
        Refuse(VELNA_PERMISSION_DENIED, "folder not writable", path);
}

void requireWritableOutputFile(const std::string& path) {
    if (path.empty() || path.back() == '/')
        Refuse(VELNA_INVALID_PATH, "no file name", path);
    if (IsFolder(path))
        Refuse(VELNA_INVALID_PATH, "a folder", path);
    // "out.pdf" gives ".", "/out.pdf" gives "/" and "/a/out.pdf" gives "/a". Without the middle
    // case the root would become an empty path and be refused.
    const size_t slash = path.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    requireWritableFolder(folder);
}

}  // namespace Velna
