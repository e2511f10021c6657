#pragma once
// The files of one log group: which file the next line goes to, rotation by size, and opening.
// Runs only while LogMutex is held.
#include "common/UniqueFd.h"

#include <string>

namespace Velna {

struct LogFileSet {
    std::string directory;  // UTF-8; becomes the fall-back for good when it is missing or relative
    std::string prefix;     // UTF-8
    std::string group;      // UTF-8; empty for the common files
    long fileSize = 0;      // 0 or less: one file without limit
    long fileCount = 2;     // raised to 2 (and capped to 9999) when first used
    // UTF-8: the default log folder, made (0700) when it is missing. Never the current folder, which
    // is whatever folder the program was started from: without a fall-back the line is lost.
    std::string fallback;

    // The file for the next line: the first of _0 .. _(count-1) that is missing or not yet full;
    // when all are full, _0 is deleted, the others move down by one and the last one is new. Empty
    // when there is no folder to write in.
    std::string ChooseFile();

    // The lock file that every process writing these files takes ("<prefix>_[<group>_]log.lock"
    // beside them); it is never rotated. Empty when there is no folder to write in.
    std::string LockFile();

private:
    // Directory, prefix and group as the start of every file name, after the folder fall-back;
    // empty when neither folder can be had.
    std::string Base();
};

// Opens a log file for appending: created 0600, never through a symbolic link. Transient errors
// are retried for up to two seconds; any other failure (a permission error among them) is final.
UniqueFd OpenLogFile(const std::string& path);
bool IsTransientOpenError(int error);

}  // namespace Velna
